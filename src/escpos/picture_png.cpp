// PNG pictures through libpng: sizes checked from IHDR, rows decoded one at a time.
#include <cstdio>
#include <cstring>
#include <string>

#include <png.h>

#include "escpos/picture.h"

namespace escpos {
namespace {

// Ancillary chunks (text, ICC profiles, ...) are skipped unread, so no compressed one is ever
// inflated; these limits stand behind that.
constexpr size_t kMaxChunkBytes = 1 << 20;
constexpr png_uint_32 kMaxCachedChunks = 128;

PixelLayout layoutOf(int channels, int depth) {
    const bool wide = depth == 16;
    switch (channels) {
        case 1: return wide ? PixelLayout::gray16 : PixelLayout::gray8;
        case 2: return wide ? PixelLayout::grayAlpha16 : PixelLayout::grayAlpha8;
        case 3: return wide ? PixelLayout::rgb16 : PixelLayout::rgb8;
        default: return wide ? PixelLayout::rgba16 : PixelLayout::rgba8;
    }
}

class PngPicture final : public Picture {
public:
    explicit PngPicture(std::string_view bytes) : bytes_(bytes) {}
    ~PngPicture() override { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngPicture(const PngPicture&) = delete;
    PngPicture& operator=(const PngPicture&) = delete;

    base::Result<void> open();
    base::Result<void> readRows(const RowList& rows, const RowSink& sink) override;

private:
    [[nodiscard]] base::Result<void> checkHeaderSize() const;
    static void onError(png_structp png, png_const_charp message);
    static void onWarning(png_structp, png_const_charp) {}
    static void onRead(png_structp png, png_bytep out, size_t length);

    [[nodiscard]] std::unexpected<base::Error> failure() const;
    base::Result<void> readSequential(const RowList& rows, const RowSink& sink);
    base::Result<void> readInterlaced(const RowList& rows, const RowSink& sink);
    base::Result<void> readEnd();

    std::string_view bytes_;
    size_t offset_ = 0;
    bool truncated_ = false;
    char message_[200] = {};
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    PixelLayout layout_ = PixelLayout::rgba8;
    size_t rowBytes_ = 0;
    int passes_ = 1;
};

void PngPicture::onError(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngPicture*>(png_get_error_ptr(png));
    std::snprintf(self->message_, sizeof self->message_, "%s", message);
    png_longjmp(png, 1);
}

void PngPicture::onRead(png_structp png, png_bytep out, size_t length) {
    auto* self = static_cast<PngPicture*>(png_get_io_ptr(png));
    if (self->bytes_.size() - self->offset_ < length) {
        self->truncated_ = true;
        png_error(png, "truncated");
    }
    std::memcpy(out, self->bytes_.data() + self->offset_, length);
    self->offset_ += length;
}

std::unexpected<base::Error> PngPicture::failure() const {
    if (truncated_) return base::fail("el PNG está incompleto");
    return base::fail("PNG invalido: {}", message_);
}

base::Result<void> PngPicture::open() {
    if (bytes_.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes_.data()), 0, 8) != 0)
        return base::fail("no es un PNG");
    TRY(checkHeaderSize());
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (info_ == nullptr) return base::fail("no hay memoria para leer el PNG");
    // Every libpng call that may fail runs inside survives(): with no jump armed, libpng aborts.
    if (!survives(png_jmpbuf(png_), [&] {
            png_set_read_fn(png_, this, onRead);
            png_set_user_limits(png_, kMaxPictureSide, kMaxPictureSide);
            png_set_chunk_malloc_max(png_, kMaxChunkBytes);
            png_set_chunk_cache_max(png_, kMaxCachedChunks);
            png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
            png_read_info(png_, info_);
        }))
        return failure();
    width_ = png_get_image_width(png_, info_);
    height_ = png_get_image_height(png_, info_);
    TRY(checkPictureSize(width_, height_));
    if (!survives(png_jmpbuf(png_), [&] {
            // Palettes, gray below 8 bits and tRNS colour keys all become plain 8-bit samples,
            // with alpha where there is transparency; 16-bit samples stay 16-bit.
            png_set_expand(png_);
            passes_ = png_set_interlace_handling(png_);
            png_read_update_info(png_, info_);
        }))
        return failure();
    layout_ = layoutOf(png_get_channels(png_, info_), png_get_bit_depth(png_, info_));
    rowBytes_ = png_get_rowbytes(png_, info_);
    return {};
}

// IHDR must come first; its size is checked before libpng reads it, so the refusal can say
// what the file claims. libpng's own limits, set in open(), stand behind this.
base::Result<void> PngPicture::checkHeaderSize() const {
    if (bytes_.size() < 24 || bytes_.substr(12, 4) != "IHDR") return {};
    auto field = [&](size_t at) {
        int64_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes_[at + i]);
        return v;
    };
    return checkPictureSize(field(16), field(20));
}

base::Result<void> PngPicture::readRows(const RowList& rows, const RowSink& sink) {
    TRY(passes_ == 1 ? readSequential(rows, sink) : readInterlaced(rows, sink));
    return readEnd();
}

// Rows arrive in order and each is handed on at once: one row of memory whatever the height.
base::Result<void> PngPicture::readSequential(const RowList& rows, const RowSink& sink) {
    std::vector<uint8_t> row(rowBytes_);
    auto wanted = rows.begin();
    for (int64_t y = 0; y < height_; ++y) {
        if (!survives(png_jmpbuf(png_), [&] { png_read_row(png_, row.data(), nullptr); })) return failure();
        if (wanted != rows.end() && *wanted == y) {
            sink(PixelRow{row.data(), layout_});
            ++wanted;
        }
    }
    return {};
}

// Adam7 completes no row before the last passes, so the wanted rows are kept whole until
// then; the others go through one scratch row.
base::Result<void> PngPicture::readInterlaced(const RowList& rows, const RowSink& sink) {
    if (static_cast<int64_t>(rows.size() * rowBytes_) > kMaxDecoderMemory)
        return base::fail("el PNG entrelazado necesita {} MB y el máximo es {} MB",
                          rows.size() * rowBytes_ >> 20, kMaxDecoderMemory >> 20);
    std::vector<uint8_t> kept(rows.size() * rowBytes_);
    std::vector<uint8_t> scratch(rowBytes_);
    for (int pass = 0; pass < passes_; ++pass) {
        auto wanted = rows.begin();
        for (int64_t y = 0; y < height_; ++y) {
            uint8_t* target = scratch.data();
            if (wanted != rows.end() && *wanted == y)
                target = kept.data() + (wanted++ - rows.begin()) * rowBytes_;
            if (!survives(png_jmpbuf(png_), [&] { png_read_row(png_, target, nullptr); })) return failure();
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) sink(PixelRow{kept.data() + i * rowBytes_, layout_});
    return {};
}

// The chunks after the image data are read up to IEND, so a cut-off file is refused
// even when the rows the raster needs came through.
base::Result<void> PngPicture::readEnd() {
    if (!survives(png_jmpbuf(png_), [&] { png_read_end(png_, nullptr); })) return failure();
    return {};
}

}  // namespace

base::Result<std::unique_ptr<Picture>> openPng(std::string_view bytes) {
    auto picture = std::make_unique<PngPicture>(bytes);
    TRY(picture->open());
    return picture;
}

}  // namespace escpos
