/*
 * Runs one mesh read from opening the source to a checked result, leaving the parsing of each
 * format to the virtual internalReadFile. A read by path opens the file and passes it to the
 * device read, which resets the per-read state, runs the parser and then checkResult. Parsers end
 * early by throwing through fail or throwCanceled; the device read turns that into a status and
 * message, and readFile turns the status back into an exception. The file name, last error and
 * progress counters are shared by these steps, so a parser calls beginProgress before it reports
 * progress.
 */
#include "modelio/BaseImporter.h"

#include "modelio/TrelLoadingError.h"
#include "modelio/TrelModelioLog.h"
#include "scene/TrelConstants.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelFreshList.h"
#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

BaseImporter::BaseImporter() = default;

BaseImporter::~BaseImporter() = default;

// Only the path's side is lower-cased: "Part.3MF" matches "3mf", but a suffix passed as "3MF"
// would match nothing.
bool BaseImporter::hasSuffix(const QString &path, const QString &lowerCaseSuffix)
{
    return QFileInfo(path).suffix().toLower() == lowerCaseSuffix;
}

void BaseImporter::readFile(const QString &path, TrelModelData *mesh)
{
    TrelMeshReadResult result = read(path);
    // Throwing before the first setter is what leaves the mesh as it was. With a null mesh the
    // file is still read and checked, and the result is dropped.
    if (!result.isLoaded())
        throw result.isCanceled() ? ImportCanceled : ImportFailed;
    if (mesh) {
        mesh->setValueUnit(result.mesh.unit);
        mesh->setVertexArray(result.mesh.vertices);
        // A soup without an index list gets 0, 1, 2, ... here, since its corner k is vertex k.
        mesh->setIndiceArray(result.mesh.indices
                                 ? result.mesh.indices
                                 : sequentialIndices(result.mesh.vertices->size(), threads()));
    }
}

TrelMeshReadResult BaseImporter::read(const QString &path)
{
    // The two early returns in this method never reach the device read, so they set m_lastError
    // and log for themselves.
    if (trelIsUnreadableKind(path)) {
        TrelMeshReadResult result;
        result.message = trelLoadingError(path, trelNotRegularFileText());
        m_lastError = result.message;
        qCritical().noquote() << result.message;
        return result;
    }
    QFile file(path);
    if (!trelOpenRegularFile(file)) {
        TrelMeshReadResult result;
        result.message = trelLoadingError(path, trelIsUnreadableKind(path)
                                                    ? trelNotRegularFileText()
                                                    : QStringLiteral("  cannot be opened."));
        m_lastError = result.message;
        qCritical().noquote() << result.message;
        return result;
    }
    return read(file, path);
}

TrelMeshReadResult BaseImporter::read(QIODevice &device, const QString &fileName)
{
    m_fileName = fileName;
    m_lastError.clear();
    m_progressTotal = 0;
    m_nextReport = 0;
    m_lastReported = 0.0f;

    TrelMeshReadResult result;
    // Only a device opened here is closed at the end; one the caller had open stays open.
    const bool openedHere = !device.isOpen();
    if (openedHere && !device.open(QIODevice::ReadOnly)) {
        result.message = trelLoadingError(fileName, QStringLiteral("  cannot be opened."));
    } else if (!device.isReadable() || device.isSequential()) {
        result.message = trelLoadingError(
            fileName, QStringLiteral("  cannot be read: it is not a readable file."));
    } else {
        try {
            // A device that was already open may stand at any position, while internalReadFile
            // expects 0.
            if (!device.seek(0))
                fail(QStringLiteral("  cannot be read from its start."));
            if (isCancelRequested())
                throwCanceled();
            TrelImportedMesh mesh;
            mesh.unit = QString::fromLatin1(Trel::Unit::Millimeter);
            internalReadFile(device, mesh);
            // Checked before the move below, so a failed result carries no mesh.
            checkResult(mesh);
            // Sent outright, because the 0.02 step in reportProgressNow can leave the last report
            // short of 1.
            if (m_progressHandler)
                m_progressHandler->updateProgress(1.0f);
            result.mesh = std::move(mesh);
            result.status = TrelMeshReadResult::Loaded;
        } catch (ImportStatus status) {
            result.status = status == ImportCanceled ? TrelMeshReadResult::Canceled
                                                     : TrelMeshReadResult::Failed;
            // Empty after a cancel, as throwCanceled clears m_lastError.
            result.message = m_lastError;
        }
    }
    if (openedHere && device.isOpen())
        device.close();

    if (result.status == TrelMeshReadResult::Failed) {
        // The two device errors above bypass fail(), so their message is stored here.
        m_lastError = result.message;
        qCritical().noquote() << result.message;
    } else if (result.status == TrelMeshReadResult::Loaded) {
        m_lastError.clear();
        qInfo().noquote() << QStringLiteral("Loading model:") + fileName;
    }
    return result;
}

void BaseImporter::fail(const QString &what)
{
    m_lastError = trelLoadingError(m_fileName, what);
    throw ImportFailed;
}

void BaseImporter::throwCanceled(const char *debugMessage)
{
    if (debugMessage)
        qCDebug(lcTrelModelio) << debugMessage;
    m_lastError.clear();
    throw ImportCanceled;
}

void BaseImporter::beginProgress(qint64 total)
{
    // A total of zero or less becomes 1, which keeps the later division defined.
    m_progressTotal = total > 0 ? total : 1;
    m_lastReported = 0.0f;
    // The threshold lets the inline reportProgress return after one comparison. With a total of
    // 5000 it starts at 100; a report at 250 (0.05) moves it to about 350. Without a handler it is
    // set out of reach.
    m_nextReport = m_progressHandler ? qint64(0.02 * double(m_progressTotal))
                                     : std::numeric_limits<qint64>::max();
}

void BaseImporter::reportProgressNow(qint64 done)
{
    if (!m_progressHandler) {
        m_nextReport = std::numeric_limits<qint64>::max();
        return;
    }
    // The work done may exceed the announced total, so the fraction is capped at 1.
    const float fraction = std::min(1.0f, float(double(done) / double(m_progressTotal)));
    if (fraction > m_lastReported + 0.02f) {
        m_progressHandler->updateProgress(fraction);
        m_lastReported = fraction;
    }
    m_nextReport = qint64(double(m_lastReported + 0.02f) * double(m_progressTotal));
}

namespace {

// The highest key(value) of n values (0 for none), taken in parts side by side.
template<typename Value, typename Key>
quint32 highestOf(const Value *values, qsizetype n, int threads, Key key)
{
    constexpr qsizetype part = qsizetype(1) << 18;
    // Rounded up: 300000 values make 2 parts of at most 262144.
    const int parts = int((n + part - 1) / part);
    std::vector<quint32> highestIn(size_t(std::max(parts, 0)), 0);
    TrelParallel::forEach(
        parts,
        [&](int k) {
            quint32 highest = 0;
            const qsizetype begin = qsizetype(k) * part;
            const qsizetype end = std::min(n, begin + part);
            for (qsizetype i = begin; i < end; ++i)
                highest = std::max(highest, quint32(key(values[i])));
            // Each part writes only its own slot, so the threads need no lock and the slots are
            // merged after they finish.
            highestIn[size_t(k)] = highest;
        },
        {}, parts < 4 ? 1 : threads);
    quint32 highest = 0;
    for (const quint32 h : highestIn)
        highest = std::max(highest, h);
    return highest;
}

} // namespace

QSharedPointer<QList<unsigned int>> BaseImporter::sequentialIndices(qsizetype count, int threads)
{
    auto indices = QSharedPointer<QList<unsigned int>>::create(
        trelFreshListTouched<unsigned int>(count, threads));
    // data() may detach the list, so the pointer is taken once, before the threads start.
    unsigned int *at = indices->data();
    constexpr qsizetype part = qsizetype(1) << 16;
    TrelParallel::forEach(
        int((count + part - 1) / part),
        [&](int k) {
            // The first value of a part equals its offset: with 70000 indices, part 1 writes 65536
            // to 69999.
            const qsizetype begin = qsizetype(k) * part;
            std::iota(at + begin, at + std::min(count, begin + part), unsigned(begin));
        },
        {}, threads);
    return indices;
}

void BaseImporter::checkResult(const TrelImportedMesh &mesh)
{
    const qsizetype indexCount = mesh.cornerCount();
    const qsizetype vertexCount = mesh.vertices ? mesh.vertices->size() : 0;
    // Tested before the remainder, so 0 to 2 corners count as no triangles, while 4 corners are a
    // format error.
    if (indexCount / 3 == 0)
        fail(QStringLiteral("  holds no triangles."));
    if (indexCount % 3 != 0)
        fail(QStringLiteral("  format is wrong: %1 corner indices do not make whole triangles.")
                 .arg(indexCount));
    // Both scans are branch-free reductions first, in parts on the reader's cores; the
    // offending element is looked for only when there is one.
    const unsigned int *index = mesh.indices ? mesh.indices->constData() : nullptr;
    // Without an index list there is nothing to range-check. A missing vertex list counts as 0
    // vertices, so every index fails here and mesh.vertices is not null below.
    if (index && qsizetype(highestOf(index, indexCount, threads(), [](unsigned int i) {
                     return i;
                 })) >= vertexCount) {
        const auto bad = std::find_if(index, index + indexCount,
                                      [&](unsigned int i) { return qsizetype(i) >= vertexCount; });
        fail(QStringLiteral("  format is wrong: triangle %1 names vertex %2 of %3.")
                 .arg((bad - index) / 3)
                 .arg(*bad)
                 .arg(vertexCount));
    }
    static_assert(sizeof(QVector3D) == 3 * sizeof(float), "vertices are packed floats");
    const char *coordinate = reinterpret_cast<const char *>(mesh.vertices->constData());
    const qsizetype coordinates = 3 * vertexCount;
    constexpr quint32 exponentBits = 0x7F800000u; // all set: infinite or NaN
    const quint32 highest = highestOf(reinterpret_cast<const float *>(coordinate), coordinates,
                                      threads(), [](float value) {
                                          // Sign and mantissa are masked off. Infinity and NaN
                                          // keep all the exponent bits and finite values do not,
                                          // so the highest result equals the mask exactly when a
                                          // bad coordinate exists.
                                          quint32 bits;
                                          std::memcpy(&bits, &value, 4);
                                          return bits & exponentBits;
                                      });
    if (highest == exponentBits) {
        qsizetype k = 0;
        // The loop needs no bound because the scan above has proved that a match exists.
        // Coordinate 7, for example, belongs to vertex 2.
        for (quint32 bits = 0;; ++k) {
            std::memcpy(&bits, coordinate + 4 * k, 4);
            if ((bits & exponentBits) == exponentBits)
                break;
        }
        fail(QStringLiteral(
                 "  format is wrong: vertex %1 has a coordinate that is not a finite number.")
                 .arg(k / 3));
    }
}
