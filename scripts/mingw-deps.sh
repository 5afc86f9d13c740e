#!/usr/bin/env bash
# Builds the Windows (mingw-w64) prefix of third-party libraries from Debian's own source
# packages and headers, once: the prefix is cached under /var/cache/tesk-printer and
# rebuilt only when this script or the source versions change. Prints nothing on a hit.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cache=${TESK_CACHE:-/var/cache/tesk-printer}
sources=(yaml-cpp zlib libpng1.6 libjpeg-turbo)

# The binary packages' versions follow their sources', so they key the cache too.
key=$( (cat "$here/mingw-deps.sh" "$here/apt-source.sh" "$root/cmake/mingw-w64.cmake"
        dpkg-query -W -f='${Version}\n' libyaml-cpp-dev libcpp-httplib-dev libfmt-dev \
          nlohmann-json3-dev googletest g++-mingw-w64-x86-64-posix \
          zlib1g-dev libpng-dev libjpeg62-turbo-dev) \
      | sha256sum | cut -c1-16)
prefix=$cache/mingw-$key
if [[ -f $prefix/.complete ]]; then
  ln -sfn "$prefix" "$cache/mingw"
  exit 0
fi

echo "mingw-deps: construyendo las bibliotecas para Windows en $prefix"
source "$here/apt-source.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for src in "${sources[@]}"; do fetch_source "$work" "$src"; done
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
toolchain=$root/cmake/mingw-w64.cmake

# yaml-cpp: a static library.
cmake -S "$work"/yaml-cpp-*/ -B "$work/yaml-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DYAML_BUILD_SHARED_LIBS=OFF \
  -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF -DYAML_CPP_BUILD_CONTRIB=OFF >/dev/null
ninja -C "$work/yaml-build" install >/dev/null

# cpp-httplib: the single header with its implementation (scripts/httplib-header.sh).
cp "$cache/httplib/httplib.h" "$prefix/include/"

# GoogleTest and GoogleMock from Debian's source tree.
cmake -S /usr/src/googletest -B "$work/gtest-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -Dgtest_disable_pthreads=ON >/dev/null
ninja -C "$work/gtest-build" install >/dev/null

# zlib, libpng and libjpeg-turbo: static libraries, so the Windows target decodes pictures
# with the same code as Debian's libraries on Linux, SIMD included (built with nasm; without
# it a 4000x3000 progressive photo took 200 ms).
(cd "$work"/zlib-*/ && CHOST=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix CFLAGS=-O2 \
  ./configure --static --prefix="$prefix" >/dev/null && make -s -j2 libz.a >/dev/null \
  && make -s install >/dev/null)
cmake -S "$work"/libpng1.6-*/ -B "$work/png-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF \
  -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" >/dev/null
ninja -C "$work/png-build" install >/dev/null
cmake -S "$work"/libjpeg-turbo-*/ -B "$work/jpeg-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF \
  -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
  -DCMAKE_ASM_NASM_COMPILER=nasm -Wno-dev >/dev/null
ninja -C "$work/jpeg-build" install >/dev/null

# Header-only libraries as Debian ships them.
cp -r /usr/include/fmt /usr/include/nlohmann "$prefix/include/"

touch "$prefix/.complete"
ln -sfn "$prefix" "$cache/mingw"
echo "mingw-deps: listo"
