#include "meshtools/TrelModelDataToOffFormat.h"

#include <QDebug>

// The boolean requests of the developer panel, the A-B dialog and the inlay panel. Until
// the booleans of whole models are built each request is answered at once with its finish
// signal, so that the panel that asked comes back.

namespace {

void notBuilt(const char *operation)
{
    qWarning("TrelModelDataToOffFormat::%s: the booleans of models are not built yet; "
             "nothing was changed",
             operation);
}

} // namespace

void TrelModelDataToOffFormat::unionModel()
{
    notBuilt("unionModel");
    emit boolComputeFinish();
}

void TrelModelDataToOffFormat::intersectModel()
{
    notBuilt("intersectModel");
    emit boolComputeFinish();
}

void TrelModelDataToOffFormat::diffModel()
{
    notBuilt("diffModel");
    emit boolComputeFinish();
}

void TrelModelDataToOffFormat::diffTwoModel(TrelModelInstance *, TrelModelInstance *)
{
    notBuilt("diffTwoModel");
    emit boolComputeFinish();
}
