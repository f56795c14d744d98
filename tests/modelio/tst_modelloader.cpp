/*
 * Runs TrelModelLoader on small STL files and on meshes built in memory, and checks the records,
 * signals, progress and cancelling of its jobs. Most tests write a file, call load(), which runs
 * loadModels() and picks the record out of the finish signal, and then compare the mesh in it with
 * numbers worked out by hand. Progress and cancel tests hook a callback into RecordingProgress and
 * act from inside a report. Two tests bring in a second thread, and the last ones cover the calls
 * that return or wrap meshes directly.
 */
#include "LoaderTestSupport.h"
#include "ModelioTestSupport.h"
#include "TrelTestMain.h"

#include "modelio/BaseImporter.h"
#include "modelio/TrelModelLoader.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGenNormalFunctor.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

using namespace ModelioTest;
using Info = TrelModelLoader::ModelInfo;

namespace {

TrelBoundingBoxf boxOf(const QList<QVector3D> &vertices)
{
    TrelBoundingBoxf box;
    for (const QVector3D &v : vertices)
        box.expandBy(v);
    return box;
}

// The last loadModelFinished of a spy on a loader.
Info finishedInfo(const QSignalSpy &spy)
{
    // Gives an empty record when nothing was emitted, so a size check fails in the test before an
    // element is asked for.
    return spy.isEmpty() ? Info() : spy.last().at(0).value<Info>();
}

} // namespace

class tst_ModelLoader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write test file %s", qPrintable(path));
        return path;
    }

    // Loads paths synchronously and returns the records; fails the test without a finish.
    Info load(TrelModelLoader &loader, const QStringList &paths, bool keepOriCoord = false)
    {
        // The spy has to exist before loadModels, which emits while it runs. The empty record
        // returned for a missing or repeated signal, or for a flag that does not come back as
        // given, makes the caller's own checks fail.
        QSignalSpy finished(&loader, &TrelModelLoader::loadModelFinished);
        loader.loadModels(paths, keepOriCoord);
        if (finished.size() != 1)
            return Info();
        if (finished.last().at(1).toBool() != keepOriCoord)
            return Info();
        return finishedInfo(finished);
    }

    static Triangles manyBoxes(int count)
    {
        Triangles t;
        // Each box is 2 wide and starts 3 after the one before, so a gap of 1 keeps them from
        // being welded together. A box has 12 triangles, which is how the tests turn a number of
        // boxes into a number of faces.
        for (int k = 0; k < count; ++k)
            t += box({float(3 * k), 0, 0}, {float(3 * k) + 2, 1, 1});
        return t;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TrelModelLoader::registerMetaTypes();
    }

    void preparesMesh_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<int>("triangles");
        QTest::addColumn<bool>("closed");
        const Triangles cube = box({0, 0, 0}, {10, 10, 10});
        Triangles open = cube;
        // Corners 9 to 11 are facet 3. Its vertices are still used by neighbours, so 8 vertices
        // stay while 11 triangles are left around a hole.
        open.remove(9, 3);
        // Four facets are added that must all go again, 16 down to 12. A repeat left in would give
        // its edges a third triangle, and the mesh could no longer pass as closed.
        Triangles repeated = cube;
        repeated << cube[0] << cube[1] << cube[2];                          // facet 0 again
        repeated << cube[3] << cube[5] << cube[4];                          // facet 1 reversed
        repeated << cube[6] << cube[6] << cube[7];                          // degenerate
        // The two corners differ by no more than 1e-7, below the welding distance, so the facet
        // turns degenerate once the vertices are merged.
        repeated << cube[6] << cube[7] + QVector3D(0, 0, 1e-7f) << cube[7]; // sliver edge
        QTest::newRow("binary cube of separate facets") << binaryStl(cube) << 8 << 12 << true;
        QTest::newRow("ascii cube of separate facets") << asciiStl(cube) << 8 << 12 << true;
        QTest::newRow("cube without one facet") << binaryStl(open) << 8 << 11 << false;
        QTest::newRow("repeated, reversed and degenerate facets")
            << binaryStl(repeated) << 8 << 12 << true;
    }

    void preparesMesh()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, vertices);
        QFETCH(int, triangles);
        QFETCH(bool, closed);
        const QString path = write(QStringLiteral("prepared.stl"), bytes);
        TrelModelLoader loader;
        const Info info = load(loader, {path});
        QCOMPARE(info._instanceItems.size(), 1);
        const TrelModelLoader::InstanceItem &item = info._instanceItems.first();
        QCOMPARE(item._name, path);
        QVERIFY(item._loaded);
        QCOMPARE(item._closed, closed);
        QVERIFY(item._message.isEmpty());
        TrelModelData *mesh = meshOf(item);
        QVERIFY(mesh);
        QCOMPARE(mesh->getVertexArray()->size(), vertices);
        // Normals, colours and picks are kept per corner, not per vertex: 12 triangles give 36
        // entries over 8 vertices.
        const qsizetype corners = 3 * triangles;
        QCOMPARE(mesh->getIndexArray()->size(), corners);
        QCOMPARE(mesh->getNormalArray()->size(), corners);
        QCOMPARE(mesh->getColorArray()->size(), corners);
        QCOMPARE(mesh->getPickedFaceArray()->size(), corners);
        QVERIFY(std::all_of(mesh->getPickedFaceArray()->cbegin(),
                            mesh->getPickedFaceArray()->cend(),
                            [](const QVector2D &picked) { return picked == QVector2D(0, 0); }));
        // One half edge per corner also holds for the open cube, 33 for 11 triangles, so its
        // border gets no extra ones.
        QCOMPARE(qsizetype(mesh->getHalfEdgeArray()->size()), corners);
        QCOMPARE(qsizetype(mesh->getFaceArray()->size()), qsizetype(triangles));
        // The first colour component carries the triangle's number over 255: the last of 12 starts
        // at corner 33 and holds 11/255.
        QCOMPARE(mesh->getColorArray()->at(3 * (triangles - 1)),
                 QVector4D(float(triangles - 1) / 255.0f, 0, 0, 1));
        QCOMPARE(mesh->getValueUnit(), QStringLiteral("millimeter"));
        QCOMPARE(item._instance->getValueUnit(), QStringLiteral("millimeter"));
        // The cube's outward normals survive the weld: its bottom faces down.
        QCOMPARE(mesh->getNormalArray()->at(0), QVector3D(0, 0, -1));
        // Every corner carries its triangle's normal, whether the list was made anew or
        // written over the read corners.
        const QList<QVector3D> &at = *mesh->getVertexArray();
        const QList<unsigned> &index = *mesh->getIndexArray();
        for (qsizetype c = 0; c < corners; ++c) {
            // First corner of the triangle c belongs to; corner 7 gives 6.
            const qsizetype t = c - c % 3;
            QCOMPARE(mesh->getNormalArray()->at(c),
                     trelTriangleNormal(at[index[t]], at[index[t + 1]], at[index[t + 2]]));
        }
    }

    void weldsWithinTolerance_data()
    {
        QTest::addColumn<float>("offset");
        QTest::addColumn<int>("vertices");
        // The two rows bracket the welding distance, which lies between 5e-6 and 2e-5.
        QTest::newRow("5e-6 apart: one vertex") << 5e-6f << 4;
        QTest::newRow("2e-5 apart: two vertices") << 2e-5f << 5;
    }

    void weldsWithinTolerance()
    {
        QFETCH(float, offset);
        QFETCH(int, vertices);
        const QVector3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(0, 0, 1);
        // The last facet uses a copy of a moved by offset. Unmerged, that copy is a fifth vertex
        // and its edges to c and d have no partner, so the solid stays open.
        const Triangles tetra{a, c, b, a, b, d, b, c, d, c, a + QVector3D(offset, 0, 0), d};
        TrelModelLoader loader;
        const Info info = load(loader, {write(QStringLiteral("weld.stl"), binaryStl(tetra))});
        QVERIFY(meshOf(info._instanceItems.value(0)));
        QCOMPARE(meshOf(info._instanceItems.first())->getVertexArray()->size(), vertices);
        QCOMPARE(info._instanceItems.first()._closed, vertices == 4);
    }

    void standsOnTheTrayCentre()
    {
        TrelModelLoader loader;
        const Info info
            = load(loader, {TrelTest::dataPath(QStringLiteral("modelio/box_10x20x20_ascii.stl"))});
        const TrelModelLoader::InstanceItem &item = info._instanceItems.value(0);
        TrelModelData *mesh = meshOf(item);
        QVERIFY(mesh);
        QVERIFY(item._closed);
        // Without keepOriCoord the mesh is centred on the origin in all three axes, and the
        // instance is then lifted by half the height, 10, which brings its lowest point to 0.
        QCOMPARE(boxOf(*mesh->getVertexArray()), TrelBoundingBoxf(-5, -10, -10, 5, 10, 10));
        QCOMPARE(item._instance->getPosition(), QVector3D(0, 0, 10));
        QCOMPARE(item._instance->getBoundingBox().zMin(), 0.0f);
    }

    void keepsCoordinatesAsAGroup()
    {
        const QString low = write(QStringLiteral("low.stl"), binaryStl(box({1, 2, 3}, {4, 5, 6})));
        const QString high
            = write(QStringLiteral("high.stl"), asciiStl(box({-4, 0, 7}, {0, 1, 9})));
        TrelModelLoader loader;
        // The higher file comes first, so the shift cannot be taken from the first mesh. The
        // group's lowest z is 3: low goes from 3 to 6 down to 0 to 3, and high from 7 to 9 down to
        // 4 to 6. The gap of 1 between them is kept, and x and y stay.
        const Info info = load(loader, {high, low}, true);
        QCOMPARE(info._instanceItems.size(), 2);
        TrelModelData *highMesh = meshOf(info._instanceItems.at(0));
        TrelModelData *lowMesh = meshOf(info._instanceItems.at(1));
        QVERIFY(highMesh && lowMesh);
        QCOMPARE(boxOf(*lowMesh->getVertexArray()), TrelBoundingBoxf(1, 2, 0, 4, 5, 3));
        QCOMPARE(boxOf(*highMesh->getVertexArray()), TrelBoundingBoxf(-4, 0, 4, 0, 1, 6));
        QCOMPARE(lowMesh->getBoundBox(), TrelBoundingBoxf(1, 2, 0, 4, 5, 3));
        // The shift is in the vertices already; a position other than zero would move the models
        // again.
        for (const TrelModelLoader::InstanceItem &item : info._instanceItems)
            QCOMPARE(item._instance->getPosition(), QVector3D(0, 0, 0));
    }

    void oneRecordPerPathInOrder()
    {
        const QString good
            = write(QStringLiteral("good.stl"), binaryStl(box({0, 0, 0}, {1, 1, 1})));
        const QString other = write(QStringLiteral("jaw.ply"), "v 0 0 0\n");
        // Twelve facets take 84 + 12 * 50 = 684 bytes in binary STL, so at 300 the file is shorter
        // than its own facet count asks for.
        const QString broken
            = write(QStringLiteral("broken.stl"), binaryStl(box({0, 0, 0}, {1, 1, 1})).left(300));
        // One facet has two equal corners and the other three, so nothing is left once degenerate
        // facets are removed.
        const QString flat
            = write(QStringLiteral("flat.stl"),
                    binaryStl({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}));
        const QString missing = m_dir.filePath(QStringLiteral("missing.stl"));
        const QString tetra = TrelTest::dataPath(QStringLiteral("modelio/tetra_binary.stl"));
        const QStringList paths{good, other, broken, flat, missing, tetra};

        RecordingProgress progress;
        TrelModelLoader loader;
        loader.setProgressHandler(&progress);
        const Info info = load(loader, paths);
        QCOMPARE(info._instanceItems.size(), paths.size());
        const QList<bool> loaded{true, false, false, false, false, true};
        const QStringList why{QString(),
                              QStringLiteral("is not a model file of a known type"),
                              QStringLiteral("but the file has 300 bytes"),
                              QStringLiteral("holds no triangles once degenerate"),
                              QStringLiteral("cannot be opened"),
                              QString()};
        for (int k = 0; k < paths.size(); ++k) {
            const TrelModelLoader::InstanceItem &item = info._instanceItems.at(k);
            QCOMPARE(item._name, paths.at(k));
            QCOMPARE(item._loaded, loaded.at(k));
            QCOMPARE(bool(item._instance), loaded.at(k));
            QCOMPARE(item._closed, loaded.at(k));
            if (!loaded.at(k)) {
                QVERIFY2(item._message.startsWith(QStringLiteral("Loading Error:") + paths.at(k)),
                         qPrintable(item._message));
                QVERIFY2(item._message.contains(why.at(k)), qPrintable(item._message));
            }
        }
        // Three stages are counted for each of the six files, 18 in all, and the files that fail
        // must not keep the progress from reaching 1.
        QCOMPARE(progress.stageCount, 3 * int(paths.size()));
        QVERIFY(progress.isRising());
        QCOMPARE(progress.fractions.last(), 1.0f);
        QVERIFY(progress.fractions.first() >= 0.0f);
        QCOMPARE(progress.captions.count(QStringLiteral("Loading")), progress.captions.size());
    }

    void oneFileReportsItsThreeStages()
    {
        RecordingProgress progress;
        QList<int> stages;
        // Runs inside the report, so it notes the stage that report belongs to. The list must come
        // out sorted, as no stage may be entered again after a later one.
        progress.onUpdate = [&](float) { stages.append(progress.stage); };
        TrelModelLoader loader;
        loader.setProgressHandler(&progress);
        const Info info
            = load(loader, {write(QStringLiteral("alone.stl"), binaryStl(manyBoxes(20)))});
        QCOMPARE(info._instanceItems.size(), 1);
        QVERIFY(info._instanceItems.first()._loaded);
        QCOMPARE(progress.stageCount, 3);
        QVERIFY(stages.contains(1) && stages.contains(2) && stages.contains(3));
        QVERIFY(std::is_sorted(stages.cbegin(), stages.cend()));
        QVERIFY(progress.isRising());
    }

    void cancelEndsTheJob_data()
    {
        QTest::addColumn<int>("stage");
        QTest::newRow("while reading") << 1;
        QTest::newRow("while welding") << 2;
        QTest::newRow("while building the topology") << 3;
    }

    void cancelEndsTheJob()
    {
        QFETCH(int, stage);
        const QStringList paths{write(QStringLiteral("part.stl"), binaryStl(manyBoxes(30)))};

        RecordingProgress progress;
        TrelModelLoader loader;
        // Cancels from inside a report of the chosen stage, while the job is in the middle of its
        // work.
        progress.onUpdate = [&](float) {
            if (progress.stage == stage)
                loader.cancel();
        };
        loader.setProgressHandler(&progress);
        QSignalSpy finished(&loader, &TrelModelLoader::loadModelFinished);
        QSignalSpy canceled(&loader, &TrelModelLoader::taskCanceled);
        loader.loadModels(paths, false);
        QCOMPARE(canceled.size(), 1);
        QCOMPARE(finished.size(), 0);
        // With one file a stage is a third of the way: cancelled in stage 2, the progress must
        // stop short of 2/3, so the stage was not run to its end first.
        QVERIFY(progress.fractions.last() < float(stage) / 3.0f);

        // The next job starts clean on the same loader.
        progress.onUpdate = nullptr;
        loader.loadModels(paths, false);
        QCOMPARE(canceled.size(), 1);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finishedInfo(finished)._instanceItems.size(), 1);
    }

    // Several files are loaded side by side; a cancel at any report, even the last one,
    // ends the job with the one cancel signal, and the next job starts clean.
    void cancelWhileFilesLoadSideBySide_data()
    {
        // A positive number counts reports from the start; -1 stands for the report that reaches
        // 1.
        QTest::addColumn<int>("report");
        QTest::newRow("at the first report") << 1;
        QTest::newRow("at the last report") << -1;
    }

    void cancelWhileFilesLoadSideBySide()
    {
        QFETCH(int, report);
        QStringList paths;
        // The four files have 2400, 4800, 7200 and 9600 triangles, so a record filed under the
        // wrong path shows in its face count.
        for (int k = 0; k < 4; ++k)
            paths << write(QStringLiteral("side%1.stl").arg(k),
                           binaryStl(manyBoxes(200 * (k + 1))));

        RecordingProgress progress;
        TrelModelLoader loader;
        progress.onUpdate = [&](float fraction) {
            if ((report > 0 && progress.fractions.size() == report)
                || (report < 0 && fraction >= 1.0f))
                loader.cancel();
        };
        loader.setProgressHandler(&progress);
        QSignalSpy finished(&loader, &TrelModelLoader::loadModelFinished);
        QSignalSpy canceled(&loader, &TrelModelLoader::taskCanceled);
        QSignalSpy failed(&loader, &TrelModelLoader::loadedFailed);
        loader.loadModels(paths, false);
        QCOMPARE(canceled.size(), 1);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(failed.size(), 0);

        progress.onUpdate = nullptr;
        loader.loadModels(paths, false);
        QCOMPARE(canceled.size(), 1);
        QCOMPARE(finished.size(), 1);
        const Info info = finishedInfo(finished);
        QCOMPARE(info._instanceItems.size(), paths.size());
        for (int k = 0; k < paths.size(); ++k) {
            QCOMPARE(info._instanceItems.at(k)._name, paths.at(k));
            QCOMPARE(qsizetype(meshOf(info._instanceItems.at(k))->getFaceArray()->size()),
                     qsizetype(12 * 200 * (k + 1)));
        }
    }

    // The first loader is held inside its first report, cancelled there, and let go only after a
    // second loader has finished a whole job. A cancel state shared between loaders would stop the
    // second one as well.
    void cancellingOneLoaderLeavesAnotherRunning()
    {
        const QString path = write(QStringLiteral("shared.stl"), binaryStl(manyBoxes(400)));
        TrelModelLoader first;
        RecordingProgress firstProgress;
        QSemaphore firstRunning, firstMayGoOn;
        firstProgress.onUpdate = [&](float) {
            // Waits at the first report only; a second acquire would find nothing released and
            // hang the job.
            if (firstProgress.fractions.size() == 1) {
                firstRunning.release();
                firstMayGoOn.acquire();
            }
        };
        first.setProgressHandler(&firstProgress);
        // The signals are emitted on the extra thread, but first belongs to this one. A queued
        // delivery would need an event loop that does not run here during the wait, so the
        // connections are direct. The counters are then raised on the extra thread, hence atomic.
        std::atomic<int> firstCanceled{0}, firstFinished{0};
        connect(
            &first, &TrelModelLoader::taskCanceled, &first, [&] { ++firstCanceled; },
            Qt::DirectConnection);
        connect(
            &first, &TrelModelLoader::loadModelFinished, &first, [&] { ++firstFinished; },
            Qt::DirectConnection);

        QThread *thread = QThread::create([&] { first.loadModels({path}, false); });
        thread->start();
        // The time limit turns a loader that reports nothing into a failed test instead of a hang.
        QVERIFY(firstRunning.tryAcquire(1, 10000));
        first.cancel();

        // A second job starts and runs to its end while the first one is cancelled.
        TrelModelLoader second;
        const Info info = load(second, {path});
        QCOMPARE(info._instanceItems.size(), 1);
        QVERIFY(info._instanceItems.first()._loaded);

        // Released before the wait, which would otherwise run into its limit. The thread object is
        // deleted after its run has ended, as Qt does not allow deleting a running QThread.
        firstMayGoOn.release();
        QVERIFY(thread->wait(10000));
        delete thread;
        QCOMPARE(firstCanceled.load(), 1);
        QCOMPARE(firstFinished.load(), 0);
    }

    void deliversRecordsToAnotherThread()
    {
        const QString path
            = write(QStringLiteral("queued.stl"), asciiStl(box({0, 0, 0}, {2, 2, 2})));
        QThread worker;
        // Made without a parent, since Qt does not move an object that has one to another thread.
        // Its deletion is tied to the end of the worker instead.
        auto *loader = new TrelModelLoader;
        loader->moveToThread(&worker);
        connect(&worker, &QThread::finished, loader, &QObject::deleteLater);
        worker.start();

        Info received;
        bool flag = true;
        int calls = 0;
        // The receiver is this, which lives in the test thread, so the record crosses over as a
        // queued event and needs a type Qt can copy. The lambda then writes the local variables on
        // the same thread that reads them.
        connect(loader, &TrelModelLoader::loadModelFinished, this,
                [&](const Info &info, bool keep) {
                    received = info;
                    flag = keep;
                    ++calls;
                });
        // Looked up by name at run time and run by the worker's event loop, not here. QTRY_COMPARE
        // then keeps this thread's events going until the answer arrives or its time is up.
        QMetaObject::invokeMethod(loader, "loadModels", Qt::QueuedConnection,
                                  Q_ARG(QStringList, QStringList{path}), Q_ARG(bool, false));
        QTRY_COMPARE(calls, 1);
        QCOMPARE(flag, false);
        QCOMPARE(received._instanceItems.size(), 1);
        QVERIFY(received._instanceItems.first()._closed);
        QVERIFY(QMetaType::fromName("TrelModelLoader::ModelInfo").isValid());
        QVERIFY(QMetaType::fromName("TrelModelLoader::SceneInfo").isValid());
        worker.quit();
        QVERIFY(worker.wait(10000));
    }

    void synchronousOperations()
    {
        const QString good
            = write(QStringLiteral("sync.stl"), binaryStl(box({0, 0, 4}, {2, 2, 6})));
        const QString broken
            = write(QStringLiteral("sync-broken.stl"), QByteArray("solid\nfacet normal"));
        TrelModelLoader loader;

        // Welded and centred like a loaded file: z from 4 to 6 becomes -1 to 1.
        const QSharedPointer<TrelModelData> mesh = loader.GetModelFromFile(good);
        QVERIFY(mesh);
        QCOMPARE(mesh->getVertexArray()->size(), 8);
        QCOMPARE(boxOf(*mesh->getVertexArray()), TrelBoundingBoxf(-1, -1, -1, 1, 1, 1));
        QCOMPARE(qsizetype(mesh->getFaceArray()->size()), qsizetype(12));
        // An unknown type gives a null pointer, while a broken file of a known type throws and
        // leaves its reason in lastError().
        QVERIFY(!loader.GetModelFromFile(m_dir.filePath(QStringLiteral("jaw.ply"))));
        QVERIFY_THROWS_EXCEPTION(BaseImporter::ImportStatus, loader.GetModelFromFile(broken));
        QVERIFY(loader.lastError().contains(QStringLiteral("the text ends inside facet index 0")));

        TrelModelData target;
        QString path = broken;
        QVERIFY(!loader.loadOneModel(path, &target));
        // A failed call leaves the target without vertices, and the same target then takes the
        // good file.
        QVERIFY(!target.getVertexArray());
        path = good;
        QVERIFY(loader.loadOneModel(path, &target));
        QCOMPARE(target.getVertexArray()->size(), 8);
        QCOMPARE(target.getIndexArray()->size(), 36);
        // loadOneModel gives welded vertices and indices but no normals, unlike the full
        // preparation behind loadModels.
        QVERIFY(!target.getNormalArray());

        QSignalSpy finished(&loader, &TrelModelLoader::loadModelFinished);
        auto instance = QSharedPointer<TrelModelInstance>::create();
        loader.LoadInstance(instance);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).toBool(), false);
        const TrelModelLoader::InstanceItem item = finishedInfo(finished)._instanceItems.value(0);
        // The record must hold this very instance, not a copy; as no name was given it comes back
        // as untitled.
        QCOMPARE(item._instance, instance);
        QCOMPARE(item._name, QStringLiteral("untitled"));
        QVERIFY(item._loaded && item._closed);
    }

    // With as many meshes as names each keeps its own, and a single mesh takes the first.
    // Otherwise a name serves two meshes: with two names, mesh 2 of 4, counted from 0, is part 1
    // of the second name.
    void meshOperationNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no names") << QStringList() << 2 << QStringList{"untitled", "untitled"};
        QTest::newRow("one mesh") << QStringList{"a.stl", "b.stl"} << 1 << QStringList{"a.stl"};
        QTest::newRow("a name each")
            << QStringList{"a.stl", "b.stl"} << 2 << QStringList{"a.stl", "b.stl"};
        QTest::newRow("two parts of one")
            << QStringList{"jaw.stl"} << 2 << QStringList{"jaw part 1.stl", "jaw part 2.stl"};
        // A digit run into the name would read as another model: arch_s2 is not arch_s20.
        QTest::newRow("name ending in a digit")
            << QStringList{"arch_s2.stl"} << 2
            << QStringList{"arch_s2 part 1.stl", "arch_s2 part 2.stl"};
        QTest::newRow("parts of two")
            << QStringList{"a.stl", "b.stl"} << 4
            << QStringList{"a part 1.stl", "a part 2.stl", "b part 1.stl", "b part 2.stl"};
        QTest::newRow("name without dot")
            << QStringList{"jaw"} << 2 << QStringList{"jaw part 1", "jaw part 2"};
        // The part goes before the last dot of the file name. A dot in a folder is no suffix, or
        // /lab.v2/jaw would be split inside lab.v2.
        QTest::newRow("dots in the folder and the name")
            << QStringList{"/lab.v2/jaw.final.stl"} << 2
            << QStringList{"/lab.v2/jaw.final part 1.stl", "/lab.v2/jaw.final part 2.stl"};
        QTest::newRow("dot in the folder only")
            << QStringList{"/lab.v2/jaw"} << 2
            << QStringList{"/lab.v2/jaw part 1", "/lab.v2/jaw part 2"};
        // Past the two parts of the last name the numbering starts again, so a name can repeat
        // here.
        QTest::newRow("more meshes than parts")
            << QStringList{"a.stl"} << 3
            << QStringList{"a part 1.stl", "a part 2.stl", "a part 1.stl"};
    }

    void meshOperationNames()
    {
        QFETCH(QStringList, names);
        QFETCH(int, count);
        QFETCH(QStringList, expected);
        QStringList got;
        for (int i = 0; i < count; ++i)
            got << TrelModelLoader::meshOperationName(names, count, i);
        QCOMPARE(got, expected);
    }

    void wrapsMeshOperationResults()
    {
        auto makeMesh = [](const Triangles &t) {
            auto mesh = QSharedPointer<TrelModelData>::create();
            auto indices = QSharedPointer<QList<unsigned int>>::create();
            // Welded by hand: these wrappers do no welding.
            auto vertices = QSharedPointer<QList<QVector3D>>::create();
            for (const QVector3D &v : t) {
                qsizetype k = vertices->indexOf(v);
                if (k < 0) {
                    k = vertices->size();
                    vertices->append(v);
                }
                indices->append(unsigned(k));
            }
            mesh->setVertexArray(vertices);
            mesh->setIndiceArray(indices);
            return mesh;
        };
        Triangles open = box({0, 0, 0}, {30, 5, 5});
        // Taking out the first facet leaves a hole, which the second result has to answer with
        // closed off and its repair flag on.
        open.remove(0, 3);
        TrelModelLoader loader;
        QSignalSpy done(&loader, &TrelModelLoader::BoolOperateModelFinished);
        loader.ModelDataForBoolOperation({makeMesh(box({0, 0, 0}, {30, 5, 5})), makeMesh(open)},
                                         {QStringLiteral("part.stl")}, true);
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().at(1).toBool(), true);
        const Info info = done.first().at(0).value<Info>();
        QCOMPARE(info._instanceItems.size(), 2);
        QCOMPARE(info._instanceItems.at(0)._name, QStringLiteral("part part 1.stl"));
        QCOMPARE(info._instanceItems.at(1)._name, QStringLiteral("part part 2.stl"));
        QVERIFY(info._instanceItems.at(0)._closed);
        QVERIFY(!info._instanceItems.at(1)._closed);
        QVERIFY(!info._instanceItems.at(0)._instance->getNeedRepairTopoFlag());
        QVERIFY(info._instanceItems.at(1)._instance->getNeedRepairTopoFlag());
        QVERIFY(info._instanceItems.at(1)._instance->getrevmoveIntersectFaceFlag());
        QCOMPARE(boxOf(*meshOf(info._instanceItems.at(0))->getVertexArray()),
                 TrelBoundingBoxf(-15, -2.5f, -2.5f, 15, 2.5f, 2.5f));

        // Side by side from x = 0, each both half widths and 20 mm beside the one before;
        // once the running x passes the half width of the build plate (KOVA: 192 mm) a new
        // row starts at the left edge, 20 mm in front of the deepest model of the last row.
        TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
        QCOMPARE(Singleton<TrelPrinterPropertyManager>::getInstance()
                     ->getFirstPrinterPropertyFromDefaultMemory(QStringLiteral("KOVA"))
                     .computeBuildArea()
                     .x(),
                 192.0f);
        QList<QSharedPointer<TrelModelData>> bars;
        for (int k = 0; k < 4; ++k)
            bars << makeMesh(box({0, 0, 0}, {30, 5, 5}));
        const QList<TrelModelInstance *> placed = loader.AdjustModelDataForBoolOperation(
            bars, false, QVector3D(0, 7, 3), {}, true, QQuaternion(), QVector3D(1, 1, 1));
        QCOMPARE(placed.size(), 4);
        // Traced: x is 0, then 0 + 15 + 20 + 15 = 50; the next would be 100, past 96, so a row
        // starts at 15 - 96 + 10 = -71 and its second bar stands at -21. The rows are 5 + 20 = 25
        // apart, so y goes from 7 to -18.
        const float left = 15.0f - 96.0f + 10.0f;
        const QList<float> expectedX{0.0f, 50.0f, left, left + 50.0f};
        const QList<float> expectedY{7.0f, 7.0f, 7.0f - 25.0f, 7.0f - 25.0f};
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(placed.at(k)->getPosition().x(), expectedX.at(k));
            QCOMPARE(placed.at(k)->getPosition().y(), expectedY.at(k));
            // The z of 3 in the given position is not kept: the bars stand with their lowest point
            // at 0.
            QCOMPARE(placed.at(k)->getBoundingBox().zMin(), 0.0f);
            QVERIFY(placed.at(k)->getBoolResultFlag());
            QCOMPARE(placed.at(k)->getName(), QStringLiteral("untitled"));
        }
        QCOMPARE(done.size(), 2);
    }
};

TREL_TEST_GUILESS_MAIN(tst_ModelLoader)
#include "tst_modelloader.moc"
