/*
 * Feeds hand-painted images to the point sampler, so the tests here need no OpenGL drawing.
 * Sampler fills the inherited face map, bounds and camera itself, paint() makes an image whose
 * pixel colours name faces, and sample() hands it to calcImagePoint and returns the faces reported
 * as reached. The tests then compare that list and touchPoints() with the expected result. Faces
 * must be added before paint() is called, because painting walks the face map. The lattice, the
 * grid and the winding change are tested directly, without a Sampler.
 */
#include "TrelTestMain.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelGeometryUtils.h"
#include "support/TrelCollectFacePoint.h"
#include "support/TrelFacePointGrids.h"

#include <QImage>

#include <functional>

namespace {

using TrelSupportSpace::Face;

// A collector with a face map and camera of the test's making.
class Sampler : public TrelCollectFacePoint
{
public:
    // The camera is derived from bounds that start at zFloor, so a test that moves its faces to
    // another height passes the same height here. The sampleCamera call also sets size, which
    // paint() and sample() share so that image and rectangle agree.
    Sampler(float zFloor = 5.0f)
    {
        m_bounds = TrelBoundingBoxf(0, 0, zFloor, 20, 20, zFloor + 1);
        sampleCamera(m_bounds, m_view, m_projection, size);
        TrelSupportParam::Values values = parameters();
        values.supportBodyRadius = 1.0f;
        values.modelLiftHeight = 4.0f;
        setParameters(values);
    }

    void addFace(int key, const QVector3D &a, const QVector3D &b, const QVector3D &c,
                 const QVector3D &normal = QVector3D(0, 0, -1))
    {
        Face face;
        // Three indices make one face, so face 1 starts at index 3.
        face.index = quint32(3 * key);
        face.corner0 = a;
        face.corner1 = b;
        face.corner2 = c;
        face.normal = normal;
        m_faceMap.insert(key, face);
    }
    // The two faces of the square 0..20 at height z.
    void addSquare(float z, const QVector3D &normal = QVector3D(0, 0, -1))
    {
        // The diagonal x = y splits the square: face 0 is the half with x >= y, face 1 the half
        // with y >= x.
        addFace(0, {0, 0, z}, {20, 0, z}, {20, 20, z}, normal);
        addFace(1, {0, 0, z}, {20, 20, z}, {0, 20, z}, normal);
    }

    // Each pixel in the colour of the face whose triangle holds its centre, where the
    // filter allows; white elsewhere. paintAs names one face for every painted pixel.
    QImage paint(std::function<bool(const QVector3D &)> where = {}, int paintAs = -1) const
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        const QRect rect(QPoint(0, 0), size);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Image rows run downwards but window coordinates run upwards, so y is flipped: in
                // an image 180 pixels high, row 0 becomes 179.5. The halves aim at the pixel's
                // centre instead of its corner.
                const QVector3D u = QVector3D(x + 0.5f, size.height() - y - 0.5f, 0)
                                        .unproject(m_view, m_projection, rect);
                for (auto it = m_faceMap.cbegin(); it != m_faceMap.cend(); ++it) {
                    // Only x and y of the unprojected point are used, and z comes from the face's
                    // first corner. This fits level faces viewed along z, which is what
                    // addSquare() makes.
                    const QVector3D p(u.x(), u.y(), it->corner0.z());
                    if (where && !where(p))
                        continue;
                    // With paintAs set the triangle test is skipped, so a pixel may name a face it
                    // does not lie on. The map must still hold a face, as an empty one leaves the
                    // image white.
                    if (paintAs < 0
                        && !TrelGeometryUtils::isPointinTriangle(it->corner0, it->corner1,
                                                                 it->corner2, p))
                        continue;
                    const int key = paintAs < 0 ? it.key() : paintAs;
                    // The key is split into bytes, lowest in red: key 300 gives red 44, green 1,
                    // blue 0. Key 0xFFFFFF would be white and so look like background.
                    image.setPixel(x, y, qRgb(key & 0xFF, (key >> 8) & 0xFF, key >> 16));
                    break;
                }
            }
        }
        return image;
    }

    // The image is taken by value because calcImagePoint wants a modifiable reference, and the
    // caller's image stays as painted. The angle is the lower limit for -n.z / |n| of a face that
    // may carry points.
    QList<unsigned int> sample(QImage image, float spacing = 4.8f, float angle = 0.5f)
    {
        QList<unsigned int> used;
        QRect rect(QPoint(0, 0), size);
        calcImagePoint(image, 9, spacing, rect, used, angle);
        return used;
    }

    QSize size;
};

} // namespace

// QTest calls the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row; the names and types in QFETCH must match the
// columns.
class tst_FaceImageSampling : public QObject
{
    Q_OBJECT
private slots:
    void lattice();
    void gridCells_data();
    void gridCells();
    void plateGivesOnePointPerCell();
    void sampleOutsideItsTriangleIgnored();
    void tiltedBelowTheLimitCountsAsReached();
    void narrowAreaGivesNoCell();
    void extraPoints_data();
    void extraPoints();
    void changeVertexSequence();
};

void tst_FaceImageSampling::lattice()
{
    // The centring offset would be 0 here (90 = 50 x 1.8); it becomes 1.
    const QList<int> columns = TrelSupportSpace::sampleLattice(90, 1.8f);
    QCOMPARE(columns.first(), 1);
    // These are the values 1 + 1.8 k rounded to the nearest column: 1, 2.8, 4.6, 6.4, 8.2, 10. The
    // last of the 50 is 1 + 49 x 1.8 = 89.2, so column 89, still inside the width of 90.
    QCOMPARE(columns.mid(0, 6), (QList<int>{1, 3, 5, 6, 8, 10}));
    QVERIFY(columns.last() < 90);
    QCOMPARE(columns.size(), 50);
    QVERIFY(TrelSupportSpace::sampleLattice(0, 1.8f).isEmpty());
}

void tst_FaceImageSampling::gridCells_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<bool>("inCell");

    // d = 4.8 over 0..20: nc = 4, margin 0.4, pitch 4.9; cells end at 0.4 + 4 x 4.9 = 20.
    QTest::newRow("in the low margin") << QVector3D(0.3f, 10, 5) << false;
    QTest::newRow("first cell") << QVector3D(0.5f, 10, 5) << true;
    QTest::newRow("last cell") << QVector3D(19.9f, 10, 5) << true;
    QTest::newRow("past nc x (d + 0.1)") << QVector3D(20.05f, 10, 5) << false;
    QTest::newRow("y in the margin") << QVector3D(5, 0.2f, 5) << false;
}

void tst_FaceImageSampling::gridCells()
{
    QFETCH(QVector3D, point);
    QFETCH(bool, inCell);
    // The cells hold positions in this list: 0 is the row's point, 1 and 2 are fixed. Both fixed
    // points fall in the second cell each way, which runs from 5.3 to 10.2. No row puts its own
    // point in that cell, so the size of 2 expected below holds for each row.
    TrelSupportSpace::Grids grid(4.8f, QVector3D(20, 20, 0), QVector3D(0, 0, 0),
                                 {point, QVector3D(9, 9, 7), QVector3D(9.5f, 9.5f, 6)});
    QCOMPARE(grid.columns(), 4);
    const auto cells = grid.getClusterPoints();
    int found = 0;
    for (const auto &cell : cells)
        found += int(std::count(cell.begin(), cell.end(), 0));
    QCOMPARE(found, inCell ? 1 : 0);
    // The two middle points share a cell: mean x and y, lowest z.
    for (size_t c = 0; c < cells.size(); ++c) {
        if (std::count(cells[c].begin(), cells[c].end(), 1)) {
            QCOMPARE(cells[c].size(), size_t(2));
            // The centres run parallel to the cells, so one index serves both lists.
            QCOMPARE(grid.cellCentres()[c], QVector3D(9.25f, 9.25f, 6));
        }
    }
}

void tst_FaceImageSampling::plateGivesOnePointPerCell()
{
    Sampler sampler;
    sampler.addSquare(5);
    const QList<unsigned int> used = sampler.sample(sampler.paint());
    QCOMPARE(used, (QList<unsigned int>{0, 1}));
    // The plate fills all 4 x 4 cells of the grid at spacing 4.8, hence 16 points.
    QCOMPARE(sampler.touchPoints().size(), 16);
    for (const auto &p : sampler.touchPoints()) {
        QCOMPARE(p->getTouchPoint().z(), 5.0f);
        QCOMPARE(p->getNormal(), QVector3D(0, 0, -1));
    }
}

void tst_FaceImageSampling::sampleOutsideItsTriangleIgnored()
{
    // Every pixel names face 0, whose triangle covers only half the square.
    Sampler sampler;
    sampler.addSquare(5);
    sampler.sample(sampler.paint({}, 0));
    QVERIFY(!sampler.touchPoints().isEmpty());
    for (const auto &p : sampler.touchPoints()) {
        const QVector3D q = p->getTouchPoint();
        // The small tolerance lets points on the diagonal itself pass despite rounding.
        QVERIFY2(q.x() >= q.y() - 1e-3f, qPrintable(QString("%1 %2").arg(q.x()).arg(q.y())));
    }
}

void tst_FaceImageSampling::tiltedBelowTheLimitCountsAsReached()
{
    Sampler sampler;
    // -n.z / |n| = 0.4999: just below the limit 0.5.
    const float z = 0.4999f;
    // The x part is chosen so that the normal has length 1, which makes -n.z the tested ratio
    // itself.
    sampler.addSquare(5, QVector3D(std::sqrt(1 - z * z), 0, -z));
    const QList<unsigned int> used = sampler.sample(sampler.paint());
    // Both faces are reported although neither gets a point: a face too steep for support still
    // counts as dealt with.
    QCOMPARE(used, (QList<unsigned int>{0, 1}));
    QVERIFY(sampler.touchPoints().isEmpty());
    // Zero normals name no direction: skipped.
    Sampler zero;
    zero.addSquare(5, QVector3D(0, 0, 0));
    zero.sample(zero.paint());
    QVERIFY(zero.touchPoints().isEmpty());
}

void tst_FaceImageSampling::narrowAreaGivesNoCell()
{
    Sampler sampler;
    sampler.addSquare(5);
    // 2 mm wide: below half the spacing 4.8.
    const QImage strip = sampler.paint([](const QVector3D &p) { return p.x() > 9 && p.x() < 11; });
    // The strip is seen, so its faces are reported, but at 2 mm it stays under 4.8 / 2 = 2.4 and
    // yields no point.
    const QList<unsigned int> used = sampler.sample(strip);
    QVERIFY(!used.isEmpty());
    QVERIFY(sampler.touchPoints().isEmpty());
}

void tst_FaceImageSampling::extraPoints_data()
{
    QTest::addColumn<QString>("indication");
    QTest::addColumn<float>("z");
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<bool>("extras");

    QTest::newRow("Splint") << "Splint" << 5.0f << false << true;
    QTest::newRow("Surgical Guide") << "Surgical Guide" << 5.0f << false << true;
    QTest::newRow("Direct Aligner") << "Direct Aligner" << 5.0f << false << true;
    // The type name is compared with case, so this row expects just the plain grid points.
    QTest::newRow("splint, wrong case") << "splint" << 5.0f << false << false;
    QTest::newRow("default") << "default" << 5.0f << false << false;
    // No touch point (a strip too narrow for the spacing): only candidates lower than
    // 2 r + lift = 6.
    QTest::newRow("no touch point, low strip") << "Splint" << 5.0f << true << true;
    QTest::newRow("no touch point, high strip") << "Splint" << 7.0f << true << false;
}

void tst_FaceImageSampling::extraPoints()
{
    QFETCH(QString, indication);
    QFETCH(float, z);
    QFETCH(bool, narrow);
    QFETCH(bool, extras);

    // Bounds and plate move together, so the high strip differs from the low one only in its
    // height against the limit of 6.
    Sampler sampler(z);
    sampler.addSquare(z);
    sampler.modelTypeName = indication;
    const QImage image
        = narrow ? sampler.paint([](const QVector3D &p) { return p.x() > 9 && p.x() < 11; })
                 : sampler.paint();
    sampler.sample(image);
    // The number of points expected without extras: none for the strip, one per cell for the whole
    // plate.
    const int plain = narrow ? 0 : 16;
    if (extras) {
        QVERIFY(sampler.touchPoints().size() > plain);
        // The extra points look straight down.
        QCOMPARE(sampler.touchPoints().last()->getNormal(), QVector3D(0, 0, -1));
    } else {
        QCOMPARE(sampler.touchPoints().size(), plain);
    }
}

void tst_FaceImageSampling::changeVertexSequence()
{
    TrelModelData mesh;
    mesh.setIndiceArray(
        QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 2, 3, 4, 5}));
    // Face 1 owns indices 3 to 5, and swapping its last two turns its winding. Face 7 would start
    // at index 21, past the end of the six indices, and must be ignored.
    TrelCollectFacePoint::changeVertexSequence(mesh, {1, 7});
    QCOMPARE(*mesh.getIndexArray(), (QList<unsigned int>{0, 1, 2, 3, 5, 4}));
}

TREL_TEST_GUI_MAIN(tst_FaceImageSampling)
#include "tst_faceimagesampling.moc"
