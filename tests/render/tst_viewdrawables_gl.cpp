/*
 * Renders small hand-built scenes into a 100 x 100 frame and checks the pixels read back, so the
 * drawables are judged by what reaches the screen. A typical test puts a root group with a shader
 * program in m_top, hangs drawables under it, calls renderFrame with the shared visitor, then
 * samples single points or counts lit pixels. Sample points are in view units, with the frame
 * covering -10 to 10, so one unit is 5 pixels. The context and the four shared programs live for
 * the whole run, while the scene is dropped before each test. Several tests render repeatedly
 * while changing one setting, so their steps depend on the order they stand in.
 */
#include "../scene/SceneTestMeshes.h"
#include "SceneGLTestSupport.h"
#include "TrelTestMain.h"

#include "render/TrelBillBoard.h"
#include "render/TrelBox.h"
#include "render/TrelBuildArea.h"
#include "render/TrelClipNode.h"
#include "render/TrelSceneNode.h"
#include "render/TrelViewTrayIndicator.h"
#include "scene/TrelColorSetting.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/Texture2D.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelHemispheroidIndicator.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"
#include "scenegraph/TrelScreenPlane.h"
#include "scenegraph/TrelSliceLayer.h"
#include "scenegraph/TrelStateAttributes.h"

using namespace SceneGL;
using namespace SceneTestMeshes;

namespace {

// Paired with flatFragment, which writes one fixed colour, so a lit pixel shows that geometry
// landed there and nothing about lighting or texture.
const char *flatVertex = R"(#version 120
attribute vec3 a_position;
uniform mat4 projection;
uniform mat4 modelView;
void main() { gl_Position = projection * modelView * vec4(a_position, 1.0); }
)";
const char *flatFragment = R"(#version 120
void main() { gl_FragColor = vec4(1.0, 1.0, 0.0, 1.0); }
)";
// Passes the drawable's own texture coordinates through, so the frame shows the image the drawable
// bound, unlit and untinted.
const char *textureVertex = R"(#version 120
attribute vec3 a_position;
attribute vec2 a_texcoord;
uniform mat4 projection;
uniform mat4 modelView;
varying vec2 v_texcoord;
void main()
{
    gl_Position = projection * modelView * vec4(a_position, 1.0);
    v_texcoord = a_texcoord;
}
)";
const char *textureFragment = R"(#version 120
uniform sampler2D texture;
varying vec2 v_texcoord;
void main() { gl_FragColor = texture2D(texture, v_texcoord); }
)";

// Has to match the constant in flatFragment: 1.0, 1.0, 0.0 there reads back as 255, 255, 0. The
// slice list test gives its layer the same colour.
const QColor yellow(255, 255, 0);

// With every texel alike, neither the texture coordinates nor the filtering can change the sampled
// colour, so a test sees only where the quad lies and which image is on it.
QImage solid(const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGBA8888);
    image.fill(colour);
    return image;
}

// Counts the pixels that differ from black at all, however faintly. A result of 0 therefore means
// that nothing visible was drawn anywhere, which a few point samples could not prove. A null image
// has no rows and also gives 0.
int litPixels(const QImage &image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += image.pixelColor(x, y) != black ? 1 : 0;
    return lit;
}

} // namespace

// The view's drawables and the scene root and clip node as the render pass draws them.
class tst_ViewDrawablesGL : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test recognises initTestCase, cleanupTestCase and init by name: the first two run once
    // around the whole set, and init runs before each test. The other private slots are the tests
    // themselves, run in the order declared.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void billboardFacesTheScreen();
    void billboardShownOnlyWhenAllowed();
    void billboardRadiusAndHover();
    void billboardPickedBeforeDrawn();
    void wireBox();
    void indicators();
    void trayLabels();
    void sliceLayerAlpha();
    void sliceLayerLists();
    void rootClipsBetweenTwoHeights();
    void whiteBand();
    void clipNodeCuts();
    void screenPlaneAndDeferredShaders();

private:
    // Starts a new scene: the returned group is also stored in m_top, replacing the one held
    // there.
    QSharedPointer<TrelGroup> withProgram(const QSharedPointer<QOpenGLShaderProgram> &program);
    QSharedPointer<TrelModelInstance> slopeModel();

    TrelGLFixture m_gl;
    TrelRenderSceneVistor m_visitor;
    QSharedPointer<QOpenGLShaderProgram> m_flat;
    QSharedPointer<QOpenGLShaderProgram> m_texture;
    QSharedPointer<QOpenGLShaderProgram> m_light;
    QSharedPointer<QOpenGLShaderProgram> m_layer;
    // Root of the current test's scene. Holding it here lets init() and cleanupTestCase() decide
    // when the scene is released, which has to be while the context in m_gl still exists.
    QSharedPointer<TrelGroup> m_top;
};

void tst_ViewDrawablesGL::initTestCase()
{
    // Comes first because the function loading and the shader compilation below need a current
    // context. A failure here makes Qt Test skip the tests.
    QVERIFY2(m_gl.create(100, 100), "no OpenGL 2.1 context");
    m_visitor.initFunctionsProc();
    m_flat = programFromSource(flatVertex, flatFragment);
    m_texture = programFromSource(textureVertex, textureFragment);
    m_light = programFromFiles(QStringLiteral(":/shader/vshaderLight.glsl"),
                               QStringLiteral(":/shader/fshaderLight.glsl"));
    m_layer = programFromFiles(QStringLiteral(":/shader/vshaderSliceLayer.glsl"),
                               QStringLiteral(":/shader/fshaderSliceLayer.glsl"));
    // Programs are held by shared pointers, so a null one counts as false. Checking all four here
    // keeps the tests from drawing with a missing program.
    QVERIFY(m_flat && m_texture && m_light && m_layer);
    TrelBuildArea::set(100, 100, 100);
}

void tst_ViewDrawablesGL::cleanupTestCase()
{
    // The scene and the programs own GL objects, so they are released before the context that
    // holds those objects is destroyed. The scene goes first because its state set refers to a
    // program.
    m_top.reset();
    m_flat.reset();
    m_texture.reset();
    m_light.reset();
    m_layer.reset();
    m_gl.destroy();
}

void tst_ViewDrawablesGL::init()
{
    // The previous test's local pointers are gone by now, so this normally drops the last
    // reference to its scene, with the context still available.
    m_top.reset();
}

QSharedPointer<TrelGroup>
tst_ViewDrawablesGL::withProgram(const QSharedPointer<QOpenGLShaderProgram> &program)
{
    m_top = QSharedPointer<TrelGroup>::create();
    setProgram(*m_top->getOrCreateStateSet(), program);
    // Depth testing is set on the root so that it applies to what is below. The billboard test
    // relies on this, as the quad has to switch it off for itself.
    m_top->getStateSet()->setMode(GL_DEPTH_TEST, TrelStateAttribute::ON);
    return m_top;
}

QSharedPointer<TrelModelInstance> tst_ViewDrawablesGL::slopeModel()
{
    // z = x + 5 over x in [-5, 5], seen from above.
    auto model = QSharedPointer<TrelModelInstance>::create();
    // Two triangles share the diagonal from corner 0 to corner 2, both anticlockwise seen from
    // above. Height depends on x alone, so in a view from above the sampled x names the height: x
    // = -3 is z = 2 and x = 3 is z = 8.
    model->addChild(
        makeMesh({{-5, -3, 0}, {5, -3, 10}, {5, 3, 10}, {-5, 3, 0}}, {0, 1, 2, 0, 2, 3}));
    return model;
}

void tst_ViewDrawablesGL::billboardFacesTheScreen()
{
    auto top = withProgram(m_texture);
    auto board = QSharedPointer<TrelBillBoard>::create();
    board->setImage(solid(red));
    board->setDefaultState();
    // The radius is half the side, so the square reaches 2 units from its centre each way. Samples
    // at 1.7 fall inside it and those at 2.4 outside.
    board->setRadius(2);
    board->setVisible(true);
    board->setHasSelectedInstance(true);
    const QVector3D pivot(2, 3, 1);
    board->setPivotPoint(pivot);
    top->addChild(board);

    QMatrix4x4 view;
    // QMatrix4x4 multiplies each new rotation on the right, so points turn about z first and then
    // about x. The pivot (2, 3, 1) ends near (3.23, -0.23, 1.87) in eye space, and the samples
    // below are offsets from that point.
    view.rotate(65, 1, 0, 0);
    view.rotate(-30, 0, 0, 1);
    const QImage image = renderFrame(m_gl, m_visitor, *top, view);
    const QVector3D c = view.map(pivot);
    // An upright 4 x 4 square at the pivot, whatever the camera's turn.
    SCENEGL_COMPARE_COLOUR(pixelAt(image, c.x(), c.y()), red);
    // The corners tell an upright square from one lying flat in the scene: the 65 degree tilt
    // would squash a flat one to about 0.42 of its depth, and these points would miss it.
    for (const QPointF &corner :
         {QPointF(1.7, 1.7), QPointF(-1.7, 1.7), QPointF(1.7, -1.7), QPointF(-1.7, -1.7)})
        SCENEGL_COMPARE_COLOUR(pixelAt(image, c.x() + float(corner.x()), c.y() + float(corner.y())),
                               red);
    for (const QPointF &out :
         {QPointF(2.4, 0), QPointF(0, 2.4), QPointF(-2.4, 0), QPointF(0, -2.4)})
        SCENEGL_COMPARE_COLOUR(pixelAt(image, c.x() + float(out.x()), c.y() + float(out.y())),
                               black);

    // The frustum factor scales both the quad and its offset from the pivot.
    board->setLocalPosition(QVector3D(2, 0, 0));
    board->setFrustumFactor(0.5f);
    const QImage scaled = renderFrame(m_gl, m_visitor, *top, view);
    // Corners x in [-2, 2] become 0.5 (x + 2): the quad spans [0, 2] from the pivot.
    SCENEGL_COMPARE_COLOUR(pixelAt(scaled, c.x() + 1, c.y()), red);
    // The local position has no y part, so the half height is just 0.5 x 2 = 1: 0.8 is inside and
    // 1.3 outside.
    SCENEGL_COMPARE_COLOUR(pixelAt(scaled, c.x() + 1, c.y() + 0.8f), red);
    SCENEGL_COMPARE_COLOUR(pixelAt(scaled, c.x() + 1, c.y() + 1.3f), black);
    SCENEGL_COMPARE_COLOUR(pixelAt(scaled, c.x() + 2.3f, c.y()), black);
    SCENEGL_COMPARE_COLOUR(pixelAt(scaled, c.x() - 0.3f, c.y()), black);
}

// Turns the conditions on one at a time. Visible alone is not enough, visible with a selected
// instance draws the quad, and the global switch then overrides both. That switch is never turned
// on here, so the third frame also shows that it starts on.
void tst_ViewDrawablesGL::billboardShownOnlyWhenAllowed()
{
    auto top = withProgram(m_texture);
    auto board = QSharedPointer<TrelBillBoard>::create();
    board->setImage(solid(red));
    board->setDefaultState();
    top->addChild(board);
    QCOMPARE(litPixels(renderFrame(m_gl, m_visitor, *top)), 0);
    board->setVisible(true);
    QCOMPARE(litPixels(renderFrame(m_gl, m_visitor, *top)), 0);
    board->setHasSelectedInstance(true);
    QVERIFY(litPixels(renderFrame(m_gl, m_visitor, *top)) > 0);
    board->setGloabalVisible(false);
    QCOMPARE(litPixels(renderFrame(m_gl, m_visitor, *top)), 0);
}

void tst_ViewDrawablesGL::billboardRadiusAndHover()
{
    auto top = withProgram(m_texture);
    auto board = QSharedPointer<TrelBillBoard>::create();
    board->setImage(solid(red));
    board->setHoveredImage(solid(green));
    board->setDefaultState();
    board->setVisible(true);
    board->setHasSelectedInstance(true);
    top->addChild(board);
    // No radius or pivot has been set, so this pins the defaults: the quad is centred on the
    // origin and reaches past 4.5. The same point turns black once the radius is 3.
    SCENEGL_COMPARE_COLOUR(pixelAt(renderFrame(m_gl, m_visitor, *top), 4.5f, 0), red);
    // A new radius reaches the screen even after earlier draws.
    board->setRadius(3);
    QImage image = renderFrame(m_gl, m_visitor, *top);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 4.5f, 0), black);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 2.5f, 0), red);
    board->setHovered(true);
    SCENEGL_COMPARE_COLOUR(pixelAt(renderFrame(m_gl, m_visitor, *top), 0, 0), green);
    board->setHovered(false);
    SCENEGL_COMPARE_COLOUR(pixelAt(renderFrame(m_gl, m_visitor, *top), 0, 0), red);
    // Drawn over what lies in front of it: the depth test is off for the quad.
    auto cover = makeMesh({{-9, -9, 50}, {9, -9, 50}, {9, 9, 50}}, {0, 1, 2});
    // The cover goes in ahead of the board so that it is drawn first and leaves its nearer depth,
    // z = 50, in the buffer. Appended after the board, it could simply paint over it and the check
    // would say nothing about the depth test.
    top->insertChildAtTheBeginning(cover);
    SCENEGL_COMPARE_COLOUR(pixelAt(renderFrame(m_gl, m_visitor, *top), 0, 0), red);
}

void tst_ViewDrawablesGL::billboardPickedBeforeDrawn()
{
    auto board = QSharedPointer<TrelBillBoard>::create();
    board->setImage(solid(red));
    board->setDefaultState();
    board->setVisible(true);
    board->setHasSelectedInstance(true);
    // drawForPicked is called directly, without the visitor that otherwise applies a program, so
    // the program is bound by hand.
    m_flat->bind();
    board->drawForPicked(*m_flat);
    // The picking draw has already taken up the new vertices and cleared the flag, so the normal
    // draw below gets no second notice. It still has to show the image, although the flat program
    // used for picking has no texture coordinate attribute.
    QVERIFY(!board->getVerticesChanged());
    auto top = withProgram(m_texture);
    top->addChild(board);
    SCENEGL_COMPARE_COLOUR(pixelAt(renderFrame(m_gl, m_visitor, *top), 0, 0), red);
}

void tst_ViewDrawablesGL::wireBox()
{
    auto top = withProgram(m_flat);
    auto box = QSharedPointer<TrelBox>::create();
    top->addChild(box);
    box->setVisible(true);
    QCOMPARE(litPixels(renderFrame(m_gl, m_visitor, *top)), 0); // never built
    // The two corners only become lines when build() runs, so they are set before it. Visibility
    // is a separate switch: the frame above was empty although the box was already visible.
    box->setMinPoint(QVector3D(-5, -5, 0));
    box->setMaxPoint(QVector3D(5, 5, 2));
    box->build();
    QImage image = renderFrame(m_gl, m_visitor, *top);
    QVERIFY(litPixels(image) > 0);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 0, 0), black); // lines only
    box->setVisible(false);
    QCOMPARE(litPixels(renderFrame(m_gl, m_visitor, *top)), 0);
    box->setVisible(true);
    // Unlike the hidden case just above, the box is visible here and draws nothing because its
    // geometry is gone.
    box->reset();
    QCOMPARE(litPixels(renderFrame(m_gl, m_visitor, *top)), 0);

    // The box stays in the scene but is empty after reset(), so the yellow at the centre can only
    // come from the cube, whose faces are filled.
    auto cube = QSharedPointer<TrelUnitCube>::create();
    auto scaled = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    scaled->setScale(QVector3D(4, 4, 4));
    scaled->addChild(cube);
    top->addChild(scaled);
    SCENEGL_COMPARE_COLOUR(pixelAt(renderFrame(m_gl, m_visitor, *top), 0, 0), yellow);
}

void tst_ViewDrawablesGL::indicators()
{
    auto top = withProgram(m_flat);
    auto arrow = QSharedPointer<TrelNormalIndicator>::create();
    auto dome = QSharedPointer<TrelHemispheroidIndicator>::create();
    auto a = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    // The scale acts about the indicator's own origin and not on the position, so the arrow sits
    // at x = -5 rather than -50. With the dome at x = 5, both fit in one frame without
    // overlapping.
    a->setPosition(QVector3D(-5, 0, 0));
    a->setScale(QVector3D(10, 10, 10));
    a->addChild(arrow);
    auto d = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    d->setPosition(QVector3D(5, 0, 0));
    d->setScale(QVector3D(10, 10, 10));
    d->addChild(dome);
    top->addChild(a);
    top->addChild(d);
    QCOMPARE(litPixels(renderFrame(m_gl, m_visitor, *top)), 0);
    arrow->setVisible(true);
    dome->setVisible(true);
    const QImage image = renderFrame(m_gl, m_visitor, *top);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, -5, 0), yellow); // the arrow's head from above
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 5, 0), yellow);
    // The 2.5 is measured from the dome's centre: 0.25 in its own units times the scale of 10.
    // Samples at 2.2 and 2.8 bracket the rim.
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 5 + 2.2f, 0), yellow); // the dome is 2.5 wide
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 5 + 2.8f, 0), black);
}

void tst_ViewDrawablesGL::trayLabels()
{
    auto top = withProgram(m_texture);
    auto labels = QSharedPointer<TrelViewTrayIndicator>::create();
    // build() ends the chain, after the area and camera distance have been given. An area of 8 x 8
    // centred on the origin has its edges at 4, which is where the labels start.
    labels->setBuildArea(QVector3D(8, 8, 10)).setCamdist(50).build();
    top->addChild(labels);
    QCOMPARE(litPixels(renderFrame(m_gl, m_visitor, *top)), 0);
    labels->setVisible(true);
    const QImage image = renderFrame(m_gl, m_visitor, *top);
    // The "FRONT" trapezoid spans y 4..6, the "X" triangle x 4..5.5; both textured.
    QVERIFY(pixelAt(image, 0, 5) != black);
    QVERIFY(pixelAt(image, 4.5f, 0) != black);
    // The middle of the tray has to stay free of labels, and y = 7 lies past the outer edge of the
    // front one.
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 0, 0), black);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 0, 7), black);
}

void tst_ViewDrawablesGL::sliceLayerAlpha()
{
    auto top = withProgram(m_layer);
    top->getStateSet()->setMode(GL_BLEND, TrelStateAttribute::ON);
    top->getStateSet()->setAttribute(
        QSharedPointer<BlendFunc>::create(GLenum(GL_SRC_ALPHA), GLenum(GL_ONE_MINUS_SRC_ALPHA)));
    auto layer = QSharedPointer<TrelSliceLayer>::create();
    // Six vertices spell out two separate triangles, repeating the shared corners, and together
    // cover -9 to 9 in x and y.
    layer->setLayerVertexArray(QSharedPointer<QList<QVector3D>>::create(
        QList<QVector3D>{{-9, -9, 0}, {9, -9, 0}, {9, 9, 0}, {9, 9, 0}, {-9, 9, 0}, {-9, -9, 0}}));
    layer->setLayerlIndexArray(
        QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 2, 3, 4, 5}));
    // Three wide bands of texels: full white, red 0.05 (empty) and red 0.5. The bands are
    // wide so that any filtering (llvmpipe filters anisotropically even when the filters
    // say nearest) still samples one value at their middles.
    QImage image(30, 1, QImage::Format_RGBA8888);
    // Ten texels per band. Channel values 13 and 128 out of 255 give the 0.05 and 0.5 named above.
    for (int x = 0; x < 30; ++x)
        image.setPixelColor(
            x, 0, x < 10 ? QColor(255, 255, 255) : (x < 20 ? QColor(13, 0, 0) : QColor(128, 0, 0)));
    layer->setImage(image);
    // The layer colour has no red while the texels do, so any red in the frame would mean that the
    // texel was used as a colour rather than as coverage.
    layer->setColor(QVector4D(0, 1, 1, 1));
    top->addChild(layer);

    // Over black the blend leaves alpha times the colour (the grab is premultiplied).
    QImage frame
        = renderFrame(m_gl, m_visitor, *top).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Reads the stored bytes, because QImage::pixelColor would divide the alpha back out of a
    // premultiplied image. In a frame 100 pixels wide, x = -6 becomes column 4 / 20 x 100 = 20.
    // The frame is captured by reference, so this is valid only until it is replaced below by one
    // that has not been converted.
    const auto shown = [&frame](float x) {
        const QPoint p(int((x + 10.0f) / 20.0f * float(frame.width())), frame.height() / 2);
        const uchar *px = frame.constScanLine(p.y()) + 4 * p.x();
        return QColor(px[0], px[1], px[2]);
    };
    // Green and blue are the alpha times 255: 0.95 gives 242, and 0.8 x 0.5 = 0.4 gives 102.
    SCENEGL_COMPARE_COLOUR(shown(-6), QColor(0, 242, 242)); // alpha 0.95
    SCENEGL_COMPARE_COLOUR(shown(0), black);                // discarded
    SCENEGL_COMPARE_COLOUR(shown(6), QColor(0, 102, 102));  // alpha 0.8 x 0.5

    layer->setLayerMode(TrelSliceLayer::POLYGONS);
    layer->setColor(QVector4D(1, 0, 1, 1));
    frame = renderFrame(m_gl, m_visitor, *top);
    // The same point was discarded in the image mode, so magenta here shows that the polygon mode
    // ignores the image still set on the layer.
    SCENEGL_COMPARE_COLOUR(pixelAt(frame, 0, 0), QColor(255, 0, 255));
    layer->setVisiable(false);
    QCOMPARE(litPixels(renderFrame(m_gl, m_visitor, *top)), 0);
}

void tst_ViewDrawablesGL::sliceLayerLists()
{
    auto top = withProgram(m_layer);
    auto layer = QSharedPointer<TrelSliceLayer>::create();
    layer->setLayerMode(TrelSliceLayer::POLYGONS);
    layer->setColor(QVector4D(1, 1, 0, 1));
    top->addChild(layer);
    QCOMPARE(litPixels(renderFrame(m_gl, m_visitor, *top)), 0); // no lists at all

    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 2});
    layer->setLayerVertexArray(vertices);
    layer->setLayerlIndexArray(indices);
    QCOMPARE(litPixels(renderFrame(m_gl, m_visitor, *top)), 0); // an empty vertex list
    // The flag has to survive a frame in which there was nothing to upload. If it were cleared,
    // vertices arriving later could be missed.
    QVERIFY(layer->getVerticesChanged());

    *vertices = {{-9, -9, 0}, {9, -9, 0}, {9, 9, 0}};
    // The list was filled in place through the shared pointer, which by itself tells the layer
    // nothing, so the pointer is handed over again.
    layer->setLayerVertexArray(vertices);
    SCENEGL_COMPARE_COLOUR(pixelAt(renderFrame(m_gl, m_visitor, *top), 5, -5), yellow);

    // An index past the vertex list: nothing is drawn rather than read outside the buffer.
    auto bad = QSharedPointer<TrelSliceLayer>::create();
    bad->setLayerMode(TrelSliceLayer::POLYGONS);
    bad->setColor(QVector4D(1, 1, 0, 1));
    bad->setLayerVertexArray(QSharedPointer<QList<QVector3D>>::create(
        QList<QVector3D>{{-9, 9, 0}, {9, 9, 0}, {-9, -9, 0}}));
    // Indices 0 and 1 are valid, but 7 is past the last vertex, 2. One bad index is enough for the
    // whole layer to be left out.
    bad->setLayerlIndexArray(
        QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 7}));
    // A second root keeps the valid yellow layer out of this frame, so the lit count can be
    // required to be exactly 0.
    auto only = withProgram(m_layer);
    only->addChild(bad);
    QCOMPARE(litPixels(renderFrame(m_gl, m_visitor, *only)), 0);
}

void tst_ViewDrawablesGL::rootClipsBetweenTwoHeights()
{
    auto top = withProgram(m_light);
    addFlatLight(*top->getStateSet());
    addMaterial(*top->getStateSet(), "material", rgb(TrelColorSetting::UNSELECTED_COLOR));
    // Front and back get the same colour, so the result does not depend on which side of the slope
    // faces the camera.
    addMaterial(*top->getStateSet(), "backMaterial", rgb(TrelColorSetting::UNSELECTED_COLOR));
    auto root = QSharedPointer<TrelSceneNode>::create();
    root->addChild(slopeModel());
    top->addChild(root);
    const QColor model = TrelColorSetting::UNSELECTED_COLOR;

    QImage image = renderFrame(m_gl, m_visitor, *top);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, -3, 0), model);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 4, 0), model);

    // A plane (a, b, c, d) keeps the points where ax + by + cz + d is at least 0. The upper one
    // gives 7 - z >= 0 and the lower one z - 3 >= 0, so heights 3 to 7 remain, which on the slope
    // is x from -2 to 2.
    root->setUpClipPlane(QVector4D(0, 0, -1, 7));
    root->setDownClipPlane(QVector4D(0, 0, 1, -3));
    image = renderFrame(m_gl, m_visitor, *top);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, -3, 0), black);   // z = 2
    SCENEGL_COMPARE_COLOUR(pixelAt(image, -1, 0), model);   // z = 4
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 1.5f, 0), model); // z = 6.5
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 3, 0), black);    // z = 8

    // Both planes stay set and are only ignored, so the point at z = 2 that was cut above comes
    // back.
    root->setShowClipEnable(false);
    image = renderFrame(m_gl, m_visitor, *top);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, -3, 0), model);

    // Support editing paints every model in the edit colour.
    root->setSupportEditShowEnable(true);
    image = renderFrame(m_gl, m_visitor, *top);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, -3, 0), TrelColorSetting::EDIT_SUPPORT_MODE_COLOR);
}

void tst_ViewDrawablesGL::whiteBand()
{
    auto top = withProgram(m_light);
    addFlatLight(*top->getStateSet());
    addMaterial(*top->getStateSet(), "material", rgb(TrelColorSetting::UNSELECTED_COLOR));
    addMaterial(*top->getStateSet(), "backMaterial", rgb(TrelColorSetting::UNSELECTED_COLOR));
    auto root = QSharedPointer<TrelSceneNode>::create();
    root->addChild(slopeModel());
    top->addChild(root);
    const QColor model = TrelColorSetting::UNSELECTED_COLOR;
    const QColor white(255, 255, 255);

    root->setWhiteLineHeight(5.0);
    // The size extends from the height rather than being a full width centred on it: that would
    // end at 5.25, yet z = 5.3 is expected to be white.
    root->setWhiteLineSize(0.5);
    root->setWhiteLineEnable(true);
    // Seen from an angle, so the eye-space planes are not the scene's.
    QMatrix4x4 view;
    view.rotate(-30, 1, 0, 0);
    // Finds where the slope's point at x appears in the tilted view. For x = 0 the point (0, 0, 5)
    // turns to y = 5 x sin 30 = 2.5, so the sample is taken at (0, 2.5).
    const auto at = [&](const QImage &image, float x) {
        const QVector3D p = view.map(QVector3D(x, 0, x + 5));
        return pixelAt(image, p.x(), p.y());
    };
    QImage image = renderFrame(m_gl, m_visitor, *top, view);
    SCENEGL_COMPARE_COLOUR(at(image, 0.0f), white);  // z = 5
    SCENEGL_COMPARE_COLOUR(at(image, 0.3f), white);  // z = 5.3
    SCENEGL_COMPARE_COLOUR(at(image, -1.5f), model); // z = 3.5
    SCENEGL_COMPARE_COLOUR(at(image, 1.5f), model);  // z = 6.5

    // Hidden by the upper clip plane: no band where the cut is.
    root->setUpClipPlane(QVector4D(0, 0, -1, 4));
    image = renderFrame(m_gl, m_visitor, *top, view);
    SCENEGL_COMPARE_COLOUR(at(image, -2.0f), model);
    QVERIFY(litPixels(image) > 0);
    root->setUpClipPlane(QVector4D(0, 0, -1, 9));
    image = renderFrame(m_gl, m_visitor, *top, view);
    SCENEGL_COMPARE_COLOUR(at(image, 0.0f), white);

    // The switch off: no band, and no clip plane left on for the next frame.
    root->setWhiteLineEnable(false);
    // The zero plane removes the cut at z = 9, so neither the band nor a cut is active when the GL
    // state is read below.
    root->setUpClipPlane(QVector4D());
    image = renderFrame(m_gl, m_visitor, *top, view);
    SCENEGL_COMPARE_COLOUR(at(image, 0.0f), model);
    QVERIFY(!m_gl.context()->functions()->glIsEnabled(GL_CLIP_PLANE0));
}

void tst_ViewDrawablesGL::clipNodeCuts()
{
    m_top = QSharedPointer<TrelGroup>::create();
    auto slice = programFromFiles(QStringLiteral(":/shader/vshaderLightSlice.glsl"),
                                  QStringLiteral(":/shader/fshaderLightSlice.glsl"));
    QVERIFY(slice);
    TrelStateSet &set = *m_top->getOrCreateStateSet();
    setProgram(set, slice);
    set.setMode(GL_DEPTH_TEST, TrelStateAttribute::ON);
    addFlatLight(set);
    addMaterial(set, "frontMaterial", QVector3D(1, 0, 0));
    addMaterial(set, "backMaterial", QVector3D(1, 0, 0));
    // Gives the shader a defined plane when the clip node supplies none. With all four numbers
    // zero the plane equation is 0 everywhere, which counts as kept.
    addUniform(set, "u_clipPlane", QVector4D());
    auto clip = QSharedPointer<TrelClipNode>::create();
    clip->addChild(slopeModel());
    m_top->addChild(clip);

    QImage image = renderFrame(m_gl, m_visitor, *m_top);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 3, 0), red);
    // On the slope z <= 6 means x <= 1, so x = 0 (z = 5) stays and x = 3 (z = 8) goes.
    clip->setClipPlane(QVector4D(0, 0, -1, 6)); // keeps z <= 6
    image = renderFrame(m_gl, m_visitor, *m_top);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 0, 0), red);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 3, 0), black);
    // Back to zero: the node sets nothing, and the parent's zero plane is in force again.
    clip->setClipPlane(QVector4D());
    image = renderFrame(m_gl, m_visitor, *m_top);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 3, 0), red);
}

void tst_ViewDrawablesGL::screenPlaneAndDeferredShaders()
{
    auto display = programFromFiles(QStringLiteral(":/shader/vshaderUseGBuff.glsl"),
                                    QStringLiteral(":/shader/fshaderUseGBuff.glsl"));
    QVERIFY(display);
    m_top = QSharedPointer<TrelGroup>::create();
    setProgram(*m_top->getOrCreateStateSet(), display);
    auto quad = QSharedPointer<TrelScreenPlane>::create();
    QImage texture(2, 2, QImage::Format_RGBA8888);
    texture.fill(QColor(0, 0, 255));
    // One odd texel in a corner exposes a wrong orientation: an upside-down image would move the
    // red to the bottom right, and a mirrored one to the top left.
    texture.setPixelColor(1, 0, QColor(255, 0, 0)); // the top right texel
    auto nearest = QSharedPointer<Texture2D>::create(texture);
    // Nearest filtering keeps the four texels as flat quarters of the screen. Linear filtering
    // could blend red and blue.
    nearest->setMinificationFilter(QOpenGLTexture::Nearest);
    nearest->setMagnificationFilter(QOpenGLTexture::Nearest);
    quad->getOrCreateStateSet()->setTextureAttribute(0, nearest);
    m_top->addChild(quad);
    // The camera of the frame does not matter: the quad is in clip space.
    QMatrix4x4 view;
    // If the view did apply, this turn would narrow a full-width quad to about 0.77 of the frame,
    // and the samples at 9.5 would miss it.
    view.rotate(40, 0, 1, 0);
    const QImage image = renderFrame(m_gl, m_visitor, *m_top, view);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 9.5f, 9.5f), red);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, -9.5f, -9.5f), QColor(0, 0, 255));
    SCENEGL_COMPARE_COLOUR(pixelAt(image, -9.5f, 9.5f), QColor(0, 0, 255));

    // The fill and decal pairs need GLSL 3.30.
    const QSurfaceFormat format = m_gl.context()->format();
    // Pairs compare by major version first and then minor, so 3.2 is skipped while 4.0 goes on.
    // QSKIP leaves the function, so this stands after the checks that work in any context. The two
    // pairs below are only built, not drawn with.
    if (format.version() < qMakePair(3, 3))
        QSKIP("GLSL 3.30 is not available in this context");
    QVERIFY(programFromFiles(QStringLiteral(":/shader/vshaderGBuffer.glsl"),
                             QStringLiteral(":/shader/fshaderGBuffer.glsl")));
    QVERIFY(programFromFiles(QStringLiteral(":/shader/vshaderDecal.glsl"),
                             QStringLiteral(":/shader/fshaderDecal.glsl")));
}

// The Q_OBJECT class is declared in a .cpp file, so its moc output is included after it, and Qt
// Test finds the slots through that.
TREL_TEST_GUI_MAIN(tst_ViewDrawablesGL)
#include "tst_viewdrawables_gl.moc"
