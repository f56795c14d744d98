// Support editing with 500 supports (touch, head, joint, body, foot each) of one model, all
// selected: one TouchPoint Size step, one Diameter step, one Delete (with its undo outside
// the timing), and one band move over all 2500 pieces. A spin-box step and a band move come
// with every frame. Apply with 1000 supports on a Full base rebuilds the base under them;
// the aim is under 0.5 s.
//
// Counters: p50_ms and p95_ms of the timed steps.

#include "render/TrelSceneNode.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportPieceBuilder.h"
#include "support/TrelSupportTreeData.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QUndoStack>

#include <algorithm>

namespace {

using Node = TrelSupportTreeData;
using NodePtr = QSharedPointer<TrelSupportTreeData>;

// Builds one chain node by hand from its kind, ends and radii. Where the ends coincide, as for the
// touch and joint nodes below, the direction comes out as a zero vector because Qt normalizes a
// null vector to null.
NodePtr editNode(Node::SupportDataType type, QVector3D s, QVector3D e, float r1, float r2)
{
    auto n = NodePtr::create();
    n->type = type;
    n->startPoint = s;
    n->endPoint = e;
    n->startRadius = r1;
    n->endRadius = r2;
    const bool head = type == Node::SUPPORT_HEAD;
    // A head points from its end back to its start, against the chain: from z 9 up to z 10 gives
    // (0, 0, 1), while body and foot point down.
    n->direction = (head ? s - e : e - s).normalized();
    // A touch has no distance between its ends, so its radius stands in as the length; a joint
    // with equal ends gets 0.
    n->length = type == Node::SUPPORT_TOUCH ? r1 : (e - s).length();
    return n;
}

struct Scene
{
    TrelSupportManager manager;
    QUndoStack stack;
    TrelModelInstance model;
    QSharedPointer<TrelGroup> group = QSharedPointer<TrelGroup>::create();
    QSharedPointer<TrelSupportList> pieces = QSharedPointer<TrelSupportList>::create();
    QList<TrelSupportInstance *> all;

    explicit Scene(int supports = 500)
    {
        // Qt accepts a limit only while the stack is empty, so this comes before any command is
        // pushed.
        stack.setUndoLimit(8);
        manager.setSupportContainerNode(QSharedPointer<TrelSceneNode>::create());
        manager.setUndoRedoStack(&stack);
        TrelGeneralSupportFactory1 factory;
        TrelSupportPieceBuilder builder(factory, &model, group, pieces);
        // The fixed seed gives the same layout in every run, which keeps timings comparable.
        QRandomGenerator rng(11);
        for (int i = 0; i < supports; ++i) {
            const float x = float(rng.bounded(60.0)), y = float(rng.bounded(60.0));
            const QVector3D t(x, y, 10), h(x, y, 9), b(x, y, 1), f(x, y, 0);
            const QList<NodePtr> chain{editNode(Node::SUPPORT_TOUCH, t, t, 0.3f, 0.3f),
                                       editNode(Node::SUPPORT_HEAD, t, h, 0.3f, 0.5f),
                                       editNode(Node::SUPPORT_JOINT, h, h, 0.5f, 0.5f),
                                       editNode(Node::SUPPORT_BODY, h, b, 0.5f, 0.5f),
                                       editNode(Node::SUPPORT_FOOT, b, f, 0.5f, 0.5f)};
            // Links run both ways and are complete before any piece is built; the touch keeps no
            // previous node and the foot no next one.
            for (qsizetype k = 1; k < chain.size(); ++k) {
                chain[k - 1]->nextNode = chain[k];
                chain[k]->preNodes.append(chain[k - 1]);
            }
            for (const NodePtr &n : chain)
                builder.build(n);
        }
        manager.internalAddSupportByInstance({{&model, group}}, {{&model, pieces}});
        // These are raw pointers, so they rely on the shared pieces staying alive.
        for (const auto &p : std::as_const(*pieces))
            all.append(p.data());
        manager.beginBoxSelecteSupports();
        manager.boxSelectingSupports(all);
        manager.endBoxSelecteSupports();
    }
    // Clears the undo commands while the manager, model and pieces still exist, since the members
    // are destroyed only after this body.
    ~Scene() { stack.clear(); }
};

// Runs the step under its own timer and the after callback with the benchmark's clock paused, so
// neither figure includes the reset. At least one sample is needed for the indexing below.
template<typename Step, typename After>
void timed(benchmark::State &state, Step step, After after)
{
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        step();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        after();
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    // With 40 samples this takes index 38 of the sorted times; with 20 or 5 it takes the last, so
    // p95 is then the slowest step.
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

void touchSizeStep(benchmark::State &state)
{
    Scene s;
    TrelSupportParam *p = TrelSupportParam::Instance();
    int k = 0;
    timed(
        state,
        [&] {
            // Cycles through 0.2, 0.25, 0.3 and 0.35, so consecutive steps never ask for the same
            // radius.
            const float r = 0.2f + 0.05f * float(k++ % 4);
            p->setSupportTouchPointRadius(r, false);
            s.manager.editTouchPointSizeChanging(r);
        },
        [] {});
}

void diameterStep(benchmark::State &state)
{
    Scene s;
    int k = 0;
    timed(
        state, [&] { s.manager.editSupportBodyRadiusChanging(0.4f + 0.05f * float(k++ % 4)); },
        [] {});
    // Closes the edit once, after all the timed changes, so its cost is in no sample.
    s.manager.endEditSupportBodyRadius();
}

void deleteSelected(benchmark::State &state)
{
    Scene s;
    // The undo puts the supports back so that the next iteration has something to delete.
    timed(
        state, [&] { s.manager.onDeletedSelectedSupportInstance(); }, [&] { s.stack.undo(); });
}

void bandMove(benchmark::State &state)
{
    Scene s;
    timed(
        state, [&] { s.manager.boxSelectingSupports(s.all); }, [] {});
}

void applyFullBase(benchmark::State &state)
{
    TrelSupportParam *p = TrelSupportParam::Instance();
    // The parameters are one shared instance, so the style is put back at the end for whatever
    // runs next in this process.
    const TrelSupportParam::BaseStyle saved = p->baseStyle();
    p->setBaseStyle(TrelSupportParam::BASE_FULL);
    {
        // The inner block destroys the scene before the base style is restored.
        Scene s(1000);
        timed(
            state, [&] { s.manager.applyEditSupport(); }, [] {});
        // A base that was never made would time nothing.
        int bases = 0;
        if (const auto list = s.manager.getAllSupports().value(&s.model))
            for (const auto &piece : std::as_const(*list))
                bases += piece && piece->getSupportDataType() == Node::SUPPORT_BASE;
        state.counters["base_pieces"] = bases;
    }
    p->setBaseStyle(saved);
}

} // namespace

// Fixed iteration counts set how many samples the percentiles are drawn from.
BENCHMARK(touchSizeStep)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(diameterStep)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(deleteSelected)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(bandMove)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(applyFullBase)->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
