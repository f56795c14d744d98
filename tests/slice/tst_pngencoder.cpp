/*
 * Builds synthetic 8-bit grey images and checks that a PNG encoder keeps each pixel, stays small
 * and refuses bad input. The images come from one generator; the finished PNG is taken apart by
 * hand with zlib and also read by two decoders. The pixel-buffer entry point is the reference: its
 * output is compared with the source pixels first, and the scanline and run entry points must then
 * match it byte for byte. A failure in the decoding test therefore puts the two byte comparisons
 * in doubt as well.
 */
#include "TrelTestMain.h"

#include "slice/TrelPngEncoder.h"

#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Black, White, Stripes and HardLayer hold only 0 and 255. OneGreyPixel is HardLayer with a single
// grey value in its last pixel, so it differs from a two-level image only at the very end.
enum class Kind { Grey, Black, White, Gradient, Stripes, Noise, Layer, HardLayer, OneGreyPixel };

// Bytes past the width of a row; they must never reach the file.
constexpr unsigned char Padding = 0xa5;

// A layer as the printer gets it: black, white teeth along an arch with black holes,
// grey where an edge crosses a pixel (or not, without anti-aliasing).
void drawLayer(std::vector<unsigned char> &pixels, int width, int height, int stride, bool grey)
{
    // Centre and radius are in pixel units, where pixel x spans x to x + 1; value is the grey
    // painted inside.
    struct Disc
    {
        double cx, cy, r;
        unsigned char value;
    };
    // Painting follows list order, so each hole has to come after its tooth or the tooth would
    // cover it.
    std::vector<Disc> discs;
    const double pi = std::acos(-1.0);
    // The half step keeps the angles off 0 and pi and makes the arch symmetrical. Centres lie
    // between 0.12 and 0.88 of the width. A hole reaches at most half the tooth's radius from the
    // tooth's centre (0.2 + 0.3), so it stays inside.
    for (int k = 0; k < 14; ++k) {
        const double a = pi * (k + 0.5) / 14.0;
        const Disc tooth{width * (0.5 + 0.38 * std::cos(a)), height * (0.15 + 0.7 * std::sin(a)),
                         std::min(width, height) * 0.07, 255};
        discs.push_back(tooth);
        discs.push_back({tooth.cx + tooth.r * 0.2, tooth.cy, tooth.r * 0.3, 0});
    }
    for (int y = 0; y < height; ++y) {
        unsigned char *row = pixels.data() + size_t(y) * size_t(stride);
        // Each row is sampled along its centre line, so edges are smoothed across x only; a disc's
        // part in a row is one span from x0 to x1.
        const double yc = y + 0.5;
        for (const Disc &d : discs) {
            const double dy = yc - d.cy;
            // Rows that miss the disc are left out, which also keeps the square root below from
            // getting a negative argument.
            if (std::abs(dy) >= d.r)
                continue;
            const double half = std::sqrt(d.r * d.r - dy * dy);
            const double x0 = d.cx - half, x1 = d.cx + half;
            // Clamping to the row keeps the writes out of the padding and the neighbouring rows,
            // even for a disc that crosses the border.
            const int first = std::max(0, int(std::floor(x0)));
            const int last = std::min(width - 1, int(std::ceil(x1)));
            for (int x = first; x <= last; ++x) {
                // The share of pixel x inside the span. With x0 = 10.25 and a far x1, pixel 10
                // gets 11 - 10.25 = 0.75. The upper bound may include a pixel just past the span;
                // its negative overlap is clamped to 0 and leaves it unchanged.
                const double cover
                    = std::clamp(std::min(x + 1.0, x1) - std::max(double(x), x0), 0.0, 1.0);
                // Blends with what is already there: a white disc covering 0.75 of a black pixel
                // gives 191, a black hole covering 0.75 of a white one gives 64. Without grey, the
                // pixel takes the disc's value from half cover upwards, so only 0 and 255 occur.
                if (grey)
                    row[x] = static_cast<unsigned char>(
                        std::lround(cover * d.value + (1.0 - cover) * row[x]));
                else if (cover >= 0.5)
                    row[x] = d.value;
            }
        }
    }
}

// Returns stride * height bytes with only the first width bytes of each row painted. The stride
// must not be below the width, or rows would overlap and the last one would run past the buffer.
std::vector<unsigned char> makeImage(Kind kind, int width, int height, int stride)
{
    std::vector<unsigned char> pixels(size_t(stride) * size_t(height), Padding);
    // A fixed seed makes the noise identical in every run, so a failure can be repeated. It must
    // not be zero, because the shifts and XORs below would then yield zeros forever.
    uint32_t state = 0x9e3779b9u;
    for (int y = 0; y < height; ++y) {
        unsigned char *row = pixels.data() + size_t(y) * size_t(stride);
        for (int x = 0; x < width; ++x) {
            switch (kind) {
            case Kind::Grey:
                row[x] = 0x80;
                break;
            case Kind::Black:
                row[x] = 0;
                break;
            case Kind::White:
                row[x] = 255;
                break;
            case Kind::Gradient:
                // The cast keeps the low eight bits. In the 13 x 9 image the largest value is 12 *
                // 7 + 8 * 13 = 188, so nothing wraps there.
                row[x] = static_cast<unsigned char>(x * 7 + y * 13);
                break;
            case Kind::Stripes:
                // Bands three pixels wide that swap colour on each row: at width 7, row 0 is dark,
                // lit, dark with 3, 3 and 1 pixels, and row 1 is the reverse. At width 1 the rows
                // simply alternate.
                row[x] = ((x / 3 + y) & 1) ? 255 : 0;
                break;
            case Kind::Noise:
                // One xorshift step per pixel, with the top byte as the grey value. The state
                // carries on across rows, so rows do not repeat one another.
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                row[x] = static_cast<unsigned char>(state >> 24);
                break;
            // These kinds need the whole row black first, since the discs are blended over it
            // after the loop.
            case Kind::Layer:
            case Kind::HardLayer:
            case Kind::OneGreyPixel:
                row[x] = 0;
                break;
            }
        }
    }
    if (kind == Kind::Layer || kind == Kind::HardLayer || kind == Kind::OneGreyPixel)
        drawLayer(pixels, width, height, stride, kind == Kind::Layer);
    // Set after the drawing so that nothing paints over it. Being the last pixel, it is missed by
    // any two-level check that stops early.
    if (kind == Kind::OneGreyPixel)
        pixels[size_t(height - 1) * size_t(stride) + size_t(width - 1)] = 0x7f;
    return pixels;
}

// The type is the four letters and data the payload alone, without length and CRC. Both are
// copies, so they do not depend on the PNG buffer.
struct Chunk
{
    QByteArray type;
    QByteArray data;
};

// Splits a PNG into its chunks; false (with the reason) on a wrong signature, length or CRC.
bool readChunks(const std::vector<unsigned char> &png, QList<Chunk> *chunks, QString *why)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size is tested first so that memcmp never reads past a short buffer.
    if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) {
        *why = QStringLiteral("no PNG signature");
        return false;
    }
    size_t pos = 8;
    while (pos < png.size()) {
        // Length, type and CRC take four bytes each, so 12 is the smallest chunk; an IEND without
        // data is exactly that long.
        if (png.size() - pos < 12) {
            *why = QStringLiteral("a cut chunk at %1").arg(pos);
            return false;
        }
        const quint32 length = qFromBigEndian<quint32>(png.data() + pos);
        // The test above guarantees that this subtraction cannot wrap. Comparing what is left with
        // the length also avoids adding an untested length to the position.
        if (png.size() - pos - 12 < length) {
            *why = QStringLiteral("a chunk at %1 longer than the file").arg(pos);
            return false;
        }
        const unsigned char *typeAndData = png.data() + pos + 4;
        // The CRC covers type and data but not the length field, hence the start at the type and
        // the count of length + 4 below.
        const quint32 crc = qFromBigEndian<quint32>(typeAndData + 4 + length);
        if (crc != quint32(crc32(0L, typeAndData, uInt(length + 4)))) {
            *why = QStringLiteral("a wrong CRC at %1").arg(pos);
            return false;
        }
        // Chunks read before a later failure stay in the list, so it is complete only when the
        // function returns true.
        chunks->append({QByteArray(reinterpret_cast<const char *>(typeAndData), 4),
                        QByteArray(reinterpret_cast<const char *>(typeAndData + 4), int(length))});
        // The checks above keep this from passing the end, so the loop stops exactly at the file's
        // size. An IEND is not demanded here; the caller looks for it.
        pos += 12 + length;
    }
    return true;
}

} // namespace

// Qt Test finds the slots by name: one ending in _data fills a table, and the slot without that
// suffix then runs once for each row.
class tst_PngEncoder : public QObject
{
    Q_OBJECT
private slots:
    void decodersReadTheSamePixels_data();
    void decodersReadTheSamePixels();
    void layersStaySmall_data();
    void layersStaySmall();
    void noImageGivesNoBytes_data();
    void noImageGivesNoBytes();
    void scanlinesGiveTheSameBytes_data();
    void scanlinesGiveTheSameBytes();
    void runsGiveTheSameBytes_data();
    void runsGiveTheSameBytes();
    void runsOutOfOrderAreRefused_data();
    void runsOutOfOrderAreRefused();
};

void tst_PngEncoder::decodersReadTheSamePixels_data()
{
    // Column names and types must match the QFETCH lines of the test; a mismatch shows up only
    // when the test runs.
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stride");
    // Black-and-white images and grey ones take different compressors: each shape twice.
    QTest::newRow("1 x 1 grey") << Kind::Grey << 1 << 1 << 1;
    QTest::newRow("1 x 1 white") << Kind::White << 1 << 1 << 1;
    QTest::newRow("odd width 7, grey") << Kind::Gradient << 7 << 5 << 7;
    QTest::newRow("odd width 7, black and white") << Kind::Stripes << 7 << 5 << 7;
    QTest::newRow("width 13, grey") << Kind::Gradient << 13 << 9 << 13;
    QTest::newRow("width 13, black and white") << Kind::Stripes << 13 << 9 << 13;
    // The narrowest scanline there is: one filter byte and one pixel, 3000 times over.
    QTest::newRow("one column, grey") << Kind::Noise << 1 << 3000 << 1;
    QTest::newRow("one column, black and white") << Kind::Stripes << 1 << 3000 << 1;
    QTest::newRow("all black") << Kind::Black << 640 << 480 << 640;
    QTest::newRow("all white") << Kind::White << 640 << 480 << 640;
    QTest::newRow("grey noise") << Kind::Noise << 1001 << 701 << 1001;
    QTest::newRow("layer without grey edges") << Kind::HardLayer << 1920 << 1080 << 1920;
    QTest::newRow("layer with one grey pixel, the last")
        << Kind::OneGreyPixel << 1920 << 1080 << 1920;
    QTest::newRow("layer 3840 x 2400") << Kind::Layer << 3840 << 2400 << 3840;
    QTest::newRow("layer 3840 x 2400 without grey edges")
        << Kind::HardLayer << 3840 << 2400 << 3840;
    // Incompressible and larger than one IDAT chunk.
    QTest::newRow("grey noise 3840 x 2400") << Kind::Noise << 3840 << 2400 << 3840;
    // Each row ends in 320 - 301 = 19 padding bytes. An encoder stepping by the width instead of
    // the stride would pick them up, and the row comparisons would fail.
    QTest::newRow("stride larger than the width, grey") << Kind::Layer << 301 << 203 << 320;
    QTest::newRow("stride larger than the width, black and white")
        << Kind::HardLayer << 301 << 203 << 320;
    // More than the rows handed to the compressor at once.
    QTest::newRow("one row wider than a group, grey") << Kind::Noise << 300001 << 3 << 300007;
    QTest::newRow("one row wider than a group, black and white")
        << Kind::Stripes << 300001 << 3 << 300007;
}

// Checks the layout by hand before asking any decoder, since a decoder may accept files that break
// the stricter layout wanted here. The order also tells a wrong container from a wrong stream or
// wrong pixels.
void tst_PngEncoder::decodersReadTheSamePixels()
{
    QFETCH(Kind, kind);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stride);
    const std::vector<unsigned char> pixels = makeImage(kind, width, height, stride);
    // Source rows are a stride apart while decoded rows have spacings of their own, so each
    // comparison goes row by row over the width only.
    const auto sourceRow = [&](int y) { return pixels.data() + size_t(y) * size_t(stride); };

    const TrelPngEncoder::Png encoded
        = TrelPngEncoder::encodeGray8(pixels.data(), width, height, stride);
    QVERIFY2(!encoded.value.empty(), qPrintable(encoded.message));
    const std::vector<unsigned char> &png = encoded.value;

    // The plainest layout: IHDR, consecutive IDATs, IEND, nothing else.
    QList<Chunk> chunks;
    QString why;
    QVERIFY2(readChunks(png, &chunks, &why), qPrintable(why));
    // IHDR, one IDAT and IEND are the minimum; this also ensures that first() and last() below
    // have something to return.
    QVERIFY(chunks.size() >= 3);
    QCOMPARE(chunks.first().type, QByteArray("IHDR"));
    const QByteArray &ihdr = chunks.first().data;
    QCOMPARE(ihdr.size(), 13);
    QCOMPARE(qFromBigEndian<quint32>(ihdr.constData()), quint32(width));
    QCOMPARE(qFromBigEndian<quint32>(ihdr.constData() + 4), quint32(height));
    // Bit depth 8, colour type 0 (greyscale), then compression, filter and interlace methods 0.
    // The explicit length is needed because the literal contains zero bytes.
    QCOMPARE(ihdr.mid(8), QByteArray("\x08\x00\x00\x00\x00", 5));
    QCOMPARE(chunks.last().type, QByteArray("IEND"));
    QVERIFY(chunks.last().data.isEmpty());
    QByteArray zlibStream;
    for (qsizetype k = 1; k + 1 < chunks.size(); ++k) {
        QCOMPARE(chunks.at(k).type, QByteArray("IDAT"));
        QVERIFY(!chunks.at(k).data.isEmpty());
        QVERIFY(size_t(chunks.at(k).data.size()) <= TrelPngEncoder::IdatChunkBytes);
        // IDAT boundaries may fall anywhere in the compressed stream, so the pieces are joined
        // before inflating.
        zlibStream += chunks.at(k).data;
    }

    // One whole zlib stream (its Adler-32 checked), nothing behind it, filter 0 on every row.
    const size_t line = size_t(width) + 1;
    // The spare byte makes a stream that is one byte too long show up as a wrong size below; one
    // longer still no longer fits and fails with Z_BUF_ERROR.
    std::vector<unsigned char> scanlines(line * size_t(height) + 1);
    uLongf produced = uLongf(scanlines.size());
    // Goes in as the bytes available and comes back as the bytes used, so comparing it with the
    // full size reveals anything after the stream's end.
    uLong consumed = uLong(zlibStream.size());
    QCOMPARE(uncompress2(scanlines.data(), &produced,
                         reinterpret_cast<const Bytef *>(zlibStream.constData()), &consumed),
             Z_OK);
    QCOMPARE(size_t(produced), line * size_t(height));
    QCOMPARE(qsizetype(consumed), zlibStream.size());
    for (int y = 0; y < height; ++y) {
        const unsigned char *scanline = scanlines.data() + size_t(y) * line;
        // With filter 0 the bytes that follow are the pixels themselves, so they can be compared
        // without undoing a filter.
        QVERIFY2(scanline[0] == 0, qPrintable(QStringLiteral("row %1").arg(y)));
        QVERIFY2(std::memcmp(scanline + 1, sourceRow(y), size_t(width)) == 0,
                 qPrintable(QStringLiteral("row %1").arg(y)));
    }

    std::vector<unsigned char> viaSpng;
    int w = 0, h = 0;
    const TrelOutcome decoded
        = TrelPngEncoder::decodeGray8(png.data(), png.size(), &viaSpng, &w, &h);
    QVERIFY2(decoded.ok(), qPrintable(decoded.message));
    QCOMPARE(w, width);
    QCOMPARE(h, height);
    // This decoder's output is packed: rows follow each other at the width, without the source's
    // padding.
    QCOMPARE(viaSpng.size(), size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        QVERIFY2(
            std::memcmp(viaSpng.data() + size_t(y) * size_t(width), sourceRow(y), size_t(width))
                == 0,
            qPrintable(QStringLiteral("row %1").arg(y)));

    const QImage viaQt = QImage::fromData(png.data(), int(png.size()), "PNG");
    // The format is settled first because the row comparison below holds only for one grey byte
    // per pixel.
    QCOMPARE(viaQt.format(), QImage::Format_Grayscale8);
    QCOMPARE(viaQt.size(), QSize(width, height));
    // QImage aligns its rows to four bytes, so a row of 7 pixels takes 8; constScanLine accounts
    // for that.
    for (int y = 0; y < height; ++y)
        QVERIFY2(std::memcmp(viaQt.constScanLine(y), sourceRow(y), size_t(width)) == 0,
                 qPrintable(QStringLiteral("row %1").arg(y)));
}

void tst_PngEncoder::layersStaySmall_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("layer 3840 x 2400") << Kind::Layer << 3840 << 2400;
    QTest::newRow("layer without grey edges") << Kind::HardLayer << 1920 << 1080;
}

// The printer's package holds hundreds of layers: against zlib's run-length deflate at
// level 1 on the same rows, a layer may grow by a fifth at most.
void tst_PngEncoder::layersStaySmall()
{
    QFETCH(Kind, kind);
    QFETCH(int, width);
    QFETCH(int, height);
    const std::vector<unsigned char> pixels = makeImage(kind, width, height, width);
    const std::vector<unsigned char> png
        = TrelPngEncoder::encodeGray8(pixels.data(), width, height, width).value;
    QVERIFY(!png.empty());

    const size_t line = size_t(width) + 1;
    // Zero filling supplies the filter bytes; the copy starts one byte into each line and leaves
    // them alone.
    std::vector<unsigned char> scanlines(line * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        std::memcpy(scanlines.data() + size_t(y) * line + 1, pixels.data() + size_t(y) * width,
                    size_t(width));
    // Zeroed allocator fields make zlib use its default memory functions, and they must be set
    // before deflateInit2.
    z_stream stream{};
    // Z_RLE limits matches to distance one, that is, to repeats of the previous byte; 15 window
    // bits give a stream with the zlib header and trailer that a PNG needs.
    QCOMPARE(deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE), Z_OK);
    // With room for the worst case, a single deflate call can finish the stream, which the
    // Z_STREAM_END check relies on.
    std::vector<unsigned char> deflated(deflateBound(&stream, uLong(scanlines.size())));
    stream.next_in = scanlines.data();
    stream.avail_in = uInt(scanlines.size());
    stream.next_out = deflated.data();
    stream.avail_out = uInt(deflated.size());
    QCOMPARE(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // 8 for the signature, 25 for IHDR (12 + 13), 12 around the IDAT data and 12 for IEND make 57.
    // Further IDAT chunks in the encoder's file count against it at 12 bytes each.
    const size_t reference = stream.total_out + 57; // signature, IHDR, one IDAT, IEND
    deflateEnd(&stream);
    // Whole-number arithmetic: a reference of 10000 bytes allows up to 12000.
    QVERIFY2(png.size() <= reference * 6 / 5,
             qPrintable(QStringLiteral("%1 bytes against %2").arg(png.size()).arg(reference)));
}

void tst_PngEncoder::noImageGivesNoBytes_data()
{
    QTest::addColumn<bool>("noPixels");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stride");
    QTest::newRow("no pixels") << true << 10 << 10 << 10;
    QTest::newRow("zero width") << false << 0 << 10 << 10;
    QTest::newRow("zero height") << false << 10 << 0 << 10;
    QTest::newRow("negative width") << false << -4 << 10 << 10;
    QTest::newRow("stride below the width") << false << 10 << 10 << 9;
}

// Each row breaks one condition, and all must end in an empty value with the same message. That
// message names width and height only, so a stride that is too small is also reported as no image
// of 10 x 10 pixels.
void tst_PngEncoder::noImageGivesNoBytes()
{
    QFETCH(bool, noPixels);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stride);
    // Exactly 10 x 10 bytes at stride 10, enough for the valid dimensions in the table.
    const std::vector<unsigned char> pixels(100, 255);
    const TrelPngEncoder::Png png
        = TrelPngEncoder::encodeGray8(noPixels ? nullptr : pixels.data(), width, height, stride);
    QVERIFY(png.value.empty());
    QCOMPARE(
        png.message,
        QStringLiteral("PNG encoding failed: no image of %1 x %2 pixels").arg(width).arg(height));
    // Asked again, it fails the same way.
    QVERIFY(TrelPngEncoder::encodeGray8(noPixels ? nullptr : pixels.data(), width, height, stride)
                .value.empty());
}

void tst_PngEncoder::scanlinesGiveTheSameBytes_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // True only where the image holds nothing but 0 and 255. One such image is also passed with
    // false, and its bytes must still be the same.
    QTest::addColumn<bool>("twoLevel");
    QTest::addColumn<int>("badFilterRow"); // -1: every filter byte 0
    QTest::newRow("layer without grey edges, known two-level")
        << Kind::HardLayer << 3840 << 2400 << true << -1;
    QTest::newRow("layer without grey edges, checked")
        << Kind::HardLayer << 1920 << 1080 << false << -1;
    QTest::newRow("layer with grey edges") << Kind::Layer << 3840 << 2400 << false << -1;
    QTest::newRow("grey pixel in the last row")
        << Kind::OneGreyPixel << 1920 << 1080 << false << -1;
    QTest::newRow("grey noise larger than one IDAT chunk")
        << Kind::Noise << 3840 << 2400 << false << -1;
    QTest::newRow("one row wider than a group") << Kind::Stripes << 300001 << 3 << true << -1;
    QTest::newRow("one column") << Kind::Stripes << 1 << 3000 << true << -1;
    QTest::newRow("1 x 1") << Kind::White << 1 << 1 << true << -1;
    // Rows 0 and 31 of 32 are the two ends, so a filter check that skips the first or last row is
    // caught.
    QTest::newRow("filter byte of the first row set") << Kind::HardLayer << 64 << 32 << true << 0;
    QTest::newRow("filter byte of the last row set") << Kind::Layer << 64 << 32 << false << 31;
}

// The slicing export renders straight into scanlines; its packages must not change.
void tst_PngEncoder::scanlinesGiveTheSameBytes()
{
    QFETCH(Kind, kind);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, twoLevel);
    QFETCH(int, badFilterRow);
    const std::vector<unsigned char> pixels = makeImage(kind, width, height, width);
    const size_t line = size_t(width) + 1;
    std::vector<unsigned char> scanlines(line * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        std::memcpy(scanlines.data() + size_t(y) * line + 1,
                    pixels.data() + size_t(y) * size_t(width), size_t(width));
    // Only the filter byte changes; the pixels stay valid, so the refusal can come from nothing
    // else. For row 31 at width 64 it lies at 31 * 65 = 2015.
    if (badFilterRow >= 0)
        scanlines[size_t(badFilterRow) * line] = 2;

    const TrelPngEncoder::Png encoded
        = TrelPngEncoder::encodeScanlines(scanlines.data(), width, height, twoLevel);
    const std::vector<unsigned char> &png = encoded.value;
    if (badFilterRow >= 0) {
        QVERIFY(png.empty());
        QCOMPARE(encoded.message,
                 QStringLiteral("PNG encoding failed: row %1 has filter type 2, not 0")
                     .arg(badFilterRow));
        return;
    }
    QVERIFY2(!png.empty(), qPrintable(encoded.message));
    const std::vector<unsigned char> fromPixels
        = TrelPngEncoder::encodeGray8(pixels.data(), width, height, width).value;
    // Comparing the sizes first prints both numbers on failure, where the comparison of contents
    // only says that they differ.
    QCOMPARE(png.size(), fromPixels.size());
    QVERIFY(png == fromPixels);
}

// Only two-level kinds belong here: a run can say lit or not, and the scan in the test takes any
// value but 255 as unlit, so a grey image could not match.
void tst_PngEncoder::runsGiveTheSameBytes_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("black: no run") << Kind::Black << 640 << 480;
    QTest::newRow("white: a run a row") << Kind::White << 640 << 480;
    QTest::newRow("layer over several groups of rows") << Kind::HardLayer << 1920 << 1080;
    // At width 301 the odd rows start with a run from 0 to 3 and end with the single pixel from
    // 300 to 301.
    QTest::newRow("stripes: runs at both ends of rows") << Kind::Stripes << 301 << 2000;
    QTest::newRow("one row wider than a group") << Kind::Stripes << 300001 << 3;
    QTest::newRow("one column") << Kind::Stripes << 1 << 3000;
    QTest::newRow("1 x 1") << Kind::White << 1 << 1;
}

// The export hands the encoder a thresholded layer's lit runs instead of its screen: the
// rows made from them must give the bytes of the painted image.
void tst_PngEncoder::runsGiveTheSameBytes()
{
    QFETCH(Kind, kind);
    QFETCH(int, width);
    QFETCH(int, height);
    const std::vector<unsigned char> pixels = makeImage(kind, width, height, width);
    std::vector<TrelPngEncoder::Run> runs;
    std::vector<unsigned char> scanlines;
    scanlines.reserve((size_t(width) + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const unsigned char *row = pixels.data() + size_t(y) * size_t(width);
        scanlines.push_back(0);
        scanlines.insert(scanlines.end(), row, row + width);
        // The header has no step because both branches advance x themselves: by one over an unlit
        // pixel, or past the whole run.
        for (int x = 0; x < width;) {
            if (row[x] != 255) {
                ++x;
                continue;
            }
            const int start = x;
            // Stops at the row's end, so a run never continues into the next row; an all-white 640
            // x 480 image gives 480 runs.
            while (x < width && row[x] == 255)
                ++x;
            // The end is exclusive. Row 1 of stripes at width 7 gives {1, 0, 3} and {1, 6, 7}.
            // Scanning down and then right yields the order by row and x that encodeRuns demands.
            runs.push_back({y, start, x});
        }
    }
    // The checksum covers the uncompressed scanlines, filter bytes included, as the zlib trailer
    // requires. The inner call with a null buffer returns the starting value, 1.
    const uint32_t adler
        = uint32_t(adler32(adler32(0L, nullptr, 0), scanlines.data(), uInt(scanlines.size())));
    const TrelPngEncoder::Png encoded = TrelPngEncoder::encodeRuns(runs, width, height, adler);
    QVERIFY2(encoded.ok(), qPrintable(encoded.message));
    const std::vector<unsigned char> fromPixels
        = TrelPngEncoder::encodeGray8(pixels.data(), width, height, width).value;
    QCOMPARE(encoded.value.size(), fromPixels.size());
    QVERIFY(encoded.value == fromPixels);
}

// Each row breaks one rule for a 16 x 8 image: rows must not fall, runs in a row must rise without
// overlapping, and each must be non-empty and lie inside the image.
void tst_PngEncoder::runsOutOfOrderAreRefused_data()
{
    QTest::addColumn<QList<int>>("flat"); // y, x, end of each run
    QTest::newRow("rows falling") << QList<int>{3, 0, 4, 2, 0, 4};
    QTest::newRow("overlapping in a row") << QList<int>{2, 0, 5, 2, 4, 8};
    QTest::newRow("falling x in a row") << QList<int>{2, 6, 8, 2, 0, 4};
    QTest::newRow("past the right edge") << QList<int>{1, 10, 17};
    QTest::newRow("below the last row") << QList<int>{8, 0, 4};
    QTest::newRow("left of the first column") << QList<int>{1, -1, 4};
    QTest::newRow("empty") << QList<int>{1, 4, 4};
}

void tst_PngEncoder::runsOutOfOrderAreRefused()
{
    QFETCH(QList<int>, flat);
    std::vector<TrelPngEncoder::Run> runs;
    // Takes three numbers per run; the bound leaves out an incomplete group at the end.
    for (qsizetype k = 0; k + 2 < flat.size(); k += 3)
        runs.push_back({flat.at(k), flat.at(k + 1), flat.at(k + 2)});
    // At 16 wide, an end of 16 would still fit and 17 is one too far; at 8 high, the last row is
    // 7.
    const TrelPngEncoder::Png encoded = TrelPngEncoder::encodeRuns(runs, 16, 8, 1);
    QVERIFY(encoded.value.empty());
    // Checking the wording as well as the empty value keeps a failure for some other reason from
    // passing as a refusal.
    QVERIFY2(encoded.message.contains(QLatin1String("not in order inside the image")),
             qPrintable(encoded.message));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
TREL_TEST_GUILESS_MAIN(tst_PngEncoder)
#include "tst_pngencoder.moc"
