#include "meshfix/TrelModelRepair.h"

#include "meshfix/TrelHalfEdgeRepair.h"
#include "meshlib/TrelMeshFinish.h"
#include "meshlib/TrelRepairMark.h"
#include "meshlib/TrelSoupRepair.h"

#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneHandOff.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/TrelBigBuffer.h"
#include "scenegraph/TrelFreshList.h"
#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TrelGeneratePickColorFunctor.h"
#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSharedPointer>
#include <QThread>
#include <QVector2D>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

// One selected model of the half-edge job: the scene's mesh, what it looked like when it
// was copied, and the private copy the job repairs.
struct TrelModelRepair::Snapshot
{
    QSharedPointer<TrelModelInstance> instance; // keeps the model alive for the swap
    TrelModelData *target = nullptr;
    const void *vertices = nullptr;
    const void *indices = nullptr;
    qsizetype corners = 0;
    bool inverted = false;
    QString name;

    QSharedPointer<TrelModelData> copy;
    // The scene's half-edges, read by the repair in place of the copy's own (see
    // TrelHalfEdgeRepair::sharedHalfEdges): while they are held, the scene copies them
    // before it writes them.
    std::shared_ptr<const std::vector<HalfEdge>> halfEdges;
    bool repaired = false; // the copy holds the result
    bool readable = true;  // false: the mesh could not be read as triangles
    bool open = true;
    // The copy's census after the repair, which the swap does not change.
    TrelMeshOpenings left;
    // Where the copy's triangles come from, when it left the normals and picked marks to
    // the swap (see TrelHalfEdgeRepair::keepCornerArrays).
    std::vector<std::uint32_t> origins;
    // The normals of the triangles new to the copy, in their order, taken before the copy
    // is placed (a move changes the rounding of a normal computed afterwards).
    std::vector<QVector3D> newNormals;
    // The partners of the copy's half-edges, which are built at the swap (see
    // TrelHalfEdgeRepair::buildHalfEdges); empty when the copy holds its own. Shared, so
    // that the swap lets them go for every copy of the record.
    QSharedPointer<std::vector<std::uint32_t>> mirrors;
};

namespace {

QString trModelRepair(const char *text)
{
    return QCoreApplication::translate("TrelModelRepair", text);
}

TrelModelData *meshOf(TrelModelInstance *instance)
{
    if (!instance)
        return nullptr;
    TrelCollectSceneInfoVistor visitor;
    instance->accept(visitor);
    const TrelCollectSceneInfoVistor::SceneInfo &info = visitor.getSceneInfo();
    return info.isEmpty() ? nullptr : info.firstKey();
}

int meshCount(TrelModelInstance *instance)
{
    TrelCollectSceneInfoVistor visitor;
    instance->accept(visitor);
    return int(visitor.getSceneInfo().size());
}

template<typename T>
QSharedPointer<T> copiedOrNull(const T *value)
{
    return value ? QSharedPointer<T>::create(*value) : QSharedPointer<T>();
}

// A mesh whose arrays the job may change while the scene keeps drawing the original. The
// repair builds faces anew and leaves the pick colours to the swap, so the copy goes
// without them; its lists share the scene's until the job writes them. It has no
// half-edges: the repair reads the scene's and keeps what it changes of them aside.
QSharedPointer<TrelModelData> privateCopy(const TrelModelData &mesh)
{
    auto copy = QSharedPointer<TrelModelData>::create();
    copy->setVertexArray(copiedOrNull(mesh.getVertexArray()));
    copy->setNormalArray(copiedOrNull(mesh.getNormalArray()));
    copy->setIndiceArray(copiedOrNull(mesh.getIndexArray()));
    copy->setPickedFaceArray(copiedOrNull(mesh.getPickedFaceArray()));
    copy->setOverlapTriangle(copiedOrNull(mesh.getOverlapTriangle()));
    copy->setBoundBox(mesh.getBoundBox());
    copy->setValueUnit(mesh.getValueUnit());
    return copy;
}

// The copy's array, moved into a new shared one for the scene's mesh.
template<typename T>
QSharedPointer<T> takeArray(T *array)
{
    return array ? QSharedPointer<T>::create(std::move(*array)) : QSharedPointer<T>();
}

// Triangles a step of the swap's parallel passes takes.
constexpr qsizetype swapBlock = qsizetype(1) << 15;

int swapBlocks(qsizetype triangles)
{
    return int((triangles + swapBlock - 1) / swapBlock);
}

// Pick colours for `corners` corners made from a list of them for another count: triangle
// k's colour is the same in both, so the list is cut or lengthened in place when no one
// else holds it (no new pages for the whole list), and copied otherwise. A list that does
// not hold the pick colours is filled anew.
void fitPickColors(QList<QVector4D> &colors, qsizetype corners)
{
    // A list that would have to grow past its room is made anew once the old one has gone:
    // growing it would copy it beside itself, and its colours follow from the count alone.
    if (corners > colors.capacity() && colors.isDetached())
        colors = QList<QVector4D>();
    // Read side by side: the list is checked whole, and checking cost more than the rest of
    // the swap.
    const qsizetype common = std::min(colors.size(), corners);
    const QVector4D *at = colors.constData();
    constexpr qsizetype block = qsizetype(1) << 16;
    std::atomic<bool> other{false};
    TrelParallel::forEach(int((common + block - 1) / block), [&](int b) {
        const qsizetype end = std::min(common, (qsizetype(b) + 1) * block);
        for (qsizetype c = qsizetype(b) * block; c < end && !other.load(std::memory_order_relaxed);
             ++c)
            if (at[c] != trelPickColor(quint32(c / 3)))
                other.store(true, std::memory_order_relaxed);
    });
    if (other.load())
        colors.clear();
    qsizetype from = std::min(colors.size(), corners);
    if (colors.isEmpty() && (corners > colors.capacity() || !colors.isDetached())) {
        colors = trelFreshListTouched<QVector4D>(corners);
        from = 0;
    } else {
        colors.resize(corners);
    }
    QVector4D *color = colors.data();
    TrelParallel::forEach(int((corners - from + block - 1) / block), [&](int b) {
        const qsizetype end = std::min(corners, from + (qsizetype(b) + 1) * block);
        for (qsizetype c = from + qsizetype(b) * block; c < end; ++c)
            color[c] = trelPickColor(quint32(c / 3));
    });
}

enum class Zeros { Written, LeftUnwritten };

// A per-corner list of the scene's fitted to the repaired triangles, made side by side
// into a list of its own: each kept triangle takes the values of its origin, and the k-th
// new triangle takes made(k) at all three corners. The given list stays as it was, for
// whoever else holds it. With Zeros::LeftUnwritten, values of all zero bits are not
// written: the list's pages read as zeros until written, so that pages of nothing but
// zeros (the picked marks of a model nobody picked) are neither cleared nor held.
template<typename T, typename Made>
QList<T> fittedCornerList(const QList<T> &given, const std::vector<std::uint32_t> &origins,
                          Made made, Zeros zeros)
{
    const qsizetype triangles = qsizetype(origins.size());
    const bool skipZeros = zeros == Zeros::LeftUnwritten;
    QList<T> list;
    if (skipZeros) {
        list = trelFreshList<T>(3 * triangles);
        trelZeroLazily(list.data(), size_t(3 * triangles) * sizeof(T));
    } else {
        // Small pages cost a fault each: the swap's fresh lists took about twice their
        // writing in faults.
        list = trelFreshListTouched<T>(3 * triangles);
    }
    if (triangles == 0)
        return list;
    const int blocks = swapBlocks(triangles);
    const std::uint32_t *origin = origins.data();
    // The new triangles before each block, so that every block knows its first one's
    // place in made()'s order.
    std::vector<qsizetype> newBefore(size_t(blocks) + 1, 0);
    TrelParallel::forEach(blocks, [&](int b) {
        const qsizetype end = std::min(triangles, (qsizetype(b) + 1) * swapBlock);
        newBefore[size_t(b) + 1] = std::count(origin + qsizetype(b) * swapBlock, origin + end,
                                              TrelHalfEdgeRepair::newTriangle);
    });
    for (int b = 0; b < blocks; ++b)
        newBefore[size_t(b) + 1] += newBefore[size_t(b)];
    static const T zero{};
    // Bit by bit: a zero's sign is kept as a copy keeps it.
    const auto put = [skipZeros](T &at, const T &value) {
        if (!skipZeros || std::memcmp(&value, &zero, sizeof(T)) != 0)
            at = value;
    };
    const T *in = given.constData();
    T *out = list.data();
    // Pages of zeros never written take a fault each when read, small ones as many as
    // huge ones take: asked for in huge pages, they are read as the kernel's one huge page
    // of zeros.
    if (skipZeros) {
        trelAdviseHugePages(in, size_t(given.size()) * sizeof(T));
        trelAdviseHugePages(out, size_t(3 * triangles) * sizeof(T));
    }
    TrelParallel::forEach(blocks, [&](int b) {
        qsizetype fresh = newBefore[size_t(b)];
        const qsizetype end = std::min(triangles, (qsizetype(b) + 1) * swapBlock);
        for (qsizetype t = qsizetype(b) * swapBlock; t < end; ++t) {
            const std::uint32_t from = origin[t];
            if (from == TrelHalfEdgeRepair::newTriangle) {
                const T value = made(fresh++);
                for (qsizetype k = 0; k < 3; ++k)
                    put(out[3 * t + k], value);
            } else {
                for (qsizetype k = 0; k < 3; ++k)
                    put(out[3 * t + k], in[3 * qsizetype(from) + k]);
            }
        }
    });
    return list;
}

// The scene's normals and picked marks fitted to the copy's triangles, into the copy.
std::vector<QVector3D> newNormalsOf(const TrelModelData &copy,
                                    const std::vector<std::uint32_t> &origins)
{
    std::vector<QVector3D> normals;
    const QList<unsigned int> &indices = *copy.getIndexArray();
    const QList<QVector3D> &vertices = *copy.getVertexArray();
    for (size_t t = 0; t < origins.size(); ++t)
        if (origins[t] == TrelHalfEdgeRepair::newTriangle)
            normals.push_back(trelTriangleNormal(vertices[indices[qsizetype(3 * t)]],
                                                 vertices[indices[qsizetype(3 * t + 1)]],
                                                 vertices[indices[qsizetype(3 * t + 2)]]));
    return normals;
}

// The scene's normals or picked marks, held while target lets go of them, for the fitting.
template<typename T>
QList<T> takenCornerList(const QList<T> *list, qsizetype corners)
{
    QList<T> own;
    if (list && list->size() == corners)
        own = *list;
    return own;
}

// The scene's normals and picked marks fitted to the repaired triangles, into target, which
// holds the repaired index list already. Each given list goes once its fitted one is made,
// before the next is made.
void fitCornerArrays(TrelModelData &target, QList<QVector3D> normals, QList<QVector2D> picked,
                     qsizetype given, const std::vector<std::uint32_t> &origins,
                     const std::vector<QVector3D> &newNormals)
{
    const qsizetype corners = target.getIndexArray() ? target.getIndexArray()->size() : 0;
    if (normals.size() == 3 * given) {
        auto fitted = QSharedPointer<QList<QVector3D>>::create(fittedCornerList(
            normals, origins, [&](qsizetype k) { return newNormals[size_t(k)]; }, Zeros::Written));
        normals = QList<QVector3D>();
        target.setNormalArray(fitted);
    } else {
        normals = QList<QVector3D>();
        TrelMeshPreparation::normals(target);
    }
    auto fitted = QSharedPointer<QList<QVector2D>>::create();
    if (picked.size() == 3 * given)
        *fitted = fittedCornerList(
            picked, origins, [](qsizetype) { return QVector2D(); }, Zeros::LeftUnwritten);
    else
        *fitted = QList<QVector2D>(corners);
    picked = QList<QVector2D>();
    target.setPickedFaceArray(fitted);
}

void swapInto(TrelModelData &target, TrelModelData &copy, const std::vector<std::uint32_t> &origins,
              const std::vector<QVector3D> &newNormals, std::vector<std::uint32_t> *mirrors)
{
    // The scene's lists that the copy's triangles are fitted from are held here while the
    // scene lets go of them, and fitted once the scene's old arrays are gone: the fitted
    // lists then come beside fewer of them.
    const bool fitCorners = !origins.empty() && !copy.getNormalArray();
    const qsizetype given = target.getIndexArray() ? target.getIndexArray()->size() / 3 : 0;
    QList<QVector3D> normals;
    QList<QVector2D> picked;
    if (fitCorners) {
        normals = takenCornerList(target.getNormalArray(), 3 * given);
        picked = takenCornerList(target.getPickedFaceArray(), 3 * given);
        target.setNormalArray({});
        target.setPickedFaceArray({});
    }
    // The scene's pick colours likewise; the copy has none of its own unless the repair
    // built them.
    QList<QVector4D> colors;
    const bool fit = !copy.getColorArray() && target.getColorArray();
    if (fit)
        colors = *target.getColorArray();
    // Colours that must be made anew (see fitPickColors) go before the other lists are
    // fitted, rather than beside a list that grows.
    if (copy.getIndexArray() && copy.getIndexArray()->size() > colors.capacity())
        colors = QList<QVector4D>();
    target.setVertexArray(takeArray(copy.getVertexArray()));
    target.setColorArray(takeArray(copy.getColorArray()));
    target.setIndiceArray(takeArray(copy.getIndexArray()));
    target.setHalfEdgeArray(takeArray(copy.getHalfEdgeArray()));
    if (mirrors && !mirrors->empty() && !target.getHalfEdgeArray() && target.getIndexArray()) {
        // Built now that the scene's old ones have gone; the partners go before the lists
        // below are fitted.
        auto halfEdges = QSharedPointer<std::vector<HalfEdge>>::create();
        TrelHalfEdgeRepair::halfEdgesFromMirrors(*target.getIndexArray(), *mirrors, *halfEdges);
        target.setHalfEdgeArray(halfEdges);
        std::vector<std::uint32_t>().swap(*mirrors);
    }
    target.setFaceArray(takeArray(copy.getFaceArray()));
    target.setOverlapTriangle(takeArray(copy.getOverlapTriangle()));
    target.setBoundBox(copy.getBoundBox());
    if (fitCorners) {
        fitCornerArrays(target, std::move(normals), std::move(picked), given, origins, newNormals);
    } else {
        target.setNormalArray(takeArray(copy.getNormalArray()));
        target.setPickedFaceArray(takeArray(copy.getPickedFaceArray()));
    }
    // What the given lists leave goes back before the colours take theirs.
    TrelParallel::releaseFreeMemory();
    if (fit || !target.getColorArray()) {
        fitPickColors(colors, target.getIndexArray() ? target.getIndexArray()->size() : 0);
        target.setColorArray(QSharedPointer<QList<QVector4D>>::create(std::move(colors)));
    }
    target.setBuffersCreated(false);
}

// The job's progress on the main window's bar, stage by stage.
std::unique_ptr<TrelDefaltProgressHandler> makeHandler(int stages)
{
    auto handler = std::make_unique<TrelDefaltProgressHandler>();
    handler->info = trModelRepair("Repairing");
    handler->stage = 1;
    handler->stageCount = stages;
    return handler;
}

// A mesh of the given one's vertex and index lists alone (shared until either is written),
// with every derived array built as the loader builds them; null when it has none.
QSharedPointer<TrelModelData> loadedTriangles(const TrelModelData &mesh)
{
    if (!mesh.getVertexArray() || !mesh.getIndexArray())
        return {};
    auto copy = QSharedPointer<TrelModelData>::create();
    copy->setVertexArray(QSharedPointer<QList<QVector3D>>::create(*mesh.getVertexArray()));
    copy->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(*mesh.getIndexArray()));
    copy->setPickedFaceArray(
        QSharedPointer<QList<QVector2D>>::create(mesh.getIndexArray()->size()));
    copy->setValueUnit(mesh.getValueUnit());
    return copy;
}

// The repaired copy's triangles made the mesh's own, every derived array built anew.
void adoptTriangles(TrelModelData &mesh, TrelModelData &repaired)
{
    mesh.setVertexArray(
        QSharedPointer<QList<QVector3D>>::create(std::move(*repaired.getVertexArray())));
    mesh.setIndiceArray(
        QSharedPointer<QList<unsigned int>>::create(std::move(*repaired.getIndexArray())));
    mesh.setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(mesh.getIndexArray()->size()));
    mesh.setOverlapTriangle({});
    TrelMeshPreparation::rebuildArrays(mesh);
    mesh.setBuffersCreated(false);
}

} // namespace

TrelModelRepair::TrelModelRepair(QObject *parent)
    : QObject(parent)
{
    registerMetaTypes();
    // The central widget emits this on its own thread; the running job sees it at once.
    connect(
        this, &TrelModelRepair::cancelRepairTask, this, [this] { cancel(); }, Qt::DirectConnection);
}

TrelModelRepair::~TrelModelRepair() = default;

void TrelModelRepair::registerMetaTypes()
{
    trelRegisterModelInfoTypes();
    qRegisterMetaType<TrelModelRepair::ModelInfo>("TrelModelRepair::ModelInfo");
    qRegisterMetaType<TrelModelInstance *>("TrelModelInstance*");
    qRegisterMetaType<QList<TrelModelInstance *>>("QList<TrelModelInstance*>");
}

void TrelModelRepair::cancel()
{
    m_cancel.store(true);
}

void TrelModelRepair::repairRequested()
{
    m_cancel.store(false);
    m_requested.fetch_add(1);
}

void TrelModelRepair::startRequest()
{
    // A cancel that came after the job was asked for counts (also for jobs queued behind
    // it, asked for before the same cancel); without an announcement, only one that comes
    // from now on.
    int requested = m_requested.load();
    while (requested > 0 && !m_requested.compare_exchange_weak(requested, requested - 1)) {
    }
    if (requested <= 0)
        m_cancel.store(false);
}

TrelModelInstanceManager *TrelModelRepair::manager() const
{
    return m_manager ? m_manager : TrelModelInstanceManager::getInstance();
}

void TrelModelRepair::setModelInstance(TrelModelRepair::ModelInfo failLoadedItems)
{
    m_incomingSceneFlag = failLoadedItems._sceneFlag;
    m_jobRecord._instanceItems.clear();
    m_jobRecord._instanceItems.append(failLoadedItems._instanceItems);
}

bool TrelModelRepair::takeSelection(QList<Snapshot> &snapshots)
{
    TrelModelInstanceManager *scene = manager();
    const auto take = [scene] {
        QList<Snapshot> taken;
        for (TrelModelInstance *ins : scene->getSelectedInstance()) {
            Snapshot snapshot;
            const TrelModelInstanceManager::EntryPtr entry = scene->getEntryByInstance(ins);
            snapshot.instance = entry ? entry->instance : QSharedPointer<TrelModelInstance>();
            snapshot.name = entry ? entry->filePath : QString();
            snapshot.target = meshOf(ins);
            if (!snapshot.instance || !snapshot.target)
                continue;
            snapshot.vertices = snapshot.target->getVertexArray();
            snapshot.indices = snapshot.target->getIndexArray();
            snapshot.corners = snapshot.indices ? snapshot.target->getIndexArray()->size() : 0;
            snapshot.inverted = snapshot.target->isInverted();
            snapshot.copy = privateCopy(*snapshot.target);
            snapshot.halfEdges = snapshot.target->shareHalfEdgeArray();
            taken.append(snapshot);
        }
        return taken;
    };
    // Not a blocking call: the scene's thread may itself be waiting for this one to end
    // (a cancel at exit), so the wait gives up when the job is cancelled, and a take that
    // comes after that copies nothing.
    TrelResult<QList<Snapshot>> taken
        = trelTakeFromSceneThread<QList<Snapshot>>(scene, take, &m_cancel);
    if (!taken.ok()) {
        if (!taken.cancelled())
            qWarning().noquote() << "TrelModelRepair:" << taken.message;
        return false;
    }
    snapshots = std::move(taken.value);
    return true;
}

void TrelModelRepair::finishInPlace(QList<Snapshot> snapshots, bool cancelled)
{
    TrelModelInstanceManager *scene = manager();
    const QPointer<TrelModelRepair> self(this);
    const auto finish = [self, scene, snapshots, cancelled] {
        if (!self)
            return;
        QList<TrelModelInstance *> instances;
        if (!cancelled) {
            for (const Snapshot &snapshot : snapshots) {
                TrelModelInstance *ins = snapshot.instance.data();
                instances.append(ins);
                if (!snapshot.readable) {
                    ins->setNeedRepairTopoFlag(true);
                    continue;
                }
                // A model edited or removed meanwhile keeps what the user did.
                TrelModelData *mesh = meshOf(ins);
                const bool unchanged
                    = mesh == snapshot.target && scene->getEntryByInstance(ins)
                      && mesh->getVertexArray() == snapshot.vertices
                      && mesh->getIndexArray() == snapshot.indices
                      && (snapshot.indices ? mesh->getIndexArray()->size() : 0) == snapshot.corners
                      && mesh->isInverted() == snapshot.inverted;
                if (!snapshot.repaired || !unchanged)
                    continue;
                swapInto(*mesh, *snapshot.copy, snapshot.origins, snapshot.newNormals,
                         snapshot.mirrors.data());
                // The census of the repaired triangles is the job's own, taken again only
                // for a model of more meshes than the one repaired. Crossings the census
                // cannot see keep the mark the report names them with.
                if (meshCount(ins) == 1)
                    ins->setNeedRepairTopoFlag(trelNeedsRepair(snapshot.left) || snapshot.open);
                else
                    trelMarkRepairNeed(*ins);
                if (snapshot.open)
                    ins->setNeedRepairTopoFlag(true);
            }
        }
        emit self->repairFinish();
        emit self->repairFinish1(instances);
        if (!cancelled)
            emit self->repairFinished(ModelInfo());
    };
    if (QThread::currentThread() == scene->thread())
        finish();
    else
        QMetaObject::invokeMethod(scene, finish, Qt::QueuedConnection);
}

void TrelModelRepair::repair()
{
    startRequest();
    m_messages.clear();
    QList<Snapshot> snapshots;
    if (!takeSelection(snapshots)) {
        finishInPlace({}, true);
        return;
    }
    bool cancelled = false;
    {
        const int count = int(snapshots.size());
        const auto handler = makeHandler(count);
        for (int k = 0; k < count && !cancelled; ++k) {
            Snapshot &snapshot = snapshots[k];
            handler->stage = k + 1;
            try {
                TrelHalfEdgeRepair engine(maxHoleEdges);
                engine.buildPickColors = false;  // fitted from the scene's own at the swap
                engine.keepCornerArrays = false; // so are the normals and picked marks
                engine.buildHalfEdges = false;   // the half-edges are built at the swap
                engine.sharedHalfEdges = std::move(snapshot.halfEdges);
                const TrelHalfEdgeRepair::Outcome outcome
                    = engine.run(*snapshot.copy, handler.get(), &m_cancel);
                cancelled = outcome.cancelled();
                if (!outcome.ok()) {
                    if (!cancelled) {
                        snapshot.readable = false;
                        m_messages << snapshot.name + QStringLiteral(": ") + outcome.message;
                        qWarning().noquote() << "TrelModelRepair:" << m_messages.last();
                    }
                    continue;
                }
                if (outcome.finish.refused) {
                    // Its triangles do not join into a surface: the model stays as it was.
                    snapshot.readable = false;
                    m_messages << snapshot.name + QStringLiteral(": ")
                                      + tr("This model cannot be closed: its triangles do not "
                                           "join into a surface.");
                    continue;
                }
                if (snapshot.corners > 0 && snapshot.copy->getIndexArray()
                    && snapshot.copy->getIndexArray()->isEmpty()) {
                    // Nothing would be left of the model: it stays as it was.
                    snapshot.readable = false;
                    m_messages << snapshot.name + QStringLiteral(": ")
                                      + tr("Nothing of this model would be left: none of its "
                                           "triangles has an area.");
                    continue;
                }
                if (outcome.open)
                    m_messages << snapshot.name + QStringLiteral(": ")
                                      + leftOpenText(outcome.left, outcome.holesLeftOpen);
                snapshot.copy->correctVertexArray();
                snapshot.open = outcome.open;
                snapshot.left = outcome.left;
                // On a large model the last stage looked for crossings only near what it
                // changed; the mark asks of the whole surface, as it does after every tool.
                if (!outcome.open && !outcome.finish.searchedWhole && snapshot.left.clean()) {
                    const TrelCrossingSearch crossings = trelFindCrossings(*snapshot.copy);
                    snapshot.left.selfIntersections = crossings.pairs;
                    snapshot.left.selfIntersectionPlaces = crossings.places;
                    if (crossings.pairs > 0)
                        m_messages
                            << snapshot.name + QStringLiteral(": ")
                                   + tr("still crosses itself: %1").arg(snapshot.left.describe());
                }
                snapshot.origins = std::move(engine.origins);
                snapshot.mirrors
                    = QSharedPointer<std::vector<std::uint32_t>>::create(std::move(engine.mirrors));
                snapshot.newNormals = newNormalsOf(*snapshot.copy, snapshot.origins);
                snapshot.repaired = true;
            } catch (const std::bad_alloc &) {
                m_messages << snapshot.name + QStringLiteral(": ")
                                  + tr("Not enough memory to repair this model.");
            } catch (const std::exception &e) {
                m_messages << snapshot.name + QStringLiteral(": ")
                                  + tr("Repair failed: %1").arg(QString::fromLocal8Bit(e.what()));
            }
        }
        handler->update(1.0f);
    }
    // The scene's half-edges are no longer read (a job cancelled early never took them).
    for (Snapshot &snapshot : snapshots)
        snapshot.halfEdges.reset();
    finishInPlace(snapshots, cancelled || m_cancel.load());
}

QString TrelModelRepair::leftOpenText(const TrelMeshOpenings &left, int holesBeyondCap)
{
    QString text = tr("left open: ");
    const QString what = left.describe();
    // Half-edges without a partner where the triangles themselves show nothing (a
    // stale topology) still keep the model from counting as repaired.
    text += what.isEmpty() ? tr("edges without a partner") : what;
    if (holesBeyondCap > 0)
        text += QStringLiteral("; ")
                + tr("%n hole(s) longer than %1 edges are not filled by this repair; the "
                     "repair of loaded models may close them",
                     nullptr, holesBeyondCap)
                      .arg(maxHoleEdges);
    return text;
}

TrelModelRepair::HandOver TrelModelRepair::repairByHalfEdges(TrelModelData &mesh,
                                                             TrelProgressHandler *handler)
{
    try {
        TrelHalfEdgeRepair engine(maxHoleEdges);
        const qsizetype given = mesh.getIndexArray() ? mesh.getIndexArray()->size() : 0;
        TrelMeshPreparation::rebuildArrays(mesh);
        const TrelHalfEdgeRepair::Outcome outcome = engine.run(mesh, handler, &m_cancel);
        if (outcome.cancelled())
            return HandOver::Cancelled;
        const qsizetype left = mesh.getIndexArray() ? mesh.getIndexArray()->size() : 0;
        if (outcome.ok() && !outcome.finish.refused && !outcome.open && outcome.left.clean()
            && (left > 0 || given == 0))
            return HandOver::Clean;
    } catch (const std::exception &e) {
        qWarning() << "TrelModelRepair: the half-edge road failed:" << e.what();
    }
    return HandOver::NotClean;
}

void TrelModelRepair::CGALrepair()
{
    startRequest();
    m_messages.clear();
    m_jobRecord._leftOpen.clear();
    if (m_cancel.load())
        return;
    QStringList repairedPaths;
    {
        const int count = int(m_jobRecord._instanceItems.size());
        const auto handler = makeHandler(count);
        for (TrelInstanceItem &item : m_jobRecord._instanceItems) {
            if (m_cancel.load())
                return;
            handler->stage = int(repairedPaths.size()) + 1;
            TrelModelData *mesh = meshOf(item._instance.data());
            if (!mesh) {
                item._closed = false;
                m_jobRecord._leftOpen
                    << item._name + QStringLiteral(": ") + tr("no mesh to repair");
                continue;
            }
            // One file loaded twice shares its repair with the first copy only.
            if (repairedPaths.contains(item._name)) {
                if (!item._closed)
                    m_jobRecord._leftOpen << item._name + QStringLiteral(": ")
                                                 + tr("repaired only in its first copy");
                continue;
            }
            repairedPaths << item._name;
            TrelSoupRepairOptions options;
            options.cancel = &m_cancel;
            options.progress = [&handler](float f) { handler->updateProgress(f); };
            options.welded = true; // the loader's models
            // The triangles as loaded, for the half-edge road should the soup's not end
            // clean; shared with the mesh's lists until the soup repair writes them.
            const QSharedPointer<TrelModelData> loaded = loadedTriangles(*mesh);
            TrelSoupRepairResult result;
            try {
                result = trelRepairSoup(*mesh, options);
            } catch (...) {
                static_cast<TrelOutcome &>(result) = trelCgalFailed();
            }
            if (result.cancelled())
                return;
            const bool soupClean = result.ok() && result.closed && result.left.clean();
            if (!soupClean && loaded) {
                const HandOver handOver = repairByHalfEdges(*loaded, handler.get());
                if (handOver == HandOver::Cancelled)
                    return;
                if (handOver == HandOver::Clean) {
                    adoptTriangles(*mesh, *loaded);
                    item._closed = true;
                    mesh->correctVertexArray();
                    continue;
                }
            }
            if (!result.ok()) {
                item._closed = false;
                m_messages << item._name + QStringLiteral(": ") + result.message;
                m_jobRecord._leftOpen << m_messages.last();
                qWarning().noquote() << "TrelModelRepair:" << m_messages.last();
                continue;
            }
            item._closed = soupClean;
            if (!item._closed) {
                m_messages << item._name + QStringLiteral(": ") + leftOpenText(result.left);
                m_jobRecord._leftOpen << m_messages.last();
            }
            mesh->correctVertexArray();
        }
        handler->update(1.0f);
    }
    m_jobRecord._sceneFlag = m_incomingSceneFlag;
    emit repairFinished(m_jobRecord);
}

#include "moc_TrelModelRepair.cpp"
