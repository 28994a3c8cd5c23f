#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (all, or those named as arguments).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/ensure-deps.sh"
build="$root/build/bench"
launcher=$("$root/scripts/ccache-launcher.sh" "$root")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BENCH=ON -DMORVANE_TESTS=OFF \
  $launcher >/dev/null
# MORVANE_BUILD_JOBS limits the build's jobs on a shared machine, as for the tests.
cmake --build "$build" ${MORVANE_BUILD_JOBS:+-j "$MORVANE_BUILD_JOBS"}
if [ $# -eq 0 ]; then
  set -- $(cd "$build/bench" && ls bench_* 2>/dev/null)
fi
for b in "$@"; do
  echo "== $b"
  "$build/bench/${b#bench/}"
done
