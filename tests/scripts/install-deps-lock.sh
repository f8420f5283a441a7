#!/usr/bin/env bash
# scripts/install-deps.sh waits for a package manager that holds its lock, saying
# so, and installs once it is free; it fails with a clear message only when the
# lock is still held after the wait. Runs the script with stand-ins for apt-get,
# dpkg-query, id and sudo, and with lock files of its own, which the test holds
# (flock) as apt and dpkg hold theirs.
#   install-deps-lock.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: install-deps-lock.sh SOURCE_DIR}
work=$(mktemp -d)
holders=()
cleanup() {
    local pid
    for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin"
lock=$work/lock-frontend
touch "$lock" "$work/lists-lock"

# apt-get notes its command and whether the lock was held while it ran; with RACE
# set, its first update finds the lock just taken by another program and fails.
cat >"$work/bin/apt-get" <<'STANDIN'
#!/usr/bin/env bash
command=""
for a in "$@"; do [[ $a == update || $a == install ]] && command=$a; done
flock -n "$LOCK" true || command="$command while locked"
echo "${VIA:-}$command" >>"$CALLS"
if [[ -n ${RACE:-} && $command == update && ! -e $RACE ]]; then
    touch "$RACE"
    flock "$LOCK" -c "touch $RACE.held; sleep 2" &
    for _ in $(seq 100); do [[ -e $RACE.held ]] && break; sleep 0.05; done
    echo "E: Could not get lock $LOCK. It is held by process $!" >&2
    exit 100
fi
exit 0
STANDIN
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho "$FAKE_UID"\n' >"$work/bin/id"
printf '#!/bin/sh\nexport VIA="sudo "\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work"/bin/*
export PATH="$work/bin:$PATH" LOCK="$lock" CALLS="$work/calls" SIGNDESK_APT_LOCKS="$lock $work/lists-lock"

# hold SECONDS: holds the lock for that long, from now on.
hold() {
    rm -f "$work/held"
    # The holder becomes the sleep itself: stopping it frees the lock.
    (exec 9>>"$lock" && flock 9 && touch "$work/held" && exec sleep "$1") &
    holders+=($!)
    for _ in $(seq 100); do [[ -e $work/held ]] && break; sleep 0.05; done
}

failures=0
# check WHAT EXPECTED_STATUS EXPECTED_CALLS OUTPUT_PATTERN [ENV...]
check() {
    local what=$1 status=$2 calls=$3 pattern=$4
    shift 4
    : >"$CALLS"
    rm -f "$work/race" "$work/race.held"
    env FAKE_UID=0 "$@" bash "$source_dir/scripts/install-deps.sh" >"$work/output" 2>&1
    local got=$? got_calls
    got_calls=$(tr '\n' ';' <"$CALLS")
    local fault=""
    [[ $got -eq $status ]] || fault="ended with $got, not $status"
    [[ $got_calls == "$calls" ]] || fault="$fault; ran '$got_calls', not '$calls'"
    grep -Eq "$pattern" "$work/output" || fault="$fault; said nothing matching '$pattern'"
    if [[ -n $fault ]]; then
        echo "FAIL: $what: ${fault#; }"
        sed 's/^/    /' "$work/output"
        failures=$((failures + 1))
    fi
}

check "free, as root" 0 "update;install;" "^Installing: qt6-base-dev"
check "free, through sudo" 0 "sudo update;sudo install;" "^Installing: " FAKE_UID=1000
hold 3
check "held for a while: waits, then installs" 0 "update;install;" \
    "busy \\($lock \\(process [0-9]+ [^)]*\\) holds its lock\\): waiting for it, at most 20 s" SIGNDESK_APT_LOCK_WAIT=20
hold 30
check "held beyond the wait: a clear failure, nothing run" 1 "" \
    "still busy after 2 s: $lock \\(process [0-9]+ .*\\) holds its lock" SIGNDESK_APT_LOCK_WAIT=2
kill "${holders[-1]}" 2>/dev/null
wait "${holders[-1]}" 2>/dev/null
check "taken just before apt-get: waits again" 0 "update;update;install;" "waiting for it" \
    SIGNDESK_APT_LOCK_WAIT=20 RACE="$work/race"
check "taken just before apt-get, through sudo" 0 "sudo update;sudo update;sudo install;" "waiting for it" \
    SIGNDESK_APT_LOCK_WAIT=20 RACE="$work/race" FAKE_UID=1000

[[ $failures -eq 0 ]] && echo "install-deps.sh waits for the package manager's lock, a while at most"
exit $((failures > 0))
