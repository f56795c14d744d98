/*
 * Checks the kernel's public calls on hand-made meshes: what they accept, what they leave in the
 * output record, and what they write to the error log. A test wraps its Mesh in a Record, passes
 * the Record's view() to a call, and reads the resulting CorkTriMesh directly or through toMesh().
 * Filled output records go back through freeCorkTriMesh(). The later tests cover the conversions
 * to and from TrelModelData, calls from several threads, cancelling, and the memory kept after an
 * operation.
 */
#include "BoolTestSupport.h"
#include "TrelTestMain.h"
#include "boolean/CorkBridge.h"
#include "boolean/IsctRecords.h"
#include "boolean/KernelError.h"
#include "boolean/KernelStats.h"
#include "scene/TrelModelData.h"

#include <QFile>
#include <QMatrix4x4>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

using namespace trelbool;
using namespace KernelTest;

namespace {

// Reads the whole log, so a contains() check also accepts an entry written earlier to the same
// file. A log that can't be opened reads as empty, which lets such a check fail instead of crash.
QByteArray logText()
{
    QFile log(QString::fromStdString(trelbool::errorLogPath()));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

using Compute = TrelOutcome (*)(CorkTriMesh, CorkTriMesh, CorkTriMesh *);

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself: it fills
// the table of rows for the slot of the same name, which then runs once per row and reads its
// columns with QFETCH.
class tst_CorkInterface : public QObject
{
    Q_OBJECT
    WorkDir m_workDir;
private slots:
    void outOfRangeIndexEmptiesOperand();
    void repeatedIndexDropped();
    void nonFiniteFails();
    void bothEmpty();
    void unusedVertexSurvives_data();
    void unusedVertexSurvives();
    void resolveDisjointAppends();
    void resolveCutsAlongCurve();
    void shortVertexListReducesOperand();
    void isSolid_data();
    void isSolid();
    void freeRecord();
    void typeDispatch_data();
    void typeDispatch();
    void bridgeConversions();
    void bridgeWithMatrix();
    void concurrentOperations();
    void cancelEndsOperation_data();
    void cancelEndsOperation();
    void operationLeavesNoPooledLists();
};

void tst_CorkInterface::outOfRangeIndexEmptiesOperand()
{
    Record a(box({0, 0, 0}, {1, 1, 1}));
    Record b(box({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}));
    // The vertices are a flat list of coordinates, so 24 / 3 = 8, the first index past the valid 0
    // to 7. Entry 4 is the second corner of the second triangle.
    b.triangles[4] = std::uint32_t(b.vertices.size() / 3); // equal to the vertex count
    CorkTriMesh out;
    // One bad index is no failure of the call: it still answers, and the fault shows only in the
    // result and the log.
    QVERIFY(computeUnion(a.view(), b.view(), &out));
    const Mesh result = toMesh(out);
    QCOMPARE(result.tris.size(), size_t(12)); // B acted as empty space
    QCOMPARE(volume(result), 1.0);
    freeCorkTriMesh(&out);
    QVERIFY(logText().contains(
        "mesh input to Cork routine has an out of range reference to a vertex."));
}

void tst_CorkInterface::repeatedIndexDropped()
{
    Record a(box({0, 0, 0}, {1, 1, 1}));
    // Two more triangles, (0, 0, 5) and (3, 1, 3): one repeats its first corner at once, the other
    // in its last place, so both neighbouring and separated repeats are covered.
    a.triangles.insert(a.triangles.end(), {0, 0, 5, 3, 1, 3});
    Mesh m;
    QVERIFY(corkTriMesh2CorkMesh(a.view(), &m));
    QCOMPARE(m.tris.size(), size_t(12));
    QVERIFY(logText().contains("2 triangles with a repeated vertex"));
    CorkTriMesh out;
    // The second Record is a temporary. It lives until the end of the full expression, so its view
    // stays valid during the call but must not be kept beyond it. The boxes are apart, so A comes
    // back whole with 12 triangles, without the two dropped ones.
    QVERIFY(computeDifference(a.view(), Record(box({2, 2, 2}, {3, 3, 3})).view(), &out));
    QCOMPARE(out.triangleCount, 12u);
    freeCorkTriMesh(&out);
}

void tst_CorkInterface::nonFiniteFails()
{
    Record a(box({0, 0, 0}, {1, 1, 1}));
    Record b(box({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}));
    // Entry 7 is 2 * 3 + 1, the y of the third vertex. A single bad coordinate must fail the whole
    // operation, unlike a bad index, which only empties its operand.
    b.vertices[7] = std::numeric_limits<double>::quiet_NaN();
    CorkTriMesh out;
    out.triangleCount = 77; // left as it was
    QVERIFY(!computeIntersection(a.view(), b.view(), &out));
    QCOMPARE(out.triangleCount, 77u);
    QVERIFY(out.triangles == nullptr);
    QVERIFY(logText().contains("not a finite number"));
}

void tst_CorkInterface::bothEmpty()
{
    CorkTriMesh none;
    CorkTriMesh out;
    QVERIFY(computeUnion(none, none, &out));
    QCOMPARE(out.triangleCount, 0u);
    freeCorkTriMesh(&out);
    Record a(box({0, 0, 0}, {1, 1, 1}));
    // Only the triangles go; the eight vertices stay in the record, which makes this operand
    // differ from the wholly empty one above.
    a.triangles.clear();
    QVERIFY(resolveIntersections(a.view(), none, &out));
    QCOMPARE(out.triangleCount, 0u);
    QCOMPARE(out.vertexCount, 8u); // an empty operand keeps its vertices, at the origin
    QCOMPARE(out.vertices[3], 0.0);
    freeCorkTriMesh(&out);
    QCOMPARE(lastKernelStats().attempts, 0); // no search ran
}

void tst_CorkInterface::unusedVertexSurvives_data()
{
    QTest::addColumn<bool>("onTheFloor");
    QTest::newRow("turned box through it") << false;
    // The second stands on the first's floor: the way for shared planes.
    QTest::newRow("box standing on its floor") << true;
}

void tst_CorkInterface::unusedVertexSurvives()
{
    QFETCH(bool, onTheFloor);
    Mesh m = box({0, 0, 0}, {1, 1, 1});
    // This is vertex 8. No triangle refers to it, and it lies well away from both boxes, so no cut
    // can produce a vertex at the same place.
    m.verts.push_back(CorkVertex{Vec3d(9, 9, 9)});
    Record a(m);
    Motion turn;
    turn.axis = Vec3d(0.3, 0.5, 0.81);
    turn.angle = 0.5;
    turn.shift = Vec3d(0.6, 0.55, 0.45);
    Record b(onTheFloor ? box({0.5, 0.3, 0}, {1.5, 0.8, 0.6})
                        : moved(box({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}), turn));
    // The five calls share one signature, so a single loop can hold them all to the same rule
    // about unused vertices.
    for (Compute op : {computeUnion, computeDifference, computeIntersection,
                       computeSymmetricDifference, resolveIntersections}) {
        CorkTriMesh out;
        QVERIFY(op(a.view(), b.view(), &out));
        // The vertex is looked up by position, as its index in the result is not assumed. The
        // comparison is exact, so even a tiny shift of its x or y would make the test fail.
        bool found = false;
        for (std::uint32_t i = 0; i < out.vertexCount; ++i)
            found |= out.vertices[3 * i] == 9.0 && out.vertices[3 * i + 1] == 9.0;
        QVERIFY(found);
        freeCorkTriMesh(&out);
    }
}

void tst_CorkInterface::resolveDisjointAppends()
{
    Record a(box({0, 0, 0}, {1, 1, 1}));
    Record b(tetrahedron({3, 0, 0}));
    CorkTriMesh out;
    QVERIFY(resolveIntersections(a.view(), b.view(), &out));
    // 8 vertices of the box and 4 of the tetrahedron; likewise 12 + 4 = 16 triangles below. With
    // no crossing, nothing is cut and no vertex is added.
    QCOMPARE(out.vertexCount, 12u);
    QCOMPARE(out.triangleCount, 16u);
    for (size_t i = 0; i < a.triangles.size(); ++i)
        QCOMPARE(out.triangles[i], a.triangles[i]);
    // B's vertices follow A's 8, so B's indices must each grow by 8, while A's stay as they are.
    // The order of the triangles is kept too.
    for (size_t i = 0; i < b.triangles.size(); ++i)
        QCOMPARE(out.triangles[a.triangles.size() + i], b.triangles[i] + 8);
    for (size_t i = 0; i < b.vertices.size(); ++i)
        QCOMPARE(out.vertices[a.vertices.size() + i], b.vertices[i]);
    freeCorkTriMesh(&out);
    // The union of disjoint meshes is the same.
    QVERIFY(computeUnion(a.view(), b.view(), &out));
    QCOMPARE(out.triangleCount, 16u);
    // Entry 36 is the first index after A's 12 triangles, hence the first corner of B's first
    // triangle.
    QCOMPARE(out.triangles[12 * 3], b.triangles[0] + 8);
    freeCorkTriMesh(&out);
}

void tst_CorkInterface::resolveCutsAlongCurve()
{
    Record a(box({0, 0, 0}, {1, 1, 1}));
    Motion turn;
    turn.axis = Vec3d(0.2, 0.9, 0.3);
    turn.angle = 0.35;
    // The centre lies just outside the side x = 1, so this box of edge 0.8 passes through that
    // side and the two surfaces do cross.
    turn.shift = Vec3d(1.02, 0.48, 0.51);
    Record b(moved(box({-0.4, -0.4, -0.4}, {0.4, 0.4, 0.4}), turn));
    CorkTriMesh out;
    QVERIFY(resolveIntersections(a.view(), b.view(), &out));
    const Mesh m = toMesh(out);
    freeCorkTriMesh(&out);
    // Nothing removed or turned over: the volumes of the two shells add up,
    // and every new vertex lies on both surfaces' crossing curve.
    QVERIFY(m.tris.size() > 24);
    QVERIFY(m.verts.size() > 16);
    // The small box has the volume 0.8 * 0.8 * 0.8 = 0.512. The part inside both boxes counts
    // twice, as resolving keeps both shells whole; a union would give less than 1.512.
    QVERIFY(std::abs(volume(m) - (1.0 + 0.512)) < 1e-6);
    // The first 16 vertices are the operands' own, 8 each. The condition bounds x from above: 0.9
    // and 1.0000005 pass, 1.01 fails, since no point of the unit box lies beyond x = 1.
    for (size_t i = 16; i < m.verts.size(); ++i)
        QVERIFY(std::abs(m.verts[i].position.x - 1.0) < 1e-6 || m.verts[i].position.x < 1.0);
    // Along the crossing curve four triangles meet at each edge, two of each operand, and
    // their directions still cancel out: the cut leaves no crack in either surface.
    QVERIFY(m.isClosed());
}

void tst_CorkInterface::shortVertexListReducesOperand()
{
    Record a(box({0, 0, 0}, {1, 1, 1}));
    // The view shares the arrays of a, and only its own count is lowered. The second operand, a
    // fresh view of the same Record, still has all 8 vertices.
    CorkTriMesh bad = a.view();
    bad.vertexCount = 4; // indices of 4 to 7 are out of range
    CorkTriMesh out;
    QVERIFY(computeUnion(bad, a.view(), &out)); // reduced operand, completes
    // 12 is the count of the whole box alone, so the reduced operand adds no triangles of its own.
    QCOMPARE(out.triangleCount, 12u);
    freeCorkTriMesh(&out);
}

void tst_CorkInterface::isSolid_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("solid");
    QTest::addColumn<QByteArray>("message");
    // An empty message means that the log is not looked at for that row, so the mesh without
    // triangles is only required to be refused.
    QTest::newRow("box") << 0 << true << QByteArray();
    QTest::newRow("no triangles") << 1 << false << QByteArray();
    QTest::newRow("open") << 2 << false << QByteArray("isSolid() was given a non-closed mesh");
    QTest::newRow("two crossing boxes")
        << 3 << false << QByteArray("isSolid() was given a self-intersecting mesh");
}

void tst_CorkInterface::isSolid()
{
    QFETCH(int, which);
    QFETCH(bool, solid);
    QFETCH(QByteArray, message);
    Mesh m = box({0, 0, 0}, {1, 1, 1});
    if (which == 1)
        m.tris.clear();
    // Taking one triangle off the box leaves three edges with a triangle on one side only, which
    // makes the mesh open.
    if (which == 2)
        m.tris.pop_back();
    if (which == 3) {
        Motion turn;
        turn.axis = Vec3d(0.6, 0.0, 0.8);
        turn.angle = 0.3;
        turn.shift = Vec3d(0.5, 0.45, 0.4);
        // Both shells are closed, so their merged mesh passes as closed, and only the crossing of
        // the two can be the reason for the refusal.
        m = merged(m, moved(box({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}), turn));
    }
    Record r(m);
    QCOMPARE(trelbool::isSolid(r.view()), solid);
    if (!message.isEmpty())
        QVERIFY(logText().contains(message));
}

void tst_CorkInterface::freeRecord()
{
    // The counts are set but the arrays are null, so freeing must cope with null pointers and
    // still reset the counts.
    CorkTriMesh r;
    r.triangleCount = 5;
    r.vertexCount = 3;
    freeCorkTriMesh(&r);
    QCOMPARE(r.triangleCount, 0u);
    QCOMPARE(r.vertexCount, 0u);
}

// A has the volume 8, B 2 and their overlap 1. That gives 8 + 2 - 1 = 9 for the union, 8 - 1 = 7
// for the difference, 9 - 1 = 8 for the symmetric difference and 8 + 2 = 10 for the resolved
// shells, where the overlap counts twice.
void tst_CorkInterface::typeDispatch_data()
{
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<double>("expectedVolume"); // -1: output left as it was
    // A = [0, 2]^3, B = [1, 3] x [0.5, 1.5] x [0.5, 1.5] turned by nothing:
    // shared coordinates are perturbed away.
    QTest::newRow("0 union") << 0u << 9.0;
    QTest::newRow("1 difference") << 1u << 7.0;
    QTest::newRow("2 intersection") << 2u << 1.0;
    QTest::newRow("3 symmetric difference") << 3u << 8.0;
    QTest::newRow("4 resolve") << 4u << 10.0;
    QTest::newRow("5 nothing") << 5u << -1.0;
    // The cast wraps to the largest unsigned value, so both ends of the unknown types are tried:
    // the one just past 4 and the very last.
    QTest::newRow("-1 nothing") << unsigned(-1) << -1.0;
}

void tst_CorkInterface::typeDispatch()
{
    QFETCH(unsigned, type);
    QFETCH(double, expectedVolume);
    Record a(box({0, 0, 0}, {2, 2, 2}));
    Record b(box({1, 0.5, 0.5}, {3, 1.5, 1.5}));
    std::uint32_t marker[3] = {7, 8, 9};
    CorkTriMesh out;
    out.triangleCount = 1;
    out.triangles = marker;
    corkAndTrelMeshConvert bridge;
    // An unknown type also returns success; what tells it apart is that the output record is not
    // touched.
    QVERIFY(bridge.meshBoolen(a.view(), b.view(), &out, type));
    // For these rows the record still points at marker, which lies on the stack. The early return
    // keeps it from reaching freeCorkTriMesh().
    if (expectedVolume < 0) {
        QCOMPARE(out.triangleCount, 1u);
        QCOMPARE(out.triangles, marker);
        return;
    }
    const Mesh m = toMesh(out);
    // The tolerance leaves room for the small shift that separates the shared coordinates, so the
    // volume need not be exact.
    QVERIFY2(std::abs(volume(m) - expectedVolume) < 1e-4, qPrintable(QString::number(volume(m))));
    if (type != 4)
        QVERIFY(m.isClosed());
    freeCorkTriMesh(&out);
}

void tst_CorkInterface::bridgeConversions()
{
    TrelModelData data;
    auto vertices = QSharedPointer<QList<QVector3D>>::create(
        QList<QVector3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}});
    // 14 indices make four whole triangles, a tetrahedron over vertices 0 to 3, and two left over.
    // Vertex 4 appears only in the left-over pair.
    auto indices = QSharedPointer<QList<unsigned int>>::create(
        QList<unsigned int>{0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3, 4, 4});
    data.setVertexArray(vertices);
    data.setIndiceArray(indices);
    corkAndTrelMeshConvert bridge;
    CorkTriMesh r;
    bridge.trelMeshToCork(data, &r);
    QCOMPARE(r.triangleCount, 4u); // two left-over indices copied, not counted
    QCOMPARE(r.vertexCount, 5u);
    // Entry 13 lies past the 4 * 3 = 12 counted indices, so this reads the second left-over one.
    // Entry 12 of the vertices is the x of vertex 4.
    QCOMPARE(r.triangles[13], 4u);
    QCOMPARE(r.vertices[12], 5.0);

    TrelModelData back;
    // One old entry of (1, 1) is put in so that the conversion has something to replace:
    // afterwards there must be 12 entries, one per index, starting with (0, 0).
    back.setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(QList<QVector2D>{{1, 1}}));
    const QSharedPointer<QList<QVector3D>> shared = vertices; // held elsewhere too
    bridge.corkMeshToTrel(r, back);
    QCOMPARE(back.getVertexArray()->size(), 5);
    QCOMPARE(back.getIndexArray()->size(), 12);
    QCOMPARE(back.getPickedFaceArray()->size(), 12);
    QCOMPARE(back.getPickedFaceArray()->at(0), QVector2D(0, 0));
    QCOMPARE(back.getIndexArray()->at(5), 3u);
    // The model still shares its arrays with vertices and indices above. Writing into them in
    // place would shrink indices from 14 to 12, so the conversion must give the model arrays of
    // its own.
    bridge.corkMeshToTrel(r, &data);
    QCOMPARE(data.getIndexArray()->size(), 12);
    QCOMPARE(shared->size(), 5); // the other holder keeps its array
    QCOMPARE(indices->size(), 14);
    freeCorkTriMesh(&r);
}

void tst_CorkInterface::bridgeWithMatrix()
{
    TrelModelData data;
    data.setVertexArray(QSharedPointer<QList<QVector3D>>::create(
        QList<QVector3D>{{1, 2, 3}, {0, 0, 0}, {0, 1, 0}}));
    data.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 2}));
    QMatrix4x4 m;
    // QMatrix4x4 multiplies each step on the right, so the last one acts first: (1, 2, 3) is
    // scaled to (2, 4, 6), turned to (-4, 2, 6), then moved to (6, 2, 6).
    m.translate(10, 0, 0);
    m.rotate(90, 0, 0, 1);
    m.scale(2);
    corkAndTrelMeshConvert bridge;
    CorkTriMesh r;
    bridge.trelMeshToCork(data, &r, m);
    QCOMPARE(r.vertexCount, 3u);
    QVERIFY(std::abs(r.vertices[0] - (10 - 4)) < 1e-5); // (1, 2, 3) -> (6, 2, 6)
    QVERIFY(std::abs(r.vertices[1] - 2) < 1e-5);
    QVERIFY(std::abs(r.vertices[2] - 6) < 1e-5);
    QCOMPARE(r.vertices[3], 10.0); // the origin maps to the translation as a point
    freeCorkTriMesh(&r);
    // A projective matrix divides by w.
    QMatrix4x4 p;
    // The identity with 2 in its last corner gives w = 2 for each point, so z = 3 becomes 1.5.
    p(3, 3) = 2;
    bridge.trelMeshToCork(data, &r, p);
    QVERIFY(std::abs(r.vertices[2] - 1.5) < 1e-6);
    freeCorkTriMesh(&r);
}

void tst_CorkInterface::concurrentOperations()
{
    // Operations from several threads at once are serialised and all give
    // the one right answer.
    Motion turn;
    turn.axis = Vec3d(0.1, 0.2, 0.97);
    turn.angle = 0.2;
    turn.shift = Vec3d(0.7, 0.6, 0.5);
    const Mesh a = box({0, 0, 0}, {1, 1, 1});
    const Mesh b = moved(box({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}), turn);
    // The reference volume comes from a single call made before any thread starts, so the threads
    // are measured against an undisturbed result.
    double expected = 0;
    {
        CorkTriMesh out;
        Record ra(a), rb(b);
        QVERIFY(computeUnion(ra.view(), rb.view(), &out));
        expected = volume(toMesh(out));
        freeCorkTriMesh(&out);
    }
    // Checks in the threads are counted instead of made with QVERIFY, which on failure would
    // return only from the lambda. A failed call or a wrong mesh adds nothing, so 4 threads with 5
    // rounds each must reach exactly 20.
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            Record ra(a), rb(b);
            for (int i = 0; i < 5; ++i) {
                CorkTriMesh out;
                if (!computeUnion(ra.view(), rb.view(), &out))
                    continue;
                const Mesh m = toMesh(out);
                freeCorkTriMesh(&out);
                if (m.isClosed() && std::abs(volume(m) - expected) < 1e-9)
                    ++good;
            }
        });
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(good.load(), 20);
}

void tst_CorkInterface::cancelEndsOperation_data()
{
    QTest::addColumn<int>("delayMs"); // -1: raised before the call
    QTest::addColumn<bool>("touching");
    // Spheres of 160k triangles, whose union takes seconds: overlapping ones go
    // through the search, identical ones (every face shared) to the exact
    // corefinement.
    QTest::newRow("raised before") << -1 << false;
    QTest::newRow("raised during the search") << 20 << false;
    QTest::newRow("raised early, every face shared") << 20 << true;
    QTest::newRow("raised later, every face shared") << 300 << true;
}

void tst_CorkInterface::cancelEndsOperation()
{
    QFETCH(int, delayMs);
    QFETCH(bool, touching);
    using Clock = std::chrono::steady_clock;
    const Mesh a = sphere({0, 0, 0}, 10, 200, 400);
    // The centres are about 5.4 apart and the radii are 10, so the spheres overlap deeply. With
    // touching set, both operands are the same mesh.
    const Mesh b = touching ? a : sphere({4, 3, 2}, 10, 200, 400);
    Record ra(a), rb(b);
    const QByteArray logBefore = logText();
    // With a delay of -1 the flag is already up and no thread is started; the time of raising is
    // then the one taken on the next line, before the call.
    std::atomic<bool> flag{delayMs < 0};
    Clock::time_point raised = Clock::now();
    std::thread raiser;
    if (delayMs >= 0)
        raiser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            // The time is taken before the flag goes up, so the measured wait can't come out too
            // short. It is a plain variable, read by the test only after join().
            raised = Clock::now();
            flag = true;
        });
    CorkTriMesh out;
    out.triangleCount = 7; // a record the call must leave alone
    bool answered = true;
    {
        // The scope covers just this one call. The answer is stored rather than checked here, as a
        // failing QVERIFY would return while the raiser is still running.
        CancelScope scope(&flag);
        answered = computeUnion(ra.view(), rb.view(), &out).ok();
    }
    const Clock::time_point returned = Clock::now();
    // This must come before the first check: leaving the function with a joinable std::thread
    // would end the program. Without a delay there is no thread to join.
    if (raiser.joinable())
        raiser.join();
    // If the union finishes before the flag is raised, the test fails here, so the wait computed
    // below is never judged for an operation that was not cancelled.
    QVERIFY(!answered);
    QCOMPARE(out.triangleCount, 7u);
    QVERIFY(!out.triangles && !out.vertices);
    const double afterCancel = std::chrono::duration<double>(returned - raised).count();
    QVERIFY2(afterCancel < 1.0, qPrintable(QString::number(afterCancel)));
    QCOMPARE(logText(), logBefore); // a cancel is no kernel error

    // The scope is gone: the next operation of this thread runs to its end.
    Record small0(box({0, 0, 0}, {1, 1, 1})), small1(box({2, 2, 2}, {3, 3, 3}));
    CorkTriMesh united;
    QVERIFY(computeUnion(small0.view(), small1.view(), &united));
    QCOMPARE(united.triangleCount, 24u);
    freeCorkTriMesh(&united);
}

void tst_CorkInterface::operationLeavesNoPooledLists()
{
    // A worker thread keeps no operation's lists: after a union of two spheres of
    // 10k triangles the pool of the cut triangles' point lists is back to its
    // first chunk.
    unsigned chunks = 0;
    bool united = false;
    // The pool is read inside the worker, on the thread that ran the union and before it ends. The
    // join() makes both results visible to the test, and chunks starts at 0, so the expected 1 can
    // only come from the worker.
    std::thread([&] {
        Record a(sphere({0, 0, 0}, 1, 70, 70)), b(sphere({0.5, 0.4, 0.3}, 1, 70, 70));
        CorkTriMesh out;
        united = computeUnion(a.view(), b.view(), &out).ok();
        freeCorkTriMesh(&out);
        chunks = ShortVec<GenericEdgeType *, 2>::pool().chunkCount();
    }).join();
    QVERIFY(united);
    QCOMPARE(chunks, 1u);
}

TREL_TEST_GUILESS_MAIN(tst_CorkInterface)
#include "tst_corkinterface.moc"
