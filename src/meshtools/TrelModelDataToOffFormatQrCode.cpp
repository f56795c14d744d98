#include "meshtools/TrelModelDataToOffFormat.h"

#include "scene/TrelModelData.h"

#include <QDebug>

// The QR-code label plate merged into the honeycomb base. Until it is built it gives no
// mesh, with a warning.

TrelModelData *TrelModelDataToOffFormat::createStlQrCode(QString)
{
    qWarning("createStlQrCode: the QR-code label is not built yet");
    return nullptr;
}
