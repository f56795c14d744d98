/*
 * Finds the mesh face a support ray meets by drawing the faces into a small picture, where each
 * colour is a face number, and then intersecting the ray with the face found.
 * TrelIntersectFaceVisitor collects the mesh arrays, renders through
 * TrelRendSupportFilterFaceVisitor, searches the picture from the middle outwards and computes the
 * point. Eye, direction, length and viewport have to be set before it is applied to an instance,
 * and an OpenGL context must be current. Two further visitors need no OpenGL and collect world
 * points: the vertices of the meshes visited, or the corners of one chosen face.
 */
#include "support/TrelSupportProbeVisitors.h"

#include "render/TrelPickingFramebuffer.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGeometryUtils.h"
#include "support/TrelProbeMesh.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <cmath>
#include <stdexcept>

namespace TrelSupportProbe {

// True for the flags with an odd number of bits set among the lowest three. Each mirrored axis
// reverses the winding of the triangles, so two of them, as in 3, 5 or 6, cancel out.
bool isOddMirrored(int mirrorFlag)
{
    return mirrorFlag == 1 || mirrorFlag == 2 || mirrorFlag == 4 || mirrorFlag == 7;
}

// Returns null without a current context or when the shaders don't build, so callers have to
// check. The context owns the program; callers must not delete it.
QOpenGLShaderProgram *faceFilterProgram()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return nullptr;
    static const QString name = QStringLiteral("trelFaceFilterProgram");
    // Linking per probe would cost more than the render: one program per context, freed
    // with it.
    if (auto *program
        = context->findChild<QOpenGLShaderProgram *>(name, Qt::FindDirectChildrenOnly))
        return program;
    auto *program = new QOpenGLShaderProgram(context);
    // The name is what findChild() looks for on the next call in this context.
    program->setObjectName(name);
    if (!program->addShaderFromSourceFile(QOpenGLShader::Vertex,
                                          QStringLiteral(":/vshaderRendFaceForSupport.glsl"))
        || !program->addShaderFromSourceFile(QOpenGLShader::Fragment,
                                             QStringLiteral(":/fshaderRendFaceForSupport.glsl"))
        || !program->link()) {
        qWarning("support probe: the face filter shader does not build: %s",
                 qPrintable(program->log()));
        // deleteLater() leaves the object among the context's children for a while. Without its
        // name it can't be found and returned as a working program, and the next call tries to
        // build again.
        program->setObjectName(QString());
        program->deleteLater();
        return nullptr;
    }
    return program;
}

// The length must be above zero, since lookAt() needs a target apart from the eye.
QMatrix4x4 lookAlong(const QVector3D &eye, const QVector3D &direction, float length)
{
    QVector3D up(0.0f, 1.0f, 0.0f);
    // Along +-Y that up vector gives no camera at all.
    if (std::fabs(QVector3D::dotProduct(direction.normalized(), up)) > 0.999f)
        up = QVector3D(0.0f, 0.0f, 1.0f);
    QMatrix4x4 view;
    view.lookAt(eye, eye + length * direction, up);
    return view;
}

} // namespace TrelSupportProbe

// --- face filter -----------------------------------------------------------------------

TrelRendSupportFilterFaceVisitor::TrelRendSupportFilterFaceVisitor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , m_program(TrelSupportProbe::faceFilterProgram())
{
    if (m_program)
        m_program->bind();
}

TrelRendSupportFilterFaceVisitor::~TrelRendSupportFilterFaceVisitor() = default;

void TrelRendSupportFilterFaceVisitor::apply(TrelModelInstance &instance)
{
    m_model.setToIdentity();
    // The matrix has to be ready before the traversal, because the mesh's apply() draws with it.
    instance.computeLocalToWorldMatrix(m_model);
    traverseByMode(instance);
}

void TrelRendSupportFilterFaceVisitor::apply(TrelModelData &mesh)
{
    if (!m_program)
        return;
    // Bound again for each mesh, as another program may have been bound since the constructor ran.
    m_program->bind();
    m_program->setUniformValue("projection", m_projection);
    m_program->setUniformValue("modelView", m_view * m_model);
    m_renderInfo.setProgram(m_program);
    mesh.draw(m_renderInfo);
}

// Draws the probe mesh in place of a traversal. No model matrix goes in: its corners count as
// world points, as they do in face3Point().
void TrelRendSupportFilterFaceVisitor::drawProbe(TrelProbeMesh &probe)
{
    if (!m_program)
        return;
    m_program->bind();
    probe.draw(*m_program, m_view, m_projection);
}

// --- world points ----------------------------------------------------------------------

TrelTransformToWorldPointVisitor::TrelTransformToWorldPointVisitor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

TrelTransformToWorldPointVisitor::~TrelTransformToWorldPointVisitor() = default;

void TrelTransformToWorldPointVisitor::apply(TrelModelInstance &instance)
{
    m_instance = &instance;
    instance.computeLocalToWorldMatrix(m_localToWorld);
    traverseByMode(instance);
}

// The points of each mesh visited are added to one list in vertex order, while m_faceArray is
// replaced by each mesh.
void TrelTransformToWorldPointVisitor::apply(TrelModelData &mesh)
{
    m_faceArray = mesh.getFaceArray();
    const QList<QVector3D> *vertices = mesh.getVertexArray();
    if (!vertices)
        return;
    m_worldPoints.reserve(m_worldPoints.size() + vertices->size());
    for (const QVector3D &v : *vertices)
        m_worldPoints.append(m_localToWorld.map(v));
}

// --- ray -------------------------------------------------------------------------------

TrelIntersectFaceVisitor::TrelIntersectFaceVisitor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

TrelIntersectFaceVisitor::~TrelIntersectFaceVisitor() = default;

// The ratio uses the viewport held at the time of the call: a touch size of 2 in a viewport of 5
// gives 0.4. A zero viewport gives 0, which turns the touch area search off.
void TrelIntersectFaceVisitor::setTouchSize(float touchSize)
{
    m_touchSize = touchSize;
    m_touchRatio = m_viewPort != 0.0f ? touchSize / m_viewPort : 0.0f;
}

void TrelIntersectFaceVisitor::setEyesAndDirectionAndLength(const QVector3D &eye,
                                                            const QVector3D &direction,
                                                            float length)
{
    m_eye = eye;
    // With a unit direction, m_length is a true distance. A null direction stays null and is
    // refused in apply().
    m_direction = direction.normalized();
    m_length = length;
}

// Keeps pointers to the arrays of the mesh, not copies, so face3Point() and collisionFaceNormal()
// depend on the mesh staying alive.
void TrelIntersectFaceVisitor::apply(TrelModelData &mesh)
{
    m_faceArray = mesh.getFaceArray();
    m_normalArray = mesh.getNormalArray();
    m_halfEdgeArray = mesh.getHalfEdgeArray();
    m_vertexArray = mesh.getVertexArray();
    m_indexArray = mesh.getIndexArray();
}

void TrelIntersectFaceVisitor::apply(TrelModelInstance &instance)
{
    m_instance = &instance;
    // The traversal comes first because the search through the picture needs the corners of faces,
    // and these are read from the arrays it collects.
    traverseByMode(instance);
    m_localToWorld.setToIdentity();
    instance.computeLocalToWorldMatrix(m_localToWorld);

    QOpenGLContext *context = QOpenGLContext::currentContext();
    const bool usable = context && m_length > 0.0f && std::isfinite(m_length) && m_viewPort > 0.0f
                        && std::isfinite(m_viewPort) && !m_direction.isNull()
                        && std::isfinite(m_eye.lengthSquared());
    TrelPickingFramebuffer ownTarget(true);
    // A target given from outside can serve many probes; otherwise one is used for this call
    // alone.
    TrelPickingFramebuffer &target = m_target ? *m_target : ownTarget;
    // White stands for no face, so the picture has to start out white.
    if (!usable || !target.begin(QSize(48, 48), Qt::white)) {
        m_localToWorld.setToIdentity();
        return;
    }
    QOpenGLFunctions *f = context->functions();

    const QMatrix4x4 view = TrelSupportProbe::lookAlong(m_eye, m_direction, m_length);
    // Faces nearer than half the touch size stay unseen; near must stay below far.
    float nearPlane = m_touchSize / 2.0f;
    const float farPlane = m_length;
    // Touch size 2 and length 100 give a near plane of 1. With touch size 10 and length 4, the 5
    // lies beyond the far plane and becomes 2. The negated test also catches NaN, which a plain
    // comparison with zero would let through.
    if (!(nearPlane >= 0.0f) || nearPlane >= farPlane)
        nearPlane = std::max(0.0f, std::min(farPlane * 0.5f, nearPlane));
    QMatrix4x4 projection;
    const float half = m_viewPort / 2.0f;
    // The 48 pixels span exactly one viewport width, on which the step back from picture to world
    // below relies.
    projection.ortho(-half, half, -half, half, nearPlane, farPlane);

    TrelRendSupportFilterFaceVisitor filter;
    filter.setViewMatrix(view);
    filter.setProjectionMatrix(projection);
    f->glEnable(GL_DEPTH_TEST);
    // With culling off the winding hides nothing; it only settles which side counts as the front,
    // and a mirrored model has it reversed.
    f->glFrontFace(TrelSupportProbe::isOddMirrored(instance.getMirrorFlag()) ? GL_CW : GL_CCW);
    f->glDisable(GL_CULL_FACE);
    // face3Point() makes the same choice between probe and mesh, so the numbers in the picture fit
    // the corners it returns.
    if (m_probe)
        filter.drawProbe(*m_probe);
    else
        instance.accept(filter);
    m_image = target.image();

    int column = 0, row = 0;
    const int face = getFaceIndexByImage(m_image, column, row, m_eye.z());

    target.end();
    // These go to fixed values, not to those found before the probe.
    f->glClearColor(0.941f, 0.949f, 0.961f, 1.0f);
    f->glFrontFace(GL_CCW);
    f->glDisable(GL_CULL_FACE);

    // The ray is moved sideways to the spot where the face was seen: with viewport 6, column 2 and
    // row 1 the origin shifts by +2 in x and -1 in y. This fits a ray straight down, where columns
    // run along +X and rows against Y.
    if (face >= 0) {
        // One ring step is 8 of the 48 pixels.
        const QVector3D origin(m_eye.x() + float(column) * m_viewPort / 6.0f,
                               m_eye.y() - float(row) * m_viewPort / 6.0f, m_eye.z());
        m_intersectPoint = validInternalPoint(face, origin, m_direction);
    }
    m_localToWorld.setToIdentity();
}

// Samples the picture in steps of 8 pixels from the middle and prefers the face whose centre is
// highest. column and row are written only when a face is taken, so the caller sets them to 0
// first; the result is -1 when no face is found.
int TrelIntersectFaceVisitor::getFaceIndexByImage(const QImage &image, int &column, int &row,
                                                  float eyeZ)
{
    int best = -1;
    // The value -1.0 also marks that no face has been taken yet, which the mirrored samples test
    // for.
    double bestHeight = -1.0;
    const bool areaMode = touchAreaFirst && m_touchRatio > 0.0001f;
    bool areaFound = false;
    // With a ratio of 0.4, steps 0 and 1 are inside (1/3 is below 0.4) and step 2 is outside.
    auto inArea = [this](int b, int i) {
        return float(b) / 3.0f <= m_touchRatio && float(i) / 3.0f <= m_touchRatio;
    };

    for (int b = 0; b <= 3; ++b) {
        for (int i = 0; i <= 3; ++i) {
            // Once a mirrored sample has found a face inside the touch area, the first step
            // outside it ends the search.
            if (areaMode && areaFound && !inArea(b, i))
                return best;
            struct Sample
            {
                int x, y, column, row;
                bool first;
            };
            // The four are mirrored about the middle, pixel 24. For b = 1 and i = 0 they are (31,
            // 23), (31, 25), (17, 23) and (17, 25), with columns 1, 1, -1 and -1.
            Sample samples[4] = {{23 + 8 * b, 23 + 8 * i, b, i, true},
                                 {23 + 8 * b, 25 - 8 * i, b, -i, false},
                                 {25 - 8 * b, 23 + 8 * i, -b, i, false},
                                 {25 - 8 * b, 25 - 8 * i, -b, -i, false}};
            // In the middle the four samples would be almost the same pixel, so one is enough.
            const int count = (b == 0 && i == 0) ? 1 : 4;
            for (int s = 0; s < count; ++s) {
                const Sample &sample = samples[s];
                if (!image.valid(sample.x, sample.y))
                    continue;
                const QRgb pixel = image.pixel(sample.x, sample.y);
                // A pixel that isn't opaque ends the search: the result is marked invalid, and the
                // best face so far is returned.
                if (qAlpha(pixel) < 255) {
                    m_invalid = true;
                    return best;
                }
                if ((pixel & 0xFFFFFFu) == 0xFFFFFFu)
                    continue;
                // Red is the lowest byte: the colour (4, 1, 0) is face 260.
                const int face = qRed(pixel) + 256 * qGreen(pixel) + 65536 * qBlue(pixel);
                // A face seen again keeps the column and row where it was first taken.
                if (face == best)
                    continue;
                QVector3D a, bb, c;
                face3Point(face, a, bb, c);
                const double zc = (double(a.z()) + bb.z() + c.z()) / 3.0;
                // The first sample of a step only has to be higher than the best so far and below
                // the eye. A mirrored one is taken at once while there is no face; later it must
                // win by a margin that grows with the distance: at b = 1 and i = 2 that is 0.48,
                // so a best height of 5 needs more than 5.48.
                bool taken;
                if (sample.first)
                    taken = bestHeight < zc && zc < double(eyeZ);
                else
                    taken = bestHeight == -1.0
                            || (zc < double(eyeZ) && zc > bestHeight + 0.16 * double(b + i));
                if (!taken)
                    continue;
                best = face;
                bestHeight = zc;
                column = sample.column;
                row = sample.row;
                // In this mode a face taken from a first sample ends the search at once, while one
                // from a mirrored sample only counts as found when inside the area.
                if (areaMode) {
                    if (sample.first)
                        return best;
                    if (inArea(b, i))
                        areaFound = true;
                }
            }
        }
    }
    return best;
}

QVector3D TrelIntersectFaceVisitor::validInternalPoint(qint64 face, const QVector3D &origin,
                                                       const QVector3D &direction)
{
    if (face < 0) {
        m_hit = false;
        return QVector3D();
    }
    m_faceIndex = int(face);
    QVector3D a, b, c;
    face3Point(face, a, b, c);
    // A fixed upward normal; the one stored for the face comes from collisionFaceNormal().
    m_intersectFaceNormal = QVector3D(0.0f, 0.0f, 1.0f);
    // Reaches m_length from the origin only if direction has unit length.
    const QVector3D end = origin + m_length * direction;
    QVector3D point;
    // If this fails, m_faceIndex stays set to the face, so m_hit is what tells whether the point
    // counts.
    if (!TrelGeometryUtils::getPlaneLineIntersection(a, b, c, origin, end, point, false)) {
        m_invalid = false;
        m_hit = false;
        return QVector3D();
    }
    m_hit = true;
    return point;
}

// Throws std::out_of_range for a bad face number instead of returning corners that mean nothing.
void TrelIntersectFaceVisitor::face3Point(qint64 face, QVector3D &a, QVector3D &b,
                                          QVector3D &c) const
{
    if (m_probe) {
        if (!m_probe->face(face, a, b, c))
            throw std::out_of_range("support probe: face number outside the mesh");
        return;
    }
    // The corners as the mesh draws them: index positions 3k .. 3k + 2.
    if (!m_indexArray || !m_vertexArray || face < 0 || 3 * face + 2 >= m_indexArray->size())
        throw std::out_of_range("support probe: face number outside the mesh");
    QVector3D corners[3];
    for (int d = 0; d < 3; ++d) {
        const unsigned v = m_indexArray->at(3 * face + d);
        if (v >= unsigned(m_vertexArray->size()))
            throw std::out_of_range("support probe: face corner outside the vertices");
        corners[d] = m_localToWorld.map(m_vertexArray->at(v));
    }
    a = corners[0];
    b = corners[1];
    c = corners[2];
}

QVector3D TrelIntersectFaceVisitor::collisionFaceNormal(qint64 face) const
{
    if (!m_normalArray || face < 0 || 3 * face >= m_normalArray->size())
        throw std::out_of_range("support probe: face number outside the normals");
    // The array has three entries per face, and the first one speaks for the whole face.
    const QVector3D n = m_normalArray->at(3 * face);
    QVector3D world = m_localToWorld.mapVector(n);
    // An affine matrix has the bottom row (0, 0, 0, 1), so w is 1 and nothing is divided. The
    // result isn't normalised: a scaled model gives a normal of another length.
    const float w = 1.0f + m_localToWorld(3, 0) * n.x() + m_localToWorld(3, 1) * n.y()
                    + m_localToWorld(3, 2) * n.z();
    if (w != 1.0f && w != 0.0f)
        world /= w;
    return world;
}

// Reads the framebuffer bound at the moment, not m_image, and returns the first face met from the
// middle outwards without comparing heights; -1 means only white was seen.
int TrelIntersectFaceVisitor::getFaceIndex() const
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return -1;
    QOpenGLFunctions *f = context->functions();
    for (int a = 0; a <= 3; ++a) {
        for (int i = 0; i <= 3; ++i) {
            // Step 1 gives the pixels 31 and 16, since the conversion to int cuts off the
            // fraction.
            const int xs[2] = {int(24 + 7.8 * a), int(24 - 7.8 * a)};
            const int ys[2] = {int(24 + 7.8 * i), int(24 - 7.8 * i)};
            for (int x : xs) {
                for (int y : ys) {
                    // Starts out white, so a read that fails and writes nothing counts as
                    // background.
                    unsigned char rgb[4] = {255, 255, 255, 255};
                    f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
                    f->glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
                    if (rgb[0] != 255 || rgb[1] != 255 || rgb[2] != 255)
                        return rgb[0] + 256 * rgb[1] + 65536 * rgb[2];
                }
            }
        }
    }
    return -1;
}

// --- face corners ----------------------------------------------------------------------

TrelHangPointNearestPointVisitor::TrelHangPointNearestPointVisitor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

TrelHangPointNearestPointVisitor::~TrelHangPointNearestPointVisitor() = default;

void TrelHangPointNearestPointVisitor::apply(TrelModelInstance &instance)
{
    m_instance = &instance;
    // Needed before the traversal, as the corners are mapped with this matrix.
    instance.computeLocalToWorldMatrix(m_localToWorld);
    traverseByMode(instance);
}

void TrelHangPointNearestPointVisitor::apply(TrelModelData &mesh)
{
    const std::vector<FacetTri> *faces = mesh.getFaceArray();
    const std::vector<HalfEdge> *edges = mesh.getHalfEdgeArray();
    const QList<QVector3D> *vertices = mesh.getVertexArray();
    if (!faces || !edges || !vertices || m_faceIndex < 0 || size_t(m_faceIndex) >= faces->size())
        throw std::out_of_range("support probe: face number outside the mesh");
    // Follows the face's loop of half-edges for three steps, one corner each. A broken link throws
    // as well, because at() checks the index.
    quint32 h = faces->at(size_t(m_faceIndex)).firstHalfEdge;
    for (int d = 0; d < 3; ++d) {
        const HalfEdge &e = edges->at(h);
        if (e.vertex >= quint32(vertices->size()))
            throw std::out_of_range("support probe: face corner outside the vertices");
        // Corners are appended, so the list grows by three with each mesh visited.
        m_validPoints.append(m_localToWorld.map(vertices->at(e.vertex)));
        h = e.next;
    }
}
