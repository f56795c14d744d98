#include "slice/TrelPngEncoder.h"

#include <isa-l/igzip_lib.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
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

// Rows are handed to the compressor in groups that stay in the core's cache.
constexpr size_t GroupBytes = 256 * 1024;
// More than a block header or the stream's end needs, so that each call can move on.
constexpr size_t MinRoom = 4096;
// ISA-L's matches may reach back two bytes only, so they are runs, as with zlib's
// run-length strategy: on layers the farther matches its hash finds cost more in
// distance bits than they save (1.5x the bytes).
constexpr int IsalHistoryBits = 1;
// zlib's blocks of 2048 symbols: a little faster than its default and no larger.
constexpr int ZlibMemLevel = 5;

void putBigEndian(unsigned char *at, uint32_t value)
{
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

void appendChunk(std::vector<unsigned char> &png, const char (&type)[5], const unsigned char *data,
                 size_t size)
{
    const size_t at = png.size();
    png.resize(at + 12 + size);
    unsigned char *chunk = png.data() + at;
    putBigEndian(chunk, uint32_t(size));
    std::memcpy(chunk + 4, type, 4);
    if (size > 0)
        std::memcpy(chunk + 8, data, size);
    putBigEndian(chunk + 8 + size, uint32_t(crc32(0L, chunk + 4, uInt(size + 4))));
}

bool deflateFailed(QString *error, const QString &why)
{
    if (error)
        *error = QStringLiteral("PNG encoding failed: ") + why;
    return false;
}

// True when every byte is 0 or 255, as on layers without anti-aliasing or blur.
bool twoLevel(const unsigned char *data, size_t size)
{
    uint64_t mixed = 0;
    size_t at = 0;
    // A byte is 0 or 255 when each of its bits equals the one below it.
    for (; at + 8 <= size; at += 8) {
        uint64_t word;
        std::memcpy(&word, data + at, 8);
        mixed |= (word ^ (word << 1)) & 0xfefefefefefefefeULL;
    }
    for (; at < size; ++at)
        mixed |= uint64_t(data[at] != 0 && data[at] != 255);
    return mixed == 0;
}

// Compressed bytes that grow as the compressor writes. The room is left as it comes, not
// cleared: the compressor writes what is read of it, and a layer fills a tenth of the room
// made for it, which a cleared vector wrote in full for every layer.
class Output
{
public:
    explicit Output(size_t expected)
        : m_bytes(new unsigned char[std::max(expected, MinRoom)])
        , m_size(std::max(expected, MinRoom))
    {}
    unsigned char *room(size_t *size)
    {
        if (m_size - m_written < MinRoom)
            grow(std::max(m_size * 2, m_written + MinRoom));
        *size = std::min<size_t>(m_size - m_written, std::numeric_limits<uint32_t>::max());
        return m_bytes.get() + m_written;
    }
    void wrote(size_t size) { m_written += size; }
    void clear() { m_written = 0; }
    void append(const unsigned char *data, size_t size)
    {
        if (m_size - m_written < size)
            grow(m_written + size);
        std::memcpy(m_bytes.get() + m_written, data, size);
        m_written += size;
    }
    const unsigned char *data() const { return m_bytes.get(); }
    size_t size() const { return m_written; }

private:
    void grow(size_t size)
    {
        std::unique_ptr<unsigned char[]> bigger(new unsigned char[size]);
        std::memcpy(bigger.get(), m_bytes.get(), m_written);
        m_bytes = std::move(bigger);
        m_size = size;
    }

    std::unique_ptr<unsigned char[]> m_bytes;
    size_t m_size = 0;
    size_t m_written = 0;
};

// The image as the compressor reads it: either rows of pixels, each copied behind its
// filter byte (0) into a group buffer, or rows already laid out as scanlines, read in
// place. Both hand the compressor the same bytes in the same groups, so the two give the
// same stream.
struct Rows
{
    const unsigned char *data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool scanlines = false;        // data holds height rows of 1 + width bytes, filter bytes 0
    bool twoLevel = false;         // every pixel is known to be 0 or 255
    std::optional<uint32_t> adler; // the Adler-32 of all rows behind their filter bytes
    // Instead of data: the white runs of a black and white image, from which the rows are
    // made.
    const std::vector<Run> *runs = nullptr;
};

// The stream's two header bytes: those zlib writes at its fastest level with a 32 KiB
// window, and ISA-L at its level 1 with the short history used here.
constexpr unsigned char ZlibHeader[2] = {0x78, 0x01};

void appendAdler(Output &out, uint32_t adler)
{
    unsigned char trailer[4];
    putBigEndian(trailer, adler);
    out.append(trailer, sizeof trailer);
}

// Hands every row behind its filter byte (0) to take(data, size, last), a group at a
// time, while take returns true.
template<typename Take>
bool forEachGroup(const Rows &image, Take take)
{
    const size_t line = size_t(image.width) + 1;
    const size_t height = size_t(image.height);
    const size_t groupRows = std::clamp<size_t>(GroupBytes / line, 1, height);
    std::vector<unsigned char> rows(image.scanlines ? 0 : line * groupRows);
    size_t run = 0;
    for (size_t first = 0; first < height; first += groupRows) {
        const size_t count = std::min(groupRows, height - first);
        if (image.runs) {
            // The group's runs written white, handed over, then written black again: the
            // buffer is all zeros (rows and filter bytes) between groups.
            const std::vector<Run> &runs = *image.runs;
            const size_t from = run;
            for (; run < runs.size() && size_t(runs[run].y) < first + count; ++run) {
                const Run &r = runs[run];
                std::memset(rows.data() + (size_t(r.y) - first) * line + 1 + size_t(r.x), 255,
                            size_t(r.end - r.x));
            }
            if (!take(rows.data(), count * line, first + count == height))
                return false;
            for (size_t k = from; k < run; ++k) {
                const Run &r = runs[k];
                std::memset(rows.data() + (size_t(r.y) - first) * line + 1 + size_t(r.x), 0,
                            size_t(r.end - r.x));
            }
            continue;
        }
        const unsigned char *group = image.data + first * line;
        if (!image.scanlines) {
            for (size_t r = 0; r < count; ++r) {
                unsigned char *row = rows.data() + r * line;
                row[0] = 0;
                std::memcpy(row + 1, image.data + (first + r) * size_t(image.stride),
                            size_t(image.width));
            }
            group = rows.data();
        }
        if (!take(group, count * line, first + count == height))
            return false;
    }
    return true;
}

// ISA-L, several times faster than zlib on runs. Where grey pixels break the runs it
// writes a dozen literals before it matches again (1.3x to 1.6x the bytes of layers with
// anti-aliasing or blur), so it takes only two-level images: at the first group of rows
// with another value it stops with *grey set. Each group is checked as it is handed
// over (in cache once copied), which costs less than a pass over the image beforehand;
// an image known to be two-level is not checked. The stream is raw deflate between a
// header and a check value written here (the bytes ISA-L's zlib form gives), so that a
// check value known beforehand spares the pass over the image that computes it.
bool deflateWithIsal(const Rows &image, Output &out, bool *grey, QString *error)
{
    // Neither is cleared first: the initialisation sets what the stream reads, and ISA-L
    // prepares the level buffer itself (its has_level_buf_init), so that a third of a
    // megabyte a layer is not written for nothing.
    const std::unique_ptr<isal_zstream> stream(new isal_zstream);
    isal_deflate_init(stream.get());
    const std::unique_ptr<unsigned char[]> levelBuffer(new unsigned char[ISAL_DEF_LVL1_DEFAULT]);
    stream->level = 1;
    stream->level_buf = levelBuffer.get();
    stream->level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    stream->gzip_flag = IGZIP_DEFLATE;
    stream->hist_bits = IsalHistoryBits;
    out.append(ZlibHeader, sizeof ZlibHeader);
    uint32_t adler = 1;
    const bool ok = forEachGroup(image, [&](const unsigned char *data, size_t size, bool last) {
        if (!image.twoLevel && !twoLevel(data, size)) {
            *grey = true;
            return false;
        }
        if (!image.adler)
            adler = isal_adler32(adler, data, size);
        // ISA-L only reads its input.
        stream->next_in = const_cast<unsigned char *>(data);
        stream->avail_in = uint32_t(size);
        stream->end_of_stream = last;
        for (;;) {
            size_t room = 0;
            stream->next_out = out.room(&room);
            stream->avail_out = uint32_t(room);
            const uint32_t unread = stream->avail_in;
            const int code = isal_deflate(stream.get());
            out.wrote(room - stream->avail_out);
            if (code != COMP_OK)
                return deflateFailed(error, QStringLiteral("deflate error %1").arg(code));
            if (last ? stream->internal_state.state == ZSTATE_END : stream->avail_in == 0)
                return true;
            // With room to write, a call that takes and gives nothing would loop forever.
            if (stream->avail_in == unread && stream->avail_out == room)
                return deflateFailed(error, QStringLiteral("deflate made no progress"));
        }
    });
    if (ok)
        appendAdler(out, image.adler.value_or(adler));
    return ok;
}

// zlib's run-length deflate, raw, wrapped here so that the Adler-32 is ISA-L's, several
// times faster than zlib's.
bool deflateWithZlib(const Rows &image, Output &out, QString *error)
{
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, ZlibMemLevel, Z_RLE) != Z_OK)
        return deflateFailed(error, QStringLiteral("out of memory"));
    out.append(ZlibHeader, sizeof ZlibHeader);
    uint32_t adler = 1;
    const bool ok = forEachGroup(image, [&](const unsigned char *data, size_t size, bool last) {
        if (!image.adler)
            adler = isal_adler32(adler, data, size);
        // zlib only reads its input.
        stream.next_in = const_cast<unsigned char *>(data);
        stream.avail_in = uInt(size);
        for (;;) {
            size_t room = 0;
            stream.next_out = out.room(&room);
            stream.avail_out = uInt(room);
            const int code = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.wrote(room - stream.avail_out);
            if (code == Z_STREAM_END)
                return true;
            if (code != Z_OK)
                return deflateFailed(error, QStringLiteral("deflate error %1").arg(code));
            if (!last && stream.avail_in == 0)
                return true;
        }
    });
    deflateEnd(&stream);
    if (!ok)
        return false;
    appendAdler(out, image.adler.value_or(adler));
    return true;
}

// True, with *error set, when there is no image to encode.
bool noImage(bool missing, int width, int height, QString *error)
{
    if (!missing && width > 0 && height > 0)
        return false;
    if (error)
        *error = QStringLiteral("PNG encoding failed: no image of %1 x %2 pixels")
                     .arg(width)
                     .arg(height);
    return true;
}

std::vector<unsigned char> encode(const Rows &image, QString *error)
{
    const int width = image.width;
    const int height = image.height;
    const size_t raw = (size_t(width) + 1) * size_t(height);
    Output out(64 * 1024 + raw / 32);
    bool grey = false;
    bool deflated = deflateWithIsal(image, out, &grey, error);
    if (!deflated && grey) {
        out.clear();
        deflated = deflateWithZlib(image, out, error);
    }
    if (!deflated)
        return {};
    const unsigned char *const zlib = out.data();
    const size_t zlibSize = out.size();

    static constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const size_t chunks = (zlibSize + IdatChunkBytes - 1) / IdatChunkBytes;
    std::vector<unsigned char> png(Signature, Signature + sizeof Signature);
    png.reserve(sizeof Signature + 25 + zlibSize + 12 * chunks + 12);
    unsigned char header[13] = {};
    putBigEndian(header, uint32_t(width));
    putBigEndian(header + 4, uint32_t(height));
    header[8] = 8; // bit depth; colour type, compression, filter and interlace stay 0
    appendChunk(png, "IHDR", header, sizeof header);
    for (size_t at = 0; at < zlibSize; at += IdatChunkBytes)
        appendChunk(png, "IDAT", zlib + at, std::min(IdatChunkBytes, zlibSize - at));
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}

Png encoded(std::vector<unsigned char> png, const QString &error)
{
    if (png.empty())
        return Png::failure(error);
    return Png::success(std::move(png));
}

bool decode(const unsigned char *png, size_t size, std::vector<unsigned char> *pixels, int *width,
            int *height, QString *error)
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

} // namespace

Png encodeGray8(const unsigned char *pixels, int width, int height, int stride)
{
    QString error;
    if (noImage(!pixels || stride < width, width, height, &error))
        return Png::failure(error);
    return encoded(encode(Rows{pixels, width, height, stride, false, false, std::nullopt}, &error),
                   error);
}

Png encodeScanlines(const unsigned char *scanlines, int width, int height, bool twoLevel,
                    std::optional<uint32_t> adler32)
{
    QString error;
    if (noImage(!scanlines, width, height, &error))
        return Png::failure(error);
    const size_t line = size_t(width) + 1;
    for (size_t y = 0; y < size_t(height); ++y) {
        if (scanlines[y * line] != 0)
            return Png::failure(
                QStringLiteral("PNG encoding failed: row %1 has filter type %2, not 0")
                    .arg(y)
                    .arg(scanlines[y * line]));
    }
    return encoded(
        encode(Rows{scanlines, width, height, int(line), true, twoLevel, adler32}, &error), error);
}

Png encodeRuns(const std::vector<Run> &runs, int width, int height, uint32_t adler32)
{
    QString error;
    if (noImage(false, width, height, &error))
        return Png::failure(error);
    int y = 0;
    int x = 0;
    for (const Run &r : runs) {
        // Out of order, overlapping or outside the image, a run would write past a row or
        // be left behind in the buffer.
        if (r.y < y || r.y >= height || (r.y == y && r.x < x) || r.x < 0 || r.end <= r.x
            || r.end > width)
            return Png::failure(
                QStringLiteral("PNG encoding failed: run [%1, %2) of row %3 is not in order "
                               "inside the image")
                    .arg(r.x)
                    .arg(r.end)
                    .arg(r.y));
        y = r.y;
        x = r.end;
    }
    Rows image{nullptr, width, height, width + 1, false, true, adler32};
    image.runs = &runs;
    return encoded(encode(image, &error), error);
}

TrelOutcome decodeGray8(const unsigned char *png, size_t size, std::vector<unsigned char> *pixels,
                        int *width, int *height)
{
    QString error;
    if (!decode(png, size, pixels, width, height, &error))
        return TrelOutcome::failure(error);
    return TrelOutcome::success();
}

} // namespace TrelPngEncoder
