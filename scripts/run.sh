#!/usr/bin/env bash
# Installs what is missing, builds and starts signdesk.
#   scripts/run.sh              start the program (it searches the serial ports)
#   scripts/run.sh --emulator   start it against the sign emulator, to try it without a sign:
#                               a sign with records to download (tools/sign-emulator/scenarios/demo.scenario),
#                               or the sign of SIGNDESK_SCENARIO
# The program writes its monthly log into the folder it runs in: that is
# ${XDG_STATE_HOME:-~/.local/state}/signdesk (or SIGNDESK_LOG_DIR), never the checkout.
# The build runs CMAKE_BUILD_PARALLEL_LEVEL jobs at once when it is set, else on every core.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --gui
build="$PWD/build-release"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSIGNDESK_BUILD_TESTS=OFF
cmake --build "$build"

# Resolved here, before the program's own folder becomes the current one.
scenario="${SIGNDESK_SCENARIO:+$(realpath "$SIGNDESK_SCENARIO")}"
demo="$PWD/tools/sign-emulator/scenarios/demo.scenario"
logdir="${SIGNDESK_LOG_DIR:-${XDG_STATE_HOME:-$HOME/.local/state}/signdesk}"
mkdir -p "$logdir"
cd "$logdir"
echo "Log files in $logdir"

if [[ "${1:-}" == "--emulator" ]]; then
    shift
    work=$(mktemp -d)
    link="$work/ttySIGN"
    if [[ -z "$scenario" ]]; then
        # The ready sign with records to download, dated in the days before today
        # so that the download period the program starts with holds them.
        scenario="$work/demo.scenario"
        { cat "$demo"
          echo "record.start = $(date -d '4 days ago' '+%Y-%m-%d') 00:00"
          echo "clock.now = $(date '+%Y-%m-%d %H:%M:%S')"; } > "$scenario"
    fi
    "$build/tools/sign-emulator/sign-emulator" --link "$link" --log "$work/frames.log" \
        ${scenario:+--scenario "$scenario"} &
    emulator=$!
    # The emulator may have ended already, or end by the signal: neither may stop the
    # clean-up under set -e, and the script ends with the program's status.
    cleanup() {
        local status=$?
        kill "$emulator" 2>/dev/null || true
        wait "$emulator" 2>/dev/null || true
        rm -rf "$work"
        exit "$status"
    }
    trap cleanup EXIT
    for _ in $(seq 100); do [[ -e "$link" ]] && break; sleep 0.05; done
    echo "Sign emulator on $link (scenario $scenario, frames logged in $work/frames.log)"
    export SIGNDESK_EXTRA_PORTS="$link${SIGNDESK_EXTRA_PORTS:+;$SIGNDESK_EXTRA_PORTS}"
    # Stopped by a signal (a service manager, a logout, timeout, Ctrl+C), the script passes
    # it on to the program and waits for it, so that the program never outlives its sign.
    # The program runs in the background for that, where bash would have it ignore Ctrl+C.
    env --default-signal=INT,QUIT "$build/src/signdesk" "$@" &
    program=$!
    for signal in HUP INT TERM; do
        trap "signalled=1; kill -s $signal $program 2>/dev/null || true" "$signal"
    done
    while signalled=; wait "$program" && status=0 || status=$?; [[ -n $signalled ]]; do :; done
    exit "$status"
else
    exec "$build/src/signdesk" "$@"
fi
