#include "escpos/image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/format.h"

namespace escpos {
namespace {

// GS v 0 counts rows and row bytes in 16 bits. No picture is enlarged, so a picture that
// passed the decoders' size check always fits.
static_assert(kMaxPictureSide <= 0xFFFF && (kMaxPictureSide + 7) / 8 <= 0xFFFF);

// Nearest integer, halves away from zero.
int64_t nearest(double v) { return static_cast<int64_t>(std::round(v)); }

// A decoding table for one base64 alphabet: the value of each letter, or -1.
using Alphabet = std::array<int8_t, 256>;

constexpr Alphabet alphabet(char plus, char slash) {
    Alphabet a{};
    a.fill(-1);
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (size_t i = 0; i < letters.size(); ++i) a[static_cast<uint8_t>(letters[i])] = static_cast<int8_t>(i);
    a[static_cast<uint8_t>(plus)] = 62;
    a[static_cast<uint8_t>(slash)] = 63;
    return a;
}

constexpr Alphabet kStandard = alphabet('+', '/');
constexpr Alphabet kUrlSafe = alphabet('-', '_');

// Padded base64: groups of four letters, the last of which may end in "=" or "==", after
// which only line breaks may follow. Line breaks anywhere are skipped.
base::Result<std::string> decodeBase64(std::string_view text, const Alphabet& table) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int letters = 0;
    int padding = 0;
    size_t groupStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == '\r' || c == '\n') continue;
        if (letters == 0) groupStart = i;
        const bool pad = c == '=' && letters >= 2;
        if (padding > 0 ? !pad : (table[c] < 0 && !pad)) return base::fail("dato ilegal en el byte {}", i);
        if (pad) ++padding;
        group = group << 6 | static_cast<uint32_t>(pad ? 0 : table[c]);
        if (++letters < 4) continue;
        const char bytes[3] = {static_cast<char>(group >> 16), static_cast<char>(group >> 8),
                               static_cast<char>(group)};
        out.append(bytes, 3 - padding);
        if (padding > 0) {
            // Only line breaks may follow the padding.
            const size_t rest = text.find_first_not_of("\r\n", i + 1);
            if (rest != std::string_view::npos) return base::fail("dato ilegal en el byte {}", rest);
            return out;
        }
        group = 0;
        letters = 0;
    }
    if (letters != 0) return base::fail("dato ilegal en el byte {}", groupStart);
    return out;
}

// Output rows come out top to bottom while the source rows they sample arrive in the same
// order; each dot is one lookup into the current source row, and no scaled copy is made.
class Raster {
public:
    Raster(int64_t srcWidth, int64_t srcHeight, RasterSize size, uint8_t threshold);

    // The source rows some output row samples, ascending and distinct.
    [[nodiscard]] const RowList& sourceRows() const { return sourceRows_; }
    // Writes every output row that samples this row, the next of sourceRows().
    void addSourceRow(const PixelRow& row);
    [[nodiscard]] std::string take() && { return std::move(out_); }

private:
    [[nodiscard]] int64_t sourceRowOf(int64_t y) const;
    void writeRow(const PixelRow& row);

    int64_t srcHeight_;
    RasterSize size_;
    uint8_t threshold_;
    std::vector<uint32_t> sourceColumn_;  // per output column
    RowList sourceRows_;
    int64_t nextRow_ = 0;
    std::string out_;
};

Raster::Raster(int64_t srcWidth, int64_t srcHeight, RasterSize size, uint8_t threshold)
    : srcHeight_(srcHeight), size_(size), threshold_(threshold) {
    for (int64_t c = 0; c < size.width; ++c) {
        const int64_t sx =
            nearest(static_cast<double>(c) * static_cast<double>(srcWidth) / static_cast<double>(size.width));
        sourceColumn_.push_back(static_cast<uint32_t>(std::min(sx, srcWidth - 1)));
    }
    for (int64_t y = 0; y < size.height; ++y) {
        const auto sy = static_cast<uint32_t>(sourceRowOf(y));
        if (sourceRows_.empty() || sourceRows_.back() != sy) sourceRows_.push_back(sy);
    }
    const int64_t rowBytes = (size.width + 7) / 8;
    out_.reserve(8 + static_cast<size_t>(rowBytes * size.height));
    out_.assign("\x1Dv0\0", 4);                            // GS v 0, normal density
    for (const int64_t count : {rowBytes, size.height}) {  // 16-bit little-endian, low bits only
        out_.push_back(static_cast<char>(count & 0xFF));
        out_.push_back(static_cast<char>(count >> 8 & 0xFF));
    }
}

int64_t Raster::sourceRowOf(int64_t y) const {
    const int64_t sy =
        nearest(static_cast<double>(y) * static_cast<double>(srcHeight_) / static_cast<double>(size_.height));
    return std::min(sy, srcHeight_ - 1);
}

void Raster::addSourceRow(const PixelRow& row) {
    const int64_t sy = sourceRowOf(nextRow_);
    for (; nextRow_ < size_.height && sourceRowOf(nextRow_) == sy; ++nextRow_) writeRow(row);
}

void Raster::writeRow(const PixelRow& row) {
    const size_t start = out_.size();
    out_.append(static_cast<size_t>(size_.width + 7) / 8, '\0');
    for (size_t c = 0; c < sourceColumn_.size(); ++c)
        if (isDark(row.at(sourceColumn_[c]), threshold_))
            out_[start + c / 8] |= static_cast<char>(0x80 >> (c % 8));
}

}  // namespace

bool isDark(Rgba64 colour, uint8_t threshold) {
    if (colour.a == 0) return false;
    // Truncated, not rounded, and in this order on every target (image.cpp is built without
    // fused multiply-adds). The sum falls just short for some greys: 128 gives 127.99999999999999,
    // so lum 127.
    const double lum = 0.299 * (colour.r >> 8) + 0.587 * (colour.g >> 8) + 0.114 * (colour.b >> 8);
    return static_cast<int>(lum) < threshold;
}

RasterSize rasterSize(int64_t srcWidth, int64_t srcHeight, int64_t maxWidth) {
    if (maxWidth >= srcWidth) return {srcWidth, srcHeight};
    const double scale = static_cast<double>(maxWidth) / static_cast<double>(srcWidth);
    return {maxWidth, nearest(scale * static_cast<double>(srcHeight))};
}

base::Result<std::string> decodeImageData(std::string_view data) {
    if (const size_t comma = data.find(','); comma != std::string_view::npos) data.remove_prefix(comma + 1);
    data = base::trimSpace(data);
    if (auto standard = decodeBase64(data, kStandard); standard.has_value()) return standard;
    return decodeBase64(data, kUrlSafe);
}

base::Result<std::string> imageCommand(std::string_view data, std::string_view format, int64_t maxWidth,
                                       uint8_t threshold) {
    // A negative width would send a header whose sizes the printer reads as huge, and it would
    // take the rest of the job as picture data.
    if (maxWidth < 0) return base::fail("el ancho máximo de la imagen no puede ser negativo: {}", maxWidth);
    const std::string bytes = TRY(decodeImageData(data), "base64 invalido");
    auto picture = TRY(openPicture(bytes, format), "error al decodificar imagen");
    const RasterSize size =
        rasterSize(picture->width(), picture->height(), maxWidth == 0 ? kDefaultImageWidth : maxWidth);
    Raster raster(picture->width(), picture->height(), size,
                  threshold == 0 ? kDefaultImageThreshold : threshold);
    TRY(picture->readRows(raster.sourceRows(), [&](const PixelRow& row) { raster.addSourceRow(row); }),
        "error al decodificar imagen");
    return std::move(raster).take();
}

}  // namespace escpos
