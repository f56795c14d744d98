#include "meshtools/TrelModelDataToOffFormat.h"

#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelTessellator.h"
#include "meshtools/TrelMeshtoolsLog.h"
#include "modelio/TrelModelLoader.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelMeshShells.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelBoundingBoxf.h"
#include "scenegraph/TrelTriangleCollectors.h"
#include "scenegraph/TriangleFunctor.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <utility>
#include <vector>

// The honeycomb base of the one-click dental chain: the outline of a model's bottom, its
// extrusion into a plate, the lattice and sockets united with the model, and the appending
// of a label mesh to the result. They run on their caller's thread and keep no state.

namespace {

// Bottom points lie this close to the model's lowest z, and only while that lies close to
// the tray: a floor drop leaves bottom vertices a few ulps off 0, a lifted model has none.
constexpr double bottomBand = 1e-4;
constexpr double floorBand = 1e-3;

const QVector3D emptyEntry(0, 0, 0);

struct OutlineSweep
{
    QList<QVector3D> outer;
    QList<QVector3D> inner;
};

double planarDistance(const QVector3D &p, const QVector3D &centre)
{
    return double((p - centre).length());
}

// Per direction the farthest and the nearest point; (0, 0, 0) marks an empty entry, so a
// point at the origin is never stored.
OutlineSweep sweepDirections(const QList<QVector3D> &points, const QVector3D &centre, int count,
                             double stepDegrees, double tolerance, bool withInner)
{
    OutlineSweep sweep;
    sweep.outer = QList<QVector3D>(count, emptyEntry);
    if (withInner)
        sweep.inner = QList<QVector3D>(count, emptyEntry);
    QList<QVector3D> directions;
    directions.reserve(count);
    for (int l = 0; l < count; ++l) {
        const double angle = stepDegrees * l * 3.1415926 / 180.0;
        directions.append(QVector3D(float(std::cos(angle)), float(std::sin(angle)), 0));
    }
    for (const QVector3D &p : points) {
        if (p == emptyEntry)
            continue;
        const QVector3D d = p - centre;
        const double r = double(d.length());
        for (int l = 0; l < count; ++l) {
            const QVector3D &u = directions.at(l);
            const float angle
                = std::atan2(QVector3D::crossProduct(d, u).length(), QVector3D::dotProduct(d, u));
            if (!(double(angle) < tolerance))
                continue;
            QVector3D &out = sweep.outer[l];
            if (out == emptyEntry || r > planarDistance(out, centre))
                out = p;
            if (!withInner)
                continue;
            QVector3D &in = sweep.inner[l];
            if (in == emptyEntry || r < planarDistance(in, centre))
                in = p;
        }
    }
    return sweep;
}

// The taken entries in direction order, a repeat of the previous direction's entry left out.
QList<QVector3D> traceOf(const QList<QVector3D> &entries, bool reversed, bool *anyEmpty)
{
    QList<QVector3D> trace;
    for (qsizetype l = 0; l < entries.size(); ++l) {
        const QVector3D &p = entries.at(l);
        if (p == emptyEntry) {
            if (anyEmpty)
                *anyEmpty = true;
            continue;
        }
        if (l > 0 && p == entries.at(l - 1))
            continue;
        if (reversed)
            trace.prepend(p);
        else
            trace.append(p);
    }
    return trace;
}

// The index before the largest step (the first of equal ones); the closing step is not one.
qsizetype gapOf(const QList<QVector3D> &trace)
{
    qsizetype gap = -1;
    float largest = 0;
    for (qsizetype i = 0; i + 1 < trace.size(); ++i) {
        const float step = (trace.at(i + 1) - trace.at(i)).length();
        if (step > largest) {
            largest = step;
            gap = i;
        }
    }
    return gap;
}

struct PlacedModel
{
    TrelModelData *mesh = nullptr;
    QMatrix4x4 toWorld;
    TrelBoundingBoxf box;
};

PlacedModel placedModelOf(TrelModelInstance *instance)
{
    PlacedModel placed;
    if (!instance)
        return placed;
    TrelGetModelDataVisitor visitor;
    instance->accept(visitor);
    placed.mesh = visitor.modelData();
    instance->computeLocalToWorldMatrix(placed.toWorld);
    placed.box = instance->getBoundingBox();
    return placed;
}

QList<QVector3D> bottomPointsOf(const PlacedModel &placed)
{
    QList<QVector3D> mapped;
    if (!placed.mesh || !placed.mesh->getVertexArray())
        return mapped;
    const QList<QVector3D> &vertices = *placed.mesh->getVertexArray();
    mapped.reserve(vertices.size());
    double lowest = std::numeric_limits<double>::max();
    for (const QVector3D &v : vertices) {
        mapped.append(placed.toWorld.map(v));
        lowest = std::min(lowest, double(mapped.last().z()));
    }
    QList<QVector3D> bottom;
    if (mapped.isEmpty() || std::abs(lowest) > floorBand)
        return bottom;
    for (const QVector3D &p : mapped)
        if (double(p.z()) - lowest <= bottomBand)
            bottom.append(p);
    return bottom;
}

QSharedPointer<TrelModelData> emptyMeshData()
{
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create());
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create());
    data->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create());
    return data;
}

QMatrix4x4 translation(float x, float y, float z)
{
    QMatrix4x4 m;
    m.translate(x, y, z);
    return m;
}

// A boolean step that failed, came out empty or open ends the base: a partial base must not
// stand in for the model.
bool soundStep(const Mesh &mesh, const char *step)
{
    if (!mesh.isEmpty() && trelIsClosed(mesh))
        return true;
    qWarning() << "createHexagonalInstace2: the step" << step << "failed";
    return false;
}

// The outline made fit for a solid: a point met before (the traces may meet themselves) and
// a point in line with its neighbours (the fill makes flat triangles of those, which the
// booleans take for a self-intersection) are left out; the shape stays the same.
QList<QVector3D> plateContourOf(const QList<QVector3D> &contour)
{
    QList<QVector3D> points;
    for (const QVector3D &p : contour)
        if (!points.contains(p))
            points.append(p);
    bool changed = true;
    while (changed && points.size() >= 3) {
        changed = false;
        for (qsizetype k = 0; k < points.size() && points.size() >= 3; ++k) {
            const QVector3D &prev = points.at((k + points.size() - 1) % points.size());
            const QVector3D &next = points.at((k + 1) % points.size());
            const QVector3D &p = points.at(k);
            const double cross = (double(p.x()) - prev.x()) * (double(next.y()) - prev.y())
                                 - (double(p.y()) - prev.y()) * (double(next.x()) - prev.x());
            if (std::abs(cross) < 1e-6) {
                points.removeAt(k);
                changed = true;
                --k;
            }
        }
    }
    return points.size() >= 3 ? points : QList<QVector3D>();
}

// Whether the written mesh survives the scene's welding. Rounding may bring two vertices
// that share no triangle onto one point (a pinch where two sheets touch); welded, they become
// a point that the soup repair splits again. Two that share a neighbour would weld two edges
// into one of four triangles, which no repair splits.
bool weldsCleanly(const TrelModelData &data)
{
    const QList<QVector3D> &vertices = *data.getVertexArray();
    std::vector<unsigned> order(std::size_t(vertices.size()));
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = unsigned(k);
    const auto key = [&vertices](unsigned k) {
        const QVector3D &v = vertices.at(k);
        return std::array<float, 3>{v.x(), v.y(), v.z()};
    };
    std::sort(order.begin(), order.end(),
              [&key](unsigned a, unsigned b) { return key(a) < key(b); });
    // Each vertex that shares its point, numbered by its point.
    std::map<unsigned, unsigned> place;
    for (std::size_t k = 0; k + 1 < order.size(); ++k)
        if (key(order[k]) == key(order[k + 1])) {
            const auto at = place.find(order[k]);
            const unsigned group = at != place.end() ? at->second : unsigned(place.size());
            place.emplace(order[k], group);
            place.emplace(order[k + 1], group);
        }
    if (place.empty())
        return true;
    // A neighbour met from two vertices of one point, or a triangle with two of them.
    std::map<std::pair<unsigned, unsigned>, unsigned> reached;
    const QList<unsigned int> &indices = *data.getIndexArray();
    for (qsizetype t = 0; t + 2 < indices.size(); t += 3)
        for (int c = 0; c < 3; ++c) {
            const unsigned v = indices.at(t + c);
            const auto at = place.find(v);
            if (at == place.end())
                continue;
            for (int o = 1; o < 3; ++o) {
                const unsigned w = indices.at(t + (c + o) % 3);
                const auto other = place.find(w);
                if (other != place.end() && other->second == at->second)
                    return false;
                const auto [seen, fresh] = reached.emplace(std::make_pair(at->second, w), v);
                if (!fresh && seen->second != v)
                    return false;
            }
        }
    return true;
}

// The slow road: the mesh as the scene will weld it, tested whole, and where it crosses
// itself mended by CGAL and tested again.
QSharedPointer<TrelModelData> mendedSceneMesh(Mesh result)
{
    for (int round = 0; round < 3; ++round) {
        QSharedPointer<TrelModelData> data = emptyMeshData();
        offToModelData(result, *data);
        Mesh rounded;
        if (!TrelModelDataToOffInternal(*data, rounded).ok() || !trelIsClosed(rounded)
            || data->getVertexArray()->size() <= 4)
            break;
        if (!trelDoesSelfIntersect(rounded))
            return trelVolume(rounded) > 0 ? data : QSharedPointer<TrelModelData>();
        if (!trelRemoveSelfIntersections(rounded) || !trelIsClosed(rounded))
            break;
        result = std::move(rounded);
    }
    qWarning("createHexagonalInstace2: the united mesh is not a sound solid");
    return {};
}

// The united mesh in the scene's single precision, still a solid. The operands' points are
// floats already and the booleans make new points only where the base meets the model, so
// rounding can flatten or fold triangles only there, and only faces near the base are tested.
// Edges that rounding shrank to nothing are collapsed (no point moves). As the plate's outline
// stands off the model's walls nothing else folds as a rule; a sliver that a chance point
// still folds is mended by CGAL in that region, and should that fail, the whole mesh takes the
// slow road.
QSharedPointer<TrelModelData> soundSceneMesh(Mesh result, const TrelBox3 &changed)
{
    for (int round = 0; round < 3; ++round) {
        trelRoundPointsToFloat(result);
        if (!trelCollapseZeroLengthEdges(result) || !trelIsClosed(result)
            || result.numberOfVertices() <= 4)
            break;
        if (!trelDoesSelfIntersectWithin(result, changed)) {
            if (trelVolume(result) <= 0)
                break;
            QSharedPointer<TrelModelData> data = emptyMeshData();
            offToModelData(result, *data);
            if (weldsCleanly(*data))
                return data;
            break;
        }
        qWarning("createHexagonalInstace2: faces fold near the base after rounding; mending them");
        if (!trelRemoveSelfIntersectionsWithin(result, changed) || !trelIsClosed(result))
            break;
    }
    qWarning("createHexagonalInstace2: the united mesh folds where the base meets the model; "
             "mending it whole");
    return mendedSceneMesh(std::move(result));
}

// The model with its base is one piece: whatever the unions leave apart from the largest
// piece would lie loose on the tray and is taken out. That is specks where the model's
// bottom meets the lattice's top (slivers a tenth of a millimetre thick, closed but loose)
// and a socket block that the plate does not reach (it stands in the arch's opening, or
// beyond a model narrower than the sockets' spacing). Each piece of a closed mesh is closed,
// so what stays is closed too.
void dropLoosePieces(TrelModelData &data)
{
    QList<QVector3D> &vertices = *data.getVertexArray();
    QList<unsigned int> &indices = *data.getIndexArray();
    const std::vector<unsigned> shell = trelShellOfEachVertex(indices, vertices.size());
    const auto find = [&shell](unsigned k) { return shell[k]; };
    std::map<unsigned, double> volume;
    for (qsizetype t = 0; t + 2 < indices.size(); t += 3) {
        const QVector3D &a = vertices[indices[t]], &b = vertices[indices[t + 1]],
                        &c = vertices[indices[t + 2]];
        volume[find(indices[t])]
            += double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, c))) / 6;
    }
    if (volume.size() < 2)
        return;
    // The largest by volume, the first of equal ones by shell number, so that the same
    // pieces always give the same result.
    unsigned largest = volume.begin()->first;
    for (const auto &[shell, v] : volume)
        if (v > volume.at(largest))
            largest = shell;
    QList<unsigned int> kept;
    kept.reserve(indices.size());
    for (qsizetype t = 0; t + 2 < indices.size(); t += 3)
        if (find(indices[t]) == largest)
            kept << indices[t] << indices[t + 1] << indices[t + 2];
    if (kept.size() == indices.size())
        return;
    double loose = 0;
    for (const auto &[shell, v] : volume)
        if (shell != largest)
            loose = std::max(loose, v);
    qWarning("createHexagonalInstace2: %d loose pieces left out, the largest %.3g mm3",
             int(volume.size()) - 1, loose);
    std::vector<qint64> renumber(std::size_t(vertices.size()), -1);
    QList<QVector3D> used;
    for (unsigned int &index : kept) {
        if (renumber[index] < 0) {
            renumber[index] = used.size();
            used << vertices[index];
        }
        index = unsigned(renumber[index]);
    }
    vertices = used;
    indices = kept;
    *data.getPickedFaceArray() = QList<QVector2D>(indices.size(), QVector2D(0, 0));
}

// Where the union with the model can change anything: the base and a margin round it.
TrelBox3 regionAround(const Mesh &base)
{
    constexpr double margin = 0.01;
    TrelBox3 box = trelBoundsOf(base);
    for (std::size_t d = 0; d < 3; ++d) {
        box[d] -= margin;
        box[d + 3] += margin;
    }
    return box;
}

double contourArea(const QList<QVector3D> &contour)
{
    double area = 0;
    for (qsizetype k = 0; k < contour.size(); ++k) {
        const QVector3D &a = contour.at(k);
        const QVector3D &b = contour.at((k + 1) % contour.size());
        area += double(a.x()) * b.y() - double(b.x()) * a.y();
    }
    return area / 2;
}

// The border of the region the contours fill by the non-zero rule, as loops that neither
// cross nor touch themselves: a trace of a real scan may cross itself where the sectors
// meet a wall at a glancing angle, and walls along a crossing contour would cross too.
// Outer loops run counter-clockwise seen from above, holes clockwise.
QList<QList<QVector3D>> filledBorderOf(const QList<QList<QVector3D>> &contours)
{
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    QList<QSharedPointer<QList<uint32_t>>> loops;
    for (const QList<QVector3D> &contour : contours) {
        if (contour.size() < 3)
            continue;
        auto loop = QSharedPointer<QList<uint32_t>>::create();
        for (const QVector3D &p : contour) {
            loop->append(uint32_t(vertices->size()));
            vertices->append(p);
        }
        loops.append(loop);
    }
    QList<QList<QVector3D>> border;
    if (loops.isEmpty())
        return border;
    TrelTessellator tessellator;
    tessellator.boundaryOnly = true;
    tessellator.retessellatePolygons(vertices, loops);
    double largest = 0;
    double largestArea = 0;
    for (const TrelTessellator::PrimitiveSet &set : tessellator.primitiveSets) {
        if (!set.indices || set.indices->size() < 3)
            continue;
        QList<QVector3D> loop;
        for (uint32_t index : *set.indices)
            loop.append(vertices->at(index));
        const double area = contourArea(loop);
        if (std::abs(area) > largest) {
            largest = std::abs(area);
            largestArea = area;
        }
        // Where a trace folds back over itself it leaves slivers of a hundredth of a square
        // millimetre or so: no plate, and a wall of their own would touch the outline's.
        if (std::abs(area) < 0.5)
            continue;
        border.append(loop);
    }
    // The tessellator orients its loops by the normal it found; the largest loop is outer.
    if (largestArea < 0)
        for (QList<QVector3D> &loop : border)
            std::reverse(loop.begin(), loop.end());
    return border;
}

// How far the plate's outline stands off the model's bottom edge. The outline runs through
// the model's own bottom vertices, so the plate's walls would touch the model's walls there:
// the union then makes points a few hundred-thousandths of a millimetre from those vertices,
// and rounding them to the scene's floats folds their triangles over. Well under a pixel of
// any printer.
constexpr double outlineClearance = 0.02;

// Each point moved off the filled region (to the right of a loop's travel, holes included)
// along the bisector of its two edges' normals, far enough that both edges stand off by the
// clearance; at a hairpin no more than four times the clearance.
QList<QVector3D> clearedContourOf(const QList<QVector3D> &contour)
{
    const qsizetype n = contour.size();
    QList<QVector3D> moved;
    moved.reserve(n);
    const auto normalOf = [](const QVector3D &a, const QVector3D &b) {
        const double dx = double(b.x()) - a.x(), dy = double(b.y()) - a.y();
        const double length = std::hypot(dx, dy);
        return length > 0 ? std::array<double, 2>{dy / length, -dx / length}
                          : std::array<double, 2>{0, 0};
    };
    for (qsizetype k = 0; k < n; ++k) {
        const QVector3D &p = contour.at(k);
        const std::array<double, 2> before = normalOf(contour.at((k + n - 1) % n), p);
        const std::array<double, 2> after = normalOf(p, contour.at((k + 1) % n));
        double mx = before[0] + after[0], my = before[1] + after[1];
        const double length = std::hypot(mx, my);
        if (length < 1e-9) {
            mx = before[0];
            my = before[1];
        } else {
            mx /= length;
            my /= length;
        }
        const double reach = outlineClearance / std::max(0.25, mx * before[0] + my * before[1]);
        moved.append(QVector3D(float(p.x() + reach * mx), float(p.y() + reach * my), p.z()));
    }
    return moved;
}

// A square ring round each socket block, inside the plate's thickness, reaching into the
// block's wall and out over the lattice round it. A block stands over its window on a ledge
// of a twentieth of a millimetre, and the lattice may have an opening under that ledge:
// without the ring such a block would lie loose on the tray. Its faces stand off the block's,
// the window's and the plate's, so that no union meets coplanar faces.
QSharedPointer<TrelModelData> socketCollars(const QList<QVector2D> &centres, float bottom,
                                            float top)
{
    constexpr float outer = 6.5f, inner = 4.97f;
    auto data = emptyMeshData();
    QList<QVector3D> &v = *data->getVertexArray();
    QList<unsigned int> &f = *data->getIndexArray();
    for (const QVector2D &c : centres) {
        const auto base = unsigned(v.size());
        const std::array<QVector2D, 4> corners{QVector2D(-1, -1), QVector2D(1, -1), QVector2D(1, 1),
                                               QVector2D(-1, 1)};
        // 0-3 outer bottom, 4-7 inner bottom, 8-11 outer top, 12-15 inner top,
        // counter-clockwise seen from above.
        for (float z : {bottom, top})
            for (float r : {outer, inner})
                for (const QVector2D &k : corners)
                    v << QVector3D(c.x() + r * k.x(), c.y() + r * k.y(), z);
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned n = (k + 1) % 4;
            const unsigned ob = base + k, obn = base + n, ib = base + 4 + k, ibn = base + 4 + n;
            const unsigned ot = base + 8 + k, otn = base + 8 + n, it = base + 12 + k,
                           itn = base + 12 + n;
            f << ob << ib << obn << obn << ib << ibn; // bottom, facing down
            f << ot << otn << it << otn << itn << it; // top, facing up
            f << ob << obn << ot << ot << obn << otn; // outer wall, facing out
            f << ib << it << ibn << ibn << it << itn; // inner wall, facing the bore
        }
    }
    *data->getPickedFaceArray() = QList<QVector2D>(f.size(), QVector2D(0, 0));
    return data;
}

// A square pad under each socket block, as thick as the plate but for a fiftieth of a
// millimetre at either face (so that no union meets coplanar faces), and wider than the
// block's collar: united with the plate it carries the lattice under a block that stands
// where the model's outline leaves no plate (in an arch's opening, or at the edge of a
// narrow model), and the collar ties the block to it.
constexpr float padHalf = 8.0f;

QSharedPointer<TrelModelData> socketPads(const QList<QVector2D> &centres, float bottom, float top)
{
    constexpr float half = padHalf;
    auto data = emptyMeshData();
    QList<QVector3D> &v = *data->getVertexArray();
    QList<unsigned int> &f = *data->getIndexArray();
    for (const QVector2D &c : centres) {
        const auto b = unsigned(v.size());
        for (int i = 0; i < 8; ++i)
            v << QVector3D(c.x() + (i & 1 ? half : -half), c.y() + (i & 2 ? half : -half),
                           i & 4 ? top : bottom);
        const unsigned box[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        for (const unsigned k : box)
            f << b + k;
    }
    *data->getPickedFaceArray() = QList<QVector2D>(f.size(), QVector2D(0, 0));
    return data;
}

// The worker's booleans poll the chain's cancel while one lives.
class ChainBooleansScope
{
public:
    explicit ChainBooleansScope(bool &flag)
        : m_flag(flag)
        , m_was(flag)
    {
        flag = true;
    }
    ~ChainBooleansScope() { m_flag = m_was; }
    ChainBooleansScope(const ChainBooleansScope &) = delete;
    ChainBooleansScope &operator=(const ChainBooleansScope &) = delete;

private:
    bool &m_flag;
    const bool m_was;
};

// Whether a point lies in the region the outline's loops fill (holes run the other way).
bool insideOutline(const QList<QList<QVector3D>> &contours, const QVector2D &p)
{
    bool inside = false;
    for (const QList<QVector3D> &loop : contours)
        for (qsizetype k = 0, j = loop.size() - 1; k < loop.size(); j = k++) {
            const QVector3D &a = loop.at(k), &b = loop.at(j);
            if ((a.y() > p.y()) != (b.y() > p.y())
                && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
                inside = !inside;
        }
    return inside;
}

// The outline's point nearest to p; false when there is none.
bool nearestOutlinePoint(const QList<QList<QVector3D>> &contours, const QVector2D &p,
                         QVector2D *nearest)
{
    double best = std::numeric_limits<double>::max();
    for (const QList<QVector3D> &loop : contours)
        for (qsizetype k = 0; k < loop.size(); ++k) {
            const QVector2D a = loop.at(k).toVector2D();
            const QVector2D b = loop.at((k + 1) % loop.size()).toVector2D();
            const QVector2D ab = b - a;
            const float length2 = QVector2D::dotProduct(ab, ab);
            const float t = length2 > 0
                                ? std::clamp(QVector2D::dotProduct(p - a, ab) / length2, 0.0f, 1.0f)
                                : 0.0f;
            const QVector2D q = a + t * ab;
            const double d = double((q - p).length());
            if (d < best) {
                best = d;
                *nearest = q;
            }
        }
    return best < std::numeric_limits<double>::max();
}

// A strip from the pad of a socket block that stands off the plate (deep in a wide arch's
// opening, beside a narrow model) to the plate's nearest edge and on into the plate, so that
// the lattice under the block is carried by the plate's: the convex hull of the pad's square
// and a square past the edge, as a prism between bottom and top. Empty when the block's
// centre lies on the plate, where its pad already joins it.
QSharedPointer<TrelModelData> socketBridge(const QList<QList<QVector3D>> &contours,
                                           const QVector2D &centre, float half, float bottom,
                                           float top)
{
    constexpr float into = 4.0f, endHalf = 4.0f;
    QVector2D edge;
    if (insideOutline(contours, centre) || !nearestOutlinePoint(contours, centre, &edge))
        return {};
    const QVector2D toward = (edge - centre).normalized();
    const QVector2D end = edge + into * toward;
    QList<QVector2D> points;
    // Its sides stand inside the pad's, so that the union meets no coplanar faces.
    for (const auto &[c, r] : {std::pair{centre, half - 0.05f}, std::pair{end, endHalf}})
        for (const QVector2D &k :
             {QVector2D(-1, -1), QVector2D(1, -1), QVector2D(1, 1), QVector2D(-1, 1)})
            points << c + r * k;
    // The hull, counter-clockwise (monotone chain).
    std::sort(points.begin(), points.end(), [](const QVector2D &a, const QVector2D &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    const auto turn = [](const QVector2D &o, const QVector2D &a, const QVector2D &b) {
        return (double(a.x()) - o.x()) * (double(b.y()) - o.y())
               - (double(a.y()) - o.y()) * (double(b.x()) - o.x());
    };
    QList<QVector2D> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const qsizetype start = hull.size();
        for (qsizetype k = 0; k < points.size(); ++k) {
            const QVector2D &p = points.at(pass == 0 ? k : points.size() - 1 - k);
            while (hull.size() >= start + 2
                   && turn(hull.at(hull.size() - 2), hull.last(), p) <= 1e-9)
                hull.removeLast();
            hull.append(p);
        }
        hull.removeLast();
    }
    if (hull.size() < 3)
        return {};
    auto data = emptyMeshData();
    QList<QVector3D> &v = *data->getVertexArray();
    QList<unsigned int> &f = *data->getIndexArray();
    const auto n = unsigned(hull.size());
    for (const QVector2D &p : hull)
        v << QVector3D(p, bottom);
    for (const QVector2D &p : hull)
        v << QVector3D(p, top);
    for (unsigned k = 1; k + 1 < n; ++k) {
        f << 0 << k + 1 << k;         // bottom, facing down
        f << n << n + k << n + k + 1; // top, facing up
    }
    for (unsigned k = 0; k < n; ++k) {
        const unsigned m = (k + 1) % n;
        f << k << m << n + k << n + k << m << n + m;
    }
    *data->getPickedFaceArray() = QList<QVector2D>(f.size(), QVector2D(0, 0));
    return data;
}

} // namespace

QList<QList<QVector3D>>
TrelModelDataToOffFormat::getInstanceBaseCounter2(TrelModelInstance *instance, int mode)
{
    if (mode < 0 || mode > 3)
        return {};
    const PlacedModel placed = placedModelOf(instance);
    const QVector3D centre(placed.box.center().x(), placed.box.center().y(), 0);
    const QList<QVector3D> bottom = bottomPointsOf(placed);
    const OutlineSweep sweep = sweepDirections(bottom, centre, 120, 3.0, 0.05225987666666667, true);
    const QList<QVector3D> outer = traceOf(sweep.outer, false, nullptr);
    bool innerEmpty = false;
    const QList<QVector3D> inner = traceOf(sweep.inner, true, &innerEmpty);
    const bool closed = !innerEmpty;
    qCDebug(lcTrelMeshtools) << "getInstanceBaseCounter2: centre" << centre << "bottom points"
                             << bottom.size() << "closed" << closed;
    if (mode == 0)
        return {outer};
    if (mode == 1 || closed)
        return {outer, inner};
    const qsizetype go = gapOf(outer);
    const qsizetype gi = gapOf(inner);
    if (go < 0 || gi < 0)
        return {};
    if (mode == 3)
        return {{outer.at(go), outer.at(go + 1), inner.at(gi), inner.at(gi + 1)}};
    QList<QVector3D> joined = outer.mid(0, go + 1);
    joined += inner.mid(gi + 1);
    joined += inner.mid(0, gi + 1);
    joined += outer.mid(go + 1);
    return {joined};
}

QList<QVector3D> TrelModelDataToOffFormat::getInstanceBaseCounter(TrelModelInstance *instance, int)
{
    const PlacedModel placed = placedModelOf(instance);
    if (!placed.mesh)
        return {};
    const QVector3D position = instance->getPosition();
    const QVector3D centre(position.x(), position.y(), 0);
    const OutlineSweep sweep
        = sweepDirections(bottomPointsOf(placed), centre, 36, 10.0, 0.17453292222222222, false);
    return traceOf(sweep.outer, false, nullptr);
}

QList<QList<QVector3D>> TrelModelDataToOffFormat::plateOutline(TrelModelInstance *instance,
                                                               int mode)
{
    QList<QList<QVector3D>> cleared;
    for (const QList<QVector3D> &contour :
         filledBorderOf(getInstanceBaseCounter2(instance, mode))) {
        QList<QVector3D> clean = plateContourOf(contour);
        if (!clean.isEmpty())
            cleared.append(clearedContourOf(clean));
    }
    // Moved points of a tight bend may cross a neighbouring edge: the filled region's border
    // once more.
    QList<QList<QVector3D>> contours;
    for (const QList<QVector3D> &contour : filledBorderOf(cleared)) {
        QList<QVector3D> clean = plateContourOf(contour);
        if (!clean.isEmpty())
            contours.append(clean);
    }
    return contours;
}

TrelModelDataToOffFormat::CounterGeometry
TrelModelDataToOffFormat::getCounterGeometry(QList<QList<QVector3D>> contours, float height)
{
    CounterGeometry geometry;
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    QList<QSharedPointer<QList<uint32_t>>> loops;
    QList<QPair<unsigned int, unsigned int>> spans;
    for (const QList<QVector3D> &contour : contours) {
        const auto start = unsigned(vertices->size());
        auto loop = QSharedPointer<QList<uint32_t>>::create();
        for (const QVector3D &p : contour) {
            loop->append(uint32_t(vertices->size()));
            vertices->append(p);
        }
        spans.append({start, unsigned(contour.size())});
        if (contour.size() >= 3)
            loops.append(loop);
    }
    if (vertices->isEmpty())
        return geometry;

    TriangleIndexFunctor<CollectTriangleIndicesFunctor> collect;
    {
        TrelTessellator tessellator;
        tessellator.retessellatePolygons(vertices, loops);
        for (const TrelTessellator::PrimitiveSet &set : tessellator.primitiveSets)
            if (set.indices && !set.indices->isEmpty())
                collect.drawElements(set.mode, int(set.indices->size()), set.indices->constData());
    }
    const QList<unsigned> bottomCap = collect.indices;

    QList<qint64> top(vertices->size(), -1);
    const auto topOf = [&](unsigned v) {
        if (top.at(v) < 0) {
            const QVector3D p = vertices->at(v);
            top[v] = vertices->size();
            vertices->append(QVector3D(p.x(), p.y(), p.z() + height));
        }
        return unsigned(top.at(v));
    };
    QList<unsigned> topCap;
    for (qsizetype k = 0; k + 2 < bottomCap.size(); k += 3) {
        const unsigned a = topOf(bottomCap.at(k));
        const unsigned b = topOf(bottomCap.at(k + 1));
        const unsigned c = topOf(bottomCap.at(k + 2));
        topCap << a << c << b;
    }
    const auto addTriangle = [&geometry](unsigned a, unsigned b, unsigned c) {
        geometry.triangles.append({a, b, c});
    };
    for (qsizetype k = 0; k + 2 < bottomCap.size(); k += 3)
        addTriangle(bottomCap.at(k), bottomCap.at(k + 1), bottomCap.at(k + 2));
    for (qsizetype k = 0; k + 2 < topCap.size(); k += 3)
        addTriangle(topCap.at(k), topCap.at(k + 1), topCap.at(k + 2));
    // Walls of contours too short to fill would be flat double sheets, not walls.
    for (const auto &span : spans) {
        const unsigned s = span.first;
        const unsigned n = span.second;
        if (n < 3)
            continue;
        for (unsigned k = 0; k < n; ++k) {
            const unsigned b0 = s + k;
            const unsigned b1 = s + (k + 1) % n;
            // A point the fill left out gets its copy here, so that its wall still closes.
            const unsigned t0 = topOf(b0);
            const unsigned t1 = topOf(b1);
            addTriangle(b0, b1, t0);
            addTriangle(t0, b1, t1);
        }
    }
    geometry.vertices = *vertices;
    return geometry;
}

TrelModelDataToOffFormat::CounterGeometry
TrelModelDataToOffFormat::getCounterGeometry(QList<QVector3D> contour)
{
    return getCounterGeometry(QList<QList<QVector3D>>{std::move(contour)}, 1.0f);
}

TrelModelDataToOffFormat::CounterGeometry TrelModelDataToOffFormat::getCounterGeometry()
{
    return getCounterGeometry(baseCounterPoints);
}

QList<QSharedPointer<TrelModelData>>
TrelModelDataToOffFormat::createHexagonalInstace2(TrelModelInstance *instance, float h, int style,
                                                  int sockets)
{
    try {
        const ChainBooleansScope chainStep(chainBooleans);
        const bool withSockets = (style == 1 && sockets != 0) || (style == 3 && sockets == 1);
        const bool latticeOnly = style == 1 && sockets == 0;
        if (!instance || (!withSockets && !latticeOnly))
            return {};
        QSharedPointer<TrelModelData> lattice, blocks, cutters;
        {
            TrelModelLoader loader;
            const auto read = [&loader](const char *path) -> QSharedPointer<TrelModelData> {
                try {
                    return loader.GetModelFromFile(QString::fromLatin1(path));
                } catch (...) {
                    qWarning() << "createHexagonalInstace2: cannot read" << path;
                    return {};
                }
            };
            lattice = read(":/Resources/Hexagonal_mesh.STL");
            blocks = read(":/Resources/three_cube.STL");
            cutters = read(":/Resources/three_cube2.stl");
        }
        if (!lattice || !blocks || !cutters)
            return {};

        const PlacedModel placed = placedModelOf(instance);
        if (!placed.mesh)
            return {};
        const QList<QList<QVector3D>> contours = plateOutline(instance, style <= 1 ? 2 : 1);
        qsizetype outlinePoints = 0;
        for (const QList<QVector3D> &contour : contours)
            outlinePoints += contour.size();
        if (outlinePoints < 3)
            return {};
        const CounterGeometry prism = getCounterGeometry(contours, h);
        if (prism.vertices.size() < 3 || prism.triangles.isEmpty())
            return {};

        QSharedPointer<TrelModelData> plate = emptyMeshData();
        *plate->getVertexArray() = prism.vertices;
        for (const auto &t : prism.triangles)
            *plate->getIndexArray() << t[0] << t[1] << t[2];
        *plate->getPickedFaceArray()
            = QList<QVector2D>(plate->getIndexArray()->size(), QVector2D(0, 0));
        plate->genBoundBox();
        const QVector3D plateCentre = plate->getBoundBox().center();
        plate->correctVertexArray();

        const TrelBoundingBoxf &B = placed.box;
        const QVector3D c = B.center();
        const TrelBoundingBoxf blockBox = blocks->getBoundBox().valid()
                                              ? blocks->getBoundBox()
                                              : blocks->computeBoundingBox(QMatrix4x4());
        const float D = blockBox.yMax() - blockBox.yMin();
        const float ys = c.y() - ((B.yMax() - B.yMin()) - D) / 2 + 1.5f;
        qCDebug(lcTrelMeshtools) << "createHexagonalInstace2: plate centre" << plateCentre
                                 << "box centre" << c;

        // The plate goes back where its outline was taken, its mid-height on the tray.
        const QMatrix4x4 plateMatrix = translation(plateCentre.x(), plateCentre.y(), 0);
        QMatrix4x4 latticeMatrix = translation(c.x(), c.y(), h / 2);
        latticeMatrix.scale(1, 1, h);
        const QMatrix4x4 cutterMatrix = translation(c.x(), ys, -1.51f);
        const QMatrix4x4 blockMatrix = translation(c.x(), ys, 2.51f);

        // The lattice fills the plate's upper half (z 0 to h/2), where the model's own bottom
        // would stand; a solid model would swallow it there. The model goes up onto the
        // lattice instead, reaching into it by a tenth of a millimetre so that the two join:
        // the lattice shows below the model, in the view and in every slice.
        constexpr float latticeOverlap = 0.1f;
        const QMatrix4x4 modelMatrix
            = translation(0, 0, std::max(0.0f, h / 2 - latticeOverlap)) * placed.toWorld;
        Mesh modelMesh, plateMesh, latticeMesh, cutterMesh, blockMesh;
        if (!TrelModelDataToOffInternal(placed.mesh, modelMesh, modelMatrix).ok()
            || !TrelModelDataToOffInternal(plate.data(), plateMesh, plateMatrix).ok()
            || !TrelModelDataToOffInternal(lattice.data(), latticeMesh, latticeMatrix).ok()) {
            qWarning("createHexagonalInstace2: a mesh cannot be converted");
            return {};
        }
        // An odd number of mirrored axes turns the model's faces inside out.
        if (trelIsClosed(modelMesh) && trelVolume(modelMesh) < 0)
            trelReverseOrientation(modelMesh);

        Mesh result;
        TrelBox3 changed{};
        if (withSockets) {
            if (!TrelModelDataToOffInternal(cutters.data(), cutterMesh, cutterMatrix).ok()
                || !TrelModelDataToOffInternal(blocks.data(), blockMesh, blockMatrix).ok()) {
                qWarning("createHexagonalInstace2: a mesh cannot be converted");
                return {};
            }
            // The blocks' centres, as their resource has them after centring.
            QList<QVector2D> centres;
            for (const QVector2D &offset :
                 {QVector2D(-25, 12), QVector2D(0, -12), QVector2D(25, 12)})
                centres << QVector2D(c.x(), ys) + offset;
            Mesh collarMesh;
            if (!TrelModelDataToOffInternal(socketCollars(centres, 0.1f * h, 0.4f * h).data(),
                                            collarMesh)
                     .ok()) {
                qWarning("createHexagonalInstace2: the sockets' collars cannot be converted");
                return {};
            }
            Mesh standing = unionModel2(std::move(blockMesh), std::move(collarMesh));
            if (!soundStep(standing, "collars"))
                return {};
            // The lattice plate with its windows, on pads under the blocks or, where the
            // booleans of the pads fail, on the model's outline alone.
            const auto socketBase = [&](bool padded) -> Mesh {
                Mesh plateCopy = plateMesh.copy();
                if (padded) {
                    Mesh padMesh;
                    if (!TrelModelDataToOffInternal(
                             socketPads(centres, -h / 2 + 0.02f, h / 2 - 0.02f).data(), padMesh)
                             .ok())
                        return {};
                    plateCopy = unionModel2(std::move(plateCopy), std::move(padMesh));
                    if (!soundStep(plateCopy, "pads"))
                        return {};
                    // Each strip on its own: two may overlap, and their faces stand off the
                    // pads' and each other's by a hundredth of a millimetre.
                    float inset = 0.03f;
                    for (const QVector2D &centre : centres) {
                        const QSharedPointer<TrelModelData> bridge = socketBridge(
                            contours, centre, padHalf, -h / 2 + inset, h / 2 - inset);
                        if (!bridge)
                            continue;
                        inset += 0.01f;
                        Mesh bridgeMesh;
                        if (!TrelModelDataToOffInternal(bridge.data(), bridgeMesh).ok())
                            return {};
                        plateCopy = unionModel2(std::move(plateCopy), std::move(bridgeMesh));
                        if (!soundStep(plateCopy, "bridges"))
                            return {};
                    }
                }
                Mesh windowed = diffModel2(std::move(plateCopy), cutterMesh.copy());
                if (!soundStep(windowed, "windows"))
                    return {};
                Mesh latticePlate = intersectModel2(std::move(windowed), latticeMesh.copy());
                if (!soundStep(latticePlate, "lattice"))
                    return {};
                Mesh base = unionModel2(std::move(latticePlate), standing.copy());
                if (!soundStep(base, "sockets"))
                    return {};
                return base;
            };
            Mesh base = socketBase(true);
            if (base.isEmpty() && !chainStop.load())
                base = socketBase(false);
            if (base.isEmpty())
                return {};
            changed = regionAround(base);
            result = unionModel2(std::move(modelMesh), std::move(base));
        } else {
            Mesh latticePlate = intersectModel2(std::move(plateMesh), std::move(latticeMesh));
            if (!soundStep(latticePlate, "lattice"))
                return {};
            changed = regionAround(latticePlate);
            result = unionModel2(std::move(modelMesh), std::move(latticePlate));
        }
        // A cancel ends the booleans with nothing; no partial base goes on.
        if (chainStop.load() || !soundStep(result, "model") || result.numberOfVertices() <= 4)
            return {};
        QSharedPointer<TrelModelData> data = soundSceneMesh(std::move(result), changed);
        if (!data)
            return {};
        dropLoosePieces(*data);
        return {data};
    } catch (const std::exception &e) {
        qWarning() << "createHexagonalInstace2: the base failed:" << e.what();
    } catch (...) {
        qWarning("createHexagonalInstace2: the base failed");
    }
    return {};
}

void TrelModelDataToOffFormat::addMeshToInstance(TrelModelInstance *instance, TrelModelData *data)
{
    if (!instance)
        return;
    TrelGetModelDataVisitor visitor;
    instance->accept(visitor);
    addMeshToModelData(visitor.modelData(), data);
}

void TrelModelDataToOffFormat::addMeshToModelData(TrelModelData *target, TrelModelData *data)
{
    if (!target || !data || !data->getVertexArray() || !data->getIndexArray())
        return;
    if (!target->getVertexArray())
        target->setVertexArray(QSharedPointer<QList<QVector3D>>::create());
    if (!target->getIndexArray())
        target->setIndiceArray(QSharedPointer<QList<unsigned int>>::create());
    if (!target->getPickedFaceArray())
        target->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create());
    // Copies first: the two meshes may share their arrays.
    const QList<QVector3D> vertices = *data->getVertexArray();
    const auto shift = unsigned(target->getVertexArray()->size());
    QList<unsigned int> indices = *data->getIndexArray();
    for (unsigned int &index : indices)
        index += shift;
    // The draw reads one picked entry per index entry, on both sides of the seam.
    QList<QVector2D> *picked = target->getPickedFaceArray();
    picked->resize(target->getIndexArray()->size(), QVector2D(0, 0));
    QList<QVector2D> added
        = data->getPickedFaceArray() ? *data->getPickedFaceArray() : QList<QVector2D>();
    added.resize(indices.size(), QVector2D(0, 0));
    target->addVertexArray(&vertices);
    target->addIndiceArray(&indices);
    target->addPickedFaceArray(&added);
    TrelMeshPreparation::rebuildArraysInPlace(*target);
    target->setBuffersCreated(false);
}

bool TrelModelDataToOffFormat::placeLabelOnBase(TrelModelData *label, const TrelModelData *base,
                                                TrelModelInstance *model)
{
    if (!label || !label->getVertexArray() || label->getVertexArray()->isEmpty() || !base
        || !base->getVertexArray() || !model)
        return false;
    TrelBoundingBoxf own;
    for (const QVector3D &v : *label->getVertexArray())
        own.expandBy(v);
    const TrelBoundingBoxf box = model->getBoundingBox();
    // The square of modules is as wide as it is deep; the tab runs on toward +y.
    const float width = own.xMax() - own.xMin();
    const QVector3D plateCentre(own.xMin() + width / 2, own.yMin() + width / 2, own.zMin());
    QVector3D shift(box.center().x() - plateCentre.x(), box.center().y() - plateCentre.y(),
                    -own.zMin());
    // Flat on the tray in the arch's opening: first moved toward the open side (+y, where the
    // sockets are not) until no part of the base stands in its footprint, so that it cuts no
    // tooth and shows; then back until its front edge meets the base and a little into it,
    // so that the union joins the two and nothing lies loose on the tray.
    constexpr float margin = 1.0f;
    constexpr float overlap = 1.5f;
    constexpr float step = 0.25f;
    const float top = own.zMax() - own.zMin() + margin;
    const auto blocked = [&](const QVector3D &offset, float around) {
        const float x0 = own.xMin() + offset.x() - around, x1 = own.xMax() + offset.x() + around;
        const float y0 = own.yMin() + offset.y() - around, y1 = own.yMax() + offset.y() + around;
        for (const QVector3D &v : *base->getVertexArray())
            if (v.z() < top && v.x() > x0 && v.x() < x1 && v.y() > y0 && v.y() < y1)
                return true;
        return false;
    };
    const float reach = box.yMax() - box.yMin() + (own.yMax() - own.yMin());
    for (float moved = 0; blocked(shift, margin); moved += 1.0f) {
        if (moved > reach)
            break;
        shift.setY(shift.y() + 1.0f);
    }
    for (float moved = 0; moved <= reach && !blocked(shift, 0); moved += step)
        shift.setY(shift.y() - step);
    if (blocked(shift, 0))
        shift.setY(shift.y() - overlap);
    for (QVector3D &v : *label->getVertexArray())
        v += shift;
    label->setBoundBox(TrelBoundingBoxf());
    return true;
}

QSharedPointer<TrelModelData> TrelModelDataToOffFormat::unitedWithLabel(const TrelModelData &base,
                                                                        const TrelModelData &label)
{
    try {
        const ChainBooleansScope chainStep(chainBooleans);
        Mesh baseMesh, labelMesh;
        if (!::TrelModelDataToOffInternal(base, baseMesh).ok()
            || !::TrelModelDataToOffInternal(label, labelMesh).ok() || !trelIsClosed(labelMesh)) {
            qWarning("unitedWithLabel: a mesh cannot be converted");
            return {};
        }
        const TrelBox3 changed = regionAround(labelMesh);
        Mesh joined = unionModel2(std::move(baseMesh), std::move(labelMesh));
        if (chainStop.load() || !soundStep(joined, "label"))
            return {};
        QSharedPointer<TrelModelData> data = soundSceneMesh(std::move(joined), changed);
        if (data)
            dropLoosePieces(*data);
        return data;
    } catch (const std::exception &e) {
        qWarning() << "unitedWithLabel:" << e.what();
    } catch (...) {
        qWarning("unitedWithLabel failed");
    }
    return {};
}
