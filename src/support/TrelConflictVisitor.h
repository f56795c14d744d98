#pragma once

#include "scenegraph/TrelNodeVistor.h"

#include <QImage>
#include <QVector3D>

class TrelPickingFramebuffer;
class TrelProbeMesh;

// Whether a model is seen inside the box (or cone) around a segment: a 64 x 64 face-ID
// render from the segment's start along it, read on a 9 x 9 lattice of pixels.
class TrelConflictVisitor : public TrelNodeVistor
{
public:
    enum OBSERVATION_MODE { PERSPECTIVE = 0, ORTHOGRAPHIC = 1 };

    TrelConflictVisitor();
    ~TrelConflictVisitor() override;

    void setViewPort(float width) { m_viewWidth = width; }
    void setProjectMode(OBSERVATION_MODE mode) { m_mode = mode; }
    void setGlCullFace(bool cull) { m_cull = cull; }
    void setEyesAndDirectionAndLength(const QVector3D &start, const QVector3D &direction,
                                      float length, float nearDistance);
    // Draws these triangles instead of the instance's mesh; null: the instance draws itself.
    void setProbeMesh(TrelProbeMesh *probe) { m_probe = probe; }
    void setTarget(TrelPickingFramebuffer *target) { m_target = target; }

    void apply(TrelModelInstance &instance) override;
    void apply(TrelModelData &) override {}

    bool isConflict() const { return m_result; }
    // The first face on the lattice; 16777215 when only white is seen, -1 when nothing opaque.
    int getFaceIndexByImage(const QImage &image) const;
    int getFaceIndex() const;

private:
    TrelModelInstance *m_instance = nullptr;
    QVector3D m_start;
    QVector3D m_direction;
    float m_near = 0.001f;
    float m_far = 0.0f;
    float m_viewWidth = 0.0f;
    float m_fieldOfView = 0.0f;
    bool m_cull = true;
    OBSERVATION_MODE m_mode = ORTHOGRAPHIC;
    bool m_result = false;
    TrelProbeMesh *m_probe = nullptr;
    TrelPickingFramebuffer *m_target = nullptr;
};

// The segment test the tree and strut rules ask: is the model in the way of a segment?
class TrelSegmentProbe
{
public:
    virtual ~TrelSegmentProbe() = default;
    virtual bool conflicts(const QVector3D &from, const QVector3D &to, float viewWidth,
                           TrelConflictVisitor::OBSERVATION_MODE mode)
        = 0;
    int testCount() const { return m_tests; }

protected:
    int m_tests = 0;
};

// The render test over a model, drawing the generation's culled copy of its triangles.
class TrelGLSegmentProbe : public TrelSegmentProbe
{
public:
    TrelGLSegmentProbe(TrelModelInstance *instance, TrelProbeMesh *mesh,
                       TrelPickingFramebuffer *target);
    bool conflicts(const QVector3D &from, const QVector3D &to, float viewWidth,
                   TrelConflictVisitor::OBSERVATION_MODE mode) override;

private:
    TrelModelInstance *m_instance;
    TrelProbeMesh *m_mesh;
    TrelPickingFramebuffer *m_target;
};
