/*
 * Checks the small functors that a triangle walker calls for each triangle: normals, pick colours
 * and collectors of indices or positions. Functors that need positions sit in TriangleFunctor,
 * which must be given a vertex array before a draw call; those that work on indices or just count
 * triangles sit in TriangleIndexFunctor. Each test points a functor at an output list or reads its
 * own list after the walk. Triangles with a repeated index are covered apart, because the functors
 * treat them differently.
 */
#include "TrelTestMain.h"
#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TrelGeneratePickColorFunctor.h"
#include "scenegraph/TrelTriangleCollectors.h"
#include "scenegraph/TriangleFunctor.h"

namespace {

bool near(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-6f;
}

} // namespace

class tst_TriangleFunctors : public QObject
{
    Q_OBJECT
private slots:
    void normals_data();
    void normals();
    void pickColours_data();
    void pickColours();
    void collectorsOverStrip();
    void repeatedIndexTriangle();
};

void tst_TriangleFunctors::normals_data()
{
    QTest::addColumn<QVector3D>("a");
    QTest::addColumn<QVector3D>("b");
    QTest::addColumn<QVector3D>("c");
    QTest::addColumn<QVector3D>("normal");

    QTest::newRow("counter-clockwise seen from +z")
        << QVector3D(0, 0, 0) << QVector3D(2, 0, 0) << QVector3D(0, 3, 0) << QVector3D(0, 0, 1);
    // The same corners with b and c swapped: the cross product changes sign, so the normal follows
    // the winding.
    QTest::newRow("clockwise seen from +z")
        << QVector3D(0, 0, 0) << QVector3D(0, 3, 0) << QVector3D(2, 0, 0) << QVector3D(0, 0, -1);
    // The edges from a are (-1, 1, 0) and (-1, 0, 1), and their cross product is (1, 1, 1).
    QTest::newRow("slanted") << QVector3D(1, 0, 0) << QVector3D(0, 1, 0) << QVector3D(0, 0, 1)
                             << QVector3D(1, 1, 1).normalized();
    // Cross product of length 5e-7: still a unit normal.
    QTest::newRow("tiny triangle of a dense scan")
        << QVector3D(10, 10, 10) << QVector3D(10.001f, 10, 10) << QVector3D(10, 10.001f, 10)
        << QVector3D(0, 0, 1);
    // The corners lie on one line, so there is no direction to normalise. A zero vector is
    // expected, not NaN from a division by zero.
    QTest::newRow("degenerate keeps its zero cross product")
        << QVector3D(0, 0, 0) << QVector3D(1, 1, 1) << QVector3D(2, 2, 2) << QVector3D(0, 0, 0);
}

void tst_TriangleFunctors::normals()
{
    QFETCH(QVector3D, a);
    QFETCH(QVector3D, b);
    QFETCH(QVector3D, c);
    QFETCH(QVector3D, normal);

    const QList<QVector3D> vertices{a, b, c};
    const QList<unsigned> indices{0, 1, 2};

    QList<QVector3D> corner;
    TriangleFunctor<TrelGenNormalFunctor> cornerWalker;
    cornerWalker.normals = &corner;
    cornerWalker.setVertexArray(3, vertices.constData());
    cornerWalker.drawElements(4, 3, indices.constData());
    // The corner variant repeats the normal for all three corners of the triangle; the face
    // variant further down writes it once.
    QCOMPARE(corner.size(), 3);
    for (const QVector3D &n : corner)
        QVERIFY2(near(n, normal),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(n.x()).arg(n.y()).arg(n.z())));

    QList<QVector3D> face;
    TriangleFunctor<TrelGenFaceNormalFunctor> faceWalker;
    faceWalker.normals = &face;
    faceWalker.setVertexArray(3, vertices.constData());
    faceWalker.drawElements(4, 3, indices.constData());
    QCOMPARE(face.size(), 1);
    QVERIFY(near(face.first(), normal));
}

void tst_TriangleFunctors::pickColours_data()
{
    QTest::addColumn<quint32>("firstFace");
    QTest::addColumn<QVector4D>("colour");

    QTest::newRow("triangle 0") << 0u << QVector4D(0, 0, 0, 1);
    // The number is spread over bytes, red lowest: 1 gives red 1/255, 256 gives green 1/255 and
    // 65536 gives blue 1/255. Three bytes hold ids up to 16777215, so 16777216 has the same colour
    // as triangle 0. Alpha stays 1 throughout.
    QTest::newRow("triangle 1") << 1u << QVector4D(1 / 255.0f, 0, 0, 1);
    QTest::newRow("triangle 256") << 256u << QVector4D(0, 1 / 255.0f, 0, 1);
    QTest::newRow("triangle 65536") << 65536u << QVector4D(0, 0, 1 / 255.0f, 1);
    QTest::newRow("triangle 16777215") << 16777215u << QVector4D(1, 1, 1, 1);
    QTest::newRow("triangle 16777216 wraps") << 16777216u << QVector4D(0, 0, 0, 1);
}

void tst_TriangleFunctors::pickColours()
{
    QFETCH(quint32, firstFace);
    QFETCH(QVector4D, colour);

    QList<QVector4D> colours;
    TriangleIndexFunctor<TrelGeneratePickColorFunctor> walker;
    walker.colors = &colours;
    walker.faceIndex = firstFace;
    // Six elements make two triangles, so entries 0 to 2 carry the first id and 3 to 5 the second.
    walker.drawArrays(4, 0, 6);
    QCOMPARE(colours.size(), 6);
    QCOMPARE(colours.at(0), colour);
    QCOMPARE(colours.at(2), colour);
    QVERIFY(colours.at(3) != colour); // the next triangle has the next id
    // The counter itself does not wrap with the colour: from 16777215 it goes on to 16777217. It
    // stays with the walker, so a further draw call would continue the numbering.
    QCOMPARE(walker.faceIndex, firstFace + 2);
}

void tst_TriangleFunctors::collectorsOverStrip()
{
    const QList<unsigned> strip{0, 1, 2, 3};
    TriangleIndexFunctor<CollectTriangleIndicesFunctor> reversed;
    // The walker cuts the strip into (0, 1, 2) and (1, 3, 2). This collector swaps the last two
    // corners of each, giving (0, 2, 1) and (1, 2, 3).
    reversed.drawElements(5, 4, strip.constData());
    QCOMPARE(reversed.indices, (QList<unsigned>{0, 2, 1, 1, 2, 3}));

    TriangleIndexFunctor<TrelTriangleIndicesFunctor> reversedToo;
    reversedToo.drawElements(5, 4, strip.constData());
    QCOMPARE(reversedToo.indices, reversed.indices);

    TriangleIndexFunctor<CollectTriangleIndicesFunctorEdge> kept;
    // The Edge variants store the corners as the walker hands them on, with its winding kept.
    kept.drawElements(5, 4, strip.constData());
    QCOMPARE(kept.indices, (QList<unsigned>{0, 1, 2, 1, 3, 2}));

    TriangleIndexFunctor<TrelTriangleIndicesFunctorEdge> keptToo;
    keptToo.drawElements(5, 4, strip.constData());
    QCOMPARE(keptToo.indices, kept.indices);
}

void tst_TriangleFunctors::repeatedIndexTriangle()
{
    // The triangle (5, 5, 7): numbered and expanded, but never collected.
    QList<QVector3D> vertices;
    // The points lie on a parabola, so no three distinct ones are in line and a zero normal can
    // come just from the repeated index. Eight are needed for index 7 to be in range.
    for (int k = 0; k < 8; ++k)
        vertices << QVector3D(float(k), float(k * k), 1);
    const QList<unsigned> indices{5, 5, 7};

    QList<QVector4D> colours;
    TriangleIndexFunctor<TrelGeneratePickColorFunctor> pick;
    pick.colors = &colours;
    pick.drawElements(4, 3, indices.constData());
    // Skipping the triangle here would shift the ids of those after it, so it still gets its three
    // colours.
    QCOMPARE(colours.size(), 3);

    QList<QVector3D> normals;
    TriangleFunctor<TrelGenNormalFunctor> corner;
    corner.normals = &normals;
    corner.setVertexArray(8, vertices.constData());
    corner.drawElements(4, 3, indices.constData());
    // Corners 0 and 1 are the same point, so one edge has length zero and so has the cross
    // product.
    QCOMPARE(normals, (QList<QVector3D>{QVector3D(), QVector3D(), QVector3D()}));

    TriangleFunctor<CollectVertexesFunctor> expand;
    expand.setVertexArray(8, vertices.constData());
    expand.drawElements(4, 3, indices.constData());
    // The class name picks the functor's output list, as the walker has a vertices member for its
    // input.
    QCOMPARE(expand.CollectVertexesFunctor::vertices,
             (QList<QVector3D>{vertices[5], vertices[5], vertices[7]}));

    TriangleIndexFunctor<CollectTriangleIndicesFunctor> collect;
    collect.drawElements(4, 3, indices.constData());
    QVERIFY(collect.indices.isEmpty());
    TriangleIndexFunctor<CollectTriangleIndicesFunctorEdge> collectEdge;
    collectEdge.drawElements(4, 3, indices.constData());
    QVERIFY(collectEdge.indices.isEmpty());
}

TREL_TEST_GUI_MAIN(tst_TriangleFunctors)
#include "tst_trianglefunctors.moc"
