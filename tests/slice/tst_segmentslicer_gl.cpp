/*
 * Draws slices with fixed-function OpenGL into a small framebuffer and checks single pixels and
 * state read back afterwards. The test case sets up one context and one function table, which its
 * tests share, so each test first calls outlineProjection to reset the matrices, depth test and
 * background. The outline and loop tests then fill a slice with the unit square, render it and
 * grab the image, while the last test reads the current colour and matrix directly.
 */
#include "TrelGLFixture.h"
#include "TrelTestMain.h"
#include "slice/TrelSegmentSlicer.h"
#include "slice/TrelSliceSettingModel.h"

#include <QImage>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QTest>

using TrelSegmentSlicer::TrelSlice;

namespace {

constexpr int kOutlineSize = 64;

// x and y from -0.5 to 1.5 over the framebuffer: the unit square spans pixels 16 to 48.
void outlineProjection(QOpenGLFunctions_1_1 *gl)
{
    gl->glViewport(0, 0, kOutlineSize, kOutlineSize);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadIdentity();
    // Two units across 64 pixels make 32 pixels per unit, so x = 0 falls on 16 and x = 1 on 48.
    // The pixel numbers in the tests follow from this.
    gl->glOrtho(-0.5, 1.5, -0.5, 1.5, -1, 1);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    gl->glDisable(GL_DEPTH_TEST);
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
}

// Any lit pixel within one pixel of (x, y), y counted upwards.
bool outlineLit(const QImage &image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(image.pixel(x + dx, kOutlineSize - 1 - (y + dy))) > 0)
                return true;
    return false;
}

void outlineSquare(TrelSlice &slice)
{
    const QVector2D corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k)
        slice.AddSegment(new TrelSegment(corners[k], corners[(k + 1) % 4]));
}

} // namespace

class tst_SegmentSlicerGl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void outlinesLightTheSides();
    void loopsAddTheirFlagColour_data();
    void loopsAddTheirFlagColour();
    void slicedInstanceSetsColourAndRestoresMatrix();

private:
    TrelGLFixture m_gl;
    // Obtained from the fixture's context, so it is usable only between create and destroy.
    QOpenGLFunctions_1_1 *m_functions = nullptr;
};

void tst_SegmentSlicerGl::initTestCase()
{
    QVERIFY2(m_gl.create(kOutlineSize, kOutlineSize), "no OpenGL: run under xvfb-run");
    m_functions = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(m_gl.context());
    QVERIFY2(m_functions != nullptr, "no compatibility profile");
}

void tst_SegmentSlicerGl::cleanupTestCase()
{
    m_gl.destroy();
}

void tst_SegmentSlicerGl::outlinesLightTheSides()
{
    outlineProjection(m_functions);
    TrelSlice slice(0.0, 0);
    outlineSquare(slice);
    m_functions->glColor3f(1, 1, 1);
    slice.RenderOutlines();
    m_functions->glFinish();
    const QImage image = m_gl.grab();
    // The middles of the four sides, then two points near corners, so that a side drawn only in
    // part is noticed as well.
    for (const QPoint &p : {QPoint(32, 16), QPoint(48, 32), QPoint(32, 48), QPoint(16, 32),
                            QPoint(20, 16), QPoint(48, 44)})
        QVERIFY2(outlineLit(image, p.x(), p.y()),
                 qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
    // The middle and the outside stay dark: an outline must not be filled.
    for (const QPoint &p : {QPoint(32, 32), QPoint(8, 8), QPoint(56, 56)})
        QVERIFY(!outlineLit(image, p.x(), p.y()));
}

void tst_SegmentSlicerGl::loopsAddTheirFlagColour_data()
{
    QTest::addColumn<bool>("flag");
    QTest::newRow("flag set: red") << true;
    QTest::newRow("flag clear: green") << false;
}

void tst_SegmentSlicerGl::loopsAddTheirFlagColour()
{
    QFETCH(bool, flag);
    outlineProjection(m_functions);
    TrelSlice slice(0.0, 0);
    outlineSquare(slice);
    slice.loopList.emplace_back(slice.segmentList.first(), &slice);
    TrelLoop &loop = slice.loopList.front();
    loop.renderFlag = flag;
    // The first six points are two triangles that cover the square; the seventh completes none.
    // The sampled pixel (32, 32) lies on their shared diagonal, where OpenGL draws a fragment for
    // just one of the two, so it is not counted twice.
    loop.triangles = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}, {5, 5}};
    // Without blending the second pass would overwrite the first and the channel would read 1.
    // With it, each pass adds one step of 255, which gives the expected 2.
    m_functions->glEnable(GL_BLEND);
    slice.Render();
    slice.Render(); // additive: two passes count two
    m_functions->glDisable(GL_BLEND);
    m_functions->glFinish();
    const QImage image = m_gl.grab();
    const QRgb inside = image.pixel(32, kOutlineSize - 1 - 32);
    QCOMPARE(qRed(inside), flag ? 2 : 0);
    QCOMPARE(qGreen(inside), flag ? 0 : 2);
    QCOMPARE(qBlue(inside), 0);
    QCOMPARE(qRed(image.pixel(8, 8)) + qGreen(image.pixel(8, 8)), 0);
}

void tst_SegmentSlicerGl::slicedInstanceSetsColourAndRestoresMatrix()
{
    outlineProjection(m_functions);
    TrelSlicedInst inst;
    // Position, rotation and scale all differ from their neutral values, so a transform left on
    // the matrix stack would show in the comparison below.
    inst.setPos(QVector3D(1, 2, 3));
    inst.setRot(QVector3D(10, 20, 30));
    inst.setScale(QVector3D(2, 2, 2));
    inst.render();
    GLfloat colour[4] = {};
    m_functions->glGetFloatv(GL_CURRENT_COLOR, colour);
    QCOMPARE(qRound(colour[0] * 255), 71);
    QCOMPARE(qRound(colour[1] * 255), 140);
    QCOMPARE(qRound(colour[2] * 255), 187);
    GLfloat matrix[16] = {};
    m_functions->glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    // The matrix is a flat array of 16, whose diagonal lies at 0, 5, 10 and 15. The identity
    // loaded by outlineProjection must be back after the render.
    for (int k = 0; k < 16; ++k)
        QCOMPARE(matrix[k], k % 5 == 0 ? 1.0f : 0.0f);
}

TREL_TEST_GUI_MAIN(tst_SegmentSlicerGl)
#include "tst_segmentslicer_gl.moc"
