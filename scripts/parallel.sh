# Sourced by the scripts that build and test: how many jobs they run at once.
# CMAKE_BUILD_PARALLEL_LEVEL, when set, limits them all. `cmake --build` reads it
# itself when given no --parallel (a --parallel without a number would pass it
# over for the build tool's default, every core); `parallel_jobs DEFAULT` gives
# it to ctest and the fuzz build, or DEFAULT when it is not set.
parallel_jobs() {
    local jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$1}
    if [[ ! $jobs =~ ^[1-9][0-9]*$ ]]; then
        echo "CMAKE_BUILD_PARALLEL_LEVEL=$jobs: a number of jobs (1 or more) is needed" >&2
        return 1
    fi
    echo "$jobs"
}
