#!/usr/bin/env bash
# Sets everything up (as root on Debian 12) and runs every test: the Linux build under ctest,
# then the Windows build's tests under Wine. Exits non-zero on the first failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESK_BUILD_DIR:-$root/build}
cache=${TESK_CACHE:-/var/cache/tesk-printer}

"$root/scripts/setup.sh" --windows

# Compiled objects are cached across clones, so a second run only links.
export CCACHE_DIR=$cache/ccache CCACHE_BASEDIR=$root CCACHE_MAXSIZE=2G
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

echo "== Linux: compilando"
cmake -S "$root" -B "$build/linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_BUILD_BENCH=ON \
  -DTESK_HTTPLIB_DIR="$cache/httplib" \
  "${launcher[@]}" >/dev/null
ninja -C "$build/linux"

echo "== Windows (mingw-w64): compilando"
cmake -S "$root" -B "$build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DTESK_DEPS_PREFIX="$cache/mingw" "${launcher[@]}" >/dev/null
ninja -C "$build/windows"

echo "== Windows: pruebas bajo Wine"
export WINEPREFIX=${WINEPREFIX:-$cache/wineprefix} WINEDEBUG=-all
wine=/usr/lib/wine/wine64
"$wine" "$build/windows/tests/tesk_unit_tests.exe" --gtest_brief=1
# The program itself, driven by the Linux test binary through Wine.
TESK_APP_EXE="$build/windows/apps/tesk-printer/tesk-printer.exe" TESK_APP_RUNNER="$wine" \
  "$build/linux/tests/app/tesk_app_tests" --gtest_filter='AppTest.*' --gtest_brief=1

echo "== Linux: pruebas"
cd "$build/linux"
ctest --output-on-failure -j2
