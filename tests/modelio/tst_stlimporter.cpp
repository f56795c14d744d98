/*
 * Feeds STL bytes to the importer and checks the mesh, error message, progress reports or cancel
 * result that come back. The support helpers build most inputs in memory from a flat list of
 * corners, three per facet, so the same list also serves as the expected result. readBytes does
 * the in-memory reads, and verifySoup then wants the corners in file order with none merged.
 * Several tests use one reader for two reads, because its settings and last error stay in the
 * object between reads and must not spoil the next one.
 */
#include "ModelioTestSupport.h"
#include "TrelTestMain.h"

#include "modelio/TrelSTLImporter.h"
#include "scene/TrelModelData.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <limits>

using namespace ModelioTest;

// Qt Test runs each private slot that takes no arguments. A slot whose name ends in _data fills a
// table first, and the slot without that ending then runs once per row. QFETCH finds a column by
// its name and type, so a column renamed or retyped in the table must be changed in the test as
// well.
class tst_STLImporter : public QObject
{
    Q_OBJECT

private:
    // The buffer is handed over unopened, so read() has to open it itself. It is destroyed on
    // return, and the result must therefore hold its own mesh data rather than point into the
    // bytes. The name is the one an error message gives for the input, as brokenInput checks.
    static TrelMeshReadResult readBytes(TrelSTLImporter &reader, const QByteArray &bytes,
                                        const QString &name = QStringLiteral("part.stl"))
    {
        QBuffer buffer;
        buffer.setData(bytes);
        return reader.read(buffer, name);
    }

    // A failed check returns from this helper only, not from the test that called it. The test is
    // still marked as failed, but its next statements run, so callers must not rely on the mesh
    // being there afterwards.
    static void verifySoup(const TrelMeshReadResult &result, const Triangles &expected)
    {
        // This has to come first: a failed read leaves the vertices and indices null, and the
        // lines below dereference both.
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QCOMPARE(result.mesh.unit, QStringLiteral("millimeter"));
        QCOMPARE(*result.mesh.vertices, expected);
        QCOMPARE(result.mesh.indices->size(), expected.size());
        // Corner k has index k because nothing is welded: a box of 12 facets gives 36 corners and
        // the indices 0 to 35, even though it has only 8 different corner points. The size check
        // above keeps at(k) within range.
        for (qsizetype k = 0; k < expected.size(); ++k)
            QCOMPARE(result.mesh.indices->at(k), unsigned(k));
    }

private slots:
    void canRead_data()
    {
        // Only the name is judged here, and none of these paths has to exist. A string literal
        // given to a row is stored as a QString, which is why this column has that type; columns
        // of QByteArray need a value of that type.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("lower case") << "/models/jaw.stl" << true;
        QTest::newRow("upper case") << "/models/JAW.STL" << true;
        QTest::newRow("mixed case") << "jaw.Stl" << true;
        QTest::newRow("dot in folder") << "/models.v2/jaw.stl" << true;
        QTest::newRow("backup suffix") << "jaw.stl.bak" << false;
        QTest::newRow("no dot") << "stl" << false;
        QTest::newRow("other format") << "jaw.obj" << false;
    }

    void canRead()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        QCOMPARE(TrelSTLImporter().canRead(path), accepted);
    }

    // Facets of corners that no other facet has, so that any facet read into the wrong
    // place shows.
    static Triangles distinctFacets(int count)
    {
        // Although it stands among the slots, this function takes an argument, so Qt Test does not
        // run it as a test.
        Triangles corners;
        corners.reserve(3 * count);
        for (int k = 0; k < count; ++k) {
            // Facets lie on a grid 1000 wide: facet 1234 starts at x = 234, y = 1 and has the
            // corners (234, 1, 0), (234.5, 1, 0) and (234, 1.5, 1). Steps of one half are exact in
            // a float at this size, so the corners can be compared without a tolerance.
            const float x = float(k % 1000), y = float(k / 1000);
            corners << QVector3D(x, y, 0) << QVector3D(x + 0.5f, y, 0) << QVector3D(x, y + 0.5f, 1);
        }
        return corners;
    }

    void readsBinary_data()
    {
        QTest::addColumn<Triangles>("corners");
        QTest::newRow("one box") << box({0, 0, 0}, {10, 20, 30});
        // Read on one thread below 16,384 facets; above, in blocks of 65,536 facets cut
        // into parts read side by side.
        QTest::newRow("one thread's worth") << distinctFacets(16383);
        // This row and the one above stand on either side of the limit, so a facet lost or doubled
        // by either way of reading would show.
        QTest::newRow("just into the parts") << distinctFacets(16384);
        // 135,171 facets: two full blocks of 65,536 and 4,099 left over. The odd remainder cannot
        // be split into two equal parts, which tests the ends of the parts as well.
        QTest::newRow("three blocks, the last partly") << distinctFacets(2 * 65536 + 4099);
    }

    void readsBinary()
    {
        QFETCH(Triangles, corners);
        TrelSTLImporter reader;
        const QByteArray bytes = binaryStl(corners);
        // A binary file has an 80-byte header, a 4-byte count and 50 bytes per facet, so the 36
        // corners of a box make 84 + 12 * 50 = 684 bytes. This checks the helper before the reader
        // is judged by its output.
        QCOMPARE(bytes.size(), 84 + corners.size() / 3 * 50);
        verifySoup(readBytes(reader, bytes), corners);
    }

    void readsAsciiForms_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Triangles>("expected");
        // The values mix signs, fractions and small and large sizes. The second facet shares b and
        // c with the first, so a reader that merged equal corners would return four instead of the
        // six expected.
        const QVector3D a(1, 2, 3), b(4.5f, -6, 7e-3f), c(-1e3f, 0, 0.25f), d(9, 9, 9);
        const QByteArray one = asciiFacet(a, b, c);
        const QByteArray two = asciiFacet(b, d, c);
        QTest::newRow("one solid") << "solid x\n" + one + two + "endsolid x\n"
                                   << Triangles{a, b, c, b, d, c};
        QTest::newRow("two solids make one mesh")
            << "solid x\n" + one + "endsolid x\nsolid y\n" + two + "endsolid y\n"
            << Triangles{a, b, c, b, d, c};
        QTest::newRow("keywords in capitals")
            << QByteArray("SOLID X\n" + one.toUpper() + "ENDSOLID X\n") << Triangles{a, b, c};
        // The literal can run straight on after \xBF because "s" is no hexadecimal digit and so
        // ends the escape. The facet is copied first, since replace() changes the array it is
        // called on and the later rows still need the original.
        QTest::newRow("byte order mark, CRLF and tabs") << QByteArray(
            "\xEF\xBB\xBFsolid x\r\n" + QByteArray(one).replace('\n', "\r\n").replace("  ", "\t")
            + "endsolid\r\n") << Triangles{a, b, c};
        // Written by hand to give the same corners as facet one: 0.007 must become the same float
        // as 7e-3f, and -0 compares equal to 0. Several keywords share a line, so the reader has
        // to go by words and not by lines.
        QTest::newRow("signed and exponent numbers") << QByteArray(
            "solid\nfacet normal 0 0 1 outer loop\nvertex +1 2.0E+0 3e0\nvertex 4.5 -6 0.007\n"
            "vertex -1000 -0 .25\nendloop endfacet\nendsolid\n")
                                                     << Triangles{a, b, c};
        QTest::newRow("solid name of many words")
            << "solid made by a scanner of the lab\n" + one + "endsolid\n"
            << Triangles{a, b, c};
        // The name alone is far longer than the 50 words in which a "facet" is looked for, as the
        // message in brokenInput_data tells. The words of the solid's name must therefore not use
        // up that search.
        QByteArray longName = "solid";
        for (int k = 0; k < 300; ++k)
            longName += " word";
        QTest::newRow("solid name of 300 words") << longName + '\n' + one + two + "endsolid\n"
                                                 << Triangles{a, b, c, b, d, c};
        QTest::newRow("second solid with a long name")
            << "solid x\n" + one + "endsolid x\n" + longName + '\n' + two + "endsolid\n"
            << Triangles{a, b, c, b, d, c};
        // The text may end after any complete facet, whereas an end inside a facet is an error;
        // brokenInput_data has the matching case.
        QTest::newRow("no endsolid after a complete facet")
            << "solid x\n" + one << Triangles{a, b, c};
        QTest::newRow("no newline after the last word")
            << "solid x\n" + one + "endsolid" << Triangles{a, b, c};
        QTest::newRow("no newline inside the last facet")
            << QByteArray("solid x\n" + one).chopped(1) << Triangles{a, b, c};
        // 800 boxes of 12 facets make 9,600 facets, so words and numbers are bound to fall across
        // the border between two read blocks.
        Triangles many;
        for (int k = 0; k < 800; ++k)
            many += box({float(k), 0, 0}, {float(k) + 0.5f, 1, 1});
        QTest::newRow("longer than one read block") << asciiStl(many) << many;
        // A normal need not be finite, but a vertex must be, as the nan row of brokenInput_data
        // shows. The replacement works only while asciiFacet writes exactly "normal 0 0 0"; with
        // any other text replace() changes nothing and the row tests an ordinary facet.
        QTest::newRow("normal written as nan") // some writers do this for slivers
            << QByteArray("solid\n" + QByteArray(one).replace("normal 0 0 0", "normal nan nan nan")
                          + "endsolid\n")
            << Triangles{a, b, c};
    }

    void readsAsciiForms()
    {
        QFETCH(QByteArray, text);
        QFETCH(Triangles, expected);
        TrelSTLImporter reader;
        verifySoup(readBytes(reader, text), expected);
    }

    // A caller that welds at once takes the soup without its list of 0, 1, 2, ...: the
    // checks of a read hold all the same, the reader gives the list again when asked, and
    // readFile always gives the mesh one.
    void soupWithoutIndices_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Triangles>("expected"); // none: the read fails
        QTest::addColumn<QString>("failure");
        const Triangles many = distinctFacets(2 * 65536 + 4099);
        QTest::newRow("binary, three blocks") << binaryStl(many) << many << QString();
        const Triangles cube = box({0, 0, 0}, {2, 3, 4});
        QTest::newRow("ascii") << asciiStl(cube) << cube << QString();
        QTest::newRow("binary, zero facets")
            << binaryStl({}) << Triangles() << QStringLiteral("holds no triangles");
        // The -1 leaves the count field at the true number of facets, so the size fits and the
        // file is read as binary in spite of its header text.
        QTest::newRow("binary with a header that reads as ascii")
            << binaryStl(cube, -1, "solid cube facet normal exported") << cube << QString();
    }

    void soupWithoutIndices()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Triangles, expected);
        QFETCH(QString, failure);
        TrelSTLImporter reader;
        // The setting stays with the reader, so it holds for the read below and also for the later
        // readFile, which has to add the list on its own.
        reader.setSoupWithoutIndices(true);
        const TrelMeshReadResult result = readBytes(reader, bytes);
        if (!failure.isEmpty()) {
            QCOMPARE(result.status, TrelMeshReadResult::Failed);
            QVERIFY2(result.message.contains(failure), qPrintable(result.message));
            return;
        }
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QVERIFY(!result.mesh.indices);
        QCOMPARE(*result.mesh.vertices, expected);
        // With no index list the count has to come from the corners alone, three to a triangle.
        QCOMPARE(result.mesh.triangleCount(), expected.size() / 3);

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("part.stl")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        // QFile keeps written data in its own buffer until it is flushed or closed. Without this
        // the reader could find a file that is still short.
        file.close();
        TrelModelData mesh;
        reader.readFile(file.fileName(), &mesh);
        QCOMPARE(*mesh.getVertexArray(), expected);
        QVERIFY(mesh.getIndexArray());
        QCOMPARE(*mesh.getIndexArray(), sequence(unsigned(expected.size())));

        // The same object is switched back, so this shows that the setting can be undone and that
        // the two reads before left nothing behind.
        reader.setSoupWithoutIndices(false);
        verifySoup(readBytes(reader, bytes), expected);
    }

    // The size says n facets whatever the count field says: read n, and say so.
    void binaryCountFieldDisagreesWithSize_data()
    {
        // The column is 64 bits wide because the last row, 2147483660, does not fit a signed
        // 32-bit int, though it does fit the file's unsigned 32-bit field. It is 2^31 + 12, and 50
        // * 2^31 is a multiple of 2^32, so only the 12 facets' worth would remain after wrapping.
        QTest::addColumn<qint64>("count");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("too small") << qint64(11);
        QTest::newRow("too large") << qint64(13);
        // 84 + 50 * 2147483660 wraps round to 684 in 32-bit arithmetic.
        QTest::newRow("wraps in 32 bits") << qint64(2147483660LL);
    }

    void binaryCountFieldDisagreesWithSize()
    {
        QFETCH(qint64, count);
        const Triangles cube = box({0, 0, 0}, {1, 1, 1});
        TrelSTLImporter reader;
        // This must stand before the read. Qt Test then swallows the one matching warning, and
        // fails the test if the warning never comes, so a silent repair of the count would not
        // pass.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("announces %1 facets, but its size "
                                                               "holds 12; it is read as 12 facets")
                                                    .arg(quint32(count))));
        verifySoup(readBytes(reader, binaryStl(cube, count)), cube);
    }

    void binaryHeaderWithFacetWordIsReadAsBinary()
    {
        // A file that passes the ASCII test but whose size fits its binary header.
        const Triangles cube = box({-1, -1, -1}, {1, 1, 1});
        const QByteArray bytes = binaryStl(cube, -1, "solid cube facet normal exported");
        TrelSTLImporter reader;
        QBuffer device;
        device.setData(bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        // Both answers are yes, so read() has to let the binary one win. They are asked in turn on
        // the same open device, so the first call must not leave it in a state that misleads the
        // second.
        QVERIFY(reader.isASCII(device));
        QVERIFY(reader.isBinary(device));
        verifySoup(readBytes(reader, bytes), cube);
        QVERIFY(reader.lastError().isEmpty());
    }

    void readsCommittedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("triangles");
        QTest::addColumn<QVector3D>("low");
        QTest::addColumn<QVector3D>("high");
        QTest::newRow("ascii box") << "modelio/box_10x20x20_ascii.stl" << 12 << QVector3D(0, 0, 5)
                                   << QVector3D(10, 20, 25);
        QTest::newRow("binary tetrahedron")
            << "modelio/tetra_binary.stl" << 4 << QVector3D(0, 0, 2) << QVector3D(30, 30, 12);
    }

    void readsCommittedFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, triangles);
        QFETCH(QVector3D, low);
        QFETCH(QVector3D, high);
        TrelSTLImporter reader;
        const TrelMeshReadResult result = reader.read(TrelTest::dataPath(file));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QCOMPARE(result.mesh.triangleCount(), triangles);
        // The bounds start inside out, so the first vertex replaces both of them. The start values
        // only need to lie beyond every coordinate of the files.
        QVector3D lo(1e9f, 1e9f, 1e9f), hi = -lo;
        for (const QVector3D &v : *result.mesh.vertices) {
            lo = QVector3D(qMin(lo.x(), v.x()), qMin(lo.y(), v.y()), qMin(lo.z(), v.z()));
            hi = QVector3D(qMax(hi.x(), v.x()), qMax(hi.y(), v.y()), qMax(hi.z(), v.z()));
        }
        QCOMPARE(lo, low);
        QCOMPARE(hi, high);
    }

    void brokenInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("place");

        const Triangles cube = box({0, 0, 0}, {1, 1, 1});
        const QByteArray good = binaryStl(cube);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        Triangles withNan = cube, withInf = cube;
        // Corner 1 of facet 3 and corner 2 of facet 11. A facet's offset is 84 + 50 * index, which
        // gives the 234 and 634 in the messages expected below.
        withNan[3 * 3 + 1].setY(nan);
        withInf[11 * 3 + 2].setZ(-inf);
        const QByteArray facet = asciiFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});

        // Ten bytes are cut and not fifty: 634 bytes would hold exactly 11 facets, and such a file
        // is read with a warning. The 674 bytes here hold no whole number of facets, so the read
        // must fail.
        QTest::newRow("binary, truncated")
            << good.left(good.size() - 10)
            << "announces 12 facets, which take 684 bytes, but the file has 674 bytes";
        QTest::newRow("binary, one byte too many") << good + '\0' << "but the file has 685 bytes";
        // A wrong count is forgiven only when the size fits whole facets. Here 691 - 84 = 607
        // bytes are 12 facets and 7 bytes over, so neither the count nor the size can be believed.
        QTest::newRow("binary, wrong count and a size of no whole facets")
            << binaryStl(cube, 11).append(7, '\0') << "announces 11 facets";
        QTest::newRow("binary, zero facets") << binaryStl({}) << "holds no triangles";
        QTest::newRow("binary, NaN coordinate")
            << binaryStl(withNan)
            << "facet index 3 at byte offset 234 has a coordinate that is not a finite";
        QTest::newRow("binary, infinite coordinate")
            << binaryStl(withInf) << "facet index 11 at byte offset 634 has a coordinate";
        // Past the first block and in parts read side by side: the first bad facet of the
        // file is named, whichever part is read first.
        const int many = 2 * 65536 + 100;
        // All the bad facets lie in the second block, which runs from 65,536 to 131,071. In
        // twoBad, 69000 and 70000 are near its start and 131000 near its end, and 69000 has to be
        // named although it is not the first one set here.
        Triangles lateNan = distinctFacets(many), twoBad = distinctFacets(many);
        lateNan[3 * 100003].setX(nan);
        twoBad[3 * 70000 + 2].setZ(inf);
        twoBad[3 * 69000 + 1].setY(-inf);
        twoBad[3 * 131000].setX(nan);
        QTest::newRow("binary, NaN in a later block")
            << binaryStl(lateNan)
            << "facet index 100003 at byte offset 5000234 has a coordinate that is not a finite";
        QTest::newRow("binary, bad facets in several parts")
            << binaryStl(twoBad) << "facet index 69000 at byte offset 3450084 has a coordinate";
        QTest::newRow("empty file")
            << QByteArray() << "at 0 bytes it is shorter than a binary header";
        // The 208 bytes are long enough for a binary header, but the 124 after it are two facets
        // and 24 bytes over, so the size cannot pass for a binary file either.
        QTest::newRow("not stl at all")
            << QByteArray("\x89PNG\r\n\x1a\n").append(200, 'x') << "its binary header announces";
        QTest::newRow("ascii, solid without facets") << QByteArray("solid empty\nendsolid empty\n")
                                                     << "no \"facet\" among its first 50 words";
        QTest::newRow("ascii, junk number")
            << QByteArray("solid\n" + QByteArray(facet).replace("vertex 1 0 0", "vertex 1 zero 0"))
            << "facet index 0, line 5: \"zero\" is not a number";
        QTest::newRow("ascii, number with trailing junk")
            << QByteArray("solid\n" + QByteArray(facet).replace("vertex 1 0 0", "vertex 1 0 0.5mm"))
            << "line 5: \"0.5mm\" is not a number";
        QTest::newRow("ascii, misspelt keyword")
            << QByteArray("solid\n" + facet + QByteArray(facet).replace("outer loop", "outer lop"))
            << "facet index 1, line 10: \"lop\" where \"loop\" was expected";
        QTest::newRow("ascii, four coordinates")
            << QByteArray("solid\n" + QByteArray(facet).replace("vertex 0 1 0", "vertex 0 1 0 7"))
            << "line 6: \"7\" where \"endloop\" was expected";
        QTest::newRow("ascii, truncated inside a facet")
            << QByteArray("solid\n" + facet + facet.left(60))
            << "the text ends inside facet index 1";
        QTest::newRow("ascii, nan coordinate")
            << QByteArray("solid\n" + QByteArray(facet).replace("vertex 0 1 0", "vertex 0 nan 0"))
            << "line 6: coordinate \"nan\" is not a finite number";
        // 1e50 is a valid double but lies beyond the largest float, about 3.4e38, so the check has
        // to look at the value after it is narrowed.
        QTest::newRow("ascii, coordinate beyond float")
            << QByteArray("solid\n" + QByteArray(facet).replace("vertex 0 1 0", "vertex 0 1e50 0"))
            << "coordinate \"1e50\" is not a finite number";
        QTest::newRow("ascii, junk between facets")
            << QByteArray("solid\n" + facet + "garbage\n" + facet + "endsolid\n")
            << "line 9: \"garbage\" where \"facet\" or \"endsolid\" was expected";
    }

    void brokenInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, place);
        TrelSTLImporter reader;
        const TrelMeshReadResult result
            = readBytes(reader, bytes, QStringLiteral("/cases/broken.stl"));
        QCOMPARE(result.status, TrelMeshReadResult::Failed);
        QVERIFY2(result.message.startsWith(QStringLiteral("Loading Error:/cases/broken.stl ")),
                 qPrintable(result.message));
        QVERIFY2(result.message.contains(place), qPrintable(result.message));
        QCOMPARE(reader.lastError(), result.message);
        QVERIFY(!result.mesh.vertices);
        // A failed read must hand over no partial mesh, even when the bad facet came after many
        // good ones.
        QVERIFY(!result.mesh.indices);

        // The same reader object reads a good file right after.
        const Triangles cube = box({0, 0, 0}, {2, 2, 2});
        verifySoup(readBytes(reader, binaryStl(cube)), cube);
    }

    void missingFileCannotBeOpened()
    {
        TrelSTLImporter reader;
        const QString path = QStringLiteral("/nonexistent/folder/jaw.stl");
        const TrelMeshReadResult result = reader.read(path);
        QCOMPARE(result.status, TrelMeshReadResult::Failed);
        // The whole message is compared, including the two spaces before "cannot".
        QCOMPARE(result.message,
                 QStringLiteral("Loading Error:") + path + QStringLiteral("  cannot be opened."));
    }

    void progressRisesToOneWithFewReports_data()
    {
        QTest::addColumn<bool>("ascii");
        QTest::newRow("binary") << false;
        QTest::newRow("ascii") << true;
    }

    void progressRisesToOneWithFewReports()
    {
        QFETCH(bool, ascii);
        Triangles many;
        for (int k = 0; k < 300; ++k)
            many += box({float(k), 0, 0}, {float(k) + 0.5f, 1, 1});
        // With two stages, the reader's own 0 to 1 is reported as 0.5 to 1, which is why the first
        // report must not lie below 0.5 and the last must be 1.
        RecordingProgress progress(2);
        progress.stage = 2; // the reader's fraction maps into the second half
        TrelSTLImporter reader;
        reader.setProgressHandler(&progress);
        const TrelMeshReadResult result
            = readBytes(reader, ascii ? asciiStl(many) : binaryStl(many));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QVERIFY(progress.isRising());
        // Enough reports for a bar that moves, yet far fewer than the 3,600 facets read, so
        // reporting must not happen once per facet.
        QVERIFY(progress.fractions.size() >= 10);
        QVERIFY2(progress.fractions.size() <= 52,
                 qPrintable(QString::number(progress.fractions.size())));
        QVERIFY(progress.fractions.first() >= 0.5f);
        QCOMPARE(progress.fractions.last(), 1.0f);
    }

    void cancelStopsTheRead_data()
    {
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<bool>("beforeStart");
        QTest::newRow("binary, flag set before") << false << true;
        QTest::newRow("binary, flag set while reading") << false << false;
        QTest::newRow("ascii, flag set before") << true << true;
        QTest::newRow("ascii, flag set while reading") << true << false;
    }

    void cancelStopsTheRead()
    {
        QFETCH(bool, ascii);
        QFETCH(bool, beforeStart);
        Triangles many;
        for (int k = 0; k < 200; ++k)
            many += box({float(k), 0, 0}, {float(k) + 0.5f, 1, 1});
        const QByteArray bytes = ascii ? asciiStl(many) : binaryStl(many);

        std::atomic<bool> cancel{beforeStart};
        RecordingProgress progress;
        // The flag is set from within the first report, so exactly one report is expected: a
        // second would mean that the reader went on after it. If the flag is set beforehand, not
        // even the first may come.
        progress.onUpdate = [&](float) { cancel = true; };
        TrelSTLImporter reader;
        reader.setProgressHandler(&progress);
        reader.setCancelFlag(&cancel);
        const TrelMeshReadResult result = readBytes(reader, bytes);
        QCOMPARE(result.status, TrelMeshReadResult::Canceled);
        // A cancel is no error, so it has a status of its own and no text to show.
        QVERIFY(result.message.isEmpty());
        QVERIFY(!result.mesh.vertices);
        if (beforeStart)
            QVERIFY(progress.fractions.isEmpty());
        else
            QCOMPARE(progress.fractions.size(), 1);

        // Another job's flag is untouched by this one; a cleared flag reads through.
        std::atomic<bool> otherJob{false};
        // The first flag is still true at this point. The read succeeds only if the reader looks
        // at the flag it was given last and has not remembered the cancel.
        reader.setCancelFlag(&otherJob);
        reader.setProgressHandler(nullptr);
        verifySoup(readBytes(reader, bytes), many);
    }
};

// The class is declared in a .cpp file, so the code moc makes for it has to be included at the end
// of this same file, once the class is complete.
TREL_TEST_GUILESS_MAIN(tst_STLImporter)
#include "tst_stlimporter.moc"
