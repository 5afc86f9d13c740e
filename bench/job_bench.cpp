// The job builder on a typical till receipt: 40 lines of styled text and separators with a QR
// code at the foot, alone and together with reading the JSON document it comes in.
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "base/json.h"
#include "server/builder.h"
#include "server/document.h"

namespace {

// Builds the request body as JSON text: a large bold centred header, an address line, a double
// separator, 30 item lines, a separator, a bold total, a separator, a centred QR code, a feed of 2
// and a partial cut. That makes 39 entries, for the printer named "caja1".
std::string receiptDocument() {
    base::Json lines = base::Json::array();
    lines.push_back({{"type", "text"}, {"content", "PANADERÍA LA ESPIGA"}, {"align", "center"}, {"bold", true},
                     {"width", 2}, {"height", 2}});
    lines.push_back({{"type", "text"}, {"content", "Calle Mayor 12, Sevilla"}, {"align", "center"}});
    lines.push_back({{"type", "separator"}, {"sep_char", "double"}});
    // The quantity cycles through 1, 2 and 3, and the price is 1.25 × i. So i = 4 gives "2 x
    // Artículo número 4" padded to 12 columns, then 5.00 right-aligned in 8 columns.
    for (int i = 0; i < 30; ++i)
        lines.push_back({{"type", "text"},
                         {"content", fmt::format("{} x Artículo número {:<12}{:>8.2f}", 1 + i % 3, i, 1.25 * i)}});
    lines.push_back({{"type", "separator"}});
    lines.push_back({{"type", "text"}, {"content", "TOTAL                      543,75"}, {"bold", true}, {"height", 2}});
    lines.push_back({{"type", "separator"}});
    lines.push_back({{"type", "qr"}, {"content", "https://espiga.example/t/2026-000123"}, {"align", "center"}});
    lines.push_back({{"type", "feed"}, {"lines", 2}});
    lines.push_back({{"type", "cut_partial_feed"}});
    return base::jsonText(base::Json{{"printer", {{"name", "caja1"}}}, {"lines", lines}});
}

void BuildJob(benchmark::State& state, const char* dialect) {
    // The body is parsed once, outside the timed loop, so each iteration measures buildJob alone.
    const auto request = server::printRequestFromJSON(*base::parseJson(receiptDocument()));
    size_t bytes = 0;
    for (auto _ : state) {
        auto job = server::buildJob(*request, false, "line", dialect);
        // Only the last iteration's size is kept. It is reported as job_bytes so that the output
        // sizes of the two dialects can be compared.
        bytes = job->size();
        benchmark::DoNotOptimize(job->data());
    }
    state.counters["job_bytes"] = static_cast<double>(bytes);
}

void ParseAndBuildJob(benchmark::State& state) {
    const std::string body = receiptDocument();
    for (auto _ : state) {
        auto request = server::printRequestFromJSON(*base::parseJson(body));
        // Uses the same arguments as the escpos BuildJob case, so the difference between the two
        // results is the cost of parsing the text.
        auto job = server::buildJob(*request, false, "line", "escpos");
        benchmark::DoNotOptimize(job->data());
    }
    state.counters["body_bytes"] = static_cast<double>(body.size());
}

// The two captures run BuildJob under the "escpos" and "star" dialect names.
BENCHMARK_CAPTURE(BuildJob, escpos, "escpos")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BuildJob, star, "star")->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseAndBuildJob)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
