#pragma once

#include <QList>
#include <QVector3D>

#include <memory>
#include <vector>

class QMatrix4x4;
class QOpenGLShaderProgram;
class TrelModelData;

// A model's triangles in world space, with their face numbers, for the probe renders of a
// generation run. The run draws these in its own context rather than the model's mesh,
// whose lazy GPU upload the view runs on the GUI thread without a lock. A grid over the
// triangles lets a probe draw only those that can fall in its view volume; they are drawn
// in face order, so the image is the one the whole model would give.
//
// Built from a mesh and its world matrix once per model; GPU buffers are made at the first
// draw in the current context and freed with the object (in a context of the same group).
class TrelProbeMesh
{
public:
    // Triangle k is index positions 3k .. 3k + 2 of the mesh; a triangle naming a vertex
    // outside the vertex array is kept as a degenerate one, so face numbers stay in step.
    TrelProbeMesh(const TrelModelData &mesh, const QMatrix4x4 &worldMatrix);
    ~TrelProbeMesh();
    TrelProbeMesh(const TrelProbeMesh &) = delete;
    TrelProbeMesh &operator=(const TrelProbeMesh &) = delete;

    int faceCount() const { return int(m_corners.size() / 3); }
    // World corners of face k; false outside the faces.
    bool face(qint64 k, QVector3D &a, QVector3D &b, QVector3D &c) const;

    // Draws, with the bound program (attributes a_position, a_color; uniforms modelView,
    // projection), the triangles inside the volume that projection x view sees.
    void draw(QOpenGLShaderProgram &program, const QMatrix4x4 &view, const QMatrix4x4 &projection);
    // Triangles drawn by the last draw; for the benchmarks and tests.
    int lastDrawnCount() const { return m_lastDrawn; }

private:
    struct Gpu;
    void buildGrid();
    void gather(const QVector3D &low, const QVector3D &high);

    std::vector<QVector3D> m_corners;
    QVector3D m_low, m_high;
    int m_cells[3] = {0, 0, 0};
    QVector3D m_cellSize;
    std::vector<quint32> m_cellStart; // CSR over the cells
    std::vector<quint32> m_cellFaces;
    std::vector<quint32> m_stamp;
    quint32 m_stampValue = 0;
    std::vector<quint32> m_drawIndices;
    std::unique_ptr<Gpu> m_gpu;
    int m_lastDrawn = 0;
};
