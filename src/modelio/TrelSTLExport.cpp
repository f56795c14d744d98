/*
 * Writes models and their supports to one binary STL file on a worker thread. The calling thread
 * first turns the scene's instances into plain meshes with a placement each, and the worker then
 * reads those items rather than the scene. The worker counts the triangles, writes the header, and
 * streams world-space records through a block buffer into a QSaveFile, which replaces the target
 * only on commit. Cancellation and write errors leave the record loops as a thrown WorkStatus,
 * which becomes a result and then one of three signals.
 */
#include "modelio/TrelSTLExport.h"

#include "modelio/TrelLoadingError.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/TrelProgressHandler.h"
#include "scenegraph/TrelResult.h"

#include <QDebug>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// 80 bytes of free header text and the 32-bit triangle count.
constexpr qint64 exportHeaderBytes = 84;
// Twelve 4-byte floats (the normal and three corners) and a 2-byte attribute field.
constexpr qint64 recordBytes = 50;

// A placement that turns space inside out (an odd number of mirrored axes, or a negative
// scale) reverses the winding of everything it places.
bool isMirroring(const QMatrix4x4 &m)
{
    // Determinant of the upper left 3x3 part; the translation has no say in the winding. Scaling
    // by (-1, 1, 1) gives -1 and counts as mirroring, while (-1, -1, 1) gives 1 and does not,
    // because two mirrored axes make a rotation.
    const double det = double(m(0, 0)) * (double(m(1, 1)) * m(2, 2) - double(m(1, 2)) * m(2, 1))
                       - double(m(0, 1)) * (double(m(1, 0)) * m(2, 2) - double(m(1, 2)) * m(2, 0))
                       + double(m(0, 2)) * (double(m(1, 0)) * m(2, 1) - double(m(1, 1)) * m(2, 0));
    return det < 0.0;
}

// (b - a) x (c - a) scaled to unit length; zero for a degenerate triangle.
QVector3D unitNormal(const QVector3D &a, const QVector3D &b, const QVector3D &c)
{
    // Worked in double so that small edges far from the origin lose less. For a = (0, 0, 0), b =
    // (2, 0, 0), c = (0, 2, 0) the cross product is (0, 0, 4), its length 4 and the result (0, 0,
    // 1).
    const double ux = double(b.x()) - a.x(), uy = double(b.y()) - a.y(), uz = double(b.z()) - a.z();
    const double vx = double(c.x()) - a.x(), vy = double(c.y()) - a.y(), vz = double(c.z()) - a.z();
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Written as a negated comparison so that a NaN length is caught along with zero; an infinite
    // length is refused by the second test.
    if (!(length > 0.0) || !std::isfinite(length))
        return QVector3D(0, 0, 0);
    return QVector3D(float(nx / length), float(ny / length), float(nz / length));
}

// Writes the records through a block buffer; ends early by throwing a WorkStatus.
class BinaryStlWriter
{
public:
    BinaryStlWriter(QSaveFile &file, const QString &fileName, TrelProgressHandler *progress,
                    const std::atomic<bool> &cancel)
        : m_file(file)
        , m_fileName(fileName)
        , m_progress(progress)
        , m_cancel(cancel)
    {
        // Room for one full block of 1,000,000 bytes. writeTriangle flushes as soon as the block
        // reaches that size, so the buffer does not grow past it.
        m_block.reserve(blockRecords * recordBytes);
    }

    // All models in order, each followed by its supports; returns the triangles written.
    quint32 outputBINFile(const QList<TrelSTLExport::Item> &items)
    {
        const int n = int(items.size());
        if (m_progress) {
            m_progress->stage = 1;
            m_progress->stageCount = n;
        }
        for (int i = 0; i < n; ++i) {
            const TrelSTLExport::Item &item = items.at(i);
            exportInstanceModelData(item.model, float(i) / float(n), float(i + 1) / float(n));
            for (qsizetype j = 0; j < item.supports.size(); ++j) {
                exportSupportData(item.supports.at(j));
                // Supports fill the second half of the stage: four of them report 0.625, 0.75,
                // 0.875 and 1.
                report(0.5f + float(j + 1) * 0.5f / float(item.supports.size()));
            }
            report(1.0f);
            if (m_progress)
                m_progress->stage = i + 2;
        }
        flush();
        return m_written;
    }

    QString error() const { return m_error; }

private:
    static constexpr qsizetype blockRecords = 20000;

    void report(float stageFraction)
    {
        if (m_progress)
            m_progress->updateProgress(stageFraction);
    }

    // Model triangles fill the first half of the model's stage.
    quint32 exportInstanceModelData(const TrelExportMesh &mesh, float from, float to)
    {
        // One or two indices left over at the end are ignored, just as writeBinarySTL's division
        // by 3 ignores them, so the count in the header matches the records. With no corners the
        // loop is skipped and nothing is divided by zero.
        const qsizetype corners = mesh.indices.size() - mesh.indices.size() % 3;
        const bool mirroring = isMirroring(mesh.placement);
        float lastReported = 0.0f;
        for (qsizetype i = 0; i < corners; i += 3) {
            const float position = from + (to - from) * float(double(i) / double(corners));
            // Reports are thinned by progress over the whole export, not over this model: the
            // second of four models spans 0.25 to 0.5 and reports about 25 times, however many
            // triangles it has. The value reported is still a fraction of the model's own stage.
            if (position > lastReported + 0.01f) {
                report(float(double(i) * 0.5 / double(corners)));
                lastReported = position;
            }
            writeTriangle(mesh, i, mirroring);
        }
        return quint32(corners / 3);
    }

    quint32 exportSupportData(const TrelExportMesh &mesh)
    {
        const qsizetype corners = mesh.indices.size() - mesh.indices.size() % 3;
        const bool mirroring = isMirroring(mesh.placement);
        for (qsizetype i = 0; i < corners; i += 3)
            writeTriangle(mesh, i, mirroring);
        return quint32(corners / 3);
    }

    void writeTriangle(const TrelExportMesh &mesh, qsizetype i, bool mirroring)
    {
        // Checked for each triangle, so a cancel takes effect within a large mesh and not just
        // between models.
        trelThrowIfCancelled(&m_cancel, TrelSTLExport::WorkCanceled);
        QVector3D corner[3];
        for (int k = 0; k < 3; ++k) {
            const unsigned int index = mesh.indices.at(i + k);
            // Checked before the vertex is read. The message is stored before the throw because
            // the exception carries only a status; the catch block fetches the text through
            // error().
            if (qsizetype(index) >= mesh.vertices.size()) {
                m_error = trelLoadingError(
                    m_fileName,
                    QStringLiteral(
                        "  cannot be written: triangle %1 of a mesh names vertex %2 of %3.")
                        .arg(i / 3)
                        .arg(index)
                        .arg(mesh.vertices.size()));
                throw TrelSTLExport::WorkFailed;
            }
            corner[k] = mesh.placement.map(mesh.vertices.at(index));
        }
        // Written as a, c, b so that a mirrored triangle still faces out.
        if (mirroring)
            std::swap(corner[1], corner[2]);
        // Taken from the placed corners after the swap, so the normal agrees with the winding as
        // written and needs no separate transform, even under uneven scaling.
        const QVector3D normal = unitNormal(corner[0], corner[1], corner[2]);

        char record[recordBytes];
        char *p = record;
        const auto put = [&p](float value) {
            qToLittleEndian(value, p);
            p += 4;
        };
        put(normal.x());
        put(normal.y());
        put(normal.z());
        for (const QVector3D &c : corner) {
            put(c.x());
            put(c.y());
            put(c.z());
        }
        p[0] = 0;
        p[1] = 0;
        m_block.append(record, recordBytes);
        ++m_written;
        if (m_block.size() >= blockRecords * recordBytes)
            flush();
    }

    void flush()
    {
        if (m_block.isEmpty())
            return;
        // m_written already counts the records waiting in the block, so they are taken off to find
        // where the block starts. With 45,000 triangles the third flush holds 5,000, and its
        // offset is 84 + 40,000 * 50 = 2,000,084.
        const qint64 at
            = exportHeaderBytes + (qint64(m_written) - m_block.size() / recordBytes) * recordBytes;
        if (m_file.write(m_block) != m_block.size()) {
            m_error = trelLoadingError(m_fileName,
                                       QStringLiteral("  cannot be written at byte offset %1: %2")
                                           .arg(at)
                                           .arg(m_file.errorString()));
            throw TrelSTLExport::WorkFailed;
        }
        m_block.resize(0); // keeps the capacity
    }

    QSaveFile &m_file;
    QString m_fileName;
    TrelProgressHandler *m_progress;
    const std::atomic<bool> &m_cancel;
    QByteArray m_block;
    quint32 m_written = 0;
    QString m_error;
};

TrelExportMesh exportMeshOf(TrelModelInstance *instance)
{
    TrelExportMesh mesh;
    TrelCollectModelVisitor collect;
    instance->accept(collect);
    const TrelModelData *data = collect.getModelData();
    // An instance without model data gives an empty mesh, which adds no triangles; its supports
    // can still be exported.
    if (!data || !data->getVertexArray() || !data->getIndexArray())
        return mesh;
    mesh.vertices = *data->getVertexArray();
    mesh.indices = *data->getIndexArray();
    mesh.placement.setToIdentity();
    instance->computeLocalToWorldMatrix(mesh.placement);
    return mesh;
}

} // namespace

TrelSTLExport::TrelSTLExport(QObject *parent)
    : QThread(parent)
    , m_ownProgress(std::make_unique<TrelDefaltProgressHandler>())
{
    m_progress = m_ownProgress.get();
    m_progress->info = tr("Saving");
    m_progress->stage = 1;
    m_progress->stageCount = 1;
}

TrelSTLExport::~TrelSTLExport()
{
    // The worker uses this object's members, so it has to finish before they are destroyed;
    // cancelling first keeps the wait short.
    cancel();
    wait();
}

void TrelSTLExport::setProgressHandler(TrelProgressHandler *handler)
{
    // Null returns to the built-in handler. A handler passed in is not owned here and has to
    // outlive any export that reports to it.
    m_progress = handler ? handler : m_ownProgress.get();
}

QList<TrelSTLExport::Item> TrelSTLExport::snapshot(const QList<TrelModelInstance *> &instances,
                                                   const TrelSupportMeshSource *supports)
{
    // Null instances are skipped, and without a support source the items hold models alone. This
    // reads the scene, so it belongs on the thread that may do so, before the worker starts.
    QList<Item> items;
    for (TrelModelInstance *instance : instances) {
        if (!instance)
            continue;
        Item item;
        item.model = exportMeshOf(instance);
        if (supports)
            item.supports = supports->supportMeshesOf(instance);
        items.append(item);
    }
    return items;
}

void TrelSTLExport::start(QThread::Priority priority)
{
    // Without a manager the selection is empty; the worker still runs and reports that there are
    // no triangles.
    const QList<TrelModelInstance *> selected = m_instanceManager
                                                    ? m_instanceManager->getSelectedInstance()
                                                    : QList<TrelModelInstance *>();
    startWith(snapshot(selected, m_supportSource), priority);
}

void TrelSTLExport::startWith(QList<Item> items, QThread::Priority priority)
{
    // The worker may be reading m_items, so they must not be replaced during a run. The new items
    // are dropped and no signal is sent for them.
    if (isRunning()) {
        qWarning() << "TrelSTLExport: an export is running already";
        return;
    }
    m_items = std::move(items);
    // Reset before the thread starts; otherwise a cancel left from the previous export would end
    // this one at its first triangle.
    m_cancel.store(false);
    QThread::start(priority);
}

void TrelSTLExport::run()
{
    execute();
}

void TrelSTLExport::execute()
{
    if (m_progress) {
        m_progress->info = tr("Saving");
        m_progress->stage = 1;
        m_progress->stageCount = 1;
    }
    // Stored before any signal goes out, so a receiver finds the result of this run. The items are
    // released next, which frees the meshes before receivers act.
    m_lastResult = writeBinarySTL(m_fileName, m_items, m_progress, m_cancel);
    m_items.clear();
    switch (m_lastResult.status) {
    case WorkFinished:
        emit writeFileFinished();
        break;
    case WorkCanceled:
        emit writeFileCanceled();
        break;
    case WorkFailed:
        qCritical().noquote() << m_lastResult.message;
        emit writeFileFailed(m_lastResult.message);
        break;
    }
}

TrelSTLExport::Result TrelSTLExport::writeBinarySTL(const QString &fileName,
                                                    const QList<Item> &items,
                                                    TrelProgressHandler *progress,
                                                    const std::atomic<bool> &cancel)
{
    Result result;
    // Summed in 64 bits so that a total beyond the 32-bit count field is noticed rather than
    // wrapped. Both refusals come before the file is opened, so an existing target is left as it
    // was.
    quint64 total = 0;
    for (const Item &item : items) {
        total += quint64(item.model.indices.size() / 3);
        for (const TrelExportMesh &support : item.supports)
            total += quint64(support.indices.size() / 3);
    }
    if (total == 0) {
        result.message = trelLoadingError(
            fileName, QStringLiteral("  is not written: the chosen models hold no triangles."));
        return result;
    }
    if (total > std::numeric_limits<quint32>::max()) {
        result.message = trelLoadingError(
            fileName,
            QStringLiteral("  is not written: %1 triangles do not fit a binary STL.").arg(total));
        return result;
    }

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        result.message = trelLoadingError(fileName, QStringLiteral("  cannot be opened. ")
                                                        + file.errorString());
        return result;
    }
    BinaryStlWriter writer(file, fileName, progress, cancel);
    try {
        // The count is known before the records, so it goes straight into the header.
        QByteArray header(int(exportHeaderBytes), '\0');
        // The count sits right after the 80 text bytes, little-endian whatever the machine.
        qToLittleEndian(quint32(total), header.data() + 80);
        if (file.write(header) != header.size()) {
            result.message = trelLoadingError(
                fileName,
                QStringLiteral("  cannot be written at byte offset 0: ") + file.errorString());
            file.cancelWriting();
            return result;
        }
        result.triangleCount = writer.outputBINFile(items);
    } catch (WorkStatus status) {
        // Drops the temporary file, so a target that existed before keeps its content. Only a
        // failure brings a message; a cancel is told by its status alone.
        file.cancelWriting();
        result.status = status;
        if (status == WorkFailed)
            result.message = writer.error();
        return result;
    }
    // Buffered data is flushed and the target replaced here, so a full disk may show up only now.
    // The status becomes WorkFinished only after this succeeds.
    if (!file.commit()) {
        result.message = trelLoadingError(fileName, QStringLiteral("  cannot be saved: ")
                                                        + file.errorString());
        return result;
    }
    result.status = WorkFinished;
    return result;
}

#include "moc_TrelSTLExport.cpp"
