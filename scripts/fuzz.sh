#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer for as long as asked:
#   bash scripts/fuzz.sh fuzz_controller_frame 600
# New findings go into a scratch copy of the corpus (build-fuzz/corpus/TARGET);
# crashes are left as crash-* files in the current folder. FUZZ_JOBS sets the
# build's parallel jobs (default CMAKE_BUILD_PARALLEL_LEVEL, else 3).
#   bash scripts/fuzz.sh --replay
# builds every target the same way and runs each on its corpus once: the test
# command's check that clang builds them, and the code under them, warning-free.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
root=$PWD
usage="usage: scripts/fuzz.sh TARGET SECONDS | scripts/fuzz.sh --replay"
target=${1:?$usage}
source scripts/parallel.sh
jobs=${FUZZ_JOBS:-$(parallel_jobs 3)}

bash scripts/install-deps.sh
if ! command -v clang++ >/dev/null; then
    sudo=""; [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get install -y -qq --no-install-recommends clang
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0

build="$root/build-fuzz"
# Runs side by side take turns at the build; the fuzzing itself runs unlocked.
mkdir -p "$build"
exec 9>"$build/.build-lock"
flock 9
CXX=clang++ CC=clang cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSIGNDESK_SANITIZE=ON -DSIGNDESK_FUZZ=ON "${launcher[@]}" >/dev/null

if [[ $target == --replay ]]; then
    targets=()
    for source in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
    cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"
    exec 9>&-
    for t in "${targets[@]}"; do
        # Files, not the folder: libFuzzer then runs each once and writes nothing.
        mapfile -t inputs < <(find "$root/tests/fuzz/corpus/$t" -type f | sort)
        [[ ${#inputs[@]} -gt 0 ]] || { echo "fuzz.sh: empty corpus for $t" >&2; exit 1; }
        "$build/tests/fuzz/$t" "${inputs[@]}" >"$build/$t.replay.log" 2>&1 ||
            { cat "$build/$t.replay.log" >&2; echo "fuzz.sh: $t failed on its corpus" >&2; exit 1; }
        echo "$t: ${#inputs[@]} inputs replayed"
    done
    exit 0
fi

seconds=${2:?$usage}
cmake --build "$build" --parallel "$jobs" --target "$target"
exec 9>&-
corpus="$build/corpus/$target"
mkdir -p "$corpus"
cp -n tests/fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
# Absolute paths: a target may change the current folder when it starts.
exec "$build/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$here/" "$corpus"
