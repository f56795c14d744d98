/*
 * Checks which triangles each boolean operation keeps, drops or turns over, first on whole solids
 * and then on hand-labelled triangles. The solid tests run the operations through apply and
 * compare volumes, triangle counts and closedness with values worked out by hand or with
 * identities between the results. The label tests pass the small classifier functions to
 * doDeleteAndFlip and compare its output with the same edit made through a TopoCache by
 * editedThroughTopology.
 */
#include "BoolTestSupport.h"
#include "TrelTestMain.h"
#include "boolean/BoolProblem.h"
#include "boolean/TopoCache.h"

using namespace trelbool;
using namespace KernelTest;

namespace {

enum Op { Union, Diff, Isct, Xor };

// Both operands are taken by value: the operation replaces a with the result, and callers reuse
// the same two meshes for several operations.
Mesh apply(Op op, Mesh a, Mesh b)
{
    switch (op) {
    case Union:
        a.boolUnion(b);
        break;
    case Diff:
        a.boolDiff(b);
        break;
    case Isct:
        a.boolIsct(b);
        break;
    case Xor:
        a.boolXor(b);
        break;
    }
    return a;
}

using Code = BoolProblem::TriCode;
Code keepAll(std::uint8_t)
{
    return BoolProblem::KEEP_TRI;
}
// Looks only at the bit of value 2, so labels 2 and 3 are deleted while 0 and 1 stay.
Code dropInside(std::uint8_t label)
{
    return label & 2 ? BoolProblem::DELETE_TRI : BoolProblem::KEEP_TRI;
}
Code keepInside(std::uint8_t label)
{
    return label & 2 ? BoolProblem::KEEP_TRI : BoolProblem::DELETE_TRI;
}
// Labels 2 and 3 are turned over and nothing is deleted, so the triangle count is not changed by
// the classifier.
Code flipInside(std::uint8_t label)
{
    return label & 2 ? BoolProblem::FLIP_TRI : BoolProblem::KEEP_TRI;
}
// Needs the whole label, unlike the other classifiers. Bit 1 marks the second operand and bit 2 a
// triangle inside the other solid: the first operand's outside (0) stays, its inside part (2) and
// the second's outside (1) go, and the second's inside part (3) is turned over to become the wall
// of the cut.
Code differenceCodes(std::uint8_t label)
{
    if (label == 1 || label == 2)
        return BoolProblem::DELETE_TRI;
    return label == 3 ? BoolProblem::FLIP_TRI : BoolProblem::KEEP_TRI;
}

// What deleting the doomed triangles in a topology cache and committing leaves.
Mesh editedThroughTopology(Mesh m, BoolProblem::Classifier classify)
{
    TopoCache topo(&m);
    // Deletions are collected first and carried out after the walk, so that the set of triangles
    // is not changed while for_each goes through it.
    std::vector<std::uint32_t> doomed;
    topo.tris.for_each([&](std::uint32_t t) {
        Mesh::Tri &mt = m.tris[t];
        const Code code = classify(mt.data.boolLabel);
        if (code == BoolProblem::FLIP_TRI) {
            // The cache reads its corners from the mesh.
            topo.swapTriEdges(t, 0, 1);
            std::swap(mt.a, mt.b);
        } else if (code == BoolProblem::DELETE_TRI) {
            doomed.push_back(t);
        }
    });
    for (std::uint32_t t : doomed)
        topo.deleteTri(t);
    // The deletions were made in the cache; committing carries them over to m, so it has to come
    // before the return.
    topo.commit();
    return m;
}

} // namespace

// QTest columns and QFETCH need these types known to the meta-type system, and the macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(BoolProblem::Classifier)

class tst_BoolClassify : public QObject
{
    Q_OBJECT
    WorkDir m_workDir;
private slots:
    void cubes_data();
    void cubes();
    void nestedCavityTurnedOver();
    void overlappingPartsBoundedByCurve();
    void otherOperandMissingCountsOutside();
    void deleteAndFlipAsTopologyEdit_data();
    void deleteAndFlipAsTopologyEdit();
};

void tst_BoolClassify::cubes_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<Op>("op");
    QTest::addColumn<double>("expectedVolume");
    QTest::addColumn<int>("expectedTriangles"); // -1: not fixed
    // A = [0, 2]^3 (volume 8). B: disjoint [3, 4]^3, inside [0.5, 1.5]^3,
    // or overlapping [1, 3] x [1, 3] x [1, 3] turned a little (volume 8).
    QTest::newRow("disjoint, union") << 0 << Union << 9.0 << 24;
    QTest::newRow("disjoint, difference") << 0 << Diff << 8.0 << 12;
    QTest::newRow("disjoint, intersection") << 0 << Isct << 0.0 << 0;
    QTest::newRow("disjoint, symmetric difference") << 0 << Xor << 9.0 << 24;
    QTest::newRow("inside, union") << 1 << Union << 8.0 << 12;
    // The cavity leaves 8 - 1 = 7 and keeps all of B's walls, so 12 + 12 = 24 triangles. The
    // symmetric difference has the same figures because no part of B lies outside A.
    QTest::newRow("inside, difference") << 1 << Diff << 7.0 << 24;
    QTest::newRow("inside, intersection") << 1 << Isct << 1.0 << 12;
    QTest::newRow("inside, symmetric difference") << 1 << Xor << 7.0 << 24;
    // The volume and count depend on how the turned cube cuts the other, so -1 sends these rows to
    // the identities at the end of cubes().
    QTest::newRow("overlapping, union") << 2 << Union << -1.0 << -1;
    QTest::newRow("overlapping, difference") << 2 << Diff << -1.0 << -1;
    QTest::newRow("overlapping, intersection") << 2 << Isct << -1.0 << -1;
    QTest::newRow("overlapping, symmetric difference") << 2 << Xor << -1.0 << -1;
}

void tst_BoolClassify::cubes()
{
    QFETCH(int, layout);
    QFETCH(Op, op);
    QFETCH(double, expectedVolume);
    QFETCH(int, expectedTriangles);
    const Mesh a = box({0, 0, 0}, {2, 2, 2});
    Mesh b;
    if (layout == 0)
        b = box({3, 3, 3}, {4, 4, 4});
    else if (layout == 1)
        b = box({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    else {
        // Turning B keeps its faces from being parallel to those of A. The axis need not be
        // exactly of unit length, as Motion::apply normalises it.
        Motion turn;
        turn.axis = Vec3d(0.267, 0.535, 0.802);
        turn.angle = 0.3;
        turn.shift = Vec3d(1.9, 2.1, 1.95);
        b = moved(box({-1, -1, -1}, {1, 1, 1}), turn);
    }
    const Mesh result = apply(op, a, b);
    QVERIFY(result.isClosed());
    if (expectedTriangles >= 0)
        QCOMPARE(int(result.tris.size()), expectedTriangles);
    if (expectedVolume >= 0) {
        // The surfaces do not cross in these rows, so no new points are computed and the tolerance
        // can be very tight.
        QVERIFY2(std::abs(volume(result) - expectedVolume) < 1e-9,
                 qPrintable(QString::number(volume(result))));
        return;
    }
    // Overlapping: the four results tie together exactly.
    const double u = volume(apply(Union, a, b)), d = volume(apply(Diff, a, b));
    const double i = volume(apply(Isct, a, b)), x = volume(apply(Xor, a, b));
    const double ba = volume(apply(Diff, b, a));
    // Crossing points come from the quantised positions, so volumes agree
    // to about a grid step times the area.
    const QByteArray all = QByteArray::number(u) + " " + QByteArray::number(d) + " "
                           + QByteArray::number(i) + " " + QByteArray::number(x) + " "
                           + QByteArray::number(ba);
    // Makes sure the cubes really overlap in part; with an intersection of nothing or of a whole
    // cube the identities below would show little.
    QVERIFY2(i > 0.01 && i < 7.99, all.constData());
    // Measured instead of taken as 8, because the rotated corners carry rounding errors.
    const double vb = volume(b);
    // Inclusion and exclusion: the union is both volumes less the shared part, each difference is
    // one volume less the shared part, and the symmetric difference is the sum of the two
    // differences.
    QVERIFY2(std::abs(u - (8 + vb - i)) < 1e-6, all.constData());
    QVERIFY2(std::abs(d - (8 - i)) < 1e-6, all.constData());
    QVERIFY2(std::abs(ba - (vb - i)) < 1e-6, all.constData());
    QVERIFY2(std::abs(x - (d + ba)) < 1e-6, all.constData());
}

void tst_BoolClassify::nestedCavityTurnedOver()
{
    Mesh a = box({0, 0, 0}, {2, 2, 2});
    Mesh b = box({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    const Mesh inner = b;
    a.boolDiff(b);
    // B's twelve triangles follow A's, each turned over.
    QCOMPARE(a.tris.size(), size_t(24));
    // Relies on order as well as content: A's twelve triangles come first and B's follow in their
    // own sequence.
    for (size_t k = 0; k < 12; ++k) {
        const Mesh::Tri &t = a.tris[12 + k];
        const Mesh::Tri &o = inner.tris[k];
        // Exchanging the first two corners while keeping the third reverses the winding, which
        // makes B's outward faces the walls of the cavity. Label 3 is the one that differenceCodes
        // turns over.
        QCOMPARE(a.verts[t.a].position, inner.verts[o.b].position);
        QCOMPARE(a.verts[t.b].position, inner.verts[o.a].position);
        QCOMPARE(a.verts[t.c].position, inner.verts[o.c].position);
        QCOMPARE(int(t.data.boolLabel), 3);
    }
    QCOMPARE(b.tris.size(), size_t(12)); // the second operand keeps its geometry
}

void tst_BoolClassify::overlappingPartsBoundedByCurve()
{
    Mesh a = box({0, 0, 0}, {2, 2, 2});
    // The cubes share only [1, 2]^3, so the union is 8 + 8 - 1 = 15 and the intersection 1. The
    // tolerance is far wider than in cubes() because the perturbation moves points.
    Mesh b = box({1, 1, 1}, {3, 3, 3});
    // Shared coordinates make the first attempts degenerate; the result is
    // still the exact union, within the perturbation's reach.
    const Mesh b0 = b;
    Mesh u = a;
    u.boolUnion(b);
    QVERIFY(u.isClosed());
    QVERIFY(std::abs(volume(u) - 15.0) < 1e-4);
    Mesh i = a;
    // A fresh copy, so that the intersection starts from the same input as the union did.
    Mesh b1 = b0;
    i.boolIsct(b1);
    QVERIFY(i.isClosed());
    QVERIFY(std::abs(volume(i) - 1.0) < 1e-4);
    // Every triangle of the intersection lies inside both cubes.
    for (const CorkVertex &v : i.verts)
        for (unsigned k = 0; k < 3; ++k)
            QVERIFY(v.position[k] > 1 - 1e-4 && v.position[k] < 2 + 1e-4);
}

void tst_BoolClassify::otherOperandMissingCountsOutside()
{
    const Mesh a = box({0, 0, 0}, {1, 1, 1});
    const Mesh none;
    QCOMPARE(volume(apply(Union, a, none)), 1.0);
    QCOMPARE(apply(Union, a, none).tris.size(), size_t(12));
    QCOMPARE(apply(Isct, a, none).tris.size(), size_t(0));
    QCOMPARE(apply(Diff, a, none).tris.size(), size_t(12));
    // All of the second operand lies outside an empty first one, and a difference drops that part,
    // so nothing is left; the symmetric difference in the next check keeps it.
    QCOMPARE(apply(Diff, none, a).tris.size(), size_t(0));
    QCOMPARE(apply(Xor, none, a).tris.size(), size_t(12));
}

void tst_BoolClassify::deleteAndFlipAsTopologyEdit_data()
{
    QTest::addColumn<BoolProblem::Classifier>("classify");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<int>("vertices");
    // A tetrahedron labelled 0 to 3, a vertex of no triangle (4), one only in a
    // triangle with a repeated corner (5), two only in a triangle labelled 2 (6, 7).
    QTest::newRow("keep all") << BoolProblem::Classifier(keepAll) << 5 << 8;
    // Labels 0 and 1 stay, which leaves two tetrahedron faces. The triangle with the repeated
    // corner is dropped in every row, even when its code is to keep it, which is why "keep all"
    // gives 5 of the 6. Vertices 6 and 7 go with their only triangle, while 4 and 5 remain: 8 - 2
    // = 6.
    QTest::newRow("union codes") << BoolProblem::Classifier(dropInside) << 2 << 6;
    // Labels 2 and 3 stay: two faces and the triangle on vertices 6 and 7, so all 8 vertices
    // remain.
    QTest::newRow("intersection codes") << BoolProblem::Classifier(keepInside) << 3 << 8;
    QTest::newRow("symmetric difference codes") << BoolProblem::Classifier(flipInside) << 5 << 8;
    QTest::newRow("difference codes") << BoolProblem::Classifier(differenceCodes) << 2 << 6;
}

void tst_BoolClassify::deleteAndFlipAsTopologyEdit()
{
    QFETCH(BoolProblem::Classifier, classify);
    QFETCH(int, triangles);
    QFETCH(int, vertices);
    const Mesh input = makeMesh(
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}, {2, 2, 2}, {3, 0, 0}, {3, 1, 0}},
        {tri(0, 2, 1, 0), tri(0, 1, 3, 2), tri(1, 2, 3, 1), tri(0, 3, 2, 3), tri(5, 5, 0, 0),
         tri(1, 6, 7, 2)});
    // Works on its own copy of input, so both ways of editing start from the same mesh.
    const Mesh expected = editedThroughTopology(input, classify);
    Mesh direct = input;
    BoolProblem(&direct).doDeleteAndFlip(classify);
    // The counts from the table come first, so an error shared by both ways would still show. The
    // size comparisons after them keep the loops within bounds.
    QCOMPARE(int(direct.tris.size()), triangles);
    QCOMPARE(int(direct.verts.size()), vertices);
    QCOMPARE(direct.tris.size(), expected.tris.size());
    QCOMPARE(direct.verts.size(), expected.verts.size());
    for (size_t k = 0; k < expected.verts.size(); ++k)
        QCOMPARE(direct.verts[k].position, expected.verts[k].position);
    // Triangles must agree in sequence, corner order and label, so a turned triangle counts as
    // different from an unturned one.
    for (size_t k = 0; k < expected.tris.size(); ++k) {
        const Mesh::Tri &d = direct.tris[k], &e = expected.tris[k];
        QCOMPARE(QList<unsigned>({d.a, d.b, d.c, d.data.boolLabel}),
                 QList<unsigned>({e.a, e.b, e.c, e.data.boolLabel}));
    }
}

TREL_TEST_GUILESS_MAIN(tst_BoolClassify)
#include "tst_boolclassify.moc"
