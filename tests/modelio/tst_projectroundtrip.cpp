/*
 * Writes scenes with TrelSceneExporter, reads them back with TrelModelLoader and compares the
 * result with what went in; other projects are made by hand to see how the loader ends on bad,
 * missing, cut or canceled input. The slots load through load(), which turns the loader's signals
 * into counts and a copied scene. Supports travel through a bridge that has to be installed before
 * the export and stay installed until the load is over. The slots share one temporary folder and
 * nothing else, so they use different file names.
 */
#include "ModelioTestSupport.h"
#include "ProjectTestSupport.h"
#include "ProjectXmlFixture.h"
#include "TrelTestMain.h"

#include "modelio/TrelModelLoader.h"
#include "modelio/TrelSceneExporter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

using namespace ProjectTest;
using LoadedScene = TrelModelLoader::SceneInfo;

namespace {

// Gives null for an instance with no child, with several, or with one that is not a TrelModelData.
// The pointer is borrowed from the instance and is good while the instance keeps its child.
TrelModelData *meshOf(const TrelModelInstance &instance)
{
    return instance.getNumChildren() == 1
               ? dynamic_cast<TrelModelData *>(instance.getChild(0).data())
               : nullptr;
}

// The mesh as corner positions, triangle by triangle: vertex order may change when the
// loader welds, the triangles and their corners do not.
QList<QVector3D> cornersOf(const TrelModelData &mesh)
{
    // One entry per index, so 12 triangles give 36 corners whether or not they share vertices. The
    // order of the triangles and of the corners within them still counts when two lists are
    // compared.
    QList<QVector3D> corners;
    for (unsigned int i : *mesh.getIndexArray())
        corners.append(mesh.getVertexArray()->at(i));
    return corners;
}

// The vector limit is wider because the length gathers the error of three components: 1e-5 in x, y
// and z makes about 1.7e-5. q and -q are the same rotation but count as different here, so the
// sign has to survive the file too.
bool nearlyEqual(const QQuaternion &a, const QQuaternion &b)
{
    // Six significant digits per component.
    return std::fabs(a.scalar() - b.scalar()) < 1e-5f && (a.vector() - b.vector()).length() < 2e-5f;
}

// Removes the installed bridge when the test ends, whatever happens.
struct InstalledBridge
{
    explicit InstalledBridge(TrelProjectSupportBridge *bridge)
    {
        TrelProjectSupportBridge::install(bridge);
    }
    // A failing QVERIFY or QCOMPARE leaves the slot by a plain return, which skips statements at
    // its end but still runs destructors. The bridge itself is not deleted; it belongs to the
    // test.
    ~InstalledBridge() { TrelProjectSupportBridge::install(nullptr); }
};

} // namespace

class tst_ProjectRoundTrip : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files written by one slot are still there for the next.
    // The folder and its content go with the object.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // WriteOnly empties an existing file first, so a data row that reuses a name leaves nothing of
    // the row before. The file is closed on return, which puts all bytes on disk before a loader
    // opens it.
    void writeFile(const QString &file, const QByteArray &bytes)
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
    }

    // Loads the project; the spies tell what the loader reported.
    struct Load
    {
        // Counts rather than flags, so a signal sent twice fails a comparison with 1.
        int finished = 0;
        int failed = 0;
        int canceled = 0;
        // Stays as constructed unless loadSceneFinished came; check finished before reading it.
        LoadedScene scene;
    };

    Load load(TrelModelLoader &loader, const QString &file)
    {
        // The spies must be connected before loadScene, since they record nothing that was emitted
        // earlier.
        QSignalSpy finished(&loader, &TrelModelLoader::loadSceneFinished);
        QSignalSpy failed(&loader, &TrelModelLoader::loadedFailed);
        QSignalSpy canceled(&loader, &TrelModelLoader::taskCanceled);
        QSignalSpy models(&loader, &TrelModelLoader::loadModelFinished);
        loader.loadScene(file);
        Load result;
        // Read straight after loadScene returns, without waiting: the loader has to report its
        // outcome before it returns.
        result.finished = int(finished.size());
        result.failed = int(failed.size());
        result.canceled = int(canceled.size());
        // first() needs a non-empty spy, and a failed or canceled load leaves this one empty.
        if (!finished.isEmpty())
            result.scene = finished.first().first().value<LoadedScene>();
        if (!models.isEmpty())
            qWarning("a project load reported models");
        return result;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The spies keep signal arguments as QVariants, which needs the meta types known before
        // the first load.
        TrelModelLoader::registerMetaTypes();
        TrelDB::registerMetaTypes();
    }

    // A scene of several models goes to a file and comes back as it was.
    void sceneComesBackAsItWas()
    {
        // Declared before the guard, the loader and the loaded scene, so it is destroyed after all
        // of them.
        FakeSupportBridge bridge;
        InstalledBridge installed(&bridge);

        // Sizes such as 8.5 and 0.125 are exact in binary and short in decimal. They come back
        // from text unchanged, which lets the corners be compared without a tolerance.
        const auto jaw = boxMesh({-10, -5, 0}, {10, 5, 8.5f});
        const auto inch = boxMesh({0, 0, 0}, {0.5f, 0.25f, 0.125f});
        const auto crown = boxMesh({-2, -2, 0}, {2, 2, 6});
        // Left and right share the jaw mesh, so four models use three meshes. All four positions
        // differ because the check after the load finds a model by its position.
        auto left = instanceOf(jaw, {-20, 5, 0});
        left->setAttitude(QQuaternion::fromAxisAndAngle(0, 0, 1, 30));
        auto right = instanceOf(jaw, {20, -5.25f, 0});
        auto small = instanceOf(inch, {0, 30, 0}, "inch");
        // The scale turns inches into millimetres: the box 0.5 wide becomes 12.7 wide. Unit, scale
        // and mesh are compared separately later, so the loader may not work the scale into the
        // vertices.
        small->setScale({25.4f, 25.4f, 25.4f});
        // Two flags in one value, so a file that keeps a single axis is noticed.
        small->setMirrorFlag(TrelModelInstance::MIRROR_X | TrelModelInstance::MIRROR_Y);
        auto tooth = instanceOf(crown, {0, -30, 4});
        // Turned about all three axes, which gives components that are not short decimals; this is
        // why attitudes are compared by nearlyEqual.
        tooth->setAttitude(QQuaternion::fromEulerAngles(12.5f, -40, 3));

        // The jaw on the left and the tooth stand on supports; the tooth's are joined and
        // stand on a base.
        TrelSupportChains leftSupports;
        appendFootSupport(leftSupports, {-20, 5, 4}, 0);
        TrelSupportChains toothSupports;
        // The second support starts at node 5, after nodes 0 to 4 of the first. The connection
        // appended after both is therefore node 10 and the base node 11, the numbers used below.
        // Adding a node in between shifts them all.
        appendFootSupport(toothSupports, {-1, -30, 3}, 0);
        appendFootSupport(toothSupports, {1, -30, 3.5f}, 5, Node::SHAPE_PLAIN);
        Node connection
            = node(Node::CONNECTION, {-1, -30, 2}, 0.3f, {1, -30, 2}, 0.3f, {1, 0, 0}, 2.0f, 10);
        // The link is kept from both sides: the connection names nodes 3 and 8, and these name
        // node 10. Nodes 3 and 8 hold the same place in their supports, as 5 + 3 = 8.
        connection.connectionEnds = {3, 8};
        toothSupports.nodes.append(connection);
        toothSupports.nodes[3].connections = {10};
        toothSupports.nodes[8].connections = {10};
        toothSupports.pieceNodes.append(10);
        Node base = node(Node::BASE, {}, 1.0f, {}, -1.0f, {}, 0.5f, -1);
        base.baseKind = 2;
        // The two points lie below the two supports, at x -1 and 1.
        base.points = {{-1, -30, 0}, {1, -30, 0}};
        toothSupports.nodes.append(base);
        toothSupports.pieceNodes.append(11);
        // Keyed by the address of the instance. The lookup after the load uses the same addresses,
        // so left and tooth must live until the end of the test.
        bridge.chains.insert(left.data(), leftSupports);
        bridge.chains.insert(tooth.data(), toothSupports);

        TrelDB::TrelSceneWriteInfo info;
        info._sceneName = path("case 12.tprj");
        // The two jaws are deliberately not neighbours in the list: sharing their mesh must not
        // depend on their being saved one after the other.
        info._instanceList
            = {record(left, "/cases/jaw.stl", true), record(small, "/cases/inch.stl", true),
               record(right, "/cases/jaw.stl"), record(tooth, "/cases/crown.obj", true)};
        // Entries 0 and 3 are left and tooth, the two with chains in the bridge. A null pointer is
        // enough to make the list non-empty, as the chains themselves come from the bridge.
        for (int k : {0, 3})
            info._instanceList[k]._supportInstanceList->append(
                QSharedPointer<TrelSupportInstance>());

        TrelPrinterProperty printer;
        printer.printerType.type = "CREST";
        printer.printerType.width = 2560;
        printer.printerType.height = 1620;
        printer.printerType.z = 160;
        printer.printerType.pixel_size = 34.4f;
        printer.ip = "192.168.0.7";
        printer.sn = "CR-77";
        printer.alias = "Front";
        Profile profile;
        profile.name = "Model";
        profile.material = "Grey";
        profile.application = "Dental";
        profile.modelType = "Crown,Model";
        profile.logoPath = "grey.png";
        profile.visiable = true;
        // Related fields get different values, such as exposure 2200 and exposure_bottom 25000, so
        // that swapping them on the way out or in shows up.
        profile.slice.thickness = 0.1;
        profile.slice.bottom_layers = 4;
        profile.slice.transition_layers = 6;
        profile.slice.exposure = 2200;
        profile.slice.exposure_bottom = 25000;
        profile.slice.cooldown = 500;
        profile.slice.cooldown_bottom = 1500;
        profile.slice.speed = 65;
        profile.slice.speed_bottom = 45;
        profile.slice.height = 5;
        profile.slice.height_bottom = 7.5f;
        profile.slice.anti_aliasing_level = 2;
        profile.slice.anti_aliasing_grey_level = 1;
        profile.slice.blur = 5;
        profile.slice.check_blur = 1;
        profile.slice.led_power = 90;
        // In and out differ in sign alone, 0.05 against -0.05, which catches a lost minus as well
        // as a swapped pair.
        profile.slice.shrink_in = 0.05;
        profile.slice.shrink_out = -0.05;
        profile.slice.shrink_in_bottom = 0.1;
        profile.slice.shrink_out_bottom = -0.1;
        profile.slice.offset_x = 1.002f;
        profile.slice.offset_y = 0.998f;
        profile.slice.offset_z = 1.0f;
        profile.resin.density = 1.125f;
        profile.resin.price = 120.5f;
        profile.resin.currency = "CNY";

        TrelSceneExporter exporter;
        // Printer, profile, model type and manufacturer are not part of the write info, so they
        // have to be set before write().
        exporter.setPrinterProperty(printer);
        exporter.setProfile(profile);
        exporter.setModelTypeName("Crown");
        exporter.setManufacturer("Trel Lab");
        const TrelDB::TrelSceneWriteResult written = exporter.write(info, "Saving");
        QVERIFY2(written.isWritten(), qPrintable(written.message));
        // One call each for left and tooth; the models with an empty support list must not be
        // asked for.
        QCOMPARE(bridge.chainCalls, 2);

        TrelModelLoader loader;
        ModelioTest::RecordingProgress progress(2);
        loader.setProgressHandler(&progress);
        const Load loaded = load(loader, info._sceneName);
        QCOMPARE(loaded.finished, 1);
        QCOMPARE(loaded.failed + loaded.canceled, 0);
        QVERIFY(progress.isRising());
        // The handler has to see exactly 1 at the end, not a value just short of it.
        QCOMPARE(progress.fractions.last(), 1.0f);
        const LoadedScene &scene = loaded.scene;
        QCOMPARE(scene._sceneName, info._sceneName);
        // An empty message means the project was read whole; a project that is cut short also
        // finishes, but with a text here.
        QVERIFY(scene._message.isEmpty());
        QCOMPARE(scene._instanceItems.size(), 4);

        for (const TrelDB::TrelModelInstanceWithSupports &original : info._instanceList) {
            const TrelModelInstance &was = *original._instance;
            // Searching by position leaves the order of the loaded models open. The match is
            // exact, so positions need values that text can carry.
            const auto item = std::find_if(
                scene._instanceItems.cbegin(), scene._instanceItems.cend(),
                [&](const auto &i) { return i._instance->getPosition() == was.getPosition(); });
            QVERIFY(item != scene._instanceItems.cend());
            const TrelModelInstance &now = *item->_instance;
            QVERIFY(item->_loaded);
            QVERIFY(item->_closed);
            // The source path of the mesh's first model names every model of it.
            QCOMPARE(item->_name, original._name == "/cases/crown.obj" ? original._name
                                  : original._name == "/cases/inch.stl"
                                      ? original._name
                                      : QString("/cases/jaw.stl"));
            QCOMPARE(now.getValueUnit(), was.getValueUnit());
            QCOMPARE(now.getMirrorFlag(), was.getMirrorFlag());
            QCOMPARE(now.getScale(), was.getScale());
            QVERIFY(nearlyEqual(now.getAttitude(), was.getAttitude()));
            QCOMPARE(cornersOf(*meshOf(now)), cornersOf(*meshOf(was)));
            QVERIFY(meshOf(now)->getHalfEdgeArray());
            // One normal per index, not per vertex: a mesh of 12 triangles has 36 normals even
            // when its corners share welded vertices.
            QCOMPARE(meshOf(now)->getNormalArray()->size(), meshOf(now)->getIndexArray()->size());

            // Gives empty chains for the two models that were never inserted, right and small.
            const TrelSupportChains expected = bridge.chains.value(&was);
            // builtFor and built run in parallel, so the index found in one picks the chains in
            // the other; -1 means the bridge was not asked to build for this model.
            const qsizetype built = bridge.builtFor.indexOf(&now);
            if (expected.nodes.isEmpty()) {
                QCOMPARE(built, qsizetype(-1));
                // Without supports the list pointer itself is null, not a pointer to an empty
                // list.
                QVERIFY(!item->_supportInstanceList);
                continue;
            }
            QVERIFY(built >= 0);
            QVERIFY(sameChains(bridge.built.at(built), expected.nodes));
            QVERIFY(item->_supportInstanceList);
            QVERIFY(item->_supportContainer);
        }
        // One mesh for both jaws.
        QList<TrelModelData *> meshes;
        for (const auto &item : scene._instanceItems)
            meshes.append(meshOf(*item._instance));
        // std::unique drops equal neighbours only, so the pointers are sorted first. Four
        // pointers, two of them equal, leave three.
        std::sort(meshes.begin(), meshes.end());
        QCOMPARE(std::unique(meshes.begin(), meshes.end()) - meshes.begin(), 3);

        // QCOMPARE allows a small relative difference where a field is float or double; whole
        // numbers and strings must match exactly.
        const TrelPrinterProperty &p = scene._printerProperty;
        QCOMPARE(p.printerType.type, printer.printerType.type);
        QCOMPARE(p.printerType.width, printer.printerType.width);
        QCOMPARE(p.printerType.height, printer.printerType.height);
        QCOMPARE(p.printerType.z, printer.printerType.z);
        QCOMPARE(p.printerType.pixel_size, printer.printerType.pixel_size);
        QCOMPARE(p.ip, printer.ip);
        QCOMPARE(p.sn, printer.sn);
        QCOMPARE(p.alias, printer.alias);
        const Profile &r = scene._profile;
        QCOMPARE(r.name, profile.name);
        QCOMPARE(r.material, profile.material);
        QCOMPARE(r.application, profile.application);
        QCOMPARE(r.modelType, profile.modelType);
        QCOMPARE(r.logoPath, profile.logoPath);
        QCOMPARE(r.visiable, profile.visiable);
        const SliceParameter &s = r.slice, &t = profile.slice;
        QCOMPARE(s.thickness, t.thickness);
        QCOMPARE(s.bottom_layers, t.bottom_layers);
        QCOMPARE(s.transition_layers, t.transition_layers);
        QCOMPARE(s.exposure, t.exposure);
        QCOMPARE(s.exposure_bottom, t.exposure_bottom);
        QCOMPARE(s.cooldown, t.cooldown);
        QCOMPARE(s.cooldown_bottom, t.cooldown_bottom);
        QCOMPARE(s.speed, t.speed);
        QCOMPARE(s.speed_bottom, t.speed_bottom);
        QCOMPARE(s.height, t.height);
        QCOMPARE(s.height_bottom, t.height_bottom);
        QCOMPARE(s.anti_aliasing_level, t.anti_aliasing_level);
        QCOMPARE(s.anti_aliasing_grey_level, t.anti_aliasing_grey_level);
        QCOMPARE(s.blur, t.blur);
        QCOMPARE(s.check_blur, t.check_blur);
        QCOMPARE(s.led_power, t.led_power);
        QCOMPARE(s.shrink_in, t.shrink_in);
        QCOMPARE(s.shrink_out, t.shrink_out);
        QCOMPARE(s.shrink_in_bottom, t.shrink_in_bottom);
        QCOMPARE(s.shrink_out_bottom, t.shrink_out_bottom);
        QCOMPARE(s.offset_x, t.offset_x);
        QCOMPARE(s.offset_y, t.offset_y);
        QCOMPARE(s.offset_z, t.offset_z);
        QCOMPARE(r.resin.density, profile.resin.density);
        QCOMPARE(r.resin.price, profile.resin.price);
        QCOMPARE(r.resin.currency, profile.resin.currency);
        QCOMPARE(scene._modelType, QString("Crown"));
        QCOMPARE(scene._manufacturer, QString("Trel Lab"));
    }

    // Also exports with none of the exporter's setters called, and loads without a progress
    // handler.
    void oneMeshThreeModels()
    {
        const auto mesh = boxMesh({0, 0, 0}, {1, 1, 1});
        TrelDB::TrelSceneWriteInfo info;
        info._sceneName = path("three.tprj");
        for (int k = 0; k < 3; ++k)
            info._instanceList.append(record(instanceOf(mesh, {float(5 * k), 0, 0}), "/m.stl"));
        TrelSceneExporter exporter;
        QVERIFY(exporter.write(info, "Saving").isWritten());
        TrelModelLoader loader;
        const Load loaded = load(loader, info._sceneName);
        QCOMPARE(loaded.finished, 1);
        QCOMPARE(loaded.scene._instanceItems.size(), 3);
        // Here models are taken by index: those of one mesh come back in the order they were
        // saved, at x 0, 5 and 10.
        for (int k = 0; k < 3; ++k) {
            const TrelModelLoader::InstanceItem &item = loaded.scene._instanceItems.at(k);
            QCOMPARE(item._name, QString("/m.stl"));
            QVERIFY(item._closed);
            QCOMPARE(item._instance->getPosition().x(), float(5 * k));
            // Compares the child pointers, not the geometry, so three equal copies of the mesh
            // would fail.
            QCOMPARE(item._instance->getChild(0),
                     loaded.scene._instanceItems.first()._instance->getChild(0));
        }
    }

    // Nothing of a project that cannot be opened reaches the scene: one failure signal.
    void unopenableProjects_data()
    {
        // Qt Test runs unopenableProjects once per row. The second column holds just a part of the
        // expected message.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("starts with scene")
            << QByteArray("scene 1\nmodel a.stl\n") << "Loading scene Error:";
        // Begins with the letters a zip archive begins with but is none, so the error has to come
        // from opening the archive.
        QTest::newRow("no zip") << QByteArray("PK not really") << "cannot be opened by QuaZip";
        // Vertex numbers count from 0, so with one vertex 0 is the sole valid one and 7 is out of
        // range.
        QTest::newRow("triangle beyond the vertices") << ProjectXml::archive(ProjectXml::project(
            "<unit>millimeter</unit>", {},
            "<mesh><vertexes><vertex x=\"0\" y=\"0\" z=\"0\"/></vertexes><triangles>"
            "<triangle v1=\"0\" v2=\"0\" v3=\"7\"/></triangles></mesh>"))
                                                      << "names vertex 7 of 1";
        // Corners 0, 1, 1 use one vertex twice and span no area. Dropping that triangle leaves the
        // mesh empty, which has to fail the load rather than give a model without triangles.
        QTest::newRow("only degenerate triangles") << ProjectXml::archive(ProjectXml::project(
            "<unit>millimeter</unit>", {},
            "<mesh><vertexes><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" "
            "z=\"0\"/></vertexes><triangles><triangle v1=\"0\" v2=\"1\" v3=\"1\"/>"
            "</triangles></mesh>")) << "holds no triangles once degenerate";
    }

    void unopenableProjects()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const QString file = path("bad.tprj");
        writeFile(file, bytes);
        TrelModelLoader loader;
        const Load loaded = load(loader, file);
        QCOMPARE(loaded.failed, 1);
        // One outcome per load: a failure must not come with a finished or canceled signal.
        QCOMPARE(loaded.finished + loaded.canceled, 0);
        QVERIFY2(loader.lastError().contains(error), qPrintable(loader.lastError()));
    }

    void missingProject()
    {
        TrelModelLoader loader;
        const Load loaded = load(loader, path("gone.tprj"));
        QCOMPARE(loaded.failed, 1);
        // Compared whole, unlike the messages above, so the path and the two spaces after it are
        // part of what is checked.
        QCOMPARE(loader.lastError(),
                 QString("Loading scene Error:") + path("gone.tprj") + "  cannot be opened.");
    }

    void cancelDuringTheRead()
    {
        // Many vertices make the read long enough to report progress midway. The k % 7 keeps the
        // one triangle from being flat: its corners 0, 1 and 9 are at (0,0), (1,1) and (9,2),
        // which do not lie on a line.
        QByteArray vertices;
        for (int k = 0; k < 3000; ++k)
            vertices += "<vertex x=\"" + QByteArray::number(k) + "\" y=\""
                        + QByteArray::number(k % 7) + "\" z=\"0\"/>";
        const QString file = path("long.tprj");
        writeFile(file, ProjectXml::archive(ProjectXml::project(
                            "<unit>millimeter</unit>", {},
                            "<mesh><vertexes>" + vertices
                                + "</vertexes><triangles><triangle v1=\"0\" v2=\"1\" v3=\"9\"/>"
                                  "</triangles></mesh>")));
        TrelModelLoader loader;
        ModelioTest::RecordingProgress progress(2);
        // Runs inside loadScene, so cancel() arrives while the loader is reading. It may be called
        // again at later updates, yet a single canceled signal is expected.
        progress.onUpdate = [&](float fraction) {
            if (fraction > 0.2f)
                loader.cancel();
        };
        loader.setProgressHandler(&progress);
        const Load loaded = load(loader, file);
        QCOMPARE(loaded.canceled, 1);
        QCOMPARE(loaded.finished + loaded.failed, 0);

        // The next load starts afresh.
        progress.onUpdate = nullptr;
        // Same loader and same file: a cancel request kept from the first load would stop this one
        // too.
        const Load again = load(loader, file);
        QCOMPARE(again.finished, 1);
    }

    void brokenOffProjectSaysSo()
    {
        QByteArray document = ProjectXml::project("<unit>inch</unit><mirror>1</mirror>");
        // Cuts before the first closing object tag, so what stands ahead of it, such as the unit
        // and the mirror flag, is still there to read.
        document.truncate(document.indexOf("</object>"));
        const QString file = path("short.tprj");
        writeFile(file, ProjectXml::archive(document));
        TrelModelLoader loader;
        const Load loaded = load(loader, file);
        // A cut project counts as loaded, with the one model that could be read; the loss is told
        // in _message, not by loadedFailed.
        QCOMPARE(loaded.finished, 1);
        QCOMPARE(loaded.scene._instanceItems.size(), 1);
        QCOMPARE(loaded.scene._instanceItems.first()._instance->getValueUnit(), QString("inch"));
        QVERIFY2(loaded.scene._message.contains("breaks off"), qPrintable(loaded.scene._message));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included at the very
// end, after the class.
TREL_TEST_GUILESS_MAIN(tst_ProjectRoundTrip)
#include "tst_projectroundtrip.moc"
