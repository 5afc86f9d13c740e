/*
 * Builds the images and helpers that the raster tests use. PNGs are written with libpng from a
 * PngSpec of raw samples or from a per-pixel function, and JPEGs with libjpeg from a JpegSpec
 * whose fillRow supplies each scanline. scenePixel defines a synthetic picture shared by the PNG
 * and JPEG builders. printed, dots and toBase64 run imageCommand on raw bytes and turn the raster
 * back into readable rows. withJpegSize patches the frame size of an existing JPEG.
 */
#include "escpos/image_testing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

#include "escpos/image.h"

namespace escpos::testkit {
namespace {

// Maps the test enum to libpng's colour-type constant. The return after the switch covers values
// outside the enumerators.
int pngColorType(PngColor color) {
    switch (color) {
        case PngColor::gray: return PNG_COLOR_TYPE_GRAY;
        case PngColor::grayAlpha: return PNG_COLOR_TYPE_GRAY_ALPHA;
        case PngColor::rgb: return PNG_COLOR_TYPE_RGB;
        case PngColor::rgba: return PNG_COLOR_TYPE_RGBA;
        case PngColor::palette: return PNG_COLOR_TYPE_PALETTE;
    }
    return PNG_COLOR_TYPE_RGBA;
}

// Samples per pixel in PngSpec.samples. Grey and palette images use one sample, the grey level or
// the palette index.
int channelsOf(PngColor color) {
    switch (color) {
        case PngColor::grayAlpha: return 2;
        case PngColor::rgb: return 3;
        case PngColor::rgba: return 4;
        default: return 1;
    }
}

// Packs one row of raw samples as PNG stores them: sub-byte samples from the high bit down,
// 16-bit samples big-endian.
void packRow(const uint16_t* samples, size_t count, int depth, std::vector<uint8_t>& row) {
    // The row is cleared first because sub-byte samples are OR-ed into place.
    std::fill(row.begin(), row.end(), 0);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t v = samples[i];
        if (depth == 16) {
            row[2 * i] = static_cast<uint8_t>(v >> 8);
            row[2 * i + 1] = static_cast<uint8_t>(v);
        } else if (depth == 8) {
            row[i] = static_cast<uint8_t>(v);
        } else {
            // At depth 2 sample 5 starts at bit 10, so it goes into byte 1 shifted left by 8 - 2 -
            // 2 = 4.
            const size_t bit = i * depth;
            row[bit / 8] |= static_cast<uint8_t>(v << (8 - depth - bit % 8));
        }
    }
}

// libpng's write callback appends each chunk to the std::string given as the io pointer in
// makePng.
void appendToString(png_structp png, png_bytep data, size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void setTransparency(png_structp png, png_infop info, const PngSpec& spec) {
    // Palette alpha goes into tRNS as one alpha value per palette entry, from the first entry on.
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()),
                     nullptr);
    // A transparent-colour key reuses the first value for both grey and red, so one key serves
    // grey and RGB images.
    if (spec.transparentKey) {
        png_color_16 key{};
        key.gray = (*spec.transparentKey)[0];
        key.red = (*spec.transparentKey)[0];
        key.green = (*spec.transparentKey)[1];
        key.blue = (*spec.transparentKey)[2];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
}

void writeRows(png_structp png, png_infop info, const PngSpec& spec) {
    // perRow counts samples, not bytes. The samples must cover exactly width x height pixels or
    // the build throws.
    const size_t perRow = static_cast<size_t>(spec.width) * channelsOf(spec.color);
    if (spec.samples.size() != perRow * spec.height)
        throw std::invalid_argument("PngSpec: wrong sample count");
    // The row buffer takes libpng's packed row size for the chosen depth and colour type.
    std::vector<uint8_t> row(png_get_rowbytes(png, info));
    // For Adam7 libpng reports seven passes and wants every full row on each pass, keeping only
    // that pass's pixels; a plain image has one pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < spec.height; ++y) {
            packRow(spec.samples.data() + perRow * y, perRow, spec.bitDepth, row);
            png_write_row(png, row.data());
        }
    }
    // Passing a null info struct writes IEND without any trailing chunks.
    png_write_end(png, nullptr);
}

// Every coefficient of every component in a scan of its own, after one DC scan.
std::vector<jpeg_scan_info> scanPerCoefficient() {
    std::vector<jpeg_scan_info> scans;
    // One DC scan over components 0, 1 and 2, followed by 63 AC scans of one coefficient each per
    // component: 1 + 3 * 63 = 190 scans.
    scans.push_back(jpeg_scan_info{3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int c = 0; c < 3; ++c)
        for (int k = 1; k < 64; ++k) scans.push_back(jpeg_scan_info{1, {c, 0, 0, 0}, k, k, 0, 0});
    return scans;
}

// Both JPEG colour settings must be in place before jpeg_set_defaults reads them. ycc takes RGB
// input, which libjpeg's defaults store as YCbCr.
void setJpegColor(jpeg_compress_struct& c, const JpegSpec& spec) {
    switch (spec.color) {
        case JpegColor::gray:
            c.input_components = 1;
            c.in_color_space = JCS_GRAYSCALE;
            break;
        case JpegColor::ycc:
            c.input_components = 3;
            c.in_color_space = JCS_RGB;
            break;
        case JpegColor::cmyk:
            c.input_components = 4;
            c.in_color_space = JCS_CMYK;
            break;
    }
}

}  // namespace

// makePng uses libpng's default error handling, since the write struct gets no error callbacks.
std::string makePng(const PngSpec& spec) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Without a flush function of its own, libpng would fflush the string as a FILE.
    png_set_write_fn(png, &out, appendToString, [](png_structp) {});
    // Out-of-range palette indices are written on purpose, to see how they read back.
    png_set_check_for_invalid_index(png, -1);
    // Depth and colour type come straight from the spec, so a test can build any combination
    // libpng accepts.
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, pngColorType(spec.color),
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The PLTE chunk is written only when the spec lists colours, one RGB triple per entry.
    if (!spec.palette.empty()) {
        std::vector<png_color> colors;
        for (const auto& p : spec.palette) colors.push_back(png_color{p[0], p[1], p[2]});
        png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    }
    // tRNS has to be set before png_write_info, which writes every chunk that comes before the
    // image data.
    setTransparency(png, info, spec);
    png_write_info(png, info);
    // A header-only PNG ends after the IDAT length and type, so a decoder reads the full header
    // and then runs out of data.
    if (spec.headerOnly) {
        // The length and type of an IDAT chunk whose data never comes: libpng reads the
        // header up to there before the data is needed.
        out.append(std::string_view("\0\0\x10\0IDAT", 8));
    } else {
        writeRows(png, info, spec);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// Samples are RGBA8 in row-major order, matching the count that writeRows checks.
std::string makeRgbaPng(int width, int height, const std::function<Rgba8(int x, int y)>& pixel) {
    PngSpec spec{.width = width, .height = height, .color = PngColor::rgba};
    spec.samples.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba8 p = pixel(x, y);
            spec.samples.insert(spec.samples.end(), {p.r, p.g, p.b, p.a});
        }
    }
    return makePng(spec);
}

std::string makeJpeg(const JpegSpec& spec) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer, which is copied and then freed after compression.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(spec.width);
    c.image_height = static_cast<JDIMENSION>(spec.height);
    setJpegColor(c, spec);
    // jpeg_set_defaults runs after the colour setup and before the other settings, which would
    // otherwise be reset.
    jpeg_set_defaults(&c);
    // The TRUE argument limits the quantisation tables to baseline values.
    jpeg_set_quality(&c, spec.quality, TRUE);
    // Only the luma sampling factors are set, so the chroma components keep libjpeg's defaults.
    if (spec.color == JpegColor::ycc) {
        c.comp_info[0].h_samp_factor = spec.hSampling;
        c.comp_info[0].v_samp_factor = spec.vSampling;
    }
    // The integer DCT keeps the coded bytes the same on every build.
    c.dct_method = JDCT_ISLOW;
    c.restart_in_rows = spec.restartRows;
    if (spec.progressive) jpeg_simple_progression(&c);
    // The scan list is declared outside the if so that it outlives compression, since c.scan_info
    // points into it.
    const std::vector<jpeg_scan_info> scans = scanPerCoefficient();
    if (spec.scanPerCoefficient) {
        c.scan_info = scans.data();
        c.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&c, TRUE);
    // fillRow must write input_components bytes per pixel for each scanline.
    std::vector<uint8_t> row(static_cast<size_t>(spec.width) * c.input_components);
    while (c.next_scanline < c.image_height) {
        spec.fillRow(static_cast<int>(c.next_scanline), row.data());
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&c, &pointer, 1);
    }
    jpeg_finish_compress(&c);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    jpeg_destroy_compress(&c);
    return out;
}

// YCbCr and RGB files decode to RGB. Other colour spaces keep their own components, so channels is
// whatever libjpeg reports.
DecodedJpeg decodeJpeg(std::string_view jpeg) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr errors{};
    d.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&d, TRUE);
    if (d.jpeg_color_space == JCS_YCbCr || d.jpeg_color_space == JCS_RGB) d.out_color_space = JCS_RGB;
    d.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&d);
    DecodedJpeg out{
        static_cast<int>(d.output_width), static_cast<int>(d.output_height), d.output_components, {}};
    const size_t stride = static_cast<size_t>(out.width) * out.channels;
    out.samples.resize(stride * out.height);
    while (d.output_scanline < d.output_height) {
        // Each scanline decodes straight into its slot in the output samples.
        JSAMPROW pointer = out.samples.data() + stride * d.output_scanline;
        jpeg_read_scanlines(&d, &pointer, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

// Red rises with x and green with y, and blue alternates in 24-pixel squares. A grey disc sits at
// the centre, with dark lines every 97 columns and 61 rows. dx and dy are doubled offsets, so for
// 64 x 48 the radius is 48 * 2 / 3 = 32 in doubled units, 16 pixels.
Rgba8 scenePixel(int x, int y, int width, int height) {
    const int w = std::max(width - 1, 1);
    const int h = std::max(height - 1, 1);
    auto r = static_cast<uint8_t>(x * 255 / w);
    auto g = static_cast<uint8_t>(y * 255 / h);
    auto b = static_cast<uint8_t>((x / 24 + y / 24) % 2 == 0 ? 200 : 90);
    const int64_t dx = 2 * x - width;
    const int64_t dy = 2 * y - height;
    const int64_t radius = std::min(width, height) * 2 / 3;
    if (dx * dx + dy * dy < radius * radius) r = g = b = static_cast<uint8_t>(40 + (x + y) % 50);
    if (x % 97 < 2 || y % 61 < 2) r = g = b = 10;
    // A fixed hash for grain, so the JPEG has the entropy of a photo.
    const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
    // hash >> 27 lies in 0..31, so the grain ranges from -16 to 15 and is clamped per channel.
    const int grain = static_cast<int>(hash >> 27) - 16;
    auto add = [grain](uint8_t v) { return static_cast<uint8_t>(std::clamp(v + grain, 0, 255)); };
    return {add(r), add(g), add(b), 255};
}

// The spec is taken by value so that its fillRow can be replaced. A grey JPEG gets the scene's
// green channel, and any other colour gets three bytes per pixel.
std::string sceneJpeg(JpegSpec spec) {
    const int width = spec.width;
    const int height = spec.height;
    const bool grey = spec.color == JpegColor::gray;
    spec.fillRow = [=](int y, uint8_t* row) {
        for (int x = 0; x < width; ++x) {
            const Rgba8 p = scenePixel(x, y, width, height);
            if (grey) {
                row[x] = p.g;
            } else {
                row[3 * x] = p.r;
                row[3 * x + 1] = p.g;
                row[3 * x + 2] = p.b;
            }
        }
    };
    return makeJpeg(spec);
}

std::string alphaScenePng(int width, int height) {
    return makeRgbaPng(width, height, [=](int x, int y) {
        Rgba8 p = scenePixel(x, y, width, height);
        // Alpha ramps from 0 at the left column to 255 at the right one; at width 64, x = 63 gives
        // 255.
        p.a = static_cast<uint8_t>(x * 255 / std::max(width - 1, 1));
        return p;
    });
}

// A failure comes back as "error: " plus the error text, so an equality check prints the reason
// instead of a byte dump.
std::string printed(std::string_view picture, std::string_view format, int64_t maxWidth, uint8_t threshold) {
    auto command = imageCommand(toBase64(picture), format, maxWidth, threshold);
    return command.has_value() ? *std::move(command) : "error: " + command.error().text();
}

// Reads bytes per row (x) and rows (y) from header bytes 4-7. It returns one string of 8 * x '#'
// or '.' marks per row, or a single diagnostic string if the header is missing or the length does
// not match.
std::vector<std::string> dots(std::string_view command) {
    if (command.size() < 8) return {"<sin cabecera>"};
    const size_t x = static_cast<uint8_t>(command[4]) | static_cast<uint8_t>(command[5]) << 8;
    const size_t y = static_cast<uint8_t>(command[6]) | static_cast<uint8_t>(command[7]) << 8;
    if (command.size() != 8 + x * y)
        return {"<" + std::to_string(command.size() - 8) + " bytes para " + std::to_string(x) + "x" +
                std::to_string(y) + ">"};
    std::vector<std::string> rows;
    for (size_t r = 0; r < y; ++r) {
        std::string row;
        for (size_t i = 0; i < x * 8; ++i)
            row += (static_cast<uint8_t>(command[8 + r * x + i / 8]) & (0x80 >> (i % 8))) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Standard padded base64. A final group of n bytes gives n + 1 letters and then '=', so "A"
// becomes "QQ==".
std::string toBase64(std::string_view bytes) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k) out.push_back(k <= n ? letters[(group >> (18 - 6 * k)) & 63] : '=');
    }
    return out;
}

// Overwrites the big-endian height and width in the first SOF0, SOF1 or SOF2 header. These sit
// after the marker, the length and the precision byte, at offsets 5 and 7. The loop bound keeps
// those bytes in range, and the function throws if no such frame is found.
std::string withJpegSize(std::string jpeg, uint16_t width, uint16_t height) {
    // Walks the marker segments after SOI: FF, marker, then a length that counts itself.
    for (size_t i = 2; i + 9 < jpeg.size();) {
        const auto marker = static_cast<uint8_t>(jpeg[i + 1]);
        if (marker < 0xC0 || marker > 0xC2) {
            i += 2 + (static_cast<uint8_t>(jpeg[i + 2]) << 8 | static_cast<uint8_t>(jpeg[i + 3]));
            continue;
        }
        jpeg[i + 5] = static_cast<char>(height >> 8);
        jpeg[i + 6] = static_cast<char>(height);
        jpeg[i + 7] = static_cast<char>(width >> 8);
        jpeg[i + 8] = static_cast<char>(width);
        return jpeg;
    }
    throw std::invalid_argument("withJpegSize: no SOF marker");
}

}  // namespace escpos::testkit
