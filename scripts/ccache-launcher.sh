#!/usr/bin/env bash
# Prints the CMake options that put ccache, where installed, in front of the compilers.
# Paths under the checkout are hashed relative to it, and the build folder's own path is left
# out, so a fresh clone anywhere finds what another checkout of the same sources compiled.
# usage: launcher=$("$root/scripts/ccache-launcher.sh" "$root")
set -euo pipefail
root=$1
command -v ccache >/dev/null || exit 0
run="env;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=true;CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime;ccache"
echo "-DCMAKE_CXX_COMPILER_LAUNCHER=$run -DCMAKE_C_COMPILER_LAUNCHER=$run"
