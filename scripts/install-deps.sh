#!/usr/bin/env bash
# Installs the Debian packages a command needs, only those missing.
#   install-deps.sh          the build (and Qt's own translations, for the Hungarian texts)
#   install-deps.sh --gui    and what the program needs on a desktop (scripts/run.sh)
#   install-deps.sh --calc   and LibreOffice Calc, which one test opens an export in (scripts/test.sh)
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
$sudo apt-get update -qq
if [[ -n "$calc" ]] && ! apt-cache show "$calc" >/dev/null 2>&1; then
    missing=("${missing[@]/#$calc/libreoffice-calc}")
fi
echo "Installing: ${missing[*]}"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
