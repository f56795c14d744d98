#pragma once

// Outlines of a half-edge mesh cut at a height. Nothing in the slicing, export or preview
// paths uses this extractor; the layer outlines come from the contour extraction.

#include "scenegraph/HalfEdge.h"

#include <QList>

#include <vector>

class TrelModelInstance;

struct tagPoint3D
{
    float x = 0;
    float y = 0;
    float z = 0;
};

class TrelProcess
{
public:
    // The instance is kept, not owned, and not used.
    explicit TrelProcess(TrelModelInstance *instance = nullptr)
        : m_instance(instance)
    {}

    // The point of segment a-b at height z, its y negated.
    static bool CrossZ(const tagPoint3D &a, const tagPoint3D &b, float z, tagPoint3D &result);

    // Appends the outlines of the mesh at height z, each walked from a half-edge rising
    // through the plane across the faces it crosses. An edge lying in the plane discards
    // every outline, earlier ones included, and gives false. A next or opposite index
    // outside the list ends a walk, as an open edge does; the visited flags are cleared
    // again before the call returns.
    bool GetOutLine(std::vector<HalfEdge> &halfEdges, std::vector<tagPoint3D> &vertices, float z);

    const QList<QList<tagPoint3D>> &outlines() const { return m_outlines; }
    TrelModelInstance *instance() const { return m_instance; }

private:
    QList<QList<tagPoint3D>> m_outlines;
    TrelModelInstance *m_instance = nullptr;
};
