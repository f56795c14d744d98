#pragma once

#include <QColor>
#include <QList>
#include <QMatrix4x4>
#include <QPoint>
#include <QSharedPointer>
#include <QVector3D>

class TrelNode;
class TrelGroup;
class TrelModelInstance;

// Tools that sit beside the 3D view and arrive with later work: the text worker. Each is
// null until installed; the view skips every call to one that is missing.

class TrelText3dModelInstance
{
public:
    virtual ~TrelText3dModelInstance() = default;
    // The text preview under the mouse; a mode change other than text removes it.
    virtual void isShowFont(bool) {}
    virtual void deleteFont() {}
};

// The text tool's walk over the surface from the picked triangle (two pixels five apart on
// one row, window coordinates with y from the bottom) along which the letters are laid.
class TrelSurfaceWalk
{
public:
    virtual ~TrelSurfaceWalk() = default;
    struct Result
    {
        QList<QVector3D> points;
        QList<QVector3D> normals;
        QVector3D first;
        int walked = 0;
    };
    virtual Result walk(TrelModelInstance &instance, const QColor &firstColor,
                        const QPoint &firstPos, const QColor &secondColor, const QPoint &secondPos,
                        const QMatrix4x4 &windowMatrix)
        = 0;
};

// Where the later tools install themselves; the view reads these when it is built.
struct TrelViewNeighbours
{
    static inline TrelText3dModelInstance *text3d = nullptr;
    static inline TrelSurfaceWalk *surfaceWalk = nullptr;
};
