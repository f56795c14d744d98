/*
 * Draws gum lines with OpenGL into a 128 by 128 image and checks its pixels, once through the
 * render visitor and once through the pick visitor, which paints each line in a colour that
 * encodes its id. init() gives each test a new root and manager, while the context, the pick
 * program and the render visitor serve the whole run. A test adds points through the manager,
 * draws with paint() or pickPass(), and samples the image by scene coordinates. The visitor of a
 * pick pass also turns colours back into lines, so it has to live until the queries are done.
 */
#include "../render/SceneGLTestSupport.h"
#include "TrelTestMain.h"

#include "dental/TrelGumLineManager.h"
#include "dental/TrelPickedGumLineVistor.h"
#include "render/TrelPickColor.h"
#include "render/TrelRenderSceneVistor.h"
#include "scene/TrelColorSetting.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelModelInstancesContainer.h"
#include "scenegraph/TrelStateAttributes.h"

#include <QSet>

using namespace SceneGL;

namespace {

// The 20 scene units across the view make 6.4 pixels per unit.
constexpr int kGumSize = 128;
// The view's clear colour: a grey that decodes to no id of a pass.
constexpr float kViewGrey = 0.917f;

// The range of -10 to 10 in x and y is the one gumPixel() assumes; changing one without the other
// would sample the wrong places.
QMatrix4x4 gumProjection()
{
    QMatrix4x4 projection;
    projection.ortho(-10, 10, -10, 10, -200, 200);
    return projection;
}

// Pixel of scene point (x, y) shifted by (dx, dy) pixels.
QColor gumPixel(const QImage &image, const QVector3D &p, int dx = 0, int dy = 0)
{
    // In a 128 pixel image the point (-5, -5) gives column 5 / 20 * 128 = 32 and row 15 / 20 * 128
    // = 96. The y axis is turned round because image rows count downwards.
    const int px = int((p.x() + 10.0f) / 20.0f * float(image.width())) + dx;
    const int py = int((10.0f - p.y()) / 20.0f * float(image.height())) + dy;
    // An offset that leaves the image reads the nearest edge pixel, so the lookup is always valid.
    return image.pixelColor(qBound(0, px, image.width() - 1), qBound(0, py, image.height() - 1));
}

// Lists each colour of the image once, without the background. Alpha is forced to opaque both when
// collecting and when removing, so that pixels differing only in alpha count as one colour and the
// background is found.
QList<QColor> gumDistinctColours(const QImage &image, const QColor &except)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y) | 0xFF000000u);
    seen.remove(except.rgb() | 0xFF000000u);
    QList<QRgb> sorted(seen.cbegin(), seen.cend());
    // A QSet has no fixed order, so the values are sorted to make the result comparable: black
    // comes before (1, 0, 0).
    std::sort(sorted.begin(), sorted.end());
    QList<QColor> colours;
    for (QRgb rgb : sorted)
        colours.append(QColor::fromRgb(rgb));
    return colours;
}

} // namespace

class tst_GumLinesGL : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void dotsOfALineMadeWithoutContext();
    void unselectedHiddenAndEmptiedLines();
    void pickTwoLines();
    void pickWithoutProgram();
    void hiddenLineIsNotPicked();

private:
    QImage paint();
    // The view's pick pass: its program bound, cleared to the given colour.
    QImage pickPass(TrelPickedGumLineVistor &visitor, const QColor &clear, bool withProgram = true);
    void twoLines();

    TrelGLFixture m_gl;
    QSharedPointer<QOpenGLShaderProgram> m_pickProgram;
    QSharedPointer<TrelModelInstancesContainer> m_root;
    QSharedPointer<TrelGumLineManager> m_manager;
    TrelModelInstance m_modelA;
    TrelModelInstance m_modelB;
    TrelRenderSceneVistor m_render;
};

void tst_GumLinesGL::initTestCase()
{
    // The context comes first, since resolving GL functions and building a program both need one.
    QVERIFY2(m_gl.create(kGumSize, kGumSize), "no OpenGL 2.1 context");
    m_render.initFunctionsProc();
    m_pickProgram = programFromFiles(QStringLiteral(":/shader/vshader.glsl"),
                                     QStringLiteral(":/shader/fshader.glsl"));
    QVERIFY(m_pickProgram);
}

void tst_GumLinesGL::cleanupTestCase()
{
    // Whatever may hold GL objects is dropped before destroy(), while the context still exists.
    m_manager.reset();
    m_root.reset();
    m_pickProgram.reset();
    m_gl.destroy();
}

void tst_GumLinesGL::init()
{
    // One of the tests gives up the current context, so it is claimed again before each test.
    QVERIFY(m_gl.makeCurrent());
    // A new root holds no lines of earlier tests, so the ids of a pick pass start with the lines
    // of this test.
    m_root = QSharedPointer<TrelModelInstancesContainer>::create();
    m_manager = QSharedPointer<TrelGumLineManager>::create();
    m_manager->setContainerNode(m_root);
}

QImage tst_GumLinesGL::paint()
{
    return renderFrame(m_gl, m_render, *m_root);
}

QImage tst_GumLinesGL::pickPass(TrelPickedGumLineVistor &visitor, const QColor &clear,
                                bool withProgram)
{
    QOpenGLFunctions *f = m_gl.context()->functions();
    f->glViewport(0, 0, kGumSize, kGumSize);
    f->glClearColor(float(clear.redF()), float(clear.greenF()), float(clear.blueF()), 1);
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (withProgram) {
        // The program is bound before the traversal and also handed to the visitor; with
        // withProgram false the visitor gets none, which pickWithoutProgram() relies on.
        m_pickProgram->bind();
        visitor.setShaderProgram(m_pickProgram.data());
    }
    // Both matrices have to be on the stacks before the traversal starts, and they come off in
    // reverse order afterwards. The identity model view leaves scene coordinates as they are.
    visitor.pushProjectionMatrix(gumProjection());
    visitor.pushModelViewMatrix(QMatrix4x4());
    m_root->accept(visitor);
    visitor.popModelViewMatrix();
    visitor.popProjectionMatrix();
    m_pickProgram->release();
    // Waits for the drawing to end before the image is read.
    f->glFinish();
    return m_gl.grab();
}

void tst_GumLinesGL::dotsOfALineMadeWithoutContext()
{
    // The middle of the first two points is (-2.5, 0), the spot sampled at the end, where a
    // joining line would pass.
    const QList<QVector3D> points{QVector3D(-5, -5, 0), QVector3D(0, 5, 0), QVector3D(5, -2, 0)};
    // Picks come from mouse handlers, where the view's context is not current.
    m_gl.context()->doneCurrent();
    QVERIFY(!QOpenGLContext::currentContext());
    for (const QVector3D &p : points)
        m_manager->onAddPoint2GL(&m_modelA, p, QVector3D(0, 0, 1), 0, nullptr, false);
    QVERIFY(m_gl.makeCurrent());

    const QImage image = paint();
    // The picks were made with no current context, so the program can have been linked only once a
    // context was back.
    QVERIFY(m_manager->getCurrentGumLine()->getData()->isProgramLinked());
    const QColor selected = TrelColorSetting::GUMLINE_MODE_EDIT_SELECTED_COLOR;
    for (const QVector3D &p : points) {
        SCENEGL_COMPARE_COLOUR(gumPixel(image, p), selected);
        // Square dots 20 pixels wide: 8 off the centre inside, 12 outside.
        SCENEGL_COMPARE_COLOUR(gumPixel(image, p, 8, 8), selected);
        // This pixel is about 11.3 pixels from the centre, outside a circle of radius 10, so a
        // round dot would fail here.
        SCENEGL_COMPARE_COLOUR(gumPixel(image, p, -8, -8), selected);
        SCENEGL_COMPARE_COLOUR(gumPixel(image, p, 12, 0), black);
        SCENEGL_COMPARE_COLOUR(gumPixel(image, p, 0, -12), black);
    }
    // Dots only: nothing between them.
    SCENEGL_COMPARE_COLOUR(gumPixel(image, QVector3D(-2.5f, 0, 0)), black);
}

void tst_GumLinesGL::unselectedHiddenAndEmptiedLines()
{
    const QVector3D onA(-5, 0, 0);
    const QVector3D onB(5, 0, 0);
    m_manager->onAddPoint2GL(&m_modelA, onA, QVector3D(0, 0, 1), 0, nullptr, false);
    // Ends the line on model A, so the next pick starts one on model B and takes over the selected
    // colour.
    m_manager->finishedInstance();
    m_manager->onAddPoint2GL(&m_modelB, onB, QVector3D(0, 0, 1), 0, nullptr, false);

    QImage image = paint();
    SCENEGL_COMPARE_COLOUR(gumPixel(image, onA),
                           TrelColorSetting::GUMLINE_MODE_EDIT_UNSELECT_COLOR);
    SCENEGL_COMPARE_COLOUR(gumPixel(image, onB),
                           TrelColorSetting::GUMLINE_MODE_EDIT_SELECTED_COLOR);

    // Hiding goes by model, so only the dot at x = -5 may vanish.
    m_manager->setGumlineVisiable(&m_modelA, false);
    image = paint();
    SCENEGL_COMPARE_COLOUR(gumPixel(image, onA), black);
    SCENEGL_COMPARE_COLOUR(gumPixel(image, onB),
                           TrelColorSetting::GUMLINE_MODE_EDIT_SELECTED_COLOR);

    // An emptied line keeps its group and draws nothing.
    m_manager->clearPoint();
    image = paint();
    // Two children remain: the hidden group of model A and the emptied one of model B.
    QCOMPARE(m_root->getNumChildren(), 2u);
    SCENEGL_COMPARE_COLOUR(gumPixel(image, onB), black);
    // The same line takes the next pick and shows it.
    m_manager->onAddPoint2GL(&m_modelB, onB, QVector3D(0, 0, 1), 0, nullptr, false);
    image = paint();
    SCENEGL_COMPARE_COLOUR(gumPixel(image, onB),
                           TrelColorSetting::GUMLINE_MODE_EDIT_SELECTED_COLOR);
}

// Two horizontal strips, the first at y = -5 on model A, the second at y = 5 on model B.
void tst_GumLinesGL::twoLines()
{
    // The first strip is added first and therefore traversed first, which gives it id 0 in a pick
    // pass.
    for (float x : {-8.0f, 0.0f, 8.0f})
        m_manager->onAddPoint2GL(&m_modelA, QVector3D(x, -5, 0), QVector3D(0, 0, 1), 0, nullptr,
                                 false);
    // Without this the points on model B would extend the strip on model A, and there would be one
    // line to pick.
    m_manager->finishedInstance();
    for (float x : {-8.0f, 8.0f})
        m_manager->onAddPoint2GL(&m_modelB, QVector3D(x, 5, 0), QVector3D(0, 0, 1), 0, nullptr,
                                 false);
}

void tst_GumLinesGL::pickTwoLines()
{
    twoLines();
    TrelGumLineInstance *first = m_manager->GetGumLinesFromInstance(&m_modelA)->first().data();
    TrelGumLineInstance *second = m_manager->GetGumLinesFromInstance(&m_modelB)->first().data();
    const QColor grey = QColor::fromRgbF(kViewGrey, kViewGrey, kViewGrey);

    TrelPickedGumLineVistor single;
    const QImage image = pickPass(single, grey);

    // Ids 0 and 1 in traversal order: the first line is black.
    QCOMPARE(gumDistinctColours(image, grey), (QList<QColor>{QColor(0, 0, 0), QColor(1, 0, 0)}));
    // The id sits in the red channel for small values: (1, 0, 0) is id 1. (2, 0, 0) would be a
    // third line, so like the background it finds nothing.
    QCOMPARE(single.queryPickedInstance(QColor(0, 0, 0)), first);
    QCOMPARE(single.queryPickedInstance(QColor(1, 0, 0)), second);
    QCOMPARE(single.queryPickedInstance(grey), nullptr);
    QCOMPARE(single.queryPickedInstance(QColor(2, 0, 0)), nullptr);
    // White is 2^24 - 1, the largest id three 8-bit channels can hold, so as a background it
    // cannot be mistaken for one of the few ids in use.
    QCOMPARE(TrelPickColor::colorToId(QColor(Qt::white)), 16777215u);
    // The strip is drawn through the points: the pixel on the line reads its id.
    int onFirst = 0;
    // The line y = -5 falls at 15 / 20 * 128 = 96, exactly on the border between two pixel rows,
    // so the rows around it are searched instead of a single one.
    for (int dy = -2; dy <= 2; ++dy)
        onFirst += gumPixel(image, QVector3D(-4, -5, 0), 0, dy) == QColor(0, 0, 0) ? 1 : 0;
    QVERIFY(onFirst > 0);

    // The width-3 attribute stays in each data node's own set.
    const QSharedPointer<TrelStateSet> set = first->getData()->getStateSet();
    const auto *width
        = static_cast<const LineWidth *>(set->getAttribute(TrelStateAttribute::LINEWIDTH));
    QCOMPARE(width->getWidth(), 3.0f);
    QCOMPARE(set->getAttributeFlags(TrelStateAttribute::LINEWIDTH),
             unsigned(TrelStateAttribute::OVERRIDE));

    // The box pick clears to white; each line comes once.
    TrelPickedGumLineVistor box;
    const QImage boxImage = pickPass(box, Qt::white);
    QList<QColor> colours = gumDistinctColours(boxImage, Qt::white);
    // A box usually covers background too; its colour among the others must add no line to the
    // answer.
    colours.append(Qt::white);
    QCOMPARE(box.queryPickedInstances(colours), (QList<TrelGumLineInstance *>{first, second}));

    // A reset drops the program as well as the table of ids, so black, which stood for the first
    // line, finds nothing any more.
    box.reset();
    QVERIFY(!box.getShaderProgram());
    QCOMPARE(box.queryPickedInstance(QColor(0, 0, 0)), nullptr);
}

void tst_GumLinesGL::pickWithoutProgram()
{
    twoLines();
    TrelPickedGumLineVistor visitor;
    const QImage image = pickPass(visitor, Qt::white, false);
    // With no program nothing is drawn and no id is given out, so even id 0, black, has no line.
    QVERIFY(gumDistinctColours(image, Qt::white).isEmpty());
    QCOMPARE(visitor.queryPickedInstance(QColor(0, 0, 0)), nullptr);
}

void tst_GumLinesGL::hiddenLineIsNotPicked()
{
    twoLines();
    m_manager->setGumlineVisiable(&m_modelA, false);
    TrelGumLineInstance *second = m_manager->GetGumLinesFromInstance(&m_modelB)->first().data();
    TrelPickedGumLineVistor visitor;
    const QImage image = pickPass(visitor, Qt::white);
    // A hidden line takes up no id: the second line moves from id 1 to id 0 and is drawn black,
    // and id 1 stays unused.
    QCOMPARE(gumDistinctColours(image, Qt::white), QList<QColor>{QColor(0, 0, 0)});
    QCOMPARE(visitor.queryPickedInstance(QColor(0, 0, 0)), second);
    QCOMPARE(visitor.queryPickedInstance(QColor(1, 0, 0)), nullptr);
}

TREL_TEST_GUI_MAIN(tst_GumLinesGL)
#include "tst_gumlines_gl.moc"
