#pragma once

#include <QString>

#include <vector>

// 8-bit grey PNG encoding of layer images (libspng): colour type 0, depth 8, not
// interlaced, every row with filter type 0, written to memory.
namespace TrelPngEncoder {

// Deflate level of the layer images. Level 1 without row filters is several times
// faster than level 6 on slice images and costs about half again in bytes.
inline constexpr int LayerCompressionLevel = 1;

// zlib's strategies (Z_DEFAULT_STRATEGY, Z_RLE). Run-length matching finds the long
// runs of black and white of a layer as well as the full search does, in less time and
// fewer bytes (bench_slicetray measures both on real layers).
enum class Strategy { Default = 0, RunLength = 3 };
inline constexpr Strategy LayerStrategy = Strategy::RunLength;

// Encodes width x height bytes, rows of `stride` bytes, top row first. Returns the
// PNG file bytes, or an empty vector with *error set when encoding fails.
std::vector<unsigned char> encodeGray8(const unsigned char *pixels, int width, int height,
                                       int stride, int compressionLevel = LayerCompressionLevel,
                                       QString *error = nullptr, Strategy strategy = LayerStrategy);

// Decodes a PNG into 8-bit grey pixels (stride = width). False with *error on bad data.
bool decodeGray8(const unsigned char *png, size_t size, std::vector<unsigned char> *pixels,
                 int *width, int *height, QString *error = nullptr);

} // namespace TrelPngEncoder
