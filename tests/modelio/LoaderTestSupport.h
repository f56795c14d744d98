#pragma once

#include "modelio/TrelModelLoader.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

namespace ModelioTest {

// The one mesh of a loaded instance, or null when the instance holds none or several.
inline TrelModelData *meshOf(const TrelModelLoader::InstanceItem &item)
{
    if (!item._instance || item._instance->getNumChildren() != 1)
        return nullptr;
    return dynamic_cast<TrelModelData *>(item._instance->getChild(0).data());
}

} // namespace ModelioTest
