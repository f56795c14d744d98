#include "slice/TrelPngEncoder.h"

#include <spng.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace TrelPngEncoder {

namespace {

struct ContextDeleter
{
    void operator()(spng_ctx *ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

bool failed(int code, const char *stage, QString *error)
{
    if (code == 0)
        return false;
    if (error)
        *error = QStringLiteral("PNG %1 failed: %2")
                     .arg(QLatin1String(stage), QLatin1String(spng_strerror(code)));
    return true;
}

} // namespace

std::vector<unsigned char> encodeGray8(const unsigned char *pixels, int width, int height,
                                       int stride, int compressionLevel, QString *error,
                                       Strategy strategy)
{
    if (!pixels || width <= 0 || height <= 0 || stride < width) {
        if (error)
            *error = QStringLiteral("PNG encoding failed: no image of %1 x %2 pixels")
                         .arg(width)
                         .arg(height);
        return {};
    }
    Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) {
        if (error)
            *error = QStringLiteral("PNG encoding failed: out of memory");
        return {};
    }
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(width);
    ihdr.height = uint32_t(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
    ihdr.compression_method = 0;
    ihdr.filter_method = 0;
    ihdr.interlace_method = SPNG_INTERLACE_NONE;

    if (failed(spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1), "setup", error)
        || failed(spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_DISABLE_FILTERING), "setup",
                  error)
        || failed(spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, compressionLevel), "setup",
                  error)
        || failed(spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, int(strategy)),
                  "setup", error)
        || failed(spng_set_ihdr(ctx.get(), &ihdr), "header", error))
        return {};

    int code = 0;
    if (stride == width) {
        code = spng_encode_image(ctx.get(), pixels, size_t(width) * size_t(height), SPNG_FMT_PNG,
                                 SPNG_ENCODE_FINALIZE);
    } else {
        code = spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                                 SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
        for (int row = 0; code == 0 && row < height; ++row) {
            code = spng_encode_row(ctx.get(), pixels + size_t(row) * size_t(stride), size_t(width));
            if (code == SPNG_EOI)
                code = 0;
        }
    }
    if (failed(code, "encoding", error))
        return {};

    size_t length = 0;
    int bufferError = 0;
    void *png = spng_get_png_buffer(ctx.get(), &length, &bufferError);
    if (failed(bufferError, "encoding", error) || !png || length == 0) {
        std::free(png);
        if (error && error->isEmpty())
            *error = QStringLiteral("PNG encoding failed: no data");
        return {};
    }
    std::vector<unsigned char> out(static_cast<unsigned char *>(png),
                                   static_cast<unsigned char *>(png) + length);
    std::free(png);
    return out;
}

bool decodeGray8(const unsigned char *png, size_t size, std::vector<unsigned char> *pixels,
                 int *width, int *height, QString *error)
{
    Context ctx(spng_ctx_new(0));
    if (!ctx || !png || size == 0) {
        if (error)
            *error = QStringLiteral("PNG decoding failed: no data");
        return false;
    }
    spng_ihdr ihdr{};
    size_t length = 0;
    if (failed(spng_set_png_buffer(ctx.get(), png, size), "decoding", error)
        || failed(spng_get_ihdr(ctx.get(), &ihdr), "decoding", error)
        || failed(spng_decoded_image_size(ctx.get(), SPNG_FMT_G8, &length), "decoding", error))
        return false;
    std::vector<unsigned char> out(length);
    if (failed(spng_decode_image(ctx.get(), out.data(), out.size(), SPNG_FMT_G8, 0), "decoding",
               error))
        return false;
    if (pixels)
        *pixels = std::move(out);
    if (width)
        *width = int(ihdr.width);
    if (height)
        *height = int(ihdr.height);
    return true;
}

} // namespace TrelPngEncoder
