/*
 * Runs hollowModel in the test's own thread, with no worker or scene around it, on cubes that
 * fillCube makes. The cubes have 8 vertices and 36 indices, and the checks use these two numbers
 * to split a result into the outer cube and the inner wall appended after it. One test measures
 * that wall, one feeds input that has to be refused, and one raises the cancel flag from a second
 * thread. A failed or cancelled job has to return no mesh.
 */
#include "TrelTestMain.h"

#include "MeshlibSets.h"

#include "meshfix/TrelHollowJob.h"

#include "scene/TrelModelData.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace MeshlibTest;

namespace {

// Scales the unit cube about the origin, so its coordinates run from 0 to size. The picked marks
// get one zero entry per vertex, a size the hollowed result has to keep to.
void fillCube(TrelModelData &model, float size)
{
    const indexed_triangle_set cube = unitCube();
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    for (const stl_vertex &v : cube.vertices)
        vertices->append(QVector3D(v.x(), v.y(), v.z()) * size);
    for (const stl_triangle_vertex_indices &t : cube.indices)
        for (int k = 0; k < 3; ++k)
            indices->append(unsigned(t[k]));
    model.setVertexArray(vertices);
    model.setIndiceArray(indices);
    model.setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(vertices->size()));
}

} // namespace

class tst_HollowJob : public QObject
{
    Q_OBJECT

private slots:
    void shellInModelCoordinates();
    void refusals_data();
    void refusals();
    void cancelEndsTheJob_data();
    void cancelEndsTheJob();
};

void tst_HollowJob::shellInModelCoordinates()
{
    TrelModelData model;
    fillCube(model, 20);
    QMatrix4x4 toWorld;
    toWorld.translate(50, -10, 5);
    // The request is given the way to the world and the way back. A wall left in world coordinates
    // would fail the depth check below: a vertex at x = 52 gives 20 - 52 = -32 instead of about 2.
    const TrelHollowRequest request = makeHollowRequest(model, toWorld, toWorld.inverted(), 2.0);
    // The scene changes the model after the snapshot: the job does not see it.
    (*model.getVertexArray())[0] = QVector3D(-100, -100, -100);
    model.setIndiceArray(QSharedPointer<QList<unsigned int>>::create());

    QList<int> stages;
    const TrelHollowResult result = hollowModel(request, [&stages](int s) { stages << s; });
    QVERIFY2(result.ok(), qPrintable(result.message));
    // The whole list is compared, so a stage that is missing, repeated or out of order fails. The
    // cancel test relies on 2 being reported once.
    QCOMPARE(stages, (QList<int>{1, 2, 4, 5}));
    const QList<QVector3D> &vertices = *result.value->getVertexArray();
    const QList<unsigned int> &indices = *result.value->getIndexArray();
    QCOMPARE(indices.mid(0, 36), *request.mesh->getIndexArray());
    // The inner wall is welded: each of its positions is one vertex, and its
    // triangles hang together in one closed shell.
    QSet<QPair<float, QPair<float, float>>> positions;
    // Equal positions fall together in the set, so a corner stored twice makes it smaller than the
    // vertex count.
    for (qsizetype k = 8; k < vertices.size(); ++k)
        positions.insert(qMakePair(vertices[k].x(), qMakePair(vertices[k].y(), vertices[k].z())));
    QCOMPARE(qsizetype(positions.size()), vertices.size() - 8);
    // Triangles that share no corners would have three vertices each; a welded closed shell has
    // about half as many vertices as triangles.
    QVERIFY(vertices.size() - 8 < (indices.size() - 36) / 3);
    for (qsizetype k = 36; k < indices.size(); ++k)
        QVERIFY(indices[k] >= 8 && indices[k] < unsigned(vertices.size()));
    // The key puts the smaller index first, so both directions of an edge count together. A count
    // of 1 would be a hole, 3 or more a place where several sheets meet.
    QMap<QPair<unsigned, unsigned>, int> edges;
    for (qsizetype k = 36; k < indices.size(); k += 3)
        for (int e = 0; e < 3; ++e) {
            const unsigned a = indices[k + e], b = indices[k + (e + 1) % 3];
            ++edges[qMakePair(std::min(a, b), std::max(a, b))];
        }
    for (int uses : std::as_const(edges))
        QCOMPARE(uses, 2);
    QCOMPARE(result.value->getPickedFaceArray()->size(), vertices.size());
    // The inner wall, back in the model's coordinates, two millimetres inside.
    for (qsizetype k = 8; k < vertices.size(); ++k) {
        const QVector3D &v = vertices[k];
        // The distance to the nearest of the six cube faces: (2, 10, 10) gives 2, and a point
        // outside the cube gives a negative value.
        const float depth = std::min({v.x(), v.y(), v.z(), 20 - v.x(), 20 - v.y(), 20 - v.z()});
        QVERIFY2(std::abs(depth - 2.f) < 0.26f, qPrintable(QString::number(depth)));
    }
}

void tst_HollowJob::refusals_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<double>("thickness");
    QTest::addColumn<bool>("badIndex");
    // Two walls of 2 need 4, more than the cube's 3.
    QTest::newRow("too thin for a cavity") << 3.f << 2.0 << false;
    QTest::newRow("corner outside the vertices") << 20.f << 2.0 << true;
    QTest::newRow("no wall thickness") << 20.f << 0.0 << false;
}

void tst_HollowJob::refusals()
{
    QFETCH(float, size);
    QFETCH(double, thickness);
    QFETCH(bool, badIndex);
    TrelModelData model;
    fillCube(model, size);
    // Index 7 is the second corner of the third triangle; 1000 is far past the 8 vertices.
    if (badIndex)
        (*model.getIndexArray())[7] = 1000;
    const TrelHollowResult result
        = hollowModel(makeHollowRequest(model, QMatrix4x4(), QMatrix4x4(), thickness));
    QVERIFY(!result.ok());
    QVERIFY(!result.value);
    QVERIFY(!result.message.isEmpty());
    // A default request, with nothing filled in, also has to come back with a message.
    QVERIFY(hollowModel(TrelHollowRequest()).message.size() > 0);
}

void tst_HollowJob::cancelEndsTheJob_data()
{
    QTest::addColumn<int>("afterMs");
    // A negative value sets the flag before the call and starts no thread; the other rows count
    // from the report of stage 2.
    QTest::newRow("before the job") << -1;
    QTest::newRow("as the level sets start") << 0;
    QTest::newRow("inside the voxelising") << 150;
}

void tst_HollowJob::cancelEndsTheJob()
{
    // A model whose level sets take seconds on every core; the cancel, from another
    // thread, ends the job within a second wherever it falls, with no mesh.
    QFETCH(int, afterMs);
    TrelModelData model;
    fillCube(model, 90);
    const TrelHollowRequest request = makeHollowRequest(model, QMatrix4x4(), QMatrix4x4(), 8.0);
    std::atomic<bool> cancel{afterMs < 0};
    QElapsedTimer clock;
    std::atomic<qint64> cancelledAt{afterMs < 0 ? 0 : -1};
    std::thread canceller;
    clock.start();
    const TrelHollowResult result = hollowModel(
        request,
        [&](int eighths) {
            // Assigning to a std::thread that is still joinable ends the program, so the thread
            // must be started only once.
            if (eighths != 2 || afterMs < 0)
                return;
            canceller = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
                // The time is stored before the flag, so it is there by the time the job can see
                // the cancel.
                cancelledAt = clock.elapsed();
                cancel = true;
            });
        },
        &cancel);
    const qint64 endedAt = clock.elapsed();
    // Joined before the checks, because a failing check returns at once, and destroying a joinable
    // std::thread ends the program.
    if (canceller.joinable())
        canceller.join();
    QVERIFY2(result.cancelled(), qPrintable(QStringLiteral("ended after %1 ms").arg(endedAt)));
    QVERIFY(!result.value);
    QVERIFY(cancelledAt.load() >= 0);
    QVERIFY2(endedAt - cancelledAt.load() < 1000 * TrelTest::sanitizerSlowdown,
             qPrintable(QStringLiteral("%1 ms after the cancel").arg(endedAt - cancelledAt)));
}

TREL_TEST_GUILESS_MAIN(tst_HollowJob)
#include "tst_hollowjob.moc"
