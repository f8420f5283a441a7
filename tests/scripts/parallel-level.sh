#!/usr/bin/env bash
# scripts/run.sh, test.sh and fuzz.sh keep to CMAKE_BUILD_PARALLEL_LEVEL. Each
# runs on a copy of the scripts, with stand-ins for cmake, ctest, nproc, clang++
# and the package install that note how many jobs each build and test run would
# take, as cmake and ctest count them.
#   parallel-level.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: parallel-level.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/tests/fuzz/corpus/fuzz_one" "$work/bin"
cp "$source_dir"/scripts/*.sh "$tree/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/install-deps.sh"
touch "$tree/tests/fuzz/fuzz_one.cpp" "$tree/tests/fuzz/corpus/fuzz_one/seed"

# cmake --build: --parallel N or -j N, else the build tool's default when the
# option has no number, else CMAKE_BUILD_PARALLEL_LEVEL, else the default.
# ctest: --parallel N or -j N, else CTEST_PARALLEL_LEVEL, else 1.
cat >"$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
[[ ${1:-} == --build ]] || exit 0
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-every-core}
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    case ${args[i]} in
        --parallel | -j) [[ ${args[i + 1]:-} =~ ^[0-9]+$ ]] && jobs=${args[i + 1]} || jobs=every-core ;;
        -j[0-9]*) jobs=${args[i]#-j} ;;
    esac
done
echo "build $jobs" >>"$CALLS"
EOF
cat >"$work/bin/ctest" <<'EOF'
#!/usr/bin/env bash
jobs=${CTEST_PARALLEL_LEVEL:-1}
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    case ${args[i]} in
        --parallel | -j) jobs=${args[i + 1]} ;;
        -j[0-9]*) jobs=${args[i]#-j} ;;
    esac
done
echo "test $jobs" >>"$CALLS"
EOF
printf '#!/bin/sh\necho 64\n' >"$work/bin/nproc"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/clang++"
chmod +x "$work"/bin/*
export PATH="$work/bin:$PATH" SIGNDESK_LOG_DIR="$work/log"
unset CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL FUZZ_JOBS

failures=0
# check WHAT EXPECTED SCRIPT [ARGS...]: the builds and test runs of the script, in order.
check() {
    local what=$1 expected=$2
    shift 2
    export CALLS="$work/calls"
    : >"$CALLS"
    # The scripts end in the program or the fuzz targets, which are not there: only their calls count.
    (cd "$work" && "$@" >"$work/output" 2>&1)
    local got
    got=$(tr '\n' ';' <"$CALLS")
    if [[ $got != "$expected" ]]; then
        echo "FAIL: $what: expected '$expected', got '$got'"
        sed 's/^/    /' "$work/output"
        failures=$((failures + 1))
    fi
}

check "run.sh, level unset" "build every-core;" bash "$tree/scripts/run.sh"
check "run.sh, level 2" "build 2;" env CMAKE_BUILD_PARALLEL_LEVEL=2 bash "$tree/scripts/run.sh"
check "test.sh, level unset" "build every-core;test 64;build 64;" bash "$tree/scripts/test.sh"
check "test.sh, level 2" "build 2;test 2;build 2;" env CMAKE_BUILD_PARALLEL_LEVEL=2 bash "$tree/scripts/test.sh"
check "test.sh, level 2, FUZZ_JOBS 5" "build 2;test 2;build 5;" \
    env CMAKE_BUILD_PARALLEL_LEVEL=2 FUZZ_JOBS=5 bash "$tree/scripts/test.sh"
check "fuzz.sh, level unset" "build 3;" bash "$tree/scripts/fuzz.sh" --replay
check "fuzz.sh, level 2" "build 2;" env CMAKE_BUILD_PARALLEL_LEVEL=2 bash "$tree/scripts/fuzz.sh" fuzz_one 1
check "test.sh, level not a number" "" env CMAKE_BUILD_PARALLEL_LEVEL=all bash "$tree/scripts/test.sh"
check "fuzz.sh, level not a number" "" env CMAKE_BUILD_PARALLEL_LEVEL=0 bash "$tree/scripts/fuzz.sh" --replay

[[ $failures -eq 0 ]] && echo "every script keeps to CMAKE_BUILD_PARALLEL_LEVEL"
exit $((failures > 0))
