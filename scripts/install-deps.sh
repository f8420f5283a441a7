#!/usr/bin/env bash
# Installs the Debian packages a command needs, only those missing.
#   install-deps.sh          the build (and Qt's own translations, for the Hungarian texts)
#   install-deps.sh --gui    and what the program needs on a desktop (scripts/run.sh)
#   install-deps.sh --calc   and LibreOffice Calc, which one test opens an export in (scripts/test.sh)
# When another program holds the package manager's lock (the automatic updates after a
# first boot do, for minutes), it waits for it, SIGNDESK_APT_LOCK_WAIT seconds at most
# (default 300), and fails only when the lock is still held then.
set -euo pipefail

packages=(qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n
          libgtest-dev libgmock-dev cmake ninja-build g++ pkg-config)
calc=""
for option in "$@"; do
    case "$option" in
        # xdg-utils: the desktop opener, which opens an export and the feedback mail.
        --gui) packages+=(qt6-qpa-plugins fonts-dejavu-core xdg-utils) ;;
        # Any LibreOffice already there will do (the headless package would replace a desktop one).
        --calc) command -v soffice >/dev/null || command -v libreoffice >/dev/null || calc=libreoffice-calc-nogui ;;
        *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ -n "$calc" ]] && missing+=("$calc")
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"

# The locks of dpkg and apt (the tests name files of their own).
read -r -a locks <<<"${SIGNDESK_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"
wait_limit=${SIGNDESK_APT_LOCK_WAIT:-300}
[[ $wait_limit =~ ^[0-9]+$ ]] || { echo "install-deps.sh: SIGNDESK_APT_LOCK_WAIT is no number of seconds" >&2; exit 2; }
deadline=$((SECONDS + wait_limit))

# Prints "FILE (process PID NAME)" for the first lock that a process holds, nothing when
# none is held. /proc/locks names each held lock's device and inode; no tool of an
# optional package is needed, and it needs no root.
lock_holder() {
    local file dev id
    for file in "${locks[@]}"; do
        [[ -e $file ]] || continue
        dev=$(stat -c %d "$file") || continue
        id=$(printf '%02x:%02x:%d' $(((dev >> 8) & 0xfff | (dev >> 32) & ~0xfff)) \
            $(((dev & 0xff) | (dev >> 12) & ~0xff)) "$(stat -c %i "$file")")
        # Lines: "N: POSIX ADVISORY WRITE PID MAJ:MIN:INODE START END"; "N: -> ..." waits for a lock.
        local pid
        pid=$(awk -v id="$id" '$2 != "->" { for (i = 3; i <= NF; i++) if ($i == id) { print $(i - 1); exit } }' \
            /proc/locks 2>/dev/null) || true
        if [[ -n $pid ]]; then
            echo "$file (process $pid $(cat "/proc/$pid/comm" 2>/dev/null || echo "unknown"))"
            return
        fi
    done
}

# Waits while the package manager is busy, until the deadline; says so once.
wait_for_package_manager() {
    local holder said=""
    while holder=$(lock_holder) && [[ -n $holder ]]; do
        if ((SECONDS >= deadline)); then
            echo "install-deps.sh: the package manager is still busy after ${wait_limit} s: $holder holds its lock." >&2
            echo "install-deps.sh: let it finish (or stop it), then run this command again." >&2
            exit 1
        fi
        if [[ -z $said ]]; then
            echo "The package manager is busy ($holder holds its lock): waiting for it, at most ${wait_limit} s..."
            said=yes
        fi
        sleep 1
    done
    [[ -z $said ]] || echo "The package manager is free."
}

# apt-get once the package manager is free; again when another program took the lock
# just before it did. apt-get itself waits for dpkg's lock for the time left.
apt_get() {
    local status
    while true; do
        wait_for_package_manager
        status=0
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) \
            "$@" || status=$?
        ((status == 0)) && return 0
        [[ -n $(lock_holder) ]] || return "$status"
    done
}

apt_get update -qq
if [[ -n "$calc" ]] && ! apt-cache show "$calc" >/dev/null 2>&1; then
    missing=("${missing[@]/#$calc/libreoffice-calc}")
fi
echo "Installing: ${missing[*]}"
apt_get install -y -qq --no-install-recommends "${missing[@]}"
