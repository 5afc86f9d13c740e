// JPEG pictures through libjpeg: sizes checked from the frame header, rows decoded one at a time.
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "escpos/picture.h"

namespace escpos {
namespace {

// libjpeg's warnings that mean pixels were lost: the file ends early or its coded data is
// broken. libjpeg would print grey in their place; such a picture is refused instead. Other
// warnings (stray bytes before a marker, an odd JFIF version) leave the pixels intact.
bool losesPixels(int code) {
    return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
           code == JWRN_ARITH_BAD_CODE || code == JWRN_MUST_RESYNC;
}

class JpegPicture final : public Picture {
public:
    explicit JpegPicture(std::string_view bytes) : bytes_(bytes) {}
    // Safe on a half-made decoder too: libjpeg frees only what it allocated.
    ~JpegPicture() override { jpeg_destroy_decompress(&info_); }
    JpegPicture(const JpegPicture&) = delete;
    JpegPicture& operator=(const JpegPicture&) = delete;

    base::Result<void> open();
    base::Result<void> readRows(const RowList& rows, const RowSink& sink) override;

private:
    static JpegPicture& self(j_common_ptr info) { return *static_cast<JpegPicture*>(info->client_data); }
    static void onErrorExit(j_common_ptr info);
    static void onMessage(j_common_ptr info, int level);
    static void onProgress(j_common_ptr info);

    [[nodiscard]] std::unexpected<base::Error> failure() const;
    void chooseOutput();
    void readToEnd(JSAMPROW row);

    std::string_view bytes_;
    jpeg_decompress_struct info_{};
    jpeg_error_mgr errors_{};
    jpeg_progress_mgr progress_{};
    std::jmp_buf jump_{};
    int code_ = 0;
    bool tooManyScans_ = false;
    char message_[JMSG_LENGTH_MAX] = {};
    PixelLayout layout_ = PixelLayout::rgb8;
};

void JpegPicture::onErrorExit(j_common_ptr info) {
    JpegPicture& me = self(info);
    me.code_ = info->err->msg_code;
    info->err->format_message(info, me.message_);
    std::longjmp(me.jump_, 1);
}

void JpegPicture::onMessage(j_common_ptr info, int level) {
    if (level < 0 && losesPixels(info->err->msg_code)) onErrorExit(info);
}

void JpegPicture::onProgress(j_common_ptr info) {
    JpegPicture& me = self(info);
    if (me.info_.input_scan_number <= kMaxJpegScans) return;
    me.tooManyScans_ = true;
    std::longjmp(me.jump_, 1);
}

std::unexpected<base::Error> JpegPicture::failure() const {
    if (tooManyScans_) return base::fail("el JPEG progresivo tiene más de {} barridos", kMaxJpegScans);
    switch (code_) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER: return base::fail("el JPEG está incompleto");
        case JERR_NO_SOI:
        case JERR_INPUT_EMPTY: return base::fail("no es un JPEG");
        case JERR_NO_BACKING_STORE:
        case JERR_OUT_OF_MEMORY:
            return base::fail("el JPEG necesita más de {} MB para decodificarse", kMaxDecoderMemory >> 20);
        default: return base::fail("JPEG invalido: {}", message_);
    }
}

base::Result<void> JpegPicture::open() {
    info_.err = jpeg_std_error(&errors_);
    errors_.error_exit = onErrorExit;
    errors_.emit_message = onMessage;
    info_.client_data = this;
    if (!survives(jump_, [&] { jpeg_create_decompress(&info_); })) return failure();
    info_.client_data = this;
    // Above this libjpeg would want a temporary file, which it does not have: it fails instead.
    info_.mem->max_memory_to_use = kMaxDecoderMemory;
    progress_.progress_monitor = onProgress;
    info_.progress = &progress_;
    if (!survives(jump_, [&] {
            jpeg_mem_src(&info_, reinterpret_cast<const unsigned char*>(bytes_.data()), bytes_.size());
            jpeg_read_header(&info_, TRUE);
        }))
        return failure();
    width_ = info_.image_width;
    height_ = info_.image_height;
    TRY(checkPictureSize(width_, height_));
    chooseOutput();
    return {};
}

void JpegPicture::chooseOutput() {
    switch (info_.jpeg_color_space) {
        case JCS_GRAYSCALE:
            info_.out_color_space = JCS_GRAYSCALE;
            layout_ = PixelLayout::gray8;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            info_.out_color_space = JCS_CMYK;
            layout_ = PixelLayout::invertedCmyk8;
            break;
        default: info_.out_color_space = JCS_RGB; layout_ = PixelLayout::rgb8;
    }
    // The integer transform gives the same pixels with and without libjpeg-turbo's SIMD code,
    // so both targets print the same dots. Fancy upsampling is libjpeg's default, and row
    // skipping is exact with it (not with the merged upsampler that replaces it when off).
    info_.dct_method = JDCT_ISLOW;
    info_.do_fancy_upsampling = TRUE;
}

// Rows the raster does not sample are skipped: entropy-decoded but neither transformed nor
// converted, which saves a third of the time of a large photo.
base::Result<void> JpegPicture::readRows(const RowList& rows, const RowSink& sink) {
    if (!survives(jump_, [&] { jpeg_start_decompress(&info_); })) return failure();
    std::vector<uint8_t> row(static_cast<size_t>(info_.output_width) * info_.output_components);
    JSAMPROW rowPointer = row.data();
    for (const uint32_t y : rows) {
        if (!survives(jump_, [&] {
                if (y > info_.output_scanline) jpeg_skip_scanlines(&info_, y - info_.output_scanline);
                jpeg_read_scanlines(&info_, &rowPointer, 1);
            }))
            return failure();
        sink(PixelRow{row.data(), layout_});
    }
    if (!survives(jump_, [&] { readToEnd(rowPointer); })) return failure();
    return {};
}

// A skip that reaches the bottom marks the file as read without reading it, so the skip stops
// one row short and that row is read: the data is consumed to the end, and a cut-off file fails.
void JpegPicture::readToEnd(JSAMPROW row) {
    const JDIMENSION last = info_.output_height - 1;
    if (info_.output_scanline < last) jpeg_skip_scanlines(&info_, last - info_.output_scanline);
    if (info_.output_scanline == last) jpeg_read_scanlines(&info_, &row, 1);
    jpeg_finish_decompress(&info_);
}

}  // namespace

base::Result<std::unique_ptr<Picture>> openJpeg(std::string_view bytes) {
    auto picture = std::make_unique<JpegPicture>(bytes);
    TRY(picture->open());
    return picture;
}

}  // namespace escpos
