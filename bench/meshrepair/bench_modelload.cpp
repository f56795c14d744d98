// Loads model files as the work-flow does (read, weld, placement, half-edges, normals,
// pick colours, faces; several files side by side) and prints the digest of each scene
// mesh: a whole process to time next to admesh on the same file.
//
//   bench_modelload [--debug] FILE [FILE ...]

#include "MeshDigest.h"

#include "modelio/TrelModelLoader.h"
#include "scene/TrelModelInstance.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList paths;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--debug") != 0)
            paths << QString::fromLocal8Bit(argv[k]);
    }
    if (paths.isEmpty()) {
        std::fprintf(stderr, "usage: bench_modelload [--debug] FILE [FILE ...]\n");
        return 2;
    }
    TrelModelLoader loader;
    TrelModelLoader::ModelInfo info;
    QObject::connect(&loader, &TrelModelLoader::loadModelFinished, &loader,
                     [&](const TrelModelLoader::ModelInfo &result, bool) { info = result; });
    loader.loadModels(paths, false);
    if (info._instanceItems.size() != paths.size()) {
        std::fprintf(stderr, "loading did not finish\n");
        return 1;
    }
    for (int k = 0; k < int(paths.size()); ++k) {
        const TrelModelLoader::InstanceItem item = info._instanceItems.at(k);
        const auto *mesh
            = item._instance
                  ? dynamic_cast<const TrelModelData *>(item._instance->getChild(0).data())
                  : nullptr;
        if (!item._loaded || !mesh) {
            std::fprintf(stderr, "cannot load %s\n", qPrintable(paths.at(k)));
            return 1;
        }
        TrelBench::printDigest("load", *mesh);
    }
    return 0;
}
