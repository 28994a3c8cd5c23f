#!/usr/bin/env bash
# Builds the test build (AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test.
# With --tsan (or MORVANE_SANITIZE=thread) it builds a ThreadSanitizer build instead and runs
# the tests of the worker pool, the parallel loops, the block pool, the PSD and paper opens and
# the paper saves on several threads and the command sequences (random and kept ones, on eight
# workers, some on papers wide enough that their loops spread over the workers).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/ensure-deps.sh"
sanitize=${MORVANE_SANITIZE:-address}
if [ "${1:-}" = "--tsan" ]; then
  sanitize=thread
  shift
fi
# ccache lets several checkouts and rebuilds share their compiled objects.
launcher=$("$root/scripts/ccache-launcher.sh" "$root")
export QT_QPA_PLATFORM=offscreen
if [ "$sanitize" = "thread" ]; then
  build="$root/build/tsan"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_C_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DMORVANE_SANITIZE=OFF $launcher >/dev/null
  cmake --build "$build" ${MORVANE_BUILD_JOBS:+-j "$MORVANE_BUILD_JOBS"} \
    --target test_platform test_core_base test_core_cmd test_core_fileio
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
  cd "$build"
  ctest --output-on-failure -j "${MORVANE_TEST_JOBS:-$(nproc)}" \
    -R 'WorkerPool|ParallelFor|BlockPool|PaperFileParallel(Read|Write)|PsdRoundTrip|CommandSequence(Property|Cases)' \
    "$@"
  exit
fi
build="$root/build/test"
# -O1 with line tables keeps sanitizer reports readable and the build quick. The benchmarks
# are built here too, not run, so a change that breaks one shows in the tests' build.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DMORVANE_SANITIZE=ON -DMORVANE_BENCH=ON $launcher >/dev/null
cmake --build "$build" ${MORVANE_BUILD_JOBS:+-j "$MORVANE_BUILD_JOBS"}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp
cd "$build"
# Twice as many tests as cores run at once. The end-to-end tests spend most of their time
# waiting for the program under test; each takes one of a display slot per core, so they never
# fill every place and the other tests keep the cores busy while they wait.
cores=${MORVANE_TEST_JOBS:-$(nproc)}
printf '{"version":{"major":1,"minor":0},"local":[{"displays":[{"id":"x","slots":%d}]}]}\n' \
  "$cores" >resources.json
ctest --output-on-failure -j $((cores * 2)) --resource-spec-file resources.json "$@"
