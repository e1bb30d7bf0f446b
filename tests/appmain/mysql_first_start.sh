#!/usr/bin/env bash
# A new shop on the MariaDB test server: four empty databases, and two
# workstations (each with its own program folder and runtime folder) that
# start the real program at the same moment. Both must reach the shown
# order list; the server then holds every table and every shipped text
# once. A second start of one workstation, watched in the server's general
# log, must neither create nor alter a table nor merge a text.
#   mysql_first_start.sh PROGRAM LANGUAGE.SQB
set -euo pipefail
program=$1
language=$2

sock=${MYSQL_UNIX_PORT:?the MariaDB test server}
client=(mariadb --no-defaults --socket="$sock" -uroot -N -B)
prefix="ws$$_"
password=zk-test-pass
work=$(mktemp -d)
datadir=$(dirname "$sock")/data
general=zk-general-$prefix.log
pids=()

cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    "${client[@]}" -e "SET GLOBAL general_log = 0" 2>/dev/null || true
    for db in ZK4CONNECT LENSDATA6 LENSDATAKB6 LANGUAGE; do
        "${client[@]}" -e "DROP DATABASE IF EXISTS \`$prefix$db\`" 2>/dev/null || true
    done
    rm -f "$datadir/$general"
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*/program/ZK4.LOG; do
        echo "--- $log" >&2
        tr -d '\r' <"$log" | cut -c1-300 >&2 || true
    done
    exit 1
}
sql() { "${client[@]}" -e "$1"; }

for db in ZK4CONNECT LENSDATA6 LENSDATAKB6 LANGUAGE; do
    sql "CREATE DATABASE \`$prefix$db\`"
done

# start WORKSTATION: the program in the background on its own folders
start() {
    local ws=$1
    local folder=$work/$ws/program
    if [[ ! -d $folder ]]; then
        mkdir -p "$folder" "$work/$ws/run"
        chmod 700 "$work/$ws/run"
        cp "$language" "$folder/LANGUAGE.SQB"
        printf '[MAIN]\r\nDebug=JA\r\nDBPROVIDER=MYSQL\r\nMY_HOST=localhost\r\nMY_USER=zk\r\nMY_PASS=%s\r\nMY_PREFIX=%s\r\n' \
            "$password" "$prefix" >"$folder/ZK4.INI"
    fi
    ZK4_PROGRAM_DIR=$folder XDG_RUNTIME_DIR=$work/$ws/run COMPUTERNAME=$ws QT_QPA_PLATFORM=offscreen \
        "$program" >"$work/$ws/out-$(date +%s%N).txt" 2>&1 &
    pids+=($!)
}

# wait_open WORKSTATION PID COUNT: until the log shows COUNT opened starts
wait_open() {
    local log=$work/$1/program/ZK4.LOG
    for _ in $(seq 1200); do
        [[ $(grep -c "Application OPEN" "$log" 2>/dev/null || true) -ge $3 ]] && return 0
        kill -0 "$2" 2>/dev/null || fail "$1 ended before its order list was shown"
        sleep 0.05
    done
    fail "$1 did not reach its order list within 60 s"
}

stop() {
    kill "$1"
    wait "$1" 2>/dev/null || true
}

# two workstations at the same moment
start KASSE1
first=${pids[-1]}
start KASSE2
second=${pids[-1]}
wait_open KASSE1 "$first" 1
wait_open KASSE2 "$second" 1
stop "$first"
stop "$second"

expect() { # what, expected, actual
    [[ "$2" == "$3" ]] || fail "$1: expected $2, found $3"
}
tables() {
    sql "select count(*) from information_schema.tables where table_schema = '$prefix$1'"
}
expect "order tables" 2 "$(tables ZK4CONNECT)"
expect "lens catalogue tables" 17 "$(tables LENSDATA6)"
expect "complete-frame catalogue tables" 17 "$(tables LENSDATAKB6)"
expect "translation tables" 2 "$(tables LANGUAGE)"
expect "id of the lens catalogue" 17 "$(sql "select count(*) from information_schema.columns
    where table_schema = '${prefix}LENSDATA6' and column_name = 'id' and ordinal_position = 1")"
expect "id of the order tables" 2 "$(sql "select count(*) from information_schema.columns
    where table_schema = '${prefix}ZK4CONNECT' and column_name = 'id' and extra = 'auto_increment'")"
shipped=$(sqlite3 "$language" "select count(*) from translations")
expect "texts on the server" "$shipped" "$(sql "select count(*) from \`${prefix}LANGUAGE\`.translations")"
expect "texts stored twice" 0 "$(sql "select count(*) from (select 1 from \`${prefix}LANGUAGE\`.translations
    group by languageid, itemid having count(*) > 1) twice")"
expect "languages" 3 "$(sql "select count(*) from \`${prefix}LANGUAGE\`.languages")"
for ws in KASSE1 KASSE2; do
    [[ -f $work/$ws/program/LANGUAGE.SQBMY ]] || fail "$ws has no LANGUAGE.SQBMY"
    ! grep -q "$password" "$work/$ws/program/ZK4.LOG" || fail "the password is in the log of $ws"
done
created=$(cat "$work"/*/program/ZK4.LOG | grep -c "Creating table" || true)
expect "order tables created, on both workstations together" 2 "$created"

# the second start of one workstation, in the server's general log
sql "SET GLOBAL general_log_file = '$general'; SET GLOBAL general_log = 1"
start KASSE1
third=${pids[-1]}
wait_open KASSE1 "$third" 2
sql "SET GLOBAL general_log = 0"
stop "$third"

# the sessions of this shop's databases, and what they ran
ids=$(awk '{ for (i = 2; i <= NF; i++) if ($i == "Connect" && $0 ~ (" on '"$prefix"'")) print $(i - 1) }' \
    "$datadir/$general" | sort -u)
[[ -n $ids ]] || fail "the general log shows no session of the program"
statements=$(awk -v ids="$(echo $ids)" '
    BEGIN { n = split(ids, list, " "); for (k = 1; k <= n; k++) mine[list[k]] = 1 }
    { for (i = 2; i <= NF; i++) if ($i == "Query" || $i == "Prepare" || $i == "Execute") {
          if ($(i - 1) in mine) { $1 = ""; print }
          break } }' "$datadir/$general")
[[ -n $statements ]] || fail "the general log shows no statement of the program"
if grep -Eiq "create (table|index)|alter table|insert into (languages|translations)|select 1 from (languages|translations)" \
    <<<"$statements"; then
    fail "the second start changed the structure or merged: $(grep -Ei "create|alter|into (languages|translations)" <<<"$statements" | head -3)"
fi
tr -d '\r' <"$work/KASSE1/program/ZK4.LOG" | sed -n '/Application OPEN/,$p' | grep -q "Checking new translations" &&
    fail "the second start ran the merge"

echo "PASS"
