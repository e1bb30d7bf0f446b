#!/usr/bin/env bash
# A MariaDB server for the tests: its own data folder, reachable only on a
# unix socket in that folder. "start DIR" installs and starts it and waits
# until it answers; "stop DIR" shuts it down and removes the folder.
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?scratch folder}
PATH=$PATH:/usr/sbin:/sbin
sock=$dir/mysqld.sock
pidfile=$dir/mysqld.pid

stop_server() {
    if [ -f "$pidfile" ]; then
        local pid
        pid=$(cat "$pidfile")
        mariadb-admin --no-defaults --socket="$sock" -uroot shutdown >/dev/null 2>&1 || kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 60); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.5
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}

case $cmd in
start)
    stop_server
    # a temporary folder of its own: a server at its start removes the
    # temporary files it finds there, which may be another server's
    mkdir -p "$dir/tmp"
    user_args=()
    [ "$(id -u)" = 0 ] && user_args=(--user=root)
    if ! mariadb-install-db --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" "${user_args[@]}" \
            --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve --force \
            >"$dir/install.log" 2>&1; then
        cat "$dir/install.log" >&2
        exit 1
    fi
    setsid mariadbd --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --socket="$sock" --skip-networking \
        --pid-file="$pidfile" --log-error="$dir/error.log" "${user_args[@]}" --skip-name-resolve \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
        --innodb-buffer-pool-size=64M --innodb-flush-log-at-trx-commit=0 --skip-log-bin \
        --max-connections=200 </dev/null >"$dir/server.out" 2>&1 &
    for _ in $(seq 1 120); do
        if mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then
            mariadb --no-defaults --socket="$sock" -uroot -e \
                "CREATE USER IF NOT EXISTS 'zk'@'localhost' IDENTIFIED BY 'zk-test-pass';
                 GRANT ALL PRIVILEGES ON *.* TO 'zk'@'localhost' WITH GRANT OPTION;
                 FLUSH PRIVILEGES;"
            echo "MariaDB ready on $sock"
            exit 0
        fi
        sleep 0.5
    done
    echo "MariaDB did not start within 60 s" >&2
    cat "$dir/error.log" >&2 || true
    exit 1
    ;;
stop)
    stop_server
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
