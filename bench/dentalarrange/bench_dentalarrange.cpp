// The dental orientation on eight synthetic arches of about 300k triangles each: one
// appliance orientation of all eight with a tilt (top views on an off-screen context) and a
// base lay (parseBottom3) plus a narrowest heading (BoundingBoxMinWidth) per arch. In the
// same run the reference: CGAL's oriented box alone and 78 plain box passes per arch over
// the same meshes. Prints both and whether the orientation stays within 1.5 times the
// reference. Needs a display (xvfb-run) for the off-screen context.
//
//   bench_dentalarrange [--along N] [--across N]   (the arches' grid, default 750 x 200)

#include "ArchMesh.h"

#include "arrange/TrelDantalModlePosSeting.h"
#include "arrange/TrelDentalOrientation.h"
#include "meshlib/TrelOrientedBox.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <cstdio>
#include <cstring>

namespace {

QSharedPointer<TrelModelData> benchArch(int along, int across, uint32_t seed)
{
    const TrelBench::ArchMesh arch = TrelBench::makeDentalArch(along, across, seed);
    QList<QVector3D> vertices;
    for (size_t i = 0; i + 2 < arch.vertices.size(); i += 3)
        vertices << QVector3D(arch.vertices[i], arch.vertices[i + 1], arch.vertices[i + 2]);
    QList<unsigned int> indices(arch.triangles.begin(), arch.triangles.end());
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(std::move(vertices)));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(std::move(indices)));
    // The arrays a loaded model has: normals and colours a corner, the picking colours.
    TrelMeshPreparation::rebuildArrays(*mesh);
    return mesh;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int along = 750;
    int across = 200;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--along"))
            along = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--across"))
            across = std::atoi(argv[++i]);
    }
    QList<QSharedPointer<TrelModelInstance>> instances;
    TrelDentalSnapshot snapshot;
    snapshot.tray = QSizeF(192, 120);
    qsizetype triangles = 0;
    for (int i = 0; i < 8; ++i) {
        auto mesh = benchArch(along, across, uint32_t(7 + i));
        triangles += mesh->getIndexArray()->size() / 3;
        auto instance = QSharedPointer<TrelModelInstance>::create();
        instance->addChild(mesh);
        instance->setAttitude(QQuaternion::fromEulerAngles(float(10 * i), float(5 * i), 0));
        instances << instance;
        snapshot.models << TrelArrangeModel::of(instance.data(), mesh);
        snapshot.selected << true;
    }
    std::printf("8 arches, %lld triangles in all\n", static_cast<long long>(triangles));

    QElapsedTimer timer;
    timer.start();
    for (const TrelArrangeModel &model : std::as_const(snapshot.models)) {
        const QList<QVector3D> corners = trelOptimalBoundingBox(*model.mesh->getVertexArray());
        float sink = corners.isEmpty() ? 0.0f : corners.first().x();
        for (int pass = 0; pass < 78; ++pass)
            sink += model.boundingBox().xMax();
        if (sink == 12345.0f)
            std::printf(" ");
    }
    const qint64 reference = timer.elapsed();

    auto *context = new QOpenGLContext;
    if (!context->create()) {
        std::printf("no OpenGL context\n");
        return 1;
    }
    auto *surface = new QOffscreenSurface;
    surface->setFormat(context->format());
    surface->create();
    TrelDantalModlePosSeting engine;
    engine.setContext(QSharedPointer<QOpenGLContext>(context));
    engine.setOffscreenSurface(QSharedPointer<QOffscreenSurface>(surface));
    engine.handOverSnapshot(snapshot);
    timer.restart();
    engine.rotateModelByModelType(5.0f);
    const qint64 rotation = timer.elapsed();
    qint64 base = 0;
    for (TrelArrangeModel model : std::as_const(snapshot.models)) {
        QElapsedTimer step;
        step.start();
        engine.parseBottom3(model);
        base += step.elapsed();
        engine.BoundingBoxMinWidth(model);
    }
    const qint64 orientation = timer.elapsed();
    std::printf("appliance orientation %lld ms, base lays %lld ms, headings %lld ms\n",
                static_cast<long long>(rotation), static_cast<long long>(base),
                static_cast<long long>(orientation - rotation - base));
    std::printf("reference (oriented box + 78 box passes): %lld ms\n",
                static_cast<long long>(reference));
    std::printf("orientation with tilt, base and heading: %lld ms (%lld top views, %d boxes)\n",
                static_cast<long long>(orientation), static_cast<long long>(engine.renderCount()),
                engine.boxCount());
    const bool holds = double(orientation) <= 1.5 * double(reference);
    std::printf("aim (within 1.5 x the reference): %s, ratio %.2f\n", holds ? "holds" : "missed",
                reference > 0 ? double(orientation) / double(reference) : 0.0);
    return 0;
}
