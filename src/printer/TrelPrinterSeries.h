#pragma once

#include <QString>

// The two screen families; the 3D view keys its constants by them.
namespace TrelPrinterSeries {
inline const QString SIZE_8_9 = QStringLiteral("8.9");
inline const QString SIZE_5_5 = QStringLiteral("5.5");
} // namespace TrelPrinterSeries
