#!/usr/bin/env bash
# Printing figures: the job builder and raster conversion (Google Benchmark), POST /print of a
# typical receipt to a local network printer with wrk at 1 and 16 connections, the printer's
# own ceiling, and the service's memory idle and while it prints a 4000x3000 JPEG.
# Every step is bounded: wrk runs BENCH_SECONDS (default 5) seconds per point.
set -euo pipefail
source "$(dirname "$0")/bench-build.sh" tesk-printer printer_sink raster_tool job_bench raster_bench

work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

echo "== buildJob y raster (Google Benchmark)"
"$build/bench/job_bench" --benchmark_min_time=1
"$build/bench/raster_bench" --benchmark_min_time=2

sink_port=18490 service_port=18491
"$build/bench/printer_sink" servir $sink_port > "$work/sink.out" &
pids+=($!)
for _ in $(seq 100); do grep -q listo "$work/sink.out" 2>/dev/null && break; sleep 0.1; done

cp "$build/apps/tesk-printer/tesk-printer" "$work/"
cat > "$work/config.yaml" <<YAML
server:
    port: $service_port
printers:
    - name: caja1
      type: network
      address: 127.0.0.1
      port: $sink_port
      timeout_seconds: 5
YAML

# A typical receipt: about 1 KB of job.
python3 - "$work/receipt.json" <<'PY'
import json, sys
lines = [{"type": "text", "content": "PANADERÍA LA ESPIGA", "align": "center", "bold": True, "width": 2, "height": 2},
         {"type": "text", "content": "Calle Mayor 12, Sevilla", "align": "center"},
         {"type": "separator", "sep_char": "double"}]
lines += [{"type": "text", "content": f"{1 + i % 3} x Artículo {i:<18}{1.25 * i:>8.2f}"} for i in range(18)]
lines += [{"type": "separator"},
          {"type": "text", "content": "TOTAL                      213,75", "bold": True},
          {"type": "qr", "content": "https://espiga.example/t/2026-000123", "align": "center"},
          {"type": "cut_partial_feed"}]
json.dump({"printer": {"name": "caja1"}, "lines": lines}, open(sys.argv[1], "w"), ensure_ascii=False)
PY
cat > "$work/post.lua" <<LUA
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
local f = io.open("$work/receipt.json", "rb")
wrk.body = f:read("*a")
f:close()
LUA

start_service() {  # [wrapper...] -> sets service_pid
  (cd "$work" && exec "$@" ./tesk-printer 2> "$work/service.err") &
  pids+=($!)
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$service_port/health" >/dev/null && return; sleep 0.1; done
  echo "el servicio no arrancó"; cat "$work/service.err"; exit 1
}
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

start_service
service_pid=${pids[-1]}
sleep 1
idle=$(rss_kb "$service_pid")
job=$(curl -s -X POST --data-binary @"$work/receipt.json" "http://127.0.0.1:$service_port/print")
echo "== POST /print: $job"

to_ms() { awk '{v=$1; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; printf "%.3f", v}'; }
printf '%-6s | %8s %8s %8s | %s\n' conns "req/s" "p50 ms" "p99 ms" "impresora sola (trabajos/s de 1 KB)"
for c in 1 16; do
  out=$(wrk -t "$(( c < 2 ? 1 : 2 ))" -c "$c" -d "${seconds}s" --latency -s "$work/post.lua" \
    "http://127.0.0.1:$service_port/print")
  rps=$(awk '/^Requests\/sec/ {printf "%d", $2}' <<<"$out")
  p50=$(awk '$1=="50%" {print $2}' <<<"$out" | to_ms)
  p99=$(awk '$1=="99%" {print $2}' <<<"$out" | to_ms)
  non2xx=$(awk '/Non-2xx/ {print $NF}' <<<"$out")
  ceiling=$("$build/bench/printer_sink" carga $sink_port "$c" 3 1024 | awk '{print $3}')
  printf '%-6s | %8s %8s %8s | %s%s\n' "$c" "$rps" "$p50" "$p99" "$ceiling" "${non2xx:+  (respuestas no 2xx: $non2xx)}"
done
sleep 1
echo "== memoria residente del servicio: en reposo $((idle / 1024)).$(( (idle % 1024) * 10 / 1024 )) MB," \
  "tras la carga $(( $(rss_kb "$service_pid") / 1024 )) MB"
kill -INT "$service_pid"; wait "$service_pid" 2>/dev/null || true

# The 4000x3000 JPEG as a browser would send it, printed by a fresh service under /usr/bin/time.
"$build/bench/raster_tool" jpeg 4000 3000 "$work/photo.jpg" >/dev/null
python3 - "$work/photo.jpg" "$work/photo.json" <<'PY'
import base64, json, sys
data = "data:image/jpeg;base64," + base64.b64encode(open(sys.argv[1], "rb").read()).decode()
json.dump({"printer": {"name": "caja1"}, "lines": [{"type": "image", "image_data": data, "image_format": "jpeg"},
                                                   {"type": "cut_partial_feed"}]}, open(sys.argv[2], "w"))
PY
start_service /usr/bin/time -v -o "$work/time.out"
time_pid=${pids[-1]}
service_pid=$(pgrep -P "$time_pid")
took=$(curl -s -o "$work/photo.reply" -w '%{time_total}' -X POST --data-binary @"$work/photo.json" \
  "http://127.0.0.1:$service_port/print")
kill -INT "$service_pid"; wait "$time_pid" 2>/dev/null || true
echo "== JPEG 4000x3000 ($(stat -c %s "$work/photo.jpg") bytes, cuerpo $(stat -c %s "$work/photo.json") bytes):" \
  "$(cat "$work/photo.reply") en ${took} s;" \
  "pico de memoria $(( $(awk -F': ' '/Maximum resident/ {print $2}' "$work/time.out") / 1024 )) MB"
