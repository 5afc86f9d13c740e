// Makes the synthetic pictures of the raster tests and prints pictures to GS v 0 files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "escpos/image.h"
#include "escpos/image_testing.h"

namespace {

namespace testkit = escpos::testkit;

// Printed on stderr whenever the words match no command, and the tool then exits with status 2.
constexpr const char* kUsage =
    "uso: raster_tool jpeg ANCHO ALTO SALIDA [progresivo] [444]  foto sintética\n"
    "     raster_tool png ANCHO ALTO SALIDA                 RGBA que aparece de izquierda a derecha\n"
    "     raster_tool print IMAGEN FORMATO ANCHO_MAX SALIDA bytes GS v 0 de IMAGEN\n";

// Returns false if the file could not be opened or the write failed, because the stream's state
// after the write reflects either one.
bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Flags after the output path: "progresivo", and "444" for no chroma subsampling.
std::string makeJpeg(int width, int height, const std::vector<std::string>& flags) {
    auto has = [&](std::string_view flag) {
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    };
    // 2 halves the chroma resolution in both directions. "444" sets 1 to keep full chroma
    // resolution.
    const int sampling = has("444") ? 1 : 2;
    testkit::JpegSpec spec{.width = width,
                           .height = height,
                           .quality = 85,
                           .hSampling = sampling,
                           .vSampling = sampling,
                           .progressive = has("progresivo")};
    return testkit::sceneJpeg(spec);
}

// The picture travels as base64, as in a print request, so the measure includes that text.
int print(const std::string& path, const std::string& format, int64_t maxWidth, const std::string& out) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file into memory. A path that cannot be opened gives empty input here rather
    // than an error.
    const std::string text = testkit::toBase64(std::string(std::istreambuf_iterator<char>(in), {}));
    // Only the imageCommand call is timed. Reading, base64 encoding and writing the output all
    // fall outside the measure.
    const auto start = std::chrono::steady_clock::now();
    const auto command = escpos::imageCommand(text, format, maxWidth, 0);
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    if (!command.has_value()) {
        std::cerr << command.error().text() << "\n";
        return 1;
    }
    std::cerr << path << ": " << command->size() << " bytes en " << elapsed.count() << " ms\n";
    return writeFile(out, *command) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if ((command == "jpeg" || command == "png") && argc >= 5) {
        const int width = std::stoi(argv[2]);
        const int height = std::stoi(argv[3]);
        // The words after the output path (argv[5] onward) become the JPEG flags. The png branch
        // ignores them.
        const std::string bytes = command == "png" ? testkit::alphaScenePng(width, height)
                                                   : makeJpeg(width, height, {argv + 5, argv + argc});
        return writeFile(argv[4], bytes) ? 0 : 1;
    }
    // print needs exactly six words. std::stoll and std::stoi throw on non-numeric text, so a bad
    // number ends the tool with an exception instead of the usage text.
    if (command == "print" && argc == 6) return print(argv[2], argv[3], std::stoll(argv[4]), argv[5]);
    std::cerr << kUsage;
    return 2;
}
