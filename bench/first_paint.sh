#!/usr/bin/env bash
# Start-up to the first painted frame under Xvfb, as whole processes: the real window (built
# the way main.cpp builds it, three files given) against a bare Qt window with the same kinds of
# control as Qt draws them by default (no style sheet, no font of its own, no picture), and
# against the same plain window wearing the program's style sheet and font. The three alternate
# round by round (the order turns each round); the first round is dropped and the median ratios
# program/bare and program/themed are printed with their spread, for the time and for the peak
# memory (max RSS). All run on a session bus of the bench's own, as on a desktop. CALLGRIND=1 adds
# one instruction count of each.
#
#   bench/first_paint.sh
#   ROUNDS=31 CALLGRIND=1 bench/first_paint.sh
set -euo pipefail

. "$(dirname "$0")/common.sh"
rounds=${ROUNDS:-21}

bench_build rangeur-bench-firstpaint rangeur-bench-plainwindow
ours=$build/bench/rangeur-bench-firstpaint
plain=$build/bench/rangeur-bench-plainwindow
qss=$root/resources/themes/metropolis-ui-blue.qss

work=$(mktemp -d)
trap 'stop_xvfb; stop_session_bus; rm -rf "$work"' EXIT
private_desktop "$work"
private_session_bus "$work"
touch "$work/a.pdf" "$work/b.pdf" "$work/c.pdf"

start_xvfb "$work"

# Prints "microseconds max-RSS-KiB" for one whole run.
run() {
    local t0 t1
    t0=$(now)
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    t1=$(now)
    echo "$(((t1 - t0) / 1000)) $(tail -n1 "$work/rss")"
}
run_ours() { run "$ours" "$work/app" "$work/a.pdf" "$work/b.pdf" "$work/c.pdf"; }
run_bare() { run "$plain" --bare; }
run_themed() { run "$plain" "$qss"; }

times_o=() times_b=() times_t=() rss_o=() rss_b=() rss_t=()
time_bare=() time_themed=() rss_bare=() rss_themed=()
sides=(ours bare themed)
for ((r = 0; r < rounds; r++)); do
    declare -A got=()
    for ((k = 0; k < 3; k++)); do
        side=${sides[$(((r + k) % 3))]}
        got[$side]=$(run_"$side")
    done
    ((r == 0)) && continue
    read -r to ro <<<"${got[ours]}"
    read -r tb rb <<<"${got[bare]}"
    read -r tt rt <<<"${got[themed]}"
    times_o+=("$to") times_b+=("$tb") times_t+=("$tt") rss_o+=("$ro") rss_b+=("$rb") rss_t+=("$rt")
    time_bare+=("$(ratio "$to" "$tb")") time_themed+=("$(ratio "$to" "$tt")")
    rss_bare+=("$(ratio "$ro" "$rb")") rss_themed+=("$(ratio "$ro" "$rt")")
done
echo "first painted frame over $((rounds - 1)) rounds: program $(thousandths "$(median "${times_o[@]}")") ms," \
    "bare window $(thousandths "$(median "${times_b[@]}")") ms," \
    "themed window $(thousandths "$(median "${times_t[@]}")") ms"
echo "  program/bare median ratio $(median "${time_bare[@]}") [$(minmax "${time_bare[@]}")]," \
    "program/themed $(median "${time_themed[@]}") [$(minmax "${time_themed[@]}")]"
echo "peak memory: program $(median "${rss_o[@]}") KiB, bare window $(median "${rss_b[@]}") KiB," \
    "themed window $(median "${rss_t[@]}") KiB"
echo "  program/bare median ratio $(median "${rss_bare[@]}") [$(minmax "${rss_bare[@]}")]," \
    "program/themed $(median "${rss_themed[@]}") [$(minmax "${rss_themed[@]}")]"

if [ "${CALLGRIND:-0}" = 1 ]; then
    instructions() {
        valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" >/dev/null 2>&1 || true
        awk '/^summary:/ { print $2 }' "$work/cg.out"
    }
    io=$(instructions "$ours" "$work/app" "$work/a.pdf" "$work/b.pdf" "$work/c.pdf")
    ib=$(instructions "$plain" --bare)
    it=$(instructions "$plain" "$qss")
    echo "instructions: program $io, bare window $ib (ratio $(ratio "$io" "$ib")), themed window" \
        "$it (ratio $(ratio "$io" "$it"))"
fi
