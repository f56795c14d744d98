/*
 * Feeds hand-made project archives to TrelSceneImporter and checks what it reads, what it refuses
 * and what it says about it. The helpers of ProjectXml build a document and pack it; read hands
 * the bytes to the importer through a memory buffer, so apart from one missing path no file is
 * involved. Most tests are tables in which a row changes a single detail of a good project. Broken
 * archives and meshes must fail with a message and no models, while odd but usable documents must
 * be read with defaults or a warning. The last tests cover cancel, progress and the version check.
 */
#include "ModelioTestSupport.h"
#include "ProjectTestSupport.h"
#include "ProjectXmlFixture.h"
#include "TrelTestMain.h"

#include "modelio/TrelSceneImporter.h"

#include <QBuffer>
#include <QtEndian>

using namespace ProjectTest;
using Read = TrelSceneImporter::ReadResult;

namespace {

// The content of an object without a transform, so its position, attitude and scale stay at their
// defaults. ProjectXml::project puts the "object" tags around it.
const QByteArray PlainObject = "<unit>millimeter</unit><mirror>0</mirror>";

// Puts one profile into the resource part of a good project. The name "P" is there in every
// document made this way, and profileRules checks that it survives whatever happens to the value
// under test.
QByteArray withProfile(const QByteArray &profileAttributes, const QByteArray &children = {})
{
    return ProjectXml::project(PlainObject, "<Profile name=\"P\" " + profileAttributes + ">"
                                                + children + "</Profile>");
}

// The profile around the slice has no visiable attribute, and the slice has just the attributes
// passed in.
QByteArray withSlice(const QByteArray &sliceAttributes)
{
    return withProfile({}, "<Slice " + sliceAttributes + "/>");
}

} // namespace

class tst_SceneImporter : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests. Its list of built supports grows across them, so a test that looks at
    // the list clears it first.
    FakeSupportBridge m_bridge;

    // Reads a project from memory. The bytes are taken by value because QBuffer works on an array
    // that must live as long as the buffer. A caller passes its own importer when a cancel flag or
    // a progress handler has to be set beforehand; otherwise a fresh one is used, so nothing
    // carries over between reads. The name "case.tprj" is what the messages quote.
    Read read(QByteArray bytes, TrelSceneImporter *importer = nullptr)
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TrelSceneImporter own;
        TrelSceneImporter &reader = importer ? *importer : own;
        reader.setSupportBridge(&m_bridge);
        return reader.readScene(buffer, "case.tprj");
    }

    Read readDocument(const QByteArray &document) { return read(ProjectXml::archive(document)); }

    // Needs a scene with at least one model that has an object, so check isRead() first. The
    // reference points into the result, which must outlive it.
    static TrelModelInstance &firstInstance(const Read &result)
    {
        return *result.scene._modelItems.first()._instanceList.first()._instance;
    }

private slots:
    // Each row gives the bytes of a project and a part of the message they must lead to. The rows
    // go from the archive through the XML to the mesh, and end with archives changed byte by byte.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray good = ProjectXml::archive(ProjectXml::project(PlainObject));

        QTest::newRow("not a zip")
            << QByteArray("solid cube\nendsolid\n") << "  cannot be opened by QuaZip::mdUnzip.";
        QTest::newRow("empty file") << QByteArray() << "  cannot be opened by QuaZip::mdUnzip.";
        // A zip keeps its directory at the end, so the first half has none and cannot be opened.
        QTest::newRow("truncated archive")
            << good.left(good.size() / 2) << "  cannot be opened by QuaZip::mdUnzip.";
        // Opens as a zip but has no entry, so the message differs from that of a file that is no
        // zip.
        QTest::newRow("empty zip")
            << ProjectXml::zipOf({})
            << "Loading Error: get the first file in the archive file case.tprj";
        // The second entry is a good project, yet the read must fail: the importer takes the first
        // entry and does not search the others. The length is given because the bytes contain
        // zeros, at which a plain literal would end.
        QTest::newRow("first entry is no XML")
            << ProjectXml::zipOf({{"thumbnail.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 12)},
                                  {"scene.info", ProjectXml::project(PlainObject)}})
            << "  is not a project file:";
        QTest::newRow("first entry is other XML")
            << ProjectXml::archive("<?xml version=\"1.0\"?><amf><object id=\"1\"/></amf>")
            << "  is not a project file: it has no \"project\" element.";
        // The root element is the right one here, so it is the declaration itself that is refused.
        QTest::newRow("entity declarations")
            << ProjectXml::archive("<?xml version=\"1.0\"?><!DOCTYPE project [<!ENTITY a "
                                   "\"aaaaaaaa\">]><project/>")
            << "declares entities";
        // Three vertices allow the indexes 0 to 2, and the second triangle names 3. The message
        // counts triangles from 0 and models from 1, hence "triangle 1 of model 1".
        QTest::newRow("triangle beyond the vertices")
            << ProjectXml::archive(ProjectXml::project(
                   PlainObject, {},
                   "<mesh><vertexes><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" "
                   "z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/></vertexes><triangles>"
                   "<triangle v1=\"0\" v2=\"1\" v3=\"2\"/><triangle v1=\"0\" v2=\"2\" "
                   "v3=\"3\"/></triangles></mesh>"))
            << "  format is wrong: triangle 1 of model 1 (jaw.stl) names vertex 3 of 3.";
        // Without a vertex list even index 0 is out of range.
        QTest::newRow("triangles without vertices") << ProjectXml::archive(ProjectXml::project(
            PlainObject, {},
            "<mesh><triangles><triangle v1=\"0\" v2=\"1\" v3=\"2\"/></triangles></mesh>"))
                                                    << "names vertex 0 of 0.";
        // The object is what makes this an error. A model without objects may lack triangles, as
        // the spare model in structureIsReadLeniently does.
        QTest::newRow("a model with objects and no triangles")
            << ProjectXml::archive(ProjectXml::project(
                   PlainObject, {},
                   "<mesh><vertexes><vertex x=\"0\" y=\"0\" z=\"0\"/></vertexes></mesh>"))
            << "model 1 (jaw.stl) has no triangles.";
        // A list that is present but empty is an error of its own, with the line number in the
        // message.
        QTest::newRow("empty vertex list")
            << ProjectXml::archive(ProjectXml::project(PlainObject, {}, "<mesh><vertexes/></mesh>"))
            << "a vertex list holds no vertex (line 2";
        QTest::newRow("empty triangle list") << ProjectXml::archive(ProjectXml::project(
            PlainObject, {},
            "<mesh><vertexes><vertex x=\"0\" y=\"0\" z=\"0\"/></vertexes><triangles>"
            "</triangles></mesh>")) << "a triangle list holds no triangle";
        QByteArray emptyObjects = ProjectXml::project(PlainObject);
        // Relies on the exact text that project() produces. If that text changed, nothing would be
        // replaced, the document would stay good and the row would fail.
        emptyObjects.replace(QByteArray("<objects><object>" + PlainObject + "</object></objects>"),
                             "<objects></objects>");
        QTest::newRow("empty object list")
            << ProjectXml::archive(emptyObjects) << "an object list holds no object";

        // Declared sizes the archive cannot hold, and data that fails its checksum.
        QByteArray huge = good;
        // These four bytes start an entry's record in the zip directory, and its unpacked size
        // stands 24 bytes further on.
        const qsizetype central = huge.indexOf("PK\x01\x02");
        // About 4 GB, declared by an archive that is tiny. Deflate cannot expand data much beyond
        // a thousandfold, so the importer can refuse the size without unpacking. Zip stores its
        // numbers in little-endian order.
        qToLittleEndian(quint32(0xF0000000u), huge.data() + central + 24);
        QTest::newRow("declared size beyond any inflation") << huge << "  cannot be opened.";
        QByteArray shortened = good;
        // The size stands in two places, here in the directory and below in the entry's own
        // header, which starts at byte 0 and has it at byte 22. Both get the same value, so the
        // two agree and the data itself has to give the error away.
        qToLittleEndian(quint32(100), shortened.data() + shortened.indexOf("PK\x01\x02") + 24);
        qToLittleEndian(quint32(100), shortened.data() + 22);
        QTest::newRow("declared size below the data") << shortened << "does not match its checksum";
        QByteArray damaged = good;
        // An entry header takes 30 bytes and a name of ten letters, such as scene.info, 10 more,
        // so the packed data starts at 40 and byte 60 lies inside it. The XOR is with a value
        // other than zero, so the byte is sure to change.
        damaged[40 + 20] = char(damaged[40 + 20] ^ 0x55);
        QTest::newRow("damaged entry data") << damaged << "Loading Error:case.tprj  entry";
    }

    // Besides the message, each row checks that a failed read gives out no models, even if some
    // were read before the error.
    void badInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        m_bridge.built.clear();
        const Read result = read(bytes);
        QCOMPARE(result.status, Read::Failed);
        QVERIFY2(result.message.startsWith("Loading Error:"), qPrintable(result.message));
        QVERIFY2(result.message.contains(message), qPrintable(result.message));
        QVERIFY(result.scene._modelItems.isEmpty());
    }

    // Uses the overload that takes a path. A file that is not there gives the same message as one
    // that is no zip, and here the whole text is compared.
    void missingFile()
    {
        TrelSceneImporter importer;
        const Read result = importer.readScene("/no/such/project.tprj");
        QCOMPARE(result.status, Read::Failed);
        QCOMPARE(
            result.message,
            QString("Loading Error:/no/such/project.tprj  cannot be opened by QuaZip::mdUnzip."));
    }

    // A document that breaks off keeps what came before, and says where it broke off.
    void truncatedDocumentIsReadLeniently()
    {
        QByteArray document = ProjectXml::project(PlainObject);
        // Cuts the XML before the first triangle that starts at vertex 1. The archive is packed
        // afterwards and is whole, so this differs from the truncated archive in badInput, which
        // fails.
        document.truncate(document.indexOf("<triangle v1=\"1\""));
        const Read result = readDocument(document);
        QCOMPARE(result.status, Read::Read);
        QVERIFY2(result.warning.contains("case.tprj  breaks off:"), qPrintable(result.warning));
        QVERIFY(result.warning.contains("line 2"));
        QCOMPARE(result.scene._modelItems.size(), 1);
        // Two triangles with three indexes each stood before the cut. The objects come after the
        // mesh in the document, so none was reached.
        QCOMPARE(result.scene._modelItems.first()._modelData->getIndexArray()->size(), 6);
        QVERIFY(result.scene._modelItems.first()._instanceList.isEmpty());
    }

    // Reads a document with unknown elements, two meshes in one model, a second model that is
    // empty and an entry with an unusual name. None of these may cause a failure or a warning.
    void structureIsReadLeniently()
    {
        // The unit inside the unknown "fonts" element must not reach the object, which stays at
        // millimeter.
        QByteArray document = ProjectXml::project(
            PlainObject + "<fonts><font><unit>inch</unit></font></fonts><colour/>",
            "<Extra><Device type=\"inner\"/></Extra>",
            "<mesh><vertexes><vertex x=\"9\" y=\"9\" z=\"9\"/></vertexes></mesh>"
            "<mesh><vertexes><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" "
            "z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/></vertexes><triangles>"
            "<triangle v1=\"0\" v2=\"1\" v3=\"2\"/></triangles></mesh>");
        // A second model without objects, and the project's entry under another name.
        document.replace("</models>", "<model name=\"spare.stl\"/></models>");
        const Read result = read(ProjectXml::archive(document, "project.xml"));
        QVERIFY2(result.isRead(), qPrintable(result.message));
        QVERIFY(result.warning.isEmpty());
        QCOMPARE(result.scene._modelItems.size(), 2);
        const TrelSceneImporter::ModelItem &item = result.scene._modelItems.first();
        QCOMPARE(item._name, QString("jaw.stl"));
        // Three and not four: the second mesh takes the place of the first one, whose single
        // vertex is dropped.
        QCOMPARE(item._modelData->getVertexArray()->size(), 3);
        QCOMPARE(item._modelData->getPickedFaceArray()->size(), 3);
        QCOMPARE(item._modelData->getIndexArray()->size(), 3);
        QCOMPARE(item._instanceList.size(), 1);
        QCOMPARE(item._instanceList.first()._instance->getValueUnit(), QString("millimeter"));
        // Compares pointers, so the instance must hold the very mesh of its model and not a copy.
        QCOMPARE(item._instanceList.first()._instance->getChild(0), item._modelData);
        QVERIFY(item._instanceList.first()._name.isEmpty());
        // An object without a "supports" element has no list at all, rather than an empty one.
        QVERIFY(!item._instanceList.first()._supportInstanceList);
        QVERIFY(result.scene._modelItems.at(1)._instanceList.isEmpty());
        // "Device" counts wherever it stands below "resource".
        QCOMPARE(result.scene._printerProperty.printerType.type, QString("inner"));
        QCOMPARE(TrelSceneImporter::trelFileFromAppVersion(), QString("2.5.1.9"));
    }

    // Each row names the field to look at and its expected value as a double, into which the whole
    // numbers and the visible flag fit as well.
    void profileRules_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected");
        // The value out of range also costs its partner: shrink_out is a plain 1 but must read 0.
        // In the next row -2.5 is within range and is kept.
        QTest::newRow("shrink_in -3 zeroes both")
            << withSlice("shrink_in=\"-3\" shrink_out=\"1\"") << "shrink_out" << 0.0;
        QTest::newRow("shrink within range")
            << withSlice("shrink_in=\"-2.5\" shrink_out=\"1\"") << "shrink_in" << -2.5;
        QTest::newRow("bottom shrink as read")
            << withSlice("shrink_in_bottom=\"7\"") << "shrink_in_bottom" << 7.0;
        // A value that is not accepted becomes 18 and not 0, while 50 in the next row is kept.
        QTest::newRow("transition layers 1 reads 18")
            << withSlice("transition_layers=\"1\"") << "transition_layers" << 18.0;
        QTest::newRow("transition layers 50 kept")
            << withSlice("transition_layers=\"50\"") << "transition_layers" << 50.0;
        QTest::newRow("check_blur 2 zeroes blur")
            << withSlice("check_blur=\"2\" blur=\"3\"") << "blur" << 0.0;
        // Since 4 is dropped and 5 is kept below, this is not a matter of an upper bound.
        QTest::newRow("blur 4 reads 0")
            << withSlice("check_blur=\"1\" blur=\"4\"") << "blur" << 0.0;
        QTest::newRow("blur 5 kept") << withSlice("check_blur=\"1\" blur=\"5\"") << "blur" << 5.0;
        // Beyond the largest 32-bit number, 2147483647. The value must become 0, neither wrapped
        // around nor cut to the limit.
        QTest::newRow("integer beyond 32 bits reads 0")
            << withSlice("exposure=\"99999999999\"") << "exposure" << 0.0;
        QTest::newRow("thickness") << withSlice("thickness=\"0.050\"") << "thickness" << 0.05;
        // A text that is no number makes the profile invisible, but a missing attribute, as in the
        // next row, leaves it visible.
        QTest::newRow("visiable abc is invisible")
            << withProfile("visiable=\"abc\"") << "visiable" << 0.0;
        QTest::newRow("no visiable is visible") << withProfile({}) << "visiable" << 1.0;
        QTest::newRow("resin price")
            << withProfile({}, "<Resin price=\"12.5\" currency=\"USD\"/>") << "price" << 12.5;
    }

    void profileRules()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, field);
        QFETCH(double, expected);
        const Read result = readDocument(document);
        QVERIFY2(result.isRead(), qPrintable(result.message));
        const Profile &p = result.scene._profile;
        // Turns the field name of a row into the value that was read. A row for a new field needs
        // an entry here too.
        const QMap<QString, double> values{{"shrink_in", p.slice.shrink_in},
                                           {"shrink_out", p.slice.shrink_out},
                                           {"shrink_in_bottom", p.slice.shrink_in_bottom},
                                           {"transition_layers", p.slice.transition_layers},
                                           {"blur", p.slice.blur},
                                           {"exposure", p.slice.exposure},
                                           {"thickness", p.slice.thickness},
                                           {"visiable", p.visiable ? 1.0 : 0.0},
                                           {"price", p.resin.price}};
        // For an unknown key value() returns 0.0, which several rows expect, so a misspelled field
        // name would pass without this check.
        QVERIFY(values.contains(field));
        QCOMPARE(values.value(field), expected);
        QCOMPARE(p.name, QString("P"));
        // None of the documents has a support pattern, so it must stay null.
        QVERIFY(p.supports._Pattern.isNull());
    }

    // Each row gives the inner XML of one object and the mirror, position and attitude that must
    // come out. Rows without a transform expect the origin and no turn.
    void objectValues_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<int>("mirror");
        QTest::addColumn<QVector3D>("position");
        QTest::addColumn<QQuaternion>("attitude");
        const QQuaternion identity;
        QTest::newRow("mirror TRUE")
            << QByteArray("<mirror>TRUE</mirror>") << 1 << QVector3D() << identity;
        QTest::newRow("mirror FALSE")
            << QByteArray("<mirror>FALSE</mirror>") << 0 << QVector3D() << identity;
        // Numbers are taken as a set of flags and must not be cut down to yes or no, as the words
        // TRUE and FALSE are.
        QTest::newRow("mirror bits")
            << QByteArray("<mirror>6</mirror>") << 6 << QVector3D() << identity;
        QTest::newRow("mirror not a number")
            << QByteArray("<mirror>x</mirror>") << 0 << QVector3D() << identity;
        QTest::newRow("translation")
            << QByteArray("<transform><translation x=\"1.5\" y=\"-2\" z=\"1e-05\"/></transform>")
            << 0 << QVector3D(1.5f, -2, 1e-5f) << identity;
        // One bad coordinate discards the whole translation: the result is (0, 0, 0), not (1, 0,
        // 3).
        QTest::newRow("translation with a word")
            << QByteArray("<transform><translation x=\"1\" y=\"abc\" z=\"3\"/></transform>") << 0
            << QVector3D() << identity;
        // Likewise for the rotation: the good 90 for z is dropped along with the nan for x, which
        // leaves no turn at all.
        QTest::newRow("rotation nan without quaternion")
            << QByteArray("<transform><rotation x=\"nan\" y=\"0\" z=\"90\"/></transform>") << 0
            << QVector3D() << identity;
        QTest::newRow("rotation") << QByteArray(
            "<transform><rotation x=\"0\" y=\"0\" z=\"90\"/></transform>")
                                  << 0 << QVector3D() << QQuaternion::fromEulerAngles(0, 0, 90);
        // The rotation says 90 degrees about z, the quaternion 90 degrees about x. The quaternion
        // comes later in the document, and its value is the one kept.
        QTest::newRow("the last attitude wins")
            << QByteArray("<transform><rotation x=\"0\" y=\"0\" z=\"90\"/><quaternion "
                          "scalar=\"0.707107\" x=\"0.707107\" y=\"0\" z=\"0\"/></transform>")
            << 0 << QVector3D() << QQuaternion(0.707107f, 0.707107f, 0, 0);
    }

    void objectValues()
    {
        QFETCH(QByteArray, object);
        QFETCH(int, mirror);
        QFETCH(QVector3D, position);
        QFETCH(QQuaternion, attitude);
        const Read result = readDocument(ProjectXml::project(object));
        QVERIFY2(result.isRead(), qPrintable(result.message));
        const TrelModelInstance &instance = firstInstance(result);
        QCOMPARE(instance.getMirrorFlag(), mirror);
        QCOMPARE(instance.getPosition(), position);
        QCOMPARE(instance.getAttitude(), attitude);
        // No row has a "scale" element, so the scale must be 1 on all axes.
        QCOMPARE(instance.getScale(), QVector3D(1, 1, 1));
    }

    void printerValues_data()
    {
        QTest::addColumn<QByteArray>("resource");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<bool>("rotation");
        QTest::newRow("printer element") << QByteArray(
            "<Device type=\"KOVA\" width=\"3840\" height=\"2400\" z=\"150\" "
            "pixel_size=\"49.500\"/><Printer ip=\"10.0.0.2\" sn=\"KV1\" alias=\"Left\"/>")
                                         << "Left" << false;
        // The device comes second and has no alias, ip or serial number; reading it must not wipe
        // what the printer element gave.
        QTest::newRow("printer before device") << QByteArray(
            "<Printer ip=\"10.0.0.2\" sn=\"KV1\" alias=\"Left\"/><Device type=\"KOVA\" "
            "width=\"3840\" height=\"2400\" z=\"150\" pixel_size=\"49.5\" "
            "rotation=\"true\"/>") << "Left" << true;
        // Here the device itself carries the alias, ip and sn. Its rotation of "1" must read as
        // false, while the "true" of the row above reads as true.
        QTest::newRow("old files: on the device")
            << QByteArray("<Device type=\"KOVA\" width=\"3840\" height=\"2400\" z=\"150\" "
                          "pixel_size=\"49.5\" rotation=\"1\" alias=\"Old\" ip=\"10.0.0.2\" "
                          "sn=\"KV1\"/>")
            << "Old" << false;
    }

    void printerValues()
    {
        QFETCH(QByteArray, resource);
        QFETCH(QString, alias);
        QFETCH(bool, rotation);
        // The model type and the manufacturer follow the printer elements in each row, and must be
        // read whatever the order before them.
        const Read result = readDocument(ProjectXml::project(
            PlainObject,
            resource + "<PrintModelType Name=\"Crown\"/><Manufacturer Name=\"Trel\"/>"));
        QVERIFY2(result.isRead(), qPrintable(result.message));
        const TrelPrinterProperty &printer = result.scene._printerProperty;
        QCOMPARE(printer.printerType.type, QString("KOVA"));
        QCOMPARE(printer.printerType.width, 3840);
        QCOMPARE(printer.printerType.z, 150);
        QCOMPARE(printer.printerType.pixel_size, 49.5f);
        QCOMPARE(printer.printerType.rotation, rotation);
        QCOMPARE(printer.alias, alias);
        QCOMPARE(printer.sn, QString("KV1"));
        QCOMPARE(printer.ip, QString("10.0.0.2"));
        QCOMPARE(result.scene._modelType, QString("Crown"));
        QCOMPARE(result.scene._manufacturer, QString("Trel"));
    }

    // Sets the cancel flag from inside a progress report and expects a read that ends as canceled,
    // with no message and no supports built. The 3000 vertices make the document long enough for
    // reports to pass 0.3 well before its end.
    void cancelStopsTheRead()
    {
        QByteArray vertices;
        for (int k = 0; k < 3000; ++k)
            vertices += "<vertex x=\"" + QByteArray::number(k) + "\" y=\"0\" z=\"0\"/>";
        // The object has a support, so an empty list in the bridge shows that the read stopped
        // before building it.
        const QByteArray document
            = ProjectXml::project(ProjectXml::supports("<support><index>1</index></support>"), {},
                                  "<mesh><vertexes>" + vertices
                                      + "</vertexes><triangles><triangle v1=\"0\" v2=\"1\" "
                                        "v3=\"2\"/></triangles></mesh>");
        // The importer gets the address of the flag, so the flag is declared first and outlives
        // it.
        std::atomic<bool> cancel{false};
        ModelioTest::RecordingProgress progress;
        progress.onUpdate = [&](float fraction) {
            if (fraction > 0.3f)
                cancel.store(true);
        };
        TrelSceneImporter importer;
        importer.setCancelFlag(&cancel);
        importer.setProgressHandler(&progress);
        m_bridge.built.clear();
        const Read result = read(ProjectXml::archive(document), &importer);
        QCOMPARE(result.status, Read::Canceled);
        QVERIFY(result.message.isEmpty());
        QVERIFY(m_bridge.built.isEmpty());
        QVERIFY(progress.isRising());
        // At most one report per percent, from 0 to 100, gives 101, however many vertices there
        // are.
        QVERIFY(progress.fractions.size() <= 101);
    }

    // The same kind of document, read to its end. Between 50 and 101 reports must come, so
    // progress is neither left out nor sent for each of the 2000 vertices, and the last one must
    // be above 0.95.
    void progressOfAWholeRead()
    {
        QByteArray vertices;
        for (int k = 0; k < 2000; ++k)
            vertices += "<vertex x=\"" + QByteArray::number(k) + "\" y=\"0\" z=\"0\"/>";
        ModelioTest::RecordingProgress progress;
        TrelSceneImporter importer;
        importer.setProgressHandler(&progress);
        const Read result = read(ProjectXml::archive(ProjectXml::project(
                                     PlainObject, {},
                                     "<mesh><vertexes>" + vertices
                                         + "</vertexes><triangles><triangle v1=\"0\" v2=\"1\" "
                                           "v3=\"2\"/></triangles></mesh>")),
                                 &importer);
        QVERIFY(result.isRead());
        QVERIFY(progress.isRising());
        QVERIFY(progress.fractions.size() >= 50);
        QVERIFY(progress.fractions.size() <= 101);
        QVERIFY(progress.fractions.last() > 0.95f);
    }

    // True means that the file's version is accepted. A project without a version passes, and so
    // does an older one.
    void compareVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("own version") << "2.5.1.9" << true;
        QTest::newRow("older") << "2.4.9.9" << true;
        QTest::newRow("newer minor") << "2.6.0.0" << false;
        QTest::newRow("newer in the last part only") << "2.5.1.10" << true;
    }

    void compareVersion()
    {
        QFETCH(QString, version);
        QFETCH(bool, expected);
        QCOMPARE(TrelSceneImporter::compareVersion(version), expected);
    }
};

TREL_TEST_GUILESS_MAIN(tst_SceneImporter)
#include "tst_sceneimporter.moc"
