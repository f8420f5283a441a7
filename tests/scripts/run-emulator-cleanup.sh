#!/usr/bin/env bash
# scripts/run.sh --emulator cleans up after itself however the emulator ends: it
# removes its temporary folder and ends with the program's status, also when the
# emulator has ended before the program. Runs a copy of the script with stand-ins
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
cat >"$tree/build-release/src/signdesk" <<'STANDIN'
#!/usr/bin/env bash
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
# check WHAT EMULATOR EMULATOR_STATUS PROGRAM_STATUS
check() {
    local what=$1 temp="$work/tmp"
    rm -rf "$temp"
    mkdir -p "$temp"
    (cd "$work" && TMPDIR="$temp" EMULATOR=$2 EMULATOR_STATUS=$3 PROGRAM_STATUS=$4 \
        bash "$tree/scripts/run.sh" --emulator >"$work/output" 2>&1)
    local status=$? pid
    pid=$(cat "$work/state/emulator.pid" 2>/dev/null)
    local fault=""
    [[ $status -eq $4 ]] || fault="ended with $status, not the program's $4"
    [[ -z $(ls -A "$temp") ]] || fault="$fault; left $(ls -A "$temp" | tr '\n' ' ')behind"
    [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null && fault="$fault; the emulator still runs" && kill "$pid"
    if [[ -n $fault ]]; then
        echo "FAIL: $what: ${fault#; }"
        sed 's/^/    /' "$work/output"
        failures=$((failures + 1))
    fi
    rm -f "$work/state/emulator.pid"
}

check "the emulator ended first" ends 0 0
check "the emulator ended first with a fault, the program failed" ends 5 3
check "the emulator still runs" runs 0 0
check "the emulator still runs, the program failed" runs 0 4

[[ $failures -eq 0 ]] && echo "run.sh --emulator always cleans up and ends with the program's status"
exit $((failures > 0))
