/*
 * Cuts horizontal planes through a cube with TrelProcess::GetOutLine and checks the outlines,
 * along with the look-ups and plain fields of the slice setting classes. The slicing tests list
 * the cube's corners and triangles, link the triangles into half-edges and pass edges and vertices
 * to GetOutLine. Successful calls add their outlines to those already in the TrelProcess, so tests
 * that slice twice read first() or last(). The visited marks on the half-edges must be clear again
 * after a call, because the same edge list is sliced repeatedly.
 */
#include "TrelTestMain.h"

#include "slice/TrelProcess.h"
#include "slice/TrelSliceSettingModel.h"

#include <QTest>

#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace {

// Half-edges of triangles (a, b, c): 3k runs c -> a, 3k + 1 a -> b, 3k + 2 b -> c.
std::vector<HalfEdge> minorHalfEdges(const std::vector<std::array<quint32, 3>> &triangles)
{
    std::vector<HalfEdge> edges(3 * triangles.size());
    // Keyed by start and end vertex, so that the opposite of a half-edge is found under the
    // swapped pair.
    std::map<std::pair<quint32, quint32>, size_t> byEnds;
    for (size_t k = 0; k < triangles.size(); ++k) {
        const auto &t = triangles[k];
        const quint32 from[3] = {t[2], t[0], t[1]};
        for (size_t d = 0; d < 3; ++d) {
            HalfEdge &e = edges[3 * k + d];
            e.vertex = t[d];
            e.next = quint32(3 * k + (d + 1) % 3);
            byEnds[{from[d], t[d]}] = 3 * k + d;
        }
    }
    // Mirrors need a second pass, as the opposite half-edge may belong to a later triangle. In the
    // cube, triangle 0 (0, 2, 1) has edge 2 running 2 -> 1 and triangle 1 (1, 2, 3) has edge 4
    // running 1 -> 2, so these two mirror each other. A half-edge without an opposite keeps its
    // default mirror.
    for (size_t k = 0; k < triangles.size(); ++k) {
        const auto &t = triangles[k];
        const quint32 from[3] = {t[2], t[0], t[1]};
        for (size_t d = 0; d < 3; ++d) {
            const auto it = byEnds.find({t[d], from[d]});
            if (it != byEnds.end())
                edges[3 * k + d].mirror = qint32(it->second);
        }
    }
    return edges;
}

std::vector<tagPoint3D> minorCubeVertices()
{
    // Bits 0, 1 and 2 of the index choose x, y and z: vertex 5, binary 101, is (10, 0, 10).
    std::vector<tagPoint3D> v;
    for (int i = 0; i < 8; ++i)
        v.push_back({(i & 1) ? 10.f : 0.f, (i & 2) ? 10.f : 0.f, (i & 4) ? 10.f : 0.f});
    return v;
}

// Outward triangles of the cube of minorCubeVertices.
std::vector<std::array<quint32, 3>> minorCubeTriangles()
{
    return {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
            {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
}

double minorArea(const QList<tagPoint3D> &outline)
{
    // Shoelace sum over x and y, where the modulo joins the last point to the first. The sign
    // follows the winding direction, and an empty outline gives 0.
    double twice = 0;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        const tagPoint3D &a = outline[i];
        const tagPoint3D &b = outline[(i + 1) % outline.size()];
        twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    return twice / 2;
}

} // namespace

class tst_MinorSlice : public QObject
{
    Q_OBJECT

private slots:
    void settingLookUps_data();
    void settingLookUps();
    void settingFields();
    void crossZ();
    void emptyAndAboveGiveNoOutline();
    void cubeAtHalfHeight();
    void nearPointsAreNotRepeated();
    void edgeInThePlaneDiscardsAll();
};

void tst_MinorSlice::settingLookUps_data()
{
    QTest::addColumn<float>("area");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("lift");
    QTest::addColumn<int>("cooldown");
    // Both limits belong to the band below them: 2500.5 gives speed 10, while 2500.0 still gives
    // 5, and 10.0 gives the same values as 0.
    QTest::newRow("above 2500") << 2500.5f << 10 << 15 << 2;
    QTest::newRow("exactly 2500") << 2500.0f << 5 << 8 << 3;
    QTest::newRow("between") << 11.0f << 5 << 8 << 3;
    QTest::newRow("exactly 10") << 10.0f << 3 << 3 << 4;
    QTest::newRow("none") << 0.0f << 3 << 3 << 4;
}

void tst_MinorSlice::settingLookUps()
{
    QFETCH(float, area);
    QFETCH(int, speed);
    QFETCH(int, lift);
    QFETCH(int, cooldown);
    const TrelSliceSettingModel model;
    QCOMPARE(model.searchMoterSpeed(area, QStringLiteral("any")), speed);
    QCOMPARE(model.searchLiftHeight(area), lift);
    QCOMPARE(model.searchCooldown(area), cooldown);
}

void tst_MinorSlice::settingFields()
{
    QObject parent;
    TrelSliceSettingModel model(&parent);
    // The constructor does not take on the parent it is given, so that object will not delete the
    // model.
    QCOMPARE(model.parent(), nullptr);
    QCOMPARE(model.searchThickness(0.05), 320);
    QCOMPARE(model.searchSliceScale(), 1);
    QCOMPARE(model.searchSliceOffsetScaleY(), 1.0);
    QVERIFY(TrelSliceSettingModel::isAutoIntParameter(-1));
    QVERIFY(!TrelSliceSettingModel::isAutoIntParameter(0));
    QCOMPARE(model.getWallThickness(), 4);
    model.setOffsetXScale(0.5);
    QCOMPARE(model.getOffsetXScale(), 0.5);

    TrelSlicedInst inst;
    QCOMPARE(inst.getScale(), QVector3D());
    inst.setRot(QVector3D(1, 2, 3));
    QCOMPARE(inst.getRot(), QVector3D(1, 2, 3));
    inst.render(); // no context: nothing happens
    QCOMPARE(TrelSlicedInst::sColor[1], 140);
}

void tst_MinorSlice::crossZ()
{
    tagPoint3D r;
    // z = 1 is half way along the segment, at x = 1 and y = 3; the result carries y negated.
    QVERIFY(TrelProcess::CrossZ({0, 2, 0}, {2, 4, 2}, 1, r));
    QCOMPARE(r.x, 1.0f);
    QCOMPARE(r.y, -3.0f);
    QCOMPARE(r.z, 1.0f);
}

void tst_MinorSlice::emptyAndAboveGiveNoOutline()
{
    TrelProcess process;
    std::vector<HalfEdge> none;
    std::vector<tagPoint3D> noVertices;
    QVERIFY(process.GetOutLine(none, noVertices, 1));
    QVERIFY(process.outlines().isEmpty());

    std::vector<HalfEdge> edges = minorHalfEdges(minorCubeTriangles());
    std::vector<tagPoint3D> vertices = minorCubeVertices();
    // The cube spans z from 0 to 10, so this plane passes under it: that is a success without an
    // outline, not a failure.
    QVERIFY(process.GetOutLine(edges, vertices, -5));
    QVERIFY(process.outlines().isEmpty());
    // A next index past the list ends the walk instead of reading beyond it.
    edges[4].next = 1000;
    QVERIFY(process.GetOutLine(edges, vertices, 5));
    for (const HalfEdge &e : edges)
        QVERIFY(!e.visited);
}

void tst_MinorSlice::cubeAtHalfHeight()
{
    TrelProcess process;
    std::vector<HalfEdge> edges = minorHalfEdges(minorCubeTriangles());
    std::vector<tagPoint3D> vertices = minorCubeVertices();
    QVERIFY(process.GetOutLine(edges, vertices, 5));
    QCOMPARE(process.outlines().size(), qsizetype(1));
    const QList<tagPoint3D> &outline = process.outlines().first();
    // The plane crosses four vertical edges and the diagonals of the four side faces, so more
    // points than the square's corners may appear. Since y is negated, they lie between -10 and 0.
    QVERIFY(outline.size() >= 4);
    for (const tagPoint3D &p : outline) {
        QCOMPARE(p.z, 5.0f);
        QVERIFY(p.y <= 0 && p.y >= -10 && p.x >= 0 && p.x <= 10);
        // On the square's boundary.
        QVERIFY(p.x == 0 || p.x == 10 || p.y == 0 || p.y == -10);
    }
    QCOMPARE(std::abs(minorArea(outline)), 100.0);
    for (const HalfEdge &e : edges)
        QVERIFY(!e.visited);
    // Outlines of earlier calls stay.
    QVERIFY(process.GetOutLine(edges, vertices, 2));
    QCOMPARE(process.outlines().size(), qsizetype(2));
}

void tst_MinorSlice::nearPointsAreNotRepeated()
{
    TrelProcess process;
    std::vector<HalfEdge> edges = minorHalfEdges(minorCubeTriangles());
    std::vector<tagPoint3D> vertices = minorCubeVertices();
    QVERIFY(process.GetOutLine(edges, vertices, 5));
    const qsizetype atHalf = process.outlines().first().size();
    // Just below the top the diagonals cross within 1e-5 of the corners' edges.
    QVERIFY(process.GetOutLine(edges, vertices, 9.999999f));
    const QList<tagPoint3D> &nearTop = process.outlines().last();
    QVERIFY(nearTop.size() < atHalf);
    // At this height a side diagonal is about 1e-6 from a vertical edge, so the two crossings
    // count as one point. Neighbours in the list are compared here, not the last point with the
    // first.
    for (qsizetype i = 1; i < nearTop.size(); ++i) {
        const float dx = nearTop[i].x - nearTop[i - 1].x, dy = nearTop[i].y - nearTop[i - 1].y;
        QVERIFY(std::sqrt(dx * dx + dy * dy) >= 1e-5f);
    }
}

void tst_MinorSlice::edgeInThePlaneDiscardsAll()
{
    TrelProcess process;
    std::vector<HalfEdge> edges = minorHalfEdges(minorCubeTriangles());
    std::vector<tagPoint3D> vertices = minorCubeVertices();
    QVERIFY(process.GetOutLine(edges, vertices, 5));
    // The bottom face lies in z = 0. The call then fails and also drops the outline gathered at z
    // = 5, yet still clears the visited marks.
    QVERIFY(!process.GetOutLine(edges, vertices, 0));
    QVERIFY(process.outlines().isEmpty());
    for (const HalfEdge &e : edges)
        QVERIFY(!e.visited);
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
TREL_TEST_GUILESS_MAIN(tst_MinorSlice)
#include "tst_minorslice.moc"
