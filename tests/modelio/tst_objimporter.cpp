/*
 * Checks the OBJ importer from two sides: whole texts or a data file go through read(), and single
 * polygons go straight to triangulateFace(). Most tests are table driven, with a _data slot
 * supplying rows that the slot of the same name fetches. In-memory texts pass through readBytes(),
 * which gives them a fixed file name that the error checks rely on. Meshes are judged by index
 * lists, and also by signed volume or projected area, which catch gaps and reversed winding
 * without prescribing how a face is cut.
 */
#include "ModelioTestSupport.h"
#include "TrelTestMain.h"

#include "modelio/TrelOBJImporter.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace ModelioTest;

namespace {

using Corners = QList<unsigned int>;

// Each triangle's corners in ascending order: what a face becomes, whatever its winding.
Corners sortedTriangles(const Corners &indices)
{
    // Only the corners inside a triple are sorted; the triples keep their order. {1, 3, 2, 1, 0,
    // 3} becomes {1, 2, 3, 0, 1, 3}, so a test using this still notices triangles that come out in
    // another sequence.
    Corners out;
    // The bound k + 2 < size drops an incomplete last triple and skips an empty list; qsizetype is
    // signed, so nothing wraps around.
    for (qsizetype k = 0; k + 2 < indices.size(); k += 3) {
        unsigned int t[3] = {indices[k], indices[k + 1], indices[k + 2]};
        std::sort(t, t + 3);
        out << t[0] << t[1] << t[2];
    }
    return out;
}

// Adds up the tetrahedra spanned by the origin and each triangle, dot(a, b x c) / 6. For a closed
// mesh the parts outside the solid cancel, leaving its volume: positive when triangles run
// counter-clockwise seen from outside, negative when they run clockwise. Indices must be valid for
// v, as they are not checked here.
double signedVolume(const QList<QVector3D> &v, const Corners &indices)
{
    double volume = 0;
    for (qsizetype k = 0; k + 2 < indices.size(); k += 3)
        volume += QVector3D::dotProduct(
                      v[indices[k]], QVector3D::crossProduct(v[indices[k + 1]], v[indices[k + 2]]))
                  / 6.0;
    return volume;
}

// Sums half the z component of each triangle's cross product, so the result is the area seen from
// +z: positive for counter-clockwise triangles, negative for clockwise ones. An overlap wound the
// other way is subtracted, so a matching total does not by itself prove that each triangle is
// wound correctly.
double projectedArea(const QList<QVector3D> &v, const Corners &indices)
{
    double area = 0;
    for (qsizetype k = 0; k + 2 < indices.size(); k += 3)
        area += QVector3D::crossProduct(v[indices[k + 1]] - v[indices[k]],
                                        v[indices[k + 2]] - v[indices[k]])
                    .z()
                / 2.0;
    return area;
}

// A box of quadrilaterals, wound counter-clockwise seen from outside, or the reverse.
QByteArray boxObj(bool outward)
{
    QByteArray text
        = "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 0 0 10\nv 10 0 10\nv 10 10 10\nv 0 10 10\n";
    // OBJ corners count from 1. "1 4 3 2" is the bottom, which runs clockwise from above and
    // therefore counter-clockwise from below, its outer side.
    const char *faces[6] = {"1 4 3 2", "5 6 7 8", "1 2 6 5", "2 3 7 6", "3 4 8 7", "4 1 5 8"};
    for (const char *face : faces) {
        QList<QByteArray> corners = QByteArray(face).split(' ');
        if (!outward)
            std::reverse(corners.begin(), corners.end());
        text += "f " + corners.join(' ') + '\n';
    }
    return text;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs each once per row of its _data
// slot. Names and types given to QFETCH must match the addColumn calls exactly, so a column has to
// be changed in both places.
class tst_OBJImporter : public QObject
{
    Q_OBJECT

private:
    static TrelMeshReadResult readBytes(TrelOBJImporter &reader, const QByteArray &bytes)
    {
        // The buffer is not opened here, so opening it is left to read(). The name passed along
        // has no file behind it; refusesBrokenFiles() expects it at the start of the message.
        QBuffer buffer;
        buffer.setData(bytes);
        return reader.read(buffer, QStringLiteral("crown.obj"));
    }

private slots:
    void canRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("lower case") << "/lab/crown.obj" << true;
        QTest::newRow("upper case") << "CROWN.OBJ" << true;
        // Only the last suffix counts: "crown.obj.bak" contains ".obj" but ends in something else.
        QTest::newRow("material file") << "crown.mtl" << false;
        QTest::newRow("backup suffix") << "crown.obj.bak" << false;
    }

    void canRead()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        QCOMPARE(TrelOBJImporter().canRead(path), accepted);
    }

    void readsStatements_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("vertexCount");
        QTest::addColumn<Corners>("triangles");
        const QByteArray nine
            = "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\nv 0 0 1\nv 1 0 1\nv 2 0 1\n";
        const QByteArray three = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
        QTest::newRow("position/texture/normal") << nine + "vt 0 0\nvn 0 0 1\nf 1/2/3 4/5/6 7/8/9\n"
                                                 << 9 << Corners{0, 3, 6};
        // The corner numbers before the first slash are 1, 4 and 7, hence indices 0, 3 and 6. The
        // other numbers differ from them, so taking a texture or normal index for a position would
        // show in the result.
        QTest::newRow("position//normal") << nine + "f 1//3 4//6 7//9\n" << 9 << Corners{0, 3, 6};
        QTest::newRow("counted back from the last vertex") << three + "f -3 -2 -1\n"
                                                           << 3 << Corners{0, 1, 2};
        // Negative corners count back from the vertices read so far, not from the end of the file.
        // With three vertices -3 is index 0; after the second group's three more, the same -3 is
        // index 3.
        QTest::newRow("groups with relative corners")
            << "g upper\n" + three + "f -3 -2 -1\ng lower\nv 5 0 0\nv 6 0 0\nv 5 1 0\nf -3 -2 -1\n"
            << 6 << Corners{0, 1, 2, 3, 4, 5};
        QTest::newRow("face continued on the next line") << three + "v 1 1 0\nf 1 2 \\\n3 4\n"
                                                         << 4 << Corners{0, 1, 2, 0, 2, 3};
        QTest::newRow("tabs, CRLF and comments") << QByteArray(
            "# made elsewhere\r\nv\t0 0 0\r\nv 1\t0 0 # corner\r\nv 0 1 0\r\nf\t1 2 3 # face\r\n")
                                                 << 3 << Corners{0, 1, 2};
        // The capital V line must not add a vertex, or the count would be 4, and "f 1 2" yields no
        // triangle without making the read fail.
        QTest::newRow("other statements passed over")
            << "mtllib a.mtl\no part\n" + three
                   + "vp 0.5\nusemtl resin\ns off\nl 1 2\nV 9 9 9\nf 1 2\nf 1 2 3\n"
            << 3 << Corners{0, 1, 2};
    }

    void readsStatements()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, vertexCount);
        QFETCH(Corners, triangles);
        TrelOBJImporter reader;
        const TrelMeshReadResult result = readBytes(reader, text);
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QCOMPARE(result.mesh.vertices->size(), vertexCount);
        // Sorted because the reader may reverse the winding of a mesh, which is not the subject
        // here; turnsInwardMeshesOutward() checks that.
        QCOMPARE(sortedTriangles(*result.mesh.indices), triangles);
        QCOMPARE(result.mesh.unit, QStringLiteral("millimeter"));
    }

    void readsNumbers_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QVector3D>("vertex");
        QTest::newRow("decimal commas")
            << QByteArray("v 1,5 2,25 -0,5") << QVector3D(1.5f, 2.25f, -0.5f);
        QTest::newRow("signs and exponents")
            << QByteArray("v +1 -2e1 .5E-1") << QVector3D(1, -20, 0.05f);
        QTest::newRow("extra words ignored")
            << QByteArray("v 1 2 3 1.0 0.5 0.5 0.5") << QVector3D(1, 2, 3);
        // A word that cannot be parsed counts as 0 and the file still loads, unlike a vertex with
        // too few coordinates, which refusesBrokenFiles() expects to fail.
        QTest::newRow("word that is no number") << QByteArray("v 1 abc 3") << QVector3D(1, 0, 3);
    }

    void readsNumbers()
    {
        QFETCH(QByteArray, line);
        QFETCH(QVector3D, vertex);
        TrelOBJImporter reader;
        // The tested line comes first so that it becomes vertex 0. Two more vertices and a face
        // follow because a file without faces is refused.
        const TrelMeshReadResult result = readBytes(reader, line + "\nv 0 0 0\nv 0 0 1\nf 1 2 3\n");
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QCOMPARE(result.mesh.vertices->first(), vertex);
    }

    void cutsQuadrilaterals_data()
    {
        QTest::addColumn<QList<QVector3D>>("corners");
        QTest::addColumn<Corners>("triangles");
        QTest::newRow("convex: from corner 0")
            << QList<QVector3D>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}
            << Corners{0, 1, 2, 0, 2, 3};
        // Corner 1 is the reflex one. A cut from corner 0 would give triangles of area -2 and 6,
        // the first one turned over; from corner 1 both have area 2 and together fill the dart's
        // 4.
        QTest::newRow("dart: from its reflex corner")
            << QList<QVector3D>{{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {2, 3, 0}}
            << Corners{1, 2, 3, 1, 3, 0};
    }

    void cutsQuadrilaterals()
    {
        QFETCH(QList<QVector3D>, corners);
        QFETCH(Corners, triangles);
        const unsigned int face[4] = {0, 1, 2, 3};
        Corners out;
        QVERIFY(TrelOBJImporter::triangulateFace(corners, face, 4, out));
        QCOMPARE(out, triangles);
    }

    void clipsEarsOfLargerFaces_data()
    {
        QTest::addColumn<QList<QVector3D>>("corners");
        QTest::addColumn<double>("area");
        QTest::newRow("convex pentagon")
            << QList<QVector3D>{{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}} << 5.0;
        QTest::newRow("L-shaped hexagon")
            << QList<QVector3D>{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}
            << 3.0;
        QTest::newRow("star with reflex corners")
            << QList<QVector3D>{{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {3, 2, 0},
                                {4, 4, 0}, {2, 3, 0}, {0, 4, 0}, {1, 2, 0}}
            << 8.0;
        // The area is negative because the outline itself runs clockwise, so the triangles have to
        // come out clockwise too.
        QTest::newRow("clockwise heptagon seen from +z")
            << QList<QVector3D>{{0, 0, 0}, {0, 3, 0}, {1, 3, 0}, {1, 1, 0},
                                {2, 1, 0}, {2, 3, 0}, {3, 0, 0}}
            << -5.5;
    }

    // Ear clipping covers the face exactly, every triangle wound as the face.
    void clipsEarsOfLargerFaces()
    {
        QFETCH(QList<QVector3D>, corners);
        QFETCH(double, area);
        std::vector<unsigned int> face(size_t(corners.size()));
        for (size_t k = 0; k < face.size(); ++k)
            face[k] = unsigned(k);
        Corners out;
        QVERIFY(TrelOBJImporter::triangulateFace(corners, face.data(), int(face.size()), out));
        // A simple polygon of n corners always cuts into n - 2 triangles: 9 indices for the
        // pentagon, 18 for the star.
        QCOMPARE(out.size(), 3 * (corners.size() - 2));
        QCOMPARE(projectedArea(corners, out), area);
        // Checked one by one because a reversed triangle can hide in a correct sum. The product is
        // positive only if the triangle has the sign of the whole face, which also rules out
        // triangles of no area.
        for (qsizetype k = 0; k < out.size(); k += 3)
            QVERIFY(projectedArea(corners, out.mid(k, 3)) * area > 0);
    }

    void largeFacesAreCutInBoundedTime_data()
    {
        QTest::addColumn<QList<QVector3D>>("corners");
        QList<QVector3D> circle;
        for (int k = 0; k < 20000; ++k)
            circle << QVector3D(100 * std::cos(k * 2 * M_PI / 20000),
                                100 * std::sin(k * 2 * M_PI / 20000), 0);
        QTest::newRow("20,000 corners, convex") << circle;
        // A comb: every second corner of the top edge is reflex.
        QList<QVector3D> comb;
        // The top edge runs from right to left and the bottom from left to right, so the outline
        // is counter-clockwise. Heights alternate between 10 and 11, and the inner corners at
        // height 10 are the reflex ones.
        for (int k = 0; k <= 19998; ++k)
            comb << QVector3D(float(19998 - k), 10.0f + float(k % 2), 0);
        comb << QVector3D(0, 0, 0) << QVector3D(19998, 0, 0);
        QTest::newRow("20,000 corners, half of them reflex") << comb;
    }

    void largeFacesAreCutInBoundedTime()
    {
        QFETCH(QList<QVector3D>, corners);
        std::vector<unsigned int> face(size_t(corners.size()));
        for (size_t k = 0; k < face.size(); ++k)
            face[k] = unsigned(k);
        // The area taken from the outline alone gives a reference independent of the triangles.
        // The modulo closes the last edge back to corner 0. For the comb it is 19998 x 10.5 =
        // 209979.
        double shoelace = 0;
        for (qsizetype k = 0; k < corners.size(); ++k) {
            const QVector3D &a = corners[k], &b = corners[(k + 1) % corners.size()];
            shoelace += (double(a.x()) * b.y() - double(b.x()) * a.y()) / 2;
        }
        Corners out;
        QElapsedTimer timer;
        // Started only now, so that building the corners and the reference area does not count
        // towards the limit.
        timer.start();
        QVERIFY(TrelOBJImporter::triangulateFace(corners, face.data(), int(face.size()), out));
        // About 20 ms and 0.5 s on an idle machine; the bound leaves room for a loaded one.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(out.size(), 3 * (corners.size() - 2));
        // The tolerance is relative because thousands of float cross products add rounding: about
        // 210 for the comb's 209979, and about 31 for the circle.
        QVERIFY(qAbs(projectedArea(corners, out) - shoelace) < 1e-3 * qAbs(shoelace));
    }

    // No area to cover: every corner stays, in a fan.
    void faceOnOneLineBecomesFan()
    {
        // With all corners on one line every cross product is zero, so no corner can be told to be
        // convex or reflex.
        const QList<QVector3D> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
        const unsigned int face[5] = {0, 1, 2, 3, 4};
        Corners out;
        QVERIFY(TrelOBJImporter::triangulateFace(line, face, 5, out));
        QCOMPARE(out, (Corners{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    }

    // A small face that crosses itself is clipped whole; a large one is no face
    // at all, and the file that holds it is refused with its line.
    void selfCrossingFaces()
    {
        const QList<QVector3D> bowtie = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {-1, 1, 0}};
        const unsigned int small[5] = {0, 1, 2, 3, 4};
        Corners out;
        const bool whole = TrelOBJImporter::triangulateFace(bowtie, small, 5, out);
        // Both outcomes are accepted for the small face, but nothing between them: either all 3
        // triangles, 9 indices, or a refusal that adds none.
        QCOMPARE(out.size(), whole ? 9 : 0);

        QList<QVector3D> star;
        std::vector<unsigned int> face;
        const int n = 2001;
        for (int k = 0; k < n; ++k) {
            // n / 2 - 1 is an integer division giving 999, so each corner lies 999/2001 of a turn
            // after the last, just short of the opposite side. The long edges therefore cross one
            // another near the centre.
            const double a = k * 2 * M_PI * (n / 2 - 1) / n;
            star << QVector3D(float(100 * std::cos(a)), float(100 * std::sin(a)), 0);
            face.push_back(unsigned(k));
        }
        // Emptied first so that the check below shows what the refused call itself left behind.
        out.clear();
        QVERIFY(!TrelOBJImporter::triangulateFace(star, face.data(), n, out));
        QVERIFY(out.isEmpty());

        // A corner given twice in a row adds nothing, and the face is cut whole.
        QList<QVector3D> ring;
        std::vector<unsigned int> twice;
        for (int k = 0; k < 2000; ++k) {
            ring << QVector3D(float(std::cos(k * 2 * M_PI / 2000)),
                              float(std::sin(k * 2 * M_PI / 2000)), 0);
            twice.push_back(unsigned(k));
        }
        // Index 499 now stands at positions 499 and 500. The face has 2001 entries, as many as the
        // star, so its size alone cannot be a reason to refuse it, yet it yields only the 1998
        // triangles of its 2000 distinct corners.
        twice.insert(twice.begin() + 500, 499u);
        out.clear();
        QVERIFY(TrelOBJImporter::triangulateFace(ring, twice.data(), int(twice.size()), out));
        QCOMPARE(out.size(), 3 * (2000 - 2));

        QByteArray text;
        for (const QVector3D &v : star)
            text += "v " + QByteArray::number(v.x()) + ' ' + QByteArray::number(v.y()) + " 0\n";
        text += "f 1 2 3\nf";
        for (int k = 1; k <= n; ++k)
            text += ' ' + QByteArray::number(k);
        text += '\n';
        TrelOBJImporter reader;
        const TrelMeshReadResult result = readBytes(reader, text);
        QVERIFY(!result.isLoaded());
        QVERIFY2(
            result.message.contains(QStringLiteral("line 2003: the face of 2001 corners crosses")),
            qPrintable(result.message));
    }

    void turnsInwardMeshesOutward_data()
    {
        QTest::addColumn<bool>("outward");
        QTest::newRow("wound counter-clockwise from outside") << true;
        QTest::newRow("wound clockwise from outside") << false;
    }

    void turnsInwardMeshesOutward()
    {
        QFETCH(bool, outward);
        TrelOBJImporter reader;
        const TrelMeshReadResult result = readBytes(reader, boxObj(outward));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QCOMPARE(result.mesh.indices->size(), 36);
        // The box measures 10 x 10 x 10. The sign matters: a mesh left facing inward would give
        // -1000.
        QVERIFY(qAbs(signedVolume(*result.mesh.vertices, *result.mesh.indices) - 1000.0) < 1e-3);
        if (outward) { // left as it is
            QCOMPARE(result.mesh.indices->mid(0, 6), (Corners{0, 3, 2, 0, 2, 1}));
        } else { // every triangle keeps its first corner and swaps the others
            // The reversed bottom face reads "2 3 4 1", indices 1, 2, 3, 0, which cut from its
            // first corner gives (1, 2, 3) and (1, 3, 0). Swapping the last two of each makes (1,
            // 3, 2) and (1, 0, 3).
            QCOMPARE(result.mesh.indices->mid(0, 6), (Corners{1, 3, 2, 1, 0, 3}));
        }
    }

    // As another tool writes it: two groups, quadrilaterals, texture and normal
    // indices, counted-back corners in the second group.
    void readsFileOfAnotherTool()
    {
        TrelOBJImporter reader;
        const TrelMeshReadResult result
            = reader.read(TrelTest::dataPath("modelio/two_cubes_groups.obj"));
        QVERIFY2(result.isLoaded(), qPrintable(result.message));
        QCOMPARE(result.mesh.vertices->size(), 16);
        // Two cubes of 6 quadrilaterals make 24 triangles, or 72 indices; the second cube's begin
        // at 36.
        QCOMPARE(result.mesh.indices->size(), 72);
        QVERIFY(qAbs(signedVolume(*result.mesh.vertices, *result.mesh.indices) - 1125.0) < 1e-3);
        QCOMPARE(result.mesh.vertices->at(8), QVector3D(20, 0, 0));
        // The second cube's faces name its own vertices only.
        for (qsizetype k = 36; k < 72; ++k)
            QVERIFY(result.mesh.indices->at(k) >= 8);
    }

    void refusesBrokenFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fragment");
        const QByteArray three = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
        QTest::newRow("no faces: fails alone, not as a cancel")
            << three << "Data error: it holds no faces";
        QTest::newRow("empty file") << QByteArray() << "Data error: it holds no faces";
        QTest::newRow("corner zero") << three + "f 0 1 2\n"
                                     << "line 4: face corner \"0\" names no vertex";
        QTest::newRow("corner not a number") << three + "f 1 2 x/1\n"
                                             << "line 4: face corner \"x/1\" names no vertex";
        QTest::newRow("corner beyond the vertices")
            << three + "f 1 2 3\nf 1 2 5\n"
            << "line 5: a face names vertex 5, but the file has 3 vertices";
        QTest::newRow("corner counted back too far")
            << three + "f -1 -2 -4\n"
            << "line 4: face corner \"-4\" counts back past the first vertex";
        // 4294967297 is 2^32 + 1. Cut down to 32 bits it would become 1, a valid corner, and the
        // mistake would pass unnoticed, so the range has to be checked before narrowing.
        QTest::newRow("corner beyond 32 bits") << three + "f 1 2 4294967297\n"
                                               << "is out of range";
        QTest::newRow("vertex of two coordinates") << "v 1 2\n" + three + "f 1 2 3\n"
                                                   << "line 1: a vertex has 2 of its 3";
        QTest::newRow("only faces of two corners") << three + "f 1 2\n"
                                                   << "holds no triangles";
        // 1e39 exceeds the largest float, about 3.4e38, and would turn into infinity.
        QTest::newRow("coordinate beyond float")
            << QByteArray("v 1e39 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n") << "not a finite number";
    }

    void refusesBrokenFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, fragment);
        TrelOBJImporter reader;
        const TrelMeshReadResult result = readBytes(reader, text);
        // Compared with Failed rather than just tested as not loaded, because a canceled read is
        // not loaded either.
        QCOMPARE(result.status, TrelMeshReadResult::Failed);
        QVERIFY2(result.message.startsWith(QStringLiteral("Loading Error:crown.obj")),
                 qPrintable(result.message));
        QVERIFY2(result.message.contains(fragment), qPrintable(result.message));
        // The same reader is used again: vertices, line counts or messages left over from the
        // failed read must not reach the next one.
        const TrelMeshReadResult next = readBytes(reader, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        QVERIFY2(next.isLoaded(), qPrintable(next.message));
        QCOMPARE(next.mesh.vertices->size(), 3);
    }

    void cancelStopsTheRead()
    {
        // Set before the read starts, so the result does not depend on timing. The reader is given
        // a pointer to the flag, which therefore has to outlive the reads.
        std::atomic<bool> cancel{true};
        TrelOBJImporter reader;
        reader.setCancelFlag(&cancel);
        QCOMPARE(readBytes(reader, boxObj(true)).status, TrelMeshReadResult::Canceled);
        // The flag is lowered by its owner, and the same reader then loads the same box, so a
        // cancel leaves no lasting state in it.
        cancel = false;
        QVERIFY(readBytes(reader, boxObj(true)).isLoaded());
    }

    void reportsRisingProgress()
    {
        QByteArray text;
        // 12000 lines make the text long enough for more than five reports. Each face counts back
        // to the three vertices just before it, so the text needs no running numbers.
        for (int k = 0; k < 3000; ++k)
            text += "v " + QByteArray::number(k) + " 0 0\nv " + QByteArray::number(k) + " 1 0\nv "
                    + QByteArray::number(k) + " 0 1\nf -3 -2 -1\n";
        RecordingProgress progress;
        TrelOBJImporter reader;
        reader.setProgressHandler(&progress);
        QVERIFY(readBytes(reader, text).isLoaded());
        QVERIFY(progress.fractions.size() > 5);
        QVERIFY(progress.isRising());
        QCOMPARE(progress.fractions.last(), 1.0f);
    }
};

// The class is defined in a .cpp file, so the moc output is included below it; without that the
// functions declared by Q_OBJECT would have no definition and the program would not link.
TREL_TEST_GUILESS_MAIN(tst_OBJImporter)
#include "tst_objimporter.moc"
