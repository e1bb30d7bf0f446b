#!/usr/bin/env bash
# Starts the program on a demo folder in an X server, then starts it again
# while the first runs: the second start must end at once with exit code 0
# and map no window; the first goes on.
#   second_start.sh PROGRAM DEMO_TOOL LANGUAGE.SQB
set -euo pipefail
program=$1
demo=$2
language=$3

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- log" >&2
    cat "$folder/ZK4.LOG" >&2 || true
    exit 1
}

folder=$work/program
mkdir -p "$folder" "$work/run"
chmod 700 "$work/run"
cp "$language" "$folder/LANGUAGE.SQB"
printf '[MAIN]\r\nDebug=JA\r\n' >"$folder/ZK4.INI"
"$demo" "$folder"

export ZK4_PROGRAM_DIR=$folder XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb COMPUTERNAME=KASSE1

# every window mapped on the screen from now on
xev -root -event substructure >"$work/xev.log" 2>/dev/null &
pids+=($!)

"$program" >"$work/first.out" 2>&1 &
first=$!
pids+=($first)

# the first instance holds the lock once its start-up runs
for _ in $(seq 300); do
    grep -q "Trying to get translations" "$folder/ZK4.LOG" 2>/dev/null && break
    kill -0 "$first" 2>/dev/null || fail "the first instance ended"
    sleep 0.05
done
grep -q "Trying to get translations" "$folder/ZK4.LOG" || fail "the first instance did not start"
window=""
for _ in $(seq 200); do
    window=$(xwininfo -root -tree | awk '/"Quarvex 3 : CONNECT"/ {print $1; exit}')
    [[ -n "$window" ]] && break
    sleep 0.05
done
[[ -n "$window" ]] || fail "the first instance shows no window"
# the X client of the first instance: the high bits of its window ids
first_client=$(( window & ~0x1fffff ))

start=$(date +%s%N)
set +e
timeout 20 "$program" >"$work/second.out" 2>&1
code=$?
set -e
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[[ $code -eq 0 ]] || fail "the second start ended with exit code $code"
echo "second start ended with code 0 after ${elapsed_ms} ms"
kill -0 "$first" 2>/dev/null || fail "the first instance ended with the second start"
[[ $(grep -c "Trying to get translations" "$folder/ZK4.LOG") -eq 1 ]] || fail "the second start ran the start-up"

# windows mapped by any other client than the first instance
others=$(awk '/^MapNotify/ {getline; for (i = 1; i <= NF; i++) if ($i == "window") w = $(i + 1); sub(",", "", w); print w}' \
    "$work/xev.log" | while read -r id; do
        (( (id & ~0x1fffff) != first_client )) && echo "$id"
    done || true)
[[ -z "$others" ]] || fail "the second start mapped windows: $others"
[[ $(grep -c '^MapNotify' "$work/xev.log") -gt 0 ]] || fail "no window of the first instance was seen mapped"

echo "PASS"
