#pragma once

#include <QList>
#include <QSharedPointer>
#include <QVector3D>
#include <qopengl.h>

#include <cstdint>

struct GLUtesselator;

// Fills closed contours, given as index loops into a shared vertex list, with
// triangle primitives through the GLU tessellator. Needs no GL context. One
// tessellator per thread; the result stays in primitiveSets until the next run.
class TrelTessellator
{
public:
    struct Vec3d
    {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };

    // A primitive as GLU reports it; the vertices point into the caller's list
    // or at combined vertices.
    struct Prim
    {
        GLenum mode = 0;
        QList<QVector3D *> vertices;
    };

    struct PrimitiveSet
    {
        GLenum mode = 0;
        QSharedPointer<QList<uint32_t>> indices;
    };

    TrelTessellator();
    ~TrelTessellator();
    TrelTessellator(const TrelTessellator &) = delete;
    TrelTessellator &operator=(const TrelTessellator &) = delete;

    // Loops of fewer than 3 indices, or with an index outside the list or a
    // non-finite vertex, are skipped. Vertices that GLU creates where contours
    // cross are appended to *vertices, so the list must not be shared with a
    // copy that is expected to stay as it is.
    void retessellatePolygons(const QSharedPointer<QList<QVector3D>> &vertices,
                              const QList<QSharedPointer<QList<uint32_t>>> &loops);
    void reset();

    // Piecewise use, for callers that feed the vertices themselves.
    void beginTessellation();
    void beginContour();
    void addVertex(QVector3D *vertex);
    void endContour();
    void endTessellation();
    void collectTessellation(const QSharedPointer<QList<QVector3D>> &vertices);

    // Twins of the GLU callbacks.
    void begin(GLenum mode);
    void vertex(QVector3D *vertex);
    void combine(QVector3D *vertex);
    void end();
    void error(GLenum errorCode);

    QList<PrimitiveSet> primitiveSets;
    bool boundaryOnly = false;
    GLenum windingRule;

private:
    void feedVertex(QVector3D *vertex);

    QList<Prim *> m_primitives;
    QList<Vec3d *> m_coordinates;
    QList<QVector3D *> m_combinedVertices;
    GLUtesselator *m_tess = nullptr;
};
