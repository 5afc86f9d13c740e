# Sourced by the benchmark scripts: installs what is missing and builds the given targets in
# the Release build with benchmarks. Sets root, build and seconds (BENCH_SECONDS, default 5,
# the length of each wrk point).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TESK_BUILD_DIR:-$root/build}/bench
seconds=${BENCH_SECONDS:-5}

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESK_BUILD_BENCH=ON \
  -DTESK_HTTPLIB_DIR="${TESK_CACHE:-/var/cache/tesk-printer}/httplib" >/dev/null
ninja -C "$build" "$@" >/dev/null
