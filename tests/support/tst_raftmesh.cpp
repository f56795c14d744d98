/*
 * Checks the triangle meshes that TrelSupportBaseBuilder makes from raft outlines, and the base
 * pieces the factory builds with them. Some tests pass hand-made contours straight to
 * buildRaftFace through slabOf, so that vertex counts and positions can be predicted; others start
 * from foot positions and go through buildSubface or the factory. The main checks are isClosed on
 * the index list and a positive signedVolume, which a mesh with its faces turned inward would
 * fail. Styles travel as plain ints in the data rows and are cast to Style at the call.
 */
#include "TrelTestMain.h"

#include "RaftTestHelpers.h"
#include "scene/TrelModelData.h"
#include "support/TrelSupportBaseBuilder.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportPieces.h"

#include <QRandomGenerator>

#include <cmath>

using namespace RaftTest;
using Style = TrelSupportParam::BaseStyle;

namespace {

// Skips buildSubface and passes the contours as they stand, so a test knows exactly which points
// go in. The radius is fixed at 0.3; the skirt widths that fullSkirtRings expects are for this
// radius and a thickness of 1.
Slab slabOf(const Outline &outline, int style, float thickness = 1.0f)
{
    TrelSupportBaseBuilder builder;
    builder.setThickness(thickness);
    builder.setRadius(0.3f);
    Slab slab;
    builder.buildRaftFace(outline, Style(style), slab.vertices, slab.indices);
    return slab;
}

// The generator is seeded, so a row gets the same feet on each run. Coordinates run from 0 to
// extent in x and y.
QList<QVector3D> scatter(int n, quint32 seed, float extent)
{
    QRandomGenerator rng(seed);
    QList<QVector3D> feet;
    for (int i = 0; i < n; ++i)
        feet << QVector3D(float(rng.bounded(double(extent))), float(rng.bounded(double(extent))),
                          0);
    return feet;
}

// Relies on buildRaftFace laying its vertices out in blocks: bottom, top, then the skirt rings.
// For one rectangle in style 4 the blocks start at 0, 4, 8 and 12.
QRectF ringBounds(const QList<QVector3D> &v, int first, int count)
{
    return bounds(v.mid(first, count));
}

} // namespace

// Qt Test finds the rows for a slot by its name plus "_data", so renaming one of a pair means
// renaming the other. QFETCH in turn needs the column name and the exact type given to addColumn.
class tst_RaftMesh : public QObject
{
    Q_OBJECT

private slots:
    void everySlabIsClosedAndFacesOut_data();
    void everySlabIsClosedAndFacesOut();
    void fullSkirtRings();
    void holesGetVerticalWallsOnly();
    void partsShareNoVertices();
    void topCopiesPairWhereContoursCross();
    void basePieceCarriesTheMesh_data();
    void basePieceCarriesTheMesh();
    void basePieceIsClosed_data();
    void basePieceIsClosed();
    void touchingContoursStayClosed_data();
    void touchingContoursStayClosed();
    void toModelDataCopies();
};

void tst_RaftMesh::everySlabIsClosedAndFacesOut_data()
{
    QTest::addColumn<QList<QVector3D>>("feet");
    QTest::addColumn<int>("style");
    for (int style : {2, 3, 4}) {
        QTest::addRow("one foot, style %d", style) << QList<QVector3D>{{0, 0, 0}} << style;
        QTest::addRow("two feet, style %d", style)
            << QList<QVector3D>{{0, 0, 0}, {8, 3, 0}} << style;
        QTest::addRow("60 scattered feet, style %d", style) << scatter(60, 3, 30) << style;
        // 15 feet within 4 mm of the origin in x and y, and three more over 50 mm away, so the
        // feet are far from evenly spread.
        QTest::addRow("two far groups, style %d", style)
            << (scatter(15, 4, 4) + QList<QVector3D>{{40, 40, 0}, {41, 42, 0}, {43, 40, 0}})
            << style;
    }
}

void tst_RaftMesh::everySlabIsClosedAndFacesOut()
{
    QFETCH(QList<QVector3D>, feet);
    QFETCH(int, style);

    TrelSupportBaseBuilder builder;
    builder.setPoints(feet);
    // buildSubface and buildRaftFace take the style as an argument, but FormSupportData below is
    // given only a SupportShape, so the style has to be set on the builder too.
    builder.setBaseType(Style(style));
    builder.setRadius(0.3f);
    builder.setThickness(0.8f);
    const auto outline = builder.buildSubface(Style(style));
    QVERIFY(!outline.isEmpty());
    QSharedPointer<QList<QVector3D>> v;
    QSharedPointer<QList<unsigned int>> i;
    // v and i are null until this call, which has to create both lists.
    builder.buildRaftFace(outline, Style(style), v, i);
    QVERIFY(isClosed(*i));
    QVERIFY(signedVolume(*v, *i) > 0);

    // The finished piece mesh (centred) stays closed.
    auto data = QSharedPointer<TrelSupportData>::create();
    // FormSupportData fills the object handed over here and returns the same pointer, which is why
    // the checks below can read data directly.
    builder.setSupportData(data);
    QCOMPARE(builder.FormSupportData(TrelSupportParam::SHAPE_PLUS), data);
    QVERIFY(isClosed(*data->getIndexArray()));
    QVERIFY(signedVolume(*data->getVertexArray(), *data->getIndexArray()) > 0);
    // Normals and colours are counted per index, not per vertex: each triangle corner has its own,
    // even where corners share a vertex.
    QCOMPARE(data->getNormalArray()->size(), data->getIndexArray()->size());
    QCOMPARE(data->getColorArray()->size(), data->getIndexArray()->size());
    QVERIFY(data->getHalfEdges() && !data->getHalfEdges()->empty());
}

void tst_RaftMesh::fullSkirtRings()
{
    const Slab slab = slabOf({{rect(0, 0, 10, 6)}}, 4, 1.0f);
    const QList<QVector3D> &v = *slab.vertices;
    // Bottom 4, top 4, ring A 4, ring B 4.
    QCOMPARE(v.size(), 16);
    // A failed QCOMPARE leaves the function, so the size check above also keeps the v[k] reads
    // below within the list.
    QCOMPARE(ringBounds(v, 0, 4), QRectF(0, 0, 10, 6));
    QCOMPARE(ringBounds(v, 4, 4), QRectF(0, 0, 10, 6));
    const QRectF a = ringBounds(v, 8, 4), b = ringBounds(v, 12, 4);
    const auto near = [](double x, double y) { return std::fabs(x - y) < 1e-5; };
    // Ring A stands 1.25 mm outside the contour on each side (10 + 2.5 and 6 + 2.5), ring B 0.7 mm
    // (10 + 1.4 and 6 + 1.4). The wider ring comes first in the list.
    QVERIFY(near(a.width(), 12.5) && near(a.height(), 8.5));
    QVERIFY(near(b.width(), 11.4) && near(b.height(), 7.4));
    QVERIFY(near(a.center().x(), 5.0) && near(a.center().y(), 3.0));
    // The top and both rings lie at full thickness; only the four bottom points are on the tray.
    for (int k = 4; k < 16; ++k)
        QCOMPARE(v[k].z(), 1.0f);
    QVERIFY(isClosed(*slab.indices));
    QVERIFY(signedVolume(v, *slab.indices) > 0);
}

void tst_RaftMesh::holesGetVerticalWallsOnly()
{
    // The last argument of rect() turns the contour clockwise, which marks it as a hole. If the
    // hole got skirt rings as well, the count below would be 32 instead of 24.
    const Outline outline{{rect(0, 0, 10, 10), rect(3, 3, 7, 7, true)}};
    const Slab slab = slabOf(outline, 3, 0.5f);
    const QList<QVector3D> &v = *slab.vertices;
    // Bottom 8 and top 8 points, then the two skirt rings of the outer contour only.
    QCOMPARE(v.size(), 8 + 8 + 4 + 4);
    for (int j = 0; j < 8; ++j)
        QCOMPARE(v[j + 8], QVector3D(v[j].x(), v[j].y(), 0.5f));
    QVERIFY(ringBounds(v, 16, 4).width() > 10.0);
    QVERIFY(isClosed(*slab.indices));
    QVERIFY(signedVolume(v, *slab.indices) > 0);
    // Linear: every contour a vertical wall, no rings.
    QCOMPARE(slabOf(outline, 2).vertices->size(), 16);
    // The temporary Slab owns the list and lives to the end of the full expression, long enough
    // for isClosed to read it.
    QVERIFY(isClosed(*slabOf(outline, 2).indices));
}

void tst_RaftMesh::partsShareNoVertices()
{
    const Outline outline{{rect(0, 0, 2, 2)}, {rect(5, 0, 7, 3)}};
    const Slab slab = slabOf(outline, 4);
    const Slab first = slabOf({outline[0]}, 4);
    const int split = int(first.vertices->size());
    // Both parts are rectangles in the same style, so they give equal vertex counts. With 16 each,
    // as in fullSkirtRings, split is 16 and the slab has 32.
    QCOMPARE(slab.vertices->size(), 2 * split);
    const QList<unsigned int> &i = *slab.indices;
    const qsizetype firstIndices = first.indices->size();
    // Parts are written one after the other: the first part's indices all stay below split, and
    // the second part's all start from it.
    for (qsizetype k = 0; k < i.size(); ++k)
        QVERIFY(k < firstIndices ? int(i[k]) < split : int(i[k]) >= split);
    QVERIFY(isClosed(i));
}

void tst_RaftMesh::topCopiesPairWhereContoursCross()
{
    // Two overlapping squares as contours of one part: the tessellator adds the crossing
    // points to the bottom, and each still gets its own top copy.
    const Outline outline{{rect(0, 0, 4, 4), rect(2, 2, 6, 6)}};
    const Slab slab = slabOf(outline, 2, 1.0f);
    const QList<QVector3D> &v = *slab.vertices;
    // The 8 corners and their top copies make 16. The squares cross at (4, 2) and (2, 4), which
    // are not input points, so the count has to be higher.
    QVERIFY(v.size() > 16);
    QCOMPARE(v.size() % 2, 0);
    const int h = int(v.size() / 2);
    for (int j = 0; j < h; ++j) {
        QCOMPARE(v[j].z(), 0.0f);
        QCOMPARE(v[j + h], QVector3D(v[j].x(), v[j].y(), 1.0f));
    }
    for (unsigned int index : *slab.indices)
        QVERIFY(int(index) < v.size());
}

void tst_RaftMesh::basePieceCarriesTheMesh_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<float>("thickness");
    QTest::addColumn<bool>("hasMesh");
    QTest::newRow("Linear") << 2 << 1.001f << true;
    QTest::newRow("Triangular") << 3 << 1.001f << true;
    QTest::newRow("Full") << 4 << 1.001f << true;
    // In this row and the next the piece still has a data object, but an empty one: the test
    // checks getData() for null before it looks at hasMesh.
    QTest::newRow("Point") << 1 << 1.001f << false;
    QTest::newRow("thickness zero") << 4 << 0.0f << false;
}

void tst_RaftMesh::basePieceCarriesTheMesh()
{
    QFETCH(int, style);
    QFETCH(float, thickness);
    QFETCH(bool, hasMesh);

    TrelGeneralSupportFactory1 factory;
    const QList<QVector3D> feet = scatter(20, 8, 12);
    const auto piece
        = factory.createSupportBaseInstance(feet, QVector3D(), Style(style), thickness, 0.3f);
    // base is a raw pointer into piece, so piece has to stay in scope as long as base is used.
    auto *base = dynamic_cast<TrelSupportBase *>(piece.data());
    QVERIFY(base);
    QVERIFY(base->getData());
    QCOMPARE(base->getData()->isEmpty(), !hasMesh);
    if (!hasMesh)
        return;
    // The centred mesh placed by the piece: the plate lies on the tray, under the feet.
    QMatrix4x4 m;
    // m starts as the identity, so it ends up holding the piece's own placement. Without it the
    // box would be that of the centred mesh, and its lower side would not be at z = 0.
    base->computeLocalToWorldMatrix(m);
    const TrelBoundingBoxf box = base->getData()->computeBoundingBox(m);
    QVERIFY(std::fabs(box.zMin()) < 1e-4f);
    QVERIFY(std::fabs(box.zMax() - thickness) < 1e-4f);
    for (const QVector3D &f : feet)
        QVERIFY(box.xMin() < f.x() && f.x() < box.xMax() && box.yMin() < f.y()
                && f.y() < box.yMax());
}

void tst_RaftMesh::basePieceIsClosed_data()
{
    QTest::addColumn<QList<QVector3D>>("feet");
    QTest::addColumn<int>("style");
    // Feet as generation leaves them: on the sampling grid, in rows along an edge, where
    // the bars of neighbouring feet and their holes come close, and scattered.
    QList<QVector3D> grid, jittered, row, ring, dense;
    QRandomGenerator rng(21);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            grid << QVector3D(2.4f + 4.8f * i, 2.4f + 4.8f * j, 0);
            jittered << QVector3D(4.8f * i + float(rng.bounded(0.6)),
                                  4.8f * j + float(rng.bounded(0.6)), 0);
        }
        // Every second foot is 0.9 mm off the line. In a straight row, styles 3 and 4 would keep
        // only the two end feet.
        row << QVector3D(4.8f * i, 0, 0) << QVector3D(4.8f * i + 2.4f, 0.9f, 0);
    }
    // 24 feet at 15 degree steps on a circle of radius 12, which puts neighbours about 3.1 mm
    // apart.
    for (int k = 0; k < 24; ++k) {
        const double a = k * M_PI / 12;
        ring << QVector3D(float(15 + 12 * std::cos(a)), float(15 + 12 * std::sin(a)), 0);
    }
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            dense << QVector3D(2.0f * i + 0.5f * (j % 2), 1.73f * j, 0);
    for (int style : {2, 3, 4}) {
        QTest::addRow("grid 4.8 mm, style %d", style) << grid << style;
        QTest::addRow("jittered grid, style %d", style) << jittered << style;
        QTest::addRow("zig-zag row, style %d", style) << row << style;
        QTest::addRow("ring of feet, style %d", style) << ring << style;
        QTest::addRow("dense lattice 2 mm, style %d", style) << dense << style;
        QTest::addRow("200 scattered feet, style %d", style) << scatter(200, 5, 60) << style;
        QTest::addRow("two lines meeting, style %d", style)
            << QList<QVector3D>{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}} << style;
    }
}

void tst_RaftMesh::basePieceIsClosed()
{
    QFETCH(QList<QVector3D>, feet);
    QFETCH(int, style);
    TrelGeneralSupportFactory1 factory;
    const auto piece
        = factory.createSupportBaseInstance(feet, QVector3D(), Style(style), 1.001f, 1.0f);
    auto *base = dynamic_cast<TrelSupportBase *>(piece.data());
    QVERIFY(base && base->getData() && !base->getData()->isEmpty());
    const TrelSupportData &mesh = *base->getData();
    QVERIFY(isClosed(*mesh.getIndexArray()));
    QVERIFY(signedVolume(*mesh.getVertexArray(), *mesh.getIndexArray()) > 0);
    // A negative mirror means a half-edge without an opposite one, that is, an open border.
    for (const HalfEdge &e : *mesh.getHalfEdges())
        QVERIFY(e.mirror >= 0);
}

void tst_RaftMesh::touchingContoursStayClosed_data()
{
    QTest::addColumn<Outline>("outline");
    QTest::addColumn<int>("style");
    const Contour outer = rect(0, 0, 10, 10);
    // Outlines whose contours meet, where the tessellator adds or merges points.
    const QList<QPair<const char *, Outline>> cases{
        {"contours crossing", {{rect(0, 0, 4, 4), rect(2, 2, 6, 6)}}},
        {"hole touching the outer at a corner", {{outer, rect(0, 0, 3, 3, true)}}},
        {"hole corner on the outer's edge", {{outer, Contour{{5, 0, 0}, {3, 3, 0}, {7, 3, 0}}}}},
        {"two holes sharing a corner", {{outer, rect(2, 2, 5, 5, true), rect(5, 5, 8, 8, true)}}},
        {"outer touching itself",
         {{Contour{{0, 0, 0},
                   {4, 0, 0},
                   {4, 4, 0},
                   {8, 4, 0},
                   {8, 8, 0},
                   {4, 8, 0},
                   {4, 4, 0},
                   {0, 4, 0}}}}},
        {"two parts sharing a corner", {{rect(0, 0, 4, 4)}, {rect(4, 4, 8, 8)}}},
    };
    for (const auto &[name, outline] : cases) {
        for (int style : {2, 4})
            QTest::addRow("%s, style %d", name, style) << outline << style;
    }
}

void tst_RaftMesh::touchingContoursStayClosed()
{
    QFETCH(Outline, outline);
    QFETCH(int, style);
    const Slab slab = slabOf(outline, style);
    QVERIFY(!slab.indices->isEmpty());
    QVERIFY(isClosed(*slab.indices));
    QVERIFY(signedVolume(*slab.vertices, *slab.indices) > 0);
    // As the base piece gets it, with its half-edges.
    TrelSupportData mesh;
    // slabOf gives only vertices and indices; the half-edges checked below are made here.
    TrelSupportData::finishMesh(mesh, slab.vertices, slab.indices, false);
    QVERIFY(isClosed(*mesh.getIndexArray()));
    for (const HalfEdge &e : *mesh.getHalfEdges())
        QVERIFY(e.mirror >= 0);
}

void tst_RaftMesh::toModelDataCopies()
{
    auto v = QSharedPointer<QList<QVector3D>>::create(
        QList<QVector3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    auto i = QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 2});
    const auto mesh = TrelSupportBaseBuilder::toModelData(v, i);
    // Emptying the source list shows that the mesh holds its own vertices: with a shared list the
    // size below would be 0.
    v->clear();
    QCOMPARE(mesh->getVertexArray()->size(), 3);
    QCOMPARE(*mesh->getIndexArray(), (QList<unsigned int>{0, 1, 2}));
    QCOMPARE(mesh->getPickedFaceArray()->size(), 3);
}

TREL_TEST_GUILESS_MAIN(tst_RaftMesh)
#include "tst_raftmesh.moc"
