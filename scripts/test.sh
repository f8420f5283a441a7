#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test; then
# builds the fuzz targets with clang and replays their corpora, so that the code
# stays warning-free with both compilers (clang is installed when missing).
# Builds and tests run CMAKE_BUILD_PARALLEL_LEVEL jobs at once when it is set,
# else on every core (the fuzz build: FUZZ_JOBS when that is set).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/parallel.sh
jobs=$(parallel_jobs "$(nproc)")

bash scripts/install-deps.sh --calc
build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSIGNDESK_SANITIZE=ON
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --label-exclude benchmark
FUZZ_JOBS=${FUZZ_JOBS:-$jobs} bash scripts/fuzz.sh --replay
