#!/usr/bin/env bash
# The real program on one document (64 KiB unless told), from the Return key that presses OK to
# the process's end, against cp --preserve=mode,timestamps then gio trash on the same fresh
# files, alternated round by round, first round dropped: prints the median ratio ours/reference
# and its spread.
#
# The name is one used before (in the folder-name list, shown at start) and "open the folder" is
# off, so Return is the only key: what the first key loads is in the timing. The key is sent
# through XTest by a process already running, which also waits for the program's end.
#
#   bench/press.sh                     # 41 rounds
#   ROUNDS=21 COUNT=100 KIB=4 bench/press.sh
#   taskset -c 0 bench/press.sh        # both sides on one core
#   VS=/path/to/rangeur bench/press.sh # another build of the program as the reference
#   VERBOSE=1 bench/press.sh           # each round's figures too
#   BENCH_DIR=/dev/shm bench/press.sh  # the files on tmpfs: no disk, for the large sets, whose
#                                      # copies the disk's writeback otherwise dominates
#   SRC_DIR=/media/disk bench/press.sh # the documents on another file system than the home: both
#                                      # sides then trash into that file system's own trash
#   NEW_NAME=1 bench/press.sh          # the name is not in the list yet: the run adds it, and
#                                      # writes the list at the key
#   COLD_KEYBOARD=1 bench/press.sh     # the Return is the XTest device's first key: the server
#                                      # announces a new keyboard and Qt reads its keymap again
#                                      # within the timing, which a user's own keyboard never costs
#   LOAD=1 bench/press.sh              # both sides on a busy machine: two processes spinning and
#                                      # a third writing and syncing 64 MiB at a time on the
#                                      # files' disk, for the whole run
#
# Virtual machines may take back the memory a guest frees, a few seconds after (free page
# reporting): a copy into such memory then waits on the host for every page, and one that
# starts a second later than the other may find twice as many pages gone. For a set of 64 MiB or
# more, just before the key, each side first writes and frees a block the size of the set and a
# quarter on tmpfs: both then copy into memory the guest holds, as on a machine of its own.
set -euo pipefail

. "$(dirname "$0")/common.sh"
rounds=${ROUNDS:-41}
count=${COUNT:-1}
kib=${KIB:-64}
warm_kib=0
((count * kib < 64 * 1024)) || warm_kib=$((count * kib * 5 / 4))

for tool in gio xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup --test" >&2; exit 1; }
done
bench_build rangeur rangeur-bench-press
press=$build/bench/rangeur-bench-press
[ -x "$press" ] || { echo "xcb-xtest is missing: run scripts/setup --test" >&2; exit 1; }

work=$(mktemp -d "${BENCH_DIR:-$root/build}/press.XXXXXX")
load_pids=()
# Each load runs in a session of its own, ended whole (the writer's dd with it).
stop_load() { for pid in "${load_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done; }
trap 'stop_load; stop_xvfb; rm -rf "$work"' EXIT
start_xvfb "$work"
if [ -n "${LOAD:-}" ]; then
    for _ in 1 2; do
        setsid bash -c 'while :; do :; done' &
        load_pids+=($!)
    done
    setsid bash -c 'while :; do dd if=/dev/zero of="$1" bs=1M count=64 conv=fdatasync status=none; done' \
        _ "$work/load" &
    load_pids+=($!)
fi
mkdir -p "$work/master" "$work/app"
for ((i = 0; i < count; i++)); do
    head -c $((kib * 1024)) /dev/urandom >"$work/master/a$i.bin"
done
# The program keeps its settings and lists beside it: each round starts from a copy.
cp "$build/src/app/rangeur" "$work/app/"
if [ -n "${NEW_NAME:-}" ]; then
    printf 'AUTRE\r\n' >"$work/app/DOSSIERS.TXT"
else
    printf 'BENCH\r\n' >"$work/app/DOSSIERS.TXT"
fi
if [ -n "${VS:-}" ]; then
    cp -a "$work/app" "$work/vs"
    cp "$VS" "$work/vs/rangeur"
fi

# run_side SIDE: fresh files, target, trash and settings, then the timed run; prints nanoseconds
# and the processor time in nanoseconds.
run_side() {
    local run src times
    run=$(mktemp -d "$work/run.XXXXXX")
    src=$run/src
    [ -z "${SRC_DIR:-}" ] || src=$(mktemp -d "$SRC_DIR/press-src.XXXXXX")
    mkdir -p "$src" "$run/dst" "$run/home/.local/share" "$run/runtime"
    chmod 700 "$run/runtime"
    cp -p "$work/master"/* "$src/"
    if [ "$1" = ref ] && [ -n "${VS:-}" ]; then cp -a "$work/vs" "$run/app"; else cp -a "$work/app" "$run/app"; fi
    printf '[OPTIONS]\r\nchk_OPEN=0\r\nchk_Confirm=0\r\nFICHIER=BENCH\r\nDOSSIER=%s\r\n' "$run/dst" \
        >"$run/app/rangeur.INI"
    (
        export HOME=$run/home XDG_DATA_HOME=$run/home/.local/share XDG_CONFIG_HOME=$run/home/.config \
            XDG_CACHE_HOME=$run/home/.cache XDG_RUNTIME_DIR=$run/runtime LC_ALL=C.UTF-8
        unset DBUS_SESSION_BUS_ADDRESS
        if [ "$1" = ours ] || [ -n "${VS:-}" ]; then
            coproc timed { "$press" --key -- "$run/app/rangeur" "$src"/* 2>/dev/null; }
            read -r -u "${timed[0]}" _ # started
            local win
            win=$(xdotool search --sync --onlyvisible --name '^Création de dossier' | head -n 1)
            xdotool windowfocus --sync "$win"
            # The server's keyboard follows the device that typed last, and a change of device
            # makes Qt read the whole keymap again (some twenty round trips). A user's keyboard
            # has typed before; the bench's XTest device has not, so it types a Shift first,
            # outside the timing. COLD_KEYBOARD=1 leaves that re-reading in the timing.
            [ -n "${COLD_KEYBOARD:-}" ] || xdotool key shift
        else
            coproc timed { "$press" --run -- cp --preserve=mode,timestamps "$src"/* "$run/dst/" \
                --then gio trash "$src"/*; }
        fi
        # The same pause on both sides after the disk is written out: what the kernel still
        # does after a sync weighs on a large copy that starts at once otherwise. For ours it
        # is also the user's pause once the window has settled.
        sync
        sleep 0.5
        if ((warm_kib)); then
            head -c $((warm_kib * 1024)) /dev/zero >/dev/shm/rangeur-press-warm
            rm /dev/shm/rangeur-press-warm
        fi
        echo go >&"${timed[1]}"
        read -r -u "${timed[0]}" times
        wait "$timed_PID" || { echo "$1 failed" >&2; exit 1; }
        if [ "$1" = ours ] || [ -n "${VS:-}" ]; then
            [ "$(ls "$run/dst/BENCH" | wc -l)" = "$count" ] ||
                { echo "ours did not move the files" >&2; exit 1; }
        fi
        [ -z "$(ls -A "$src")" ] || { echo "$1 did not trash the files" >&2; exit 1; }
        echo "$times"
    )
    rm -rf "$run"
    # The other file system's trash, emptied so that each round starts from the same one.
    [ -z "${SRC_DIR:-}" ] || rm -rf "$src" "$SRC_DIR/.Trash-$(id -u)"
}

ratios=() ours=() ref=() cpuRatios=() oursCpu=() refCpu=()
for ((r = 0; r < rounds; r++)); do
    if ((r % 2 == 0)); then
        read -r o oc <<<"$(run_side ours)"; read -r f fc <<<"$(run_side ref)"
    else
        read -r f fc <<<"$(run_side ref)"; read -r o oc <<<"$(run_side ours)"
    fi
    [ -z "${VERBOSE:-}" ] || echo "round $r: ours $o ($oc) reference $f ($fc)" >&2
    ((r == 0)) && continue
    ratios+=("$(ratio "$o" "$f")") cpuRatios+=("$(ratio "$oc" "$fc")")
    ours+=("$o") ref+=("$f") oursCpu+=("$oc") refCpu+=("$fc")
done
ms() { awk -v t="$(median "$@")" 'BEGIN { printf "%.1f", t / 1e6 }'; }
IFS=- read -r lo hi <<<"$(minmax "${ratios[@]}")"
IFS=- read -r clo chi <<<"$(minmax "${cpuRatios[@]}")"
printf '%d x %d KiB, %d rounds%s\n' "$count" "$kib" "${#ratios[@]}" "${LOAD:+, under load}"
printf '  Return to the end: ours %s ms  reference %s ms  ratio median %.3f (min %.3f, max %.3f)\n' \
    "$(ms "${ours[@]}")" "$(ms "${ref[@]}")" "$(median "${ratios[@]}")" "$lo" "$hi"
printf '  processor time:    ours %s ms  reference %s ms  ratio median %.3f (min %.3f, max %.3f)\n' \
    "$(ms "${oursCpu[@]}")" "$(ms "${refCpu[@]}")" "$(median "${cpuRatios[@]}")" "$clo" "$chi"
