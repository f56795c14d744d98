// Loads one model file as the work-flow does (read, weld, placement, half-edges, normals,
// pick colours, faces) and prints the digest of the scene's mesh: a whole process to time
// next to admesh on the same file.
//
//   bench_modelload FILE

#include "MeshDigest.h"

#include "modelio/TrelModelLoader.h"
#include "scene/TrelModelInstance.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_modelload FILE\n");
        return 2;
    }
    TrelModelLoader loader;
    TrelModelLoader::ModelInfo info;
    QObject::connect(&loader, &TrelModelLoader::loadModelFinished, &loader,
                     [&](const TrelModelLoader::ModelInfo &result, bool) { info = result; });
    loader.loadModels({QString::fromLocal8Bit(argv[1])}, false);
    const TrelModelLoader::InstanceItem item = info._instanceItems.value(0);
    const auto *mesh = item._instance
                           ? dynamic_cast<const TrelModelData *>(item._instance->getChild(0).data())
                           : nullptr;
    if (!item._loaded || !mesh) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    TrelBench::printDigest("load", *mesh);
    return 0;
}
