#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer for as long as asked:
#   bash scripts/fuzz.sh fuzz_controller_frame 600
# New findings go into a scratch copy of the corpus (build-fuzz/corpus/TARGET);
# crashes are left as crash-* files in the current folder. FUZZ_JOBS sets the
# build's parallel jobs (default 3).
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
root=$PWD
target=${1:?usage: scripts/fuzz.sh TARGET SECONDS}
seconds=${2:?usage: scripts/fuzz.sh TARGET SECONDS}

bash scripts/install-deps.sh
if ! command -v clang++ >/dev/null; then
    sudo=""; [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get install -y -qq --no-install-recommends clang
fi
build="$root/build-fuzz"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CXX=clang++ CC=clang cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSIGNDESK_SANITIZE=ON -DSIGNDESK_FUZZ=ON "${launcher[@]}"
cmake --build "$build" --parallel "${FUZZ_JOBS:-3}" --target "$target"
corpus="$build/corpus/$target"
mkdir -p "$corpus"
cp -n tests/fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
# Absolute paths: a target may change the current folder when it starts.
exec "$build/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$here/" "$corpus"
