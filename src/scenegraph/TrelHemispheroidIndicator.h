#pragma once

#include "scenegraph/TrelNormalIndicator.h"

#include <QByteArray>
#include <QString>

// The dome shown while supports are edited: the triangles of a built-in binary STL, or
// the arrow of TrelNormalIndicator when that resource is missing or truncated.
class TrelHemispheroidIndicator : public TrelTriangleListIndicator
{
public:
    static const char *const defaultResource;

    explicit TrelHemispheroidIndicator(const QString &path = QString::fromLatin1(defaultResource));
    ~TrelHemispheroidIndicator() override;

    // The corners of a binary STL's triangles in order; false (and nothing appended) when
    // the data is shorter than its header, its triangle count says, or holds no triangle.
    static bool readBinaryStl(const QByteArray &data, QList<QVector3D> &vertices);
};
