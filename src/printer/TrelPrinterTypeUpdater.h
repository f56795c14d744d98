#pragma once

#include <QString>

// Observer of the current printer type. Registering with
// TrelPrinterTypeMgr::registerUpdater is the deriving class's own step, and an
// observer destroyed before the process ends must unregister itself first.
class TrelPrinterTypeUpdater
{
public:
    virtual ~TrelPrinterTypeUpdater() = default;
    // Called on the GUI thread each time a type is made current, also when it
    // was current already.
    virtual void updateType(const QString &type) = 0;
};
