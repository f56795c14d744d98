#pragma once

#include <QList>
#include <QVector4D>

// Pick colours: triangle k gets the opaque colour of id k (red the low byte,
// green the middle, blue the high byte), once per corner. Ids wrap after 2^24.
struct TrelGeneratePickColorFunctor
{
    void operator()(unsigned, unsigned, unsigned)
    {
        const quint32 id = faceIndex++;
        if (!colors)
            return;
        const QVector4D color(float(id & 0xFF) / 255.0f, float((id >> 8) & 0xFF) / 255.0f,
                              float((id >> 16) & 0xFF) / 255.0f, 1.0f);
        colors->append(color);
        colors->append(color);
        colors->append(color);
    }

    QList<QVector4D> *colors = nullptr;
    quint32 faceIndex = 0;
};
