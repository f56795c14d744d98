// Union of two overlapping dental arches by the kernel and by CGAL's
// corefinement on Surface_mesh inputs. The second arch is, by
// layout: "turned", a copy turned 7 degrees about z and moved by (3, 2, 1.5)
// mm; "floor", a copy moved 10 mm in x, so that both stand on the floor
// z = 0 as models on a tray do; "side", both arches laid on their sides with
// their floors back to back in the plane x = 0, the second mirrored and moved
// 3 mm in y; "post", A minus B of the arch and a post standing on the floor
// inside it (a round pillar with a domed top, 2.5 mm wide, 9 mm high), as
// tools cut models on a tray. Each engine runs in a child process of its own, so that its peak
// resident memory is its own; the reported time is the union call alone, and
// the reported peak the child's high-water mark when the union returns (its
// operands included, the checks after it not), beside the whole child's. The
// kernel's result is checked by CGAL for crossing and collapsed triangles, and
// a digest of its arrays is printed for comparing builds. The CPU time is the
// union call's on all the child's threads (the kernel's queries run on the
// cores the process may use; CGAL's corefinement on one).
//
// Usage: bench_boolean [along across [turned|floor|side|post]]
//        (default 1400 200 turned, about 566k triangles)
// For timing whole processes against each other: BENCH_KERNEL_ONLY or
// BENCH_CGAL_ONLY runs one engine, BENCH_NO_CHECK leaves out the checks of
// the kernel's result, and BENCH_WRITE=prefix writes the operands instead
// (prefix + "a.f64", "a.u32", "b.f64", "b.u32": little-endian coordinates and
// corner numbers) for a peer outside the project to read.

#include "ArchMesh.h"

#include "boolean/CorkTriMesh.h"
#include "boolean/KernelMesh.h"
#include "boolean/KernelStats.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/shape_predicates.h>
#include <CGAL/Surface_mesh.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

struct Result
{
    int ok = 0;
    double seconds = 0;
    double cpuSeconds = 0; // the union call's, on every thread of the child
    int closed = 0;
    double volume = 0;
    long triangles = 0;
    long crossingPairs = -1; // of the kernel's result, in CGAL's test
    long collapsed = -1;
    long unionPeakKb = 0;          // high-water mark when the union returned
    unsigned long long digest = 0; // of the kernel's result arrays
    long operandTriangles = 0;     // of the first operand
    trelbool::KernelStats stats;
};

long highWaterKb()
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long value = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            value = std::atol(line + 6);
    std::fclose(status);
    return value;
}

unsigned long long digestOf(const void *data, std::size_t bytes, unsigned long long h)
{
    const auto *p = static_cast<const unsigned char *>(data);
    for (std::size_t k = 0; k < bytes; ++k)
        h = (h ^ p[k]) * 1099511628211ull;
    return h;
}

enum class Layout { Turned, Floor, Side, Post };
Layout layout = Layout::Turned; // set before the children fork

struct Inputs
{
    TrelBench::ArchMesh a, b;
};

Inputs makeInputs(int along, int across)
{
    Inputs in;
    in.a = TrelBench::makeDentalArch(along, across);
    in.b = in.a;
    std::vector<float> &va = in.a.vertices, &vb = in.b.vertices;
    switch (layout) {
    case Layout::Turned: {
        const double angle = 7.0 * M_PI / 180.0, c = std::cos(angle), s = std::sin(angle);
        for (std::size_t i = 0; i < vb.size(); i += 3) {
            const double x = vb[i], y = vb[i + 1];
            vb[i] = float(c * x - s * y + 3.0);
            vb[i + 1] = float(s * x + c * y + 2.0);
            vb[i + 2] = float(vb[i + 2] + 1.5);
        }
        break;
    }
    case Layout::Floor:
        for (std::size_t i = 0; i < vb.size(); i += 3)
            vb[i] += 10.0f;
        break;
    case Layout::Post: {
        // The arch's middle lies about x = 0, y = 32; the pillar stands there.
        in.b = TrelBench::ArchMesh();
        const double cx = 0, cy = 32, r = 2.5, wall = 9 - r;
        const int sectors = 48, rings = 12;
        std::vector<float> &v = in.b.vertices;
        std::vector<std::uint32_t> &t = in.b.triangles;
        v.insert(v.end(), {float(cx), float(cy), 0.0f});
        for (int i = 0; i <= rings; ++i) {
            const double a = 0.5 * M_PI * i / rings; // 0 at the wall's top
            const double rr = i < rings ? r * std::cos(a) : 0, z = wall + r * std::sin(a);
            for (int j = 0; j < (i < rings ? sectors : 1); ++j) {
                const double p = 2 * M_PI * j / sectors;
                v.insert(v.end(),
                         {float(cx + rr * std::cos(p)), float(cy + rr * std::sin(p)), float(z)});
            }
        }
        // The floor ring at z = 0 after the dome's rings, the top last but one.
        const std::uint32_t floorRing = std::uint32_t(v.size() / 3);
        for (int j = 0; j < sectors; ++j) {
            const double p = 2 * M_PI * j / sectors;
            v.insert(v.end(), {float(cx + r * std::cos(p)), float(cy + r * std::sin(p)), 0.0f});
        }
        const auto ring
            = [&](int i, int j) { return std::uint32_t(1 + i * sectors + j % sectors); };
        const std::uint32_t top = std::uint32_t(1 + rings * sectors);
        for (int j = 0; j < sectors; ++j) {
            const std::uint32_t f0 = floorRing + std::uint32_t(j),
                                f1 = floorRing + std::uint32_t((j + 1) % sectors);
            t.insert(t.end(), {0, f1, f0});
            t.insert(t.end(), {f0, f1, ring(0, j + 1), f0, ring(0, j + 1), ring(0, j)});
            for (int i = 0; i + 1 < rings; ++i)
                t.insert(t.end(), {ring(i, j), ring(i, j + 1), ring(i + 1, j + 1), ring(i, j),
                                   ring(i + 1, j + 1), ring(i + 1, j)});
            t.insert(t.end(), {ring(rings - 1, j), ring(rings - 1, j + 1), top});
        }
        break;
    }
    case Layout::Side: {
        // (x, y, z) to (-z, y, x) lays the floor into x = 0 facing +x; the
        // mirror x to -x of the second turns it to face -x, and its corner
        // order is reversed to keep it facing out.
        float lowest = 0;
        for (std::size_t i = 2; i < va.size(); i += 3)
            lowest = std::min(lowest, va[i]);
        for (std::size_t i = 0; i < va.size(); i += 3) {
            const float x = va[i], z = va[i + 2] - lowest;
            va[i] = -z;
            va[i + 2] = x;
            vb[i] = z;
            vb[i + 1] = va[i + 1] + 3.0f;
            vb[i + 2] = x;
        }
        for (std::size_t i = 0; i < in.b.triangles.size(); i += 3)
            std::swap(in.b.triangles[i + 1], in.b.triangles[i + 2]);
        break;
    }
    }
    return in;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto s = [](const timeval &t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

Result runKernel(const Inputs &in)
{
    auto record = [](const TrelBench::ArchMesh &m, std::vector<double> &v) {
        v.assign(m.vertices.begin(), m.vertices.end());
        trelbool::CorkTriMesh r;
        r.vertexCount = std::uint32_t(m.vertices.size() / 3);
        r.triangleCount = std::uint32_t(m.triangles.size() / 3);
        r.vertices = v.data();
        r.triangles = const_cast<std::uint32_t *>(m.triangles.data());
        return r;
    };
    std::vector<double> va, vb;
    const trelbool::CorkTriMesh a = record(in.a, va), b = record(in.b, vb);
    trelbool::CorkTriMesh out;
    Result r;
    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    r.ok = (layout == Layout::Post ? trelbool::computeDifference(a, b, &out)
                                   : trelbool::computeUnion(a, b, &out))
               .ok();
    r.seconds = seconds(start);
    r.cpuSeconds = cpuSeconds() - cpuStart;
    r.unionPeakKb = highWaterKb();
    r.stats = trelbool::lastKernelStats();
    if (!r.ok || std::getenv("BENCH_NO_CHECK"))
        return r;
    r.digest = digestOf(out.vertices, sizeof(double) * 3 * out.vertexCount,
                        digestOf(out.triangles, sizeof(std::uint32_t) * 3 * out.triangleCount,
                                 1469598103934665603ull));
    trelbool::CorkRawMesh raw;
    for (std::uint32_t i = 0; i < out.vertexCount; ++i)
        raw.vertices.push_back({trelbool::Vec3d(out.vertices[3 * i], out.vertices[3 * i + 1],
                                                out.vertices[3 * i + 2])});
    for (std::uint32_t i = 0; i < out.triangleCount; ++i) {
        trelbool::CorkTriangle t;
        t.a = out.triangles[3 * i];
        t.b = out.triangles[3 * i + 1];
        t.c = out.triangles[3 * i + 2];
        raw.triangles.push_back(t);
    }
    const trelbool::Mesh mesh(raw);
    r.closed = mesh.isClosed();
    SurfaceMesh sm;
    std::vector<SurfaceMesh::Vertex_index> v;
    for (const trelbool::CorkVertex &p : mesh.verts)
        v.push_back(sm.add_vertex(K::Point_3(p.position.x, p.position.y, p.position.z)));
    for (const auto &t : mesh.tris)
        sm.add_face(v[t.a], v[t.b], v[t.c]);
    std::vector<std::pair<SurfaceMesh::Face_index, SurfaceMesh::Face_index>> pairs;
    PMP::self_intersections(sm, std::back_inserter(pairs));
    r.crossingPairs = long(pairs.size());
    r.collapsed = 0;
    for (SurfaceMesh::Face_index f : sm.faces())
        r.collapsed += PMP::is_degenerate_triangle_face(f, sm) ? 1 : 0;
    for (const auto &t : mesh.tris)
        r.volume
            += trelbool::dot(mesh.verts[t.a].position,
                             trelbool::cross(mesh.verts[t.b].position, mesh.verts[t.c].position));
    r.volume /= 6.0;
    r.triangles = long(mesh.tris.size());
    trelbool::freeCorkTriMesh(&out);
    return r;
}

SurfaceMesh toSurfaceMesh(const TrelBench::ArchMesh &m)
{
    SurfaceMesh sm;
    std::vector<SurfaceMesh::Vertex_index> v;
    for (std::size_t i = 0; i < m.vertices.size(); i += 3)
        v.push_back(sm.add_vertex(K::Point_3(m.vertices[i], m.vertices[i + 1], m.vertices[i + 2])));
    for (std::size_t i = 0; i < m.triangles.size(); i += 3)
        sm.add_face(v[m.triangles[i]], v[m.triangles[i + 1]], v[m.triangles[i + 2]]);
    return sm;
}

Result runCgal(const Inputs &in)
{
    SurfaceMesh a = toSurfaceMesh(in.a), b = toSurfaceMesh(in.b), out;
    Result r;
    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    try {
        r.ok = layout == Layout::Post ? PMP::corefine_and_compute_difference(a, b, out)
                                      : PMP::corefine_and_compute_union(a, b, out);
        r.unionPeakKb = highWaterKb();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "CGAL: %s\n", e.what());
    }
    r.seconds = seconds(start);
    r.cpuSeconds = cpuSeconds() - cpuStart;
    if (r.ok) {
        r.closed = CGAL::is_closed(out);
        r.volume = PMP::volume(out);
        r.triangles = long(out.number_of_faces());
    }
    return r;
}

// Runs one engine in a child; its result comes back through a pipe.
bool inChild(Result (*engine)(const Inputs &), int along, int across, Result &result,
             double &peakMb)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Inputs in = makeInputs(along, across);
        Result r = engine(in);
        r.operandTriangles = long(in.a.triangles.size() / 3);
        const ssize_t n = write(fds[1], &r, sizeof r);
        _exit(n == ssize_t(sizeof r) ? 0 : 1);
    }
    close(fds[1]);
    const ssize_t n = read(fds[0], &result, sizeof result);
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    peakMb = double(usage.ru_maxrss) / 1024.0;
    return n == ssize_t(sizeof result) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    const int along = argc > 2 ? std::atoi(argv[1]) : 1400;
    const int across = argc > 2 ? std::atoi(argv[2]) : 200;
    if (argc > 3)
        layout = !std::strcmp(argv[3], "floor")  ? Layout::Floor
                 : !std::strcmp(argv[3], "side") ? Layout::Side
                 : !std::strcmp(argv[3], "post") ? Layout::Post
                                                 : Layout::Turned;
    // The operands are made in the children only, where they are timed, unless
    // they are to be written.
    if (const char *prefix = std::getenv("BENCH_WRITE")) {
        const Inputs probe = makeInputs(along, across);
        std::printf("arch: %zu triangles per operand\n", probe.a.triangles.size() / 3);
        const auto write = [&](const TrelBench::ArchMesh &m, const std::string &name) {
            const std::vector<double> v(m.vertices.begin(), m.vertices.end());
            FILE *f = std::fopen((prefix + name + ".f64").c_str(), "wb");
            FILE *g = std::fopen((prefix + name + ".u32").c_str(), "wb");
            const bool ok = f && g && std::fwrite(v.data(), sizeof(double), v.size(), f) == v.size()
                            && std::fwrite(m.triangles.data(), 4, m.triangles.size(), g)
                                   == m.triangles.size();
            if (f)
                std::fclose(f);
            if (g)
                std::fclose(g);
            return ok;
        };
        return write(probe.a, "a") && write(probe.b, "b") ? 0 : 1;
    }

    Result kernel, cgal;
    double kernelMb = 0, cgalMb = 0;
    const bool kernelRan = std::getenv("BENCH_CGAL_ONLY")
                               ? false
                               : inChild(runKernel, along, across, kernel, kernelMb);
    const bool cgalRan
        = std::getenv("BENCH_KERNEL_ONLY") ? false : inChild(runCgal, along, across, cgal, cgalMb);
    if (kernelRan || cgalRan)
        std::printf("arch: %ld triangles per operand\n",
                    kernelRan ? kernel.operandTriangles : cgal.operandTriangles);
    if (kernelRan)
        std::printf("kernel: union %.3f s (cpu %.3f s), peak %.0f MB (child %.0f MB), ok %d, "
                    "closed %d, %ld "
                    "triangles, volume %.6f mm3, digest %016llx\n        attempts %d, predicate "
                    "calls %d, exact tier %d, "
                    "ray recasts %d; find %.0f ms, resolve %.0f ms, classify %.0f ms\n"
                    "        exact corefinement %d, shifted %d, set aside %u; crossing pairs %ld, "
                    "collapsed %ld\n",
                    kernel.seconds, kernel.cpuSeconds, double(kernel.unionPeakKb) / 1024.0,
                    kernelMb, kernel.ok, kernel.closed, kernel.triangles, kernel.volume,
                    kernel.digest, kernel.stats.attempts, kernel.stats.predicateCalls,
                    kernel.stats.exactCount, kernel.stats.rayRecasts, kernel.stats.findMs,
                    kernel.stats.resolveMs, kernel.stats.classifyMs, int(kernel.stats.corefined),
                    int(kernel.stats.shifted), unsigned(kernel.stats.farTriangles),
                    kernel.crossingPairs, kernel.collapsed);
    else
        std::printf("kernel: did not run to the end\n");
    if (cgalRan)
        std::printf("CGAL:   union %.3f s (cpu %.3f s), peak %.0f MB (child %.0f MB), ok %d, "
                    "closed %d, %ld "
                    "triangles, volume %.6f mm3\n",
                    cgal.seconds, cgal.cpuSeconds, double(cgal.unionPeakKb) / 1024.0, cgalMb,
                    cgal.ok, cgal.closed, cgal.triangles, cgal.volume);
    else
        std::printf("CGAL: did not run to the end\n");
    if (kernelRan && cgalRan && kernel.ok && cgal.ok)
        std::printf("kernel/CGAL: time %.2f, cpu %.2f, peak %.2f; speed-up %.2fx, volume "
                    "difference %.4f %%\n",
                    kernel.seconds / cgal.seconds, kernel.cpuSeconds / cgal.cpuSeconds,
                    double(kernel.unionPeakKb) / double(std::max(cgal.unionPeakKb, 1L)),
                    cgal.seconds / kernel.seconds,
                    100.0 * std::abs(kernel.volume - cgal.volume) / cgal.volume);
    return kernelRan && cgalRan && kernel.ok && kernel.closed ? 0 : 1;
}
