/*
 * Tests the editing of a triangle mesh in place: marking triangles, deleting them, baking in a
 * matrix, smoothing under a brush and appending raw arrays. The tests build small local meshes,
 * call TrelModelData directly and read its arrays back, so no state passes from one test to the
 * next. Selections, marks and the fairing centre are positions in the index list (corners), three
 * to a triangle, not vertex numbers. Many tests raise the buffers-created flag by hand first,
 * because a successful edit must drop it and a refused one must leave it alone.
 */
#include "SceneTestMeshes.h"
#include "TrelTestMain.h"

#include "scene/TrelModelData.h"
#include "scene/TrelTriangleCheckFunctor.h"

#include <QImage>

using namespace SceneTestMeshes;

namespace {

// A mark is a pair of floats with the state in x. It is compared exactly, so only (1, 0) counts as
// picked.
const QVector2D on(1, 0);
const QVector2D off(0, 0);

QList<QVector2D> pickedOf(const TrelModelData &mesh)
{
    return *mesh.getPickedFaceArray();
}

// Counts corners, not triangles: one picked triangle adds 3, so the four-triangle strip can reach
// 12.
int countPicked(const TrelModelData &mesh)
{
    return int(
        std::count(mesh.getPickedFaceArray()->begin(), mesh.getPickedFaceArray()->end(), on));
}

// Everything the face tools may change, to show that a refused operation changed nothing.
struct Snapshot
{
    // Copies the lists by value. QList shares its data until one side writes, so a later edit of
    // the mesh cannot reach these copies; keeping the pointers instead would compare the mesh with
    // itself.
    explicit Snapshot(TrelModelData &mesh)
        : vertices(*mesh.getVertexArray())
        , normals(*mesh.getNormalArray())
        , picked(*mesh.getPickedFaceArray())
        , selected(mesh.getSelectedVertics())
        , buffersCreated(mesh.getBuffersCreated())
    {}
    bool operator==(const Snapshot &o) const
    {
        return vertices == o.vertices && normals == o.normals && picked == o.picked
               && selected == o.selected && buffersCreated == o.buffersCreated;
    }
    QList<QVector3D> vertices;
    QList<QVector3D> normals;
    QList<QVector2D> picked;
    QList<unsigned int> selected;
    // A refused edit has to leave this flag as it was, so it counts as state just like the arrays.
    bool buffersCreated;
};

} // namespace

// Qt Test runs the private slots in declaration order and finds a slot's rows through the same
// name plus _data, so the two must be renamed together.
class tst_ModelDataEdit : public QObject
{
    Q_OBJECT
private slots:
    void selectFaceIndexs_data();
    void selectFaceIndexs();
    void unselectFaceIndexs();
    void pickedFromSelectNeedsRoom();
    void unSelectedVerticsClearsEveryMark();
    void maskSelection_data();
    void maskSelection();
    void maskSelectionSkipsAlreadyPicked();
    void deleteWithoutSelectionChangesNothing();
    void deleteRebuildsEveryArray();
    void deleteDropsDegenerateTriangles();
    void triangleCheckFunctor();
    void changeMatrixBakesAndRegenerates();
    void fairingRaisesCentreOncePerHalfEdge();
    void fairingSmoothsRingWithFirstNeighbourTwice();
    void fairingRefusesBadInput_data();
    void fairingRefusesBadInput();
    void bumpOverLongTrianglesMovesOnlyInsideTheBrush();
    void appendArrays();
};

void tst_ModelDataEdit::selectFaceIndexs_data()
{
    QTest::addColumn<QList<int>>("corners");
    QTest::addColumn<bool>("dedupe");
    QTest::addColumn<QList<unsigned int>>("selected");
    QTest::addColumn<int>("picked");

    // The same triangle given twice yields three selected corners and three marks with either
    // value of the flag, so repeats do not pile up.
    QTest::newRow("repeated triangle, dedupe")
        << QList<int>{3, 4, 5, 3, 4, 5} << true << QList<unsigned int>{3, 4, 5} << 3;
    QTest::newRow("repeated triangle, kept")
        << QList<int>{3, 4, 5, 3, 4, 5} << false << QList<unsigned int>{3, 4, 5} << 3;
    // Input is read in threes: 9, 10, 11 and 0, 1, 2 are taken and the lone 6 is dropped. The
    // selection comes back in ascending order, not in input order.
    QTest::newRow("seventh entry ignored") << QList<int>{9, 10, 11, 0, 1, 2, 6} << false
                                           << QList<unsigned int>{0, 1, 2, 9, 10, 11} << 6;
    // One bad corner rejects its whole triplet: -1 takes 4 and 5 with it, and 99, past the strip's
    // 12 corners, takes 6 and 7.
    QTest::newRow("invalid triplet skipped")
        << QList<int>{0, 1, 2, -1, 4, 5, 6, 7, 99} << false << QList<unsigned int>{0, 1, 2} << 3;
}

void tst_ModelDataEdit::selectFaceIndexs()
{
    QFETCH(QList<int>, corners);
    QFETCH(bool, dedupe);
    QFETCH(QList<unsigned int>, selected);
    QFETCH(int, picked);

    auto mesh = strip();
    // Raised by hand so that the last check can tell that selecting dropped it; with the flag
    // already false that check would prove nothing.
    mesh->setBuffersCreated(true);
    mesh->setSelectFaceIndexs(corners, dedupe);
    QCOMPARE(mesh->getSelectedVertics(), selected);
    QCOMPARE(countPicked(*mesh), picked);
    for (unsigned int corner : selected)
        QCOMPARE(mesh->getPickedFaceArray()->at(corner), on);
    QVERIFY(!mesh->getBuffersCreated());
}

void tst_ModelDataEdit::unselectFaceIndexs()
{
    auto mesh = strip();
    mesh->setSelectFaceIndexs({0, 1, 2, 6, 7, 8}, true);
    // A stray seventh entry is still taken out of the selection.
    mesh->setUnSelectFaceIndexs({6, 7, 8, 0});
    // Entry 0 leaves the selection, so 1 and 2 remain. Its mark stays on, as the last check shows:
    // only the full triplet 6, 7, 8 loses its marks.
    QCOMPARE(mesh->getSelectedVertics(), (QList<unsigned int>{1, 2}));
    QCOMPARE(pickedOf(*mesh).mid(6, 3), (QList<QVector2D>{off, off, off}));
    QCOMPARE(pickedOf(*mesh).at(0), on);
}

void tst_ModelDataEdit::pickedFromSelectNeedsRoom()
{
    auto mesh = strip();
    // Corner 40 is past the strip's 12 corners and is skipped, while 3, 4 and 5 are marked. The
    // set holds 4 entries, which fits in 12, so the call goes ahead.
    QSet<unsigned int> corners{3, 4, 5, 40};
    mesh->setBuffersCreated(true);
    mesh->setPickedFaceArrayFromSelect(corners);
    QCOMPARE(countPicked(*mesh), 3);
    // Marks and selection are separate state: this call writes the marks and selects nothing.
    QVERIFY(mesh->getSelectedVertics().isEmpty());
    QVERIFY(!mesh->getBuffersCreated());

    auto small = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    // Four entries for a mesh of three corners: the call is refused as a whole, so even the valid
    // 0, 1 and 2 stay unmarked.
    QSet<unsigned int> tooMany{0, 1, 2, 3};
    small->setBuffersCreated(true);
    small->setPickedFaceArrayFromSelect(tooMany);
    QCOMPARE(countPicked(*small), 0);
    QVERIFY(small->getBuffersCreated());
}

void tst_ModelDataEdit::unSelectedVerticsClearsEveryMark()
{
    auto mesh = strip();
    mesh->setSelectFaceIndexs({0, 1, 2}, true);
    (*mesh->getHalfEdgeArray())[4].visited = true;
    // Has to come after the selection, which drops the flag itself.
    mesh->setBuffersCreated(true);
    mesh->unSelectedVertics();
    QVERIFY(mesh->getSelectedVertics().isEmpty());
    QCOMPARE(countPicked(*mesh), 0);
    // Half-edge 4 belongs to triangle 1, while the selection holds triangle 0, so clearing only
    // the selected corners would leave its mark behind.
    QVERIFY(std::none_of(mesh->getHalfEdgeArray()->begin(), mesh->getHalfEdgeArray()->end(),
                         [](const HalfEdge &e) { return e.visited; }));
    QVERIFY(!mesh->getBuffersCreated());
}

void tst_ModelDataEdit::maskSelection_data()
{
    QTest::addColumn<QPoint>("black");
    QTest::addColumn<float>("shiftX");
    QTest::addColumn<QList<unsigned int>>("selected");

    // The strip's vertices land on pixels (x + shiftX, y) of a 3 x 2 mask.
    QTest::newRow("corner of one triangle") << QPoint(2, 0) << 0.0f << QList<unsigned int>{6, 7, 8};
    // Pixel (1, 1) is vertex 4, which triangles 0, 1 and 3 share, so one black pixel selects nine
    // corners. Triangle 2 does not use that vertex.
    QTest::newRow("shared vertex")
        << QPoint(1, 1) << 0.0f << QList<unsigned int>{0, 1, 2, 3, 4, 5, 9, 10, 11};
    // Triangles with vertex 0 or 3 fall off the mask's left edge, even though vertex 1 sits
    // on the black pixel.
    QTest::newRow("corner outside the mask")
        << QPoint(0, 0) << -1.0f << QList<unsigned int>{6, 7, 8, 9, 10, 11};
    // A negative position tells the test to paint nothing, which leaves the mask all white.
    QTest::newRow("no black pixel") << QPoint(-1, -1) << 0.0f << QList<unsigned int>{};
}

void tst_ModelDataEdit::maskSelection()
{
    QFETCH(QPoint, black);
    QFETCH(float, shiftX);
    QFETCH(QList<unsigned int>, selected);

    QImage mask(3, 2, QImage::Format_RGB32);
    mask.fill(Qt::white);
    if (black.x() >= 0)
        mask.setPixel(black, qRgb(0, 0, 0));
    auto mesh = strip();
    QMatrix4x4 m;
    // A shift of -1 moves vertex 1 from x = 1 to pixel column 0 and vertex 0 to column -1, while
    // the mask stays where it is.
    m.translate(shiftX, 0, 0);
    mesh->setBuffersCreated(true);
    mesh->calcSelectedVertics(m, mask);
    QCOMPARE(mesh->getSelectedVertics(), selected);
    QCOMPARE(countPicked(*mesh), int(selected.size()));
    QVERIFY(!mesh->getBuffersCreated());
}

void tst_ModelDataEdit::maskSelectionSkipsAlreadyPicked()
{
    auto mesh = strip();
    // These corners are the triangle that pixel (2, 0) selects on an unmarked strip. They are
    // marked here without being selected, so the empty selection at the end comes from the marks.
    QSet<unsigned int> shown{6, 7, 8};
    mesh->setPickedFaceArrayFromSelect(shown);
    QImage mask(3, 2, QImage::Format_RGB32);
    mask.fill(Qt::white);
    mask.setPixel(2, 0, qRgb(0, 0, 0));
    mesh->calcSelectedVertics(QMatrix4x4(), mask);
    QVERIFY(mesh->getSelectedVertics().isEmpty());
}

void tst_ModelDataEdit::deleteWithoutSelectionChangesNothing()
{
    auto mesh = strip();
    mesh->setBuffersCreated(true);
    const QList<unsigned int> indices = *mesh->getIndexArray();
    // Kept as a pointer: comparing addresses later shows that the refused calls did not swap in a
    // rebuilt half-edge array.
    const std::vector<HalfEdge> *halfEdges = mesh->getHalfEdgeArray();
    QVERIFY(!mesh->deleteSelectVertexIndex());
    QVERIFY(!mesh->deleteAdgesRetopo());
    QCOMPARE(*mesh->getIndexArray(), indices);
    QCOMPARE(mesh->getHalfEdgeArray(), halfEdges);
    QVERIFY(mesh->getBuffersCreated());

    // A mesh with no arrays has no corner to select, so the delete must report failure rather than
    // read a missing list.
    TrelModelData bare;
    bare.setSelectFaceIndexs({0, 1, 2}, true);
    QVERIFY(!bare.deleteAdgesRetopo());
}

void tst_ModelDataEdit::deleteRebuildsEveryArray()
{
    auto mesh = strip();
    const QList<QVector3D> *oldVertices = mesh->getVertexArray();
    // Triangles 0 and 2 go, leaving (0, 4, 3) and (1, 5, 4). The first delete call must keep the
    // selection, since deleteAdgesRetopo returns false without one.
    mesh->setSelectFaceIndexs({0, 1, 2, 6, 7, 8}, true);
    QVERIFY(mesh->deleteSelectVertexIndex());
    mesh->setBuffersCreated(true);
    QVERIFY(mesh->deleteAdgesRetopo());

    QCOMPARE(*mesh->getIndexArray(), (QList<unsigned int>{0, 4, 3, 1, 5, 4}));
    QVERIFY(mesh->getSelectedVertics().isEmpty());
    QCOMPARE(pickedOf(*mesh), QList<QVector2D>(6, off));
    QCOMPARE(*mesh->getNormalArray(), QList<QVector3D>(6, QVector3D(0, 0, 1)));
    // The colour holds the triangle's number in red, in steps of 1/255. Triangles are numbered
    // afresh after the delete, so the old triangle 3 is now number 1.
    const QVector4D second(1.0f / 255.0f, 0, 0, 1);
    QCOMPARE(*mesh->getColorArray(),
             (QList<QVector4D>{QVector4D(0, 0, 0, 1), QVector4D(0, 0, 0, 1), QVector4D(0, 0, 0, 1),
                               second, second, second}));
    QCOMPARE(mesh->getHalfEdgeArray()->size(), size_t(6));
    // Half-edge i ends at the vertex in index entry i, so half-edge 1 ends at vertex 4. Triangle 1
    // begins at half-edge 1 * 3 = 3.
    QCOMPARE(mesh->getHalfEdgeArray()->at(1).vertex, 4u);
    QCOMPARE(mesh->getFaceArray()->size(), size_t(2));
    QCOMPARE(mesh->getFaceArray()->at(1).firstHalfEdge, 3u);
    QVERIFY(mesh->getOverlapTriangle()->isEmpty());
    QVERIFY(!mesh->getBuffersCreated());
    // Unused vertices stay; the mesh is re-centred on the box of all of them.
    QCOMPARE(mesh->getVertexArray(), oldVertices);
    QCOMPARE(mesh->getVertexArray()->size(), 6);
    // The box of all six vertices runs from (0, 0, 0) to (2, 1, 0), so its centre (1, 0.5, 0) is
    // subtracted from each point, and vertex 0 ends up here.
    QCOMPARE(mesh->getVertexArray()->at(0), QVector3D(-1, -0.5, 0));
}

void tst_ModelDataEdit::deleteDropsDegenerateTriangles()
{
    // Only (0, 1, 2) gets selected. The triangle (1, 1, 3) names vertex 1 twice and has no area,
    // so the rebuild drops it as well and nine index entries become three.
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 1, 1, 3, 1, 3, 2});
    mesh->setSelectFaceIndexs({0, 1, 2}, true);
    QVERIFY(mesh->deleteAdgesRetopo());
    QCOMPARE(*mesh->getIndexArray(), (QList<unsigned int>{1, 3, 2}));
    QCOMPARE(mesh->getPickedFaceArray()->size(), 3);
    QCOMPARE(mesh->getNormalArray()->size(), 3);
    QCOMPARE(mesh->getHalfEdgeArray()->size(), size_t(3));
}

void tst_ModelDataEdit::triangleCheckFunctor()
{
    QList<unsigned int> indices;
    QList<QVector2D> picked;
    TriangleIndexFunctor<TrelTriangleCheckFunctor> check;
    // The functor writes its results through these two pointers, so they must be set before
    // drawElements is called.
    check.indices = &indices;
    check.picked = &picked;
    // (2, 2, 5) repeats its first index in second place and (4, 5, 4) in third. Both are dropped,
    // and one unpicked mark is stored for each corner kept.
    const unsigned int triangles[] = {2, 2, 5, 1, 2, 3, 4, 5, 4};
    check.drawElements(4 /* GL_TRIANGLES */, 9, triangles);
    QCOMPARE(indices, (QList<unsigned int>{1, 2, 3}));
    QCOMPARE(picked, QList<QVector2D>(3, off));
}

void tst_ModelDataEdit::changeMatrixBakesAndRegenerates()
{
    auto mesh = strip();
    // The test holds its own reference to the vertex list. The moved points must go into another
    // list, or whoever shares this one would see them change.
    const QSharedPointer<QList<QVector3D>> held(new QList<QVector3D>(*mesh->getVertexArray()));
    mesh->setVertexArray(held);
    const std::vector<HalfEdge> *halfEdges = mesh->getHalfEdgeArray();
    const QList<unsigned int> indices = *mesh->getIndexArray();
    mesh->setBuffersCreated(true);

    QMatrix4x4 m;
    // QMatrix4x4 multiplies each step on the right, so a point is scaled first and moved second:
    // (2, 0, 0) becomes (-2, 0, 0) and then (-2, 0, 3).
    m.translate(0, 0, 3);
    m.scale(-1, 1, 1);
    mesh->changeMatrix(m);

    QCOMPARE(mesh->getVertexArray()->at(2), QVector3D(-2, 0, 3));
    QCOMPARE(held->at(2), QVector3D(2, 0, 0));
    QCOMPARE(*mesh->getIndexArray(), indices);
    // A mirroring matrix leaves the triangles wound the other way: normals point inward.
    QCOMPARE(*mesh->getNormalArray(), QList<QVector3D>(12, QVector3D(0, 0, -1)));
    QCOMPARE(mesh->getColorArray()->size(), 12);
    // Moving points does not change which corners are joined, so the same half-edge array is kept.
    QCOMPARE(mesh->getHalfEdgeArray(), halfEdges);
    QVERIFY(!mesh->getBuffersCreated());
}

void tst_ModelDataEdit::fairingRaisesCentreOncePerHalfEdge()
{
    // Two triangles (a, b, c), (a, c, d) share a; half-edges 0 and 3 end at a. The outer
    // edges are open, so smoothing stops at its first walk and only the raise stays.
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, {0, 1, 2, 0, 2, 3});
    mesh->setFairingCenter(0);
    mesh->setBuffersCreated(true);
    const QList<QVector3D> normals = *mesh->getNormalArray();
    // Half-edge 3 is listed twice but counts once. Half-edges 0 and 3 each lift a by 0.2, which
    // gives 0.4; a third lift would give 0.6. Neither ends at b, c or d, so those stay.
    QVERIFY(mesh->surfaceFairingLoop(1, {3, 0, 3}, {}, 2.0f, 1.0f));

    const QList<QVector3D> &v = *mesh->getVertexArray();
    QCOMPARE(v.at(0), QVector3D(0, 0, 0.4f));
    QCOMPARE(v.at(1), QVector3D(1, 0, 0));
    QCOMPARE(v.at(2), QVector3D(0, 1, 0));
    QCOMPARE(v.at(3), QVector3D(-1, 0, 0));
    QVERIFY(*mesh->getNormalArray() != normals);
    QVERIFY(!mesh->getBuffersCreated());
}

void tst_ModelDataEdit::fairingSmoothsRingWithFirstNeighbourTwice()
{
    // Half-edge 0 runs from +y to the top; its ring walk starts at +y and ends there again,
    // so the top becomes (+y + +x + -x + -y + +y) / 5 in each of the three passes. The
    // brush (radius 1.5) reaches the four neighbours: only those inside it pull.
    auto mesh = octahedron();
    mesh->setFairingCenter(0);
    // Strength 0 turns the raise off and leaves the smoothing alone. The neighbours are about 1.41
    // from the top, inside 1.5. Their sum is (0, 1, 0), hence 0.2 in y, and as they do not move,
    // later passes give the same value.
    QVERIFY(mesh->surfaceFairingLoop(1, {0}, {}, 0.0f, 1.5f));
    const QList<QVector3D> &v = *mesh->getVertexArray();
    QCOMPARE(v.at(0), QVector3D(0, 0.2f, 0));
    QCOMPARE(v.at(1), QVector3D(0, 0, -1));
    QCOMPARE(v.at(2), QVector3D(1, 0, 0));
}

void tst_ModelDataEdit::fairingRefusesBadInput_data()
{
    QTest::addColumn<int>("centre");
    QTest::addColumn<QList<int>>("region");
    QTest::addColumn<QList<int>>("rim");
    QTest::addColumn<float>("radius");

    QTest::newRow("centre never set") << -1 << QList<int>{0} << QList<int>{} << 1.0f;
    // The centre is a position in the index list. Eight triangles give 24 entries, so 23 is the
    // last valid position.
    QTest::newRow("centre past the index list") << 24 << QList<int>{0} << QList<int>{} << 1.0f;
    // The first entry is valid, so the whole list must be checked before any vertex is moved.
    QTest::newRow("region entry past the half-edges")
        << 0 << QList<int>{0, 24} << QList<int>{} << 1.0f;
    QTest::newRow("negative rim entry") << 0 << QList<int>{0} << QList<int>{-3} << 1.0f;
    // A valid rim entry does not make up for an empty region.
    QTest::newRow("empty region") << 0 << QList<int>{} << QList<int>{1} << 1.0f;
    QTest::newRow("zero radius") << 0 << QList<int>{0} << QList<int>{} << 0.0f;
}

void tst_ModelDataEdit::fairingRefusesBadInput()
{
    QFETCH(int, centre);
    QFETCH(QList<int>, region);
    QFETCH(QList<int>, rim);
    QFETCH(float, radius);

    auto mesh = octahedron();
    mesh->setSelectFaceIndexs({3, 4, 5}, true);
    // Comes after the selection, which drops the flag, and before the snapshot, so that a refused
    // call touching the flag is noticed.
    mesh->setBuffersCreated(true);
    mesh->setFairingCenter(centre);
    const Snapshot before(*mesh);
    // Both calls get the same arguments and share one snapshot, so a change made by either fails
    // the comparison below.
    QVERIFY(!mesh->surfaceFairingLoop(1, region, rim, 1.0f, radius));
    QVERIFY(!mesh->selectSurfaceFairing(region, rim, 1.0f, radius));
    QVERIFY(Snapshot(*mesh) == before);

    TrelModelData bare;
    bare.setFairingCenter(0);
    QVERIFY(!bare.surfaceFairingLoop(1, {0}, {}, 1.0f, 1.0f));
}

void tst_ModelDataEdit::appendArrays()
{
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    const QList<QVector3D> vertices{{5, 5, 5}};
    const QList<unsigned int> indices{3, 1, 2};
    const QList<QVector2D> picked{on, off, off};
    // Index 3 refers to the vertex appended here. Indices are added as given, with no offset, so
    // the caller must already number them for the merged vertex list.
    mesh->addVertexArray(&vertices);
    mesh->addIndiceArray(&indices);
    mesh->addPickedFaceArray(&picked);
    QCOMPARE(mesh->getVertexArray()->size(), 4);
    QCOMPARE(mesh->getVertexArray()->last(), QVector3D(5, 5, 5));
    QCOMPARE(*mesh->getIndexArray(), (QList<unsigned int>{0, 1, 2, 3, 1, 2}));
    QCOMPARE(mesh->getPickedFaceArray()->at(3), on);

    // A mesh may append its own list.
    mesh->addIndiceArray(mesh->getIndexArray());
    // Twice the six entries. Source and destination are one list here, so growing it must not
    // disturb what is still being read.
    QCOMPARE(mesh->getIndexArray()->size(), 12);

    TrelModelData bare;
    bare.addVertexArray(&vertices);
    bare.addIndiceArray(&indices);
    // A null list is accepted. Appending to a mesh without arrays does not create them either, as
    // the two checks below show.
    bare.addPickedFaceArray(nullptr);
    QVERIFY(!bare.getVertexArray());
    QVERIFY(!bare.getIndexArray());
}

// QImage needs no GUI application, so a guiless main is enough. The moc file has to come after the
// class, because its code needs the full declaration.
TREL_TEST_GUILESS_MAIN(tst_ModelDataEdit)
#include "tst_modeldataedit.moc"

void tst_ModelDataEdit::bumpOverLongTrianglesMovesOnlyInsideTheBrush()
{
    // A wall 40 mm long and 4 mm thick and high, each face two long thin triangles, as a
    // scan's smooth wall often is; the brush (radius 3) sits on its top corner 6.
    QList<QVector3D> corners;
    // The bits of i pick the corner: bit 0 sets x, bit 1 sets y and bit 2 sets z. Corner 6 is
    // binary 110 and so lies at (0, 4, 4).
    for (int i = 0; i < 8; ++i)
        corners << QVector3D(i & 1 ? 40 : 0, i & 2 ? 4 : 0, i & 4 ? 4 : 0);
    // The top face comes first, so index entry 0, used as the fairing centre, is corner 6, and
    // entries 0 to 5 are the top's two triangles.
    const QList<unsigned int> faces{6, 5, 7, 6, 4, 5, 0, 2, 1, 1, 2, 3, 0, 1, 4, 1, 5, 4,
                                    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto mesh = makeMesh(corners, faces);
    // The walk over the top's two triangles reaches every corner of them.
    const QList<int> region{0, 1, 2, 3, 4, 5};
    mesh->setFairingCenter(0);
    // Ten strokes let even a small pull on a far corner add up. The nearest other corners, 2 and
    // 4, are 4 mm from corner 6 and so outside the radius of 3.
    for (int stroke = 0; stroke < 10; ++stroke)
        QVERIFY(mesh->surfaceFairingLoop(1, region, {}, 0.9f, 3.0f));
    const QList<QVector3D> &moved = *mesh->getVertexArray();
    QVERIFY2(moved.at(6).z() > 4.0f, qPrintable(QString::number(moved.at(6).z())));
    // The comparison is exact: a corner outside the brush may not shift even by a rounding error.
    for (int i = 0; i < 8; ++i)
        if (i != 6)
            QVERIFY2(moved.at(i) == corners.at(i), qPrintable(QString::number(i)));
}
