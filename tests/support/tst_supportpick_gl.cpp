/*
 * Renders small scenes of support pieces into a 64 x 64 target and reads the pixels back to check
 * picking. One path draws the pieces with id colours and asks the same visitor which piece a
 * colour stands for. The other draws a single chosen piece, with colours that name its triangles.
 * The helpers clear the target, bind the program, set the matrices and traverse the scene in that
 * order, so initTestCase must have built both programs first.
 */
#include "TrelGLFixture.h"
#include "TrelTestMain.h"

#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportBuilders.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportPickVistors.h"
#include "support/TrelSupportPieces.h"

#include <QImage>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

namespace {

// 64 pixels show 20 mm, which makes 3.2 pixels per millimetre.
constexpr int viewSize = 64;
constexpr float viewHalf = 10.0f; // the view shows -10 .. 10 mm on x and y

// Pieces under a model instance moved by (0, 0, 2), the way a model carries its supports.
struct Scene
{
    Scene()
    {
        model = QSharedPointer<TrelModelInstance>::create();
        // The offset lies along the viewing direction, so the pieces keep their x and y on screen
        // and pixelOf can take their own coordinates.
        model->setPosition(QVector3D(0, 0, 2));
        supports = QSharedPointer<TrelGroup>::create();
        model->addChild(supports);
        root.addChild(model);
    }

    // Gives the piece a tree node with the wanted type before adding it, because picking depends
    // on that type. Pieces are drawn in the order of these calls, which also fixes their ids.
    QSharedPointer<TrelSupportInstance> add(const QSharedPointer<TrelSupportInstance> &piece,
                                            TrelSupportTreeData::SupportDataType type)
    {
        auto node = QSharedPointer<TrelSupportTreeData>::create();
        node->type = type;
        piece->setTreeRelation(node);
        supports->addChild(piece);
        return piece;
    }

    TrelGroup root;
    QSharedPointer<TrelModelInstance> model;
    QSharedPointer<TrelGroup> supports;
};

// Maps millimetres to a pixel. Image rows count from the top, so y is flipped: (-6, 0) gives 4 *
// 3.2 = 12.8, hence column 12, and row 64 - 32 = 32.
QPoint pixelOf(float x, float y)
{
    const float scale = viewSize / (2.0f * viewHalf);
    return QPoint(int((x + viewHalf) * scale), int(viewSize - (y + viewHalf) * scale));
}

// Drops the alpha value, which would otherwise take part in the QColor comparison and make equal
// ids look different.
QColor rgbAt(const QImage &image, const QPoint &p)
{
    const QColor c = image.pixelColor(p);
    return QColor(c.red(), c.green(), c.blue());
}

} // namespace

class tst_SupportPickGL : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void threePiecesArePickedBackById();
    void seeThroughSupportsArePickedByTouchPointsOnly();
    void idsCountEveryMeshDrawn();
    void onePieceRenderNamesItsTriangle();
    void onePieceRenderOfAPieceOutsideTheScene();

private:
    QImage renderPick(Scene &scene, TrelPickSupportsVistor &pick, float transparency,
                      bool ignoreAlpha);
    QImage renderOne(Scene &scene, TrelSupportInstance *piece);
    void clear(float grey);

    TrelGLFixture m_gl;
    // Belongs to the context of m_gl, so it is not deleted here and is valid only as long as that
    // context.
    QOpenGLFunctions *m_f = nullptr;
    QOpenGLShaderProgram *m_picked = nullptr;
    QOpenGLShaderProgram *m_pickFace = nullptr;
    QMatrix4x4 m_projection;
};

void tst_SupportPickGL::initTestCase()
{
    QVERIFY2(m_gl.create(viewSize, viewSize), "no OpenGL 2.1 context");
    m_f = m_gl.context()->functions();
    m_picked = new QOpenGLShaderProgram(this);
    QVERIFY(
        m_picked->addShaderFromSourceFile(QOpenGLShader::Vertex, ":/shader/vshaderPicked.glsl"));
    QVERIFY(
        m_picked->addShaderFromSourceFile(QOpenGLShader::Fragment, ":/shader/fshaderPicked.glsl"));
    QVERIFY2(m_picked->link(), qPrintable(m_picked->log()));
    m_pickFace = new QOpenGLShaderProgram(this);
    QVERIFY(m_pickFace->addShaderFromSourceFile(QOpenGLShader::Vertex,
                                                ":/shader/vshaderPickFace.glsl"));
    QVERIFY(m_pickFace->addShaderFromSourceFile(QOpenGLShader::Fragment,
                                                ":/shader/fshaderPickFace.glsl"));
    QVERIFY2(m_pickFace->link(), qPrintable(m_pickFace->log()));
    // With an identity view the camera looks along -z, and larger z is nearer. The depth range of
    // 200 mm leaves room for every piece used here.
    m_projection.ortho(-viewHalf, viewHalf, -viewHalf, viewHalf, -100.0f, 100.0f);
}

void tst_SupportPickGL::cleanupTestCase()
{
    // Deleting the programs frees OpenGL objects, which needs the context to be current. They go
    // before destroy(); left to their QObject parent, they would be deleted only after the context
    // was gone.
    m_gl.makeCurrent();
    delete m_picked;
    delete m_pickFace;
    m_gl.destroy();
}

void tst_SupportPickGL::clear(float grey)
{
    m_f->glViewport(0, 0, viewSize, viewSize);
    // Depth testing lets the nearest surface decide the pixel, whatever the drawing order.
    m_f->glEnable(GL_DEPTH_TEST);
    m_f->glClearColor(grey, grey, grey, 1.0f);
    m_f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

QImage tst_SupportPickGL::renderPick(Scene &scene, TrelPickSupportsVistor &pick, float transparency,
                                     bool ignoreAlpha)
{
    // The view's dark-grey background decodes to an id no mesh has.
    clear(0.10196f);
    m_picked->bind();
    // The visitor may come from an earlier render, so it is reset before each traversal. It stays
    // with the caller because the answers to later colour queries are held in it.
    pick.reset();
    pick.setPProgram(m_picked);
    pick.setTransparency(transparency);
    pick.setIgnoreAlpha(ignoreAlpha);
    pick.pushProjectionMatrix(m_projection);
    pick.pushModelViewMatrix(QMatrix4x4());
    scene.root.accept(pick);
    pick.popModelViewMatrix();
    m_picked->release();
    return m_gl.grab();
}

QImage tst_SupportPickGL::renderOne(Scene &scene, TrelSupportInstance *piece)
{
    // White decodes to 0xFFFFFF, far above any triangle number of these meshes, so it can stand
    // for "nothing drawn".
    clear(1.0f);
    m_pickFace->bind();
    TrelRendOneSupportPickVistor one;
    one.setProgram(m_pickFace);
    one.setProjectionMatrix(m_projection);
    one.setViewMatrix(QMatrix4x4());
    one.setRenderedSupportInstance(piece);
    scene.root.accept(one);
    m_pickFace->release();
    return m_gl.grab();
}

void tst_SupportPickGL::threePiecesArePickedBackById()
{
    Scene scene;
    TrelGeneralSupportFactory1 factory;
    const auto touch = scene.add(factory.createSupportTouchPointInstance(QVector3D(-6, 0, 0), 1.5f),
                                 TrelSupportTreeData::SUPPORT_TOUCH);
    // The body stands along z and is seen end-on, so it covers only the area around the origin.
    const auto body = scene.add(factory.createSupportBodyInstance(TrelSupportParam::SHAPE_OCTAGON,
                                                                  QVector3D(0, 0, 4),
                                                                  QVector3D(0, 0, -4), 1.5f),
                                TrelSupportTreeData::SUPPORT_BODY);
    const auto joint = scene.add(factory.createSupportJointInstance(QVector3D(6, 0, 0), 1.5f),
                                 TrelSupportTreeData::SUPPORT_JOINT);

    TrelPickSupportsVistor pick;
    const QImage image = renderPick(scene, pick, 1.0f, false);
    QCOMPARE(rgbAt(image, pixelOf(-6, 0)), QColor(0, 0, 0));
    QCOMPARE(rgbAt(image, pixelOf(0, 0)), QColor(1, 0, 0));
    QCOMPARE(rgbAt(image, pixelOf(6, 0)), QColor(2, 0, 0));
    // The background channel is 0.10196 * 255, rounded to 26. As an id that is 0x1A1A1A, or
    // 1710618, far beyond the three ids given out.
    QCOMPARE(rgbAt(image, pixelOf(0, 8)), QColor(26, 26, 26));

    QCOMPARE(pick.queryPickedSupport(rgbAt(image, pixelOf(-6, 0))), touch.data());
    QCOMPARE(pick.queryPickedSupport(rgbAt(image, pixelOf(0, 0))), body.data());
    QCOMPARE(pick.queryPickedSupport(rgbAt(image, pixelOf(6, 0))), joint.data());
    QVERIFY(!pick.queryPickedSupport(rgbAt(image, pixelOf(0, 8))));

    // Box selection hands every distinct colour of the rectangle once.
    QList<QColor> colours;
    // Row 32 is y = 0 and crosses all three pieces from left to right. The background colour is
    // collected as well and must drop out of the result.
    for (int x = 0; x < viewSize; ++x) {
        const QColor c = rgbAt(image, QPoint(x, viewSize / 2));
        if (!colours.contains(c))
            colours.append(c);
    }
    QCOMPARE(pick.queryPickedSupports(colours),
             QList<TrelSupportInstance *>({touch.data(), body.data(), joint.data()}));
}

void tst_SupportPickGL::seeThroughSupportsArePickedByTouchPointsOnly()
{
    Scene scene;
    TrelGeneralSupportFactory1 factory;
    const auto touch = scene.add(factory.createSupportTouchPointInstance(QVector3D(-6, 0, 0), 1.5f),
                                 TrelSupportTreeData::SUPPORT_TOUCH);
    const auto body = scene.add(factory.createSupportBodyInstance(TrelSupportParam::SHAPE_OCTAGON,
                                                                  QVector3D(0, 0, 4),
                                                                  QVector3D(0, 0, -4), 1.5f),
                                TrelSupportTreeData::SUPPORT_BODY);
    // Built by the same factory call as the first touch point, so only the node type separates the
    // two; both have to remain pickable.
    const auto inner = scene.add(factory.createSupportTouchPointInstance(QVector3D(6, 0, 0), 1.5f),
                                 TrelSupportTreeData::SUPPORT_INTERNAL_TOUCH);
    // A base under everything, with a mesh of its own to draw.
    const auto base
        = scene.add(factory.createSupportBaseInstance({}, QVector3D(0, -6, 0),
                                                      TrelSupportParam::BASE_FULL, 1.0f, 1.0f),
                    TrelSupportTreeData::SUPPORT_BASE);
    // Gives the base real geometry. Without a mesh it could not be picked anyway, and the test
    // would say nothing about its type.
    TrelSupportBodyBuilder plate;
    base.staticCast<TrelSupportBase>()->setData(
        plate.FormSupportData(TrelSupportParam::SHAPE_PLUS));

    TrelPickSupportsVistor pick;
    struct Case
    {
        float transparency;
        bool ignoreAlpha;
        QList<TrelSupportInstance *> pickable;
    };
    // At 0.5 only the two touch points can be picked; ignoring alpha brings the body back. A
    // transparency of 0.999 already counts as opaque.
    const Case cases[] = {
        {0.5f, false, {touch.data(), inner.data()}},
        {0.5f, true, {touch.data(), body.data(), inner.data()}},
        {0.999f, false, {touch.data(), body.data(), inner.data()}},
    };
    for (const Case &c : cases) {
        const QImage image = renderPick(scene, pick, c.transparency, c.ignoreAlpha);
        QList<TrelSupportInstance *> found;
        // The last point lies on the base. The found pieces follow the order of these points,
        // which is why the expected lists run touch, body, inner.
        for (const QPoint &p : {pixelOf(-6, 0), pixelOf(0, 0), pixelOf(6, 0), pixelOf(0, -6)}) {
            if (TrelSupportInstance *piece = pick.queryPickedSupport(rgbAt(image, p)))
                found.append(piece);
        }
        QCOMPARE(found, c.pickable);
        // No id names the base.
        for (quint32 id = 0; id < 8; ++id)
            QVERIFY(pick.queryPickedSupport(TrelPickSupportsVistor::colorOfId(id)) != base.data());
    }
}

void tst_SupportPickGL::idsCountEveryMeshDrawn()
{
    Scene scene;
    TrelGeneralSupportFactory1 factory;
    QList<QSharedPointer<TrelSupportInstance>> pieces;
    // 257 pieces are the fewest that carry the id into the second byte: the last one has id 256,
    // which is colour (0, 1, 0).
    for (int i = 0; i < 257; ++i) {
        pieces.append(scene.add(
            factory.createSupportTouchPointInstance(QVector3D(-9 + i * 0.05f, 9, 0), 0.01f),
            TrelSupportTreeData::SUPPORT_TOUCH));
    }
    TrelPickSupportsVistor pick;
    // The image is not needed. The pieces lie 0.05 mm apart, far less than a pixel of about 0.31
    // mm, but ids are given out per mesh drawn and not per visible pixel.
    renderPick(scene, pick, 1.0f, false);
    // One shared mesh, drawn once under each piece with a new id.
    QCOMPARE(pick.queryPickedSupport(QColor(0, 0, 0)), pieces[0].data());
    QCOMPARE(pick.queryPickedSupport(QColor(1, 0, 0)), pieces[1].data());
    QCOMPARE(pick.queryPickedSupport(QColor(0, 1, 0)), pieces[256].data());
    // Colour (1, 1, 0) is id 257, the first one not given out.
    QVERIFY(!pick.queryPickedSupport(QColor(1, 1, 0)));
}

void tst_SupportPickGL::onePieceRenderNamesItsTriangle()
{
    Scene scene;
    TrelGeneralSupportFactory1 factory;
    const auto touch = scene.add(factory.createSupportTouchPointInstance(QVector3D(-6, 0, 0), 3.0f),
                                 TrelSupportTreeData::SUPPORT_TOUCH);
    const auto other = scene.add(factory.createSupportTouchPointInstance(QVector3D(6, 0, 0), 3.0f),
                                 TrelSupportTreeData::SUPPORT_TOUCH);

    const QImage image = renderOne(scene, touch.data());
    const QColor hit = rgbAt(image, pixelOf(-6, 0));
    // Makes sure the piece was hit before the colour is decoded; white would give a number outside
    // the mesh.
    QVERIFY(hit != QColor(255, 255, 255));
    // The second piece is in the scene but was not chosen, so its place must stay background.
    QCOMPARE(rgbAt(image, pixelOf(6, 0)), QColor(255, 255, 255));

    // The colour names a triangle of the piece's mesh that faces the viewer.
    const quint32 triangle = TrelPickSupportsVistor::idOfColor(hit);
    const QSharedPointer<TrelSupportData> mesh = touch->meshChild();
    // Bounds check for the array access that follows.
    QVERIFY(int(triangle) < mesh->triangleCount());
    // Normals are stored per corner, three to a triangle, so triangle 5 starts at entry 15. A
    // positive z points towards the viewer.
    QVERIFY(mesh->getNormalArray()->at(int(triangle) * 3).z() > 0.0f);
}

void tst_SupportPickGL::onePieceRenderOfAPieceOutsideTheScene()
{
    Scene scene;
    TrelGeneralSupportFactory1 factory;
    scene.add(factory.createSupportTouchPointInstance(QVector3D(0, 0, 0), 3.0f),
              TrelSupportTreeData::SUPPORT_TOUCH);
    // Has the same place and size as the piece in the scene but is never added to it. A blank
    // image shows that the chosen piece is matched by its pointer and not by its position.
    const auto stranger = factory.createSupportTouchPointInstance(QVector3D(0, 0, 0), 3.0f);
    const QImage image = renderOne(scene, stranger.data());
    // Every fourth pixel is a sample each 1.25 mm, 256 in all.
    for (int y = 0; y < viewSize; y += 4) {
        for (int x = 0; x < viewSize; x += 4)
            QCOMPARE(rgbAt(image, QPoint(x, y)), QColor(255, 255, 255));
    }
}

// Uses the GUI main, unlike the two guiless tests, since creating an OpenGL context needs a GUI
// application.
TREL_TEST_GUI_MAIN(tst_SupportPickGL)
#include "tst_supportpick_gl.moc"
