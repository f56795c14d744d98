/*
 * Exports boxes to binary STL and checks the bytes, the signals and what is left on disk. A test
 * takes a snapshot of its models, which copies the geometry with placement and supports, and hands
 * it to the export thread through runExport or to writeBinarySTL directly. The written file is
 * then cut into 50-byte records and compared with triangles computed separately from the live
 * models. The order counts: expected triangles are taken before a model is changed or released,
 * and files are read after the thread has ended. Tests share one temporary directory and keep
 * apart by file name.
 */
#include "ModelioTestSupport.h"
#include "TrelTestMain.h"

#include "modelio/TrelSTLExport.h"
#include "modelio/TrelSTLImporter.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace ModelioTest;

namespace {

// A welded box: 8 vertices, 12 outward triangles.
QSharedPointer<TrelModelInstance> boxInstance(const QVector3D &lo, const QVector3D &hi)
{
    const Triangles soup = box(lo, hi);
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    for (const QVector3D &v : soup) {
        // Corners are welded by exact comparison. A corner seen before gives its old index, a new
        // one is appended and takes the next, so the 36 corners of the soup become 36 indices into
        // 8 vertices.
        qsizetype k = vertices->indexOf(v);
        if (k < 0) {
            k = vertices->size();
            vertices->append(v);
        }
        indices->append(unsigned(k));
    }
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(vertices);
    mesh->setIndiceArray(indices);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    // The mesh becomes child 0, which is where expectedTriangles and the tests look for it.
    instance->addChild(mesh);
    return instance;
}

// The instance's triangles as the export must write them, corner by corner.
Triangles expectedTriangles(TrelModelInstance &instance)
{
    auto *mesh = dynamic_cast<TrelModelData *>(instance.getChild(0).data());
    QMatrix4x4 m;
    instance.computeLocalToWorldMatrix(m);
    const int flag = instance.getMirrorFlag();
    // Parity of the three mirror bits, true for an odd number of mirrored axes. Flag 3 gives 3 ^ 1
    // ^ 0 = 2, whose low bit is 0, so even; flag 7 gives 7 ^ 3 ^ 1 = 5, low bit 1, so odd.
    const bool odd = ((flag ^ (flag >> 1) ^ (flag >> 2)) & 1) != 0;
    Triangles t;
    const QList<unsigned int> &idx = *mesh->getIndexArray();
    for (qsizetype i = 0; i < idx.size(); i += 3) {
        const QVector3D a = m.map(mesh->getVertexArray()->at(idx[i]));
        const QVector3D b = m.map(mesh->getVertexArray()->at(idx[i + 1]));
        const QVector3D c = m.map(mesh->getVertexArray()->at(idx[i + 2]));
        // An odd number of mirrorings turns a triangle inside out. Swapping the last two corners
        // makes it face outward again, while the first corner stays first.
        t << a << (odd ? c : b) << (odd ? b : c);
    }
    return t;
}

// One triangle as binary STL stores it: 12 bytes of normal, 36 of corners and 2 of attribute, 50
// in total.
struct Record
{
    QVector3D normal;
    QVector3D corner[3];
    quint16 attribute;
};

// Steps through the records after the 80-byte header and the 4-byte count. The stored count is not
// used here, so tests compare it separately. A tail shorter than 50 bytes is left out, and input
// under 134 bytes gives an empty list.
QList<Record> records(const QByteArray &bytes)
{
    QList<Record> out;
    const auto f = [&](qsizetype at) { return qFromLittleEndian<float>(bytes.constData() + at); };
    for (qsizetype at = 84; at + 50 <= bytes.size(); at += 50) {
        Record r;
        r.normal = QVector3D(f(at), f(at + 4), f(at + 8));
        // Corners follow the normal, 12 bytes apart: corner 1 has its x, y and z at offsets 24, 28
        // and 32 of the record.
        for (int k = 0; k < 3; ++k)
            r.corner[k] = QVector3D(f(at + 12 + 12 * k), f(at + 16 + 12 * k), f(at + 20 + 12 * k));
        r.attribute = qFromLittleEndian<quint16>(bytes.constData() + at + 48);
        out.append(r);
    }
    return out;
}

// The tolerance grows with the length of a, since float error does: 1e-4 up to length 1, 0.01 at
// length 100.
bool fuzzyEqual(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() <= 1e-4f * std::max(1.0f, a.length());
}

// Support pieces for a model, by pointer.
class FakeSupports : public TrelSupportMeshSource
{
public:
    QList<TrelExportMesh> supportMeshesOf(const TrelModelInstance *instance) const override
    {
        // Counts the call even when the instance has no pieces. In that case value() gives an
        // empty list, meaning a model without supports.
        ++calls;
        return pieces.value(instance);
    }
    // Keys are plain pointers that own nothing and serve only for the lookup.
    QHash<const TrelModelInstance *, QList<TrelExportMesh>> pieces;
    // Mutable because the overridden method is const.
    mutable int calls = 0;
};

// Takes the piece through snapshot, so the placement of the instance is already worked into its
// vertices. The result is a copy that no longer depends on the instance.
TrelExportMesh pieceOf(TrelModelInstance &instance)
{
    return TrelSTLExport::snapshot({&instance}, nullptr).first().model;
}

} // namespace

class tst_STLExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A file that cannot be opened reads as empty, so a missing file fails the size and content
    // checks instead of needing its own.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs the export thread to its end and returns which signal it gave.
    static QString runExport(TrelSTLExport &exporter, const QList<TrelSTLExport::Item> &items)
    {
        // The spies have to exist before startWith, or a quick export could give its signal
        // unobserved.
        QSignalSpy finished(&exporter, &TrelSTLExport::writeFileFinished);
        QSignalSpy canceled(&exporter, &TrelSTLExport::writeFileCanceled);
        QSignalSpy failed(&exporter, &TrelSTLExport::writeFileFailed);
        exporter.startWith(items);
        if (!exporter.wait(20000))
            return QStringLiteral("timeout");
        // Handles what is still queued for this thread before the signals are counted.
        QCoreApplication::processEvents();
        const int signals_ = int(finished.size() + canceled.size() + failed.size());
        // A run must end in exactly one of the three signals. Another count comes back as text,
        // such as "0 signals" or "2 signals", so the caller's comparison fails and prints it.
        if (signals_ != 1)
            return QStringLiteral("%1 signals").arg(signals_);
        return finished.size()   ? QStringLiteral("finished")
               : canceled.size() ? QStringLiteral("canceled")
                                 : QStringLiteral("failed");
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void writesOneCube()
    {
        auto cube = boxInstance({0, 0, 0}, {10, 10, 10});
        const QString path = m_dir.filePath(QStringLiteral("cube.stl"));
        TrelSTLExport exporter;
        exporter.setFileName(path);
        QCOMPARE(runExport(exporter, TrelSTLExport::snapshot({cube.data()}, nullptr)),
                 QStringLiteral("finished"));
        const QByteArray bytes = contents(path);
        // 84 bytes of header and count plus 12 triangles of 50 bytes make 684.
        QCOMPARE(bytes.size(), 684);
        QCOMPARE(bytes.left(80), QByteArray(80, '\0'));
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 80), 12u);
        QCOMPARE(exporter.lastResult().triangleCount, 12u);
        for (const Record &r : records(bytes))
            QCOMPARE(r.attribute, quint16(0));
    }

    void roundTripGivesTrayTriangles_data()
    {
        QTest::addColumn<int>("mirror");
        QTest::addColumn<float>("scale");
        // The mirror value is a bit set: 1 is x, 3 is x and y, 7 is x, y and z. Rows 1 and 7 need
        // the corner swap, row 3 must do without it.
        QTest::newRow("placed and turned") << 0 << 1.0f;
        QTest::newRow("scaled as from inches") << 0 << 25.4f;
        QTest::newRow("mirrored in x") << 1 << 1.0f;
        QTest::newRow("mirrored in x and y") << 3 << 2.0f;
        QTest::newRow("mirrored in x, y and z") << 7 << 1.0f;
    }

    void roundTripGivesTrayTriangles()
    {
        QFETCH(int, mirror);
        QFETCH(float, scale);
        // The box has unequal sides and lies off centre, and the turn is about a slanted axis, so
        // mixed-up axes or a wrong order of transforms would not cancel out.
        auto model = boxInstance({-1, -2, -3}, {4, 2, 3});
        model->setPosition(QVector3D(12, -7, 3));
        model->setAttitude(QQuaternion::fromAxisAndAngle(QVector3D(1, 2, 3).normalized(), 33.0f));
        model->setScale(QVector3D(scale, scale, scale));
        model->setMirrorFlag(mirror);
        const Triangles expected = expectedTriangles(*model);

        const QString path = m_dir.filePath(QStringLiteral("placed.stl"));
        TrelSTLExport exporter;
        exporter.setFileName(path);
        QCOMPARE(runExport(exporter, TrelSTLExport::snapshot({model.data()}, nullptr)),
                 QStringLiteral("finished"));

        TrelSTLImporter reader;
        const TrelMeshReadResult back = reader.read(path);
        QVERIFY2(back.isLoaded(), qPrintable(back.message));
        // The reader gives one vertex per written corner, 12 * 3 = 36, without welding. That is
        // why position k can be compared directly and the corner order is checked too.
        QCOMPARE(back.mesh.vertices->size(), expected.size());
        for (qsizetype k = 0; k < expected.size(); ++k)
            QVERIFY2(fuzzyEqual(back.mesh.vertices->at(k), expected.at(k)),
                     qPrintable(QString::number(k)));

        // Unit normals by the right-hand rule over the written order, pointing out.
        const QVector3D centre = model->getBoundingBox().center();
        for (const Record &r : records(contents(path))) {
            QVERIFY(qAbs(r.normal.length() - 1.0f) < 1e-5f);
            const QVector3D cross
                = QVector3D::crossProduct(r.corner[1] - r.corner[0], r.corner[2] - r.corner[0]);
            // The normal must agree with the corner order itself, so a swap of corners without a
            // matching normal is noticed.
            QVERIFY(QVector3D::dotProduct(cross.normalized(), r.normal) > 0.9999f);
            const QVector3D middle = (r.corner[0] + r.corner[1] + r.corner[2]) / 3.0f;
            // A box is convex, so an outward normal points away from the centre at the middle of
            // each triangle. This catches the case where normal and order agree but both face
            // inward.
            QVERIFY(QVector3D::dotProduct(r.normal, middle - centre) > 0.0f);
        }
    }

    void modelsFollowedByTheirSupports()
    {
        auto first = boxInstance({0, 0, 0}, {1, 1, 1});
        auto second = boxInstance({5, 0, 0}, {6, 1, 1});
        auto pillar = boxInstance({0, 0, -5}, {0.2f, 0.2f, 0});
        auto foot = boxInstance({0, 0, -6}, {1, 1, -5});
        auto strut = boxInstance({5, 0, -5}, {5.2f, 0.2f, 0});
        pillar->setPosition(QVector3D(0, 0, 100)); // pieces come with their own placement
        FakeSupports supports;
        supports.pieces[first.data()] = {pieceOf(*pillar), pieceOf(*foot)};
        supports.pieces[second.data()] = {pieceOf(*strut)};

        const QString path = m_dir.filePath(QStringLiteral("supported.stl"));
        TrelSTLExport exporter;
        exporter.setFileName(path);
        const auto items = TrelSTLExport::snapshot({first.data(), second.data()}, &supports);
        // The supports are asked for once per model, and that happens in snapshot, before the
        // thread starts. The thread itself works on the copies.
        QCOMPARE(supports.calls, 2);
        QCOMPARE(runExport(exporter, items), QStringLiteral("finished"));
        const QList<Record> written = records(contents(path));
        QCOMPARE(written.size(), 5 * 12);
        QCOMPARE(qFromLittleEndian<quint32>(contents(path).constData() + 80), 60u);
        // A model comes first, then its supports in the order of their list, then the next model.
        const QList<Triangles> order{expectedTriangles(*first), expectedTriangles(*pillar),
                                     expectedTriangles(*foot), expectedTriangles(*second),
                                     expectedTriangles(*strut)};
        for (int piece = 0; piece < 5; ++piece) {
            // Pieces have 12 triangles each, so triangle 3 of piece 2 is record 27, and its corner
            // 1 is entry 10 of that piece's triangle list.
            for (int t = 0; t < 12; ++t) {
                for (int k = 0; k < 3; ++k)
                    QVERIFY(fuzzyEqual(written.at(12 * piece + t).corner[k],
                                       order.at(piece).at(3 * t + k)));
            }
        }
    }

    void startExportsTheSelection()
    {
        TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
        auto left = boxInstance({0, 0, 0}, {1, 1, 1});
        // The two boxes differ in size, so exporting the wrong one would be seen in the corners.
        auto right = boxInstance({0, 0, 0}, {2, 3, 4});
        manager.addInstanceEntry(left);
        manager.addInstanceEntry(right);
        manager.selectInstanceWithClear(right.data());
        QCOMPARE(manager.getSelectedInstance(), QList<TrelModelInstance *>{right.data()});
        // Computed now because the model is released further down.
        const Triangles expected = expectedTriangles(*right);

        const QString path = m_dir.filePath(QStringLiteral("selection.stl"));
        TrelSTLExport exporter;
        exporter.setModelInstanceManager(&manager);
        exporter.setFileName(path);
        QSignalSpy finished(&exporter, &TrelSTLExport::writeFileFinished);
        exporter.start();
        // The copy is taken in start(): removing the model at once changes nothing.
        manager.removeAllInstanceEntryList();
        // Gives up the test's own reference as well, so the export cannot lean on it to keep the
        // mesh alive.
        right.reset();
        QVERIFY(exporter.wait(20000));
        // Runs the event loop until the signal has been counted, so it may arrive after the thread
        // has ended.
        QTRY_COMPARE(finished.size(), 1);
        const QList<Record> written = records(contents(path));
        QCOMPARE(written.size(), 12);
        for (int t = 0; t < 12; ++t) {
            for (int k = 0; k < 3; ++k)
                QVERIFY(fuzzyEqual(written.at(t).corner[k], expected.at(3 * t + k)));
        }
    }

    void degenerateTriangleGetsZeroNormal()
    {
        TrelExportMesh sliver;
        // The first triangle has its corners on one line, so its cross product is zero and cannot
        // be scaled to length 1. The second lies in the xy plane, where (1, 0, 0) x (0, 1, 0)
        // gives (0, 0, 1).
        sliver.vertices = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        sliver.indices = {0, 1, 2, 3, 4, 5};
        const QString path = m_dir.filePath(QStringLiteral("sliver.stl"));
        std::atomic<bool> cancel{false};
        // Calls the writer directly in this thread, with no supports and no progress handler.
        const TrelSTLExport::Result result
            = TrelSTLExport::writeBinarySTL(path, {{sliver, {}}}, nullptr, cancel);
        QCOMPARE(result.status, TrelSTLExport::WorkFinished);
        const QList<Record> written = records(contents(path));
        // The flat triangle is kept as a record, not dropped, so the count still matches the
        // input.
        QCOMPARE(written.size(), 2);
        QCOMPARE(written.at(0).normal, QVector3D(0, 0, 0));
        QCOMPARE(written.at(1).normal, QVector3D(0, 0, 1));
    }

    void writesTheCopyTakenAtStart()
    {
        auto model = boxInstance({0, 0, 0}, {1, 1, 1});
        const auto items = TrelSTLExport::snapshot({model.data()}, nullptr);
        // The scene changes after the copy: a tool moves the vertices in place.
        auto *mesh = dynamic_cast<TrelModelData *>(model->getChild(0).data());
        // Edits the vertex list that the mesh holds instead of setting a new one. A snapshot
        // sharing that list would follow the change and give x from 50 to 51, where the copy gives
        // 0 to 1.
        for (QVector3D &v : *mesh->getVertexArray())
            v += QVector3D(50, 0, 0);
        const QString path = m_dir.filePath(QStringLiteral("copy.stl"));
        TrelSTLExport exporter;
        exporter.setFileName(path);
        QCOMPARE(runExport(exporter, items), QStringLiteral("finished"));
        for (const Record &r : records(contents(path)))
            QVERIFY(r.corner[0].x() <= 1.0f);
    }

    void progressRunsToOne()
    {
        QList<QSharedPointer<TrelModelInstance>> models;
        for (int k = 0; k < 3; ++k)
            models << boxInstance({float(k), 0, 0}, {float(k) + 0.5f, 1, 1});
        FakeSupports supports;
        // Only the number of pieces matters here, so snapshots of the other two models serve as
        // supports.
        supports.pieces[models[1].data()] = {pieceOf(*models[0]), pieceOf(*models[2])};
        RecordingProgress progress;
        TrelSTLExport exporter;
        exporter.setProgressHandler(&progress);
        exporter.setFileName(m_dir.filePath(QStringLiteral("progress.stl")));
        QCOMPARE(runExport(exporter,
                           TrelSTLExport::snapshot(
                               {models[0].data(), models[1].data(), models[2].data()}, &supports)),
                 QStringLiteral("finished"));
        QVERIFY(progress.isRising());
        // After the first of the second model's two supports: stage 2 of 3 at 0.75.
        QVERIFY(std::any_of(progress.fractions.cbegin(), progress.fractions.cend(),
                            [](float f) { return qAbs(f - 7.0f / 12.0f) < 1e-6f; }));
        QCOMPARE(progress.fractions.last(), 1.0f);
        QCOMPARE(progress.captions.count(QStringLiteral("Saving")), progress.captions.size());
    }

    void cancelLeavesNoFileAndKeepsAnOldOne()
    {
        const QString path = m_dir.filePath(QStringLiteral("cancelled.stl"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an earlier export");
        }
        auto model = boxInstance({0, 0, 0}, {1, 1, 1});
        QList<TrelSTLExport::Item> items;
        // With 200 copies the progress passes 0.2 long before the end, so the cancel meets a write
        // with much still to do.
        for (int k = 0; k < 200; ++k)
            items += TrelSTLExport::snapshot({model.data()}, nullptr);
        TrelSTLExport exporter;
        RecordingProgress progress;
        // Cancelling from the progress callback ties it to a point of the write and not to timing.
        progress.onUpdate = [&](float fraction) {
            if (fraction > 0.2f)
                exporter.cancel();
        };
        exporter.setProgressHandler(&progress);
        exporter.setFileName(path);
        QCOMPARE(runExport(exporter, items), QStringLiteral("canceled"));
        // The old content must survive, so a cancelled run may not have touched the target file.
        QCOMPARE(contents(path), QByteArray("an earlier export"));
        // The pattern also finds hidden leftovers whose names begin with that of the target.
        QCOMPARE(QDir(m_dir.path())
                     .entryList({QStringLiteral("cancelled.stl*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("cancelled.stl")});

        // The next run starts with the flag cleared.
        progress.onUpdate = nullptr;
        QCOMPARE(runExport(exporter, items), QStringLiteral("finished"));
        QCOMPARE(contents(path).size(), 84 + 200 * 12 * 50);
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<QString>("reason");
        // The reason is matched as part of the message, with the two leading blanks belonging to
        // it.
        QTest::newRow("folder does not exist")
            << "/nonexistent-folder/x.stl" << true << "  cannot be opened.";
        QTest::newRow("nothing to write") << "empty.stl" << false << "hold no triangles";
    }

    void failuresAreReported()
    {
        QFETCH(QString, path);
        QFETCH(bool, withModel);
        QFETCH(QString, reason);
        // Plain names go into the temporary directory. The absolute path stays as it is, since its
        // folder has to be missing.
        if (!path.startsWith(QLatin1Char('/')))
            path = m_dir.filePath(path);
        auto model = boxInstance({0, 0, 0}, {1, 1, 1});
        TrelSTLExport exporter;
        exporter.setFileName(path);
        // The spies in runExport are gone when it returns, so this one keeps the message for the
        // checks below.
        QSignalSpy failed(&exporter, &TrelSTLExport::writeFileFailed);
        QCOMPARE(runExport(exporter, withModel ? TrelSTLExport::snapshot({model.data()}, nullptr)
                                               : QList<TrelSTLExport::Item>()),
                 QStringLiteral("failed"));
        const QString message = failed.first().first().toString();
        QVERIFY2(message.startsWith(QStringLiteral("Loading Error:") + path), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        // Holds for the empty export too, where the folder is writable: a failed run leaves no
        // empty file.
        QVERIFY(!QFile::exists(path));
    }

#ifdef Q_OS_LINUX
    void writeErrorIsAFailure()
    {
        // A file-size limit makes the writes fail part way, as a full disk would.
        const QString path = m_dir.filePath(QStringLiteral("full.stl"));
        auto model = boxInstance({0, 0, 0}, {1, 1, 1});
        QList<TrelSTLExport::Item> items;
        // 2000 boxes need 84 + 2000 * 600 = 1200084 bytes, far above the limit of 100000 set
        // below.
        for (int k = 0; k < 2000; ++k)
            items += TrelSTLExport::snapshot({model.data()}, nullptr);
        rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write return an error that the exporter can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Lowers the soft limit alone. The hard limit stays, so the old value can be set again
        // without special rights.
        small.rlim_cur = 100000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        std::atomic<bool> cancel{false};
        const TrelSTLExport::Result result
            = TrelSTLExport::writeBinarySTL(path, items, nullptr, cancel);
        // The limit and the handler hold for the whole process, so they are restored before the
        // checks, which leave the function on failure.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(result.status, TrelSTLExport::WorkFailed);
        QVERIFY2(result.message.contains(QStringLiteral("cannot be written at byte offset")),
                 qPrintable(result.message));
        QVERIFY(!QFile::exists(path));
        // Here no earlier file existed, so neither the target nor a partly written temporary file
        // may remain.
        QCOMPARE(
            QDir(m_dir.path()).entryList({QStringLiteral("full.stl*")}, QDir::Files | QDir::Hidden),
            QStringList());
    }
#endif
};

TREL_TEST_GUILESS_MAIN(tst_STLExport)
#include "tst_stlexport.moc"
