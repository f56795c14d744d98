#include "slice/TrelParseTcode.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Truncation towards zero that stays defined for values no int can hold.
int truncated(float value)
{
    if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f)
        return 0;
    return static_cast<int>(value);
}

} // namespace

// Polls the cancel flag before every command, so a cancel takes effect within one.
bool TrelParseTcode::parseGcode(const QString &gcode)
{
    auto infos = QSharedPointer<QList<LayerInfo>>::create();
    m_layerInfos = infos;

    bool lightOff = false;
    float exposureWait = 0.0f;
    float lightOffWait = 0.0f;
    float speed = 0.0f;
    float previousZ = 0.0f;
    float firstHeight = -1.0f;
    float secondHeight = -1.0f;

    const QStringList commands = gcode.split(QLatin1Char(';'));
    for (const QString &command : commands) {
        throwIfCanceled();
        if (command.startsWith(QLatin1String("M106 S"))) {
            const QStringList parts = command.split(QLatin1Char(' '));
            if (parts.size() == 2)
                lightOff = QString(parts.at(1)).remove(QLatin1Char('S')).toInt() == 0;
        } else if (command.startsWith(QLatin1String("G4"))) {
            const QStringList parts = command.split(QLatin1Char(' '));
            if (parts.size() == 2) {
                const float wait = QString(parts.at(1)).remove(QLatin1Char('P')).toFloat();
                if (lightOff)
                    lightOffWait = wait;
                else
                    exposureWait = wait;
            }
        } else if (command.startsWith(QLatin1String("G0"))) {
            const QStringList parts = command.split(QLatin1Char(' '));
            if (parts.size() == 3) {
                const float z = QString(parts.at(1)).remove(QLatin1Char('Z')).toFloat();
                if (firstHeight < 0.0f)
                    firstHeight = z;
                else
                    secondHeight = z;
                speed = QString(parts.at(2)).remove(QLatin1Char('F')).toFloat();
            }
        } else if (command.startsWith(QLatin1String("M6054"))) {
            if (firstHeight > 0.0f && secondHeight > 0.0f) {
                const float lower = std::min(firstHeight, secondHeight);
                LayerInfo info;
                info.thickness = lower - previousZ;
                info.lightOffWait = lightOffWait * 0.001f;
                info.exposure = exposureWait * 0.001f;
                info.liftSpeed = truncated(speed);
                info.liftDistance = truncated(std::fabs(firstHeight - secondHeight));
                infos->append(info);
                previousZ = lower;
            }
            firstHeight = -1.0f;
            secondHeight = -1.0f;
        }
    }
    return true;
}
