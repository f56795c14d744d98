// One drag step of a supported model: a move by (0.1, 0.05, 0) and a turn by 1° about the
// vertical axis of a model with 1000 supports (touch, head, joint, body, foot each) on a
// Linear or a Full base. Every frame of a drag runs one step; on a move the base built from
// the feet is shifted with them instead of being built anew, as long as it was built from
// the node's own points; a turn builds it anew.
//
// Counters: p50_ms and p95_ms of the steps; rebuild_p50_ms the same step with the base built
// anew from the moved feet, as the earlier code did, and ratio = p50_ms / rebuild_p50_ms.
// Identity: after the 40 steps the followed base is compared with a base built from the
// final feet: tris_followed and tris_rebuilt, gap_um, the largest distance in micrometres
// from a vertex of either mesh (in the tray's frame) to the surface of the other (the builder
// rounds to 10 um), and volume_ppm, how far their volumes differ in parts per million. For a
// turn also rigid_tris, rigid_gap_um and rigid_volume_ppm: the first built plate turned as a
// whole by the drag, against the same rebuild.

#include "render/TrelSceneNode.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportPieces.h"
#include "support/TrelSupportTreeData.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

using Node = TrelSupportTreeData;

QSharedPointer<TrelSupportInstance> noded(QSharedPointer<TrelSupportInstance> piece,
                                          Node::SupportDataType type, QVector3D s, QVector3D e)
{
    auto node = QSharedPointer<Node>::create();
    node->type = type;
    node->startPoint = s;
    node->endPoint = e;
    node->startRadius = node->endRadius = 0.4f;
    node->supportInstance = piece;
    piece->setTreeRelation(node);
    return piece;
}

// The base's triangles where the tray sees them.
struct Placed
{
    std::vector<QVector3D> vertices;
    std::vector<unsigned int> indices;
    int triangles() const { return int(indices.size() / 3); }
};

Placed placed(const QSharedPointer<TrelSupportInstance> &piece)
{
    const auto *base = dynamic_cast<TrelSupportBase *>(piece.data());
    Placed out;
    if (!base || !base->getData() || !base->getData()->getVertexArray()
        || !base->getData()->getIndexArray())
        return out;
    for (const QVector3D &v : *base->getData()->getVertexArray())
        out.vertices.push_back(v + base->getPosition());
    out.indices.assign(base->getData()->getIndexArray()->begin(),
                       base->getData()->getIndexArray()->end());
    return out;
}

double volumeOf(const Placed &mesh)
{
    double v = 0.0;
    for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        const QVector3D &a = mesh.vertices[mesh.indices[k]],
                        &b = mesh.vertices[mesh.indices[k + 1]],
                        &c = mesh.vertices[mesh.indices[k + 2]];
        v += double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, c)));
    }
    return v / 6.0;
}

float pointTriangle(const QVector3D &p, const QVector3D &a, const QVector3D &b, const QVector3D &c)
{
    // Closest point on a triangle (Ericson's regions).
    const QVector3D ab = b - a, ac = c - a, ap = p - a;
    const float d1 = QVector3D::dotProduct(ab, ap), d2 = QVector3D::dotProduct(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return ap.length();
    const QVector3D bp = p - b;
    const float d3 = QVector3D::dotProduct(ab, bp), d4 = QVector3D::dotProduct(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return bp.length();
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return (p - (a + ab * (d1 / (d1 - d3)))).length();
    const QVector3D cp = p - c;
    const float d5 = QVector3D::dotProduct(ab, cp), d6 = QVector3D::dotProduct(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return cp.length();
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return (p - (a + ac * (d2 / (d2 - d6)))).length();
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return (p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))))).length();
    const float denom = 1.0f / (va + vb + vc);
    return (p - (a + ab * (vb * denom) + ac * (vc * denom))).length();
}

// The largest distance from a vertex of from to the surface of to, in micrometres; a
// vertex with no triangle of to within half a millimetre counts as 500.
double largestGapUm(const Placed &from, const Placed &to)
{
    constexpr float cell = 0.5f;
    const auto key = [](int x, int y) { return (quint64(quint32(x)) << 32) | quint32(y); };
    std::unordered_map<quint64, std::vector<unsigned int>> grid;
    for (std::size_t k = 0; k + 2 < to.indices.size(); k += 3) {
        float lx = 1e30f, ly = 1e30f, hx = -1e30f, hy = -1e30f;
        for (int j = 0; j < 3; ++j) {
            const QVector3D &v = to.vertices[to.indices[k + std::size_t(j)]];
            lx = std::min(lx, v.x());
            ly = std::min(ly, v.y());
            hx = std::max(hx, v.x());
            hy = std::max(hy, v.y());
        }
        for (int x = int(std::floor(lx / cell)); x <= int(std::floor(hx / cell)); ++x)
            for (int y = int(std::floor(ly / cell)); y <= int(std::floor(hy / cell)); ++y)
                grid[key(x, y)].push_back(unsigned(k));
    }
    double worst = 0.0;
    for (const QVector3D &p : from.vertices) {
        const int x = int(std::floor(p.x() / cell)), y = int(std::floor(p.y() / cell));
        float best = cell;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const auto it = grid.find(key(x + dx, y + dy));
                if (it == grid.end())
                    continue;
                for (unsigned int k : it->second)
                    best = std::min(best, pointTriangle(p, to.vertices[to.indices[k]],
                                                        to.vertices[to.indices[k + 1]],
                                                        to.vertices[to.indices[k + 2]]));
            }
        worst = std::max(worst, double(best));
    }
    return worst * 1000.0;
}

void step(benchmark::State &state, bool turn)
{
    const auto style = TrelSupportParam::BaseStyle(state.range(0));
    TrelSupportManager manager;
    manager.setSupportContainerNode(QSharedPointer<TrelSceneNode>::create());
    TrelModelInstance model;
    TrelGeneralSupportFactory1 f;
    auto group = QSharedPointer<TrelGroup>::create();
    auto pieces = QSharedPointer<TrelSupportList>::create();
    QRandomGenerator rng(7);
    QList<QVector3D> feet;
    for (int i = 0; i < 1000; ++i) {
        const float x = float(rng.bounded(60.0)), y = float(rng.bounded(60.0));
        const QVector3D top(x, y, 10), joint(x, y, 9), low(x, y, 1), floor(x, y, 0);
        *pieces
            << noded(f.createSupportTouchPointInstance(top, 0.3f), Node::SUPPORT_TOUCH, top, top)
            << noded(f.createSupportHeadInstance(top, joint, 0.2f, 0.4f), Node::SUPPORT_HEAD, top,
                     joint)
            << noded(f.createSupportJointInstance(joint, 0.4f), Node::SUPPORT_JOINT, joint, joint)
            << noded(f.createSupportBodyInstance(TrelSupportParam::SHAPE_OCTAGON, joint, low, 0.4f),
                     Node::SUPPORT_BODY, joint, low)
            << noded(f.createSupportFootInstance(TrelSupportParam::SHAPE_OCTAGON, low, floor, 0.4f),
                     Node::SUPPORT_FOOT, low, floor);
        feet << floor;
    }
    auto base = f.createSupportBaseInstance(feet, QVector3D(), style, 1.001f, 0.4f);
    auto node = QSharedPointer<Node>::create();
    node->type = Node::SUPPORT_BASE;
    node->points = feet;
    node->baseStyle = style;
    node->length = 1.001f;
    node->startRadius = 0.4f;
    node->supportInstance = base;
    base->setTreeRelation(node);
    *pieces << base;
    for (const auto &p : std::as_const(*pieces))
        group->addChild(p);
    manager.internalAddSupportByInstance({{&model, group}}, {{&model, pieces}});

    const QQuaternion q = QQuaternion::fromAxisAndAngle(0, 0, 1, 1.0f);
    const Placed built = placed(base);
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (turn)
            manager.onSelectedBeginRotate(&model, q);
        else
            manager.onSelectedMoving(&model, QVector3D(0.1f, 0.05f, 0));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const auto percentile = [](std::vector<double> &v, int p) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * std::size_t(p) / 100)];
    };
    const double p50 = percentile(ms, 50);
    state.counters["p50_ms"] = p50;
    state.counters["p95_ms"] = percentile(ms, 95);

    // The identity check: the followed base against one built from the final feet.
    const QList<QVector3D> finalPoints = node->points;
    auto rebuilt = f.createSupportBaseInstance(finalPoints, QVector3D(), style, 1.001f, 0.4f);
    const Placed followed = placed(base), fresh = placed(rebuilt);
    state.counters["tris_followed"] = followed.triangles();
    state.counters["tris_rebuilt"] = fresh.triangles();
    state.counters["gap_um"]
        = std::max(largestGapUm(followed, fresh), largestGapUm(fresh, followed));
    state.counters["volume_ppm"] = 1e6 * std::abs(volumeOf(followed) / volumeOf(fresh) - 1.0);
    if (turn) {
        // The plate first built, turned as a whole by the drag's 40 degrees, against the one
        // built from the turned feet: what turning the built mesh instead of rebuilding it
        // would give. The builder rounds every grown bar's corners to its 0.01 mm grid in
        // the tray's axes, so a bar's width depends on its direction.
        Placed rigid = built;
        QQuaternion whole;
        for (std::size_t k = 0; k < ms.size(); ++k)
            whole = q * whole;
        for (QVector3D &v : rigid.vertices)
            v = whole.rotatedVector(v - model.getPosition()) + model.getPosition();
        state.counters["rigid_tris"] = rigid.triangles();
        state.counters["rigid_gap_um"]
            = std::max(largestGapUm(rigid, fresh), largestGapUm(fresh, rigid));
        state.counters["rigid_volume_ppm"]
            = 1e6 * std::abs(volumeOf(rigid) / volumeOf(fresh) - 1.0);
    }

    // The earlier step: the same piece moves, and the base built anew from the moved feet.
    std::vector<double> earlier;
    QList<QVector3D> points = finalPoints;
    for (int k = 0; k < 20; ++k) {
        QElapsedTimer t;
        t.start();
        if (turn)
            manager.onSelectedBeginRotate(&model, q);
        else
            manager.onSelectedMoving(&model, QVector3D(0.1f, 0.05f, 0));
        // A turn still builds the base anew.
        if (!turn) {
            for (QVector3D &p : points)
                p += QVector3D(0.1f, 0.05f, 0);
            auto again = f.createSupportBaseInstance(points, QVector3D(), style, 1.001f, 0.4f);
            benchmark::DoNotOptimize(again.data());
        }
        earlier.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double before = percentile(earlier, 50);
    state.counters["rebuild_p50_ms"] = before;
    state.counters["ratio"] = p50 / std::max(before, 1e-9);
}

void moveStep(benchmark::State &state)
{
    step(state, false);
}
void turnStep(benchmark::State &state)
{
    step(state, true);
}

} // namespace

BENCHMARK(moveStep)->ArgName("style")->Arg(2)->Arg(4)->Iterations(40)->Unit(
    benchmark::kMillisecond);
BENCHMARK(turnStep)->ArgName("style")->Arg(2)->Arg(4)->Iterations(40)->Unit(
    benchmark::kMillisecond);

BENCHMARK_MAIN();
