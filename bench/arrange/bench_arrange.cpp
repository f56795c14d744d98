// The tray nesting on a dental lab's tray: 20 synthetic arches, turned by assorted angles,
// and 40 crowns (domes of 10 to 12 mm) on the KOVA tray (192 x 120 mm) with 2 mm spacing.
// Runs the whole arrangement (footprints and nesting) on the cores the process may use, and
// in the same run a row packing of the footprints' boxes (shelves by decreasing depth, same
// spacing, a new tray when full). Prints wall time, piles and the density of pile 0
// (footprint area over tray area) of each, and whether the aims hold: no more piles than the
// rows, pile-0 density at least 1.15 times theirs, the run within 5 s (the aim is set for 8
// cores). The nesting's thread pool takes the cores at its start, so the core count is
// chosen from outside: `taskset -c 0,1 bench_arrange` for two.
//
//   bench_arrange [--along N] [--across N] [--runs N]   (the arches' grid, default 300 x 40;
//                                                        the best of N runs, default 1)
#include "ArchMesh.h"

#include "arrange/TrelArrangeModel.h"
#include "arrange/TrelGenerateNFP.h"
#include "arrange/TrelPlaceStrategy.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const QSizeF kTray(192.0, 120.0);
constexpr double kSpacing = 2.0;

struct BenchModel
{
    QSharedPointer<TrelModelInstance> instance;
    QSharedPointer<TrelModelData> mesh;
};

QSharedPointer<TrelModelData> meshOf(QList<QVector3D> vertices, QList<unsigned int> indices)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(std::move(vertices)));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(std::move(indices)));
    return mesh;
}

QSharedPointer<TrelModelData> archMesh(int along, int across)
{
    const TrelBench::ArchMesh arch = TrelBench::makeDentalArch(along, across);
    QList<QVector3D> vertices;
    for (size_t i = 0; i + 2 < arch.vertices.size(); i += 3)
        vertices << QVector3D(arch.vertices[i], arch.vertices[i + 1], arch.vertices[i + 2]);
    QList<unsigned int> indices(arch.triangles.begin(), arch.triangles.end());
    return meshOf(std::move(vertices), std::move(indices));
}

QSharedPointer<TrelModelData> domeMesh(float diameter)
{
    QList<QVector3D> vertices{{0, 0, diameter / 2}};
    QList<unsigned int> indices;
    const int rings = 8, segments = 24;
    for (int r = 1; r <= rings; ++r) {
        const double polar = M_PI / 2 * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double a = 2 * M_PI * s / segments;
            vertices << QVector3D(float(diameter / 2 * std::sin(polar) * std::cos(a)),
                                  float(diameter / 2 * std::sin(polar) * std::sin(a)),
                                  float(diameter / 2 * std::cos(polar)));
        }
    }
    for (int s = 0; s < segments; ++s)
        indices << 0 << 1 + s << 1 + (s + 1) % segments;
    return meshOf(std::move(vertices), std::move(indices));
}

BenchModel place(const QSharedPointer<TrelModelData> &mesh, float turnDegrees)
{
    BenchModel model{QSharedPointer<TrelModelInstance>::create(), mesh};
    model.instance->addChild(mesh);
    model.instance->setAttitude(QQuaternion::fromAxisAndAngle(0, 0, 1, turnDegrees));
    return model;
}

double polygonArea(const QList<QPointF> &outline)
{
    double twice = 0.0;
    for (qsizetype i = 0; i + 1 < outline.size(); ++i)
        twice += outline[i].x() * outline[i + 1].y() - outline[i + 1].x() * outline[i].y();
    return std::abs(twice) / 2.0;
}

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

struct Outcome
{
    double ms = 0.0;
    int piles = 0;
    double density = 0.0;
};

Outcome nest(const QList<TrelArrangeModel> &copies)
{
    QElapsedTimer clock;
    clock.start();
    TrelPostureMap postures;
    TrelPlaceStrategy::arrange(copies, postures, kSpacing, false, kTray, {}, {});
    Outcome outcome;
    outcome.ms = double(clock.nsecsElapsed()) / 1e6;
    const double step = std::trunc(1.2 * kTray.width() * 1000.0) / 1000.0;
    double area0 = 0.0;
    for (const TrelArrangeModel &copy : copies) {
        if (!postures.contains(copy.instance))
            continue;
        const int pile = int(std::lround(double(postures.value(copy.instance).first.x()) / step));
        outcome.piles = std::max(outcome.piles, pile + 1);
        if (pile == 0)
            area0 += polygonArea(TrelGenerateNFP::generateProjectPath(copy));
    }
    outcome.density = area0 / (kTray.width() * kTray.height());
    return outcome;
}

Outcome rows(const QList<TrelArrangeModel> &copies)
{
    struct Box
    {
        double w, h, area;
    };
    std::vector<Box> boxes;
    for (const TrelArrangeModel &copy : copies) {
        const QList<QPointF> outline = TrelGenerateNFP::generateProjectPath(copy);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const QPointF &p : outline) {
            minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y()), maxY = std::max(maxY, p.y());
        }
        boxes.push_back({maxX - minX, maxY - minY, polygonArea(outline)});
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box &a, const Box &b) { return a.h > b.h; });
    Outcome outcome;
    outcome.piles = 1;
    double x = 0, y = 0, shelf = 0, area0 = 0;
    for (const Box &box : boxes) {
        if (x + box.w > kTray.width()) {
            x = 0;
            y += shelf + kSpacing;
            shelf = 0;
        }
        if (y + box.h > kTray.height()) {
            ++outcome.piles;
            x = y = shelf = 0;
        }
        x += box.w + kSpacing;
        shelf = std::max(shelf, box.h);
        if (outcome.piles == 1)
            area0 += box.area;
    }
    outcome.density = area0 / (kTray.width() * kTray.height());
    return outcome;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int along = 300, across = 40, runs = 1;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--along"))
            along = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--across"))
            across = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[++i]));
    }
    const auto arch = archMesh(along, across);
    QList<BenchModel> models;
    for (int i = 0; i < 20; ++i)
        models << place(arch, float(i * 37 % 360));
    for (int i = 0; i < 40; ++i)
        models << place(domeMesh(10.0f + 2.0f * float(i % 5) / 4.0f), 0.0f);
    QList<TrelArrangeModel> copies;
    for (const BenchModel &model : models)
        copies << TrelArrangeModel::of(model.instance.data(), model.mesh);

    const Outcome row = rows(copies);
    Outcome best;
    for (int run = 0; run < runs; ++run) {
        const Outcome outcome = nest(copies);
        if (run == 0 || outcome.ms < best.ms)
            best = outcome;
    }
    const int cores = usableCores();
    std::printf("arch vertices %lld, models %lld, cores %d\n",
                qlonglong(arch->getVertexArray()->size()), qlonglong(copies.size()), cores);
    std::printf("%-12s %10s %6s %8s\n", "", "wall ms", "piles", "density");
    std::printf("%-12s %10s %6d %8.3f\n", "rows", "-", row.piles, row.density);
    std::printf("%-12s %10.0f %6d %8.3f\n", "nest", best.ms, best.piles, best.density);
    const bool piles = best.piles <= row.piles;
    const bool density = best.density >= 1.15 * row.density;
    const bool time = best.ms <= 5000.0;
    std::printf("aims: piles %s, density %s, time %s\n", piles ? "met" : "missed",
                density ? "met" : "missed", time ? "met" : "missed");
    return 0;
}
