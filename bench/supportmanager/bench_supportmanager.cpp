// One drag step of a supported model: a move by (0.1, 0.05, 0) and a turn by 1° about the
// vertical axis of a model with 1000 supports (touch, head, joint, body, foot each) on a
// Linear or a Full base. Every frame of a drag runs one step, which rebuilds the base.
//
// Counters: p50_ms and p95_ms of the steps.

#include "render/TrelSceneNode.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportPieces.h"
#include "support/TrelSupportTreeData.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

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
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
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
