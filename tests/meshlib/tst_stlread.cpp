/*
 * Checks how stl_open tells binary STL from ASCII and how many facets it stores, by writing small
 * byte strings to a temporary directory and opening them. Free helpers build the bytes, and the
 * class turns them into a numbered file and then into an open result. Two of the tests are driven
 * by tables: Qt Test runs the _data slot first, then the slot of the same name once per row.
 * Failed opens are checked too, because the store must stay consistent after them.
 */
#include "TrelTestMain.h"

#include "MeshlibTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

// A binary STL of `size` bytes and the given header count: facets with the float -2 (a byte
// above 127) when highByte is set, all zero bytes otherwise.
QByteArray binaryBytes(int size, bool highByte, uint32_t headerCount)
{
    QByteArray bytes(size, '\0');
    // Copies 12 bytes whatever the size, so size must be at least 12.
    std::memcpy(bytes.data(), "binary label", 12);
    if (size >= 84)
        std::memcpy(bytes.data() + 80, &headerCount, 4);
    // Only whole 50-byte facets are written: 211 bytes hold two, at offsets 84 and 134, and the
    // last 27 bytes stay zero.
    for (int offset = 84; highByte && offset + 50 <= size; offset += 50) {
        // Normal (0, 0, 1), then the corners (0, 0, 0), (1, 0, 0) and (0, -2, 0). That is 48
        // bytes; the two attribute bytes that end the facet stay zero.
        const float facet[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, -2.f, 0};
        std::memcpy(bytes.data() + offset, facet, sizeof facet);
    }
    return bytes;
}

// One facet is seven lines, the number the reader divides by to get its facet count. The two
// suffixes go on the endloop and endfacet lines, so they add text without adding a line.
QByteArray facetText(const char *normal = "0 0 1", const char *afterLoop = "",
                     const char *afterFacet = "")
{
    return QByteArray("  facet normal ") + normal
           + "\n    outer loop\n      vertex 0 0 0\n      vertex 1 0 0\n      vertex 0 1 0\n"
             "    endloop"
           + afterLoop + "\n  endfacet" + afterFacet + "\n";
}

QByteArray asciiFile(const QByteArray &facets)
{
    return "solid part\n" + facets + "endsolid part\n";
}

} // namespace

class tst_StlRead : public QObject
{
    Q_OBJECT

private slots:
    void binarySizes_data();
    void binarySizes();
    void binaryHeaderCountIgnored();
    void asciiFacets_data();
    void asciiFacets();
    void asciiLongLabelLine();
    void missingFile();

private:
    // Numbers the files so that no sample overwrites an earlier one. The QFile closes on return,
    // which flushes the bytes before stl_open reads them.
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QString::number(++m_files) + ".stl");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
    bool open(stl_file &stl, const QByteArray &bytes)
    {
        // The temporary byte array behind constData() lives until the call returns, so the path
        // stays valid for the whole open.
        return stl_open(&stl, write(bytes).toLocal8Bit().constData());
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

// Facets follow from the length: 284 = 84 + 4 * 50 and 334 = 84 + 5 * 50, while one byte more or
// less fails. A type of -1 marks rows where the type is not compared.
void tst_StlRead::binarySizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("highByte");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("facets");

    QTest::newRow("284 bytes, high byte: 4 facets") << 284 << true << true << int(binary) << 4;
    QTest::newRow("334 bytes: 5 facets") << 334 << true << true << int(binary) << 5;
    QTest::newRow("283 bytes fail") << 283 << true << false << int(binary) << 0;
    QTest::newRow("285 bytes fail") << 285 << true << false << int(binary) << 0;
    QTest::newRow("211 bytes, high byte, fail") << 211 << true << false << -1 << 0;
    QTest::newRow("211 bytes, low bytes, fail") << 211 << false << false << -1 << 0;
    // Same length as the first row but with no byte above 127, so it is taken for text; without a
    // line end it yields no facets.
    QTest::newRow("284 low bytes read as ASCII, no lines")
        << 284 << false << true << int(ascii) << 0;
}

void tst_StlRead::binarySizes()
{
    QFETCH(int, size);
    QFETCH(bool, highByte);
    QFETCH(bool, opens);
    QFETCH(int, type);
    QFETCH(int, facets);

    stl_file stl;
    QCOMPARE(open(stl, binaryBytes(size, highByte, 4)), opens);
    if (type >= 0)
        QCOMPARE(int(stl.stats.type), type);
    if (opens && facets == 0) {
        QVERIFY(stl.facet_start.empty());
    } else if (opens) {
        QCOMPARE(int(stl.stats.number_of_facets), facets);
        QCOMPARE(int(stl.facet_start.size()), facets);
        QCOMPARE(stl.stats.original_number_of_facets, facets);
        QCOMPARE(QByteArray(stl.stats.header), QByteArray("binary label"));
        QCOMPARE(stl.facet_start[1].vertex[2], stl_vertex(0, -2, 0));
        QCOMPARE(stl.stats.min, stl_vertex(0, -2, 0));
        QCOMPARE(stl.stats.max, stl_vertex(1, 0, 0));
        // The edges are 1, 2 and the square root of 5 long, so the shortest is 1.
        QCOMPARE(stl.stats.shortest_edge_extent, 1.f);
    } else {
        // A failed open leaves a store whose lists agree with its count.
        QCOMPARE(stl.facet_start.size(), size_t(stl.stats.number_of_facets));
        QCOMPARE(stl.neighbors_start.size(), size_t(stl.stats.number_of_facets));
    }
}

// The facet count comes from the file length alone: 284 bytes give 4 facets whether the header
// says none, too few or more than an int can hold.
void tst_StlRead::binaryHeaderCountIgnored()
{
    for (uint32_t count : {0u, 3u, 4000000000u}) {
        stl_file stl;
        QVERIFY(open(stl, binaryBytes(284, true, count)));
        QCOMPARE(int(stl.stats.number_of_facets), 4);
    }
}

void tst_StlRead::asciiFacets_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("facets");
    QTest::addColumn<stl_vertex>("normal1");

    const QByteArray two = facetText() + facetText("0 0 -1");
    QTest::newRow("16 lines, 2 facets") << asciiFile(two) << true << 2 << stl_vertex(0, 0, -1);
    QTest::newRow("repeated solid lines")
        << asciiFile(facetText() + "endsolid part\nsolid again\n" + facetText("0 0 -1")) << true
        << 2 << stl_vertex(0, 0, -1);
    // One bad token clears the whole normal, not just its x, and the file still opens.
    QTest::newRow("normal token not a number")
        << asciiFile(facetText() + facetText("x 0 -1")) << true << 2 << stl_vertex(0, 0, 0);
    QTest::newRow("text after endloop and endfacet")
        << asciiFile(facetText("0 0 1", " trailing", "\tmore") + facetText("0 0 -1", "\tx", " y"))
        << true << 2 << stl_vertex(0, 0, -1);
    QTest::newRow("any white space between tokens")
        << asciiFile(facetText()
                     + "facet   normal\t0 0 -1\n\t outer   loop\n vertex\t0  0 0\n"
                       "vertex 1 0 0\n vertex 0 1 0 \nendloop\n\t\tendfacet\n")
        << true << 2 << stl_vertex(0, 0, -1);
    QTest::newRow("CRLF line ends")
        << asciiFile(two).replace("\n", "\r\n") << true << 2 << stl_vertex(0, 0, -1);
    // Failing rows still expect the facet count, because the lists are sized from the line count
    // before the facets are parsed.
    QTest::newRow("missing endloop fails")
        << asciiFile(facetText() + facetText().replace("endloop", "endlooq")) << false << 2
        << stl_vertex();
    QTest::newRow("vertex with two numbers fails")
        << asciiFile(facetText() + facetText().replace("vertex 1 0 0", "vertex 1 0")) << false << 2
        << stl_vertex();
    // Seven more lines make 22 without the solid line, and 22 / 7 = 3 facets, but only two can be
    // parsed.
    QTest::newRow("more lines than facets fails")
        << asciiFile(two
                     + "comment line one\ncomment line two\ncomment line three\n"
                       "comment line four\ncomment line five\ncomment line six\ncomment seven\n")
        << false << 3 << stl_vertex();
}

// Padding goes in at index 10, right after "solid part", so it lengthens the label and leaves the
// line count alone. Type and count are compared before the early return, so they hold for failed
// opens as well.
void tst_StlRead::asciiFacets()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, opens);
    QFETCH(int, facets);
    QFETCH(stl_vertex, normal1);

    // The type test needs 212 bytes; pad the label line of short samples.
    if (text.size() < 212)
        text.insert(10, QByteArray(212 - text.size(), 'x'));
    stl_file stl;
    QCOMPARE(open(stl, text), opens);
    QCOMPARE(int(stl.stats.type), int(ascii));
    QCOMPARE(int(stl.stats.number_of_facets), facets);
    QCOMPARE(stl.facet_start.size(), size_t(facets));
    if (!opens)
        return;
    QCOMPARE(stl.facet_start[0].normal, stl_vertex(0, 0, 1));
    QCOMPARE(stl.facet_start[1].normal, normal1);
    QCOMPARE(stl.facet_start[1].vertex[1], stl_vertex(1, 0, 0));
    QCOMPARE(int(stl.facet_start[1].attribute[0]), 0);
    QCOMPARE(stl.stats.size, stl_vertex(1, 1, 0));
}

void tst_StlRead::asciiLongLabelLine()
{
    // A 300-character first line comes in 99-character pieces; the three that do not begin
    // with "solid" count as lines, which still gives (1 + 14 + 3) / 7 = 2 facets.
    const QByteArray label(295, 'L');
    stl_file stl;
    QVERIFY(open(stl, "solid " + label + "\n" + facetText() + facetText() + "endsolid\n"));
    QCOMPARE(int(stl.stats.number_of_facets), 2);
    // The header keeps the first 80 characters, here "solid " and 74 of the L's.
    QCOMPARE(QByteArray(stl.stats.header), QByteArray("solid " + label).left(80));
}

void tst_StlRead::missingFile()
{
    stl_file stl;
    QVERIFY(!stl_open(&stl, m_dir.filePath("none.stl").toLocal8Bit().constData()));
    QVERIFY(!stl_open(&stl, nullptr));
}

TREL_TEST_GUILESS_MAIN(tst_StlRead)
#include "tst_stlread.moc"
