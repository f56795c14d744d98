/*
 * Tests the 3MF importer on packages made in memory. The helpers write model XML from objects and
 * build items, package3mf() zips it, and readBytes() hands the bytes to an importer whose result
 * is compared with expected vertices, units or message fragments. Broken input comes from editing
 * the XML before packing or from patching the finished archive. Several tests use one importer for
 * two reads, to show that a failed or canceled read leaves nothing behind.
 */
#include "ModelioTestSupport.h"
#include "ModelioZipFixture.h"
#include "TrelTestMain.h"

#include "modelio/Trel3MFImporter.h"

#include <QBuffer>

#include <atomic>

using namespace ModelioTest;
using ModelioZip::package3mf;

namespace {

// The unit argument is a whole attribute with its own leading blank, because it is appended
// directly to the tag name; an empty one leaves the attribute out. The metadata text is also the
// place where the entity test puts its references.
QByteArray model(const QByteArray &resources, const QByteArray &build,
                 const QByteArray &unit = " unit=\"millimeter\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model" + unit
           + " xml:lang=\"en-US\" "
             "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
             " <metadata name=\"Application\">another tool</metadata>\n"
             " <resources>\n"
           + resources + " </resources>\n <build>\n" + build + " </build>\n</model>\n";
}

// Corners are taken in threes and an incomplete group at the end is dropped. Indices are not
// checked against the vertices, so tests can write ones that are out of range, and empty lists
// give a mesh without content.
QByteArray meshObject(int id, const QList<QVector3D> &vertices, const QList<int> &corners,
                      const QByteArray &attributes = QByteArray())
{
    QByteArray xml = "  <object id=\"" + QByteArray::number(id) + "\"" + attributes
                     + " type=\"model\">\n   <mesh>\n    <vertices>\n";
    for (const QVector3D &v : vertices)
        xml += "     <vertex x=\"" + QByteArray::number(v.x()) + "\" y=\""
               + QByteArray::number(v.y()) + "\" z=\"" + QByteArray::number(v.z()) + "\"/>\n";
    xml += "    </vertices>\n    <triangles>\n";
    for (qsizetype k = 0; k + 2 < corners.size(); k += 3)
        xml += "     <triangle v1=\"" + QByteArray::number(corners[k]) + "\" v2=\""
               + QByteArray::number(corners[k + 1]) + "\" v3=\""
               + QByteArray::number(corners[k + 2]) + "\" pid=\"1\" p1=\"0\"/>\n";
    xml += "    </triangles>\n   </mesh>\n  </object>\n";
    return xml;
}

// One triangle of the corners (0, 0, 0), (1, 0, 0), (0, 1, 0).
QByteArray triangleObject(int id)
{
    return meshObject(id, triangleCorners, {0, 1, 2});
}

QByteArray componentObject(int id, const QList<QPair<int, QByteArray>> &components)
{
    QByteArray xml
        = "  <object id=\"" + QByteArray::number(id) + "\" type=\"model\">\n   <components>\n";
    for (const auto &c : components) {
        xml += "    <component objectid=\"" + QByteArray::number(c.first) + "\"";
        // A null transform leaves the attribute out, while an empty but non-null one would be
        // written as an empty attribute. item() makes the same distinction.
        if (!c.second.isNull())
            xml += " transform=\"" + c.second + "\"";
        xml += "/>\n";
    }
    return xml + "   </components>\n  </object>\n";
}

QByteArray item(int id, const QByteArray &transform = QByteArray())
{
    QByteArray xml = "  <item objectid=\"" + QByteArray::number(id) + "\"";
    if (!transform.isNull())
        xml += " transform=\"" + transform + "\"";
    return xml + " printable=\"1\"/>\n";
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the rows
// for its namesake.
class tst_3MFImporter : public QObject
{
    Q_OBJECT

private:
    // The buffer is handed over unopened, so opening it is up to the reader. The file name given
    // here is the one expected at the start of error messages.
    static TrelMeshReadResult readBytes(Trel3MFImporter &reader, const QByteArray &bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        return reader.read(buffer, QStringLiteral("plate.3mf"));
    }

private slots:
    void canRead_data()
    {
        // The suffix counts in either letter case, but only at the very end of the path.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("lower case") << "/lab/plate.3mf" << true;
        QTest::newRow("upper case") << "PLATE.3MF" << true;
        QTest::newRow("backup suffix") << "plate.3mf.bak" << false;
        QTest::newRow("other format") << "plate.amf" << false;
    }

    void canRead()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        QCOMPARE(Trel3MFImporter().canRead(path), accepted);
    }

    // Components act first and the item's transform last; an object used by several
    // items is in the mesh once per item, its indices offset by what came before.
    void placesBuildItemsAndComponents()
    {
        // Object 2 has no mesh of its own; it places object 1 raised by 5 in z.
        const QByteArray resources
            = triangleObject(1) + componentObject(2, {{1, "1 0 0 0 1 0 0 0 1 0 0 5"}});
        // The third item turns object 2 a quarter about z: the corner (1, 0, 0) is first raised to
        // (1, 0, 5) and then turned to (0, 1, 5), and (0, 1, 0) ends at (-1, 0, 5).
        const QByteArray build
            = item(1) + item(1, "1 0 0 0 1 0 0 0 1 10 0 0") + item(2, "0 1 0 -1 0 0 0 0 1 0 0 0");
        Trel3MFImporter reader;
        const TrelMeshReadResult result = readBytes(reader, package3mf(model(resources, build)));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        const QList<QVector3D> expected = triangleCorners + moved(triangleCorners, {10, 0, 0})
                                          + QList<QVector3D>{{0, 0, 5}, {0, 1, 5}, {-1, 0, 5}};
        QVERIFY(isNear(*result.mesh.vertices, expected));
        // Three items of three corners each give nine indices over nine vertices.
        QCOMPARE(*result.mesh.indices, sequence(9));
        QCOMPARE(result.mesh.unit, QStringLiteral("millimeter"));
    }

    void objectsByIdAndType_data()
    {
        QTest::addColumn<QByteArray>("resources");
        QTest::addColumn<QByteArray>("build");
        QTest::addColumn<QList<QVector3D>>("expected");
        // The same id as the plain triangle but 50 further along x, so the coordinates tell which
        // of the two objects was placed.
        const QByteArray far = meshObject(1, moved(triangleCorners, {50, 0, 0}), {0, 1, 2});
        QTest::newRow("first of two equal ids")
            << triangleObject(1) + far << item(1) << triangleCorners;
        // An item naming an unknown id is passed over and the rest of the build is still placed;
        // it does not make the read fail.
        QTest::newRow("unknown object places nothing")
            << triangleObject(1) << item(7) + item(1) << triangleCorners;
        // Only the quoted word is replaced, so the type attribute changes and the tags stay
        // intact. The replacements work on a copy because far is const.
        QTest::newRow("object of type other places nothing")
            << triangleObject(1)
                   + QByteArray(far)
                         .replace("id=\"1\"", "id=\"2\"")
                         .replace("\"model\"", "\"other\"")
            << item(2) + item(1) << triangleCorners;
        QTest::newRow("support object is read")
            << QByteArray(triangleObject(3)).replace("\"model\"", "\"support\"") << item(3)
            << triangleCorners;
    }

    void objectsByIdAndType()
    {
        QFETCH(QByteArray, resources);
        QFETCH(QByteArray, build);
        QFETCH(QList<QVector3D>, expected);
        Trel3MFImporter reader;
        const TrelMeshReadResult result = readBytes(reader, package3mf(model(resources, build)));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QVERIFY(isNear(*result.mesh.vertices, expected));
    }

    void units_data()
    {
        QTest::addColumn<QByteArray>("attribute");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<float>("scale");
        QTest::newRow("none: millimetres") << QByteArray() << "millimeter" << 1.0f;
        QTest::newRow("empty: millimetres") << QByteArray(" unit=\"\"") << "millimeter" << 1.0f;
        QTest::newRow("millimeter") << QByteArray(" unit=\"millimeter\"") << "millimeter" << 1.0f;
        QTest::newRow("inch") << QByteArray(" unit=\"inch\"") << "inch" << 1.0f;
        QTest::newRow("foot is feet") << QByteArray(" unit=\"foot\"") << "feet" << 1.0f;
        // Centimetres are converted, so a coordinate of 1 becomes 10 and the reported unit is
        // millimetres. In the other rows the coordinates stay as written and only the unit name
        // carries the meaning.
        QTest::newRow("centimeter scaled to mm")
            << QByteArray(" unit=\"centimeter\"") << "millimeter" << 10.0f;
        QTest::newRow("micron") << QByteArray(" unit=\"micron\"") << "micron" << 1.0f;
        QTest::newRow("meter") << QByteArray(" unit=\"meter\"") << "meter" << 1.0f;
    }

    void units()
    {
        QFETCH(QByteArray, attribute);
        QFETCH(QString, unit);
        QFETCH(float, scale);
        Trel3MFImporter reader;
        const TrelMeshReadResult result
            = readBytes(reader, package3mf(model(triangleObject(1), item(1), attribute)));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QCOMPARE(result.mesh.unit, unit);
        // The second corner is (1, 0, 0) in the file, so its x is the scale factor itself.
        QCOMPARE(result.mesh.vertices->at(1), QVector3D(scale, 0, 0));
    }

    void transforms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector3D>("point");
        QTest::addColumn<QVector3D>("expected");
        // The last three of the twelve values are the translation, and the nine before them are
        // the linear part.
        QTest::newRow("translation")
            << "1 0 0 0 1 0 0 0 1 10 0 0" << QVector3D(1, 2, 3) << QVector3D(11, 2, 3);
        QTest::newRow("scale per axis")
            << "2 0 0 0 3 0 0 0 4 0 0 0" << QVector3D(1, 1, 1) << QVector3D(2, 3, 4);
        // Points are row vectors multiplied from the left: (1, 0, 5) takes the first row 0 1 0
        // once and the third row 0 0 1 five times, which gives (0, 1, 5). A transposed matrix
        // would turn the other way.
        QTest::newRow("quarter turn about z")
            << "0 1 0 -1 0 0 0 0 1 0 0 0" << QVector3D(1, 0, 5) << QVector3D(0, 1, 5);
        // Eleven numbers are accepted here because the empty part between the two blanks counts as
        // a twelfth value of 0. The translation is therefore 0, 10, 0 and not 10, 0.
        QTest::newRow("two blanks make an empty part")
            << "1 0 0 0 1 0 0 0 1  10 0" << QVector3D(0, 0, 0) << QVector3D(0, 10, 0);
        // The blank at the end makes a thirteenth, empty part, which must not disturb the twelve
        // before it.
        QTest::newRow("trailing blank")
            << "1 0 0 0 1 0 0 0 1 10 0 0 " << QVector3D(0, 0, 0) << QVector3D(10, 0, 0);
        QTest::newRow("exponents") << "1 0 0 0 1 0 0 0 1 1e1 -2.5E0 .5" << QVector3D(0, 0, 0)
                                   << QVector3D(10, -2.5f, 0.5f);
    }

    void transforms()
    {
        QFETCH(QString, text);
        QFETCH(QVector3D, point);
        QFETCH(QVector3D, expected);
        const std::optional<QMatrix4x4> matrix = Trel3MFImporter::parseTransform(text);
        QVERIFY(matrix);
        QCOMPARE(matrix->map(point), expected);
    }

    void shortTransformIsRefused()
    {
        // Eleven values with single blanks give no matrix at all; the missing one is not filled up
        // with 0.
        QVERIFY(!Trel3MFImporter::parseTransform(u"1 0 0 0 1 0 0 0 1 10 0"));
        QVERIFY(!Trel3MFImporter::parseTransform(u""));
    }

    void findsModelPartThroughRelationships_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("part");
        QTest::newRow("usual name") << "/3D/3dmodel.model"
                                    << "3D/3dmodel.model";
        QTest::newRow("other name") << "/3D/plate_1.model"
                                    << "3D/plate_1.model";
        QTest::newRow("no leading slash") << "3D/a.model"
                                          << "3D/a.model";
        // The target and the entry name differ in letter case only, and the part must still be
        // found.
        QTest::newRow("letter case differs") << "/3D/3DModel.model"
                                             << "3D/3dmodel.model";
    }

    void findsModelPartThroughRelationships()
    {
        QFETCH(QString, target);
        QFETCH(QString, part);
        Trel3MFImporter reader;
        const TrelMeshReadResult result
            = readBytes(reader, package3mf(model(triangleObject(1), item(1)), target, part));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QCOMPARE(result.mesh.vertices->size(), 3);
    }

    void refusesBrokenFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fragment");
        // The rows derive their input from this sound model and package, each on a copy, so a
        // refusal comes from the one change made.
        const QByteArray good = model(triangleObject(1), item(1));
        const QByteArray goodPackage = package3mf(good);
        const QString part = QStringLiteral("3D/3dmodel.model");

        QTest::newRow("no zip archive")
            << QByteArray("<model/>") << "cannot be opened by QuaZip::mdUnzip";
        // The end record of a zip without a comment has 22 bytes, so cutting 40 removes it and the
        // tail of the central directory.
        QTest::newRow("archive cut short")
            << goodPackage.left(goodPackage.size() - 40) << "cannot be opened by QuaZip::mdUnzip";
        QTest::newRow("no relationships")
            << ModelioZip::zip({{part, good}}) << "has no \"_rels/.rels\" entry";
        QTest::newRow("relationships name no model") << ModelioZip::zip(
            {{"_rels/.rels", "<Relationships><Relationship Type=\"x\" Target=\"/a\"/>"
                             "</Relationships>"},
             {part, good}}) << "names no 3D model part";
        // The relationships name one part while the archive holds the model under another name.
        QTest::newRow("model part missing")
            << package3mf(good, "/3D/3dmodel.model", "3D/other.model")
            << "has no entry \"3D/3dmodel.model\"";
        QTest::newRow("model text cut short")
            << package3mf(good.left(good.indexOf("</triangles>"))) << "no well-formed XML";
        // The root element is closed again after the cut, so the XML is well-formed and the
        // missing build is the only fault.
        QTest::newRow("no build") << package3mf(good.left(good.indexOf("<build>")) + "</model>")
                                  << "has no build element";
        // The resources do hold a triangle, but an object that no item places adds nothing to the
        // mesh.
        QTest::newRow("empty build")
            << package3mf(model(triangleObject(1), "")) << "holds no triangles";
        // The entities would expand to only 2400 characters: 10 for a, 100 for b, 800 for c, used
        // three times. The file is thus refused for declaring entities and not for its size. The
        // declarations have to stand between the XML declaration and the root element, hence the
        // cut at the model tag.
        QTest::newRow("entity expansion") << package3mf(
            "<?xml version=\"1.0\"?>\n<!DOCTYPE model [\n <!ENTITY a \"aaaaaaaaaa\">\n"
            " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n <!ENTITY c "
            "\"&b;&b;&b;&b;&b;&b;&b;&b;\">\n]>\n"
            + good.mid(good.indexOf("<model")).replace("another tool", "&c;&c;&c;"))
                                          << "declares XML entities";
        QTest::newRow("unknown unit")
            << package3mf(model(triangleObject(1), item(1), " unit=\"furlong\""))
            << "\"furlong\" is no 3MF unit";
        // Index 3 would be valid in the joined mesh of six vertices, where it is the first corner
        // of object 2. The check therefore has to use the object's own three vertices.
        QTest::newRow("index beyond its mesh") << package3mf(
            model(meshObject(1, triangleCorners, {0, 1, 3}) + triangleObject(2), item(1) + item(2)))
                                               << "names vertex 3, but its mesh has 3 vertices";
        QTest::newRow("index not a number")
            << package3mf(QByteArray(good).replace("v3=\"2\"", "v3=\"two\""))
            << "\"two\", which is no vertex index";
        QTest::newRow("negative index")
            << package3mf(QByteArray(good).replace("v3=\"2\"", "v3=\"-1\""))
            << "\"-1\", which is no vertex index";
        QTest::newRow("corner missing") << package3mf(QByteArray(good).replace("v2=\"1\"", ""))
                                        << "a triangle has no \"v2\" attribute";
        QTest::newRow("vertex without y") << package3mf(QByteArray(good).replace("y=\"1\"", ""))
                                          << "a vertex has no \"y\" attribute";
        // With the triangles first, the index 9 can be judged only once the vertices behind them
        // have been counted.
        QTest::newRow("triangles before vertices") << package3mf(
            model("  <object id=\"1\"><mesh><triangles><triangle v1=\"0\" v2=\"1\" v3=\"9\"/>"
                  "</triangles><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" "
                  "y=\"0\" z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/></vertices></mesh></object>\n",
                  item(1))) << "names vertex 9, but the mesh has 3 vertices";
        QTest::newRow("transform of eleven values")
            << package3mf(model(triangleObject(1), item(1, "1 0 0 0 1 0 0 0 1 0 0")))
            << "fewer than twelve values";
        // Object 1 places object 2, which places object 1 again; following them without a check
        // would never end.
        QTest::newRow("components in a cycle") << package3mf(
            model(componentObject(1, {{2, QByteArray()}}) + componentObject(2, {{1, QByteArray()}}),
                  item(1))) << "object 1 contains itself";
        // Objects 1 to 99 each place the next one, down to the mesh in object 100, which goes well
        // past 64 levels without any cycle.
        QByteArray deep = triangleObject(100);
        for (int id = 1; id < 100; ++id)
            deep += componentObject(id, {{id + 1, QByteArray()}});
        QTest::newRow("components nested too deep")
            << package3mf(model(deep, item(1))) << "nested more than 64 levels";
        // Objects 1 to 39 each place the next one twice, so object 40 would be placed 2^39 times.
        // The chain stays below 64 levels and the mesh is empty, so neither the depth limit nor a
        // triangle count would stop it; only a limit on placements does.
        QByteArray doubling = meshObject(40, {}, {});
        for (int id = 1; id < 40; ++id)
            doubling += componentObject(id, {{id + 1, QByteArray()}, {id + 1, QByteArray()}});
        QTest::newRow("components doubling at every level")
            << package3mf(model(doubling, item(1))) << "place objects more than 1048576 times";
        // Object 1 also exists in the main model part, so a reader that ignored the path would
        // quietly place the wrong object.
        QTest::newRow("object of another model part")
            << package3mf(model(
                   triangleObject(1),
                   "<item objectid=\"1\" p:path=\"/3D/Objects/part.model\" "
                   "xmlns:p=\"http://schemas.microsoft.com/3dmanufacturing/production/2015/06\"/>"))
            << "model part \"3D/Objects/part.model\" through the 3MF production extension, "
               "which this reader does not read";

        QByteArray huge = goodPackage;
        // 0x90000000 is 2415919104, above the limit of 1073741824 yet still within the 32-bit size
        // field. The -1 keeps the compressed size.
        ModelioZip::patchSizes(huge, part, -1, 0x90000000LL);
        QTest::newRow("entry larger than any model part")
            << huge << "more than the 1073741824 bytes";
        QByteArray inflating = goodPackage;
        // 400000000 is below the size limit, so another check must catch it: deflate expands by at
        // most about 1032 to 1, and the few hundred compressed bytes of this part cannot reach
        // that.
        ModelioZip::patchSizes(inflating, part, -1, 400000000);
        QTest::newRow("expansion deflate cannot give")
            << inflating << "which its compression cannot give";
        QByteArray beyond = goodPackage;
        // The compressed size is set to 100 bytes more than the whole archive has.
        ModelioZip::patchSizes(beyond, part, goodPackage.size() + 100, -1);
        QTest::newRow("compressed size beyond the archive") << beyond << "but the archive has only";
        QByteArray shorter = goodPackage;
        // The declared size is 10 bytes short of what the data really expands to, so the mismatch
        // shows up in reading the entry.
        ModelioZip::patchSizes(shorter, part, -1, good.size() - 10);
        QTest::newRow("declared shorter than its content") << shorter << "is damaged";
        QByteArray damaged = goodPackage;
        // Only the middle third of the compressed data is changed. Headers and directory stay
        // intact, so the archive opens and the damage appears when the entry is read. XOR with a
        // nonzero value changes each byte it touches.
        const auto [offset, length] = ModelioZip::entryData(damaged, part);
        for (qsizetype k = offset + length / 3; k < offset + 2 * length / 3; ++k)
            damaged[k] = char(damaged[k] ^ 0x5A);
        QTest::newRow("entry data damaged") << damaged << "is damaged";
    }

    void refusesBrokenFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fragment);
        Trel3MFImporter reader;
        const TrelMeshReadResult result = readBytes(reader, bytes);
        QCOMPARE(result.status, TrelMeshReadResult::Failed);
        // The message must start with the file name passed by readBytes() and contain the reason
        // given in the row, so a refusal for some other reason fails the test.
        QVERIFY2(result.message.startsWith(QStringLiteral("Loading Error:plate.3mf")),
                 qPrintable(result.message));
        QVERIFY2(result.message.contains(fragment), qPrintable(result.message));
        QVERIFY(!result.mesh.vertices);
        // The same reader reads a sound file next, with nothing left of the broken one.
        const TrelMeshReadResult next
            = readBytes(reader, package3mf(model(triangleObject(1), item(1))));
        QVERIFY2(next.isLoaded(), qPrintable(next.message));
        QCOMPARE(next.mesh.vertices->size(), 3);
    }

    void cancelStopsTheRead()
    {
        QByteArray resources = meshObject(1, triangleCorners, {0, 1, 2});
        // The reader is given a pointer to the flag, so clearing the flag later reaches it without
        // a second call. The flag is declared before the reader and therefore outlives it.
        std::atomic<bool> cancel{true};
        Trel3MFImporter reader;
        reader.setCancelFlag(&cancel);
        const QByteArray bytes = package3mf(model(resources, item(1)));
        // Canceling has a status of its own, distinct from Failed.
        QCOMPARE(readBytes(reader, bytes).status, TrelMeshReadResult::Canceled);
        cancel = false;
        const TrelMeshReadResult next = readBytes(reader, bytes);
        QVERIFY2(next.isLoaded(), qPrintable(next.message));
        QCOMPARE(next.mesh.vertices->size(), 3);
    }

    void reportsRisingProgress()
    {
        QList<QVector3D> vertices;
        QList<int> corners;
        // Each of the 3000 triangles has three vertices of its own, which gives 9000 indices and
        // enough input for more than five progress reports.
        for (int k = 0; k < 3000; ++k) {
            vertices << QVector3D(k, 0, 0) << QVector3D(k, 1, 0) << QVector3D(k, 0, 1);
            corners << 3 * k << 3 * k + 1 << 3 * k + 2;
        }
        RecordingProgress progress;
        Trel3MFImporter reader;
        reader.setProgressHandler(&progress);
        const TrelMeshReadResult result
            = readBytes(reader, package3mf(model(meshObject(1, vertices, corners), item(1))));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QCOMPARE(result.mesh.indices->size(), 9000);
        QVERIFY(progress.fractions.size() > 5);
        QVERIFY(progress.isRising());
        // The last report must be exactly 1, so a progress display ends full.
        QCOMPARE(progress.fractions.last(), 1.0f);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the class.
TREL_TEST_GUILESS_MAIN(tst_3MFImporter)
#include "tst_3mfimporter.moc"
