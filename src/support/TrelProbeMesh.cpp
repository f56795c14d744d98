/*
 * Turns a model's indexed triangles into world-space corners, sorts the faces into a uniform grid
 * and draws those near a view volume with their numbers as vertex colours. The constructor fills
 * m_corners and has buildGrid() make the cell lists; draw() then uploads the corners if needed,
 * boxes the view volume and lets gather() turn that box into m_drawIndices. Face k owns positions
 * 3k to 3k + 2 in the corners, in both GPU buffers and in the indices, so m_corners must not
 * change after construction.
 */
#include "support/TrelProbeMesh.h"

#include "scene/TrelModelData.h"

#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QPointer>

#include <algorithm>
#include <cmath>

// The group is a QPointer, which clears itself when the group is destroyed, so a new group at the
// same address is not taken for the old one.
struct TrelProbeMesh::Gpu
{
    QOpenGLBuffer positions{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer colors{QOpenGLBuffer::VertexBuffer};
    QPointer<QOpenGLContextGroup> group;
};

TrelProbeMesh::TrelProbeMesh(const TrelModelData &mesh, const QMatrix4x4 &worldMatrix)
{
    const QList<QVector3D> *vertices = mesh.getVertexArray();
    const QList<unsigned int> *indices = mesh.getIndexArray();
    // Without either array there are no faces and no grid, and draw() does nothing.
    if (!vertices || !indices)
        return;
    std::vector<QVector3D> world(size_t(vertices->size()));
    for (qsizetype i = 0; i < vertices->size(); ++i)
        world[size_t(i)] = worldMatrix.map(vertices->at(i));
    // Whole triangles only: 8 indices give n = 6, and the last two are left out.
    const qsizetype n = indices->size() / 3 * 3;
    m_corners.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned v = indices->at(i);
        // A corner outside the vertices collapses its triangle onto its first good corner.
        m_corners[size_t(i)] = v < world.size() ? world[v] : QVector3D();
    }
    buildGrid();
}

// Defaulted here because unique_ptr needs the complete Gpu type to delete it, and the header only
// declares it.
TrelProbeMesh::~TrelProbeMesh() = default;

// Leaves a, b and c untouched when it returns false.
bool TrelProbeMesh::face(qint64 k, QVector3D &a, QVector3D &b, QVector3D &c) const
{
    if (k < 0 || k >= faceCount())
        return false;
    a = m_corners[size_t(3 * k)];
    b = m_corners[size_t(3 * k + 1)];
    c = m_corners[size_t(3 * k + 2)];
    return true;
}

// Two passes over the faces: the first counts the entries of each cell, the second writes the face
// numbers into the slots those counts laid out. A face is entered in every cell its bounding box
// touches, so it can appear many times. The early returns leave m_cellStart empty, which gather()
// takes as nothing to draw.
void TrelProbeMesh::buildGrid()
{
    const int faces = faceCount();
    if (faces == 0)
        return;
    m_low = QVector3D(1e30f, 1e30f, 1e30f);
    m_high = -m_low;
    for (const QVector3D &p : m_corners) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            continue;
        m_low = QVector3D(std::min(m_low.x(), p.x()), std::min(m_low.y(), p.y()),
                          std::min(m_low.z(), p.z()));
        m_high = QVector3D(std::max(m_high.x(), p.x()), std::max(m_high.y(), p.y()),
                           std::max(m_high.z(), p.z()));
    }
    // The bounds still stand crossed as they were set, so no corner was finite.
    if (m_low.x() > m_high.x())
        return;
    // About two faces a cell, cells roughly cubic.
    const QVector3D extent = (m_high - m_low) + QVector3D(1e-3f, 1e-3f, 1e-3f);
    // The 1e-3 added to the extent keeps a flat model from having zero volume and a zero side. A
    // 10 x 10 x 10 model with 500 faces aims at 250 cells: side about 1.59, so 7 cells an axis.
    const double volume = double(extent.x()) * extent.y() * extent.z();
    const double side = std::cbrt(volume / std::max(1.0, faces / 2.0));
    for (int axis = 0; axis < 3; ++axis) {
        m_cells[axis] = std::clamp(int(std::ceil(extent[axis] / side)), 1, 256);
        m_cellSize[axis] = extent[axis] / float(m_cells[axis]);
    }
    const size_t cellCount = size_t(m_cells[0]) * m_cells[1] * m_cells[2];
    auto cellRange = [this](const QVector3D &lo, const QVector3D &hi, int *from, int *to) {
        for (int axis = 0; axis < 3; ++axis) {
            const float l = (lo[axis] - m_low[axis]) / m_cellSize[axis];
            const float h = (hi[axis] - m_low[axis]) / m_cellSize[axis];
            // The clamp puts a position on the upper bound, which could give index m_cells, into
            // the last cell.
            from[axis] = std::clamp(int(std::floor(l)), 0, m_cells[axis] - 1);
            to[axis] = std::clamp(int(std::floor(h)), 0, m_cells[axis] - 1);
        }
    };
    // One entry more than there are cells, so that cell + 1 also ends the last cell's range. Cells
    // holding 2, 0 and 3 faces count as {0, 2, 0, 3} and sum up to the starts {0, 2, 2, 5}.
    std::vector<quint32> counts(cellCount + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
        for (int f = 0; f < faces; ++f) {
            const QVector3D &a = m_corners[size_t(3 * f)], &b = m_corners[size_t(3 * f + 1)],
                            &c = m_corners[size_t(3 * f + 2)];
            QVector3D lo(std::min({a.x(), b.x(), c.x()}), std::min({a.y(), b.y(), c.y()}),
                         std::min({a.z(), b.z(), c.z()}));
            QVector3D hi(std::max({a.x(), b.x(), c.x()}), std::max({a.y(), b.y(), c.y()}),
                         std::max({a.z(), b.z(), c.z()}));
            // A face with bounds that are not finite enters no cell and is not drawn, but keeps
            // its number. Both passes must skip the same faces, or the slots would not match the
            // counts.
            if (!std::isfinite(lo.x() + lo.y() + lo.z() + hi.x() + hi.y() + hi.z()))
                continue;
            int from[3], to[3];
            cellRange(lo, hi, from, to);
            for (int z = from[2]; z <= to[2]; ++z)
                for (int y = from[1]; y <= to[1]; ++y)
                    for (int x = from[0]; x <= to[0]; ++x) {
                        const size_t cell
                            = size_t(x) + size_t(m_cells[0]) * (y + size_t(m_cells[1]) * z);
                        if (pass == 0)
                            ++counts[cell + 1];
                        else
                            m_cellFaces[m_cellStart[cell] + counts[cell]++] = quint32(f);
                    }
        }
        if (pass == 0) {
            for (size_t i = 1; i <= cellCount; ++i)
                counts[i] += counts[i - 1];
            m_cellStart.assign(counts.begin(), counts.end());
            m_cellFaces.resize(m_cellStart.back());
            // From here counts[cell] is the number of faces already written to the cell, so it has
            // to restart at zero.
            std::fill(counts.begin(), counts.end(), 0);
        }
    }
    m_stamp.assign(size_t(faces), 0);
}

// Collects the faces of all cells the box touches, without duplicates, as vertex indices in
// m_drawIndices. The choice is by cell, so faces outside the box can be among them.
void TrelProbeMesh::gather(const QVector3D &low, const QVector3D &high)
{
    m_drawIndices.clear();
    if (m_cellStart.empty())
        return;
    for (int axis = 0; axis < 3; ++axis) {
        // Written as a negation so that a NaN bound returns as well.
        if (!(high[axis] >= m_low[axis] && low[axis] <= m_high[axis]))
            return;
    }
    // A face counts as seen when its stamp equals the current value, which saves clearing the
    // stamps on each call. When the counter wraps to 0, old stamps could match again, so they are
    // cleared and counting restarts at 1.
    if (++m_stampValue == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        m_stampValue = 1;
    }
    int from[3], to[3];
    for (int axis = 0; axis < 3; ++axis) {
        from[axis] = std::clamp(int(std::floor((low[axis] - m_low[axis]) / m_cellSize[axis])), 0,
                                m_cells[axis] - 1);
        to[axis] = std::clamp(int(std::floor((high[axis] - m_low[axis]) / m_cellSize[axis])), 0,
                              m_cells[axis] - 1);
    }
    std::vector<quint32> faces;
    for (int z = from[2]; z <= to[2]; ++z)
        for (int y = from[1]; y <= to[1]; ++y)
            for (int x = from[0]; x <= to[0]; ++x) {
                const size_t cell = size_t(x) + size_t(m_cells[0]) * (y + size_t(m_cells[1]) * z);
                for (quint32 i = m_cellStart[cell]; i < m_cellStart[cell + 1]; ++i) {
                    const quint32 f = m_cellFaces[i];
                    if (m_stamp[f] != m_stampValue) {
                        m_stamp[f] = m_stampValue;
                        faces.push_back(f);
                    }
                }
            }
    // Face order keeps depth ties resolved as in a draw of the whole model.
    std::sort(faces.begin(), faces.end());
    m_drawIndices.reserve(faces.size() * 3);
    for (quint32 f : faces) {
        m_drawIndices.push_back(3 * f);
        m_drawIndices.push_back(3 * f + 1);
        m_drawIndices.push_back(3 * f + 2);
    }
}

void TrelProbeMesh::draw(QOpenGLShaderProgram &program, const QMatrix4x4 &view,
                         const QMatrix4x4 &projection)
{
    m_lastDrawn = 0;
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context || m_corners.empty())
        return;
    QOpenGLFunctions *f = context->functions();
    // The buffers serve any context of the group they were made in; another group needs its own.
    if (!m_gpu || m_gpu->group != context->shareGroup()) {
        m_gpu = std::make_unique<Gpu>();
        m_gpu->group = context->shareGroup();
        std::vector<quint8> colors(m_corners.size() * 4);
        for (size_t i = 0; i < m_corners.size(); ++i) {
            // The number goes low byte first into red, green and blue: face 70000 becomes 112, 17,
            // 1. All three corners get the same colour, so interpolation leaves it unchanged.
            const quint32 k = quint32(i / 3);
            colors[4 * i] = quint8(k & 0xFF);
            colors[4 * i + 1] = quint8((k >> 8) & 0xFF);
            colors[4 * i + 2] = quint8((k >> 16) & 0xFF);
            colors[4 * i + 3] = 255;
        }
        if (!m_gpu->positions.create() || !m_gpu->colors.create()) {
            // Dropping the half-made buffers makes the next draw try again.
            m_gpu.reset();
            return;
        }
        m_gpu->positions.bind();
        m_gpu->positions.allocate(m_corners.data(), int(m_corners.size() * sizeof(QVector3D)));
        m_gpu->colors.bind();
        m_gpu->colors.allocate(colors.data(), int(colors.size()));
        m_gpu->colors.release();
    }

    // The box around everything the projection sees.
    const QMatrix4x4 inverse = (projection * view).inverted();
    QVector3D low(1e30f, 1e30f, 1e30f), high = -low;
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner choose the signs: 5 gives (1, -1, 1).
        const QVector3D ndc((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                            (corner & 4) ? 1.0f : -1.0f);
        const QVector3D p = inverse.map(ndc);
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    }
    const QVector3D margin(1e-3f, 1e-3f, 1e-3f);
    // The margin keeps faces that rounding would put just outside the box.
    gather(low - margin, high + margin);
    if (m_drawIndices.empty())
        return;

    // The corners are already in world space, so the view alone serves as the model-view matrix.
    program.setUniformValue("modelView", view);
    program.setUniformValue("projection", projection);
    const int position = program.attributeLocation("a_position");
    const int color = program.attributeLocation("a_color");
    if (position < 0)
        return;
    m_gpu->positions.bind();
    f->glEnableVertexAttribArray(GLuint(position));
    f->glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    // A program that does not use the face colour has no such attribute and still draws.
    if (color >= 0) {
        m_gpu->colors.bind();
        f->glEnableVertexAttribArray(GLuint(color));
        f->glVertexAttribPointer(GLuint(color), 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, nullptr);
    }
    // Clears the array buffer binding, whichever buffer holds it; the attribute pointers keep the
    // buffers they were set with.
    m_gpu->colors.release();
    // Indices from client memory: the compatibility profile allows it with no element
    // buffer bound.
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    f->glDrawElements(GL_TRIANGLES, GLsizei(m_drawIndices.size()), GL_UNSIGNED_INT,
                      m_drawIndices.data());
    m_lastDrawn = int(m_drawIndices.size() / 3);
    f->glDisableVertexAttribArray(GLuint(position));
    if (color >= 0)
        f->glDisableVertexAttribArray(GLuint(color));
}
