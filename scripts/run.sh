#!/usr/bin/env bash
# Installs what is missing, builds and starts signdesk.
#   scripts/run.sh              start the program (it searches the serial ports)
#   scripts/run.sh --emulator   start it against the sign emulator, to try it without a sign
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --gui
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSIGNDESK_BUILD_TESTS=OFF
cmake --build "$build" --parallel

if [[ "${1:-}" == "--emulator" ]]; then
    shift
    work=$(mktemp -d)
    link="$work/ttySIGN"
    "$build/tools/sign-emulator/sign-emulator" --link "$link" --log "$work/frames.log" \
        ${SIGNDESK_SCENARIO:+--scenario "$SIGNDESK_SCENARIO"} &
    emulator=$!
    trap 'kill $emulator 2>/dev/null; wait $emulator 2>/dev/null; rm -rf "$work"' EXIT
    for _ in $(seq 100); do [[ -e "$link" ]] && break; sleep 0.05; done
    echo "Sign emulator on $link (frames logged in $work/frames.log)"
    export SIGNDESK_EXTRA_PORTS="$link${SIGNDESK_EXTRA_PORTS:+;$SIGNDESK_EXTRA_PORTS}"
    "$build/src/signdesk" "$@"
else
    exec "$build/src/signdesk" "$@"
fi
