#pragma once

#include <QColor>
#include <QVector4D>

// Colour ids of the picking passes: id n is the opaque colour (n & 0xFF, (n >> 8) & 0xFF,
// (n >> 16) & 0xFF); read back as red + 256 green + 65536 blue. Ids wrap after 2^24.
class TrelPickColor
{
public:
    static QColor idToColor(quint32 id)
    {
        return QColor(int(id & 0xFF), int((id >> 8) & 0xFF), int((id >> 16) & 0xFF), 255);
    }
    // The shader's "color" of an id.
    static QVector4D idToVector(quint32 id)
    {
        const QColor c = idToColor(id);
        return QVector4D(float(c.redF()), float(c.greenF()), float(c.blueF()), 1.0f);
    }
    // Alpha is ignored.
    static quint32 colorToId(const QColor &color)
    {
        return quint32(color.red()) + 256u * quint32(color.green())
               + 65536u * quint32(color.blue());
    }
};
