#pragma once

#include <QString>

#include <vector>

// 8-bit grey PNG encoding of layer images (libspng): colour type 0, depth 8, not
// interlaced, every row with filter type 0, written to memory.
namespace TrelPngEncoder {

// Deflate level of the layer images. Level 1 without row filters is several times
// faster than level 6 on slice images and costs about half again in bytes.
inline constexpr int LayerCompressionLevel = 1;

// Encodes width x height bytes, rows of `stride` bytes, top row first. Returns the
// PNG file bytes, or an empty vector with *error set when encoding fails.
std::vector<unsigned char> encodeGray8(const unsigned char *pixels, int width, int height,
                                       int stride, int compressionLevel = LayerCompressionLevel,
                                       QString *error = nullptr);

// Decodes a PNG into 8-bit grey pixels (stride = width). False with *error on bad data.
bool decodeGray8(const unsigned char *png, size_t size, std::vector<unsigned char> *pixels,
                 int *width, int *height, QString *error = nullptr);

} // namespace TrelPngEncoder
