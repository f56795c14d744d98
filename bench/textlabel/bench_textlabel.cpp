// The text label in the text mode and in its merge.
//
// BM_KeystrokeTenLetters: one keystroke of a ten-letter label: the preview's letters taken
// out of the scene, built again from the font file (a font object and a glyph solid per
// letter) and put back, hidden, through the real instance manager. Counters: letters in the
// scene after the keystroke.
//
// BM_EngraveSixLetters/<along>/<across>: a six-letter engraved label merged into a dental
// arch of that grid (about 2 x along x across triangles) end to end: from the merge request
// queued to the merge object on its own thread until the finished mesh comes back, against
// the bare kernel difference of the same two meshes (the arch and the united letters, in
// the tray's frame as the merge hands them to the kernel) in the same run. The letters lie
// along the arch's front as the view lays them: each on the surface point under its centre,
// its local z along that point's normal. Time: the merge. Counters: merge_ms, kernel_ms,
// ratio (merge over kernel), triangles of the arch and of the kernel's result.

#include "ArchMesh.h"
#include "ArchSceneMesh.h"

#include "boolean/CorkTriMesh.h"
#include "labels/TrelFontProperty.h"
#include "labels/TrelText3dModelInstance.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMatrix4x4>
#include <QQuaternion>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The labels read their font from "fonts/" under the working folder.
class FontFolder
{
public:
    FontFolder()
        : previous(QDir::currentPath())
    {
        ready = dir.isValid() && QDir(dir.path()).mkdir(QStringLiteral("fonts"))
                && QFile::link(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                               dir.filePath(QStringLiteral("fonts/sans.ttf")))
                && QDir::setCurrent(dir.path());
    }
    ~FontFolder() { QDir::setCurrent(previous); }
    bool ready = false;

private:
    QTemporaryDir dir;
    QString previous;
};

void BM_KeystrokeTenLetters(benchmark::State &state)
{
    FontFolder fonts;
    if (!fonts.ready) {
        state.SkipWithError("no font folder");
        return;
    }
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    TrelText3dModelInstance text;
    text.setModelInstanceManager(&manager);
    const TrelFontProperty property{QStringLiteral("sans.ttf"), QStringLiteral("DentalLab8"), 5, 2,
                                    2};
    for (auto _ : state) {
        text.setFontProperty(property);
        text.showFontInstance();
        text.isShowFont(false);
    }
    state.counters["letters"] = double(manager.getAllInstanceEntryList().size());
}

// The highest surface point of the arch straight above (x, y), in the arch's own frame,
// with the normal of its triangle.
std::optional<std::pair<QVector3D, QVector3D>> surfaceAbove(const TrelBench::ArchMesh &arch,
                                                            float x, float y)
{
    std::optional<std::pair<QVector3D, QVector3D>> best;
    const auto corner = [&arch](uint32_t i) {
        return QVector3D(arch.vertices[3 * i], arch.vertices[3 * i + 1], arch.vertices[3 * i + 2]);
    };
    for (size_t t = 0; t + 2 < arch.triangles.size(); t += 3) {
        const QVector3D a = corner(arch.triangles[t]), b = corner(arch.triangles[t + 1]),
                        c = corner(arch.triangles[t + 2]);
        const float d = (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
        if (std::abs(d) < 1e-12f)
            continue;
        const float u = ((x - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (y - a.y())) / d;
        const float v = ((b.x() - a.x()) * (y - a.y()) - (x - a.x()) * (b.y() - a.y())) / d;
        if (u < 0 || v < 0 || u + v > 1)
            continue;
        const QVector3D p = a + u * (b - a) + v * (c - a);
        if (!best || p.z() > best->first.z())
            best = std::make_pair(p, QVector3D::crossProduct(b - a, c - a).normalized());
    }
    return best;
}

// A kernel record over vectors the bench owns; the letters' solids are appended in the
// tray's frame, turned outwards as the merge turns them.
struct KernelInput
{
    std::vector<double> vertices;
    std::vector<uint32_t> triangles;

    void append(const TrelModelInstance &instance)
    {
        QMatrix4x4 world;
        instance.computeLocalToWorldMatrix(world);
        const auto *mesh = dynamic_cast<const TrelModelData *>(instance.getChild(0).data());
        const uint32_t base = uint32_t(vertices.size() / 3);
        double volume = 0;
        const auto &v = *mesh->getVertexArray();
        const auto &index = *mesh->getIndexArray();
        for (const QVector3D &p : v) {
            const QVector3D w = world.map(p);
            vertices.insert(vertices.end(), {double(w.x()), double(w.y()), double(w.z())});
        }
        const size_t first = triangles.size();
        for (qsizetype k = 0; k + 2 < index.size(); k += 3) {
            triangles.insert(triangles.end(),
                             {base + index[k], base + index[k + 1], base + index[k + 2]});
            const QVector3D a = world.map(v[index[k]]), b = world.map(v[index[k + 1]]),
                            c = world.map(v[index[k + 2]]);
            volume += double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, c)));
        }
        if (volume < 0)
            for (size_t k = first; k + 2 < triangles.size(); k += 3)
                std::swap(triangles[k + 1], triangles[k + 2]);
    }
    trelbool::CorkTriMesh record()
    {
        return {uint32_t(triangles.size() / 3), uint32_t(vertices.size() / 3), triangles.data(),
                vertices.data()};
    }
};

// The merge object on its own thread, as the central widget runs it.
struct MergeThread
{
    QThread thread;
    TrelText3dModelInstance *merge = new TrelText3dModelInstance;
    bool ended = false;
    bool merged = false;
    QObject context;

    explicit MergeThread(TrelModelInstanceManager &manager)
    {
        merge->setModelInstanceManager(&manager);
        merge->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, merge, &QObject::deleteLater);
        QObject::connect(merge, &TrelText3dModelInstance::BoolOperateModelReplacing, &context,
                         [this] { merged = true; });
        QObject::connect(merge, &TrelText3dModelInstance::endUIset, &context,
                         [this] { ended = true; });
        thread.start();
    }
    ~MergeThread()
    {
        thread.quit();
        thread.wait();
    }
    // True when the merge brought a mesh.
    bool run(QList<trelFontMatrixProperty> *placement, TrelModelInstance *model)
    {
        ended = merged = false;
        QMetaObject::invokeMethod(merge, "onSelectModelForAddFont", Qt::QueuedConnection,
                                  QGenericArgument("QVector<trelFontMatrixProperty>*", &placement),
                                  QGenericArgument("TrelModelInstance *", &model));
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return merged;
    }
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_EngraveSixLetters(benchmark::State &state)
{
    FontFolder fonts;
    if (!fonts.ready) {
        state.SkipWithError("no font folder");
        return;
    }
    TrelText3dModelInstance::registerMetaTypes();
    TrelModelDataToOffFormat::registerMetaTypes();
    const TrelBench::ArchMesh arch
        = TrelBench::makeDentalArch(int(state.range(0)), int(state.range(1)));
    auto archModel = QSharedPointer<TrelModelInstance>::create();
    archModel->addChild(TrelBench::sceneMeshOf(arch, true));
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    manager.addInstanceEntry(archModel);
    QMatrix4x4 archWorld;
    archModel->computeLocalToWorldMatrix(archWorld);

    // The panel's default thickness and depth, letters about 3.6 mm high.
    const TrelFontProperty property{QStringLiteral("sans.ttf"), QStringLiteral("DENTAL"), 6, 4,
                                    1.5f};
    TrelText3dModelInstance preview;
    preview.setFontProperty(property);
    preview.showFontInstance();
    const auto &letters = preview.previewInstances();
    float width = 0;
    const float gap = 0.4f;
    for (const auto &letter : letters)
        width += TrelText3dModelInstance::letterWidth(*letter) * letter->getScale().x() + gap;
    // Along the front of the arch, on the middle line of its top, reading along +x.
    float x = -width / 2;
    for (const auto &letter : letters) {
        const float advance
            = TrelText3dModelInstance::letterWidth(*letter) * letter->getScale().x();
        const float theta = std::acos(std::clamp((x + advance / 2) / 26.0f, -1.0f, 1.0f));
        const auto hit = surfaceAbove(arch, 26 * std::cos(theta), 40 * std::sin(theta) - 8);
        if (!hit) {
            state.SkipWithError("no surface under a letter");
            return;
        }
        const QVector3D z = archWorld.mapVector(hit->second).normalized();
        const QVector3D tangent
            = archWorld.mapVector(QVector3D(26 * std::sin(theta), -40 * std::cos(theta), 0));
        const QVector3D along = (tangent - QVector3D::dotProduct(tangent, z) * z).normalized();
        letter->setAttitude(QQuaternion::fromAxes(along, QVector3D::crossProduct(z, along), z));
        letter->setPosition(archWorld.map(hit->first));
        x += advance + gap;
    }
    QList<trelFontMatrixProperty> placement = *preview.getFontPosAttiScale();

    MergeThread rig(manager);
    QMetaObject::invokeMethod(rig.merge, "onChangeFontProperty", Qt::QueuedConnection,
                              Q_ARG(TrelFontProperty, property));
    QMetaObject::invokeMethod(rig.merge, "setBoolOperateType", Qt::QueuedConnection,
                              Q_ARG(bool, false));
    // A first merge places the letters the kernel then gets on its own.
    if (!rig.run(&placement, archModel.data())) {
        state.SkipWithError("the merge failed");
        return;
    }
    KernelInput archInput, lettersInput;
    archInput.append(*archModel);
    for (const auto &letter : rig.merge->mergeInstances())
        lettersInput.append(*letter);

    double mergeTotal = 0, kernelTotal = 0, resultTriangles = 0;
    bool mergeFirst = true;
    for (auto _ : state) {
        double mergeMs = 0, kernelMs = 0;
        // Alternately first, so that neither always runs on a warm cache.
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = std::chrono::steady_clock::now();
            if ((turn == 0) == mergeFirst) {
                if (!rig.run(&placement, archModel.data())) {
                    state.SkipWithError("the merge failed");
                    return;
                }
                mergeMs = millisecondsSince(start);
            } else {
                trelbool::CorkTriMesh result{};
                const bool ok = trelbool::computeDifference(archInput.record(),
                                                            lettersInput.record(), &result)
                                    .ok();
                kernelMs = millisecondsSince(start);
                resultTriangles = double(result.triangleCount);
                trelbool::freeCorkTriMesh(&result);
                if (!ok || resultTriangles == 0) {
                    state.SkipWithError("the kernel failed");
                    return;
                }
            }
        }
        mergeFirst = !mergeFirst;
        state.SetIterationTime(mergeMs / 1000.0);
        mergeTotal += mergeMs;
        kernelTotal += kernelMs;
    }
    const double n = double(state.iterations());
    state.counters["merge_ms"] = mergeTotal / n;
    state.counters["kernel_ms"] = kernelTotal / n;
    state.counters["ratio"] = mergeTotal / kernelTotal;
    state.counters["triangles"] = double(arch.triangles.size() / 3);
    // Not the arch's own: the letters were cut into its surface.
    state.counters["result_triangles"] = resultTriangles;
}

} // namespace

BENCHMARK(BM_KeystrokeTenLetters)->Unit(benchmark::kMillisecond);
// About 300k and 1M triangles.
BENCHMARK(BM_EngraveSixLetters)
    ->Args({1000, 150})
    ->Args({2000, 250})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The merge waits for the scene's thread, which is this one with its event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
