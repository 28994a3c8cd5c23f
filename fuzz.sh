#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs one of them.
# usage: ./fuzz.sh TARGET [SECONDS]   (targets: the files in fuzz/, without .cpp)
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/ensure-deps.sh"
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORVANE_FUZZ=ON -DMORVANE_TESTS=OFF >/dev/null
cmake --build "$build"
[ $# -ge 1 ] || { ls "$build/fuzz"; exit 0; }
target=$1
seconds=${2:-60}
corpus="$build/corpus/$target"
mkdir -p "$corpus"
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 "$corpus"
