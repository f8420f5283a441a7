#!/usr/bin/env bash
# scripts/run.sh --emulator cleans up after itself however the emulator ends: it
# removes its temporary folder and ends with the program's status, also when the
# emulator has ended before the program. Stopped by SIGTERM or SIGHUP, it passes the
# signal on to the program and waits for it. Runs a copy of the script with stand-ins
# for the build, the emulator and the program.
#   run-emulator-cleanup.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: run-emulator-cleanup.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/tools/sign-emulator/scenarios" "$tree/build-release/tools/sign-emulator" \
    "$tree/build-release/src" "$work/bin" "$work/state"
cp "$source_dir"/scripts/*.sh "$tree/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/install-deps.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
touch "$tree/tools/sign-emulator/scenarios/demo.scenario"

# The emulator makes its link, then ends at once with EMULATOR_STATUS ("ends") or
# runs until it is stopped ("runs").
cat >"$tree/build-release/tools/sign-emulator/sign-emulator" <<'STANDIN'
#!/usr/bin/env bash
while [[ $# -gt 0 ]]; do
    [[ $1 == --link ]] && link=$2
    shift
done
echo $$ >"$STATE/emulator.pid"
touch "$link"
[[ $EMULATOR == ends ]] && exit "$EMULATOR_STATUS"
exec sleep 30
STANDIN
# The program: when the emulator is to end first, it waits until it has; it
# ends with PROGRAM_STATUS, or 99 when it was not given the emulator's link.
# With PROGRAM=waits it runs until a signal, which it notes, then ends so; it says
# it is ready once the script catches SIGTERM and SIGHUP (or after 10 s).
cat >"$tree/build-release/src/signdesk" <<'STANDIN'
#!/usr/bin/env bash
echo $$ >"$STATE/program.pid"
if [[ ${PROGRAM:-} == waits ]]; then
    for signal in TERM HUP; do
        trap "echo $signal >'$STATE/program.signal'; kill \$sleeper; exit $PROGRAM_STATUS" $signal
    done
    sleep 30 &
    sleeper=$!
    caught() { (( (0x$(awk '/^SigCgt/ { print $2 }' "/proc/$PPID/status") & 0x4001) == 0x4001 )); }
    for _ in $(seq 200); do caught && break; sleep 0.05; done
    touch "$STATE/program.ready"
    wait
    exit 98
fi
pid=$(cat "$STATE/emulator.pid")
if [[ $EMULATOR == ends ]]; then
    for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
fi
[[ ${SIGNDESK_EXTRA_PORTS:-} == */ttySIGN* ]] || exit 99
exit "$PROGRAM_STATUS"
STANDIN
chmod +x "$work"/bin/* "$tree/build-release/tools/sign-emulator/sign-emulator" "$tree/build-release/src/signdesk"
export PATH="$work/bin:$PATH" SIGNDESK_LOG_DIR="$work/log" STATE="$work/state"
unset SIGNDESK_SCENARIO SIGNDESK_EXTRA_PORTS

failures=0
# check WHAT EMULATOR EMULATOR_STATUS PROGRAM_STATUS [SIGNAL]
# With SIGNAL the script is sent it once the program runs.
check() {
    local what=$1 temp="$work/tmp" signal=${5:-}
    rm -rf "$temp"
    mkdir -p "$temp"
    (cd "$work" && export TMPDIR="$temp" EMULATOR=$2 EMULATOR_STATUS=$3 PROGRAM_STATUS=$4 \
        PROGRAM=${signal:+waits} && exec bash "$tree/scripts/run.sh" --emulator >"$work/output" 2>&1) &
    local script=$!
    if [[ -n $signal ]]; then
        for _ in $(seq 200); do [[ -e $work/state/program.ready ]] && break; sleep 0.05; done
        kill -s "$signal" "$script"
    fi
    wait "$script"
    local status=$? pid program
    pid=$(cat "$work/state/emulator.pid" 2>/dev/null)
    program=$(cat "$work/state/program.pid" 2>/dev/null)
    local fault=""
    [[ $status -eq $4 ]] || fault="ended with $status, not the program's $4"
    [[ -z $(ls -A "$temp") ]] || fault="$fault; left $(ls -A "$temp" | tr '\n' ' ')behind"
    [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null && fault="$fault; the emulator still runs" && kill "$pid"
    if [[ -n $signal ]]; then
        [[ $(cat "$work/state/program.signal" 2>/dev/null) == "$signal" ]] ||
            fault="$fault; the program was not sent $signal"
        [[ -n $program ]] && kill -0 "$program" 2>/dev/null && fault="$fault; the program still runs" &&
            kill "$program"
    fi
    if [[ -n $fault ]]; then
        echo "FAIL: $what: ${fault#; }"
        sed 's/^/    /' "$work/output"
        failures=$((failures + 1))
    fi
    rm -f "$work"/state/*
}

check "the emulator ended first" ends 0 0
check "the emulator ended first with a fault, the program failed" ends 5 3
check "the emulator still runs" runs 0 0
check "the emulator still runs, the program failed" runs 0 4
check "the script was sent SIGTERM" runs 0 6 TERM
check "the script was sent SIGHUP" runs 0 7 HUP

[[ $failures -eq 0 ]] && echo "run.sh --emulator always cleans up, passes a signal on and ends with the program's status"
exit $((failures > 0))
