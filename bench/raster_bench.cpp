// Raster conversion of a browser-sized PNG and a camera-sized JPEG to 384 dots, from the base64
// text of the request to the GS v 0 bytes, decoding included.
#include <string>

#include <benchmark/benchmark.h>

#include "escpos/image.h"
#include "escpos/image_testing.h"

namespace {

using escpos::testkit::JpegSpec;

// Returns the base64 text of a synthetic scene JPEG at quality 85, baseline or progressive, in the
// form a print request carries it.
std::string photoJpeg(int width, int height, bool progressive) {
    return escpos::testkit::toBase64(escpos::testkit::sceneJpeg(
        JpegSpec{.width = width, .height = height, .quality = 85, .progressive = progressive}));
}

std::string screenshotPng(int width, int height) {
    return escpos::testkit::toBase64(escpos::testkit::makeRgbaPng(
        width, height, [=](int x, int y) { return escpos::testkit::scenePixel(x, y, width, height); }));
}

// Each iteration converts the base64 text to a raster command with a maximum width of 384 and a
// last argument of 0. The first failure marks the benchmark with the error text and ends the loop.
// The bytes processed count characters of base64 text, not decoded picture bytes.
void convert(benchmark::State& state, const std::string& text, const char* format) {
    for (auto _ : state) {
        auto command = escpos::imageCommand(text, format, 384, 0);
        if (!command.has_value()) {
            state.SkipWithError(command.error().text().c_str());
            break;
        }
        benchmark::DoNotOptimize(command->data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Png800x600(benchmark::State& state) {
    // The function-local static builds the picture once per process, outside any timed region.
    static const std::string text = screenshotPng(800, 600);
    convert(state, text, "png");
}

void Jpeg4000x3000(benchmark::State& state) {
    static const std::string text = photoJpeg(4000, 3000, false);
    convert(state, text, "jpeg");
}

void ProgressiveJpeg4000x3000(benchmark::State& state) {
    static const std::string text = photoJpeg(4000, 3000, true);
    convert(state, text, "jpeg");
}

// The share of the base64 text in the JPEG's time.
void Base64Of4000x3000Jpeg(benchmark::State& state) {
    static const std::string text = photoJpeg(4000, 3000, false);
    // Makes the same picture as Jpeg4000x3000 and times only the decoding step that imageCommand
    // also performs.
    for (auto _ : state) benchmark::DoNotOptimize(escpos::decodeImageData(text));
}

// Each case reports in milliseconds, since a 4000 × 3000 decode takes far longer than
// microseconds.
BENCHMARK(Png800x600)->Unit(benchmark::kMillisecond);
BENCHMARK(Jpeg4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(ProgressiveJpeg4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Of4000x3000Jpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
