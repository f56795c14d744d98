#pragma once

#include <QSize>
#include <QString>

class TrelAppSettingUtility
{
public:
    // Screen resolution stored for a printer type under "Device/<type>";
    // 2560 x 1600 when nothing is stored, 0 for a text that is no integer.
    static QSize getPrinterResolution(const QString &printerType);
};
