/*
 * Gives the two record types their string names in the meta-type system.
 */
#include "modelio/TrelModelInfo.h"

void trelRegisterModelInfoTypes()
{
    qRegisterMetaType<TrelModelInfo>("TrelModelLoader::ModelInfo");
    qRegisterMetaType<TrelSceneInfo>("TrelModelLoader::SceneInfo");
}
