/*
 * Checks how the two triangle walkers cut draw calls into triangles, report progress and stop on
 * request. Recorder functors turn the triangles they get into short words, which the tests compare
 * with hand-written lists. TriangleIndexFunctor hands on element numbers, while TriangleFunctor
 * looks them up in the array given by setVertexArray() and hands on positions. Within a step, a
 * due progress report comes first, then the cancel check, then the triangle.
 */
#include "TrelTestMain.h"
#include "scenegraph/TriangleFunctor.h"

#include <functional>

namespace {

// Triangles as "a b c" words joined by ";", which keeps the tables readable.
QString tri(unsigned a, unsigned b, unsigned c)
{
    return QStringLiteral("%1 %2 %3").arg(a).arg(b).arg(c);
}

struct IndexRecorder
{
    void operator()(unsigned a, unsigned b, unsigned c)
    {
        triangles << tri(a, b, c);
        // Runs after the triangle is stored, so a callback that counts triangles includes the
        // current one. The test is needed because calling an empty std::function throws.
        if (onTriangle)
            onTriangle();
    }
    QStringList triangles;
    std::function<void()> onTriangle;
};

// Vertex k of the test arrays lies at (k, 0, 0), so positions name their element.
struct VertexRecorder
{
    void operator()(const QVector3D &a, const QVector3D &b, const QVector3D &c)
    {
        // Reading back x alone is enough, as small whole numbers are exact in a float.
        triangles << tri(unsigned(a.x()), unsigned(b.x()), unsigned(c.x()));
    }
    QStringList triangles;
};

// Records the look-ahead hints beside the triangles.
struct HintedRecorder : VertexRecorder
{
    // The walker picks this method up when a functor has it; VertexRecorder has none and works in
    // the same template.
    void prefetchTriangle(const QVector3D &a, const QVector3D &b, const QVector3D &c)
    {
        hints << tri(unsigned(a.x()), unsigned(b.x()), unsigned(c.x()));
    }
    QStringList hints;
};

class RecordingHandler : public TrelProgressHandler
{
public:
    RecordingHandler()
    {
        stage = 1;
        stageCount = 1;
    }
    void update(float fraction) override
    {
        // Stored before the callback runs, so the report that triggers a cancel is still counted.
        values << fraction;
        if (onUpdate)
            onUpdate();
    }
    void setCloseBtnshow(bool) override {}
    QList<float> values;
    std::function<void()> onUpdate;
};

QList<QVector3D> numberedVertices(int count)
{
    QList<QVector3D> vertices;
    for (int k = 0; k < count; ++k)
        vertices << QVector3D(float(k), 0.0f, 0.0f);
    return vertices;
}

// run(3, 10) gives 10, 11, 12. With offset 0 the index values equal their positions, so a walk by
// list and a walk by run should name the same corners.
QList<unsigned> run(int count, unsigned offset)
{
    QList<unsigned> indices;
    for (int k = 0; k < count; ++k)
        indices << offset + unsigned(k);
    return indices;
}

} // namespace

class tst_TriangleWalker : public QObject
{
    Q_OBJECT
private slots:
    void cutsModes_data();
    void cutsModes();
    void indexWalkerArraysNeedNoVertices();
    void vertexWalkerReturnsAtOnce();
    void vertexWalkerSkipsIndicesOutOfRange();
    void lookAheadHintsComeBeforeTheirTriangles();
    void progress_data();
    void progress();
    void withoutHandlerNothingIsReported();
    void cancelBeforeWalkThrowsBeforeFirstTriangle();
    void cancelDuringWalkKeepsWhatWasHandedOn();
    void cancelledSetWithoutTrianglesDoesNotThrow();
};

void tst_TriangleWalker::cutsModes_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    // The mode numbers are those of the OpenGL primitive types. Eight elements hold two whole
    // triangles and a rest of two.
    QTest::newRow("triangles, trailing pair ignored") << 4u << 8 << QStringLiteral("0 1 2;3 4 5");
    // The second triangle is (1, 3, 2), not (1, 2, 3): swapping two corners in each odd triangle
    // keeps the winding the same along the strip.
    QTest::newRow("strip over five") << 5u << 5 << QStringLiteral("0 1 2;1 3 2;2 3 4");
    QTest::newRow("fan over five") << 6u << 5 << QStringLiteral("0 1 2;0 2 3;0 3 4");
    QTest::newRow("polygon over five") << 9u << 5 << QStringLiteral("0 1 2;0 2 3;0 3 4");
    // A quad is split along the diagonal from its first to its third corner. Elements 4 and 5 do
    // not fill a second quad.
    QTest::newRow("quads, trailing pair ignored") << 7u << 6 << QStringLiteral("0 1 2;0 2 3");
    QTest::newRow("quad strip over six") << 8u << 6 << QStringLiteral("0 1 2;1 3 2;2 3 4;3 5 4");
    // Seven elements give the same four triangles as six, whereas a plain strip over seven would
    // give five. Quad strips thus advance by pairs.
    QTest::newRow("quad strip over seven ignores the last")
        << 8u << 7 << QStringLiteral("0 1 2;1 3 2;2 3 4;3 5 4");
    QTest::newRow("strip of two") << 5u << 2 << QString();
    QTest::newRow("fan of two") << 6u << 2 << QString();
    QTest::newRow("quads of three") << 7u << 3 << QString();
    QTest::newRow("quad strip of three") << 8u << 3 << QString();
    QTest::newRow("points") << 0u << 6 << QString();
    QTest::newRow("lines") << 1u << 6 << QString();
    QTest::newRow("line strip") << 3u << 6 << QString();
    QTest::newRow("mode 10") << 10u << 6 << QString();
    QTest::newRow("empty triangle list") << 4u << 0 << QString();
}

void tst_TriangleWalker::cutsModes()
{
    QFETCH(unsigned, mode);
    QFETCH(int, count);
    QFETCH(QString, expected);
    // split() on an empty string returns a list with one empty entry, which would not equal an
    // empty list of triangles.
    const QStringList triangles
        = expected.isEmpty() ? QStringList() : expected.split(QLatin1Char(';'));

    // Index walker over an index list: elements named by their position.
    const QList<unsigned> indices = run(count, 0);
    TriangleIndexFunctor<IndexRecorder> byIndex;
    byIndex.drawElements(mode, count, indices.constData());
    QCOMPARE(byIndex.triangles, triangles);

    // Vertex walker, by index list and by run, hands on the same corners.
    const QList<QVector3D> vertices = numberedVertices(qMax(count, 1));
    TriangleFunctor<VertexRecorder> byVertex;
    byVertex.setVertexArray(unsigned(vertices.size()), vertices.constData());
    byVertex.drawElements(mode, count, indices.constData());
    QCOMPARE(byVertex.triangles, triangles);

    TriangleFunctor<VertexRecorder> byRun;
    byRun.setVertexArray(unsigned(vertices.size()), vertices.constData());
    byRun.drawArrays(mode, 0, count);
    QCOMPARE(byRun.triangles, triangles);
}

void tst_TriangleWalker::indexWalkerArraysNeedNoVertices()
{
    TriangleIndexFunctor<IndexRecorder> walker;
    // Ten is the first element and six the count, so numbers 10 to 15 come out without any array
    // behind them.
    walker.drawArrays(4, 10, 6);
    QCOMPARE(walker.triangles, (QStringList{tri(10, 11, 12), tri(13, 14, 15)}));
}

void tst_TriangleWalker::vertexWalkerReturnsAtOnce()
{
    const QList<unsigned> indices = run(3, 0);
    const QList<QVector3D> vertices = numberedVertices(3);
    // One walker goes through each reason to return early in turn: no vertex array, an array of
    // size 0, a null index list and a count of 0. The final draw shows that none of these calls
    // left it unusable.
    TriangleFunctor<VertexRecorder> walker;
    walker.drawArrays(4, 0, 3); // no vertex array yet
    walker.drawElements(4, 3, indices.constData());
    walker.setVertexArray(0, vertices.constData());
    walker.drawArrays(4, 0, 3);
    walker.setVertexArray(3, vertices.constData());
    walker.drawElements(4, 3, nullptr);
    walker.drawElements(4, 0, indices.constData());
    QVERIFY(walker.triangles.isEmpty());

    walker.drawArrays(4, 0, 3);
    QCOMPARE(walker.triangles, QStringList{tri(0, 1, 2)});
    QCOMPARE(walker.vertexCount, 3u);
    // The walker keeps the caller's pointer and makes no copy, so the vertex list must stay alive
    // and unchanged until the walk is over.
    QCOMPARE(walker.vertices, vertices.constData());
}

void tst_TriangleWalker::vertexWalkerSkipsIndicesOutOfRange()
{
    const QList<QVector3D> vertices = numberedVertices(4);
    // With four vertices, 7 is out of range. Just the triangle that names it is dropped, and the
    // walk goes on with the next.
    const QList<unsigned> indices{0, 1, 2, 1, 7, 2, 1, 3, 2};
    TriangleFunctor<VertexRecorder> walker;
    walker.setVertexArray(4, vertices.constData());
    walker.drawElements(4, int(indices.size()), indices.constData());
    QCOMPARE(walker.triangles, (QStringList{tri(0, 1, 2), tri(1, 3, 2)}));

    TriangleFunctor<VertexRecorder> past;
    past.setVertexArray(4, vertices.constData());
    // Elements 2 to 7 over four vertices: both (2, 3, 4) and (5, 6, 7) reach past the end.
    past.drawArrays(4, 2, 6);
    QVERIFY(past.triangles.isEmpty());
}

void tst_TriangleWalker::lookAheadHintsComeBeforeTheirTriangles()
{
    // Thirty-six indices make 12 triangles. With a look-ahead of 8, steps 0 to 3 can hint
    // triangles 8 to 11, and later steps have nothing left to hint.
    const QList<QVector3D> vertices = numberedVertices(36);
    QList<unsigned> indices = run(36, 0);
    indices[28] = 99; // triangle 9 names a vertex out of range
    TriangleFunctor<HintedRecorder> walker;
    walker.setVertexArray(36, vertices.constData());
    walker.drawElements(4, 36, indices.constData());

    // Triangles 8 steps ahead are hinted, never the one out of range.
    QCOMPARE(walker.hints, (QStringList{tri(24, 25, 26), tri(30, 31, 32), tri(33, 34, 35)}));
    // Eleven of the 12 remain, because triangle 9 is skipped both as a hint and when its turn
    // comes.
    QCOMPARE(walker.triangles.size(), 11);
    QVERIFY(!walker.triangles.contains(tri(27, 99, 29)));

    // Strips get no hints and the same triangles as without them.
    TriangleFunctor<HintedRecorder> strip;
    TriangleFunctor<VertexRecorder> plain;
    strip.setVertexArray(36, vertices.constData());
    plain.setVertexArray(36, vertices.constData());
    strip.drawArrays(5, 0, 36);
    plain.drawArrays(5, 0, 36);
    QVERIFY(strip.hints.isEmpty());
    QCOMPARE(strip.triangles, plain.triangles);
}

void tst_TriangleWalker::progress_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("stageCount");
    QTest::addColumn<int>("stageIndex");
    QTest::addColumn<QList<float>>("expected");

    // count / 30 = 10: a report at every 11th triangle, at its first element.
    QList<float> list;
    // The first report comes at step 11, whose first element is 3 * 10 = 30, so it reads 30 / 300
    // = 0.1. The last, at step 99, reads 294 / 300 = 0.98; a walk does not report 1 at its end.
    for (int step = 11; step <= 100; step += 11)
        list << float(3 * (step - 1)) / 300.0f;
    QTest::newRow("triangle list, one stage") << 4u << 300 << 1 << 1 << list;

    QList<float> secondHalf;
    // Stage 2 of 2 covers the upper half of the range, so 0.1 becomes 0.5 + 0.05 = 0.55.
    for (float v : list)
        secondHalf << 0.5f + v / 2.0f;
    QTest::newRow("triangle list, second of two stages") << 4u << 300 << 2 << 2 << secondHalf;

    // count / 30 = 3: every 4th step of i = 2 ... 99, at position i.
    QList<float> strip;
    // Step i = 2 is the first, so the fourth is i = 5 with 0.05. The last report is at i = 97,
    // which makes 24 in all.
    for (int i = 5; i < 100; i += 4)
        strip << float(i) / 100.0f;
    QTest::newRow("strip, about thirty reports") << 5u << 100 << 1 << 1 << strip;

    // Below 30 elements every step reports; quads at their last element.
    QTest::newRow("short quads, every step")
        << 7u << 12 << 1 << 1 << QList<float>{3.0f / 12, 7.0f / 12, 11.0f / 12};
    // Each step adds two elements and so one quad: the steps end at elements 3 and 5.
    QTest::newRow("short quad strip, every step")
        << 8u << 6 << 1 << 1 << QList<float>{3.0f / 6, 5.0f / 6};
    QTest::newRow("lines report nothing") << 1u << 12 << 1 << 1 << QList<float>{};
    // A stage count of 0 has to be caught before the fraction is divided by it.
    QTest::newRow("no stages report nothing") << 4u << 12 << 0 << 1 << QList<float>{};
}

void tst_TriangleWalker::progress()
{
    QFETCH(unsigned, mode);
    QFETCH(int, count);
    QFETCH(int, stageCount);
    QFETCH(int, stageIndex);
    QFETCH(QList<float>, expected);

    RecordingHandler handler;
    TriangleIndexFunctor<IndexRecorder> walker;
    walker.progressHandler = &handler;
    walker.stageCount = stageCount;
    walker.stageIndex = stageIndex;
    walker.drawArrays(mode, 0, count);

    // Sizes are compared first, so that the loop never reads past the shorter list.
    // qFuzzyCompare() suits these values because none of the expected fractions is 0.
    QCOMPARE(handler.values.size(), expected.size());
    for (int k = 0; k < expected.size(); ++k)
        QVERIFY2(qFuzzyCompare(handler.values.at(k), expected.at(k)),
                 qPrintable(QStringLiteral("report %1: %2 against %3")
                                .arg(k)
                                .arg(handler.values.at(k))
                                .arg(expected.at(k))));

    // Progress never changes what is handed on.
    TriangleIndexFunctor<IndexRecorder> silent;
    silent.drawArrays(mode, 0, count);
    QCOMPARE(walker.triangles, silent.triangles);
}

void tst_TriangleWalker::withoutHandlerNothingIsReported()
{
    const QList<QVector3D> vertices = numberedVertices(90);
    TriangleFunctor<VertexRecorder> walker;
    walker.setVertexArray(90, vertices.constData());
    // The stages are set but no handler is, so each due report must be passed over without
    // touching the null pointer, and 90 / 3 triangles still arrive.
    walker.stageCount = 3;
    walker.stageIndex = 2;
    walker.drawArrays(4, 0, 90);
    QCOMPARE(walker.triangles.size(), 30);
}

void tst_TriangleWalker::cancelBeforeWalkThrowsBeforeFirstTriangle()
{
    const QList<QVector3D> vertices = numberedVertices(6);
    TriangleFunctor<VertexRecorder> byVertex;
    byVertex.setVertexArray(6, vertices.constData());
    byVertex.cancelRequested = true;
    // A strip here, a list next and a fan further down: each way of cutting needs its own check
    // for the flag.
    QVERIFY_THROWS_EXCEPTION(PrimitiveFunctor::ProcessStatus, byVertex.drawArrays(5, 0, 6));
    try {
        byVertex.drawArrays(4, 0, 6);
        // QFAIL records the failure and returns, so it cannot be mistaken for the exception caught
        // below.
        QFAIL("no exception");
    } catch (PrimitiveFunctor::ProcessStatus status) {
        QCOMPARE(int(status), 0);
    }
    QVERIFY(byVertex.triangles.isEmpty());
    QVERIFY(byVertex.cancelRequested); // the owner clears it, not the walker

    const QList<unsigned> indices = run(6, 0);
    TriangleIndexFunctor<IndexRecorder> byIndex;
    byIndex.cancelRequested = true;
    QVERIFY_THROWS_EXCEPTION(PrimitiveIndexFunctor::ProcessStatus,
                             byIndex.drawElements(6, 6, indices.constData()));
    QVERIFY(byIndex.triangles.isEmpty());

    // After an aborted walk the walker can be used again once the flag is cleared; a fan over six
    // elements has 6 - 2 = 4 triangles.
    byIndex.cancelRequested = false;
    byIndex.drawElements(6, 6, indices.constData());
    QCOMPARE(byIndex.triangles.size(), 4);
}

void tst_TriangleWalker::cancelDuringWalkKeepsWhatWasHandedOn()
{
    // The owner cancels when the first report arrives (at the 11th triangle):
    // that triangle is not handed on, the ten before it stay.
    RecordingHandler handler;
    TriangleIndexFunctor<IndexRecorder> walker;
    walker.progressHandler = &handler;
    // The flag goes up inside the report, on the same thread. The cancel check must therefore
    // follow the report within the step, or triangle 11 would still be handed on.
    handler.onUpdate = [&walker] { walker.cancelRequested.store(true); };
    QVERIFY_THROWS_EXCEPTION(PrimitiveIndexFunctor::ProcessStatus, walker.drawArrays(4, 0, 300));
    QCOMPARE(handler.values.size(), 1);
    QCOMPARE(walker.triangles.size(), 10);

    // A flag set from inside the walked work stops it at the next step.
    TriangleIndexFunctor<IndexRecorder> strip;
    strip.onTriangle = [&strip] {
        // Set while the third triangle is being handled, so that one is kept and the fourth step
        // throws. Uncancelled, 40 elements would give 38 triangles.
        if (strip.triangles.size() == 3)
            strip.cancelRequested = true;
    };
    QVERIFY_THROWS_EXCEPTION(PrimitiveIndexFunctor::ProcessStatus, strip.drawArrays(5, 0, 40));
    QCOMPARE(strip.triangles.size(), 3);
}

void tst_TriangleWalker::cancelledSetWithoutTrianglesDoesNotThrow()
{
    TriangleIndexFunctor<IndexRecorder> walker;
    // The flag is looked at per step and not on entry. Two elements, a list of lines and a count
    // of 0 make no step, so these calls return normally and leave the flag without effect.
    walker.cancelRequested = true;
    walker.drawArrays(4, 0, 2);
    walker.drawArrays(5, 0, 2);
    walker.drawArrays(1, 0, 30);
    walker.drawArrays(4, 0, 0);
    QVERIFY(walker.triangles.isEmpty());
}

TREL_TEST_GUILESS_MAIN(tst_TriangleWalker)
#include "tst_trianglewalker.moc"
