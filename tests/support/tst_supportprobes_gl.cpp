/*
 * Draws small meshes off-screen through two visitors and checks what they read back. In the images
 * a colour is a face number, white means that nothing was drawn, and transparent black marks a
 * back face. The filter visitor is tested on views from below; the intersect visitor turns a ray
 * into a hit, a miss or an invalid point, with and without a culled copy of the mesh. The tests
 * share one OpenGL context, so state set by one stays in force for the next unless it is put back.
 */
#include "SupportGenTestMeshes.h"
#include "TrelGLFixture.h"
#include "TrelTestMain.h"
#include "render/TrelPickingFramebuffer.h"
#include "support/TrelCollectFacePoint.h"
#include "support/TrelProbeMesh.h"
#include "support/TrelSupportProbeVisitors.h"

#include <QImage>
#include <QOpenGLFunctions>
#include <QSet>

using SupportGenTest::instanceOf;

namespace {

// Red is the lowest byte: a pixel of (2, 1, 0) is face 2 + 256 = 258. White would decode to a
// number as well, so callers have to sort it out first.
int faceOf(QRgb pixel)
{
    return qRed(pixel) + 256 * qGreen(pixel) + 65536 * qBlue(pixel);
}

// Pixel classes of a face image: face numbers, white, transparent black.
struct ImageContents
{
    QSet<int> faces;
    int white = 0;
    int clearBlack = 0;
};

ImageContents contents(const QImage &image)
{
    ImageContents c;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Face 0 is black too and differs from a back face only in its alpha of 255, so the
            // order and the alpha tests matter. Pixels with any other alpha are not counted.
            const QRgb p = image.pixel(x, y);
            if (p == qRgba(255, 255, 255, 255))
                ++c.white;
            else if (p == qRgba(0, 0, 0, 0))
                ++c.clearBlack;
            else if (qAlpha(p) == 255)
                c.faces.insert(faceOf(p));
        }
    }
    return c;
}

// Two plates facing up, 0.4 mm wide in y about y = 0: A (faces 0, 1) at z 5 right of the
// ray, B (faces 2, 3) at zB left of it.
QSharedPointer<TrelModelData> twoPlates(float zB)
{
    // Both plates are wound counter-clockwise seen from above, so a ray looking down meets front
    // faces. From x = 0 a sample at +0.5 lands on A and one at -1.0 on B, while the centre falls
    // into the gap.
    return SceneTestMeshes::makeMesh({{0.2f, -0.2f, 5},
                                      {0.7f, -0.2f, 5},
                                      {0.7f, 0.2f, 5},
                                      {0.2f, 0.2f, 5},
                                      {-1.2f, -0.2f, zB},
                                      {-0.6f, -0.2f, zB},
                                      {-0.6f, 0.2f, zB},
                                      {-1.2f, 0.2f, zB}},
                                     {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
}

struct Ray
{
    // The defaults describe a ray looking straight down, so a row needs to set only the eye and
    // whatever it is about.
    QVector3D eye;
    QVector3D direction{0, 0, -1};
    float length = 20.0f;
    float viewPort = 3.0f;
    float touch = 1.0f;
    bool areaFirst = false;
};

} // namespace

Q_DECLARE_METATYPE(Ray)

namespace {

struct RayResult
{
    bool hit = false;
    bool invalid = false;
    QVector3D point;
    int face = -1;
    QImage image;
};

RayResult cast(TrelModelInstance &instance, const Ray &ray, TrelProbeMesh *probe)
{
    // A new visitor for each ray keeps results of an earlier one out. All settings go in before
    // accept, which does the work; the getters then read what it left.
    TrelIntersectFaceVisitor visitor;
    visitor.setViewPort(ray.viewPort);
    visitor.setTouchSize(ray.touch);
    visitor.touchAreaFirst = ray.areaFirst;
    visitor.setEyesAndDirectionAndLength(ray.eye, ray.direction, ray.length);
    // The visitor gets a plain pointer to an object owned by the caller, which must outlive the
    // visit. Null means that no culled copy is used.
    visitor.setProbeMesh(probe);
    instance.accept(visitor);
    // The values follow the order of the fields in RayResult. The first two are both bool, so
    // swapping them would still compile.
    return {visitor.isIntersection(), visitor.getIsInvalidPoint(), visitor.getIntersectPoint(),
            visitor.intersectFaceIndex(), visitor.image()};
}

QMatrix4x4 worldOf(const TrelModelInstance &instance)
{
    QMatrix4x4 m;
    instance.computeLocalToWorldMatrix(m);
    return m;
}

} // namespace

class tst_SupportProbes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cubeFromBelow_data();
    void cubeFromBelow();
    void backFacesClearBlack();
    void rays_data();
    void rays();
    void targetIsReused();

private:
    TrelGLFixture m_gl;
};

void tst_SupportProbes::initTestCase()
{
    // Qt Test calls this first and skips the test functions if it fails, so none of them has to
    // check for a context.
    QVERIFY2(m_gl.create(), "no OpenGL: run under xvfb-run");
}

void tst_SupportProbes::cleanupTestCase()
{
    m_gl.destroy();
}

void tst_SupportProbes::cubeFromBelow_data()
{
    // The flag holds one bit per mirrored axis. One mirror (1) reverses the winding of the
    // triangles, two (3) restore it, so the rows cover both cases.
    QTest::addColumn<int>("mirrorFlag");
    QTest::newRow("plain") << 0;
    QTest::newRow("odd-mirrored copy") << 1;
    QTest::newRow("mirrored twice") << 3;
}

void tst_SupportProbes::cubeFromBelow()
{
    QFETCH(int, mirrorFlag);
    auto instance = instanceOf(SupportGenTest::box({0, 0, 0}, {10, 10, 10}), mirrorFlag);
    instance->setPosition(QVector3D(0, 0, 5));

    QMatrix4x4 view, projection;
    QSize size;
    TrelCollectFacePoint::sampleCamera(instance->computeBoundingBox(QMatrix4x4()), view, projection,
                                       size);
    // The camera size comes from the instance's box, here 10 by 10 in x and y.
    QCOMPARE(size, QSize(90, 90));

    TrelPickingFramebuffer target(true);
    // White is the clear colour, so pixels that no face covers stay white.
    QVERIFY(target.begin(size, Qt::white));
    QOpenGLFunctions *f = m_gl.context()->functions();
    f->glEnable(GL_DEPTH_TEST);
    f->glEnable(GL_CULL_FACE);
    f->glCullFace(GL_BACK);
    // An odd mirror turns counter-clockwise triangles clockwise on screen. Without this switch the
    // culling would drop the bottom and show the inside of the top instead.
    f->glFrontFace(TrelSupportProbe::isOddMirrored(mirrorFlag) ? GL_CW : GL_CCW);
    TrelRendSupportFilterFaceVisitor filter;
    QVERIFY(filter.isValid());
    filter.setViewMatrix(view);
    filter.setProjectionMatrix(projection);
    instance->accept(filter);
    const QImage image = target.image();
    target.end();
    f->glDisable(GL_CULL_FACE);
    // The culling and winding are put back because the context outlives this test.
    // backFacesClearBlack sets no winding of its own and relies on GL_CCW.
    f->glFrontFace(GL_CCW);

    QCOMPARE(image.size(), QSize(90, 90));
    const ImageContents c = contents(image);
    // The box's faces 0 and 1 are its bottom; they fill the image but for edge pixels.
    QCOMPARE(c.faces, (QSet<int>{0, 1}));
    QCOMPARE(c.clearBlack, 0);
    // At most about one row of pixels along each of the four edges may be uncovered: 4 * 90 = 360.
    QVERIFY(c.white < 90 * 4);
    // Setting the alpha bits changes nothing, so the centre pixel is fully opaque, as a face pixel
    // must be.
    QCOMPARE(image.pixel(45, 45) | 0xFF000000u, image.pixel(45, 45));
}

void tst_SupportProbes::backFacesClearBlack()
{
    // The box without its bottom: from below, with nothing culled, the insides of the top
    // and walls show, as back faces.
    auto full = SupportGenTest::box({0, 0, 5}, {10, 10, 15});
    // The indices are copied, so the full box stays as it is. Removing the first six takes away
    // two triangles, the bottom's faces 0 and 1.
    QList<unsigned int> indices = *full->getIndexArray();
    indices.remove(0, 6);
    auto instance = instanceOf(SceneTestMeshes::makeMesh(*full->getVertexArray(), indices));

    QMatrix4x4 view, projection;
    QSize size;
    TrelCollectFacePoint::sampleCamera(instance->computeBoundingBox(QMatrix4x4()), view, projection,
                                       size);
    TrelPickingFramebuffer target(true);
    QVERIFY(target.begin(size, Qt::white));
    QOpenGLFunctions *f = m_gl.context()->functions();
    f->glEnable(GL_DEPTH_TEST);
    // With culling on, the back faces would be dropped before they could be coloured, and the
    // image would stay white.
    f->glDisable(GL_CULL_FACE);
    TrelRendSupportFilterFaceVisitor filter;
    filter.setViewMatrix(view);
    filter.setProjectionMatrix(projection);
    instance->accept(filter);
    const QImage image = target.image();
    target.end();
    const ImageContents c = contents(image);
    QVERIFY(c.faces.isEmpty());
    // At least 7200 of the 8100 pixels must be marked, which leaves room for uncovered pixels at
    // the edges.
    QVERIFY(c.clearBlack > 90 * 80);
    QCOMPARE(image.pixel(45, 45), qRgba(0, 0, 0, 0));
}

void tst_SupportProbes::rays_data()
{
    QTest::addColumn<QSharedPointer<TrelModelData>>("mesh");
    QTest::addColumn<int>("mirrorFlag");
    QTest::addColumn<Ray>("ray");
    QTest::addColumn<bool>("hit");
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<QVector3D>("point");

    auto cube = SupportGenTest::box({0, 0, 5}, {10, 10, 15});
    // Looking down from inside, the ray sees the bottom from its back. That counts as an invalid
    // point, not as a hit or a plain miss.
    Ray inside;
    inside.eye = {5, 5, 10};
    QTest::newRow("from inside the cube: invalid")
        << cube << 0 << inside << false << true << QVector3D();

    Ray below;
    below.eye = {5, 5, 3};
    QTest::newRow("from below looking down: nothing")
        << cube << 0 << below << false << false << QVector3D();

    // The centre misses the plate's edge at x = 0; ring 1 (0.5 mm) sees it, and the ray
    // moves there before meeting the plane.
    auto plate = SceneTestMeshes::square(0, -5, 10, 5, 5);
    // The plate starts at x = 0. The centre at -0.35 misses it, and the sample 0.5 further on
    // lands at 0.15, where the hit is expected.
    Ray edge;
    edge.eye = {-0.35f, 0, 10};
    QTest::newRow("centre miss, ring hit")
        << plate << 0 << edge << true << false << QVector3D(0.15f, 0, 5);
    // The same trace on the other side: -10.35 + 0.5 = -9.85. The mirror reverses the winding, so
    // a front face test that ignored it would take the plate for a back face.
    Ray mirroredEdge = edge;
    mirroredEdge.eye = {-10.35f, 0, 10}; // the plate mirrored in x spans -10 .. 0
    QTest::newRow("odd-mirrored: front faces still seen")
        << plate << 1 << mirroredEdge << true << false << QVector3D(-9.85f, 0, 5);

    // A sits under the nearer ring and B under the farther one. These two rows enclose the extra
    // height that lets the farther ring win: 0.3 is too little, 0.4 is enough.
    Ray plates;
    plates.eye = {0, 0, 10};
    QTest::newRow("farther ring 0.3 mm higher: not enough")
        << twoPlates(5.3f) << 0 << plates << true << false << QVector3D(0.5f, 0, 5);
    QTest::newRow("farther ring 0.4 mm higher: wins")
        << twoPlates(5.4f) << 0 << plates << true << false << QVector3D(-1.0f, 0, 5.4f);
    // With a touch size of 1.0 the touch area reaches 0.5 from the centre, so the sample on B at
    // -1.0 lies outside and A is taken although B is higher.
    Ray area = plates;
    area.areaFirst = true;
    QTest::newRow("touch area first: the first taken centre-line sample")
        << twoPlates(5.4f) << 0 << area << true << false << QVector3D(0.5f, 0, 5);
    Ray areaZero = area;
    areaZero.touch = 0.0f;
    QTest::newRow("touch area with size 0: all 61 samples")
        << twoPlates(5.4f) << 0 << areaZero << true << false << QVector3D(-1.0f, 0, 5.4f);

    auto high = SceneTestMeshes::square(-5, -5, 5, 5, 9.7f);
    Ray close;
    // The face is 10 - 9.7 = 0.3 away. Half the touch size of 1.0 is 0.5, so it is too near; in
    // the next row half of 0.4 is 0.2, and it is seen.
    close.eye = {0, 0, 10};
    QTest::newRow("face nearer than half the touch size: unseen")
        << high << 0 << close << false << false << QVector3D();
    Ray closeSmall = close;
    closeSmall.touch = 0.4f;
    QTest::newRow("smaller touch size: seen")
        << high << 0 << closeSmall << true << false << QVector3D(0, 0, 9.7f);
    Ray alongY;
    // A horizontal ray shows that the view is built from the ray's direction and is not tied to
    // looking down z.
    alongY.eye = {0, -8, 5.2f};
    alongY.direction = {0, 1, 0};
    alongY.touch = 0.2f;
    auto wall = SceneTestMeshes::makeMesh({{-5, 0, 0}, {-5, 0, 10}, {5, 0, 10}, {5, 0, 0}},
                                          {0, 2, 1, 0, 3, 2}); // facing -y
    QTest::newRow("ray along +Y") << wall << 0 << alongY << true << false << QVector3D(0, 0, 5.2f);
}

void tst_SupportProbes::rays()
{
    QFETCH(QSharedPointer<TrelModelData>, mesh);
    QFETCH(int, mirrorFlag);
    QFETCH(Ray, ray);
    QFETCH(bool, hit);
    QFETCH(bool, invalid);
    QFETCH(QVector3D, point);

    auto instance = instanceOf(mesh, mirrorFlag);
    const RayResult direct = cast(*instance, ray, nullptr);
    QCOMPARE(direct.hit, hit);
    QCOMPARE(direct.invalid, invalid);
    // On a miss the point in the table is only a filler, so it is compared for hits alone.
    if (hit)
        QVERIFY2((direct.point - point).length() < 1e-4f, qPrintable(QString("%1 %2 %3")
                                                                         .arg(direct.point.x())
                                                                         .arg(direct.point.y())
                                                                         .arg(direct.point.z())));

    // The generation's own culled copy gives the same image and answer.
    TrelProbeMesh probe(*mesh, worldOf(*instance));
    // The image must match pixel for pixel, so the culled copy may drop only triangles that do not
    // show, and those it keeps must retain their original face numbers.
    const RayResult culled = cast(*instance, ray, &probe);
    QCOMPARE(culled.image, direct.image);
    QCOMPARE(culled.hit, direct.hit);
    QCOMPARE(culled.invalid, direct.invalid);
    QCOMPARE(culled.point, direct.point);
    QCOMPARE(culled.face, direct.face);
}

void tst_SupportProbes::targetIsReused()
{
    auto instance = instanceOf(SupportGenTest::box({0, 0, 5}, {10, 10, 15}));
    // The instance keeps its mesh alive after the temporary pointer from the cast is gone.
    TrelProbeMesh probe(*instance->getChild(0).dynamicCast<TrelModelData>(), worldOf(*instance));
    TrelPickingFramebuffer target(true);
    // The counter belongs to the class and runs on through all tests, so only the difference
    // counts.
    const qint64 before = TrelPickingFramebuffer::renderCount();
    for (int k = 0; k < 5; ++k) {
        TrelIntersectFaceVisitor visitor;
        visitor.setViewPort(1.8f);
        visitor.setTouchSize(1.0f);
        visitor.setTarget(&target);
        visitor.setProbeMesh(&probe);
        // The eye moves from x = 1 to 5 at z = 4, just under the box's bottom at z = 5, and looks
        // down, so none of the rays can hit.
        visitor.setEyesAndDirectionAndLength(QVector3D(1 + k, 5, 4), QVector3D(0, 0, -1), 3.0f);
        instance->accept(visitor);
        QVERIFY(!visitor.isIntersection());
        // Only the bottom's neighbourhood is drawn: the culled probe keeps its two faces
        // or none of the box's twelve.
        QVERIFY(probe.lastDrawnCount() <= 4);
    }
    // One render for each of the five visits, all into the same framebuffer.
    QCOMPARE(TrelPickingFramebuffer::renderCount() - before, 5);
}

TREL_TEST_GUI_MAIN(tst_SupportProbes)
#include "tst_supportprobes_gl.moc"
