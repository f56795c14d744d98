#include "meshtools/TrelModelDataToOffFormat.h"

#include "meshlib/TrelSoupRepair.h"
#include "scene/TrelModelData.h"

#include <QDebug>

#include <exception>

// The repair requests of the panels and the soup repair the hollowing asks for.

void TrelModelDataToOffFormat::repairModel(double, int)
{
    // The repair of selected models comes with the mesh repair on the worker; until then
    // the request is answered at once, so that the panel and the tools come back.
    qWarning("TrelModelDataToOffFormat::repairModel: the repair of selected models is not "
             "built yet; nothing was changed");
    emit repairFinish1({});
    emit repairFinish();
}

void TrelModelDataToOffFormat::triangulateRefineAndFairHole(TrelModelInstance *)
{
    qWarning("TrelModelDataToOffFormat::triangulateRefineAndFairHole: hole filling is not "
             "built yet; nothing was changed");
    emit repairFinish1({});
    emit repairFinish();
}

bool TrelModelDataToOffFormat::repairModelData(TrelModelData *data)
{
    if (!data)
        return false;
    try {
        return ::repairModelData(*data);
    } catch (const std::exception &e) {
        qWarning() << "repairModelData:" << e.what();
    } catch (...) {
        qWarning("repairModelData: the repair failed");
    }
    return false;
}
