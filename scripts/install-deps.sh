#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing.
set -euo pipefail

packages=(qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev
          libgtest-dev libgmock-dev cmake ninja-build g++ pkg-config)
if [[ "${1:-}" == "--gui" ]]; then
    packages+=(qt6-qpa-plugins fonts-dejavu-core)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# LibreOffice Calc opens the ".csv" export in a test. Any LibreOffice already
# there will do (the headless package would replace a desktop one).
calc=""
if ! command -v soffice >/dev/null && ! command -v libreoffice >/dev/null; then
    calc=libreoffice-calc-nogui
    missing+=("$calc")
fi
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
$sudo apt-get update -qq
if [[ -n "$calc" ]] && ! apt-cache show "$calc" >/dev/null 2>&1; then
    missing=("${missing[@]/#$calc/libreoffice-calc}")
fi
echo "Installing: ${missing[*]}"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
