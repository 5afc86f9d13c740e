#!/usr/bin/env bash
# Sets everything up (as root on Debian 12), builds the service, writes a starter
# config.yaml next to the executable if there is none, and runs it in this console on
# 127.0.0.1:8080. Ctrl+C stops it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESK_BUILD_DIR:-$root/build}
cache=${TESK_CACHE:-/var/cache/tesk-printer}

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESK_BUILD_TESTS=OFF \
  -DTESK_HTTPLIB_DIR="$cache/httplib" >/dev/null
ninja -C "$build/release" tesk-printer

bin=$build/release/apps/tesk-printer
if [[ ! -e $bin/config.yaml ]]; then
  cp "$root/config.example.yaml" "$bin/config.yaml"
  chmod 600 "$bin/config.yaml"
  echo "serve: escrito $bin/config.yaml"
fi
exec "$bin/tesk-printer" "$@"
