#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs one of them.
# usage: ./fuzz.sh TARGET [SECONDS]   (targets: the files in fuzz/, without .cpp)
# A run starts from the target's checked-in seeds (fuzz/corpus/TARGET/) with its dictionary
# (fuzz/dict/TARGET.dict). What it finds stays in build/fuzz: new inputs in corpus/TARGET/,
# crashing ones in artifacts/TARGET/. An input worth keeping for ever is copied into
# fuzz/corpus/TARGET/ on purpose; the test build then replays it on every run.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/ensure-deps.sh"
build="$root/build/fuzz"
launcher=$("$root/scripts/ccache-launcher.sh" "$root")
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORVANE_FUZZ=ON -DMORVANE_TESTS=OFF $launcher >/dev/null
# Only the fuzz programs (the one asked for, else all of them), not the desktop.
programs=()
for src in "$root"/fuzz/*.cpp; do programs+=("fuzz_$(basename "$src" .cpp)"); done
[ $# -ge 1 ] && programs=("fuzz_$1")
cmake --build "$build" ${MORVANE_BUILD_JOBS:+-j "$MORVANE_BUILD_JOBS"} --target "${programs[@]}"
[ $# -ge 1 ] || { ls "$build/fuzz"; exit 0; }
target=$1
seconds=${2:-60}
work="$build/corpus/$target"
artifacts="$build/artifacts/$target"
mkdir -p "$work" "$artifacts"
args=(-max_total_time="$seconds" -rss_limit_mb=4096 -artifact_prefix="$artifacts/")
dict="$root/fuzz/dict/$target.dict"
[ -f "$dict" ] && args+=(-dict="$dict")
seeds=()
[ -d "$root/fuzz/corpus/$target" ] && seeds=("$root/fuzz/corpus/$target")
# libFuzzer writes new inputs only into the first folder; the seeds are read, never changed.
"$build/fuzz/fuzz_$target" "${args[@]}" "$work" "${seeds[@]}"
