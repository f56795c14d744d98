#include "arrange/TrelDantalModlePosSeting.h"

#include "arrange/TrelDentalLayout.h"
#include "arrange/TrelDentalOrientation.h"
#include "arrange/TrelModelInstanceFboToImgVistor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelSceneHandOff.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QDebug>
#include <QHash>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

constexpr int kTopViewSize = 100;
constexpr std::chrono::milliseconds kSnapshotPoll{50};

// A mesh of the job's own over the snapshot's arrays (shared, not copied): it uploads
// buffers of its own in the engine's context and never writes the ones the view draws.
QSharedPointer<TrelModelData> drawableCopy(const TrelModelData &mesh)
{
    auto copy = QSharedPointer<TrelModelData>::create(mesh);
    copy->setBuffersCreated(false);
    // The silhouette takes its colour from the shader; the upload still wants one a corner
    // (and one a normal), which a mesh made elsewhere than the loader may lack.
    const qsizetype corners = mesh.getIndexArray() ? mesh.getIndexArray()->size() : 0;
    if (!copy->getColorArray() || copy->getColorArray()->size() < corners)
        copy->setColorArray(
            QSharedPointer<QList<QVector4D>>::create(corners, QVector4D(1, 1, 1, 1)));
    if (!copy->getNormalArray() || copy->getNormalArray()->size() < corners)
        copy->setNormalArray(QSharedPointer<QList<QVector3D>>::create(corners, QVector3D(0, 0, 1)));
    return copy;
}

// k / n for a bar that shows the fraction rounded up to a whole percent: a hair below the
// exact value, so that 3 / 5, which is a little above 0.6 in float, still shows 60 %.
float exactFraction(int k, int n)
{
    return (float(100 * k) / float(n) - 0.001f) / 100.0f;
}

} // namespace

TrelDentalSnapshot TrelDentalSnapshot::take(const TrelModelInstanceManager &manager)
{
    TrelDentalSnapshot snapshot;
    const TrelArrangeScene scene = takeArrangeScene(manager);
    snapshot.tray = scene.tray;
    const QList<TrelModelInstance *> chosen = manager.getSelectedInstance();
    const QSet<TrelModelInstance *> selected(chosen.cbegin(), chosen.cend());
    QHash<TrelModelInstance *, qsizetype> copies;
    for (qsizetype i = 0; i < scene.models.size(); ++i)
        copies.insert(scene.models.at(i).instance, i);
    // Scene order, as the job walks the models.
    for (TrelModelInstance *instance : manager.getAllInstances()) {
        const auto it = copies.constFind(instance);
        if (it == copies.cend())
            continue;
        snapshot.models.append(scene.models.at(it.value()));
        snapshot.selected.append(selected.contains(instance));
    }
    return snapshot;
}

TrelDantalModlePosSeting::TrelDantalModlePosSeting()
    : QObject(nullptr)
    , TrelNodeVistor(TRAVERSE_NONE)
{
    retranslate();
}

TrelDantalModlePosSeting::~TrelDantalModlePosSeting() = default;

void TrelDantalModlePosSeting::retranslate()
{
    m_autoArrangeCaption = tr("Auto Arrange");
    m_arrangeCaption = tr("Arrange");
}

void TrelDantalModlePosSeting::setModel(IRotateModifyObserver *observer)
{
    m_observer = observer;
}

void TrelDantalModlePosSeting::setContext(QSharedPointer<QOpenGLContext> context)
{
    m_gl.parkContext(std::move(context));
    scheduleAdoption();
}

void TrelDantalModlePosSeting::setOffscreenSurface(QSharedPointer<QOffscreenSurface> surface)
{
    m_gl.parkSurface(std::move(surface));
    scheduleAdoption();
}

void TrelDantalModlePosSeting::scheduleAdoption()
{
    // Queued to the engine's own thread, so it runs only once a running job has returned:
    // the pair a job uses never changes under it, and the one it used does not wait for the
    // next job to be let go of.
    QMetaObject::invokeMethod(
        this, [this] { adoptPendingPair(); }, Qt::QueuedConnection);
}

void TrelDantalModlePosSeting::adoptPendingPair()
{
    m_gl.adopt();
}

void TrelDantalModlePosSeting::ModelInstance()
{
    if (auto *manager = dynamic_cast<TrelModelInstanceManager *>(m_observer))
        m_entryList = manager->getAllInstanceEntryList();
}

void TrelDantalModlePosSeting::handOverSnapshot(TrelDentalSnapshot snapshot)
{
    QMutexLocker lock(&m_handOffLock);
    m_pendingSnapshots.append(std::move(snapshot));
}

QSharedPointer<QOpenGLContext> TrelDantalModlePosSeting::heldContext() const
{
    return m_gl.heldContext();
}

QSharedPointer<QOffscreenSurface> TrelDantalModlePosSeting::heldSurface() const
{
    return m_gl.heldSurface();
}

TrelPostureMap TrelDantalModlePosSeting::lastPostures() const
{
    QMutexLocker lock(&m_handOffLock);
    return m_postures;
}

bool TrelDantalModlePosSeting::adoptPending(TrelDentalSnapshot &snapshot)
{
    adoptPendingPair();
    bool haveSnapshot = false;
    {
        QMutexLocker lock(&m_handOffLock);
        if (!m_pendingSnapshots.isEmpty()) {
            snapshot = m_pendingSnapshots.takeFirst();
            haveSnapshot = true;
        }
    }
    if (!haveSnapshot) {
        // Asked for without a copy: take one on the scene's thread.
        auto *manager = dynamic_cast<TrelModelInstanceManager *>(m_observer);
        if (manager) {
            TrelResult<TrelDentalSnapshot> taken = trelTakeFromSceneThread<TrelDentalSnapshot>(
                manager, [manager] { return TrelDentalSnapshot::take(*manager); }, nullptr,
                kSnapshotPoll);
            if (taken.ok())
                snapshot = std::move(taken.value);
        }
    }
    // Snapshot tray, read on the GUI thread for this job: a printer changed since the engine
    // was made is the one laid out for.
    m_buildWidth = float(snapshot.tray.width());
    m_buildDepth = float(snapshot.tray.height());
    const QSharedPointer<QOffscreenSurface> surface = m_gl.surface();
    return m_gl.context() && surface && surface->isValid();
}

QImage TrelDantalModlePosSeting::renderTopView(const TrelArrangeModel &model, float far)
{
    // Adopted between jobs on this thread only, so the pair stays for the whole render.
    const QSharedPointer<QOpenGLContext> context = m_gl.context();
    const QSharedPointer<QOffscreenSurface> surface = m_gl.surface();
    if (!context || !surface || !model.mesh || !context->makeCurrent(surface.data()))
        return QImage();
    m_renderCount.fetch_add(1);
    const TrelBoundingBoxf box = model.boundingBox();
    const QVector3D centre = box.valid() ? box.center() : model.position;
    const float height = box.valid() ? box.zMax() - box.zMin() : 0.0f;
    m_cameraTarget = centre;
    m_cameraEye = QVector3D(centre.x(), centre.y(), centre.z() + height);
    QMatrix4x4 view;
    view.lookAt(m_cameraEye, m_cameraTarget, QVector3D(0.0f, 1.0f, 0.0f));
    QMatrix4x4 projection;
    projection.ortho(-50.0f, 50.0f, -50.0f, 50.0f, 0.001f, far);

    QImage image;
    {
        QOpenGLFramebufferObject fbo(kTopViewSize, kTopViewSize, QOpenGLFramebufferObject::Depth);
        fbo.bind();
        QOpenGLFunctions *gl = context->functions();
        gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl->glViewport(0, 0, kTopViewSize, kTopViewSize);
        gl->glEnable(GL_DEPTH_TEST);
        TrelModelInstanceFboToImgVistor visitor;
        visitor.setViewMatrix(view);
        visitor.setProjectionMatrix(projection);
        visitor.setModelMatrix(model.localToWorld());
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        QSharedPointer<TrelModelData> mesh = drawableCopy(*model.mesh);
        visitor.apply(*mesh);
        image = fbo.toImage(true);
        fbo.release();
        gl->glClearColor(0.941f, 0.949f, 0.961f, 1.0f);
        // The copy's buffers go here, with their context current.
        mesh.reset();
    }
    context->doneCurrent();
    return image;
}

QImage TrelDantalModlePosSeting::SaveIMG(const TrelArrangeModel &model)
{
    const QImage image = renderTopView(model, 400.0f);
    return image.isNull() ? image : TrelDentalImage::toGray(image);
}

void TrelDantalModlePosSeting::classify(const TrelArrangeModel &model, int)
{
    const QImage image = renderTopView(model, 300.0f);
    QImage grey = TrelDentalImage::toGray(
        image.isNull() ? QImage()
                       : image.scaled(int(image.width() * 0.64), int(image.height() * 0.64),
                                      Qt::IgnoreAspectRatio, Qt::FastTransformation));
    TrelDentalImage::dilate(grey);
    TrelDentalImage::thin(grey);
    TrelDentalImage::parsePrintType(grey, m_state);
}

QVector3D TrelDantalModlePosSeting::parseCtypeModelDirection(const TrelArrangeModel &model)
{
    const QImage image = renderTopView(model, 300.0f);
    if (image.isNull())
        return QVector3D();
    QImage grey = TrelDentalImage::toGray(image);
    TrelDentalImage::dilate(grey);
    return TrelDentalImage::boneLineDirection(grey);
}

void TrelDantalModlePosSeting::parseBottom3(TrelArrangeModel &model)
{
    TrelDentalOrientation::parseBottom3(model, m_boxSeed, &m_boxCache);
}

void TrelDantalModlePosSeting::BoundingBoxMinWidth(TrelArrangeModel &model)
{
    TrelDentalOrientation::boundingBoxMinWidth(
        model, [this](const TrelArrangeModel &m) { return SaveIMG(m); });
}

void TrelDantalModlePosSeting::BoundingBoxMinArea(TrelArrangeModel &model, int a)
{
    TrelDentalOrientation::boundingBoxMinArea(model, a);
}

void TrelDantalModlePosSeting::publish(const TrelPostureMap &postures)
{
    {
        QMutexLocker lock(&m_handOffLock);
        m_postures = postures;
    }
    emit sig_posturesReady(postures);
}

void TrelDantalModlePosSeting::finishRotate(const TrelPostureMap &postures)
{
    publish(postures);
    emit sig_finishRotateModel();
}

bool TrelDantalModlePosSeting::turnsArch(float angle)
{
    return !(angle > -10.0f && angle < 10.0f);
}

void TrelDantalModlePosSeting::RenderAndParseDentalModle(TrelArrangeModel &model, int index,
                                                         int type)
{
    // The supports are removed once, on the GUI thread, with the result.
    parseBottom3(model);
    classify(model, index);
    if (m_state.currentType != OtherModel)
        return;
    const QVector3D clockwise(0.0f, -1.0f, 0.0f);
    BoundingBoxMinWidth(model);
    if (type != 0) {
        BoundingBoxMinWidth(model);
        TrelDentalOrientation::turnAboutZ(model, clockwise);
    }
    if (TrelDentalOrientation::yExtent(model) > m_buildDepth / 2.0f) {
        BoundingBoxMinWidth(model);
        TrelDentalOrientation::turnAboutZ(model, clockwise);
    }
}

QList<TrelArrangeModel> TrelDantalModlePosSeting::takenModels(const TrelDentalSnapshot &snapshot)
{
    // The arches the user picked out of a tray that holds other work: only they are laid
    // out, and whatever else stands there stays where it is.
    QList<TrelArrangeModel> chosen;
    for (qsizetype i = 0; i < snapshot.models.size(); ++i)
        if (snapshot.selected.value(i))
            chosen.append(snapshot.models.at(i));
    return chosen.isEmpty() ? snapshot.models : chosen;
}

void TrelDantalModlePosSeting::DentalModleLayoutType(int type, float value)
{
    TrelDentalSnapshot snapshot;
    const bool haveContext = adoptPending(snapshot);
    TrelDefaltProgressHandler handler;
    handler.setCloseBtnshow(false);
    handler.info = m_arrangeCaption;
    handler.update(exactFraction(1, 5));
    // Without a context nothing can be classified: the scene stays as it is.
    if (!haveContext) {
        handler.update(1.0f);
        emit sig_finishArrangment(true);
        return;
    }
    m_typeList.clear();
    m_state.archCount = m_state.fewEndsCount = m_state.manyEndsCount = 0;
    handler.update(exactFraction(2, 5));
    QList<TrelArrangeModel> models = takenModels(snapshot);
    for (int i = 0; i < models.size(); ++i) {
        TrelArrangeModel &model = models[i];
        model.attitude = QQuaternion();
        RenderAndParseDentalModle(model, i, type);
        m_typeList.append(m_state.currentType);
        if (m_state.currentType == CtypeModel) {
            TrelDentalOrientation::drop(model);
            if (turnsArch(m_state.turnAngle))
                model.attitude = QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, m_state.turnAngle)
                                 * model.attitude;
        }
    }
    handler.update(exactFraction(3, 5));
    if (type != 0) {
        const TrelDentalLayout::Layoutstyle style = TrelDentalLayout::calcTotalThick(
            models, m_buildWidth, m_buildDepth, m_totalThickness);
        TrelDentalLayout::DentalModleLayoutStand(models, m_typeList, style, value, m_totalThickness,
                                                 m_buildWidth, m_buildDepth);
    } else {
        const TrelDentalLayout::SortedPairs sorted
            = TrelDentalLayout::DentalModleCtypeSort(models, m_typeList, m_state);
        m_sortedPairs = sorted;
        if (m_state.archCount >= 1 && m_state.fewEndsCount == 0 && m_state.manyEndsCount == 0)
            TrelDentalLayout::CalcDentalCModleLayPos(models, sorted, m_buildWidth, m_buildDepth);
        else if (m_state.archCount == 0)
            TrelDentalLayout::nestFlat(models, m_buildWidth, m_buildDepth);
        else
            TrelDentalLayout::CalcDentalMixModleLayPos(models, sorted, m_state.archCount,
                                                       m_buildWidth, m_buildDepth);
    }
    handler.update(exactFraction(4, 5));
    TrelPostureMap postures;
    for (const TrelArrangeModel &model : std::as_const(models))
        postures.insert(model.instance, {model.position, model.attitude});
    handler.update(1.0f);
    publish(postures);
    emit sig_finishArrangment(true);
}

void TrelDantalModlePosSeting::rotateModelByModelType(float angle)
{
    TrelDentalSnapshot snapshot;
    // Without a context the tilt cannot be found: nothing changes, but the work-flow
    // still hears that the job ended.
    if (!adoptPending(snapshot)) {
        // No poses at all, so not even the supports go.
        emit sig_finishRotateModel();
        return;
    }
    QList<int> chosen;
    for (int i = 0; i < snapshot.models.size(); ++i)
        if (snapshot.selected.value(i))
            chosen.append(i);
    TrelPostureMap postures;
    if (chosen.isEmpty()) {
        // The supports are gone all the same; the work-flow bar must come back.
        finishRotate(postures);
        return;
    }
    TrelDefaltProgressHandler handler;
    handler.setCloseBtnshow(false);
    handler.info = m_autoArrangeCaption;
    handler.stage = 1;
    handler.stageCount = 1;
    const int steps = std::max(int(chosen.size()), 5);
    const auto direction
        = [this](const TrelArrangeModel &m) { return parseCtypeModelDirection(m); };
    for (int k = 0; k < chosen.size(); ++k) {
        TrelArrangeModel &model = snapshot.models[chosen.at(k)];
        if (TrelDentalOrientation::orientFlat(model, angle, direction, m_boxSeed, &m_boxCache))
            postures.insert(model.instance, {model.position, model.attitude});
        handler.update(exactFraction(k + 1, steps));
    }
    finishRotate(postures);
    handler.update(1.0f);
}

#include "moc_TrelDantalModlePosSeting.cpp"
