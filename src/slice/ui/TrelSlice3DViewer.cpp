/*
 * Draws the slice preview in OpenGL as a small scene graph: a root, a camera node, then the tray
 * and a clip node that holds the layer stack, the current layer, the models and the supports.
 * Callers fill these groups and set the clip plane, and paintGL walks the graph with the render
 * visitor. Wheel, resize and printer setup share one camera distance and recompute the frustum
 * size from it, which paintGL turns into the projection. Nothing is painted until initializeGL has
 * succeeded.
 */
#include "slice/ui/TrelSlice3DViewer.h"

#include "meshlib/TrelTessellator.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "printer/TrelViewSettingsUtils.h"
#include "render/TrelClipNode.h"
#include "render/TrelEffect.h"
#include "render/TrelRenderSceneVistor.h"
#include "render/TrelShaderStates.h"
#include "scene/Singleton.h"
#include "scene/TrelColorSetting.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelProgram.h"
#include "scenegraph/TrelSliceLayer.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/TrelTriangleCollectors.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "scenegraph/TriangleFunctor.h"
#include "scenegraph/Uniform.h"
#include "slice/ui/TrelGreyTexture.h"
#include "support/TrelSupportInstance.h"
#include "view/TrelViewCamera.h"
#include "view/TrelWorldViewTray.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMouseEvent>
#include <QOpenGLShaderProgram>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QVector4D kCurrentLayerColor(0.1f, 0.9f, 0.9f, 1.0f);
const QVector4D kLayerFallbackColor(0.0f, 163.0f / 255.0f, 164.0f / 255.0f, 1.0f);

QSharedPointer<QOpenGLShaderProgram> makeProgram(const char *vertex, const char *fragment)
{
    return TrelShaderStates::makeProgram("TrelSlice3DViewer", vertex, fragment);
}

using TrelShaderStates::addUniform;

using TrelShaderStates::setProgram;

// Layer pictures go up as one grey channel, a quarter of RGBA's memory.
void setGreyPicture(TrelSliceLayer &layer, const QImage &picture)
{
    // Unit 0 is the one the "texture" uniform names in installStateSets, so the two must change
    // together.
    layer.getOrCreateStateSet()->setTextureAttribute(
        0, QSharedPointer<TrelGreyTexture>::create(picture));
}

} // namespace

TrelSlice3DViewer::TrelSlice3DViewer(QWidget *parent)
    : QOpenGLWidget(parent)
    , m_tessellator(std::make_unique<TrelTessellator>())
    , m_renderVisitor(QSharedPointer<TrelRenderSceneVistor>::create())
    , m_root(QSharedPointer<TrelGroup>::create())
    , m_camera(QSharedPointer<TrelWorldViewTransfrom>::create())
    , m_tray(QSharedPointer<TrelWorldViewTray>::create())
    , m_clipNode(QSharedPointer<TrelClipNode>::create())
    , m_modelGroup(QSharedPointer<TrelGroup>::create())
    , m_supportGroup(QSharedPointer<TrelGroup>::create())
    , m_stackNode(QSharedPointer<TrelOutline>::create())
    , m_currentLayerNode(QSharedPointer<TrelOutline>::create())
    , m_currentLayer(QSharedPointer<TrelSliceLayer>::create())
{
    // The tray hangs beside the clip node, not under it, so cutting the models and supports leaves
    // it whole.
    m_root->addChild(m_camera);
    m_camera->addChild(m_tray);
    m_camera->addChild(m_clipNode);
    m_clipNode->addChild(m_stackNode);
    m_clipNode->addChild(m_currentLayerNode);
    m_clipNode->addChild(m_modelGroup);
    m_clipNode->addChild(m_supportGroup);
    m_currentLayerNode->addChild(m_currentLayer);
    for (TrelOutline *outline : {m_stackNode.data(), m_currentLayerNode.data()}) {
        outline->setColor(QVector4D(0.4f, 1.0f, 0.4f, 1.0f));
        outline->setWidth(2.0f);
    }
    // The current layer draws nothing until a layer is shown.
    m_currentLayer->setVisiable(false);
    m_stackHeight = 1.0f;
    // A height of 0 would divide by zero; the default aspect of 1 then stays until resizeGL
    // supplies a real one.
    if (height() > 0)
        m_aspect = float(width()) / float(height());
    // With PartialUpdate Qt keeps the framebuffer's contents between frames, so paintGL has to
    // clear them itself.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // Tracking delivers moves with no button down, which keeps m_lastPos under the cursor for
    // wheelEvent to zoom about.
    setMouseTracking(true);
}

TrelSlice3DViewer::~TrelSlice3DViewer()
{
    // The sliced instances are the scene's; unlink them from the groups here.
    resetSliceInstAndSupports();
    // GL objects can be freed only while their context is current. m_stackMap shares its layers
    // with m_stackNode, so both must let go here before a layer is really destroyed.
    makeCurrent();
    m_stackMap.clear();
    m_root.reset();
    m_stackNode.reset();
    m_currentLayerNode.reset();
    m_currentLayer.reset();
    m_tray.reset();
    m_clipNode.reset();
    m_camera.reset();
    m_renderVisitor.reset();
    doneCurrent();
}

float TrelSlice3DViewer::cameraDistanceGammaFilter(float distance)
{
    return TrelViewCamera::gammaFilter(distance);
}

// The height follows from the distance and the width from the height: if the filter gives 200 and
// the aspect is 1.5, the width is 300. Call it after a change to either m_distance or m_aspect.
void TrelSlice3DViewer::updateFrustumWidthAndHeight()
{
    m_frustumHeight = cameraDistanceGammaFilter(m_distance);
    m_frustumWidth = m_aspect * m_frustumHeight;
}

// Runs at the start of each frame, so code that changes the frustum size need not rebuild the
// matrices. The user's turning and panning are kept in the m_camera node, not in m_view.
void TrelSlice3DViewer::manipulateCamera()
{
    m_projection = TrelViewCamera::projectionMatrix(m_frustumWidth, m_frustumHeight);
    m_view = TrelViewCamera::viewMatrix();
}

// Sets the previous distance too, so the next wheel step corrects its zoom from here and not from
// an older distance. It asks for no repaint.
void TrelSlice3DViewer::setCameraDistance(float distance)
{
    m_distance = distance;
    m_previousDistance = distance;
    updateFrustumWidthAndHeight();
}

// Looks the printer type up at each call, so layers built after a change of type take the new area
// while those already built keep theirs.
QVector3D TrelSlice3DViewer::buildArea() const
{
    const QString type = TrelPrinterTypeMgr::getInstance()->getPrinterType();
    return Singleton<TrelPrinterPropertyManager>::getInstance()
        ->getFirstPrinterPropertyFromDefaultMemory(type)
        .computeBuildArea();
}

void TrelSlice3DViewer::setupViewSetting()
{
    m_series = TrelPrinterTypeMgr::getInstance()->getPrinterSeries();
    const float start = TrelViewSettingsUtils::getCamOringin(m_series);
    m_distance = start;
    m_previousDistance = start;
    float interval = TrelViewSetting::PAN_INTERVAL;
    float marginX = 0.0f;
    float marginY = 0.0f;
    TrelViewSettingsUtils::getPanIntevalAndMargin(m_series, interval, marginX, marginY);
    m_tray->reset();
    m_tray->setBuildArea(buildArea())
        .setTrayInterval(interval)
        .setMarginX(marginX)
        .setMarginY(marginY);
    // m_miniTray is read here and nowhere else, so setMiniTray takes effect at the next
    // setupViewSetting.
    m_tray->setShowLittleTray(m_miniTray);
    if (m_tray->canBuild())
        m_tray->build();
    else
        qWarning() << "TrelSlice3DViewer: no tray for the printer type" << buildArea();
    updateFrustumWidthAndHeight();
    update();
}

// Hangs a throwaway model and layer into the live groups, draws one frame, then unlinks them and
// puts the clip plane back. After a frame drawn with a working context, later calls return at
// once.
void TrelSlice3DViewer::prepareFirstFrame()
{
    if (m_firstFramePrepared)
        return;
    // A triangle lit as a model is, a little below the cut, and one filled beside it as a
    // layer; both far from the tray's centre does not matter, they are never shown.
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(
        QList<QVector3D>{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 2}));
    mesh->setNormalArray(QSharedPointer<QList<QVector3D>>::create(3, QVector3D(0, 0, 1)));
    mesh->setColorArray(QSharedPointer<QList<QVector4D>>::create(3, QVector4D(1, 1, 1, 1)));
    auto model = QSharedPointer<TrelModelInstance>::create();
    model->addChild(mesh);
    auto layer = QSharedPointer<TrelSliceLayer>::create();
    layer->setLayerMode(TrelSliceLayer::POLYGONS);
    layer->setColor(kCurrentLayerColor);
    layer->setLayerVertexArray(QSharedPointer<QList<QVector3D>>::create(
        QList<QVector3D>{{0, 0, 1}, {10, 0, 1}, {0, 10, 1}}));
    layer->setLayerlIndexArray(
        QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 2}));

    const QVector4D plane = m_clipNode->getClipPlane();
    // The plane keeps points with -z + 1 >= 0: the model at z = 0 has 1 to spare, and the layer at
    // z = 1 gives exactly 0.
    m_clipNode->setClipPlane(QVector4D(0.0f, 0.0f, -1.0f, 1.0f));
    m_modelGroup->addChild(model);
    m_currentLayerNode->addChild(layer);
    // A size given while hidden would reach the widget as it shows, and a resize makes the
    // framebuffer anew and paints at once, in the middle of the first preview's showing;
    // taken here, the framebuffer is made at that size now. Not before the window exists:
    // without a context the resize would be lost, and the framebuffer with it.
    if (testAttribute(Qt::WA_PendingResizeEvent) && window()->windowHandle()) {
        // Cleared before the event is sent by hand, so that Qt does not deliver the same pending
        // resize again when the widget shows.
        setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent resize(size(), QSize());
        QCoreApplication::sendEvent(this, &resize);
    }
    // Called for its side effect: it runs paintGL into the framebuffer even for a hidden widget,
    // and the returned image is dropped.
    grabFramebuffer();
    m_currentLayerNode->removeChild(layer);
    m_modelGroup->removeChild(model);
    m_clipNode->setClipPlane(plane);
    // Without a context (no window yet) the first real frame compiles them, as before.
    m_firstFramePrepared = m_glReady;
}

// The two modes that load a file drop the models, supports and stack shown before. The other modes
// remove nothing here, so their content stays until a setter replaces it.
void TrelSlice3DViewer::setReviewLayerMode(ReviewLayerMode mode)
{
    m_reviewMode = mode;
    if (mode == ReviewPackageImages || mode == ReviewSlcContours) {
        resetSliceInstAndSupports();
        resetSliceOutLine();
    }
}

// Replaces the group's content instead of adding to it, so no instance of the last result stays
// linked; an empty list simply clears the group.
void TrelSlice3DViewer::setSlicedInst(const QList<QSharedPointer<TrelModelInstance>> &instances)
{
    m_modelGroup->removeChildren(0, m_modelGroup->getNumChildren());
    for (const auto &instance : instances)
        m_modelGroup->addChild(instance);
    update();
}

// The supports of all models go into one flat group. The map's key is not used, and a model whose
// list is null is skipped.
void TrelSlice3DViewer::setSlicedSupports(const SupportMap &supports)
{
    m_supportGroup->removeChildren(0, m_supportGroup->getNumChildren());
    for (const auto &list : supports) {
        if (!list)
            continue;
        for (const auto &support : *list)
            m_supportGroup->addChild(support);
    }
    update();
}

void TrelSlice3DViewer::resetSliceInstAndSupports()
{
    m_modelGroup->removeChildren(0, m_modelGroup->getNumChildren());
    m_supportGroup->removeChildren(0, m_supportGroup->getNumChildren());
    update();
}

// Node and map hold the same layers and are emptied together; a layer left in the map would still
// be found by its height and switched by setCurrentLayerHeight.
void TrelSlice3DViewer::resetSliceOutLine()
{
    m_stackNode->removeChildren(0, m_stackNode->getNumChildren());
    m_stackMap.clear();
}

// Builds a rectangle centred on the origin from two triangles. An area of 100 by 60 gives corners
// at x = ±50 and y = ±30; two corners are repeated, so the six indices simply count up.
void TrelSlice3DViewer::fullAreaRectangle(TrelSliceLayer &layer, float z, const QVector3D &area)
{
    const float x = area.x() / 2.0f;
    const float y = area.y() / 2.0f;
    auto vertices = QSharedPointer<QList<QVector3D>>::create(
        QList<QVector3D>{{-x, -y, z}, {x, -y, z}, {x, y, z}, {x, y, z}, {-x, y, z}, {-x, -y, z}});
    auto indices
        = QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 2, 3, 4, 5});
    layer.setLayerVertexArray(vertices);
    layer.setLayerlIndexArray(indices);
}

void TrelSlice3DViewer::setRasterLayers(const QList<QImage> &images,
                                        const QList<unsigned int> &layerNumbers, float thickness)
{
    const qsizetype n = images.size();
    // Written as a negated >= so that a NaN thickness is refused as well. Five layers of 0.05 make
    // 0.25 and pass.
    if (layerNumbers.size() != n || !(double(n) * double(thickness) >= 0.01))
        return;
    const double total = double(n) * double(thickness);
    const QVector3D area = buildArea();
    for (qsizetype i = 1; i <= n; ++i) {
        const float z = float(i) * thickness;
        auto layer = QSharedPointer<TrelSliceLayer>::create();
        fullAreaRectangle(*layer, z, area);
        // Finds which picture belongs to layer i: with layerNumbers {2, 1}, layer 1 is found at
        // index 1 and takes images.at(1). A layer whose number is missing still gets its
        // rectangle, but no picture.
        const qsizetype at = layerNumbers.indexOf(unsigned(i));
        if (at >= 0)
            setGreyPicture(*layer, images.at(at));
        // The stack brightens towards the top: with four layers, layer 1 adds 0.0625 to green and
        // blue and layer 4 adds the full 0.25.
        const float shade = float(0.25 * double(z) / total);
        layer->setColor(QVector4D(0.0f, 0.25f + shade, 0.5f + shade, 1.0f));
        layer->setLayerMode(TrelSliceLayer::IMAGE);
        // The height is the key, so a layer built again at the same height replaces the old one in
        // both the node and the map instead of being drawn twice.
        const auto old = m_stackMap.value(z);
        if (old)
            m_stackNode->removeChild(old);
        m_stackNode->addChild(layer);
        m_stackMap.insert(z, layer);
    }
}

void TrelSlice3DViewer::setVectorLayer(const QList<QSharedPointer<QList<QVector3D>>> &vertices,
                                       const QList<QSharedPointer<QList<unsigned int>>> &triangles,
                                       float thickness)
{
    // m_stackHeight is the divisor for the colour below, so setStackHeight has to be called before
    // this; a height near zero is refused.
    if (m_stackHeight < 0.01f || vertices.isEmpty() || vertices.size() != triangles.size())
        return;
    for (qsizetype i = 1; i <= vertices.size(); ++i) {
        const float z = float(i) * thickness;
        auto layer = QSharedPointer<TrelSliceLayer>::create();
        layer->setLayerMode(TrelSliceLayer::POLYGONS);
        layer->setLayerVertexArray(vertices.at(i - 1));
        layer->setLayerlIndexArray(triangles.at(i - 1));
        // Blue grows with the height: in a stack 1.0 high with layers of 0.1, layer 5 gets 0.5.
        layer->setColor(QVector4D(0.4f, 0.4f, z / m_stackHeight, 1.0f));
        const auto old = m_stackMap.value(z);
        if (old)
            m_stackNode->removeChild(old);
        m_stackNode->addChild(layer);
        m_stackMap.insert(z, layer);
    }
}

void TrelSlice3DViewer::setCurrentLayerHeight(float height)
{
    m_clipNode->setClipPlane(QVector4D(0.0f, 0.0f, -1.0f, height));
    for (auto it = m_stackMap.cbegin(); it != m_stackMap.cend(); ++it)
        it.value()->setVisiable(it.key() < height);
}

void TrelSlice3DViewer::setCurrentLayerImage(const QImage &picture, float height, bool clearStack)
{
    if (clearStack)
        m_stackNode->removeChildren(0, m_stackNode->getNumChildren());
    // Built anew for each picture, because both the height and the printer's build area may have
    // changed since the last one.
    fullAreaRectangle(*m_currentLayer, height, buildArea());
    setGreyPicture(*m_currentLayer, picture);
    m_currentLayer->setColor(kCurrentLayerColor);
    m_currentLayer->setLayerMode(TrelSliceLayer::IMAGE);
    m_currentLayer->setVisiable(true);
    // A picture's cut goes exactly at its plate's height, unlike that of filled contours, which
    // contourCutHeight puts a little lower.
    m_clipNode->setClipPlane(QVector4D(0.0f, 0.0f, -1.0f, height));
    update();
}

// Joins all contours into one vertex list, has them tessellated together and puts the resulting
// triangles into the current layer. Points must already carry their z; height only places the cut.
void TrelSlice3DViewer::setCurrentLayerPolygons(const QList<QList<QVector3D>> &contours,
                                                float height, bool clearStack)
{
    if (clearStack)
        m_stackNode->removeChildren(0, m_stackNode->getNumChildren());
    // Each loop holds indices into this shared list: a square followed by a triangle gives loops 0
    // to 3 and 4 to 6. The same list becomes the layer's vertex array, so the triangle indices
    // must refer to it.
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    QList<QSharedPointer<QList<uint32_t>>> loops;
    for (const QList<QVector3D> &contour : contours) {
        auto loop = QSharedPointer<QList<uint32_t>>::create();
        for (const QVector3D &point : contour) {
            loop->append(uint32_t(vertices->size()));
            vertices->append(point);
        }
        loops.append(loop);
    }
    m_tessellator->retessellatePolygons(vertices, loops);
    // The tessellator returns sets that each carry their own primitive mode, while the layer takes
    // a single triangle list; the functor turns them into one. This has to happen before the
    // tessellator is reset for the next layer.
    TriangleIndexFunctor<CollectTriangleIndicesFunctor> collect;
    for (const TrelTessellator::PrimitiveSet &set : m_tessellator->primitiveSets) {
        if (set.indices && !set.indices->isEmpty())
            collect.drawElements(set.mode, int(set.indices->size()), set.indices->constData());
    }
    m_tessellator->reset();
    auto triangles = QSharedPointer<QList<unsigned int>>::create(collect.indices);
    m_currentLayer->setLayerMode(TrelSliceLayer::POLYGONS);
    m_currentLayer->setColor(kCurrentLayerColor);
    m_currentLayer->setLayerVertexArray(vertices);
    m_currentLayer->setLayerlIndexArray(triangles);
    m_currentLayer->setVisiable(true);
    m_clipNode->setClipPlane(QVector4D(0.0f, 0.0f, -1.0f, contourCutHeight(height)));
    update();
}

// Puts the cut 0.001 below the contours, so contours at 2.0 give a cut at 1.999. awaitFirstLayer
// and setCurrentLayerPolygons both go through here, so the plane set in advance matches the one
// the layer sets.
float TrelSlice3DViewer::contourCutHeight(float height)
{
    return float(double(height) - 0.001);
}

void TrelSlice3DViewer::awaitFirstLayer(float height)
{
    m_currentLayer->setVisiable(false);
    m_clipNode->setClipPlane(QVector4D(0.0f, 0.0f, -1.0f, contourCutHeight(height)));
    update();
}

QVector4D TrelSlice3DViewer::clipPlane() const
{
    return m_clipNode->getClipPlane();
}

unsigned TrelSlice3DViewer::stackChildCount() const
{
    return m_stackNode->getNumChildren();
}

unsigned TrelSlice3DViewer::modelCount() const
{
    return m_modelGroup->getNumChildren();
}

unsigned TrelSlice3DViewer::supportCount() const
{
    return m_supportGroup->getNumChildren();
}

// Needs the context to be current, since it builds the shader programs. It gives the root the flat
// program, the clip node the lit one, and the two layer nodes their own.
bool TrelSlice3DViewer::installStateSets()
{
    const auto flat = makeProgram(":/shader/vshader.glsl", ":/shader/fshader.glsl");
    const auto lit
        = makeProgram(":/shader/vshaderLightSlice.glsl", ":/shader/fshaderLightSlice.glsl");
    const auto stack
        = makeProgram(":/shader/vshaderSliceLayer.glsl", ":/shader/fshaderSliceLayer.glsl");
    // Built from the same sources as stack but as a second program: uniform values belong to a
    // program, so the two layer nodes do not share theirs.
    const auto current
        = makeProgram(":/shader/vshaderSliceLayer.glsl", ":/shader/fshaderSliceLayer.glsl");
    // Checked before any state set is touched, so a failed shader leaves no half-configured scene;
    // initializeGL then leaves m_glReady false.
    if (!flat || !lit || !stack || !current)
        return false;
    const unsigned ON = TrelStateAttribute::ON, OVERRIDE = TrelStateAttribute::OVERRIDE;

    TrelStateSet &root = *m_root->getOrCreateStateSet();
    root.setMode(GL_DEPTH_TEST, ON);
    root.setMode(GL_MULTISAMPLE, ON);
    setProgram(root, flat);

    TrelStateSet &cut = *m_clipNode->getOrCreateStateSet();
    setProgram(cut, lit);
    const QColor sel = TrelColorSetting::SELECTED_COLOR;
    const QVector3D selected(float(sel.redF()), float(sel.greenF()), float(sel.blueF()));
    const QVector3D back(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f);
    const QVector3D grey(0.2f, 0.2f, 0.2f);
    addUniform(cut, "viewPos", QVector3D(0, 0, 1000));
    // OVERRIDE lets these values win over ones set further down the graph, so sliced models and
    // supports take the selection colour in front and dark grey behind.
    addUniform(cut, "frontMaterial.ambient", selected, OVERRIDE);
    addUniform(cut, "frontMaterial.diffuse", selected, OVERRIDE);
    addUniform(cut, "frontMaterial.specular", grey);
    addUniform(cut, "frontMaterial.shininess", 16.0f);
    addUniform(cut, "backMaterial.ambient", back, OVERRIDE);
    addUniform(cut, "backMaterial.diffuse", back, OVERRIDE);
    addUniform(cut, "backMaterial.specular", grey);
    addUniform(cut, "backMaterial.shininess", 16.0f);
    addUniform(cut, "light.ambient", QVector3D(0.5f, 0.5f, 0.5f));
    addUniform(cut, "light.diffuse", QVector3D(1, 1, 1));
    addUniform(cut, "light.specular", QVector3D(1, 1, 1));
    addUniform(cut, "light.position", QVector3D(1000, 1000, 1000));

    for (auto pair :
         {qMakePair(m_stackNode.data(), stack), qMakePair(m_currentLayerNode.data(), current)}) {
        TrelStateSet &set = *pair.first->getOrCreateStateSet();
        setProgram(set, pair.second);
        addUniform(set, "color", kLayerFallbackColor);
        addUniform(set, "texture", 0);
    }
    Q_UNUSED(ON);
    return true;
}

// m_glReady is set last, so when the functions or the shaders fail, paintGL returns at once and
// prepareFirstFrame does not count as done.
void TrelSlice3DViewer::initializeGL()
{
    if (!initializeOpenGLFunctions()) {
        qWarning() << "TrelSlice3DViewer: no OpenGL 2.1 context";
        return;
    }
    glClearColor(0.10196f, 0.10196f, 0.10196f, 1.0f);
    if (!installStateSets())
        return;
    m_renderVisitor->initFunctionsProc();
    m_glReady = true;
}

// The frustum height depends on the distance alone, so a wider window shows more of the scene
// instead of stretching it.
void TrelSlice3DViewer::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
    m_aspect = float(w) / float(h == 0 ? 1 : h);
    updateFrustumWidthAndHeight();
}

void TrelSlice3DViewer::paintGL()
{
    if (!m_glReady)
        return;
    glClearColor(0.10196f, 0.10196f, 0.10196f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    manipulateCamera();
    TrelRenderSceneVistor &pass = *m_renderVisitor;
    // One visitor serves all frames, so it is reset before the matrices are pushed and the scene
    // walked.
    pass.reset();
    pass.setWhiteLine(false);
    pass.pushProjectionMatrix(m_projection);
    pass.pushModelViewMatrix(m_view);
    pass.pushViewMatrix(m_view);
    m_root->accept(pass);
    pass.popModelViewMatrix();
    pass.popProjectionMatrix();
    pass.ClearAllStateSet();
}

void TrelSlice3DViewer::mousePressEvent(QMouseEvent *event)
{
    m_lastPos = event->position().toPoint();
}

void TrelSlice3DViewer::mouseReleaseEvent(QMouseEvent *) {}

// The right button takes precedence when both are held. Turning uses 0.3 per pixel, so a drag of
// 100 pixels to the side yaws by 30.
void TrelSlice3DViewer::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_lastDelta = pos - m_lastPos;
    if (event->buttons() & Qt::RightButton) {
        m_camera->rotatePitch(float(m_lastDelta.y()) * 0.3f);
        m_camera->rotateYaw(float(m_lastDelta.x()) * 0.3f);
    } else if (event->buttons() & Qt::MiddleButton) {
        const QRect viewport(0, 0, width(), height());
        // Qt counts y from the top and unproject from the bottom, hence the flip: in a view 600
        // high, y = 100 becomes 500.
        const QVector3D last(float(m_lastPos.x()), float(height() - m_lastPos.y()), 0.0f);
        const QVector3D now(float(pos.x()), float(height() - pos.y()), 0.0f);
        const QMatrix4x4 projection
            = TrelViewCamera::projectionMatrix(m_frustumWidth, m_frustumHeight);
        const QMatrix4x4 identity;
        // Both points are unprojected with the frustum's present size and the scene moves by their
        // difference, so what was grabbed stays under the cursor at any zoom. The projection is
        // orthographic, so depth 0 serves for both.
        m_camera->move(now.unproject(identity, projection, viewport)
                       - last.unproject(identity, projection, viewport));
    }
    m_lastPos = pos;
    update();
}

void TrelSlice3DViewer::wheelEvent(QWheelEvent *event)
{
    const float next = TrelViewCamera::wheelDistance(m_distance, event->angleDelta().y());
    m_distance = next;
    updateFrustumWidthAndHeight();
    // Takes the previous distance together with the new frustum size, so the frustum must be
    // updated before this call and m_previousDistance after it.
    m_camera->move(TrelViewCamera::zoomCorrection(m_aspect, m_previousDistance, m_frustumWidth,
                                                  m_frustumHeight, m_lastPos, width(), height()));
    m_previousDistance = next;
    event->accept();
    update();
}

#include "moc_TrelSlice3DViewer.cpp"
