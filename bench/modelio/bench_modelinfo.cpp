// Loads each model file given on the command line as the work-flow does and prints its
// triangle count, bounds (file units, as read), closed flag and times.
//
//   bench_modelinfo FILE...

#include "modelio/TrelMeshReaders.h"
#include "modelio/TrelModelLoader.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

// One stream shared by all output here, so lines keep their order; being function-local, it is
// built at the first call.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString point(const QVector3D &p)
{
    // Format 'g' with 7 significant digits drops trailing zeros: 12.5 prints as 12.5, and 12345678
    // as 1.234568e+07.
    return QStringLiteral("(%1, %2, %3)")
        .arg(p.x(), 0, 'g', 7)
        .arg(p.y(), 0, 'g', 7)
        .arg(p.z(), 0, 'g', 7);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Element 0 is the program's own name, so the files start at index 1.
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        out() << "usage: bench_modelinfo FILE...\n";
        return 2;
    }
    int failures = 0;
    for (const QString &path : files) {
        out() << path << "\n";
        const std::unique_ptr<BaseImporter> reader = trelCreateMeshReaderFor(path);
        if (!reader) {
            out() << "  not loaded: no reader for this kind of file\n";
            ++failures;
            continue;
        }
        QElapsedTimer clock;
        clock.start();
        // This separate read supplies the facet count, the unit and the bounds as they stand in
        // the file; the load below starts again from the path, so its time includes a second read.
        const TrelMeshReadResult read = reader->read(path);
        const double readSeconds = double(clock.nsecsElapsed()) / 1e9;
        if (!read.isLoaded()) {
            out() << "  not loaded: " << read.message << "\n";
            ++failures;
            continue;
        }
        TrelBoundingBoxf bounds;
        for (const QVector3D &v : *read.mesh.vertices)
            bounds.expandBy(v);

        TrelModelLoader loader;
        TrelModelLoader::ModelInfo info;
        // No event loop runs in this program, so the result has to arrive before loadModels
        // returns. The lambda writes to the local info by reference, which is why both live for a
        // single pass of the loop.
        QObject::connect(&loader, &TrelModelLoader::loadModelFinished, &loader,
                         [&](const TrelModelLoader::ModelInfo &result, bool) { info = result; });
        clock.restart();
        loader.loadModels({path}, false);
        const double loadSeconds = double(clock.nsecsElapsed()) / 1e9;
        // value(0) gives a default-constructed item when the list is empty, where at(0) would
        // assert.
        const TrelModelLoader::InstanceItem item = info._instanceItems.value(0);
        if (!item._loaded || !item._instance) {
            out() << "  not loaded: " << item._message << "\n";
            ++failures;
            continue;
        }
        const auto *mesh = dynamic_cast<const TrelModelData *>(item._instance->getChild(0).data());
        // Three indices make one triangle, so 36 indices print as 12.
        out() << "  facets read: " << read.mesh.triangleCount() << "\n"
              << "  triangles:   " << mesh->getIndexArray()->size() / 3 << " ("
              << mesh->getVertexArray()->size() << " vertices after welding)\n"
              << "  bounds:      " << point(bounds.minPoint()) << " .. " << point(bounds.maxPoint())
              << " " << read.mesh.unit << "\n"
              << "  closed:      " << (item._closed ? "yes" : "no") << "\n"
              << "  read time:   " << QString::number(readSeconds * 1000.0, 'f', 1) << " ms\n"
              << "  load time:   " << QString::number(loadSeconds * 1000.0, 'f', 1)
              << " ms (read, weld, normals, colours, topology, faces, placement)\n";
    }
    out().flush();
    // One failed file is enough for exit code 1, though the rest are still processed; 2 means no
    // file was given.
    return failures == 0 ? 0 : 1;
}
