#!/usr/bin/env bash
# An FTP server for the tests (pyftpdlib) on 127.0.0.1 with a free port that
# it writes to DIR/port; user "zk" with a password, writable root DIR/root.
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?scratch folder}
here=$(cd "$(dirname "$0")" && pwd)

stop_server() {
    if [ -f "$dir/pid" ]; then
        local pid
        pid=$(cat "$dir/pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 20); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.25
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}

case $cmd in
start)
    stop_server
    mkdir -p "$dir/root"
    setsid /usr/bin/python3 "$here/ftp_server.py" "$dir/root" "$dir/port" zk ftp-test-pass \
        </dev/null >"$dir/server.log" 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 1 80); do
        if [ -s "$dir/port" ]; then
            echo "FTP ready on 127.0.0.1:$(cat "$dir/port")"
            exit 0
        fi
        kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
        sleep 0.25
    done
    echo "FTP server did not start" >&2
    cat "$dir/server.log" >&2 || true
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
