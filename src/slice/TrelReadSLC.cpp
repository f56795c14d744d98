/*
 * Parses a binary layer file into polygons, areas and triangle meshes, then hands the layers to an
 * exporter. execute opens the file and runs readDevice, which walks header, sampling table and
 * layer records in file order and fills m_result, the meshes and the triangles; a broken file ends
 * in an error text, a cancel in a thrown WorkStatus. setProfile comes after a successful read: it
 * stores the profile and runs saveAsTcode, which asks for a file name and starts the exporter by a
 * signal. cancel and shutDown set flags that the reading polls.
 */
#include "slice/TrelReadSLC.h"

#include "meshlib/TrelTessellator.h"
#include "modelio/TrelLoadingError.h"
#include "modelio/TrelPolygonSweep.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelDialogs.h"
#include "scenegraph/TrelTriangleCollectors.h"
#include "scenegraph/TriangleFunctor.h"
#include "slice/TrelExportSlice.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Thrown by SlcStream and readDevice for a broken file and caught at the end of readDevice, which
// turns it into the error text. A cancel is thrown as a WorkStatus instead, so it passes that
// handler and reaches execute.
struct ReadFailure
{
    QString what;
};

// Far past any printer's screen and height; a point beyond it is a broken file, and
// squares of such numbers would make the volume infinite.
constexpr float reachMm = 1000.0f;
constexpr float thickestLayerMm = 10.0f;
// Layer records, empty ones included: a metre of 0.01 mm layers.
constexpr qint64 maximumLayerRecords = 100000;
// Layers whose boundaries cross are left to the general tessellator only while
// small, since every crossing becomes a vertex of its work.
constexpr qsizetype largestCrossingLayer = 1024;
// Applies to a single layer; countCrossings stops one past it, which is enough to tell that the
// layer is over the limit.
constexpr qint64 maximumCrossings = 10000;
// The tessellator's cost grows with the crossings it resolves; summed over the file they
// keep a file of many layers just under the layer limit from taking minutes.
constexpr qint64 maximumFileCrossings = 50000;

// Crossings of the layer's edges, counted up to limit + 1.
qint64 countCrossings(const QList<QPolygonF> &polygons, qint64 limit)
{
    // Loop, index and size are kept beside the end points so that neighbouring edges of the same
    // loop can be recognised and skipped.
    struct Edge
    {
        QPointF a, b;
        int loop;
        qsizetype index, size;
    };
    std::vector<Edge> edges;
    for (int l = 0; l < polygons.size(); ++l) {
        const QPolygonF &polygon = polygons.at(l);
        for (qsizetype k = 0; k < polygon.size(); ++k)
            edges.push_back(
                {polygon.at(k), polygon.at((k + 1) % polygon.size()), l, k, polygon.size()});
    }
    const auto cross = [](const QPointF &o, const QPointF &a, const QPointF &b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    qint64 count = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        // Every pair of edges is tested, so the work grows with the square of the points: 1024
        // edges make 523776 pairs. This is why larger layers are never passed in.
        for (size_t j = i + 1; j < edges.size(); ++j) {
            const Edge &e = edges[i], &f = edges[j];
            // Neighbours share an end point and would confuse the side test. As f comes after e,
            // the second case is the closing edge, which meets edge 0 at the loop's first point.
            if (e.loop == f.loop
                && (f.index == e.index + 1 || (e.index == 0 && f.index == e.size - 1)))
                continue;
            const double d1 = cross(e.a, e.b, f.a), d2 = cross(e.a, e.b, f.b);
            const double d3 = cross(f.a, f.b, e.a), d4 = cross(f.a, f.b, e.b);
            // Edges cross when each has its ends on different sides of the other. For (0,0)-(2,2)
            // and (0,2)-(2,0) the values are 4, -4, -4 and 4, so both tests hold. A value of 0
            // counts with the negative side.
            if ((d1 > 0) != (d2 > 0) && (d3 > 0) != (d4 > 0) && ++count > limit)
                return count;
        }
    }
    return count;
}

// Reads the file's fields in order and throws ReadFailure on a short read, so callers need no
// checks of their own. The device is borrowed and has to outlive the stream.
class SlcStream
{
public:
    explicit SlcStream(QIODevice &device)
        : m_device(device)
    {}

    // Used to check a count read from the file against the bytes left before memory is reserved
    // for it.
    qint64 remaining() const { return m_device.size() - m_device.pos(); }
    qint64 pos() const { return m_device.pos(); }

    void read(void *out, qint64 size, const char *what)
    {
        if (m_device.read(static_cast<char *>(out), size) != size)
            throw ReadFailure{QStringLiteral("the file ends inside %1 at byte %2")
                                  .arg(QString::fromLatin1(what))
                                  .arg(m_device.pos())};
    }
    quint32 u32(const char *what)
    {
        // Read as bytes and converted, so the value does not depend on the byte order of the
        // machine.
        uchar b[4];
        read(b, 4, what);
        return qFromLittleEndian<quint32>(b);
    }
    float f32(const char *what)
    {
        uchar b[4];
        read(b, 4, what);
        return qFromLittleEndian<float>(b);
    }

private:
    QIODevice &m_device;
};

} // namespace

// The exporter is made without a parent, so moving the reader to another thread leaves it behind
// in the thread that constructed it, and the destructor has to release it. The exporter's signals
// are passed on as the reader's own.
TrelReadSLC::TrelReadSLC(QObject *parent)
    : QObject(parent)
    , m_exporter(new TrelExportSlice())
{
    connect(this, &TrelReadSLC::startExportSlice, m_exporter, &TrelExportSlice::startExport);
    connect(m_exporter, &TrelExportSlice::savePreviewImage, this, &TrelReadSLC::savePreviewImage);
    connect(m_exporter, &TrelExportSlice::exportSuccessful, this, &TrelReadSLC::exportSuccessful);
    retranslateText();
}

// deleteLater leaves the deletion to the event loop of the exporter's thread, since a QObject must
// not be deleted from one thread while another may be delivering events to it.
TrelReadSLC::~TrelReadSLC()
{
    // The reader goes with its thread; the exporter belongs to the GUI thread.
    if (m_exporter->thread() == QThread::currentThread())
        delete m_exporter;
    else
        m_exporter->deleteLater();
}

// The texts are stored already translated, so this has to run again after a language change. The
// mismatch text keeps its %1 and %2 until saveAsTcode fills them in.
void TrelReadSLC::retranslateText()
{
    m_notFoundText = tr("Slice not found!");
    m_okText = tr("OK");
    m_noSliceText = tr("No Slice");
    m_saveSliceText = tr("Save Slice");
    m_mismatchText = tr("The layer thickness of the SLC file (%1 mm) differs from the profile's "
                        "(%2 mm). The printer steps by the profile's thickness, so the print "
                        "would be stretched or squashed in height. Save anyway?");
}

// Only sets the flag for the reader; the reading stops at its next poll of isCanceled and then
// reports taskCanceled.
void TrelReadSLC::cancel()
{
    m_cancelled = true;
    m_exporter->cancel();
}

// Unlike m_cancelled, m_shutDown is not cleared by execute, so a read that starts after this call
// stops before its first layer.
void TrelReadSLC::shutDown()
{
    m_shutDown = true;
    cancel();
}

bool TrelReadSLC::isCanceled() const
{
    return m_cancelled || m_shutDown;
}

// Returns the first entry, in the table's own key order, that starts at or below z. If none starts
// that low, the first entry serves, so 0 comes back only for an empty table.
float TrelReadSLC::getSuitableThickness(float z) const
{
    if (m_samplingTable.isEmpty())
        return 0.0f;
    for (auto it = m_samplingTable.cbegin(); it != m_samplingTable.cend(); ++it) {
        if (it.key() <= z)
            return it.value();
    }
    return m_samplingTable.first();
}

// Each run ends in one of three signals: taskFinished, taskFailed with m_error set, or
// taskCanceled.
void TrelReadSLC::execute(const QString &path)
{
    // A cancel from an earlier run must not stop this one.
    m_cancelled = false;
    m_filePath = path;
    m_result = SliceInfo();
    m_result.sliceName = path;
    setError(QString());
    QFile file(path);
    const TrelOutcome opened = trelOpenRegularFile(file);
    if (!opened) {
        setError(QStringLiteral("%1: %2").arg(path, opened.message));
        qWarning().noquote() << "TrelReadSLC:" << m_error;
        // readDevice clears these itself, but it is not reached when the file cannot be opened,
        // and the previous file's layers must not remain.
        m_samplingTable.clear();
        m_volumeSum = 0.0;
        m_layerMeshes.clear();
        m_layerTriangles.clear();
        emit taskFailed();
        return;
    }
    try {
        const bool ok = readDevice(file);
        file.close();
        if (ok)
            emit taskFinished();
        else {
            // readDevice gives the bare reason; the path is put in front here.
            setError(QStringLiteral("%1: %2").arg(path, m_error));
            qWarning().noquote() << "TrelReadSLC:" << m_error;
            emit taskFailed();
        }
    } catch (WorkStatus) {
        file.close();
        emit taskCanceled();
    }
}

// Returns false with the error set for a broken file and throws WorkCanceled on a cancel. The
// device must be open and able to seek, since the header is skipped by position.
bool TrelReadSLC::readDevice(QIODevice &device)
{
    m_samplingTable.clear();
    m_volumeSum = 0.0;
    m_layerMeshes.clear();
    m_layerTriangles.clear();
    m_result.layers.clear();
    m_thickness = 0.0;
    const qint64 size = device.size();
    SlcStream in(device);
    try {
        // Header text up to CR LF SUB, searched within the first 2048 bytes.
        qint64 count = 0;
        char c = 0;
        // count ends as the number of header bytes taken, the three end marks included. Without
        // the marks it stops at 2048 and reading goes on from there.
        while (count < 2048 && device.getChar(&c)) {
            ++count;
            if (c != 0x0D || count >= 2048 || !device.getChar(&c))
                continue;
            ++count;
            if (c != 0x0A || count >= 2048 || !device.getChar(&c))
                continue;
            ++count;
            if (c == 0x1A)
                break;
        }
        // 256 bytes after the header are skipped unread. With a header of 100 bytes the table size
        // is the byte at offset 356, so the file needs at least 357 bytes.
        if (count + 256 >= size || !device.seek(count + 256))
            throw ReadFailure{QStringLiteral("the file ends before its sampling table")};
        quint8 entries = 0;
        in.read(&entries, 1, "the sampling table size");
        // An entry takes 16 bytes: start height, thickness and 8 bytes that are passed over.
        for (int i = 0; i < entries; ++i) {
            const float minZ = in.f32("the sampling table");
            const float thickness = in.f32("the sampling table");
            char skip[8];
            in.read(skip, 8, "the sampling table");
            // A NaN thickness would pass both range comparisons, so isfinite has to catch it.
            if (!std::isfinite(minZ) || !std::isfinite(thickness) || thickness <= 0.0f
                || thickness > thickestLayerMm)
                throw ReadFailure{
                    QStringLiteral("sampling entry %1 has no usable thickness (%2; a layer is "
                                   "more than 0 and at most %3 mm thick)")
                        .arg(i)
                        .arg(double(thickness))
                        .arg(double(thickestLayerMm))};
            m_samplingTable.insert(minZ, thickness);
        }
        if (m_samplingTable.isEmpty())
            throw ReadFailure{QStringLiteral("the sampling table is empty")};

        // One tessellator serves all layers, so it is reset after each use.
        TrelTessellator tessellator;
        const auto canceled = [this] { return isCanceled(); };
        float last = 0.0f;
        int k = 0;
        qint64 records = 0;
        qint64 crossingsSpent = 0;
        // Lets the first layer start at any height in range, negative ones included.
        float previousZ = -std::numeric_limits<float>::infinity();
        for (;;) {
            if (isCanceled())
                throw WorkCanceled;
            const float f = size > 0 ? float(in.pos()) / float(size) : 1.0f;
            // Reports only after more than another hundredth of the file, which keeps the signals
            // to about a hundred. Reading fills the first twentieth of the progress: halfway
            // through the file gives 0.025.
            if (f > last + 0.01f) {
                emit fileConvertProgress(std::min(f, 1.0f) / 20.0f);
                last = f;
            }
            // Kept for the error messages, since the position has moved on by the time a layer is
            // rejected.
            const qint64 recordAt = in.pos();
            const float z = in.f32("a layer's Z level");
            const quint32 boundaries = in.u32("a layer's boundary count");
            // This count marks the end of the layers. It is tested before the other checks, so the
            // Z level stored with it may be anything; a file that stops without it fails in the
            // reads above.
            if (boundaries == 0xFFFFFFFFu)
                break;
            if (++records > maximumLayerRecords)
                throw ReadFailure{
                    QStringLiteral("it holds more than %1 layers").arg(maximumLayerRecords)};
            if (!std::isfinite(z) || std::abs(z) > reachMm)
                throw ReadFailure{
                    QStringLiteral("layer %1 at byte %2: its Z level %3 is no number within "
                                   "%4 mm")
                        .arg(records)
                        .arg(recordAt)
                        .arg(double(z))
                        .arg(double(reachMm))};
            if (!(z > previousZ))
                throw ReadFailure{QStringLiteral("layer %1 at byte %2: its Z level %3 does not "
                                                 "rise above the previous layer's %4")
                                      .arg(records)
                                      .arg(recordAt)
                                      .arg(double(z))
                                      .arg(double(previousZ))};
            previousZ = z;
            // An empty layer counts towards the record limit and the rising Z check but not
            // towards k, so it gets no mesh and adds no height.
            if (boundaries == 0)
                continue;
            // Every boundary takes at least its two counts.
            if (qint64(boundaries) > in.remaining() / 8)
                throw ReadFailure{QStringLiteral("%1 boundaries at byte %2 run past the end")
                                      .arg(boundaries)
                                      .arg(in.pos())};
            QList<QPolygonF> polygons;
            double layerArea = 0.0;
            qsizetype layerPoints = 0;
            for (quint32 b = 0; b < boundaries; ++b) {
                const quint32 vertices = in.u32("a boundary's vertex count");
                // Not used, but it must be read to reach the points.
                in.u32("a boundary's gap count");
                // A point takes 8 bytes in the file. Checked before the reserve below, as a broken
                // count of 4000000000 would otherwise ask for 64 GB of points.
                if (qint64(vertices) > in.remaining() / 8)
                    throw ReadFailure{QStringLiteral("%1 vertices at byte %2 run past the end")
                                          .arg(vertices)
                                          .arg(in.pos())};
                QPolygonF polygon;
                polygon.reserve(qsizetype(vertices));
                for (quint32 v = 0; v < vertices; ++v) {
                    // Polls once every 65536 points, so a very long boundary can still be
                    // cancelled.
                    if ((v & 0xFFFFu) == 0xFFFFu && isCanceled())
                        throw WorkCanceled;
                    const float x = in.f32("a boundary's points");
                    const float y = in.f32("a boundary's points");
                    // Written as a negated "within" so that NaN, for which every comparison is
                    // false, is rejected too.
                    if (!(std::abs(x) <= reachMm) || !(std::abs(y) <= reachMm))
                        throw ReadFailure{
                            QStringLiteral("layer %1 at byte %2: point (%3, %4) is no number "
                                           "within %5 mm")
                                .arg(records)
                                .arg(in.pos() - 8)
                                .arg(double(x))
                                .arg(double(y))
                                .arg(double(reachMm))};
                    polygon.append(QPointF(double(x), double(y)));
                }
                float area = 0.0f;
                // Shoelace sum: counter-clockwise boundaries come out positive and clockwise ones
                // negative, so holes reduce the layer's area. The square (0,0), (2,0), (2,2),
                // (0,2) sums to 8, which is halved to 4. An empty boundary skips the loop, so the
                // remainder never divides by zero.
                for (qsizetype i = 0; i < polygon.size(); ++i) {
                    const QPointF &a = polygon.at(i);
                    const QPointF &n = polygon.at((i + 1) % polygon.size());
                    area += float(a.x()) * float(n.y()) - float(n.x()) * float(a.y());
                }
                layerArea += double(0.5f * area);
                layerPoints += polygon.size();
                polygons.append(polygon);
            }
            // Overwritten by each non-empty layer; after the loop it holds the last one's
            // thickness, which the print height and the profile check in saveAsTcode use.
            m_thickness = double(getSuitableThickness(z));
            m_volumeSum += layerArea * m_thickness;
            m_result.layers.append(polygons);
            ++k;

            auto mesh = QSharedPointer<QList<QVector3D>>::create();
            // Taken from the layer's number and not from z: at 0.05 mm the first non-empty layer
            // lies at 0.05 and the tenth at 0.5.
            const float height = float(k) * float(m_thickness);
            // plane and mesh get the same points in the same order, so an index from the sweep is
            // valid for both.
            std::vector<TrelPolygonSweep::Point> plane;
            std::vector<std::vector<uint32_t>> loops;
            plane.reserve(size_t(layerPoints));
            mesh->reserve(layerPoints);
            for (const QPolygonF &polygon : polygons) {
                std::vector<uint32_t> loop;
                loop.reserve(size_t(polygon.size()));
                for (const QPointF &p : polygon) {
                    // The mesh size before the append is the index of the point about to be added.
                    loop.push_back(uint32_t(mesh->size()));
                    mesh->append(QVector3D(float(p.x()), float(p.y()), height));
                    plane.push_back({p.x(), p.y()});
                }
                loops.push_back(std::move(loop));
            }
            auto triangles = QSharedPointer<QList<unsigned int>>::create();
            std::vector<uint32_t> cut;
            const TrelPolygonSweep::Result swept
                = TrelPolygonSweep::triangulate(plane, loops, cut, canceled);
            if (swept == TrelPolygonSweep::Result::Canceled)
                throw WorkCanceled;
            if (swept == TrelPolygonSweep::Result::Done) {
                *triangles = QList<unsigned int>(cut.cbegin(), cut.cend());
            } else {
                // Boundaries that touch or cross: the general tessellator, while the
                // crossings it would turn into vertices stay few.
                const qint64 crossings = layerPoints > largestCrossingLayer
                                             ? maximumCrossings + 1
                                             : countCrossings(polygons, maximumCrossings);
                if (crossings > maximumCrossings)
                    throw ReadFailure{
                        QStringLiteral("layer %1 at byte %2: its boundaries cross one another "
                                       "too often to be drawn (%3 points)")
                            .arg(records)
                            .arg(recordAt)
                            .arg(layerPoints)};
                crossingsSpent += crossings;
                // Five layers with 10000 crossings each reach the limit exactly and still pass;
                // one crossing more fails the file.
                if (crossingsSpent > maximumFileCrossings)
                    throw ReadFailure{
                        QStringLiteral("layer %1 at byte %2: the layers' boundaries cross one "
                                       "another more than %3 times in all, too often to be "
                                       "drawn")
                            .arg(records)
                            .arg(recordAt)
                            .arg(maximumFileCrossings)};
                QList<QSharedPointer<QList<uint32_t>>> indexLoops;
                for (const std::vector<uint32_t> &loop : loops)
                    indexLoops.append(
                        QSharedPointer<QList<uint32_t>>::create(loop.cbegin(), loop.cend()));
                tessellator.retessellatePolygons(mesh, indexLoops);
                // Gathers the triangles of all primitive sets, whatever their mode, into one index
                // list.
                TriangleIndexFunctor<TrelTriangleIndicesFunctor> collect;
                for (const TrelTessellator::PrimitiveSet &set : tessellator.primitiveSets) {
                    if (set.indices && !set.indices->isEmpty())
                        collect.drawElements(set.mode, int(set.indices->size()),
                                             set.indices->constData());
                }
                tessellator.reset();
                *triangles = collect.indices;
            }
            // Meshes, triangles and m_result.layers grow together, so one index finds the same
            // layer in all three.
            m_layerMeshes.append(mesh);
            m_layerTriangles.append(triangles);
        }
        m_result.layerCount = k;
        // mm³ of a millimetre file; the preview and the package speak mL.
        m_result.volume = float(m_volumeSum / 1000.0);
        // Uses the last layer's thickness for the whole height: 200 layers at 0.05 mm give 10 mm.
        m_result.printHeight = float(double(k) * m_thickness);
        if (!std::isfinite(m_result.volume) || !std::isfinite(m_result.printHeight))
            throw ReadFailure{QStringLiteral("its volume or height is no finite number")};
        return true;
    } catch (const ReadFailure &failure) {
        // Nothing half-read is offered: the owner sees an empty result.
        setError(failure.what);
        m_layerMeshes.clear();
        m_layerTriangles.clear();
        m_result.layers.clear();
        m_volumeSum = 0.0;
        return false;
    }
}

// More than a setter: it goes straight on to the save dialog, so the layers must have been read
// before.
void TrelReadSLC::setProfile(const Profile &profile)
{
    m_profile = profile;
    saveAsTcode();
}

// Every early return leaves the exporter untouched and nothing started.
void TrelReadSLC::saveAsTcode()
{
    if (m_result.layers.isEmpty()) {
        TrelMessageRequest request;
        request.kind = TrelMessageRequest::Warning;
        request.title = m_noSliceText;
        request.text = m_notFoundText;
        request.yesText = m_okText;
        TrelDialogs::message(request);
        return;
    }
    QString folder;
    QString unused;
    // The first argument is both the mode and the result: any value other than the suffix mode is
    // replaced by the folder saved last, or stays as it is if there is none.
    getSaveSilceFileNameSuffix(folder, unused);
    // baseName stops at the first dot, so "part.v2.slc" proposes "part.tslr".
    const QString proposed = folder + QFileInfo(m_filePath).baseName() + QStringLiteral(".tslr");
    QString name = TrelDialogs::getSaveFileName(nullptr, m_saveSliceText, proposed,
                                                QStringLiteral("slice(*.tslr)"));
    if (name.isEmpty())
        return;

    const double profileThickness = m_profile.slice.thickness;
    // Compared with a tolerance because the file's thickness was a float: 0.05 becomes about
    // 0.0500000007 in double and would not equal a profile's 0.05.
    if (std::abs(m_thickness - profileThickness) > 1e-6) {
        TrelMessageRequest request;
        request.kind = TrelMessageRequest::Choise;
        request.title = tr("Warning");
        request.text = m_mismatchText.arg(m_thickness, 0, 'f', 3).arg(profileThickness, 0, 'f', 3);
        request.buttons = TrelMessageRequest::Yes | TrelMessageRequest::Cancel;
        request.defaultButton = TrelMessageRequest::Cancel;
        request.yesText = m_okText;
        request.cancelText = tr("Cancel");
        if (TrelDialogs::message(request) != TrelMessageYes)
            return;
    }

    const QString type = TrelPrinterTypeMgr::getInstance()->getPrinterType();
    m_printer = Singleton<TrelPrinterPropertyManager>::getInstance()
                    ->getFirstPrinterPropertyFromDefaultMemory(type);
    const float pixelSize = m_printer.printerType.pixel_size;
    // The size is divided by below; the negated test turns away zero, negative and NaN values, and
    // isfinite the infinite ones.
    if (!(pixelSize > 0.0f) || !std::isfinite(pixelSize)) {
        qWarning() << "TrelReadSLC: printer type" << type << "has no usable pixel size"
                   << pixelSize;
        return;
    }
    m_transform = QTransform();
    // Qt applies the later call to a point first, so points are scaled from millimetres to pixels
    // and then moved to the screen's centre. With pixel size 50 and a 1920 x 1080 screen, (10, 5)
    // becomes (200, 100) and then (1160, 640).
    m_transform.translate(m_printer.printerType.width * 0.5, m_printer.printerType.height * 0.5);
    m_transform.scale(1000.0 / double(pixelSize), 1000.0 / double(pixelSize));
    // The signal carries only the file name, so everything else must be set before it is emitted.
    m_exporter->setProfile(m_profile);
    m_exporter->setPrinter(m_printer);
    m_exporter->setSliceInfo(m_result);
    m_exporter->setTransform(m_transform);

    QString mode = QStringLiteral("checkSliceSuffix");
    // The suffix is settled after the dialog, since the user may have typed the name without it.
    getSaveSilceFileNameSuffix(mode, name);
    QSettings settings;
    settings.beginGroup(QStringLiteral("FILESAVEPATH"));
    // The trailing slash is needed because the next proposal joins folder and file name directly.
    settings.setValue(QStringLiteral("filePath"),
                      QString(QFileInfo(name).absolutePath() + QLatin1Char('/')));
    settings.endGroup();
    emit startExportSlice(name);
}

// Does one of two jobs, chosen by mode: look up the last save folder into mode, or make name end
// in the exact suffix.
void TrelReadSLC::getSaveSilceFileNameSuffix(QString &mode, QString &name) const
{
    if (mode != QStringLiteral("checkSliceSuffix")) {
        QSettings settings;
        const QString key = QStringLiteral("FILESAVEPATH/filePath");
        if (settings.contains(key))
            mode = settings.value(key).toString();
        return;
    }
    const QString suffix = QStringLiteral(".tslr");
    if (name.endsWith(suffix, Qt::CaseSensitive))
        return;
    // "a.TSLR" becomes "a.tslr" instead of gaining a second suffix, while "a.slc" becomes
    // "a.slc.tslr".
    if (name.endsWith(suffix, Qt::CaseInsensitive))
        name.replace(name.size() - suffix.size(), suffix.size(), suffix);
    else
        name += suffix;
}

#include "moc_TrelReadSLC.cpp"
