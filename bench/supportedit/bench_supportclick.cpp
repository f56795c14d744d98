// One click-to-add on a synthetic dental arch (about 566k triangles, lifted 5 mm) against one
// face-ID ray render of the same arch in the same run, both under the software renderer:
// each click makes its own shared context and casts two rays, plus a segment render per
// strut tried when connections are on; the first click also makes the culled copy of the
// arch the rays draw, which later clicks reuse. Prints the medians, their ratio, the first
// click and the struts made.
//
// Usage: xvfb-run -a bench_supportclick [clicks, default 9]

#include "SupportArchModel.h"

#include "render/TrelSceneNode.h"
#include "scene/TrelModelInstance.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportProbeVisitors.h"
#include "support/TrelSupportTreeData.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QUndoStack>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double millisecondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::fprintf(stderr, "no OpenGL context (run under xvfb-run)\n");
        return 1;
    }

    const QSharedPointer<TrelModelData> mesh = cleanArch(7);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    const QVector3D lift(0, 0, 5);
    instance->setPosition(lift);
    const qsizetype triangles = mesh->getIndexArray()->size() / 3;

    // Points on faces turned down, spread over the arch.
    const QList<QVector3D> &v = *mesh->getVertexArray();
    const QList<unsigned int> &ix = *mesh->getIndexArray();
    QList<QPair<QVector3D, QVector3D>> targets;
    const qsizetype stride = std::max<qsizetype>(1, triangles / (2000 * clicks));
    for (qsizetype t = 0; t < triangles && targets.size() < clicks; t += stride) {
        const QVector3D a = v[ix[3 * t]], b = v[ix[3 * t + 1]], c = v[ix[3 * t + 2]];
        const QVector3D n = QVector3D::crossProduct(b - a, c - a).normalized();
        if (n.z() < -0.8f)
            targets.append({(a + b + c) / 3.0f + lift, n});
    }
    if (targets.isEmpty()) {
        std::fprintf(stderr, "no downward faces\n");
        return 1;
    }

    TrelSupportParam::Instance()->setHasConn(true);
    const float width = 2.0f * TrelSupportParam::Instance()->supportBodyRadius();
    const float length = 2.0f * TrelSupportParam::Instance()->supportHeadLength() + width / 2.0f;

    // The first draw uploads the arch's buffers; both timings below come after it.
    std::vector<double> render;
    for (int pass = 0; pass < 2; ++pass) {
        render.clear();
        for (const auto &target : targets) {
            const auto t = std::chrono::steady_clock::now();
            TrelIntersectFaceVisitor visitor;
            visitor.setViewPort(width);
            visitor.setTouchSize(1.0f);
            visitor.setEyesAndDirectionAndLength(target.first, target.second, length);
            instance->accept(visitor);
            render.push_back(millisecondsSince(t));
        }
    }

    auto container = QSharedPointer<TrelSceneNode>::create();
    QUndoStack stack;
    TrelSupportManager manager;
    manager.setSupportContainerNode(container);
    manager.setUndoRedoStack(&stack);
    std::vector<double> click;
    for (auto target : targets) {
        const auto t = std::chrono::steady_clock::now();
        manager.onAddSupport(instance.data(), target.first, target.second, &context);
        click.push_back(millisecondsSince(t));
    }
    int struts = 0, pieces = 0;
    if (const auto list = manager.getAllSupports().value(instance.data())) {
        pieces = int(list->size());
        for (const auto &piece : std::as_const(*list))
            struts += piece->treeRelation()->type == TrelSupportTreeData::SUPPORT_CONNECTION;
    }
    const int steps = stack.count();
    stack.clear();

    const double r = median(render), c = median(click);
    std::printf("arch: %lld triangles, %d clicks, %d steps, %d pieces, %d struts made\n",
                static_cast<long long>(triangles), int(targets.size()), steps, pieces, struts);
    std::printf("one face-ID ray render: %.2f ms (median)\n", r);
    std::printf("one click-to-add: %.2f ms (median), %.2f renders' worth (aim at most 4)\n", c,
                r > 0.0 ? c / r : 0.0);
    std::printf("first click, making the culled copy: %.2f ms\n", click.empty() ? 0.0 : click[0]);
    return 0;
}
