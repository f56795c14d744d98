// Glyph solids and text meshes, checked against independent references: CGAL for
// closedness and self-intersection, Clipper for the nonzero area of the outlines.
#include "LabelsTestFonts.h"
#include "TrelTestMain.h"

#include "labels/TrelFreeTypeFont.h"
#include "labels/TrelGlyph3D.h"
#include "labels/TrelText3D.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>
#include <clipper.hpp>

#include <QHash>

#include <map>

namespace {

using SolidKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SolidMesh = CGAL::Surface_mesh<SolidKernel::Point_3>;

// Adds the signed volumes of the tetrahedra from the origin to each triangle: a · (b × c) is six
// times one of them. On a closed mesh the origin's place does not matter, and the sum is positive
// when triangles run counter-clockwise seen from outside, negative when they are all reversed.
double solidVolume(const TrelTextGeometry &g)
{
    double volume = 0.0;
    for (const auto &t : g.triangles) {
        const QVector3D a = g.vertices.at(t[0]), b = g.vertices.at(t[1]), c = g.vertices.at(t[2]);
        volume += double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, c)));
    }
    return volume / 6.0;
}

// The signed area, seen from +z, of the triangles lying in the glyph plane.
double solidFrontArea(const TrelTextGeometry &g)
{
    double area = 0.0;
    for (const auto &t : g.triangles) {
        const QVector3D a = g.vertices.at(t[0]), b = g.vertices.at(t[1]), c = g.vertices.at(t[2]);
        // The comparison with zero is exact: one vertex off the plane is enough to leave a
        // triangle out, so walls and the back cap add nothing.
        if (a.z() != 0.0f || b.z() != 0.0f || c.z() != 0.0f)
            continue;
        // Half the z part of the cross product: positive for a triangle counter-clockwise from +z,
        // so a reversed triangle subtracts instead of hiding in the total.
        area += 0.5
                * (double(b.x() - a.x()) * double(c.y() - a.y())
                   - double(c.x() - a.x()) * double(b.y() - a.y()));
    }
    return area;
}

// The area the nonzero rule fills, from the glyph's own contours.
double solidClipperArea(const TrelGlyph3D &glyph)
{
    // Clipper works on integers, so coordinates are scaled up and rounded: 4 becomes 4000000.
    // Areas therefore come back scale * scale times too large, which the return line divides out.
    constexpr double scale = 1e6;
    ClipperLib::Paths paths;
    const QList<QVector3D> points = glyph.getRawVertexArray();
    for (const QList<unsigned> &contour : glyph.getRawPrimitiveSet()) {
        ClipperLib::Path path;
        // Stops before the last index, because a contour repeats its first index at its end (see
        // solidLoop) and Clipper closes paths by itself. An empty contour gives an empty path.
        for (qsizetype k = 0; k + 1 < contour.size(); ++k) {
            const QVector3D p = points.at(contour.at(k));
            path.push_back({ClipperLib::cInt(std::llround(double(p.x()) * scale)),
                            ClipperLib::cInt(std::llround(double(p.y()) * scale))});
        }
        paths.push_back(path);
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths filled;
    clipper.Execute(ClipperLib::ctUnion, filled, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    // Clipper returns holes wound against the outer paths, so their signed areas subtract here.
    // The sum must stay signed until the end; taking the absolute value of each path would count
    // holes as filled.
    double area = 0.0;
    for (const ClipperLib::Path &path : filled)
        area += ClipperLib::Area(path);
    return std::abs(area) / (scale * scale);
}

// Every edge on exactly two triangles, once in each direction.
bool solidEdgesPaired(const TrelTextGeometry &g, QString *why)
{
    // Keyed by vertex index, not position: triangle 0, 1, 2 counts 0-1, 1-2 and 2-0. Two vertices
    // at one place with different indices do not pair.
    std::map<std::pair<unsigned, unsigned>, int> directed;
    for (const auto &t : g.triangles)
        for (int k = 0; k < 3; ++k)
            ++directed[{t[k], t[(k + 1) % 3]}];
    for (const auto &[edge, count] : directed) {
        const auto reverse = directed.find({edge.second, edge.first});
        // A count above one means that two triangles run the edge the same way; a missing reverse
        // means an open border. An empty geometry has no edges and passes, so callers check
        // separately that there are triangles.
        if (count != 1 || reverse == directed.end() || reverse->second != 1) {
            *why = QStringLiteral("edge %1-%2 used %3 times, reversed %4")
                       .arg(edge.first)
                       .arg(edge.second)
                       .arg(count)
                       .arg(reverse == directed.end() ? 0 : reverse->second);
            return false;
        }
    }
    return true;
}

// Vertices are added in order, so v[i] stands for index i of the geometry. add_face returns the
// null face when a triangle would make the surface non-manifold; the rest are still added, so the
// mesh is worth judging only if added stays true.
SolidMesh solidToSurfaceMesh(const TrelTextGeometry &g, bool *added)
{
    SolidMesh mesh;
    std::vector<SolidMesh::Vertex_index> v;
    for (const QVector3D &p : g.vertices)
        v.push_back(mesh.add_vertex({p.x(), p.y(), p.z()}));
    *added = true;
    for (const auto &t : g.triangles)
        if (mesh.add_face(v[t[0]], v[t[1]], v[t[2]]) == SolidMesh::null_face())
            *added = false;
    return mesh;
}

TrelGlyph3D solidGlyph(const QList<QVector3D> &points, const QList<QList<unsigned>> &contours)
{
    TrelGlyph3D glyph;
    glyph.setRawVertexArray(points);
    glyph.setRawPrimitiveSet(contours);
    return glyph;
}

// A square seen from +z clockwise, as TrueType draws outer contours, from index base.
QList<QVector3D> solidSquare(float x0, float y0, float side, bool clockwise = true)
{
    // Up the left side, across the top and down the right: for side 4 at the origin (0, 0), (0,
    // 4), (4, 4), (4, 0). Reversing the list gives the counter-clockwise square.
    QList<QVector3D> corners{
        {x0, y0, 0}, {x0, y0 + side, 0}, {x0 + side, y0 + side, 0}, {x0 + side, y0, 0}};
    if (!clockwise)
        std::reverse(corners.begin(), corners.end());
    return corners;
}

// Lists count indices from base and then base again, the closed form the contours use:
// solidLoop(4, 2) gives 4, 5, 4.
QList<unsigned> solidLoop(unsigned base, unsigned count)
{
    QList<unsigned> loop;
    for (unsigned k = 0; k < count; ++k)
        loop.append(base + k);
    loop.append(base);
    return loop;
}

} // namespace

// Checks solids from real font glyphs first, then from small hand-made contours whose counts and
// areas can be worked out, and last the text built from glyphs. The font paths are set once in
// initTestCase and only read afterwards.
class tst_GlyphSolids : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lettersAreClosedOutwardSolids_data();
    void lettersAreClosedOutwardSolids();
    void simpleContourCounts_data();
    void simpleContourCounts();
    void shortContourGetsWallsOnly();
    void overlappingContoursFillByNonzero();
    void textSetsGlyphsByTheirAdvance();
    void textWithoutGlyphs_data();
    void textWithoutGlyphs();
    void characterOutsideTheBmpIsTwoGlyphs();

private:
    std::unique_ptr<LabelsTest::FontFolder> m_folder;
    QString m_sans;
    QString m_cjk;
};

void tst_GlyphSolids::initTestCase()
{
    // Qt Test runs this before every test and data function, and runs none of them if a check here
    // fails, so the others can use m_sans and m_cjk without testing them.
    m_folder = std::make_unique<LabelsTest::FontFolder>();
    QVERIFY(m_folder->isValid());
    m_sans = m_folder->add(LabelsTest::dejaVuSansFile(), QStringLiteral("dejavusans.ttf"));
    QVERIFY2(!m_sans.isEmpty(), "fonts-dejavu-core is not installed");
    m_cjk = m_folder->add(LabelsTest::cjkFontFile(), QStringLiteral("simhei.ttf"));
    QVERIFY2(!m_cjk.isEmpty(), "fonts-wqy-zenhei is not installed");
}

void tst_GlyphSolids::cleanupTestCase()
{
    m_folder.reset();
}

void tst_GlyphSolids::lettersAreClosedOutwardSolids_data()
{
    QTest::addColumn<bool>("cjk");
    QTest::addColumn<QString>("character");
    // B: the inner sides of its two holes lie on one line, which the tessellator
    // fills with flat triangles unless they are flipped away.
    for (const char *c : {"O", "B", "g", "%", "W"})
        QTest::newRow(c) << false << QString::fromLatin1(c);
    QTest::newRow("CJK mouth") << true << QStringLiteral("\u53E3");
}

void tst_GlyphSolids::lettersAreClosedOutwardSolids()
{
    QFETCH(bool, cjk);
    QFETCH(QString, character);
    TrelFreeTypeFont font;
    QVERIFY(font.getFont(cjk ? m_cjk : m_sans, 0));
    // One UTF-16 unit is enough here, as every row's character lies within the BMP.
    const TrelGlyph3D glyph = font.getGlyph3D(character.at(0).unicode());
    QVERIFY(!glyph.getRawPrimitiveSet().isEmpty());
    const TrelTextGeometry solid = glyph.getGlyghGeometry();
    QVERIFY(!solid.triangles.isEmpty());

    QString why;
    QVERIFY2(solidEdgesPaired(solid, &why), qPrintable(why));
    // Exact values again: vertices lie either on the glyph plane or exactly 2 behind it, which is
    // also the depth the volume check below relies on.
    for (const QVector3D &p : solid.vertices)
        QVERIFY(p.z() == 0.0f || p.z() == -2.0f);

    const double front = solidFrontArea(solid);
    const double filled = solidClipperArea(glyph);
    // The tolerances below are relative, so with no filled area an empty cap would pass them; this
    // rules that out.
    QVERIFY(filled > 1.0);
    // The cap area is signed, so a cap facing backwards fails too: it would differ from the fill
    // by twice the area.
    QVERIFY2(std::abs(front - filled) <= 1e-4 * filled,
             qPrintable(QStringLiteral("cap %1, nonzero fill %2").arg(front).arg(filled)));
    // The solid is a straight prism, so its volume is the cap area times the depth of 2. An
    // inside-out solid has a negative volume, which makes the tolerance negative and the check
    // fail.
    const double volume = solidVolume(solid);
    QVERIFY2(std::abs(volume - 2.0 * front) <= 1e-4 * volume,
             qPrintable(QStringLiteral("volume %1, cap %2").arg(volume).arg(front)));

    bool added = false;
    const SolidMesh mesh = solidToSurfaceMesh(solid, &added);
    // The order matters: a refused face would leave a mesh other than the glyph's, and CGAL's
    // volume requires a closed one.
    QVERIFY(added);
    QVERIFY(CGAL::is_closed(mesh));
    QVERIFY(!CGAL::Polygon_mesh_processing::does_self_intersect(mesh));
    const double cgalVolume = CGAL::to_double(CGAL::Polygon_mesh_processing::volume(mesh));
    QVERIFY(std::abs(cgalVolume - volume) <= 1e-4 * volume);
}

void tst_GlyphSolids::simpleContourCounts_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<double>("volume");
    // 4 * 4 * 2 = 32; the reversed square has the same solid with each triangle turned, hence -32.
    QTest::newRow("clockwise, as TrueType") << true << 32.0;
    QTest::newRow("counter-clockwise: every triangle reversed") << false << -32.0;
}

void tst_GlyphSolids::simpleContourCounts()
{
    QFETCH(bool, clockwise);
    QFETCH(double, volume);
    const TrelGlyph3D glyph = solidGlyph(solidSquare(0, 0, 4, clockwise), {solidLoop(0, 4)});
    const TrelTextGeometry solid = glyph.getGlyghGeometry();
    // A contour of n points takes n - 2 cap triangles. The solid has 2 * 4 = 8 vertices, the
    // points and their back copies, and 2 * 2 + 2 * 4 = 12 triangles: two caps and two triangles
    // for each side's wall.
    const int n = 4, front = 2;
    QCOMPARE(solid.vertices.size(), 2 * n);
    QCOMPARE(solid.triangles.size(), 2 * front + 2 * n);
    QString why;
    QVERIFY2(solidEdgesPaired(solid, &why), qPrintable(why));
    QCOMPARE(solidVolume(solid), volume);
    // The back copies follow all the contour points, in the same order: point k has its copy at n
    // + k.
    for (int k = 0; k < n; ++k)
        QCOMPARE(solid.vertices.at(n + k).z(), -2.0f);
}

void tst_GlyphSolids::shortContourGetsWallsOnly()
{
    QList<QVector3D> points = solidSquare(0, 0, 4);
    points << QVector3D(10, 0, 0) << QVector3D(12, 1, 0);
    // The second contour, 4, 5, 4, goes out and back along one segment and encloses nothing. It
    // gets no cap, but two walls of two triangles each, running opposite ways, so its edges still
    // pair.
    const TrelGlyph3D glyph = solidGlyph(points, {solidLoop(0, 4), solidLoop(4, 2)});
    const TrelTextGeometry solid = glyph.getGlyghGeometry();
    QCOMPARE(solid.vertices.size(), 2 * 4 + 2 * 2);
    QCOMPARE(solid.triangles.size(), (2 * 2 + 2 * 4) + 2 * 2);
    // Only the square counts, 4 * 4.
    QCOMPARE(solidFrontArea(solid), 16.0);
    // The last four triangles are the short contour's walls, on its points and copies.
    for (qsizetype t = solid.triangles.size() - 4; t < solid.triangles.size(); ++t)
        for (unsigned index : solid.triangles.at(t)) {
            // The square ends at x = 4 and the short contour starts at x = 10, so x alone tells
            // whose point it is.
            const QVector3D p = solid.vertices.at(index);
            QVERIFY(p.x() >= 10.0f);
        }
    QString why;
    QVERIFY2(solidEdgesPaired(solid, &why), qPrintable(why));
}

void tst_GlyphSolids::overlappingContoursFillByNonzero()
{
    QList<QVector3D> points = solidSquare(0, 0, 4) + solidSquare(2, 2, 4);
    const TrelGlyph3D glyph = solidGlyph(points, {solidLoop(0, 4), solidLoop(4, 4)});
    const TrelTextGeometry solid = glyph.getGlyghGeometry();
    // The squares share a 2 by 2 corner that counts once: 16 + 16 - 4 = 28. An even-odd fill would
    // leave that corner out and give 24.
    QCOMPARE(solidFrontArea(solid), 28.0);
    QCOMPARE(solidClipperArea(glyph), 28.0);

    // The two inner corners, (4, 4) of the first square and (2, 2) of the second, are
    // in no front triangle, yet each wall reaches only its own contour's points.
    const qsizetype walls = solid.triangles.size() - 16;
    // The last 16 triangles are walls, 8 for each contour in contour order: four sides of two
    // triangles.
    for (int contour = 0; contour < 2; ++contour) {
        const QList<QVector3D> own = points.mid(4 * contour, 4);
        for (qsizetype t = walls + 8 * contour; t < walls + 8 * (contour + 1); ++t)
            for (unsigned index : solid.triangles.at(t)) {
                const QVector3D p = solid.vertices.at(index);
                // Front points keep their contour index, so the second square's must be 4 to 7.
                // Back copies are matched by position instead, with z put back to 0, so the test
                // does not fix their order.
                if (p.z() == 0.0f)
                    QVERIFY(index >= unsigned(4 * contour) && index < unsigned(4 * contour + 4));
                else
                    QVERIFY(own.contains(QVector3D(p.x(), p.y(), 0.0f)));
            }
    }
    // Every contour point has exactly one back copy.
    for (const QVector3D &p : points)
        QCOMPARE(solid.vertices.count(QVector3D(p.x(), p.y(), -2.0f)), 1);
}

void tst_GlyphSolids::textSetsGlyphsByTheirAdvance()
{
    TrelFreeTypeFont font;
    QVERIFY(font.getFont(m_sans, 0));
    const TrelGlyph3D a = font.getGlyph3D('A');
    const TrelGlyph3D space = font.getGlyph3D(' ');
    const TrelTextGeometry aSolid = a.getGlyghGeometry();
    const TrelTextGeometry bSolid = font.getGlyph3D('B').getGlyghGeometry();

    TrelText3D text;
    QCOMPARE(text.getCharacterDepth(), 1.0f);
    text.setFont(&font);
    // Neither this depth nor the height below may change the result: the geometry is compared
    // further down with the glyphs' own solids, unscaled.
    text.setCharacterDepth(1.5f);
    text.setMaximumHeight(3.0f);
    text.setText(QStringLiteral("A B"));
    text.computeGlyghRepresentation();
    const TrelTextGeometry geometry = text.getGeometry();
    QCOMPARE(text.lines().size(), 1);
    // The space takes a place in the line although it adds no vertices or triangles to the
    // geometry.
    QCOMPARE(text.lines().first().size(), 3);
    QCOMPARE(geometry.vertices.size(), aSolid.vertices.size() + bSolid.vertices.size());
    QCOMPARE(geometry.triangles.size(), aSolid.triangles.size() + bSolid.triangles.size());

    // B starts after the advances of both A and the space: with advances of 7 and 3 it would stand
    // at x = 10.
    const float shift = a.getHorizontalAdvance() + space.getHorizontalAdvance();
    QCOMPARE(text.lines().first().at(2).position, QVector3D(shift, 0, 0));
    // B's vertices follow A's in one shared array, so its triangle indices move up by A's vertex
    // count: with 20 vertices in A, B's index 5 becomes 25.
    const qsizetype base = aSolid.vertices.size();
    for (qsizetype k = 0; k < aSolid.vertices.size(); ++k)
        QCOMPARE(geometry.vertices.at(k), aSolid.vertices.at(k));
    for (qsizetype k = 0; k < bSolid.vertices.size(); ++k)
        QCOMPARE(geometry.vertices.at(base + k), bSolid.vertices.at(k) + QVector3D(shift, 0, 0));
    const auto first = bSolid.triangles.first();
    const auto placed = geometry.triangles.at(aSolid.triangles.size());
    for (int c = 0; c < 3; ++c)
        QCOMPARE(placed[c], first[c] + unsigned(base));
    QString why;
    QVERIFY2(solidEdgesPaired(geometry, &why), qPrintable(why));
}

void tst_GlyphSolids::textWithoutGlyphs_data()
{
    QTest::addColumn<QString>("fontPath");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("withFont");
    // m_sans is already filled here, since data functions run after initTestCase.
    QTest::newRow("empty text") << m_sans << QString() << true;
    QTest::newRow("no font") << m_sans << QStringLiteral("AB") << false;
    QTest::newRow("blanks only") << m_sans << QStringLiteral("  ") << true;
    QTest::newRow("font file missing")
        << QStringLiteral("fonts/absent.ttf") << QStringLiteral("AB") << true;
}

void tst_GlyphSolids::textWithoutGlyphs()
{
    QFETCH(QString, fontPath);
    QFETCH(QString, content);
    QFETCH(bool, withFont);
    TrelFreeTypeFont font;
    // Loading may fail only in the row whose file does not exist. The test then goes on with the
    // unloaded font, as the text must cope with it and give empty geometry.
    if (!font.getFont(fontPath, 0))
        QVERIFY(!QFile::exists(fontPath));
    TrelText3D text;
    if (withFont)
        text.setFont(&font);
    text.setText(content);
    text.computeGlyghRepresentation();
    QVERIFY(text.getGeometry().vertices.isEmpty());
    QVERIFY(text.getGeometry().triangles.isEmpty());
}

void tst_GlyphSolids::characterOutsideTheBmpIsTwoGlyphs()
{
    TrelFreeTypeFont font;
    QVERIFY(font.getFont(m_sans, 0));
    TrelText3D text;
    text.setFont(&font);
    // QString stores this character as the surrogate pair D835 DC00, so its size is 2. The text is
    // laid out by UTF-16 unit, not by character, and the line holds two entries.
    text.setText(QString::fromUcs4(U"\U0001D400"));
    QCOMPARE(text.getText().size(), 2);
    text.computeGlyghRepresentation();
    QCOMPARE(text.lines().size(), 1);
    QCOMPARE(text.lines().first().size(), 2);
}

TREL_TEST_GUILESS_MAIN(tst_GlyphSolids)
#include "tst_glyphsolids.moc"
