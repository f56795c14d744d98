/*
 * Checks the numbering of faces collected while a triangle walker runs over OpenGL primitives.
 * Each triangle adds one FacetTri whose firstHalfEdge is three times its running number. The
 * counter lives in the walker and outlasts a draw call, while the output vector is set from
 * outside and must be in place before drawing.
 */
#include "TrelTestMain.h"

#include "scene/TrelGenFaceArrayFunctor.h"
#include "scenegraph/TriangleFunctor.h"

#include <numeric>
#include <vector>

namespace {

std::vector<quint32> entries(const std::vector<FacetTri> &faces)
{
    std::vector<quint32> out;
    for (const FacetTri &f : faces)
        out.push_back(f.firstHalfEdge);
    return out;
}

// For example, numbering(4, 1) gives {12}: the fifth triangle starts after the twelve half-edges
// of the first four.
std::vector<quint32> numbering(quint32 from, quint32 count)
{
    std::vector<quint32> out;
    for (quint32 k = 0; k < count; ++k)
        out.push_back(3 * (from + k));
    return out;
}

} // namespace

class tst_GenFaceArray : public QObject
{
    Q_OBJECT

private slots:
    void trianglesPerMode_data();
    void trianglesPerMode();
    void secondWalkContinuesTheNumbering();
    void emptyIndexListReadsNothing();
};

void tst_GenFaceArray::trianglesPerMode_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("triangles");
    QTest::newRow("GL_LINES") << 1u << 6 << 0;
    QTest::newRow("above GL_POLYGON") << 10u << 6 << 0;
    QTest::newRow("triangles, trailing pair dropped") << 4u << 8 << 2;
    QTest::newRow("strip of two") << 5u << 2 << 0;
    QTest::newRow("strip of five") << 5u << 5 << 3;
    QTest::newRow("fan of two") << 6u << 2 << 0;
    QTest::newRow("fan of five") << 6u << 5 << 3;
    QTest::newRow("polygon of two") << 9u << 2 << 0;
    // Nine vertices make two whole quads of two triangles each; the ninth is dropped.
    QTest::newRow("quads") << 7u << 9 << 4;
    // The first four vertices make a quad and each further pair adds one: six give two quads, so
    // four triangles.
    QTest::newRow("quad strip") << 8u << 6 << 4;
}

void tst_GenFaceArray::trianglesPerMode()
{
    QFETCH(unsigned, mode);
    QFETCH(int, count);
    QFETCH(int, triangles);
    std::vector<unsigned> indices(static_cast<size_t>(count));
    std::iota(indices.begin(), indices.end(), 0u);
    for (const bool byIndex : {true, false}) {
        // Made afresh for each pass, because a reused walker would go on counting and the second
        // pass would not start at 0.
        TriangleIndexFunctor<TrelGenFaceArrayFunctor> walker;
        walker.faces = QSharedPointer<std::vector<FacetTri>>::create();
        if (byIndex)
            walker.drawElements(mode, count, indices.data());
        else
            walker.drawArrays(mode, 7, count); // the first element does not matter
        QCOMPARE(entries(*walker.faces), numbering(0, quint32(triangles)));
    }
}

void tst_GenFaceArray::secondWalkContinuesTheNumbering()
{
    const std::vector<unsigned> indices{0, 1, 2, 2, 1, 3};
    TriangleIndexFunctor<TrelGenFaceArrayFunctor> walker;
    walker.faces = QSharedPointer<std::vector<FacetTri>>::create();
    walker.drawElements(4, 6, indices.data());
    walker.drawElements(4, 6, indices.data());
    // Both walks use the same indices, yet give 0, 3, 6, 9: numbers follow the order of arrival,
    // not the vertices.
    QCOMPARE(entries(*walker.faces), numbering(0, 4));
    // A new output continues where the counter stopped.
    walker.faces = QSharedPointer<std::vector<FacetTri>>::create();
    walker.drawElements(4, 3, indices.data());
    QCOMPARE(entries(*walker.faces), numbering(4, 1));
}

void tst_GenFaceArray::emptyIndexListReadsNothing()
{
    TriangleIndexFunctor<TrelGenFaceArrayFunctor> walker;
    walker.faces = QSharedPointer<std::vector<FacetTri>>::create();
    // The address is not readable memory, so a count of zero must end the call before the pointer
    // is followed.
    walker.drawElements(4, 0, reinterpret_cast<const unsigned *>(0x10));
    walker.drawElements(4, 3, nullptr);
    QVERIFY(walker.faces->empty());
    // The counter must stay at zero too, or the next real triangle would start at a shifted
    // number.
    QCOMPARE(walker.triangleCount, quint64(0));
}

TREL_TEST_GUILESS_MAIN(tst_GenFaceArray)
#include "tst_genfacearray.moc"
