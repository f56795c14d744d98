/*
 * Builds AMF documents as byte strings, hands them to TrelAMFImporter from memory and checks the
 * vertices, indices, unit, status or message of the result. The builders stack: object() and
 * constellation() write the body, amf() puts the header around it, and readBytes() does the
 * reading. A _data function supplies rows of input and expectation to the slot of the same name.
 * Several refused-file rows quote line numbers of the text, so the line breaks the builders write
 * are part of what the tests rely on.
 */
#include "ModelioTestSupport.h"
#include "ModelioZipFixture.h"
#include "TrelTestMain.h"

#include "modelio/TrelAMFImporter.h"

#include <QBuffer>

#include <atomic>

using namespace ModelioTest;

namespace {

QByteArray amf(const QByteArray &body, const QByteArray &unit = " unit=\"millimeter\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf" + unit
           + " version=\"1.1\">\n <metadata type=\"producer\">another tool</metadata>\n"
             " <material id=\"1\"><color><r>1</r><g>0</g><b>0</b></color></material>\n"
           + body + "</amf>\n";
}

// Nine significant digits bring a float back to the same value when parsed, which lets the tests
// compare unmoved coordinates exactly.
QByteArray number(float value)
{
    return QByteArray::number(value, 'g', 9);
}

// Takes corners in threes and leaves out an incomplete last group. The indices are not compared
// with the vertex count, so {0, 1, 3} on three vertices can write a triangle that names a missing
// one.
QByteArray object(int id, const QList<QVector3D> &vertices, const QList<int> &corners)
{
    QByteArray xml = " <object id=\"" + QByteArray::number(id) + "\">\n  <mesh>\n   <vertices>\n";
    for (const QVector3D &v : vertices)
        xml += "    <vertex><coordinates><x>" + number(v.x()) + "</x><y>" + number(v.y())
               + "</y><z>" + number(v.z())
               + "</z></coordinates><normal><nx>0</nx><ny>0</ny><nz>1</nz></normal></vertex>\n";
    xml += "   </vertices>\n   <volume materialid=\"1\">\n";
    for (qsizetype k = 0; k + 2 < corners.size(); k += 3)
        xml += "    <triangle><v1>" + QByteArray::number(corners[k]) + "</v1><v2>"
               + QByteArray::number(corners[k + 1]) + "</v2><v3>"
               + QByteArray::number(corners[k + 2]) + "</v3></triangle>\n";
    return xml + "   </volume>\n  </mesh>\n </object>\n";
}

QByteArray amfTriangleObject(int id)
{
    return object(id, triangleCorners, {0, 1, 2});
}

struct Placement
{
    int id;
    QVector3D delta;
    QVector3D rotation; // degrees about x, y, z
};

QByteArray constellation(int id, const QList<Placement> &instances)
{
    QByteArray xml = " <constellation id=\"" + QByteArray::number(id) + "\">\n";
    for (const Placement &p : instances) {
        xml += "  <instance objectid=\"" + QByteArray::number(p.id) + "\">";
        const char *names[6] = {"deltax", "deltay", "deltaz", "rx", "ry", "rz"};
        const float values[6] = {p.delta.x(),    p.delta.y(),    p.delta.z(),
                                 p.rotation.x(), p.rotation.y(), p.rotation.z()};
        for (int k = 0; k < 6; ++k) {
            // A zero is left out of the text, so an instance without children also tests what the
            // reader assumes for missing values.
            if (values[k] != 0.0f)
                xml += QByteArray("<") + names[k] + '>' + number(values[k]) + "</" + names[k] + '>';
        }
        xml += "</instance>\n";
    }
    return xml + " </constellation>\n";
}

} // namespace

class tst_AMFImporter : public QObject
{
    Q_OBJECT

private:
    static TrelMeshReadResult readBytes(TrelAMFImporter &reader, const QByteArray &bytes)
    {
        // The buffer is passed on unopened, which leaves the opening to read(), and it is gone
        // once this returns, so the result is examined without its source. The name given here is
        // the one error messages start with.
        QBuffer buffer;
        buffer.setData(bytes);
        return reader.read(buffer, QStringLiteral("arch.amf"));
    }

private slots:
    void canRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("lower case") << "/lab/arch.amf" << true;
        QTest::newRow("upper case") << "ARCH.AMF" << true;
        // Turned down by its last suffix, although zipped bytes are read when they come under an
        // .amf name.
        QTest::newRow("zip suffix") << "arch.amf.zip" << false;
        QTest::newRow("no dot") << "amf" << false;
    }

    void canRead()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        QCOMPARE(TrelAMFImporter().canRead(path), accepted);
    }

    void instanceTransforms_data()
    {
        QTest::addColumn<QVector3D>("delta");
        QTest::addColumn<QVector3D>("rotation");
        QTest::addColumn<QList<QVector3D>>("expected");
        QTest::newRow("moved along all axes")
            << QVector3D(1, 2, 3) << QVector3D() << moved(triangleCorners, {1, 2, 3});
        // rz turns (1,0,0) to (0,1,0), then the move adds 10 in x and gives (10,1,0). Moving first
        // would swing the same vertex to (0,11,0).
        QTest::newRow("deltax 10 and rz 90") << QVector3D(10, 0, 0) << QVector3D(0, 0, 90)
                                             << QList<QVector3D>{{10, 0, 0}, {10, 1, 0}, {9, 0, 0}};
        QTest::newRow("ry 90") << QVector3D() << QVector3D(0, 90, 0)
                               << QList<QVector3D>{{0, 0, 0}, {0, 0, -1}, {0, 1, 0}};
        // The turns give different results when swapped: with rx first (0,1,0) becomes (0,0,1) and
        // rz leaves it there, while rz first would send it to (-1,0,0), where rx has no effect.
        QTest::newRow("rx turns first, rz last")
            << QVector3D() << QVector3D(90, 0, 90)
            << QList<QVector3D>{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    }

    // An object a constellation places comes only where the instance puts it.
    void instanceTransforms()
    {
        QFETCH(QVector3D, delta);
        QFETCH(QVector3D, rotation);
        QFETCH(QList<QVector3D>, expected);
        TrelAMFImporter reader;
        const TrelMeshReadResult result = readBytes(
            reader, amf(amfTriangleObject(1) + constellation(2, {{1, delta, rotation}})));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QVERIFY(isNear(*result.mesh.vertices, expected));
        // Three indices in all: an unmoved copy of the object beside the placed one would add
        // three more.
        QCOMPARE(*result.mesh.indices, sequence(3));
    }

    void constellationsNestAndRepeat()
    {
        // Constellation 3 places constellation 2 (two instances of object 1) raised by 5;
        // an instance of an id nobody has places nothing.
        const QByteArray body = amfTriangleObject(1)
                                + constellation(2, {{1, {10, 0, 0}, {}}, {1, {0, 20, 0}, {}}})
                                + constellation(3, {{2, {0, 0, 5}, {}}, {99, {}, {}}});
        TrelAMFImporter reader;
        const TrelMeshReadResult result = readBytes(reader, amf(body));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        // Only constellation 3 is placed by nobody: its two copies of constellation 2.
        const QList<QVector3D> expected
            = moved(triangleCorners, {10, 0, 5}) + moved(triangleCorners, {0, 20, 5});
        // Moves add up along the chain: (10,0,0) inside constellation 2 plus (0,0,5) from
        // constellation 3 gives (10,0,5).
        QVERIFY(isNear(*result.mesh.vertices, expected));
        QCOMPARE(*result.mesh.indices, sequence(6));
    }

    // An object beside the constellation that places another one stays at its place.
    void unplacedObjectStaysBesideConstellation()
    {
        const QList<QVector3D> far = moved(triangleCorners, {50, 0, 0});
        const QByteArray body = amfTriangleObject(1) + object(4, far, {0, 1, 2})
                                + constellation(2, {{1, {0, 0, 7}, {}}});
        TrelAMFImporter reader;
        const TrelMeshReadResult result = readBytes(reader, amf(body));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        // Constellation 2 comes before object 4 because the output follows the ids, although
        // object 4 is written earlier in the text.
        QVERIFY(isNear(*result.mesh.vertices, moved(triangleCorners, {0, 0, 7}) + far));
    }

    // The ids decide the output order, and the first of two equal ids is kept. The text holds 5, 2
    // and 2 again; the result is the triangle of the first 2, then the quad of 5, while the far
    // vertices of the second 2 are dropped.
    void tableByAscendingIdFirstWins()
    {
        const QList<QVector3D> far = moved(triangleCorners, {50, 0, 0});
        const QList<QVector3D> quad = {{0, 0, 9}, {1, 0, 9}, {1, 1, 9}, {0, 1, 9}};
        const QByteArray body = object(5, quad, {0, 1, 2, 0, 2, 3}) + amfTriangleObject(2)
                                + object(2, far, {0, 1, 2});
        TrelAMFImporter reader;
        const TrelMeshReadResult result = readBytes(reader, amf(body));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QVERIFY(isNear(*result.mesh.vertices, triangleCorners + quad));
        // The quad's indices are shifted by the three vertices before it: 0, 1, 2, 0, 2, 3 become
        // 3, 4, 5, 3, 5, 6.
        QCOMPARE(*result.mesh.indices, (QList<unsigned int>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    }

    void zippedReadsLikePlain_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("deflated entry") << false;
        QTest::newRow("stored entry") << true;
    }

    // One reader takes both forms in turn. Neither entry name ends in .amf, so the model has to be
    // found without the help of a suffix. The 45 degree turn gives coordinates that are not round,
    // and they must still be equal, as both come from the same text.
    void zippedReadsLikePlain()
    {
        QFETCH(bool, stored);
        const QByteArray text
            = amf(amfTriangleObject(1) + constellation(2, {{1, {0, 0, 7}, {0, 0, 45}}}),
                  " unit=\"inch\"");
        TrelAMFImporter reader;
        const TrelMeshReadResult plain = readBytes(reader, text);
        const TrelMeshReadResult zipped = readBytes(
            reader,
            ModelioZip::zip({{"arch", text, stored}, {"readme.txt", "not a model", stored}}));
        QVERIFY2(plain.isLoaded(), qPrintable(plain.message));
        QVERIFY2(zipped.isLoaded(), qPrintable(zipped.message));
        QCOMPARE(*zipped.mesh.vertices, *plain.mesh.vertices);
        QCOMPARE(*zipped.mesh.indices, *plain.mesh.indices);
        QCOMPARE(zipped.mesh.unit, QStringLiteral("inch"));
        // Guards against two empty meshes passing as equal, and shows that the placed object comes
        // out once.
        QCOMPARE(plain.mesh.vertices->size(), 3);
    }

    void units_data()
    {
        QTest::addColumn<QByteArray>("attribute");
        QTest::addColumn<QString>("unit");
        QTest::newRow("none") << QByteArray() << "millimeter";
        QTest::newRow("inch") << QByteArray(" unit=\"inch\"") << "inch";
        QTest::newRow("feet") << QByteArray(" unit=\"feet\"") << "feet";
        QTest::newRow("meter") << QByteArray(" unit=\"meter\"") << "meter";
        QTest::newRow("micron") << QByteArray(" unit=\"micron\"") << "micron";
        QTest::newRow("capitals") << QByteArray(" unit=\"Millimeter\"") << "millimeter";
    }

    // The unit is named, the coordinates stay as written.
    void units()
    {
        QFETCH(QByteArray, attribute);
        QFETCH(QString, unit);
        TrelAMFImporter reader;
        const TrelMeshReadResult result = readBytes(reader, amf(amfTriangleObject(1), attribute));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QCOMPARE(result.mesh.unit, unit);
        QCOMPARE(*result.mesh.vertices, triangleCorners);
    }

    // Each row pairs broken bytes with a piece of the message they must lead to. Rows that edit
    // the good text copy it into a new QByteArray first, since replace() works in place and good
    // is const.
    void refusesBrokenFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fragment");
        const QByteArray good = amf(amfTriangleObject(1));
        QTest::newRow("not XML at all")
            << QByteArray("solid cube\n") << "no well-formed XML at line 1";
        QTest::newRow("mismatched tags")
            << QByteArray(good).replace("</y>", "</x>") << "no well-formed XML at line 8";
        QTest::newRow("text cut short")
            << good.left(good.indexOf("</volume>")) << "no well-formed XML";
        QTest::newRow("no objects") << amf(QByteArray()) << "holds no triangles";
        // Each b is eight times the ten letters of a, so three of them make 240 characters. That
        // is a small text, so the refusal has to come from the declaration and not from the
        // expanded size.
        QTest::newRow("entity expansion")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE amf [\n <!ENTITY a \"aaaaaaaaaa\">\n"
                          " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n")
                   + good.mid(good.indexOf("<amf")).replace("another tool", "&b;&b;&b;")
            << "declares XML entities";
        QTest::newRow("unknown unit")
            << amf(amfTriangleObject(1), " unit=\"cubit\"") << "\"cubit\" is no AMF unit";
        // Object 2 brings three more vertices, so index 3 would exist if the two meshes were
        // counted together. The check has to be against the object's own mesh.
        QTest::newRow("index beyond its mesh")
            << amf(object(1, triangleCorners, {0, 1, 3}) + amfTriangleObject(2))
            << "names vertex 3, but its mesh has 3 vertices";
        QTest::newRow("volume before vertices") << amf(
            " <object id=\"1\"><mesh><volume><triangle><v1>0</v1><v2>1</v2><v3>4</v3></triangle>"
            "</volume><vertices><vertex><coordinates><x>0</x><y>0</y><z>0</z></coordinates></"
            "vertex>"
            "</vertices></mesh></object>\n")
                                                << "triangle 0 of volume 0 of the mesh at line 5 "
                                                   "names vertex 1, but the mesh has 1 vertices";
        QTest::newRow("index not a number")
            << QByteArray(good).replace("<v3>2</v3>", "<v3>2.0</v3>")
            << "\"2.0\", which is no vertex index";
        QTest::newRow("negative index") << QByteArray(good).replace("<v3>2</v3>", "<v3>-2</v3>")
                                        << "\"-2\", which is no vertex index";
        QTest::newRow("triangle without v3") << QByteArray(good).replace("<v3>2</v3>", "")
                                             << "the triangle at line 13 has no \"v3\"";
        QTest::newRow("vertex without coordinates")
            << QByteArray(good).replace("<coordinates><x>1</x><y>0</y><z>0</z></coordinates>", "")
            << "the vertex at line 9 has no coordinates";
        QTest::newRow("constellation placing itself")
            << amf(amfTriangleObject(1) + constellation(2, {{1, {}, {}}, {2, {1, 0, 0}, {}}}))
            << "constellation 2 places itself";
        QByteArray doubling = amfTriangleObject(1);
        // Constellation n holds 2 to the power n-1 triangles: 26 gives 33554432, 27 gives 67108864
        // and passes the limit, and 39 would need over 270 billion. The count therefore has to be
        // checked before the copies are made.
        for (int id = 2; id < 40; ++id)
            doubling += constellation(id, {{id - 1, {}, {}}, {id - 1, {1, 0, 0}, {}}});
        QTest::newRow("constellations doubling at every level")
            << amf(doubling) << "would produce more than 50000000 triangles";
        QByteArray deep = amfTriangleObject(1);
        // Each constellation places the next id and 79 places object 1, a chain of 78 that ends in
        // one triangle. The depth alone is refused here, not the triangle count.
        for (int id = 2; id < 80; ++id)
            deep += constellation(id, {{id + 1 < 80 ? id + 1 : 1, {}, {}}});
        QTest::newRow("constellations nested too deep")
            << amf(deep) << "nested more than 64 levels";

        const QByteArray zipped = ModelioZip::zip({{"arch.amf", good}});
        QTest::newRow("zip without entries") << ModelioZip::zip({}) << "holds no entry";
        QTest::newRow("zip cut short")
            << zipped.left(zipped.size() - 30) << "no readable zip archive";
        QByteArray huge = zipped;
        // 0xF0000000 is 4026531840, above the 1073741824 bytes the message names yet still within
        // a 32-bit size field. The entry itself holds a short text, so the refusal has to rest on
        // the stated size.
        ModelioZip::patchSizes(huge, "arch.amf", -1, 0xF0000000LL);
        QTest::newRow("zip entry too large") << huge << "more than the 1073741824 bytes";
        QByteArray damaged = zipped;
        const auto [offset, length] = ModelioZip::entryData(damaged, "arch.amf");
        // Inverts the second quarter of the entry's data, for example bytes 100 to 199 of 400, and
        // leaves the rest of the archive as it was. The cast is needed because ~ turns the char
        // into an int.
        for (qsizetype k = offset + length / 4; k < offset + length / 2; ++k)
            damaged[k] = char(~damaged[k]);
        QTest::newRow("zip entry damaged") << damaged << "is damaged";
    }

    void refusesBrokenFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fragment);
        TrelAMFImporter reader;
        const TrelMeshReadResult result = readBytes(reader, bytes);
        QCOMPARE(result.status, TrelMeshReadResult::Failed);
        QVERIFY2(result.message.startsWith(QStringLiteral("Loading Error:arch.amf")),
                 qPrintable(result.message));
        QVERIFY2(result.message.contains(fragment), qPrintable(result.message));
        // Nothing of the broken file reaches the next read.
        const TrelMeshReadResult next = readBytes(reader, amf(amfTriangleObject(4)));
        QVERIFY2(next.isLoaded(), qPrintable(next.message));
        QCOMPARE(*next.mesh.vertices, triangleCorners);
    }

    void cancelStopsTheRead_data()
    {
        QTest::addColumn<bool>("zipped");
        QTest::newRow("plain") << false;
        QTest::newRow("zipped") << true;
    }

    void cancelStopsTheRead()
    {
        QFETCH(bool, zipped);
        const QByteArray text = amf(amfTriangleObject(1));
        const QByteArray bytes = zipped ? ModelioZip::zip({{"a.amf", text}}) : text;
        // Set before the read begins, so even a file of one triangle has to notice it. The reader
        // works with the address, so the flag is declared first to outlive it, and clearing it
        // below is enough to let the same reader load again.
        std::atomic<bool> cancel{true};
        TrelAMFImporter reader;
        reader.setCancelFlag(&cancel);
        QCOMPARE(readBytes(reader, bytes).status, TrelMeshReadResult::Canceled);
        cancel = false;
        QVERIFY(readBytes(reader, bytes).isLoaded());
    }

    void reportsRisingProgress()
    {
        QList<QVector3D> vertices;
        QList<int> corners;
        for (int k = 0; k < 2000; ++k) {
            // Triangle k owns vertices 3k to 3k+2, so triangle 1 uses 3, 4 and 5. The 6000
            // vertices make the text long enough for a series of reports.
            vertices << QVector3D(k, 0, 0) << QVector3D(k, 1, 0) << QVector3D(k, 0, 1);
            corners << 3 * k << 3 * k + 1 << 3 * k + 2;
        }
        RecordingProgress progress;
        TrelAMFImporter reader;
        reader.setProgressHandler(&progress);
        const TrelMeshReadResult result
            = readBytes(reader, ModelioZip::zip({{"big.amf", amf(object(1, vertices, corners))}}));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QVERIFY(progress.fractions.size() > 5);
        QVERIFY(progress.isRising());
        QCOMPARE(progress.fractions.last(), 1.0f);
    }
};

TREL_TEST_GUILESS_MAIN(tst_AMFImporter)
#include "tst_amfimporter.moc"
