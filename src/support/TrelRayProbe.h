#pragma once

#include <QVector3D>

class TrelPickingFramebuffer;
class TrelModelInstance;
class TrelProbeMesh;

// Where a ray from a support meets the model: what the chain, foot and strut rules ask of
// the face-ID ray render. The generation uses the GL probe; tests script the answers.
class TrelRayProbe
{
public:
    struct Answer
    {
        bool hit = false;     // the ray met the plane of the face it saw
        bool invalid = false; // the ray starts inside the model
        QVector3D point;      // where, when hit
        QVector3D normal;     // the reported normal of the hit
    };

    virtual ~TrelRayProbe() = default;
    // A ray of length from origin along direction, seeing a square of viewWidth around it;
    // faces nearer than touchSize / 2 are not seen.
    virtual Answer cast(const QVector3D &origin, const QVector3D &direction, float viewWidth,
                        float length, float touchSize)
        = 0;
    // Rays cast so far.
    int castCount() const { return m_casts; }

protected:
    int m_casts = 0;
};

// The ray render of TrelIntersectFaceVisitor over a model, drawing the generation's culled
// copy of its triangles into one reused target. Needs a current context.
class TrelGLRayProbe : public TrelRayProbe
{
public:
    // touchAreaFirst: the search of support editing, which looks at the touch area first.
    TrelGLRayProbe(TrelModelInstance *instance, TrelProbeMesh *mesh, TrelPickingFramebuffer *target,
                   bool touchAreaFirst = false);
    Answer cast(const QVector3D &origin, const QVector3D &direction, float viewWidth, float length,
                float touchSize) override;

private:
    TrelModelInstance *m_instance;
    TrelProbeMesh *m_mesh;
    TrelPickingFramebuffer *m_target;
    bool m_touchAreaFirst;
};
