#include "modelio/TrelSTLImporter.h"

#include "modelio/TrelModelioLog.h"
#include "modelio/TrelReadBudget.h"
#include "modelio/TrelTextWords.h"
#include "scenegraph/TrelBigBuffer.h"
#include "scenegraph/TrelFreshList.h"
#include "scenegraph/TrelParallel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDebug>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr qint64 headerBytes = 84;
constexpr qint64 facetBytes = 50;
constexpr int formTestWords = 50;
// A solid's name line may run long (some exporters write whole sentences there):
// after the word "solid", this many more words may come before the first "facet".
constexpr int solidNameWords = 4096;

inline bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool isWord(QByteArrayView word, const char *keyword)
{
    const qsizetype length = qsizetype(std::strlen(keyword));
    return word.size() == length && qstrnicmp(word.data(), keyword, size_t(length)) == 0;
}

using TrelTextWords::quoted;

// Whitespace-separated words of a text, read in large blocks. A word is valid until the
// next call. Lines are counted so that messages can name them.
class WordReader : public TrelTextWords::Blocks
{
public:
    using Blocks::Blocks;

    bool next(QByteArrayView &word)
    {
        const char *data = m_buffer.constData();
        for (;;) {
            while (m_begin < m_end && isSpace(data[m_begin])) {
                if (data[m_begin] == '\n')
                    ++m_line;
                ++m_begin;
            }
            if (m_begin < m_end)
                break;
            if (!refill())
                return false;
            data = m_buffer.constData();
        }
        if (m_first) {
            m_first = false;
            if (m_end - m_begin >= 3 && std::memcmp(data + m_begin, "\xEF\xBB\xBF", 3) == 0) {
                m_begin += 3;
                return next(word);
            }
        }
        qsizetype scan = m_begin;
        for (;;) {
            while (scan < m_end && !isSpace(data[scan]))
                ++scan;
            if (scan < m_end || m_eof)
                break;
            // The word runs on past the block. A word longer than a whole block is
            // handed on cut; it is junk in any STL file.
            if (m_begin == 0 && m_end == m_buffer.size())
                break;
            const qsizetype seen = scan - m_begin;
            const bool more = refill(); // moves the word's start to the front
            data = m_buffer.constData();
            scan = m_begin + seen;
            if (!more)
                break;
        }
        word = QByteArrayView(data + m_begin, scan - m_begin);
        m_wordLine = m_line;
        m_begin = scan;
        return true;
    }

    qint64 line() const { return m_wordLine; }

private:
    qint64 m_line = 1;
    qint64 m_wordLine = 1;
    bool m_first = true;
};

// Reads until size bytes are in or the device has no more; -1 on a read error.
qint64 readFully(QIODevice &device, char *data, qint64 size)
{
    qint64 total = 0;
    while (total < size) {
        const qint64 got = device.read(data + total, size - total);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

// Passes over the words before the next "facet" (true) within the allowance of
// formTestWords, or solidNameWords more after a word "solid"; `allowed` tells how
// many words were allowed.
bool skipToFacet(WordReader &words, QByteArrayView &word, int &allowed)
{
    allowed = formTestWords;
    for (int k = 0; k < allowed && words.next(word); ++k) {
        if (isWord(word, "facet"))
            return true;
        if (isWord(word, "solid"))
            allowed = std::max(allowed, k + 1 + solidNameWords);
    }
    return false;
}

bool readFacetCount(QIODevice &device, quint32 &count)
{
    char bytes[4];
    if (!device.seek(80) || readFully(device, bytes, 4) != 4)
        return false;
    count = qFromLittleEndian<quint32>(bytes);
    return true;
}

} // namespace

TrelSTLImporter::TrelSTLImporter() = default;

TrelSTLImporter::~TrelSTLImporter() = default;

bool TrelSTLImporter::canRead(const QString &path) const
{
    return hasSuffix(path, QStringLiteral("stl"));
}

bool TrelSTLImporter::isASCII(QIODevice &device)
{
    m_fileSize = device.size();
    bool ascii = false;
    if (device.seek(0)) {
        WordReader words(device);
        QByteArrayView word;
        int allowed = 0;
        ascii = skipToFacet(words, word, allowed);
        if (ascii)
            qCDebug(lcTrelModelio) << "ModelLoader: the file is an ascii stl";
    }
    device.seek(0);
    return ascii;
}

bool TrelSTLImporter::isBinary(QIODevice &device)
{
    m_fileSize = device.size();
    quint32 count = 0;
    // 64-bit arithmetic: in 32 bits a huge announced count could wrap round to the size.
    const bool binary = m_fileSize >= headerBytes && readFacetCount(device, count)
                        && headerBytes + facetBytes * qint64(count) == m_fileSize;
    device.seek(0);
    return binary;
}

QString TrelSTLImporter::notStlDetail(QIODevice &device)
{
    QString detail
        = QStringLiteral(" is not ASCII or Binary: no \"facet\" among its first %1 words, and ")
              .arg(formTestWords);
    quint32 count = 0;
    if (m_fileSize < headerBytes) {
        detail += QStringLiteral("at %1 bytes it is shorter than a binary header (%2 bytes).")
                      .arg(m_fileSize)
                      .arg(headerBytes);
    } else if (!readFacetCount(device, count)) {
        detail += QStringLiteral("its facet count at byte offset 80 cannot be read.");
    } else {
        detail += QStringLiteral("its binary header announces %1 facets, which take %2 bytes, "
                                 "but the file has %3 bytes.")
                      .arg(count)
                      .arg(headerBytes + facetBytes * qint64(count))
                      .arg(m_fileSize);
    }
    device.seek(0);
    return detail;
}

void TrelSTLImporter::internalReadFile(QIODevice &device, TrelImportedMesh &mesh)
{
    m_fileSize = device.size();
    beginProgress(m_fileSize);
    const bool ascii = isASCII(device);
    const bool binary = isBinary(device);
    if (ascii) {
        try {
            loadASCIIFile(device, mesh);
            return;
        } catch (ImportStatus status) {
            if (status == ImportCanceled || !binary)
                throw;
            qWarning().noquote() << lastError()
                                 << QStringLiteral("; its size fits the binary form, "
                                                   "so it is read as binary.");
        }
        mesh.vertices.reset();
        mesh.indices.reset();
        loadBinaryFile(device, mesh);
        return;
    }
    if (binary) {
        loadBinaryFile(device, mesh);
        return;
    }
    // Many exporters leave the count field at 0 or garbage; a size of exactly
    // 84 + 50 n bytes still says n facets, as general STL tools read it.
    quint32 count = 0;
    if (m_fileSize > headerBytes && (m_fileSize - headerBytes) % facetBytes == 0
        && readFacetCount(device, count)) {
        qWarning().noquote() << QStringLiteral("Loading Warning:") + fileName()
                                    + QStringLiteral(" announces %1 facets, but its size holds %2; "
                                                     "it is read as %2 facets.")
                                          .arg(count)
                                          .arg((m_fileSize - headerBytes) / facetBytes);
        loadBinaryFile(device, mesh);
        return;
    }
    fail(notStlDetail(device));
}

void TrelSTLImporter::loadASCIIFile(QIODevice &device, TrelImportedMesh &mesh)
{
    qCDebug(lcTrelModelio) << "ASCII file";
    if (!device.seek(0))
        fail(QStringLiteral("  cannot be read from its start."));

    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    WordReader words(device);
    QByteArrayView word;
    qint64 facet = 0;

    const auto expect = [&](const char *keyword) {
        if (!words.next(word))
            fail(
                QStringLiteral("  format is wrong: the text ends inside facet index %1 at line %2, "
                               "where \"%3\" was expected.")
                    .arg(facet)
                    .arg(words.line())
                    .arg(QLatin1String(keyword)));
        if (!isWord(word, keyword))
            fail(QStringLiteral(
                     "  format is wrong: facet index %1, line %2: %3 where \"%4\" was expected.")
                     .arg(facet)
                     .arg(words.line())
                     .arg(quoted(word))
                     .arg(QLatin1String(keyword)));
    };
    const auto anyWord = [&](const char *what) {
        if (!words.next(word))
            fail(
                QStringLiteral("  format is wrong: the text ends inside facet index %1 at line %2, "
                               "where %3 was expected.")
                    .arg(facet)
                    .arg(words.line())
                    .arg(QLatin1String(what)));
    };
    const auto coordinate = [&]() {
        anyWord("a coordinate");
        const TrelTextWords::Number number = TrelTextWords::readNumber(word);
        if (number.error == std::errc::result_out_of_range
            || (number.error == std::errc() && number.whole && !std::isfinite(number.value)))
            fail(QStringLiteral("  format is wrong: facet index %1, line %2: coordinate %3 is not "
                                "a finite number.")
                     .arg(facet)
                     .arg(words.line())
                     .arg(quoted(word)));
        if (number.error != std::errc() || !number.whole)
            fail(QStringLiteral("  format is wrong: facet index %1, line %2: %3 is not a number.")
                     .arg(facet)
                     .arg(words.line())
                     .arg(quoted(word)));
        return number.value;
    };

    int allowed = 0;
    if (!skipToFacet(words, word, allowed))
        fail(QStringLiteral("  format is wrong: no \"facet\" among its first %1 words.")
                 .arg(allowed));

    for (;;) {
        if (isCancelRequested())
            throwCanceled();
        expect("normal");
        for (int k = 0; k < 3; ++k) // the normal is recomputed by the loader
            anyWord("a normal component");
        expect("outer");
        expect("loop");
        QVector3D corner[3];
        for (QVector3D &c : corner) {
            expect("vertex");
            const float x = coordinate();
            const float y = coordinate();
            const float z = coordinate();
            c = QVector3D(x, y, z);
        }
        expect("endloop");
        expect("endfacet");
        vertices->append(corner[0]);
        vertices->append(corner[1]);
        vertices->append(corner[2]);
        ++facet;
        if (facet > TrelReadBudget::maximumTriangles)
            fail(TrelReadBudget::overBudget({facet, 3 * facet, 0}));
        reportProgress(words.position());

        if (!words.next(word)) {
            qWarning().noquote() << QStringLiteral("Loading Warning:") + fileName()
                                        + QStringLiteral(
                                              " ends after facet index %1 without \"endsolid\".")
                                              .arg(facet - 1);
            break;
        }
        if (isWord(word, "facet"))
            continue;
        if (!isWord(word, "endsolid"))
            fail(QStringLiteral(
                     "  format is wrong: line %1: %2 where \"facet\" or \"endsolid\" was expected.")
                     .arg(words.line())
                     .arg(quoted(word)));
        // Another solid may follow; whatever else comes after "endsolid" is passed over.
        if (!skipToFacet(words, word, allowed))
            break;
    }
    if (words.hasReadError())
        fail(QStringLiteral("  cannot be read at byte offset %1: %2")
                 .arg(words.position())
                 .arg(device.errorString()));

    if (vertices->size() > qsizetype(std::numeric_limits<unsigned int>::max()))
        fail(QStringLiteral("  holds more triangles than a mesh can index."));
    giveSoup(vertices, mesh);
}

void TrelSTLImporter::loadBinaryFile(QIODevice &device, TrelImportedMesh &mesh)
{
    if (!device.seek(headerBytes))
        fail(QStringLiteral("  format is wrong: it ends before byte offset %1.").arg(headerBytes));
    const qint64 announced = std::max<qint64>(0, (m_fileSize - headerBytes) / facetBytes);
    const QString over = TrelReadBudget::overBudget({announced, 3 * announced, 0});
    if (!over.isEmpty())
        fail(over);
    if (3 * announced > qint64(std::numeric_limits<unsigned int>::max()))
        fail(QStringLiteral("  holds more triangles than a mesh can index."));

    // Sized once for the facets the size holds and written in place, block by block, each
    // block on every core; a file that turns out shorter is cut back at its end.
    auto vertices = QSharedPointer<QList<QVector3D>>::create(
        trelFreshListTouched<QVector3D>(3 * announced, threads()));
    QVector3D *out = vertices->data();

    constexpr qint64 blockFacets = qint64(1) << 16;
    // Fewer facets are read on this thread: threads would cost more than they save.
    constexpr qint64 serialFacets = qint64(1) << 14;
    // At least one record, so that a partial record after the last whole one is seen.
    const qint64 blockBytes = std::clamp<qint64>(announced, 1, blockFacets) * facetBytes;
    // A block of megabytes is mapped whole in huge pages: in small ones, the read's first
    // pass over it faulted them one by one on this thread.
    TrelBigBuffer<char> block(size_t(blockBytes >= (qint64(1) << 20)
                                         ? std::max<qint64>(blockBytes, qint64(4) << 20)
                                         : blockBytes));
    qint64 facet = 0;
    for (;;) {
        const qint64 want
            = std::clamp<qint64>((announced - facet) * facetBytes, facetBytes, blockBytes);
        const qint64 got = readFully(device, block.data(), want);
        if (got < 0)
            fail(QStringLiteral("  cannot be read at byte offset %1: %2")
                     .arg(headerBytes + facet * facetBytes)
                     .arg(device.errorString()));
        // Whole records beyond the announced ones (a file that grew) are not read.
        const qint64 whole = std::min(got / facetBytes, announced - facet);
        // Parts small enough for progress in steps of about 2 % and a cancel soon after.
        const qint64 partFacets = std::clamp<qint64>(whole / 64, 64, 4096);
        const int parts = int((whole + partFacets - 1) / partFacets);
        std::vector<qint64> firstBad(size_t(parts), -1);
        std::atomic<bool> cancelled{false};
        const char *records = std::as_const(block).data();
        TrelParallel::forEach(
            parts,
            [&](int part) {
                if (isCancelRequested()) {
                    cancelled = true;
                    return;
                }
                const qint64 begin = qint64(part) * partFacets;
                const qint64 end = std::min(whole, begin + partFacets);
                for (qint64 k = begin; k < end; ++k) {
                    const char *corners = records + k * facetBytes + 12;
                    quint32 bits[9];
                    std::memcpy(bits, corners, sizeof bits);
                    quint32 nonFinite = 0;
                    for (quint32 b : bits)
                        nonFinite |= quint32((b & 0x7F800000u) == 0x7F800000u);
                    if (Q_UNLIKELY(nonFinite)) {
                        firstBad[size_t(part)] = facet + k;
                        return;
                    }
                    float v[9];
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
                    std::memcpy(v, corners, sizeof v);
#else
                    for (int c = 0; c < 9; ++c)
                        v[c] = qFromLittleEndian<float>(corners + 4 * c);
#endif
                    QVector3D *at = out + 3 * (facet + k);
                    at[0] = QVector3D(v[0], v[1], v[2]);
                    at[1] = QVector3D(v[3], v[4], v[5]);
                    at[2] = QVector3D(v[6], v[7], v[8]);
                }
            },
            [&](int done) {
                if (isCancelRequested())
                    return;
                reportProgress(headerBytes
                               + (facet + std::min(whole, qint64(done) * partFacets)) * facetBytes);
            },
            whole < serialFacets ? 1 : threads());
        if (cancelled.load())
            throwCanceled("task is canceled");
        for (const qint64 bad : firstBad) {
            if (bad >= 0)
                fail(QStringLiteral("  format is wrong: facet index %1 at byte offset %2 has a "
                                    "coordinate that is not a finite number.")
                         .arg(bad)
                         .arg(headerBytes + bad * facetBytes));
        }
        facet += whole;
        const qint64 rest = got - whole * facetBytes;
        if (rest % facetBytes != 0)
            fail(QStringLiteral("  format is wrong: facet index %1 at byte offset %2 ends after %3 "
                                "of its %4 bytes.")
                     .arg(facet)
                     .arg(headerBytes + facet * facetBytes)
                     .arg(rest % facetBytes)
                     .arg(facetBytes));
        // After the announced records one more read finds a partial record at the end.
        if (got < want || whole == 0)
            break;
    }
    if (facet < announced)
        vertices->resize(3 * facet);
    qCDebug(lcTrelModelio) << "readFile is finished";
    giveSoup(vertices, mesh);
}

void TrelSTLImporter::giveSoup(const QSharedPointer<QList<QVector3D>> &vertices,
                               TrelImportedMesh &mesh) const
{
    // Every facet has three corners of its own: the index list is 0, 1, 2, ...
    mesh.vertices = vertices;
    mesh.indices = soupWithoutIndices() ? QSharedPointer<QList<unsigned int>>()
                                        : sequentialIndices(vertices->size(), threads());
}
