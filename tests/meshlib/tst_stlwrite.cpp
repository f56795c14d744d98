/*
 * Writes small meshes in the supported output formats and compares the files byte for byte with
 * stored golden files, then covers the conversions into TrelModelData. Two triangles sharing an
 * edge serve as the main sample, either as a facet store or as a set with shared vertices. Other
 * tests look at failing paths, a locale with a decimal comma and reading written files back.
 * Output goes to one temporary directory shared by the test object, so the tests use different
 * file names.
 */
#include "TrelTestMain.h"

#include "MeshlibTestSupport.h"

#include "TrelTestFiles.h"

#include "meshlib/LocalesUtils.h"

#include "scene/TrelModelData.h"

#include <QFile>
#include <QMatrix4x4>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cstring>

using namespace MeshlibTest;

namespace {

// Two triangles on one edge, with coordinates that need every printed digit.
stl_file twoTriangles()
{
    stl_file stl = makeStore(
        {{stl_vertex(0, 0, 0), stl_vertex(1.5f, 0, 0), stl_vertex(0, 2.25f, -1)},
         {stl_vertex(1.5f, 0, 0), stl_vertex(1.5f, 2.25f, 0.125f), stl_vertex(0, 2.25f, -1)}});
    // A nonzero attribute, so the binary golden file shows that the two bytes after the facet's
    // floats are really written.
    stl.facet_start[1].attribute[0] = 7;
    return stl;
}

// The six corners fall on four distinct points, which gives a set of 4 vertices and 6 indices.
indexed_triangle_set twoTriangleSet()
{
    stl_file stl = twoTriangles();
    stl_check_facets_exact(&stl);
    indexed_triangle_set its;
    stl_generate_shared_vertices(&stl, its);
    return its;
}

// An unreadable golden file yields a marker text instead of an empty array, so an empty output
// cannot match it by accident and the failure names its cause.
QByteArray golden(const char *name)
{
    QFile file(QStringLiteral(TREL_TEST_DATA_DIR "/meshlib/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing golden file>");
}

} // namespace

class tst_StlWrite : public QObject
{
    Q_OBJECT

private slots:
    void goldenFiles_data();
    void goldenFiles();
    void binaryLabelCut();
    void statisticsReport();
    void emptySetWritesWellFormedVrml();
    void unwritablePathFails();
    void pointUnderCommaLocale();
    void readBackBinaryAndAscii();
    void toModelDataAppends();
    void toModelData2CopiesSource();
    void setToModelData();

private:
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    QByteArray pathBytes(const char *name) const { return path(name).toLocal8Bit(); }

    QTemporaryDir m_dir;
};

void tst_StlWrite::goldenFiles_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"ascii.stl", "binary.stl", "set.obj", "set.off", "set.wrl",
                             "store.dxf", "store.quad", "store.neighbors"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Picks the writer by file name. A new name in the table needs a branch here and a golden file;
// without the branch, written stays false and the test fails.
void tst_StlWrite::goldenFiles()
{
    QFETCH(QString, name);
    stl_file stl = twoTriangles();
    // The neighbour listing prints the links, so they have to be built before the writers run.
    stl_check_facets_exact(&stl);
    const indexed_triangle_set its = twoTriangleSet();
    const QByteArray file = m_dir.filePath(name).toLocal8Bit();
    const char *p = file.constData();
    bool written = false;
    if (name == "ascii.stl")
        written = stl_write_ascii(&stl, p, "part");
    else if (name == "binary.stl")
        written = stl_write_binary(&stl, p, "part");
    else if (name == "set.obj")
        written = its_write_obj(its, p);
    else if (name == "set.off")
        written = its_write_off(its, p);
    else if (name == "set.wrl")
        written = its_write_vrml(its, p);
    else if (name == "store.dxf")
        written = stl_write_dxf(&stl, p, "part");
    else if (name == "store.quad")
        written = stl_write_quad_object(&stl, p);
    else if (name == "store.neighbors")
        written = stl_print_neighbors(&stl, p);
    QVERIFY(written);
    QCOMPARE(TrelTest::readAll(m_dir.filePath(name)), golden(name.toLatin1().constData()));
}

// The header field is fixed at 80 bytes, so a 90-character label loses its last 10 and the count
// still starts at byte 80. The file is 84 + 2 * 50 = 184 bytes long.
void tst_StlWrite::binaryLabelCut()
{
    stl_file stl = twoTriangles();
    const QByteArray label(90, 'A');
    QVERIFY(stl_write_binary(&stl, pathBytes("long.stl").constData(), label.constData()));
    const QByteArray bytes = TrelTest::readAll(path("long.stl"));
    QCOMPARE(bytes.size(), 84 + 50 * 2);
    QCOMPARE(bytes.left(80), label.left(80));
    // The count is little-endian, so its lowest byte comes first.
    QCOMPARE(int(uchar(bytes[80])), 2);
    // its_write_stl takes no label and writes ASCII, leaving just blanks after "solid".
    QVERIFY(its_write_stl(&stl, pathBytes("empty-label.stl").constData()));
    QVERIFY(TrelTest::readAll(path("empty-label.stl")).startsWith("solid  \n  facet normal"));
}

void tst_StlWrite::statisticsReport()
{
    // A tetrahedron without one face, repaired with every fix.
    std::vector<Triangle> triangles = tetrahedronFacets();
    triangles.pop_back();
    stl_file stl = makeStore(triangles);
    stl.stats.type = ascii;
    // 22 characters and the closing zero.
    std::memcpy(stl.stats.header, "solid open tetrahedron", 23);
    // Repair comes before the report, because the report prints the statistics that repair
    // collects.
    const QByteArray messages = captureStdout([&] {
        stl_repair(&stl, true, false, false, 0, false, 0, false, 2, false, false, false, false,
                   false, true);
    });
    QCOMPARE(messages, golden("repair-messages.txt"));
    const QByteArray report = path("report.txt").toLocal8Bit();
    FILE *file = std::fopen(report.constData(), "w");
    QVERIFY(file);
    stl_stats_out(&stl, file, "open.stl");
    // Closing flushes the report; it has to happen before the file is read back.
    std::fclose(file);
    QCOMPARE(TrelTest::readAll(path("report.txt")), golden("report.txt"));
}

// Lists without entries must still open and close their brackets, or a VRML parser would reject
// the file.
void tst_StlWrite::emptySetWritesWellFormedVrml()
{
    QVERIFY(its_write_vrml(indexed_triangle_set(), pathBytes("empty.wrl").constData()));
    const QByteArray text = TrelTest::readAll(path("empty.wrl"));
    QVERIFY(text.contains("\t\t\tpoint [\n\t\t\t\t]\n"));
    QVERIFY(text.contains("\t\t\tcoordIndex [\n\t\t\t\t]\n"));
    QCOMPARE(text.count('['), text.count(']'));
}

// The parent directories do not exist, so opening the file fails and the writers must report that
// by returning false.
void tst_StlWrite::unwritablePathFails()
{
    stl_file stl = twoTriangles();
    const indexed_triangle_set its = twoTriangleSet();
    const QByteArray bad = path("missing/dir/file").toLocal8Bit();
    const char *p = bad.constData();
    QVERIFY(!stl_write_ascii(&stl, p, ""));
    QVERIFY(!stl_write_binary(&stl, p, ""));
    QVERIFY(!its_write_off(its, p));
    QVERIFY(!its_write_obj(its, p));
    QVERIFY(!its_write_vrml(its, p));
    QVERIFY(!stl_write_dxf(&stl, p, ""));
    QVERIFY(!stl_write_quad_object(&stl, p));
    QVERIFY(!stl_print_neighbors(&stl, p));
}

// Numbers must be printed with a point even when the thread's locale uses a comma, so the result
// has to equal the ordinary set.obj golden file.
void tst_StlWrite::pointUnderCommaLocale()
{
    locale_t comma = locale_t(0);
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
        // newlocale returns zero for a locale that is not installed. Spellings differ between
        // systems, so several names are tried.
        comma = newlocale(LC_NUMERIC_MASK, name, locale_t(0));
        if (comma)
            break;
    }
    if (!comma)
        QSKIP("no comma-decimal locale is installed on this machine");
    // uselocale changes this thread only and returns the old locale, which is kept for restoring.
    const locale_t previous = uselocale(comma);
    QVERIFY(!Slic3r::is_decimal_separator_point());
    {
        // The guard switches to a decimal point while it lives, and its destructor brings the
        // comma back.
        Slic3r::CNumericLocalesSetter guard;
        QVERIFY(Slic3r::is_decimal_separator_point());
    }
    QVERIFY(!Slic3r::is_decimal_separator_point());
    // The result is kept and checked later, because a failing QVERIFY returns at once and would
    // leave the comma locale active.
    const bool written = its_write_obj(twoTriangleSet(), pathBytes("comma.obj").constData());
    // The order matters: a locale must not be freed while the thread still uses it.
    uselocale(previous);
    freelocale(comma);
    QVERIFY(written);
    QCOMPARE(TrelTest::readAll(path("comma.obj")), golden("set.obj"));
}

void tst_StlWrite::readBackBinaryAndAscii()
{
    stl_file stl = twoTriangles();
    QVERIFY(stl_write_binary(&stl, pathBytes("back.stl").constData(), "label"));
    QVERIFY(stl_write_ascii(&stl, pathBytes("back-ascii.stl").constData(), "label"));
    // Two facets are too few for the type test, so add two more.
    stl_file four = makeStore(
        {{stl_vertex(0, 0, 0), stl_vertex(1.5f, 0, 0), stl_vertex(0, 2.25f, -1)},
         {stl_vertex(1.5f, 0, 0), stl_vertex(1.5f, 2.25f, 0.125f), stl_vertex(0, 2.25f, -1)},
         {stl_vertex(-1, 0, 0), stl_vertex(0, -1, 0), stl_vertex(0, 0, -1)},
         {stl_vertex(-1, 0, 0), stl_vertex(0, 0, -1), stl_vertex(0, 1, 0)}});
    // Four facets make 84 + 4 * 50 = 284 bytes, enough for the type test; the two-facet binary has
    // only 184 and is not read back.
    QVERIFY(stl_write_binary(&four, pathBytes("four.stl").constData(), "label"));
    for (const char *name : {"four.stl", "back-ascii.stl"}) {
        stl_file read;
        QVERIFY2(stl_open(&read, pathBytes(name).constData()), name);
        // The ASCII file holds the two-facet mesh and the binary one the four-facet mesh, so each
        // is compared with its own source.
        const stl_file &expected = QByteArray(name) == "four.stl" ? four : stl;
        QCOMPARE(read.stats.number_of_facets, expected.stats.number_of_facets);
        for (size_t i = 0; i < expected.facet_start.size(); ++i) {
            for (int k = 0; k < 3; ++k)
                QCOMPARE(read.facet_start[i].vertex[k], expected.facet_start[i].vertex[k]);
            QCOMPARE(read.facet_start[i].normal, expected.facet_start[i].normal);
        }
    }
}

// Appends without welding: one existing vertex plus six corners gives seven, and the new indices
// go on from 1 to 6. The target's arrays must exist beforehand, since the first call fails without
// them.
void tst_StlWrite::toModelDataAppends()
{
    stl_file stl = twoTriangles();
    TrelModelData target;
    QVERIFY(!stl_to_trel_model_data(&stl, target, QMatrix4x4()));
    target.setVertexArray(
        QSharedPointer<QList<QVector3D>>::create(QList<QVector3D>{QVector3D(9, 9, 9)}));
    target.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0}));
    target.setPickedFaceArray(
        QSharedPointer<QList<QVector2D>>::create(QList<QVector2D>{QVector2D(1, 0)}));
    QMatrix4x4 shift;
    shift.translate(10, 0, 0);
    QVERIFY(its_write_trel_model_from_stlFormat(&stl, target, shift));
    QCOMPARE(target.getVertexArray()->size(), 7);
    // Entry 2 is the second corner of the first facet, (1.5, 0, 0), moved by 10 in x.
    QCOMPARE(target.getVertexArray()->at(2), QVector3D(11.5f, 0, 0));
    QCOMPARE(target.getIndexArray()->at(6), 6u);
    QCOMPARE(target.getPickedFaceArray()->at(0), QVector2D(1, 0));
    // Appended vertices start unpicked, while the old entry keeps its value.
    QCOMPARE(target.getPickedFaceArray()->at(6), QVector2D(0, 0));
}

// This variant builds the target from a copy of the source plus the welded mesh, so the target may
// start without arrays but the source needs all three, even if empty.
void tst_StlWrite::toModelData2CopiesSource()
{
    stl_file stl = twoTriangles();
    QMatrix4x4 scale;
    scale.scale(2.f);
    TrelModelData source, target;
    source.setVertexArray(QSharedPointer<QList<QVector3D>>::create());
    source.setIndiceArray(QSharedPointer<QList<unsigned int>>::create());
    source.setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create());
    QVERIFY(its_write_trel_model_from_stlFormat2(&stl, source, target, scale));
    // Welded: each corner refers to the one vertex at its (mapped) position.
    QCOMPARE(target.getIndexArray()->size(), 6);
    QVERIFY(target.getVertexArray()->size() < 6);
    for (int k = 0; k < 6; ++k) {
        // Corner k belongs to facet k / 3 and is its corner k % 3; for example, k = 4 is the
        // second corner of the second facet.
        const stl_vertex &v = stl.facet_start[size_t(k / 3)].vertex[k % 3];
        QCOMPARE(target.getVertexArray()->at(int(target.getIndexArray()->at(k))),
                 scale.map(QVector3D(v.x(), v.y(), v.z())));
    }
    QCOMPARE(target.getPickedFaceArray()->size(), target.getVertexArray()->size());

    // A source of N vertices gives N + the welded corners, the source left alone.
    source.getVertexArray()->append({QVector3D(1, 1, 1), QVector3D(2, 2, 2)});
    source.getIndexArray()->append({1, 0});
    source.getPickedFaceArray()->append({QVector2D(1, 0), QVector2D(1, 0)});
    TrelModelData second;
    QVERIFY(stl_to_trel_model_data2(&stl, source, second, QMatrix4x4()));
    const qsizetype welded = target.getVertexArray()->size();
    QCOMPARE(second.getVertexArray()->size(), 2 + welded);
    QCOMPARE(second.getIndexArray()->size(), 8);
    QCOMPARE(second.getIndexArray()->mid(0, 2), (QList<unsigned int>{1, 0}));
    // New indices are raised by the source's two vertices. The different matrix does not matter
    // here, because scaling leaves the welding as it was.
    for (qsizetype k = 2; k < 8; ++k)
        QCOMPARE(second.getIndexArray()->at(k), target.getIndexArray()->at(k - 2) + 2);
    QCOMPARE(second.getPickedFaceArray()->at(1), QVector2D(1, 0));
    QCOMPARE(second.getPickedFaceArray()->at(2), QVector2D(0, 0));
    QCOMPARE(source.getVertexArray()->size(), 2);
    // The target must own its array; a shared one would let later edits reach the source.
    QVERIFY(second.getVertexArray() != source.getVertexArray());
}

// Shared vertices are copied as they are, and corner c of triangle t lands at index 3 * t + c, so
// entry 3 starts the second triangle. No picked-face array is created.
void tst_StlWrite::setToModelData()
{
    const indexed_triangle_set its = twoTriangleSet();
    TrelModelData target;
    QVERIFY(its_write_trel_model(its, target));
    QCOMPARE(target.getVertexArray()->size(), 4);
    QCOMPARE(target.getIndexArray()->size(), 6);
    QCOMPARE(target.getIndexArray()->at(3), unsigned(its.indices[1][0]));
    QVERIFY(!target.getPickedFaceArray());
}

TREL_TEST_GUILESS_MAIN(tst_StlWrite)
#include "tst_stlwrite.moc"
