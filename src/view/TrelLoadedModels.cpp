/*
 * Turns the loaded items of a model info into manager entries and adds them in one call; with
 * nothing loaded the manager is not called and the result is 0.
 */
#include "view/TrelLoadedModels.h"

#include "scene/TrelModelInstanceManager.h"

int addLoadedModels(const TrelModelInfo &info, TrelModelInstanceManager *manager)
{
    TrelModelInstanceManager::EntryList entries;
    for (const TrelInstanceItem &item : info._instanceItems) {
        if (!item._loaded || !item._instance)
            continue;
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = item._instance;
        entry->filePath = item._name;
        entries.append(entry);
    }
    if (!entries.isEmpty())
        manager->addInstanceEntryList(entries, true);
    return int(entries.size());
}
