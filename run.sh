#!/usr/bin/env bash
# Installs what is missing, builds Morvane (optimised, with debug information) and starts it
# on the X display with the given arguments: ./run.sh [FILE] [-player] [-quit] [-time]
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/ensure-deps.sh"
build="$root/build/run"
launcher=""
command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher >/dev/null
cmake --build "$build" --target morvane ${MORVANE_BUILD_JOBS:+-j "$MORVANE_BUILD_JOBS"}
# Sessions run on X11, also under XWayland.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb}
exec "$build/src/morvane" "$@"
