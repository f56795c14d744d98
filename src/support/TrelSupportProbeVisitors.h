#pragma once

#include "scenegraph/TrelNodeVistor.h"
#include "scenegraph/TrelRenderInfo.h"

#include <QImage>
#include <QList>
#include <QMatrix4x4>
#include <QVector3D>

#include <vector>

class QOpenGLShaderProgram;
class TrelPickingFramebuffer;
class TrelProbeMesh;
struct FacetTri;
struct HalfEdge;

// Scene visitors that answer geometric questions about one model instance by rendering it
// in face-ID colours (red + 256 green + 65536 blue = face number, white = none). Each
// serves one instance and one question, on the stack; the rendering ones need a current
// context.

namespace TrelSupportProbe {
// Mirror flag 1, 2, 4 or 7: world triangles wind the other way.
bool isOddMirrored(int mirrorFlag);
// The face filter program of the current context, made once per context; null without a
// context or when the shaders do not build.
QOpenGLShaderProgram *faceFilterProgram();
// lookAt from eye along direction, with an up vector that is not along the direction.
QMatrix4x4 lookAlong(const QVector3D &eye, const QVector3D &direction, float length);
} // namespace TrelSupportProbe

// Draws a model with its face colours, back faces transparent black.
class TrelRendSupportFilterFaceVisitor : public TrelNodeVistor
{
public:
    TrelRendSupportFilterFaceVisitor();
    ~TrelRendSupportFilterFaceVisitor() override;

    bool isValid() const { return m_program != nullptr; }
    void setProjectionMatrix(const QMatrix4x4 &projection) { m_projection = projection; }
    void setViewMatrix(const QMatrix4x4 &view) { m_view = view; }

    void apply(TrelModelInstance &instance) override;
    void apply(TrelModelData &mesh) override;

    // The probe's triangles in the same colours, culled to what the camera sees.
    void drawProbe(TrelProbeMesh &probe);

private:
    QMatrix4x4 m_projection;
    QMatrix4x4 m_view;
    QMatrix4x4 m_model;
    QOpenGLShaderProgram *m_program = nullptr; // owned by the context
    TrelRenderInfo m_renderInfo;
};

// One world position per mesh vertex, in vertex order.
class TrelTransformToWorldPointVisitor : public TrelNodeVistor
{
public:
    TrelTransformToWorldPointVisitor();
    ~TrelTransformToWorldPointVisitor() override;

    void reset() override {}
    void apply(TrelModelInstance &instance) override;
    void apply(TrelModelData &mesh) override;

    QList<QVector3D> getWorldPoints() const { return m_worldPoints; }
    std::vector<FacetTri> *getFaceArray() const { return m_faceArray; }
    void setFaceArray(std::vector<FacetTri> *faces) { m_faceArray = faces; }

private:
    QList<QVector3D> m_worldPoints;
    std::vector<FacetTri> *m_faceArray = nullptr;
    QMatrix4x4 m_localToWorld;
    TrelModelInstance *m_instance = nullptr;
};

// Casts one ray at a model: a 48 x 48 face-ID render around it, a search of 61 sample
// pixels in rings of 8, and the plane of the face found.
class TrelIntersectFaceVisitor : public TrelNodeVistor
{
public:
    TrelIntersectFaceVisitor();
    ~TrelIntersectFaceVisitor() override;

    // Side of the square seen around the ray, in mm; before setTouchSize.
    void setViewPort(float viewPort) { m_viewPort = viewPort; }
    void setTouchSize(float touchSize);
    void setEyesAndDirectionAndLength(const QVector3D &eye, const QVector3D &direction,
                                      float length);
    // Search the touch area first (support editing).
    bool touchAreaFirst = false;

    // Draws these triangles in place of the instance's mesh (the generation's own copy;
    // face numbers are the mesh's). Null: the instance draws itself.
    void setProbeMesh(TrelProbeMesh *probe) { m_probe = probe; }
    // A target reused across rays; null: one of the visitor's own.
    void setTarget(TrelPickingFramebuffer *target) { m_target = target; }

    void apply(TrelModelInstance &instance) override;
    void apply(TrelModelData &mesh) override;

    bool isIntersection() const { return m_hit; }
    bool getIsInvalidPoint() const { return m_invalid; }
    QVector3D getIntersectPoint() const { return m_intersectPoint; }
    QVector3D getIntersectFaceNormal() const { return m_intersectFaceNormal; }
    int intersectFaceIndex() const { return m_faceIndex; }
    // The image of the last cast, top row first.
    const QImage &image() const { return m_image; }

    // The face chosen from the image's samples, or -1; column and row are the sample's
    // ring offsets. Sets invalid on a back face.
    int getFaceIndexByImage(const QImage &image, int &column, int &row, float eyeZ);
    // Where the ray from origin meets the plane of face; zero and no hit without one.
    QVector3D validInternalPoint(qint64 face, const QVector3D &origin, const QVector3D &direction);
    // World corners of face; std::out_of_range for a face outside the arrays.
    void face3Point(qint64 face, QVector3D &a, QVector3D &b, QVector3D &c) const;
    QVector3D collisionFaceNormal(qint64 face) const;
    // The first face seen at the spread single pixels of the bound framebuffer, or -1.
    int getFaceIndex() const;

private:
    bool m_hit = false;
    int m_faceIndex = -1;
    bool m_invalid = false;
    QVector3D m_intersectPoint;
    QVector3D m_intersectFaceNormal;
    QVector3D m_eye;
    QVector3D m_direction;
    float m_touchSize = 0.0f;
    float m_touchRatio = 0.0f;
    float m_length = 0.0f;
    float m_viewPort = 0.0f;
    std::vector<FacetTri> *m_faceArray = nullptr;
    QList<QVector3D> *m_normalArray = nullptr;
    std::vector<HalfEdge> *m_halfEdgeArray = nullptr;
    QList<QVector3D> *m_vertexArray = nullptr;
    QList<unsigned int> *m_indexArray = nullptr;
    QMatrix4x4 m_localToWorld;
    TrelModelInstance *m_instance = nullptr;
    TrelProbeMesh *m_probe = nullptr;
    TrelPickingFramebuffer *m_target = nullptr;
    QImage m_image;
};

// The world corners of one face; nothing in the generation uses it.
class TrelHangPointNearestPointVisitor : public TrelNodeVistor
{
public:
    TrelHangPointNearestPointVisitor();
    ~TrelHangPointNearestPointVisitor() override;

    void setFaceIndex(qint64 face) { m_faceIndex = face; }
    void apply(TrelModelInstance &instance) override;
    // std::out_of_range for a face outside the arrays.
    void apply(TrelModelData &mesh) override;
    QList<QVector3D> getValidPoints() const { return m_validPoints; }
    QVector3D getFaceNormal() const { return m_faceNormal; }

private:
    QList<QVector3D> m_validPoints;
    QVector3D m_faceNormal;
    qint64 m_faceIndex = 0;
    QMatrix4x4 m_localToWorld;
    TrelModelInstance *m_instance = nullptr;
};
