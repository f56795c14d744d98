#pragma once

#include <QList>
#include <QVector4D>

// The opaque pick colour of id: red the low byte, green the middle, blue the high byte.
inline QVector4D trelPickColor(quint32 id)
{
    return QVector4D(float(id & 0xFF) / 255.0f, float((id >> 8) & 0xFF) / 255.0f,
                     float((id >> 16) & 0xFF) / 255.0f, 1.0f);
}

// Pick colours: triangle k gets the opaque colour of id k (red the low byte,
// green the middle, blue the high byte), once per corner. Ids wrap after 2^24.
struct TrelGeneratePickColorFunctor
{
    void operator()(unsigned, unsigned, unsigned)
    {
        const quint32 id = faceIndex++;
        if (!colors)
            return;
        const QVector4D color = trelPickColor(id);
        colors->append(color);
        colors->append(color);
        colors->append(color);
    }

    QList<QVector4D> *colors = nullptr;
    quint32 faceIndex = 0;
};
