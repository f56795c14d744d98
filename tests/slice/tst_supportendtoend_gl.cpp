/*
 * Runs one T-shaped mesh through support generation once per base style and takes the resulting
 * piece list as the yardstick for the later stages. Slice items, exported support meshes and
 * reopened pieces are each compared with its size. The stages share the manager, the model and its
 * mesh, and run in a fixed order: slicing and export read the pieces the worker produced, and the
 * reopen step reads the project file saved just before it. The GL view, worker thread and
 * temporary directory belong to the test object and are reused by both rows.
 */
#include "../support/SupportGenTestMeshes.h"
#include "SupportRunHelpers.h"
#include "TrelGLFixture.h"
#include "TrelTestMain.h"

#include "modelio/TrelDB.h"
#include "modelio/TrelModelLoader.h"
#include "modelio/TrelSTLExport.h"
#include "modelio/TrelSceneExporter.h"
#include "render/TrelSceneNode.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelUIDelegate.h"
#include "scenegraph/TrelGroup.h"
#include "slice/TrelSliceJob.h"
#include "slice/TrelSupportSliceSource.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportProjectBridge.h"
#include "support/TrelSupportTreeData.h"

#include <QFile>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUndoStack>
#include <QtEndian>

#include <algorithm>
#include <atomic>

// A T-shape through the real generation worker and the support manager, then on to the
// slicing job, the STL export and a project save and open: the supports reach all three.
namespace {

using SupportRunTest::Notices;

// Joins two boxes, each given by two opposite corners, into one mesh. The bar's underside is at z
// 10 and the stem fills x 12 to 18, so the arms from x 0 to 12 and 18 to 30 hang free and need
// supports. The checks further down depend on these numbers.
QSharedPointer<TrelModelData> tShape()
{
    // A bar 30 mm long on a stem 6 mm wide standing on the tray.
    const auto bar = SupportGenTest::box({0, 0, 10}, {30, 10, 12});
    const auto stem = SupportGenTest::box({12, 0, 0}, {18, 10, 10});
    QList<QVector3D> vertices = *bar->getVertexArray();
    QList<unsigned int> indices = *bar->getIndexArray();
    // Must be read before the stem's vertices are appended. Stem indices count from 0, so each is
    // raised by the number of bar vertices; a later reading would also count the stem's own and
    // point past the end.
    const unsigned int base = unsigned(vertices.size());
    vertices += *stem->getVertexArray();
    for (unsigned int i : *stem->getIndexArray())
        indices.append(base + i);
    return SceneTestMeshes::makeMesh(vertices, indices);
}

// Collects the start point of each piece and sorts by x, then y, then z, so two lists can be
// compared whatever order their pieces are in. Null pieces and pieces without a tree relation are
// skipped.
QList<QVector3D> sortedStarts(const TrelSupportList &pieces)
{
    QList<QVector3D> points;
    for (const auto &p : pieces) {
        if (p && p->treeRelation())
            points.append(p->treeRelation()->startPoint);
    }
    // The points are taken by value and not const because std::tie needs lvalues, and the const
    // operator[] of QVector3D returns a plain float.
    std::sort(points.begin(), points.end(), [](QVector3D a, QVector3D b) {
        return std::tie(a[0], a[1], a[2]) < std::tie(b[0], b[1], b[2]);
    });
    return points;
}

// Compares by index, so both lists must already be sorted. Points may lie up to 0.001 apart, which
// leaves room for rounding on the way through a file.
bool near(const QList<QVector3D> &a, const QList<QVector3D> &b)
{
    // Also keeps b[i] within range in the loop.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if ((a[i] - b[i]).length() > 1e-3f)
            return false;
    }
    return true;
}

} // namespace

class tst_SupportEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tShapeReachesSliceStlAndProject_data();
    void tShapeReachesSliceStlAndProject();

private:
    TrelGLFixture m_view;
    // Started once and reused by both rows. It has to be stopped before the test object goes,
    // since destroying a running QThread aborts the program.
    QThread m_thread;
    // Deleted with its contents at the end. The file names carry the base style, so the rows don't
    // overwrite each other's output.
    QTemporaryDir m_dir;
};

void tst_SupportEndToEnd::initTestCase()
{
    QVERIFY2(m_view.create(), "no OpenGL: run under xvfb-run");
    QVERIFY(m_dir.isValid());
    // The scene info later travels as a signal argument caught by a QSignalSpy, which needs the
    // type known to Qt's meta-type system.
    TrelModelLoader::registerMetaTypes();
    TrelDB::registerMetaTypes();
    m_thread.start();
}

void tst_SupportEndToEnd::cleanupTestCase()
{
    // quit() only asks the event loop to end; wait() blocks until the thread has finished. Both
    // come before the view is destroyed, because generation is given this thread together with the
    // view's GL context.
    m_thread.quit();
    m_thread.wait();
    m_view.destroy();
}

void tst_SupportEndToEnd::tShapeReachesSliceStlAndProject_data()
{
    // The enum goes through an int column, and QFETCH must name that same type; the test casts it
    // back.
    QTest::addColumn<int>("baseStyle");
    QTest::newRow("Linear base") << int(TrelSupportParam::BASE_LINEAR);
    QTest::newRow("Full base") << int(TrelSupportParam::BASE_FULL);
}

void tst_SupportEndToEnd::tShapeReachesSliceStlAndProject()
{
    QFETCH(int, baseStyle);
    // The parameters are one shared instance that outlives a row, so each row sets all three
    // values itself.
    TrelSupportParam::Instance()->setSupportStyle(TrelSupportParam::SUPPORT_SINGLE, false);
    TrelSupportParam::Instance()->setHasConn(true);
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BaseStyle(baseStyle));

    // Generation: the real worker on its own thread, the manager on this one.
    TrelSupportManager manager;
    QUndoStack stack;
    // Qt accepts an undo limit only while the stack is empty, so it is set before generation
    // pushes its command.
    stack.setUndoLimit(8);
    Notices notices;
    manager.setSupportContainerNode(QSharedPointer<TrelSceneNode>::create());
    manager.setUndoRedoStack(&stack);
    manager.addUIDelegate(&notices);

    auto model = SupportGenTest::instanceOf(tShape());
    model->setValueUnit(QStringLiteral("millimeter"));
    const bool ended
        = SupportRunTest::generate(manager, notices, m_thread, m_view.context(), model);
    QVERIFY2(ended, "the run did not end");
    QCOMPARE(notices.finished, 1);
    // The whole run is a single undo step, however many pieces it made.
    QCOMPARE(stack.count(), 1);
    QVERIFY(manager.checkInstanceSupports(model.data()));
    const QSharedPointer<TrelSupportList> pieces = manager.getSupportsByInstance(model.data());
    QVERIFY(pieces->size() > 4);
    // The base is expected as the last piece for both base styles.
    QCOMPARE(pieces->last()->treeRelation()->type, TrelSupportTreeData::SUPPORT_BASE);

    // Slicing: support columns stand under both arms of the bar, beside the stem.
    QMatrix4x4 toTray;
    model->computeLocalToWorldMatrix(toTray);
    const auto mesh = model->getChild(0).dynamicCast<TrelModelData>();
    QVERIFY(mesh);
    // At 50 micrometres per pixel the screen covers 128 by 72 mm, ample for a model of 30 by 10
    // mm.
    TrelSliceJob job;
    job.printer.printerType.type = QStringLiteral("KOVA");
    job.printer.printerType.width = 2560;
    job.printer.printerType.height = 1440;
    job.printer.printerType.pixel_size = 50.0f;
    job.printer.printerType.z = 150;
    job.profile.slice.thickness = 0.1;
    job.profile.slice.offset_x = job.profile.slice.offset_y = job.profile.slice.offset_z = 1.0f;
    TrelSliceScene scene;
    scene.modelItems << TrelSliceMeshItem::fromTriangles(*mesh->getVertexArray(),
                                                         *mesh->getIndexArray(), toTray);
    // The argument is a z factor; 1.0 leaves the supports at the model's own height.
    scene.supportItems = TrelSupportSliceSource(&manager).sliceSupportItems(1.0f);
    QCOMPARE(scene.supportItems.size(), pieces->size());
    // 12 mm is the top of the bar. At 0.1 mm per layer that makes about 120 layers, hence the
    // check for more than 100 and a valid index 50.
    job.updateSliceHeight(12.0f);
    SliceInfo info;
    job.run(scene, info, nullptr);
    QVERIFY(info.layers.size() > 100);
    bool left = false, right = false, stemSeen = false;
    for (const QPolygonF &polygon : info.layers.at(50)) { // 5 mm up, below the bar
        // Sorted by the centre of the bounding box: the stem is centred on x 15 and its sides are
        // at 12 and 18, so 11 and 19 leave 1 mm to spare. The width test tells the 6 mm stem from
        // a thin column near the middle.
        const double x = polygon.boundingRect().center().x();
        left = left || x < 11;
        right = right || x > 19;
        stemSeen = stemSeen || (x > 14 && x < 16 && polygon.boundingRect().width() > 5);
    }
    QVERIFY2(left && right && stemSeen,
             qPrintable(QString("%1 polygons at 5 mm").arg(info.layers.at(50).size())));

    // STL export: the model's triangles first, then every support piece's.
    const QString stl = m_dir.filePath(QString("tshape-%1.stl").arg(baseStyle));
    const QList<TrelSTLExport::Item> items = TrelSTLExport::snapshot({model.data()}, &manager);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().supports.size(), pieces->size());
    quint32 supportTriangles = 0;
    for (const TrelExportMesh &m : items.first().supports)
        supportTriangles += quint32(m.indices.size() / 3);
    QVERIFY(supportTriangles > 0);
    std::atomic<bool> cancel{false};
    const TrelSTLExport::Result written
        = TrelSTLExport::writeBinarySTL(stl, items, nullptr, cancel);
    QCOMPARE(int(written.status), int(TrelSTLExport::WorkFinished));
    const quint32 modelTriangles = quint32(mesh->getIndexArray()->size() / 3);
    QCOMPARE(written.triangleCount, modelTriangles + supportTriangles);
    QFile file(stl);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Binary STL has an 80-byte header, a 4-byte triangle count and 50 bytes per triangle, so 100
    // triangles take 5084 bytes.
    QCOMPARE(bytes.size(), qsizetype(84 + 50 * written.triangleCount));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 80), written.triangleCount);
    // Reads the z of one corner. A record starts with a 12-byte normal, followed by three corners
    // of 12 bytes with z at offset 8. For triangle 2, corner 0, that is 84 + 100 + 12 + 0 + 8 =
    // 204. Such offsets need not be aligned for a float, which qFromLittleEndian copes with.
    const auto cornerZ = [&](quint32 triangle, int corner) {
        return qFromLittleEndian<float>(bytes.constData() + 84 + 50 * triangle + 12 + 12 * corner
                                        + 8);
    };
    // The split at modelTriangles relies on the model being written first. The small margins
    // absorb float rounding.
    bool modelBelowTop = true, supportUnderBar = false;
    for (quint32 t = 0; t < modelTriangles; ++t)
        modelBelowTop = modelBelowTop && cornerZ(t, 0) >= -1e-4f && cornerZ(t, 0) <= 12.0001f;
    for (quint32 t = modelTriangles; t < written.triangleCount; ++t) {
        // One triangle starting between 1 and 9 mm is enough: that is clear of both the tray and
        // the bar's underside at 10.
        const float z = cornerZ(t, 0);
        supportUnderBar = supportUnderBar || (z > 1.0f && z < 9.0f);
    }
    QVERIFY(modelBelowTop && supportUnderBar);

    // Project: saved from the manager's pieces, opened through the reader, handed back in.
    TrelSupportProjectBridge bridge;
    TrelDB::TrelSceneWriteInfo save;
    save._sceneName = m_dir.filePath(QString("tshape-%1.tprj").arg(baseStyle));
    TrelDB::TrelModelInstanceWithSupports record;
    record._instance = model;
    record._name = QStringLiteral("/cases/tshape.stl");
    record._supportInstanceList = manager.getAllSupports().value(model.data());
    save._instanceList = {record};
    TrelSceneExporter exporter;
    // The exporter is handed the bridge directly, while for loading it is installed globally.
    exporter.setSupportBridge(&bridge);
    const TrelDB::TrelSceneWriteResult saved = exporter.write(save, "Saving");
    QVERIFY2(saved.isWritten(), qPrintable(saved.message));

    TrelProjectSupportBridge::install(&bridge);
    TrelModelLoader loader;
    // Connected before loading. No event loop runs between loadScene and the size check, so the
    // signal must have arrived by the time the call returns.
    QSignalSpy opened(&loader, &TrelModelLoader::loadSceneFinished);
    loader.loadScene(save._sceneName);
    // Uninstalled before the next check, because a failing QCOMPARE returns at once and would
    // leave the global pointer aimed at a destroyed local.
    TrelProjectSupportBridge::install(nullptr);
    QCOMPARE(opened.size(), 1);
    const auto sceneInfo = opened.first().first().value<TrelModelLoader::SceneInfo>();
    QCOMPARE(sceneInfo._instanceItems.size(), 1);
    auto item = sceneInfo._instanceItems.first();
    QVERIFY(item._instance && item._supportInstanceList && item._supportContainer);

    // A fresh manager, so whatever it reports can only come from the reopened file.
    TrelSupportManager reopened;
    reopened.setSupportContainerNode(QSharedPointer<TrelSceneNode>::create());
    reopened.setUndoRedoStack(&stack);
    reopened.onAddSupportToTheInstance(item._instance.data(), item._supportContainer,
                                       item._supportInstanceList);
    QVERIFY(reopened.checkInstanceSupports(item._instance.data()));
    const auto back = reopened.getSupportsByInstance(item._instance.data());
    QCOMPARE(back->size(), pieces->size());
    QVERIFY(near(sortedStarts(*back), sortedStarts(*pieces)));
    QCOMPARE(TrelSupportSliceSource(&reopened).sliceSupportItems(1.0f).size(), pieces->size());
}

TREL_TEST_GUI_MAIN(tst_SupportEndToEnd)
#include "tst_supportendtoend_gl.moc"
