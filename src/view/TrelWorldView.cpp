/*
 * Builds the scene tree of the build tray, ties it to the shared model and support managers, and
 * draws it. The constructor links the nodes held in the private data behind _d and registers
 * callbacks, and the destructor takes those callbacks back before the tree goes. A 25 ms timer
 * advances a running animation through the update visitor, and paintGL then walks the same tree
 * with the render visitor. A change of printer or mini tray goes through resetDeviceType, which
 * sets build volume, tray and camera together. Once OpenGL setup has failed, painting stays off.
 */
#include "view/TrelWorldView.h"

#include "labels/TrelText3dModelInstance.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"

#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "render/TrelBillBoard.h"
#include "render/TrelBox.h"
#include "render/TrelBuildArea.h"
#include "render/TrelDragRect.h"
#include "render/TrelPickingFramebuffer.h"
#include "render/TrelRenderSceneVistor.h"
#include "render/TrelSceneNode.h"
#include "render/TrelViewTrayIndicator.h"
#include "render/TrelViewUpdaters.h"
#include "scene/Singleton.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/Texture2D.h"
#include "scenegraph/TrelAnimationManager.h"
#include "scenegraph/TrelCameraTransition.h"
#include "scenegraph/TrelHemispheroidIndicator.h"
#include "scenegraph/TrelMatrixUtils.h"
#include "scenegraph/TrelNormalIndicator.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"
#include "scenegraph/TrelUpdateVisitor.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "scenegraph/UpdateTrelWorldViewTransfrom.h"
#include "support/TrelSupportManager.h"
#include "view/TrelDragPolygon.h"
#include "view/TrelPointIndicator.h"
#include "view/TrelTrackBall.h"
#include "view/TrelViewCamera.h"
#include "view/TrelWorldViewPrivate.h"
#include "view/TrelWorldViewTray.h"

#include <QDebug>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>

// These are references to the integers of TrelBuildArea, not copies, so both names always read the
// same value. Mind the axes: _build_area_height is the depth of the tray, and the vertical size is
// _build_area_z.
int &TrelWorldView::_build_area_width = TrelBuildArea::width;
int &TrelWorldView::_build_area_height = TrelBuildArea::depth;
int &TrelWorldView::_build_area_z = TrelBuildArea::height;
QSharedPointer<Texture2D> TrelWorldView::_texCircle;

// C++ initialises members in the order of their declaration, not of this list. The updaters and
// the collisioner receive raw pointers to _trackBall, _trackBallTransform, _tray, _boundingBox and
// _camera, so those members must be declared ahead of them.
TrelWorldViewPrivate::TrelWorldViewPrivate()
    : _sceneNode(QSharedPointer<TrelSceneNode>::create())
    , _root(QSharedPointer<TrelGroup>::create())
    , _digHoleNode(QSharedPointer<TrelSceneNode>::create())
    , _camera(QSharedPointer<TrelWorldViewTransfrom>::create())
    , _trackBallTransform(QSharedPointer<TrelPositionAttitudeTransfrom>::create())
    , _normalIndicatorTransform(QSharedPointer<TrelPositionAttitudeTransfrom>::create())
    , _pointIndicatorTransform(QSharedPointer<TrelPositionAttitudeTransfrom>::create())
    , _hemispheroidIndicatorTransform(QSharedPointer<TrelPositionAttitudeTransfrom>::create())
    , _tray(QSharedPointer<TrelWorldViewTray>::create())
    , _trayIndicator(QSharedPointer<TrelViewTrayIndicator>::create())
    , _normalIndicator(QSharedPointer<TrelNormalIndicator>::create())
    , _pointIndicator(QSharedPointer<TrelPointIndicator>::create())
    , _hemispheroidIndicator(QSharedPointer<TrelHemispheroidIndicator>::create())
    , _boundingBox(QSharedPointer<TrelBox>::create())
    , _moveIndicator(QSharedPointer<TrelBillBoard>::create())
    , _scaleIndicator(QSharedPointer<TrelBillBoard>::create())
    , _dragRect(QSharedPointer<TrelDragRect>::create())
    , _dragPolygon(QSharedPointer<TrelDragPolygon>::create(false))
    , _lensPolygon(QSharedPointer<TrelDragPolygon>::create(true))
    , _trackBall(QSharedPointer<TrelTrackBall>::create())
    , _threeViewNode(QSharedPointer<TrelGroup>::create())
    , _trackBallUpdater(
          QSharedPointer<TrackBallUpdater>::create(_trackBall.data(), _trackBallTransform.data()))
    , _trayCollisioner(QSharedPointer<TrelWorldViewTrayCollisioner>::create(_tray.data()))
    , _boundingBoxUpdater(QSharedPointer<TrelDrawBoundingBoxUpdater>::create(_boundingBox.data()))
    , _rotateCenterUpdater(QSharedPointer<TrelViewRotateCenterUpdater>::create(_camera.data()))
    , _renderVisitor(QSharedPointer<TrelRenderSceneVistor>::create())
    , _updateVisitor(QSharedPointer<TrelUpdateVisitor>::create())
    , _hoveredInstanceStateSet(QSharedPointer<TrelStateSet>::create())
    , _hoveredSupportInstanceStateSet(QSharedPointer<TrelStateSet>::create())
    , _tempSupportInstanceStateSet(QSharedPointer<TrelStateSet>::create())
    , _instanceManager(TrelModelInstanceManager::getInstance())
    , _supportManager(TrelSupportManager::getInstance())
    , _gumLineManager(QSharedPointer<TrelGumLineManager>::create())
    , _animationManager(QSharedPointer<BasicAnimationManager>::create())
    , _text3d(QSharedPointer<TrelText3dModelInstance>::create())
{
    _text3d->setModelInstanceManager(_instanceManager);
    _trackBall->setNumSegments(100).setRadius(25.0f).build();
    _moveIndicator->setImage(QImage(QStringLiteral(":/image/move_indicator.png")));
    _moveIndicator->setHoveredImage(QImage(QStringLiteral(":/image/move_indicator_hovered.png")));
    _moveIndicator->setRadius(6.0f);
    _scaleIndicator->setImage(QImage(QStringLiteral(":/image/scale_indicator.png")));
    _scaleIndicator->setHoveredImage(QImage(QStringLiteral(":/image/scale_indicator_hovered.png")));
    _scaleIndicator->setRadius(5.5f);
    _moveIndicator->setDefaultState();
    _scaleIndicator->setDefaultState();
    _trackBallUpdater->setTranslateIndicator(_moveIndicator.data());
    _trackBallUpdater->setScaleIndicator(_scaleIndicator.data());

    // The managers are shared and get raw pointers to objects owned here. A listener registered in
    // this block needs its counterpart in the destructor, or the manager would be left calling a
    // deleted object.
    _instanceManager->setInstanceContainerNode(_sceneNode);
    _instanceManager->registerAllBoundingBoxChangedListener(_trayCollisioner.data());
    _instanceManager->registerSelectedBoundingBoxChangedListener(_boundingBoxUpdater.data());
    _instanceManager->registerSelectedBoundingBoxChangedListener(_rotateCenterUpdater.data());
    _supportManager->setSupportContainerNode(_sceneNode);
    _instanceManager->setSelectedModelChangedDelegate(_supportManager);
    _gumLineManager->setContainerNode(_sceneNode);
    TrelBoolOperationHelper::GetInstance()->setPreviewContainer(_digHoleNode);
}

TrelWorldViewPrivate::~TrelWorldViewPrivate()
{
    // The listeners are withdrawn in the destructor's body because the members, and with them the
    // updaters, are destroyed right after it.
    _instanceManager->unregisterAllBoundingBoxChangedListener(_trayCollisioner.data());
    _instanceManager->unregisterSelectedBoundingBoxChangedListener(_boundingBoxUpdater.data());
    _instanceManager->unregisterSelectedBoundingBoxChangedListener(_rotateCenterUpdater.data());
    // The container is cleared only while it is still this view's node, so a container that
    // someone else has set in the meantime stays in place.
    if (_instanceManager->getInstanceContainerNode() == _sceneNode)
        _instanceManager->setInstanceContainerNode({});
    _instanceManager->setSelectedModelChangedDelegate(nullptr);
    // The managers outlive the view; the tree and its GL state go with it.
    _supportManager->setSupportContainerNode({});
}

TrelWorldView::TrelWorldView(QWidget *parent)
    : QOpenGLWidget(parent)
    , _d(new TrelWorldViewPrivate)
    , _fontClickState(new QPoint(0, 0))
    , _referencePoints(new QList<QVector3D>)
    , _chainOptions(new QList<bool>)
    , _offFormat(new TrelModelDataToOffFormat)
{
    // The key handlers work only while the view has the keyboard focus, which it takes on a click
    // and not by tabbing.
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, Qt sends move events only while a button is held, and the hover handling
    // would see nothing.
    setMouseTracking(true);
    // This runs before the tree is linked. That works because the tray and camera nodes it sets up
    // already exist in _d; it does not need them to have a parent.
    resetDeviceType();
    _d->_requestDrawCallBack = QSharedPointer<WorldViewDrawCallBack>::create(this);
    _d->_elapsedTimer.start();
    // The two handles mirror each other about the y axis. Each centre lies about 36.8 from the
    // local origin (the root of 26² + 26²), against the track ball's radius of 25.
    _d->_moveIndicator->setLocalPosition(QVector3D(-26, 26, 0));
    _d->_scaleIndicator->setLocalPosition(QVector3D(26, 26, 0));

    // The scene tree; later tools take their child places as they arrive.
    TrelWorldViewPrivate &d = *_d;
    // What hangs under _camera takes the camera node's transform and so follows zoom, turn and
    // pan. _dragRect and _dragPolygon hang directly from _root and keep clear of it, while
    // _lensPolygon moves with the scene.
    d._root->addChild(d._camera);
    d._camera->addChild(d._sceneNode);
    d._camera->addChild(d._boundingBox);
    d._camera->addChild(d._tray);
    d._camera->addChild(d._trayIndicator);
    // An indicator with a transform node of its own is placed by changing that transform; its
    // geometry stays as built.
    d._pointIndicatorTransform->addChild(d._pointIndicator);
    d._camera->addChild(d._pointIndicatorTransform);
    d._camera->addChild(d._digHoleNode);
    d._camera->addChild(TrelBoolOperationHelper::GetInstance()->cutterNode());
    // The split helper is made here on first use, on the GUI thread, before any thread
    // could reach for it.
    TrelModeSpliteHelper *splitHelper = TrelModeSpliteHelper::GetInstance();
    d._camera->addChild(splitHelper->previewNode());
    d._trackBallTransform->addChild(d._trackBall);
    d._camera->addChild(d._trackBallTransform);
    d._normalIndicatorTransform->addChild(d._normalIndicator);
    d._camera->addChild(d._normalIndicatorTransform);
    d._hemispheroidIndicatorTransform->addChild(d._hemispheroidIndicator);
    d._camera->addChild(d._hemispheroidIndicatorTransform);
    d._camera->addChild(d._moveIndicator);
    d._camera->addChild(d._scaleIndicator);
    d._root->addChild(d._dragRect);
    d._root->addChild(d._dragPolygon);
    d._camera->addChild(d._lensPolygon);
    d._root->setUpdateCallback(d._animationManager);
    d._camera->setUpdateCallback(QSharedPointer<UpdateTrelWorldViewTransfrom>::create(
        TrelCameraTransition::targetName(), this));

    // The registrations with raw pointers from here on have to be undone by hand in the
    // destructor. The Qt connections that have this view as receiver need no such step, since Qt
    // drops them when the view is destroyed.
    TrelPrinterTypeMgr::getInstance()->registerUpdater(this);
    d._instanceManager->setRequestDrawCallBack(d._requestDrawCallBack.data());
    d._instanceManager->setOnSelectedListener(d._trackBallUpdater.data());
    d._supportManager->setRequestDrawCallBack(d._requestDrawCallBack.data());
    connect(d._supportManager, &TrelSupportManager::sig_supportChanged, d._instanceManager,
            &TrelModelInstanceManager::onSupportChanged);
    // Pieces taken out by Delete or undo may go with their command.
    connect(d._supportManager, &TrelSupportManager::sig_supportChanged, this,
            &TrelWorldView::forgetGoneSupports);
    connect(d._supportManager, &TrelSupportManager::sig_supportEditModeChanged, this,
            &TrelWorldView::onSupportEditModeChanged);
    connect(d._instanceManager, &TrelModelInstanceManager::hasSelectedInstanceNow, this,
            &TrelWorldView::hasSelectedInstance);
    // The same signal is also passed on unchanged to users of the view; here only its first flag
    // matters, to show or hide the gizmo.
    connect(d._instanceManager, &TrelModelInstanceManager::hasSelectedInstanceNow, this,
            [this](bool hasSelected, bool) { onSelectionChanged(hasSelected); });
    connect(TrelModeSpliteHelper::GetInstance(), &TrelModeSpliteHelper::sig_update, this,
            &TrelWorldView::needUpdate);
    connect(TrelBoolOperationHelper::GetInstance(), &TrelBoolOperationHelper::sig_update, this,
            &TrelWorldView::needUpdate);
    // The timer is a child of the view and is deleted with it. At 25 ms it ticks about 40 times a
    // second.
    d._tickTimer = new QTimer(this);
    connect(d._tickTimer, &QTimer::timeout, this, &TrelWorldView::onUpdateTick);
    d._tickTimer->start(25);

    QImage logo(QStringLiteral(":/image/logwin_logo.png"));
    _texCircle = QSharedPointer<Texture2D>::create(logo);
    _texCircle->setMagnificationFilter(QOpenGLTexture::Linear);
    _texCircle->setMinificationFilter(QOpenGLTexture::LinearMipMapLinear);
    // Clamping keeps linear filtering at the border from blending in texels of the opposite edge.
    _texCircle->setWrapMode(QOpenGLTexture::DirectionS, QOpenGLTexture::ClampToEdge);
    _texCircle->setWrapMode(QOpenGLTexture::DirectionT, QOpenGLTexture::ClampToEdge);
    _texCircle->setMaximumAnisotropy(16.0f);
}

TrelWorldView::~TrelWorldView()
{
    // The view is first unhooked from the shared managers, so that none of them calls into it
    // while its parts are being taken down.
    TrelPrinterTypeMgr::getInstance()->unRegisterUpdater(this);
    TrelModelInstanceManager *manager = _d->_instanceManager;
    manager->setRequestDrawCallBack(nullptr);
    manager->setOnSelectedListener(nullptr);
    _d->_supportManager->setRequestDrawCallBack(nullptr);
    // The thread exists only after a first hole fill. quit ends just its event loop, so wait
    // blocks the GUI thread until a fill in progress has returned. endSceneCalls must come before
    // that, because from then on this thread can serve nothing the worker asks of it.
    if (_holeFillThread) {
        _holeFillWorker->endSceneCalls();
        _holeFillThread->quit();
        _holeFillThread->wait();
    }
    // The context must be current while _d is deleted, since the nodes of the tree release their
    // GL objects then.
    makeCurrent();
    delete _fontClickState;
    delete _referencePoints;
    delete _chainOptions;
    delete _offFormat;
    delete _d;
    // The logo texture is made anew by each view; its GL object goes with this context.
    _texCircle.reset();
    doneCurrent();
}

TrelModelInstanceManager *TrelWorldView::getModelInstanceManager() const
{
    return _d->_instanceManager;
}

TrelSupportManager *TrelWorldView::getSupportManager() const
{
    return _d->_supportManager;
}

// The node joins the children of _camera, which is what makes its coordinates world coordinates. A
// null node is ignored.
void TrelWorldView::addOverlay(const QSharedPointer<TrelNode> &node)
{
    if (node)
        _d->_camera->addChild(node);
}

// Unlike the model and support managers, this one belongs to the view's private data, so the
// pointer must not be kept beyond the life of the view.
TrelGumLineManager *TrelWorldView::getGumLineManager() const
{
    return _d->_gumLineManager.data();
}

// An empty function brings back the elapsed timer, because onUpdateTick tests the clock at each
// tick.
void TrelWorldView::setClock(std::function<qint64()> clock)
{
    _d->_clock = std::move(clock);
}

// There are three cases. With _manipulatorMode off, the gizmo is hidden whatever the selection.
// With it on and _manipulatorShown set, ball and box follow the selection. With it on but the
// gizmo switched off, nothing changes and no repaint is asked for.
void TrelWorldView::onSelectionChanged(bool hasSelected)
{
    TrelWorldViewPrivate &d = *_d;
    if (!_manipulatorMode) {
        d._trackBall->setVisible(false);
        d._boundingBox->setVisible(false);
        setHandlesVisible(false);
        update();
    } else if (_manipulatorShown) {
        d._trackBall->setVisible(hasSelected);
        d._boundingBox->setVisible(hasSelected);
        // The test is a range over the mode numbers, so a mode numbered between Move and Scale
        // shows the handles too. Renumbering the modes would change which of them do.
        const int mode = d._operationMode;
        setHandlesVisible(hasSelected && mode >= TrelOperationMode::Move
                          && mode <= TrelOperationMode::Scale);
        update();
    }
}

// Either failure sets m_glFailed, which makes paintGL return at once, and emits errorAboutOpenGL.
// contextConstructed is emitted only after the state sets and the render visitor are ready, so its
// receivers can rely on both.
void TrelWorldView::initializeGL()
{
    if (!initializeOpenGLFunctions()) {
        qWarning() << "TrelWorldView: no OpenGL 2.1 context";
        m_glFailed = true;
        emit errorAboutOpenGL();
        return;
    }
    glClearColor(0.10196f, 0.10196f, 0.10196f, 1.0f);
    if (!buildStateSets()) {
        m_glFailed = true;
        emit errorAboutOpenGL();
        return;
    }
    _d->_renderVisitor->initFunctionsProc();
    emit contextConstructed();
}

void TrelWorldView::paintGL()
{
    if (m_glFailed)
        return;
    TrelWorldViewPrivate &d = *_d;
    glClearColor(0.10196f, 0.10196f, 0.10196f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Both matrices are computed anew for each frame. The view matrix takes no argument from the
    // view: the user's camera movement sits in the _camera node and is applied during the walk of
    // the tree.
    d._projectionMatrix = TrelViewCamera::projectionMatrix(d._frustumWidth, d._frustumHeight);
    d._viewMatrix = TrelViewCamera::viewMatrix();
    TrelRenderSceneVistor &pass = *d._renderVisitor;
    pass.reset();
    pass.pushProjectionMatrix(d._projectionMatrix);
    pass.pushModelViewMatrix(d._viewMatrix);
    pass.pushViewMatrix(d._viewMatrix);
    d._root->accept(pass);
    pass.popModelViewMatrix();
    pass.popProjectionMatrix();
    pass.ClearAllStateSet();
    // The support manager and the two handles get the window matrix with each frame, so they work
    // with the camera of the picture just drawn. A new user of this matrix should be supplied here
    // as well.
    const QMatrix4x4 mvpw = obtainWorldViewTrayMVPWMatrix();
    d._supportManager->setMatrix(mvpw);
    d._moveIndicator->setMVPWMatrix(mvpw);
    d._scaleIndicator->setMVPWMatrix(mvpw);
    // The matrix starts as the identity and receives the camera node's transform. Only its
    // rotation is used for the inverse; zoom and pan play no part.
    QMatrix4x4 camera;
    d._camera->computeLocalToWorldMatrix(camera);
    d._cameraInverseRotation = TrelViewCamera::inverseRotation(TrelMatrixUtils::getRotate(camera));
    // A paint that returns early after a GL failure is not counted.
    ++m_framesDrawn;
}

// A hidden view skips its ticks, but the clock runs on, so an animation resumes at the time
// reached by then and not where it was last seen. While no animation plays, the tick asks for no
// repaint.
void TrelWorldView::onUpdateTick()
{
    if (!isVisible())
        return;
    TrelWorldViewPrivate &d = *_d;
    const qint64 ms = d._clock ? d._clock() : d._elapsedTimer.elapsed();
    // The visitor takes seconds: a clock reading of 2500 ms becomes 2.5.
    d._simulationTime = double(ms) / 1000.0;
    if (d._currentAnimation && d._animationManager->isPlaying(d._currentAnimation.data())) {
        d._updateVisitor->setSimulationTime(d._simulationTime);
        d._root->accept(*d._updateVisitor);
        update();
    }
}

// Fits everything that depends on the printer to the type now held by the type manager. It also
// sets the camera back, so each call loses the user's current view.
void TrelWorldView::resetDeviceType()
{
    TrelWorldViewPrivate &d = *_d;
    TrelPrinterTypeMgr *types = TrelPrinterTypeMgr::getInstance();
    const QString type = types->getPrinterType();
    const QVector3D area = Singleton<TrelPrinterPropertyManager>::getInstance()
                               ->getFirstPrinterPropertyFromDefaultMemory(type)
                               .computeBuildArea();
    const TrelViewCamera::DeviceSetup setup
        = TrelViewCamera::deviceSetup(type, types->getPrinterSeries(), _miniTray, area);
    d._initialCameraDistance = setup.cameraDistance;
    d._bannerMaxDistance = setup.bannerMaxDistance;
    d._buildArea = setup.buildArea;
    // The shared build area holds whole millimetres and the cast cuts off the fraction: 143.9
    // becomes 143. The tray and _buildArea keep the exact size.
    TrelBuildArea::set(int(setup.buildArea.x()), int(setup.buildArea.y()),
                       int(setup.buildArea.z()));
    setCameraDistance(d._initialCameraDistance);
    // The stored distance is replaced too, so that one kept under the former printer is not
    // carried over to the new tray.
    d._storedCameraDistance = d._initialCameraDistance;
    d._tray->reset();
    // build closes the chain, so a further tray setting belongs before it.
    d._tray->setBuildArea(setup.buildArea)
        .setMarginX(setup.marginX)
        .setMarginY(setup.marginY)
        .setTrayInterval(setup.interval)
        .build();
    d._camera->reset();
    update();
}

// The argument is ignored and the type is read again from the type manager, which must therefore
// hold the new type before it notifies its updaters.
void TrelWorldView::updateType(const QString &)
{
    resetDeviceType();
}

// _miniTray has to be stored first, as resetDeviceType reads it. Setting the same value again
// still resets the camera.
void TrelWorldView::onSetMiniTray(int minitray)
{
    _miniTray = minitray;
    resetDeviceType();
}

void TrelWorldView::setThickness(float thickness)
{
    _d->_thickness = thickness;
}

// The flag outlasts this call: while it is false, later selection changes do not bring the gizmo
// back. setBoundingBoxShow alone leaves the flag untouched.
void TrelWorldView::setManipulator(bool shown)
{
    _manipulatorShown = shown;
    setBoundingBoxShow(shown);
}

// Takes effect at once without asking for the selection. While the gizmo is switched on, the next
// selection change sets the visibility anew.
void TrelWorldView::setBoundingBoxShow(bool show)
{
    _d->_trackBall->setVisible(show);
    _d->_boundingBox->setVisible(show);
    setHandlesVisible(show && _d->_operationMode >= TrelOperationMode::Move
                      && _d->_operationMode <= TrelOperationMode::Scale);
    update();
}

void TrelWorldView::setShowLittleTrayLine(bool show)
{
    _d->_tray->setShowLittleTray(show);
    update();
}

void TrelWorldView::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
    // A height of 0 counts as 1 to avoid a division by zero. A view of 1280 by 720 gives about
    // 1.78. The frustum is updated after this, once the new aspect is stored.
    _d->_aspect = float(w) / float(h == 0 ? 1 : h);
    updateFrustumWidthAndHeight();
}

void TrelWorldView::resizeEvent(QResizeEvent *event)
{
    // The base must see a collapse to zero width too, so that it stops composing a frame
    // it no longer has. It calls resizeGL only for a real size, so a collapsed view keeps
    // its last projection.
    QOpenGLWidget::resizeEvent(event);
}

// QObject's version returns false, so no event is held back from the watched object.
bool TrelWorldView::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}

#include "moc_TrelWorldView.cpp"
