#!/usr/bin/env bash
# Builds the Windows (mingw-w64) prefix of third-party libraries from Debian's own source
# packages and headers, once: the prefix is cached under /var/cache/tesk-printer and
# rebuilt only when this script or the source versions change. Prints nothing on a hit.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cache=${TESK_CACHE:-/var/cache/tesk-printer}
sources=(yaml-cpp cpp-httplib)

# Source entries mirror the machine's own binary entries, in a private apt state so the
# system's configuration stays as it is.
apt_state=$cache/apt-src
mkdir -p "$apt_state/parts" "$apt_state/lists/partial"
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -e $f ]] || continue
    awk 'BEGIN{RS="";ORS="\n\n"} /(^|\n)Types:[ \t]*deb([ \t]|\n|$)/ {
      gsub(/(^|\n)#[^\n]*/, ""); sub(/Types:[ \t]*deb/, "Types: deb-src"); print }' "$f"
  done
} > "$apt_state/parts/deb-src.sources"
{
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -e $f ]] && grep -E '^deb[[:space:]]' "$f" | sed 's/^deb /deb-src /' || true
  done
} > "$apt_state/parts/deb-src.list"
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_state/parts"
          -o "Dir::State::Lists=$apt_state/lists")

# The binary packages' versions follow their sources', so they key the cache too.
key=$( (cat "$here/mingw-deps.sh" "$root/cmake/mingw-w64.cmake"
        dpkg-query -W -f='${Version}\n' libyaml-cpp-dev libcpp-httplib-dev libfmt-dev \
          nlohmann-json3-dev googletest g++-mingw-w64-x86-64-posix) \
      | sha256sum | cut -c1-16)
prefix=$cache/mingw-$key
if [[ -f $prefix/.complete ]]; then
  ln -sfn "$prefix" "$cache/mingw"
  exit 0
fi

echo "mingw-deps: construyendo las bibliotecas para Windows en $prefix"
apt-get "${apt_opts[@]}" update -qq
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get "${apt_opts[@]}" source -qq "${sources[@]}" >/dev/null 2>&1)
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
toolchain=$root/cmake/mingw-w64.cmake

# yaml-cpp: a static library.
cmake -S "$work"/yaml-cpp-*/ -B "$work/yaml-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DYAML_BUILD_SHARED_LIBS=OFF \
  -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF -DYAML_CPP_BUILD_CONTRIB=OFF >/dev/null
ninja -C "$work/yaml-build" install >/dev/null

# cpp-httplib: the single header with its implementation (Debian's binary package splits it).
cp "$work"/cpp-httplib-*/httplib.h "$prefix/include/"

# GoogleTest and GoogleMock from Debian's source tree.
cmake -S /usr/src/googletest -B "$work/gtest-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -Dgtest_disable_pthreads=ON >/dev/null
ninja -C "$work/gtest-build" install >/dev/null

# Header-only libraries as Debian ships them.
cp -r /usr/include/fmt /usr/include/nlohmann "$prefix/include/"

touch "$prefix/.complete"
ln -sfn "$prefix" "$cache/mingw"
echo "mingw-deps: listo"
