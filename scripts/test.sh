#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test; then
# builds the fuzz targets with clang and replays their corpora, so that the code
# stays warning-free with both compilers (clang is installed when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --calc
build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSIGNDESK_SANITIZE=ON
cmake --build "$build" --parallel
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --label-exclude benchmark
FUZZ_JOBS=${FUZZ_JOBS:-$(nproc)} bash scripts/fuzz.sh --replay
