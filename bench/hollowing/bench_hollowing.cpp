// Hollowing of the shared dental arch (about 566k triangles, closed) at 2 and 3 mm walls,
// stage by stage as the worker runs them: the world-space mesh, repair with shared vertices,
// voxelising (all parts and their union), redistance, extraction, simplification, the
// write-back into a scene mesh. Reports wall time per stage, peak resident memory, the TBB
// threads available and the inner offset error on the arch's flat floor.
//
// Usage: bench_hollowing [wall mm ...]      (default: 2 3)

// TBB before Qt: Qt's "emit" keyword would rewrite a TBB member.
#include <tbb/task_arena.h>

#include "ArchMesh.h"

#include "meshfix/Hollowing.h"
#include "meshlib/TriangleMesh.h"

#include "scene/TrelModelData.h"

#include <QMatrix4x4>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void fillSceneMesh(TrelModelData &model, const TrelBench::ArchMesh &arch)
{
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    auto picked = QSharedPointer<QList<QVector2D>>::create();
    for (size_t i = 0; i < arch.vertices.size(); i += 3)
        vertices->append(QVector3D(arch.vertices[i], arch.vertices[i + 1], arch.vertices[i + 2]));
    for (uint32_t v : arch.triangles)
        indices->append(v);
    picked->resize(vertices->size());
    model.setVertexArray(vertices);
    model.setIndiceArray(indices);
    model.setPickedFaceArray(picked);
}

void run(const TrelModelData &source, double wall)
{
    TrelModelData &model = const_cast<TrelModelData &>(source);
    std::printf("\nwall %.1f mm\n", wall);
    const auto t0 = Clock::now();
    Slic3r::TriangleMesh mesh(model, QMatrix4x4());
    const auto t1 = Clock::now();
    mesh.require_shared_vertices();
    const auto t2 = Clock::now();

    Slic3r::sla::HollowingConfig config;
    config.wall_thickness = wall;
    config.quality = 0.1;
    config.closing_offset = 0.1;
    std::vector<Clock::time_point> marks;
    Slic3r::sla::JobController ctl;
    ctl.statuscb = [&marks](unsigned, const std::string &) { marks.push_back(Clock::now()); };
    const Slic3r::sla::InteriorPtr interior = Slic3r::sla::generate_interior(mesh, config, ctl);
    const auto t3 = Clock::now();
    const size_t innerFaces = interior ? interior->mesh.indices.size() : 0;
    const bool hollowed = interior && Slic3r::sla::hollow_mesh(mesh, *interior, 1);
    const auto t4 = Clock::now();
    TrelModelData target;
    if (hollowed)
        mesh.WriteStlDataToTrelModelData(model, target, QMatrix4x4());
    const auto t5 = Clock::now();

    std::printf("  mesh from the scene       %7.3f s\n", seconds(t0, t1));
    std::printf("  repair, shared vertices   %7.3f s\n", seconds(t1, t2));
    if (marks.size() == 4) {
        std::printf("  voxelise parts + union    %7.3f s\n", seconds(marks[0], marks[1]));
        std::printf("  redistance                %7.3f s\n", seconds(marks[1], marks[2]));
        std::printf("  extraction                %7.3f s\n", seconds(marks[2], marks[3]));
        std::printf("  simplify + compact        %7.3f s  (%zu inner triangles)\n",
                    seconds(marks[3], t3), innerFaces);
    }
    std::printf("  inner mesh repair         %7.3f s\n", seconds(t3, t4));
    std::printf(
        "  write-back                %7.3f s  (%lld vertices)\n", seconds(t4, t5),
        static_cast<long long>(target.getVertexArray() ? target.getVertexArray()->size() : 0));
    std::printf("  steps 1 to 6              %7.3f s\n", seconds(t0, t5));
    std::printf("  peak resident             %7.1f MB\n", peakMb());

    if (!hollowed)
        return;
    // The arch stands on a flat floor at z = 0, so the cavity's floor should lie the wall
    // thickness higher: the vertices within a third of the wall of that height are the floor.
    double worst = 0, sum = 0;
    int samples = 0;
    for (const stl_vertex &v : mesh.its.vertices) {
        const double error = double(v.z()) - wall;
        if (std::abs(error) > wall / 3)
            continue;
        worst = std::max(worst, std::abs(error));
        sum += std::abs(error);
        ++samples;
    }
    if (samples)
        std::printf("  inner floor offset error: mean %.3f mm, worst %.3f mm (%d vertices; voxel "
                    "%.3f mm)\n",
                    sum / samples, worst, samples, 1 / 3.95);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<double> walls;
    for (int i = 1; i < argc; ++i)
        walls.push_back(std::atof(argv[i]));
    if (walls.empty())
        walls = {2.0, 3.0};
    const TrelBench::ArchMesh arch = TrelBench::makeDentalArch();
    TrelModelData model;
    fillSceneMesh(model, arch);
    std::printf("arch: %zu triangles, TBB threads: %d\n", arch.triangles.size() / 3,
                tbb::this_task_arena::max_concurrency());
    for (double wall : walls)
        run(model, wall);
    return 0;
}
