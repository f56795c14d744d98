#pragma once

#include "scenegraph/TrelResult.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// 8-bit grey PNG encoding of layer images: colour type 0, depth 8, not interlaced,
// every row with filter type 0, written to memory as one IHDR, IDAT chunks of at most
// IdatChunkBytes and IEND. Images of only black and white (layers without
// anti-aliasing or blur) are deflated by ISA-L, others by zlib's run-length strategy;
// decoding is libspng's.
namespace TrelPngEncoder {

inline constexpr size_t IdatChunkBytes = size_t(1) << 20;

using Png = TrelResult<std::vector<unsigned char>>;

// Encodes width x height bytes, rows of `stride` bytes, top row first. Gives the PNG
// file bytes, or a failure that says why (never an empty file).
Png encodeGray8(const unsigned char *pixels, int width, int height, int stride);

// The same PNG as encodeGray8 gives for these rows, from an image already laid out as
// PNG scanlines: height rows of 1 + width bytes, each a filter byte 0 and the row's
// pixels, read in place instead of copied. twoLevel tells that every pixel is 0 or 255,
// which is then not checked. adler32, when given, is the Adler-32 of all the scanlines'
// bytes (the stream's check value), which the caller knows from what it wrote: they are
// then not read for it. Rows with another filter byte give an error.
Png encodeScanlines(const unsigned char *scanlines, int width, int height, bool twoLevel,
                    std::optional<uint32_t> adler32 = std::nullopt);

// Pixels [x, end) of row y of a black and white image that are white (255).
struct Run
{
    int y;
    int x;
    int end;
};

// The same PNG as encodeScanlines gives for a black and white image, from its white runs
// alone: runs in rising rows, each row's apart and in rising x, inside the image. The rows
// are made from them a group at a time in a buffer that stays in the core's cache, so
// that no image of the whole screen is written or read. adler32 is the check value of the
// image's scanlines, as the caller knows it from the runs.
Png encodeRuns(const std::vector<Run> &runs, int width, int height, uint32_t adler32);

// Decodes a PNG into 8-bit grey pixels (stride = width); a failure on bad data.
TrelOutcome decodeGray8(const unsigned char *png, size_t size, std::vector<unsigned char> *pixels,
                        int *width, int *height);

} // namespace TrelPngEncoder
