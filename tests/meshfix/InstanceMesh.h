#pragma once

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

namespace MeshfixTest {

// The first mesh among an instance's children.
inline TrelModelData *meshOf(TrelModelInstance *instance)
{
    for (unsigned k = 0; k < instance->getNumChildren(); ++k)
        if (auto *mesh = dynamic_cast<TrelModelData *>(instance->getChild(k).data()))
            return mesh;
    return nullptr;
}

} // namespace MeshfixTest
