#!/usr/bin/env bash
# Measures GET /health with wrk on loopback at 1, 16 and 64 connections: the service's
# full stack against a bare endpoint of the same HTTP library, in one run. Bounded: each
# point runs for BENCH_SECONDS (default 5) seconds.
set -euo pipefail
source "$(dirname "$0")/bench-build.sh" bench_http_servers

full=18480 bare=18481
"$build/bench/bench_http_servers" $full $bare > "$build/bench-http.out" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q listo "$build/bench-http.out" 2>/dev/null && break; sleep 0.1; done

# wrk --latency prints "50%  123.00us"; turn the unit into milliseconds.
to_ms() { awk '{v=$1; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; printf "%.3f", v}'; }
measure() {  # port connections -> "rps p50 p99"
  local out
  out=$(wrk -t "$(( $2 < 2 ? 1 : 2 ))" -c "$2" -d "${seconds}s" --latency "http://127.0.0.1:$1/health")
  local rps p50 p99
  rps=$(awk '/^Requests\/sec/ {printf "%d", $2}' <<<"$out")
  p50=$(awk '$1=="50%" {print $2}' <<<"$out" | to_ms)
  p99=$(awk '$1=="99%" {print $2}' <<<"$out" | to_ms)
  echo "$rps $p50 $p99"
}

printf '%-6s | %-28s | %-28s | %s\n' conns "servicio: req/s p50 p99 (ms)" "base: req/s p50 p99 (ms)" "servicio/base req/s"
for c in 1 16 64; do
  read -r frps fp50 fp99 < <(measure $full $c)
  read -r brps bp50 bp99 < <(measure $bare $c)
  printf '%-6s | %8s %8s %8s   | %8s %8s %8s   | %.2f\n' "$c" "$frps" "$fp50" "$fp99" "$brps" "$bp50" "$bp99" \
    "$(awk -v a="$frps" -v b="$brps" 'BEGIN{print (b>0)?a/b:0}')"
done
