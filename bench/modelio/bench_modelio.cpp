// STL reading and export speeds, each next to plain reads or a plain write of the same
// number of bytes in the same run (rates by wall-clock time): a 1,000,000-triangle binary STL, a
// 200,000-triangle ASCII STL, and an export of 1,000,000 triangles. bytes_per_second is the figure
// to compare.
//
// The files are made once per run in a temporary folder; after the first pass they are in
// the page cache, as are the plain reads, so both sides measure the same thing. Two plain
// reads: into one reused block (the copy out of the page cache alone), and readAll into
// fresh memory, which like a reader pays for the first touch of every page it fills.

#include "modelio/TrelModelLoader.h"
#include "modelio/TrelSTLExport.h"
#include "modelio/TrelSTLImporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <memory>

namespace {

constexpr double pi = 3.14159265358979323846;

// A closed torus of rings x segments quads, two triangles each, as corner triples.
TrelExportMesh torus(int rings, int segments)
{
    TrelExportMesh mesh;
    mesh.vertices.reserve(qsizetype(rings) * segments);
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const double u = 2 * pi * i / rings, v = 2 * pi * j / segments;
            const double r = 20.0 + 6.0 * std::cos(v);
            mesh.vertices.append(QVector3D(float(r * std::cos(u)), float(r * std::sin(u)),
                                           float(6.0 * std::sin(v) + 6.0)));
        }
    }
    const auto at = [&](int i, int j) { return unsigned((i % rings) * segments + (j % segments)); };
    mesh.indices.reserve(qsizetype(rings) * segments * 6);
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j)
            mesh.indices << at(i, j) << at(i + 1, j) << at(i + 1, j + 1) << at(i, j)
                         << at(i + 1, j + 1) << at(i, j + 1);
    }
    return mesh;
}

struct Files
{
    QTemporaryDir dir;
    QString binary;
    QString ascii;
    TrelExportMesh million;
    TrelExportMesh fifthOfAMillion;

    Files()
    {
        million = torus(1000, 500);
        fifthOfAMillion = torus(400, 250);
        binary = dir.filePath(QStringLiteral("million.stl"));
        ascii = dir.filePath(QStringLiteral("ascii.stl"));
        std::atomic<bool> cancel{false};
        if (!TrelSTLExport::writeBinarySTL(binary, {{million, {}}}, nullptr, cancel).ok())
            qFatal("the binary test file could not be written");
        writeAscii(ascii, fifthOfAMillion);
    }

    static void writeAscii(const QString &path, const TrelExportMesh &mesh)
    {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray text = "solid torus\n";
        for (qsizetype i = 0; i < mesh.indices.size(); i += 3) {
            text += "  facet normal 0 0 0\n    outer loop\n";
            for (int k = 0; k < 3; ++k) {
                const QVector3D &v = mesh.vertices.at(mesh.indices.at(i + k));
                text += "      vertex " + QByteArray::number(v.x(), 'e', 6) + ' '
                        + QByteArray::number(v.y(), 'e', 6) + ' '
                        + QByteArray::number(v.z(), 'e', 6) + '\n';
            }
            text += "    endloop\n  endfacet\n";
            if (text.size() > (1 << 20)) {
                file.write(text);
                text.clear();
            }
        }
        text += "endsolid torus\n";
        file.write(text);
        file.commit();
    }
};

Files &files()
{
    static Files instance;
    return instance;
}

qint64 fileSize(const QString &path)
{
    return QFile(path).size();
}

void plainRead(benchmark::State &state, const QString &path)
{
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        qint64 got = 0;
        while ((got = file.read(block.data(), block.size())) > 0)
            total += got;
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(total);
}

// The file into memory of its own, as a reader needs: allocation and first touch included.
void plainReadAll(benchmark::State &state, const QString &path)
{
    qint64 total = 0;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        total += bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(total);
}

void stlRead(benchmark::State &state, const QString &path, qsizetype expectedTriangles)
{
    TrelSTLImporter reader;
    for (auto _ : state) {
        const TrelMeshReadResult result = reader.read(path);
        if (result.mesh.triangleCount() != expectedTriangles)
            state.SkipWithError("wrong triangle count");
        benchmark::DoNotOptimize(result.mesh.vertices->constData());
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
    state.counters["triangles"] = double(expectedTriangles);
}

void BM_PlainReadBinary(benchmark::State &state)
{
    plainRead(state, files().binary);
}

void BM_PlainReadAllBinary(benchmark::State &state)
{
    plainReadAll(state, files().binary);
}

void BM_ReadBinarySTL(benchmark::State &state)
{
    stlRead(state, files().binary, 1000000);
}

void BM_PlainReadAscii(benchmark::State &state)
{
    plainRead(state, files().ascii);
}

void BM_PlainReadAllAscii(benchmark::State &state)
{
    plainReadAll(state, files().ascii);
}

void BM_ReadAsciiSTL(benchmark::State &state)
{
    stlRead(state, files().ascii, 200000);
}

// The whole preparation of the loader, for scale: read, weld, normals, colours,
// topology, faces and placement.
void BM_LoadBinaryModel(benchmark::State &state)
{
    TrelModelLoader loader;
    bool closed = false;
    QObject::connect(&loader, &TrelModelLoader::loadModelFinished, &loader,
                     [&](const TrelModelLoader::ModelInfo &info, bool) {
                         closed = info._instanceItems.value(0)._closed;
                     });
    for (auto _ : state) {
        loader.loadModels({files().binary}, false);
        if (!closed)
            state.SkipWithError("the torus did not load closed");
    }
    state.SetBytesProcessed(state.iterations() * fileSize(files().binary));
}

void BM_PlainWrite(benchmark::State &state)
{
    const QString path = files().dir.filePath(QStringLiteral("plain.bin"));
    const QByteArray block(1 << 20, 'x');
    const qint64 bytes = 84 + 50 * qint64(files().million.indices.size() / 3);
    for (auto _ : state) {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        for (qint64 left = bytes; left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
        file.commit();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ExportBinarySTL(benchmark::State &state)
{
    const QString path = files().dir.filePath(QStringLiteral("export.stl"));
    const QList<TrelSTLExport::Item> items{{files().million, {}}};
    std::atomic<bool> cancel{false};
    for (auto _ : state) {
        const TrelSTLExport::Result result
            = TrelSTLExport::writeBinarySTL(path, items, nullptr, cancel);
        if (result.status != TrelSTLExport::WorkFinished)
            state.SkipWithError("export failed");
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
    state.counters["triangles"] = double(files().million.indices.size() / 3);
}

} // namespace

BENCHMARK(BM_PlainReadBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadAllBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBinarySTL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadAscii)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadAllAscii)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAsciiSTL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBinaryModel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportBinarySTL)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
