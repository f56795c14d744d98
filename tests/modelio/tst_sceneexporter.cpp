/*
 * Writes small scenes through TrelSceneExporter into a temporary folder, then reads the first
 * archive entry back and checks its XML as text. Tests for canceled and failed writes look at the
 * result, the signals and the bytes on disk instead, and expect the earlier project to be
 * untouched. Most tests start from twoMeshScene and change the one detail they are about;
 * writeAndRead joins the write and the reading back. Every test makes its own exporter, so the
 * folder and the fake support bridge are the state they share. The folder is emptied of files
 * after each test.
 */
#include "ModelioTestSupport.h"
#include "ProjectTestSupport.h"
#include "TrelTestMain.h"

#include "modelio/TrelProjectFormat.h"
#include "modelio/TrelSceneExporter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>

using namespace ProjectTest;
using Result = TrelDB::TrelSceneWriteResult;

namespace {

Profile sampleProfile()
{
    Profile p;
    p.name = "Model Resin";
    p.logoPath = "logo.png";
    p.modelType = "Crown,Bridge";
    p.application = "Dental";
    p.material = "Resin A";
    // The XML attribute has this same spelling, and attributeSets compares it letter by letter.
    p.visiable = true;
    p.slice.thickness = 0.05;
    p.slice.bottom_layers = 5;
    p.slice.exposure = 2500;
    p.slice.cooldown = 1000;
    p.slice.speed = 60.5f;
    p.slice.check_blur = 1;
    p.slice.blur = 3;
    p.slice.shrink_in = 0.1;
    p.slice.shrink_out = -0.25;
    p.slice.shrink_in_bottom = 0.5;
    // Small enough to need an exponent: the file must say "1e-05", where three fixed decimals
    // would give "0.000".
    p.slice.shrink_out_bottom = 1e-5;
    p.slice.offset_x = 1.001f;
    p.slice.offset_y = 0.999f;
    p.slice.offset_z = 1.0f;
    p.slice.transition_layers = 10;
    p.slice.height = 6.0f;
    p.slice.exposure_bottom = 30000;
    p.slice.cooldown_bottom = 2000;
    p.slice.speed_bottom = 40.0f;
    p.slice.height_bottom = 8.0f;
    p.slice.led_power = 80;
    p.slice.anti_aliasing_level = 4;
    p.slice.anti_aliasing_grey_level = 2;
    p.resin.density = 1.1f;
    p.resin.price = 99.95f;
    p.resin.currency = "EUR";
    return p;
}

// Describes a printer whose pixel size, 49.5, must be padded to "49.500" in the file. The width
// and height are whole numbers and are written without decimals.
TrelPrinterProperty samplePrinter()
{
    TrelPrinterProperty printer;
    printer.printerType.type = "KOVA";
    printer.printerType.width = 3840;
    printer.printerType.height = 2400;
    printer.printerType.z = 150;
    printer.printerType.pixel_size = 49.5f;
    // Set to true on purpose: the exporter writes no rotation attribute for the device, and that
    // check would mean little if the value were the default.
    printer.printerType.rotation = true;
    printer.ip = "192.168.1.20";
    printer.sn = "KV-0042";
    printer.alias = "Lab left";
    return printer;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name, which then runs once per row.
class tst_SceneExporter : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Outlives the single tests. Its chains are looked up by the address of an instance, so a test
    // that adds some removes them again before its instance is gone.
    FakeSupportBridge m_bridge;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Builds four instances over two meshes: the jaw at places 0, 2 and 3, the crown at place 1.
    // The jaw's x positions 1, 2 and 3 serve as marks by which a test can see the order of the
    // written objects. The last jaw has another name but the same mesh, so it must join the first
    // jaw's model and not start a third one.
    TrelDB::TrelSceneWriteInfo twoMeshScene(const QString &file)
    {
        const auto jaw = boxMesh({-10, -5, 0}, {10, 5, 8});
        const auto crown = boxMesh({0, 0, 0}, {0.1f, 2, 3});
        TrelDB::TrelSceneWriteInfo info;
        info._sceneName = file;
        // The crown stands between the jaws, so the exporter has to gather records of one mesh
        // that are not neighbours.
        info._instanceList = {record(instanceOf(jaw, {1, 0, 0}), "/models/jaw.stl"),
                              record(instanceOf(crown, {0.1f, 2, 0}), "/models/crown.stl"),
                              record(instanceOf(jaw, {2, 0, 0}), "/models/jaw.stl"),
                              record(instanceOf(jaw, {3, 0, 0}), "/models/other.stl")};
        return info;
    }

    // Returns the XML of the project just written. A failed write is only logged here, because
    // QVERIFY leaves by a plain return, which a function with a return value cannot use; the
    // caller's checks on the XML then show the failure.
    QByteArray writeAndRead(TrelSceneExporter &exporter, const TrelDB::TrelSceneWriteInfo &info)
    {
        const Result result = exporter.write(info, "Saving");
        if (!result.isWritten())
            qWarning() << result.message;
        return firstEntry(info._sceneName).data;
    }

private slots:
    void initTestCase()
    {
        // Every later path is built on this folder. When this check fails, Qt Test does not run
        // the tests.
        QVERIFY(m_dir.isValid());
        // QSignalSpy stores signal arguments as QVariant, and the tests take a Result out of it
        // with value(), so the types must be known before the first spy is made.
        TrelDB::registerMetaTypes();
    }

    // Runs after each test and after each row of a table. Hidden files are removed too, so that a
    // leftover of one row cannot show up as a stray file in the next. Folders stay, so a test that
    // makes one has to remove it.
    void cleanup()
    {
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(path(name));
    }

    // Each mesh once, with every model that shows it, in scene order.
    void meshesAreWrittenOnce()
    {
        TrelSceneExporter exporter;
        ModelioTest::RecordingProgress progress;
        QList<int> stageCounts;
        // Reads the stage count at the moment of each report, since it is back at 0 once the write
        // has ended.
        progress.onUpdate = [&](float) { stageCounts.append(progress.stageCount); };
        exporter.setProgressHandler(&progress);
        const TrelDB::TrelSceneWriteInfo info = twoMeshScene(path("two.tprj"));
        const QByteArray xml = writeAndRead(exporter, info);

        // Each box has 8 vertices and 12 triangles, so two meshes give 16 and 24. Writing the jaw
        // once per instance would give 32 and 48. The four instances remain four objects.
        QCOMPARE(countOf(xml, "model"), 2);
        QCOMPARE(countOf(xml, "mesh"), 2);
        QCOMPARE(countOf(xml, "vertex"), 16);
        QCOMPARE(countOf(xml, "triangle"), 24);
        QCOMPARE(countOf(xml, "object"), 4);
        // Meshes as the scene first shows them, whatever their addresses; the jaw's three
        // models in scene order after its 8 vertices.
        QCOMPARE(attributeOf(xml, "model", "name", 0), QString("/models/jaw.stl"));
        QCOMPARE(attributeOf(xml, "model", "name", 1), QString("/models/crown.stl"));
        // The first three translations must be the jaw's, with x 1, 2 and 3. Written in plain
        // scene order, the crown's 0.1 would come second.
        for (int k = 0; k < 3; ++k)
            QCOMPARE(attributeOf(xml, "translation", "x", k), QString::number(k + 1));
        // all_of is true for an empty list, so the next check needs at least one report to mean
        // anything.
        QVERIFY(!stageCounts.isEmpty());
        QVERIFY(
            std::all_of(stageCounts.cbegin(), stageCounts.cend(), [](int n) { return n == 2; }));
        // The fractions must not fall back during the write, and afterwards the handler must be
        // left with stage and stage count at 0.
        QVERIFY(progress.isRising());
        QCOMPARE(progress.stage, 0);
        QCOMPARE(progress.stageCount, 0);
    }

    // Models as the scene shows them, not as their meshes happen to lie in memory.
    void modelsInSceneOrder()
    {
        // Holding all eight meshes at once gives them eight different addresses.
        QList<QSharedPointer<TrelModelData>> meshes;
        for (int k = 0; k < 8; ++k)
            meshes << boxMesh({0, 0, 0}, {float(k + 1), 1, 1});
        TrelDB::TrelSceneWriteInfo info;
        info._sceneName = path("order.tprj");
        // Lists the meshes in the reverse of the order in which they were made, so model k of the
        // file must be named 7 - k: 7.stl comes first and 0.stl last. The counter has to be
        // signed, as the loop ends when it drops below 0.
        for (int k = int(meshes.size()) - 1; k >= 0; --k)
            info._instanceList << record(instanceOf(meshes[k], {float(k), 0, 0}),
                                         QStringLiteral("/models/%1.stl").arg(k));
        TrelSceneExporter exporter;
        const QByteArray xml = writeAndRead(exporter, info);
        QCOMPARE(countOf(xml, "model"), 8);
        for (int k = 0; k < 8; ++k)
            QCOMPARE(attributeOf(xml, "model", "name", k),
                     QStringLiteral("/models/%1.stl").arg(7 - k));
    }

    // Checks the archive first, then the bytes at the head of the XML, then the nesting of the
    // elements. The child lists are compared as QStringList, so the order of the elements counts
    // as well as their names.
    void elementTree()
    {
        TrelSceneExporter exporter;
        TrelDB::TrelSceneWriteInfo info = twoMeshScene(path("tree.tprj"));
        // The crown gets a support list that exists but is empty, while the jaws have none. That
        // difference decides whether an object has a "supports" element. No bridge is set, and an
        // empty list must not need one.
        info._instanceList[1]._supportInstanceList = QSharedPointer<TrelSupportList>::create();
        const Result result = exporter.write(info, "Saving");
        QVERIFY2(result.isWritten(), qPrintable(result.message));
        QCOMPARE(result.path, info._sceneName);

        const Entry entry = firstEntry(info._sceneName);
        QCOMPARE(entry.count, 1);
        QCOMPARE(entry.name, QString("scene.info"));
        // In a zip entry, method 8 is deflate.
        QCOMPARE(entry.method, 8);
        // The mask picks bits 1 and 2 of the entry's flags, where zip notes how hard deflate
        // tried; both must be set.
        QCOMPARE(entry.flags & 6, 6); // deflate level 1
        const QByteArray &xml = entry.data;
        // These two checks fix the layout byte by byte: a line break after the declaration, four
        // spaces per level and the short form for an empty element.
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project"));
        QVERIFY(xml.contains("\n    <metadata/>\n    <resource>\n        <models>\n"));

        QCOMPARE(childNames(xml, "project"), QStringList({"metadata", "resource"}));
        QCOMPARE(childNames(xml, "resource"), QStringList({"models", "Device", "Printer", "Profile",
                                                           "PrintModelType", "Manufacturer"}));
        QCOMPARE(childNames(xml, "model"), QStringList({"meshes", "objects"}));
        QCOMPARE(childNames(xml, "meshes"), QStringList({"mesh"}));
        QCOMPARE(childNames(xml, "mesh"), QStringList({"vertexes", "triangles"}));
        QCOMPARE(childNames(xml, "transform"),
                 QStringList({"translation", "rotation", "quaternion", "scale"}));
        QCOMPARE(childNames(xml, "Profile"), QStringList({"Slice", "Resin"}));
        QCOMPARE(attributeOf(xml, "project", "version"), QString("2.5.1.9"));
        // Only the model with a support list has "supports": an empty one.
        QCOMPARE(countOf(xml, "supports"), 1);
        QCOMPARE(countOf(xml, "support"), 0);
        QCOMPARE(countOf(xml, "foundation"), 0);
        // Finds the crown's object among all objects of the file. If its model comes first the
        // index is 0, otherwise the jaw's three objects precede it and the index is 3.
        const int crown = attributeOf(xml, "model", "name", 0) == "/models/crown.stl" ? 0 : 3;
        QCOMPARE(childNames(xml, "object", crown),
                 QStringList({"unit", "mirror", "transform", "supports"}));
    }

    // Each row names an element and its attributes in the order in which they must be written.
    void attributeSets_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QStringList>("attributes");
        QTest::newRow("project") << "project" << QStringList({"version"});
        QTest::newRow("model") << "model" << QStringList({"name"});
        QTest::newRow("vertex") << "vertex" << QStringList({"x", "y", "z"});
        QTest::newRow("triangle") << "triangle" << QStringList({"v1", "v2", "v3"});
        QTest::newRow("translation") << "translation" << QStringList({"x", "y", "z"});
        QTest::newRow("rotation") << "rotation" << QStringList({"x", "y", "z"});
        QTest::newRow("quaternion") << "quaternion" << QStringList({"scalar", "x", "y", "z"});
        QTest::newRow("scale") << "scale" << QStringList({"x", "y", "z"});
        // The list has no "rotation", although samplePrinter sets it.
        QTest::newRow("Device") << "Device"
                                << QStringList({"type", "width", "height", "z", "pixel_size"});
        QTest::newRow("Printer") << "Printer" << QStringList({"ip", "sn", "alias"});
        QTest::newRow("Profile") << "Profile"
                                 << QStringList({"name", "logoPath", "ModelType", "Application",
                                                 "Material", "visiable"});
        QTest::newRow("Slice") << "Slice"
                               << QStringList({"thickness",
                                               "bottom_layers",
                                               "exposure",
                                               "cooldown",
                                               "speed",
                                               "check_blur",
                                               "blur",
                                               "shrink_in",
                                               "shrink_out",
                                               "shrink_in_bottom",
                                               "shrink_out_bottom",
                                               "offset_x",
                                               "offset_y",
                                               "offset_z",
                                               "transition_layers",
                                               "height",
                                               "exposure_bottom",
                                               "cooldown_bottom",
                                               "speed_bottom",
                                               "height_bottom",
                                               "led_power",
                                               "anti_aliasing_level",
                                               "anti_aliasing_grey_level"});
        QTest::newRow("Resin") << "Resin" << QStringList({"density", "price", "currency"});
        QTest::newRow("PrintModelType") << "PrintModelType" << QStringList({"Name"});
        QTest::newRow("Manufacturer") << "Manufacturer" << QStringList({"Name"});
        // An empty list means that the element must be there but without attributes.
        QTest::newRow("metadata") << "metadata" << QStringList();
    }

    // Writes a full scene for each row and compares every occurrence of the element, for example
    // all 16 vertices. The profile and the printer are set so that their elements are tested with
    // real values.
    void attributeSets()
    {
        QFETCH(QString, element);
        QFETCH(QStringList, attributes);
        TrelSceneExporter exporter;
        exporter.setProfile(sampleProfile());
        exporter.setPrinterProperty(samplePrinter());
        const QByteArray xml = writeAndRead(exporter, twoMeshScene(path("sets.tprj")));
        const QList<QStringList> all = attributeNames(xml, element);
        // Without this check an element that is never written would pass, since the loop would
        // have nothing to compare.
        QVERIFY(!all.isEmpty());
        for (const QStringList &names : all)
            QCOMPARE(names, attributes);
    }

    // Pairs each value with its two texts. The general form keeps six significant digits and drops
    // trailing zeros; the fixed form keeps exactly six decimals.
    void numberFormats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("fixed6");
        QTest::newRow("0.5") << 0.5 << "0.5"
                             << "0.500000";
        QTest::newRow("1e-05") << 1e-5 << "1e-05"
                               << "0.000010";
        QTest::newRow("250") << 250.0 << "250"
                             << "250.000000";
        // Widened to double, 0.1f is about 0.1000000015. Six digits round that away, so float
        // fields do not show their error in the file.
        QTest::newRow("0.1 as float") << double(0.1f) << "0.1"
                                      << "0.100000";
        QTest::newRow("12.5") << 12.5 << "12.5"
                              << "12.500000";
        // One digit more than the general form keeps: 1234567 is rounded to 1.23457e+06, while the
        // fixed form still holds it in full.
        QTest::newRow("seven digits") << 1234567.0 << "1.23457e+06"
                                      << "1234567.000000";
        QTest::newRow("negative") << -0.25 << "-0.25"
                                  << "-0.250000";
    }

    void numberFormats()
    {
        QFETCH(double, value);
        QFETCH(QString, general);
        QFETCH(QString, fixed6);
        QCOMPARE(TrelProjectFormat::general(value), general);
        QCOMPARE(TrelProjectFormat::fixed(value, 6), fixed6);
    }

    // Writes a single instance with all setters used and compares the texts in the file. Vertices
    // have six decimals, the placement has the general form, and pixel size, thickness, density
    // and price have three decimals.
    void valuesAsWritten()
    {
        TrelSceneExporter exporter;
        exporter.setProfile(sampleProfile());
        exporter.setPrinterProperty(samplePrinter());
        exporter.setModelTypeName("Crown");
        exporter.setManufacturer("Trel");
        const auto mesh = boxMesh({0, 0, 0}, {0.1f, 1, 1});
        auto instance = instanceOf(mesh, {0.1f, -2.5f, 1e-5f}, "inch");
        // The two flags are combined into one number, which the file holds as 5.
        instance->setMirrorFlag(TrelModelInstance::MIRROR_X | TrelModelInstance::MIRROR_Z);
        // A quarter turn about z has the scalar part cos 45°, so the quaternion must read 0.707107
        // and the rotation 90 for z.
        instance->setAttitude(QQuaternion::fromAxisAndAngle(0, 0, 1, 90));
        // The scale is written as a value of its own and must not be worked into the mesh: the
        // vertex below still reads 0.100000, not 2.540000.
        instance->setScale({25.4f, 25.4f, 25.4f});
        TrelDB::TrelSceneWriteInfo info;
        info._sceneName = path("values.tprj");
        info._instanceList = {record(instance, "/models/inch.stl")};
        const QByteArray xml = writeAndRead(exporter, info);

        QCOMPARE(attributeOf(xml, "vertex", "x", 1), QString("0.100000"));
        QCOMPARE(attributeOf(xml, "translation", "x"), QString("0.1"));
        QCOMPARE(attributeOf(xml, "translation", "z"), QString("1e-05"));
        // The comparison is one of text, so a "-0" or a tiny remainder from turning the quaternion
        // into angles would fail.
        QCOMPARE(attributeOf(xml, "rotation", "y"), QString("0"));
        QCOMPARE(attributeOf(xml, "rotation", "z"), QString("90"));
        QCOMPARE(attributeOf(xml, "quaternion", "scalar"), QString("0.707107"));
        QCOMPARE(attributeOf(xml, "scale", "x"), QString("25.4"));
        QVERIFY(xml.contains("<unit>inch</unit>"));
        QVERIFY(xml.contains("<mirror>5</mirror>"));
        QCOMPARE(attributeOf(xml, "Device", "pixel_size"), QString("49.500"));
        // An attribute that is not there compares equal to QString().
        QCOMPARE(attributeOf(xml, "Device", "rotation"), QString());
        QCOMPARE(attributeOf(xml, "Device", "width"), QString("3840"));
        QCOMPARE(attributeOf(xml, "Printer", "sn"), QString("KV-0042"));
        QCOMPARE(attributeOf(xml, "Profile", "visiable"), QString("1"));
        QCOMPARE(attributeOf(xml, "Slice", "thickness"), QString("0.050"));
        QCOMPARE(attributeOf(xml, "Slice", "speed"), QString("60.5"));
        QCOMPARE(attributeOf(xml, "Slice", "shrink_out_bottom"), QString("1e-05"));
        QCOMPARE(attributeOf(xml, "Slice", "offset_x"), QString("1.001"));
        QCOMPARE(attributeOf(xml, "Resin", "density"), QString("1.100"));
        QCOMPARE(attributeOf(xml, "Resin", "price"), QString("99.950"));
        QCOMPARE(attributeOf(xml, "PrintModelType", "Name"), QString("Crown"));
        QCOMPARE(attributeOf(xml, "Manufacturer", "Name"), QString("Trel"));
    }

    // An exporter whose setters were never called must still write all these elements, with empty
    // texts and zeros in their usual format, such as "0.000" for the pixel size. The profile then
    // says visiable "0", which differs from leaving the attribute out: the importer reads a
    // missing one as visible.
    void writeBeforeAnySetter()
    {
        TrelSceneExporter exporter;
        const QByteArray xml = writeAndRead(exporter, twoMeshScene(path("blank.tprj")));
        QCOMPARE(attributeOf(xml, "Device", "type"), QString());
        QCOMPARE(attributeOf(xml, "Device", "width"), QString("0"));
        QCOMPARE(attributeOf(xml, "Device", "pixel_size"), QString("0.000"));
        QCOMPARE(attributeOf(xml, "Printer", "ip"), QString());
        QCOMPARE(attributeOf(xml, "Profile", "name"), QString());
        QCOMPARE(attributeOf(xml, "Profile", "visiable"), QString("0"));
        QCOMPARE(attributeOf(xml, "Slice", "exposure"), QString("0"));
        QCOMPARE(attributeOf(xml, "Resin", "price"), QString("0.000"));
        QCOMPARE(attributeOf(xml, "PrintModelType", "Name"), QString());
        QCOMPARE(attributeOf(xml, "Manufacturer", "Name"), QString());
    }

    // Lets the fake bridge supply the support chains of one instance: a foot support made by the
    // helper and a base node added by hand. The support must appear as one "support" with one
    // "data", and the object must gain a "foundation" after its "supports".
    void supportsThroughTheBridge()
    {
        TrelSceneExporter exporter;
        exporter.setSupportBridge(&m_bridge);
        const auto mesh = boxMesh({0, 0, 0}, {10, 10, 10});
        auto instance = instanceOf(mesh, {0, 0, 5});
        TrelSupportChains chains;
        appendFootSupport(chains, {5, 5, 4}, 0);
        Node base = node(Node::BASE, {}, 1.0f, {}, -1.0f, {}, 0.5f, -1);
        base.points = {{5, 5, 0}};
        chains.nodes.append(base);
        // pieceNodes holds positions in nodes, so the base has to be appended first; it is then
        // the last node, at size - 1.
        chains.pieceNodes.append(int(chains.nodes.size()) - 1);
        m_bridge.chains.insert(instance.data(), chains);
        TrelDB::TrelSceneWriteInfo info;
        info._sceneName = path("supports.tprj");
        info._instanceList = {record(instance, "/m.stl", true)};
        // A null entry is enough to make the list non-empty. What is written comes from the chains
        // that the bridge keeps for the instance.
        info._instanceList[0]._supportInstanceList->append(QSharedPointer<TrelSupportInstance>());
        const QByteArray xml = writeAndRead(exporter, info);
        QCOMPARE(childNames(xml, "object"),
                 QStringList({"unit", "mirror", "transform", "supports", "foundation"}));
        QCOMPARE(countOf(xml, "support"), 1);
        QCOMPARE(countOf(xml, "data"), 1);
        m_bridge.chains.clear();
    }

    // A write that is stopped leaves the project it would have replaced.
    void cancelKeepsTheOldProject_data()
    {
        // Both rows run the same scene, one through the saving slot and one through the preparing
        // slot.
        QTest::addColumn<bool>("prepare");
        QTest::newRow("save") << false;
        QTest::newRow("prepare") << true;
    }

    // Writes a project, then cancels a second write to the same file and expects the bytes of the
    // first. The progress handler is set after the first write, so that one runs to its end.
    void cancelKeepsTheOldProject()
    {
        QFETCH(bool, prepare);
        TrelSceneExporter exporter;
        const QString file = path("kept.tprj");
        QVERIFY(exporter.write(twoMeshScene(file), "Saving").isWritten());
        const QByteArray before = bytesOf(file);

        ModelioTest::RecordingProgress progress;
        exporter.setProgressHandler(&progress);
        // Stop in the second mesh's triangles.
        progress.onUpdate = [&](float fraction) {
            if (progress.stage == 2 && fraction > 0.75f)
                exporter.cancel();
        };
        // Both signals are watched because a canceled preparation must report through
        // writeFileFinished as well; prepareSceneFileFinished stays silent.
        QSignalSpy finished(&exporter, &TrelSceneExporter::writeFileFinished);
        QSignalSpy prepared(&exporter, &TrelSceneExporter::prepareSceneFileFinished);
        TrelDB::TrelSceneWriteInfo info = twoMeshScene(file);
        // One object fewer than in the first project, so the bytes would differ if the second
        // write got through.
        info._instanceList.removeLast();
        if (prepare)
            exporter.onPrepareSceneFile(info);
        else
            exporter.onWriteSceneFile(info);

        QCOMPARE(finished.size(), 1);
        QCOMPARE(prepared.size(), 0);
        QCOMPARE(finished.first().first().value<Result>().status, Result::Canceled);
        QCOMPARE(bytesOf(file), before);
        // No other file may be left beside the project, such as a half-written one.
        QCOMPARE(strayFiles(m_dir.path(), {"kept.tprj"}), QStringList());
        // The caption tells which of the two slots did the work.
        QCOMPARE(progress.captions.last(), prepare ? QString("Preparing") : QString("Saving"));
    }

    // The successful counterpart of the canceled preparation: prepareSceneFileFinished comes once
    // and writeFileFinished not at all.
    void preparedWriteReportsItsOwnSignal()
    {
        TrelSceneExporter exporter;
        QSignalSpy finished(&exporter, &TrelSceneExporter::writeFileFinished);
        QSignalSpy prepared(&exporter, &TrelSceneExporter::prepareSceneFileFinished);
        exporter.onPrepareSceneFile(twoMeshScene(path("prepared.tprj")));
        QCOMPARE(prepared.size(), 1);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(firstEntry(path("prepared.tprj")).count, 1);
    }

    // The first two rows and the empty name fail because of the target. The two rows with old.tprj
    // aim at the existing project and fail because of the scene's content.
    void failedWritesKeepTheOldProject_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("supportsWithoutBridge");
        QTest::newRow("folder missing") << "missing/folder/x.tprj" << false;
        QTest::newRow("target is a folder") << "folder.tprj" << false;
        QTest::newRow("supports that cannot be read") << "old.tprj" << true;
        QTest::newRow("no file name") << QString() << false;
        // The test knows this row by its name and puts the bad character in itself, so the name
        // must be the same in both places.
        QTest::newRow("a name XML cannot keep") << "old.tprj" << false;
    }

    void failedWritesKeepTheOldProject()
    {
        QFETCH(QString, target);
        QFETCH(bool, supportsWithoutBridge);
        // Made anew for each row, because the row removes it at its end.
        QVERIFY(QDir(m_dir.path()).mkpath("folder.tprj"));
        TrelSceneExporter exporter;
        QVERIFY(exporter.write(twoMeshScene(path("old.tprj")), "Saving").isWritten());
        const QByteArray before = bytesOf(path("old.tprj"));

        // An empty target has to stay empty; path() would put the folder in front of it.
        TrelDB::TrelSceneWriteInfo info = twoMeshScene(target.isEmpty() ? target : path(target));
        if (supportsWithoutBridge) {
            // A list with an entry needs a bridge to read it, and this exporter has none. The
            // write must fail rather than drop the supports.
            info._instanceList[0]._supportInstanceList = QSharedPointer<TrelSupportList>::create();
            info._instanceList[0]._supportInstanceList->append(
                QSharedPointer<TrelSupportInstance>());
        }
        // XML 1.0 has no way to hold the character U+0001, not even as a reference.
        if (QString(QTest::currentDataTag()) == "a name XML cannot keep")
            info._instanceList[1]._name = QString("/models/crown") + QChar(1) + ".stl";
        QSignalSpy finished(&exporter, &TrelSceneExporter::writeFileFinished);
        exporter.onWriteSceneFile(info);
        QCOMPARE(finished.size(), 1);
        const Result result = finished.first().first().value<Result>();
        QCOMPARE(result.status, Result::Failed);
        QVERIFY(!result.message.isEmpty());
        // The message must name the file concerned. With an empty target there is nothing to
        // search for.
        if (!target.isEmpty())
            QVERIFY2(result.message.contains(target), qPrintable(result.message));
        QCOMPARE(bytesOf(path("old.tprj")), before);
        QCOMPARE(strayFiles(m_dir.path(), {"old.tprj"}), QStringList());
        // A folder in the target's place must not be replaced by a file.
        QVERIFY(QFileInfo(path("folder.tprj")).isDir());
        QDir(path("folder.tprj")).removeRecursively();
    }

    // A disk that fills up while the project is written, as the system reports it to
    // the writer (a file size limit gives the same failed writes): the old project stays
    // and the message says what to look at.
    void fullDiskIsNamed()
    {
        TrelSceneExporter exporter;
        const QString file = path("full.tprj");
        QVERIFY(exporter.write(twoMeshScene(file), "Saving").isWritten());
        const QByteArray before = bytesOf(file);
        constexpr rlim_t limit = 256;
        // The same scene is written again below, so a first project larger than the limit shows
        // that the second write will run into it.
        QVERIFY(before.size() > qsizetype(limit));

        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default this signal ends the process. Ignored, it lets the write past the limit
        // return an error, which is what the exporter has to handle.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered. A lowered hard limit could not be raised again without
        // special rights.
        small.rlim_cur = limit;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const Result result = exporter.write(twoMeshScene(file), "Saving");
        // Both settings hold for the whole process, so they are restored before the first check,
        // which might leave the function. The limit goes first, so that the signal is still
        // ignored while the limit is small.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(result.status, Result::Failed);
        QVERIFY2(result.message.contains("the disk may be full"), qPrintable(result.message));
        // A write that stops because of the disk must not be reported as if the user had stopped
        // it.
        QVERIFY2(!result.message.contains("canceled"), qPrintable(result.message));
        QCOMPARE(bytesOf(file), before);
        QCOMPARE(strayFiles(m_dir.path(), {"full.tprj"}), QStringList());
    }

    // Uses one exporter twice on the same file. The second scene lacks the first jaw and the
    // crown, so two objects must be found; four would mean the old file stayed, six that both
    // scenes were mixed.
    void secondWriteReplacesTheFile()
    {
        TrelSceneExporter exporter;
        const QString file = path("again.tprj");
        QVERIFY(exporter.write(twoMeshScene(file), "Saving").isWritten());
        TrelDB::TrelSceneWriteInfo info = twoMeshScene(file);
        info._instanceList.removeFirst();
        info._instanceList.removeFirst();
        QVERIFY(exporter.write(info, "Saving").isWritten());
        QCOMPARE(countOf(firstEntry(file).data, "object"), 2);
        QCOMPARE(strayFiles(m_dir.path(), {"again.tprj"}), QStringList());
    }
};

// The class has Q_OBJECT in a .cpp file, so the output of moc has to be included below, after the
// class.
TREL_TEST_GUILESS_MAIN(tst_SceneExporter)
#include "tst_sceneexporter.moc"
