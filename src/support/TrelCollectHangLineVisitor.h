#pragma once

#include "scenegraph/TrelNodeVistor.h"
#include "support/TouchPoint.h"

#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QVector3D>

#include <utility>
#include <vector>

struct HalfEdge;

// The places where a model hangs lowest: vertices that are local minima of height with a
// downward ring of faces (normal (0, 0, -1)), and points at the spacing along the downward
// creases that leave them. Works on world points (one per mesh vertex) and a copy of the
// mesh's half-edges, whose marks record explored faces; linear in the faces.
class TrelCollectHangLineVisitor : public TrelNodeVistor
{
public:
    TrelCollectHangLineVisitor(QList<QVector3D> worldPoints, double angle);
    ~TrelCollectHangLineVisitor() override;

    // The spacing of crease points; the run's parameters by default.
    void setSupportPointSpace(float spacing) { m_spacing = spacing; }

    void reset() override {}
    void apply(TrelModelInstance &instance) override;
    // Appends the mesh's points to the list.
    void apply(TrelModelData &mesh) override;

    QList<QSharedPointer<TouchPoint>> getHangPointList() const { return m_hangPoints; }

    // The downhill walk from half-edge start; yields (vertex, half-edge pointing to it).
    bool getDownVertex(std::vector<HalfEdge> &edges, QSet<unsigned int> &walkSet,
                       unsigned int start, float &lowest,
                       std::pair<unsigned int, unsigned int> &result);

private:
    bool ringTest(const std::vector<HalfEdge> &edges, unsigned int hk, float zk, float &lowest,
                  std::pair<unsigned int, unsigned int> &result) const;
    void addCreasePoints(const std::vector<HalfEdge> &edges, unsigned int e);
    bool pointOf(unsigned int vertex, QVector3D &p) const;

    QList<QSharedPointer<TouchPoint>> m_hangPoints;
    double m_angle;
    QList<QVector3D> m_worldPoints;
    TrelModelInstance *m_instance = nullptr;
    float m_spacing;
    bool m_oddMirrored = false;
};
