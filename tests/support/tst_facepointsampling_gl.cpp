/*
 * Runs the collector's whole visit on real meshes with OpenGL, checking the passes and not the
 * placing of points. Each test wraps a mesh in an instance and calls accept(), which gathers the
 * down-facing faces, draws them and hands each pass's image to calcImagePoint. ScriptedSampler
 * overrides that call, checks the image against the face map and reports faces as used by script,
 * which decides whether another pass follows. The tests read its records once accept() has
 * returned. The OpenGL fixture has to be created before the first visit.
 */
#include "SupportGenTestMeshes.h"
#include "TrelGLFixture.h"
#include "TrelTestMain.h"
#include "scenegraph/TrelGeometryUtils.h"
#include "support/TrelCollectFacePoint.h"

#include <QImage>
#include <QSet>

using SupportGenTest::instanceOf;

namespace {

using SupportGenTest::concat;

// Two plates, the upper hidden from below by the lower: bottoms are faces 0, 1 and 12, 13.
QSharedPointer<TrelModelData> shelves()
{
    // Each box has 12 faces, so the second box's numbers start at 12 and its bottom is 12 and 13.
    return concat({SupportGenTest::box({0, 0, 5}, {10, 10, 6}),
                   SupportGenTest::box({0, 0, 10}, {10, 10, 11})});
}

// Samples nothing itself: records what each pass showed and answers as scripted.
class ScriptedSampler : public TrelCollectFacePoint
{
public:
    enum Used { AllSeen, None, Unknown };
    Used used = AllSeen;
    // The number of finished passes never equals -1, so by default nothing is cancelled.
    int cancelAfterPass = -1;
    QList<QSet<int>> seen;
    QList<QList<int>> keys;
    QMap<int, TrelSupportSpace::Face> firstFaces;
    // Problems are gathered as text and compared in the test itself, because a failing QVERIFY in
    // here would only return from this method and let the visit go on.
    QStringList faults;

    void calcImagePoint(QImage &image, int pixelsPerMm, float, QRect &rect,
                        QList<unsigned int> &usedFaces, float) override
    {
        if (pixelsPerMm != 9 || rect.size() != image.size())
            faults << "image and rectangle disagree";
        // The map is copied on the first pass, before any face has been reported as used, so a
        // test can look at the gathered faces after the visit.
        if (seen.isEmpty())
            firstFaces = m_faceMap;
        QSet<int> ids;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // The mask drops alpha, so only the colour decides whether a pixel is background.
                if ((p & 0xFFFFFFu) == 0xFFFFFFu)
                    continue;
                // Puts the face number together again from its bytes: red 44, green 1, blue 0
                // gives 44 + 256 = 300.
                const int id = qRed(p) + 256 * qGreen(p) + 65536 * qBlue(p);
                ids.insert(id);
                // The pixel must lie on the face its colour names.
                const auto face = m_faceMap.constFind(id);
                if (face == m_faceMap.cend()) {
                    faults << QString("pixel names face %1, not in the map").arg(id);
                    continue;
                }
                // QRect::bottom() is top + height - 1, so this equals height - y - 0.5: with 100
                // rows, row 0 gives 99.5. It turns the downward image row into an upward window
                // coordinate at the pixel's centre.
                const QVector3D u = QVector3D(x + 0.5f, rect.bottom() - y - rect.top() + 0.5f, 0)
                                        .unproject(m_view, m_projection, rect);
                if (!TrelGeometryUtils::IsInsideTriangle2D(
                        face->corner0.toVector2D(), face->corner1.toVector2D(),
                        face->corner2.toVector2D(), u.toVector2D()))
                    faults << QString("pixel (%1, %2) outside face %3").arg(x).arg(y).arg(id);
            }
        }
        seen.append(ids);
        keys.append(m_faceMap.keys());
        // One made-up point per pass, with the pass number as z, lets the test see that the points
        // of finished passes are kept.
        m_touchPoints.append(
            QSharedPointer<TouchPoint>::create(QVector3D(0, 0, seen.size()), QVector3D(0, 0, -1)));
        if (used == AllSeen) {
            for (int id : ids)
                usedFaces.append(unsigned(id));
        } else if (used == Unknown) {
            // No mesh used here has a face 999, so this report is not empty yet removes nothing
            // from the faces still to be shown.
            usedFaces.append(999);
        }
        // Cancelling comes after the pass has been recorded, so that pass still counts.
        if (cancelAfterPass == seen.size())
            setCancelWork(true);
    }
};

} // namespace

class tst_FacePointSampling : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void passes_data();
    void passes();
    void invertedMeshFollowsItsWinding();
    void facesStayInStepWithTheImage();
    void tooManyFacesRefused();

private:
    TrelGLFixture m_gl;
};

void tst_FacePointSampling::initTestCase()
{
    QVERIFY2(m_gl.create(), "no OpenGL: run under xvfb-run");
}

void tst_FacePointSampling::cleanupTestCase()
{
    m_gl.destroy();
}

void tst_FacePointSampling::passes_data()
{
    QTest::addColumn<QSharedPointer<TrelModelData>>("mesh");
    QTest::addColumn<bool>("internal");
    QTest::addColumn<int>("used");
    QTest::addColumn<bool>("cancelFirst");
    QTest::addColumn<int>("cancelAfterPass");
    QTest::addColumn<QList<QSet<int>>>("seen");

    const QList<QSet<int>> lower{{0, 1}};
    // The upper bottom shows up only after faces 0 and 1 have been reported as used and are no
    // longer drawn.
    const QList<QSet<int>> both{{0, 1}, {12, 13}};
    QTest::newRow("internal supports off: one pass")
        << shelves() << false << int(ScriptedSampler::AllSeen) << false << -1 << lower;
    QTest::newRow("internal supports on: the hidden shelf next")
        << shelves() << true << int(ScriptedSampler::AllSeen) << false << -1 << both;
    QTest::newRow("a pass reaching no face stops")
        << shelves() << true << int(ScriptedSampler::None) << false << -1 << lower;
    QTest::newRow("a pass reaching no new face stops")
        << shelves() << true << int(ScriptedSampler::Unknown) << false << -1 << lower;
    QTest::newRow("cancel during the passes keeps the finished ones")
        << shelves() << true << int(ScriptedSampler::AllSeen) << false << 1 << lower;
    QTest::newRow("cancel during gathering: nothing")
        << shelves() << true << int(ScriptedSampler::AllSeen) << true << -1 << QList<QSet<int>>{};
    // Walls have normal z exactly 0; the top looks up.
    auto walls = SupportGenTest::box({0, 0, 5}, {10, 10, 6});
    QList<unsigned int> sides = *walls->getIndexArray();
    // The first six indices are faces 0 and 1, the bottom; the top and the walls remain. The list
    // is a copy, so the box itself is unchanged.
    sides.remove(0, 6);
    QTest::newRow("no down-facing face: no pass")
        << SceneTestMeshes::makeMesh(*walls->getVertexArray(), sides) << true
        << int(ScriptedSampler::AllSeen) << false << -1 << QList<QSet<int>>{};
    QTest::newRow("no faces") << SceneTestMeshes::makeMesh({}, {}) << true
                              << int(ScriptedSampler::AllSeen) << false << -1 << QList<QSet<int>>{};
}

void tst_FacePointSampling::passes()
{
    QFETCH(QSharedPointer<TrelModelData>, mesh);
    QFETCH(bool, internal);
    QFETCH(int, used);
    QFETCH(bool, cancelFirst);
    QFETCH(int, cancelAfterPass);
    QFETCH(QList<QSet<int>>, seen);

    auto instance = instanceOf(mesh);
    ScriptedSampler sampler;
    // Starting from the current parameters changes this one setting and leaves the others as they
    // were.
    TrelSupportParam::Values values = sampler.parameters();
    values.internalSupport = internal;
    sampler.setParameters(values);
    sampler.used = ScriptedSampler::Used(used);
    sampler.cancelAfterPass = cancelAfterPass;
    // The flag is set before accept(), so the row that cancels during gathering passes only if the
    // visit does not clear it at its start.
    sampler.setCancelWork(cancelFirst);
    instance->accept(sampler);

    QCOMPARE(sampler.faults, QStringList());
    QCOMPARE(sampler.seen, seen);
    QCOMPARE(sampler.passCount(), seen.size());
    QCOMPARE(sampler.touchPoints().size(), seen.size());
    // Every face of the shelves' bottoms was gathered; tops and walls never.
    if (!seen.isEmpty())
        QCOMPARE(sampler.keys.first(), (QList<int>{0, 1, 12, 13}));
}

void tst_FacePointSampling::invertedMeshFollowsItsWinding()
{
    // A plate facing up, turned inside out: its one face now looks down.
    auto mesh = SceneTestMeshes::square(0, 0, 10, 10, 5);
    // The order is copied before invert(), so the checks below can compare the gathered face with
    // the winding it had at first.
    const QList<unsigned int> before = *mesh->getIndexArray();
    mesh->invert();
    auto instance = instanceOf(mesh);
    ScriptedSampler sampler;
    instance->accept(sampler);
    QCOMPARE(sampler.faults, QStringList());
    QCOMPARE(sampler.passCount(), 1);
    QCOMPARE(sampler.seen.first(), (QSet<int>{0, 1}));
    const TrelSupportSpace::Face face = sampler.firstFaces.value(0);
    QCOMPARE(face.vertex0, before[0]);
    // Swapping the second and third vertex reverses the winding, and the normal must follow it to
    // point down.
    QCOMPARE(face.vertex1, before[2]);
    QCOMPARE(face.vertex2, before[1]);
    QVERIFY(face.normal.z() < 0);
}

void tst_FacePointSampling::facesStayInStepWithTheImage()
{
    // A degenerate and a repeated down-facing face ahead of the real ones; face numbers in
    // the image, the map and the drawn triangles must still agree.
    auto plate = SupportGenTest::box({0, 0, 5}, {10, 10, 6});
    QList<QVector3D> vertices = *plate->getVertexArray();
    // The first triangle uses vertex 1 twice and so has no area. Together the two extra triangles
    // shift the plate's own faces by two, so its face 0 becomes number 2.
    QList<unsigned int> indices{0, 1, 1, 0, 2, 1};
    indices += *plate->getIndexArray();
    auto instance = instanceOf(SceneTestMeshes::makeMesh(vertices, indices));
    // Moving the instance makes its world position differ from the mesh's own coordinates, so
    // corners and camera agree only if both use the same space.
    instance->setPosition(QVector3D(3, -2, 0));
    ScriptedSampler sampler;
    instance->accept(sampler);
    QCOMPARE(sampler.faults, QStringList());
    QCOMPARE(sampler.passCount(), 1);
    // An all-white image would report no faults either, so this makes sure that some pixels were
    // really checked.
    QVERIFY(!sampler.seen.first().isEmpty());
}

void tst_FacePointSampling::tooManyFacesRefused()
{
    // Face number 16,777,215 would be white; such a mesh is refused before anything is read.
    auto mesh = SceneTestMeshes::makeMesh({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {0, 2, 1});
    // The face array alone is made huge, while the index array still holds one triangle, so the
    // refusal has to come from the length of the face array.
    auto faces = QSharedPointer<std::vector<FacetTri>>::create(size_t(0xFFFFFF), FacetTri{0});
    mesh->setFaceArray(faces);
    auto instance = instanceOf(mesh);
    ScriptedSampler sampler;
    QVERIFY_THROWS_EXCEPTION(std::length_error, instance->accept(sampler));
    // The exception must come before any image is sampled.
    QCOMPARE(sampler.passCount(), 0);
}

TREL_TEST_GUI_MAIN(tst_FacePointSampling)
#include "tst_facepointsampling_gl.moc"
