#!/usr/bin/env bash
# The single cpp-httplib header with its implementation, from Debian's source package, into
# /var/cache/tesk-printer/httplib (both targets build it in). Debian's binary package splits
# it into a header and a shared library built with OpenSSL and Brotli, which a plain-HTTP
# loopback service does not use and which alone kept over 3 MB of the idle process resident.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${TESK_CACHE:-/var/cache/tesk-printer}

dir=$cache/httplib-$(dpkg-query -W -f='${Version}' libcpp-httplib-dev)
if [[ ! -f $dir/httplib.h ]]; then
  source "$here/apt-source.sh"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  fetch_source "$work" cpp-httplib
  rm -rf "$dir.tmp" && mkdir -p "$dir.tmp"
  cp "$work"/cpp-httplib-*/httplib.h "$dir.tmp/"
  mv "$dir.tmp" "$dir"
fi
ln -sfn "$dir" "$cache/httplib"
