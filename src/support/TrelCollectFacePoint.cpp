/*
 * Gathers a model's down-facing triangles, draws them from below in colours that encode their
 * numbers, and repeats this with the faces not yet reached. apply(TrelModelInstance&) drives it:
 * the traversal fills the array pointers through apply(TrelModelData&), gather() then builds the
 * drawn mesh and m_faceMap, and each pass hands its image to calcImagePoint. The map and the drawn
 * mesh must name the same faces, so updateFaceIndex rebuilds the mesh after faces are taken out.
 * The model's arrays are borrowed, not copied, and must stay unchanged until apply returns.
 */
#include "support/TrelCollectFacePoint.h"

#include "render/TrelPickingFramebuffer.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "support/TrelSupportProbeVisitors.h"
#include "support/TrelSupportRunParams.h"

#include <QDebug>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <stdexcept>

namespace {

// The largest face number a colour can name: white is the background.
constexpr qint64 maxFaceKey = 0xFFFFFE;

// The low byte goes to red, the next to green and the third to blue, the order in which
// calcImagePoint puts the key together again. Key 70000 gives red 112, green 17 and blue 1, and
// 112 + 256 * 17 + 65536 is 70000.
QVector4D keyColor(quint32 key)
{
    return QVector4D(float(key & 0xFF) / 255.0f, float((key >> 8) & 0xFF) / 255.0f,
                     float((key >> 16) & 0xFF) / 255.0f, 1.0f);
}

// mapVector leaves out the translation, and w stays 1 for a matrix whose last row is 0, 0, 0, 1.
// The result keeps the matrix's scale: a unit normal under a uniform scale of 2 comes out with
// length 2.
QVector3D worldNormal(const QMatrix4x4 &m, const QVector3D &n)
{
    QVector3D world = m.mapVector(n);
    const float w = 1.0f + m(3, 0) * n.x() + m(3, 1) * n.y() + m(3, 2) * n.z();
    if (w != 1.0f && w != 0.0f)
        world /= w;
    return world;
}

// The mesh of the gathered lists. Not welded: a weld drops degenerate and repeated
// triangles, and the per-corner colours and normals would then name the wrong faces.
QSharedPointer<TrelModelData> makeMesh(QList<QVector3D> vertices, QList<QVector3D> normals,
                                       QList<QVector4D> colors)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    const qsizetype n = vertices.size();
    QList<unsigned int> indices(n);
    for (qsizetype i = 0; i < n; ++i)
        indices[i] = unsigned(i);
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(std::move(vertices)));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(std::move(indices)));
    mesh->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(n, QVector2D(0, 0)));
    mesh->setNormalArray(QSharedPointer<QList<QVector3D>>::create(std::move(normals)));
    mesh->setColorArray(QSharedPointer<QList<QVector4D>>::create(std::move(colors)));
    return mesh;
}

} // namespace

TrelCollectFacePoint::TrelCollectFacePoint()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , m_params(TrelSupportRunParams::current())
{}

TrelCollectFacePoint::~TrelCollectFacePoint() = default;

void TrelCollectFacePoint::checkCancel() const
{
    if (m_cancel.load())
        throw WorkStatus{0};
}

// If the traversal meets several meshes, the last one visited is the one gathered.
void TrelCollectFacePoint::apply(TrelModelData &mesh)
{
    m_faceArray = mesh.getFaceArray();
    m_halfEdgeArray = mesh.getHalfEdgeArray();
    m_normalArray = mesh.getNormalArray();
    m_vertexArray = mesh.getVertexArray();
    m_indexArray = mesh.getIndexArray();
    m_colorArray = mesh.getColorArray();
    m_inverted = mesh.isInverted();
}

void TrelCollectFacePoint::sampleCamera(const TrelBoundingBoxf &bounds, QMatrix4x4 &view,
                                        QMatrix4x4 &projection, QSize &size)
{
    size = QSize();
    view.setToIdentity();
    projection.setToIdentity();
    if (!bounds.valid())
        return;
    const float width = bounds.xMax() - bounds.xMin();
    const float depth = bounds.yMax() - bounds.yMin();
    const QVector3D c = bounds.center();
    // The near plane at 14 leaves 1 mm free under the box, and the far plane at 500 takes in boxes
    // up to 485 mm high. A box of 20 x 10 x 30 mm puts the eye 30 mm below its centre and gives an
    // image of 180 x 90 pixels.
    const QVector3D eye(c.x(), c.y(), c.z() - ((bounds.zMax() - bounds.zMin()) * 0.5f + 15.0f));
    view.lookAt(eye, c, QVector3D(0.0f, 1.0f, 0.0f));
    projection.ortho(-width / 2.0f, width / 2.0f, -depth / 2.0f, depth / 2.0f, 14.0f, 500.0f);
    size = QSize(int(width * 9.0f + 0.5f), int(depth * 9.0f + 0.5f));
}

QSharedPointer<TrelModelData> TrelCollectFacePoint::gather(bool &any)
{
    any = false;
    QList<QVector3D> vertices, normals;
    QList<QVector4D> colors;
    if (!m_faceArray || !m_indexArray || !m_vertexArray)
        return {};
    // This error is not a WorkStatus, so it passes through apply(TrelModelInstance&) to its
    // caller, as do the range errors below.
    if (qint64(m_faceArray->size()) > maxFaceKey)
        throw std::length_error("The model has too many triangles for automatic supports "
                                "(at most 16,777,214).");
    const qsizetype normalCount = m_normalArray ? m_normalArray->size() : 0;
    const qsizetype indexCount = m_indexArray ? m_indexArray->size() : 0;
    try {
        for (const FacetTri &face : *m_faceArray) {
            checkCancel();
            // The corners as the mesh draws them, in its current winding (an inverted mesh
            // has its second and third swapped against the half-edges). A mesh with a
            // collapsed triangle has fewer half-edges than corners, and there the half-edges
            // of later faces would name other triangles than their colours do.
            const quint32 l = face.firstHalfEdge;
            if (qsizetype(l) + 2 >= indexCount)
                throw std::out_of_range("face points: face outside the index list");
            const quint32 v0 = m_indexArray->at(l), v1 = m_indexArray->at(l + 1),
                          v2 = m_indexArray->at(l + 2);
            const qsizetype vertexCount = m_vertexArray->size();
            if (qsizetype(v0) >= vertexCount || qsizetype(v1) >= vertexCount
                || qsizetype(v2) >= vertexCount)
                throw std::out_of_range("face points: corner outside the vertices");
            const QVector3D p0 = m_vertexArray->at(v0), p1 = m_vertexArray->at(v1),
                            p2 = m_vertexArray->at(v2);
            if (normalCount <= qsizetype(l))
                continue;
            const QVector3D n = m_normalArray->at(l);
            const QVector3D nw = worldNormal(m_localToWorld, n);
            // Written as a negated test so that a normal with NaN is dropped too; vertical faces
            // and zero normals give z = 0 and are also left out.
            if (!(nw.normalized().z() < 0.0f))
                continue;
            // The index list has three entries a face, so a face starting at 21 has key 7.
            const int key = int(l / 3);
            // The mesh gets the corners in model coordinates, since the instance it hangs under
            // places them, while the record keeps world corners for tracing pixels back. The
            // vertex numbers and l let updateFaceIndex fetch the model's values again.
            vertices << p0 << p1 << p2;
            normals << n << n << n;
            const QVector4D color = keyColor(quint32(key));
            colors << color << color << color;
            TrelSupportSpace::Face record;
            record.index = l;
            record.corner0 = m_localToWorld.map(p0);
            record.corner1 = m_localToWorld.map(p1);
            record.corner2 = m_localToWorld.map(p2);
            record.vertex0 = v0;
            record.vertex1 = v1;
            record.vertex2 = v2;
            record.normal = nw;
            m_faceMap.insert(key, record);
        }
    } catch (const WorkStatus &) {
        // Ends the gathering; the passes stop at their own check.
    }
    any = !vertices.isEmpty();
    return makeMesh(std::move(vertices), std::move(normals), std::move(colors));
}

void TrelCollectFacePoint::apply(TrelModelInstance &instance)
{
    m_touchPoints.clear();
    m_faceMap.clear();
    m_passes = 0;
    m_instance = &instance;
    const float spacing = m_params.supportPointSpace;
    const float angle = m_params.needAddSupportAngle;
    traverseByMode(instance);
    m_localToWorld.setToIdentity();
    instance.computeLocalToWorldMatrix(m_localToWorld);

    bool any = false;
    QSharedPointer<TrelModelData> mesh = gather(any);
    if (!any)
        return;

    // The gathered mesh gets the model's own placement, so that it is drawn where the world
    // corners in m_faceMap lie.
    auto collected = QSharedPointer<TrelModelInstance>::create();
    collected->addChild(mesh);
    collected->setAttitude(instance.getAttitude());
    collected->setPosition(instance.getPosition());
    collected->setScale(instance.getScale());
    collected->setMirrorFlag(instance.getMirrorFlag());

    // One camera serves all passes. It is fitted to the whole model rather than to the gathered
    // faces, and calcImagePoint also takes its upper height limit from m_bounds.
    m_bounds = instance.computeBoundingBox(QMatrix4x4());
    QSize size;
    sampleCamera(m_bounds, m_view, m_projection, size);
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (size.isEmpty() || !context) {
        qWarning("face points: no image for a model %s",
                 context ? "without width or depth" : "without a GL context");
        return;
    }
    QOpenGLFunctions *f = context->functions();
    TrelPickingFramebuffer target(true);
    TrelRendSupportFilterFaceVisitor filter;
    if (!filter.isValid()) {
        qWarning("face points: no face filter program");
        return;
    }
    filter.setViewMatrix(m_view);
    filter.setProjectionMatrix(m_projection);
    QRect rect(QPoint(0, 0), size);

    try {
        while (!m_faceMap.isEmpty()) {
            checkCancel();
            if (!target.begin(size, Qt::white)) {
                qWarning("face points: no framebuffer of %d x %d", size.width(), size.height());
                break;
            }
            // The depth test leaves the lowest face at each pixel, and culling removes triangles
            // seen from behind. An odd mirroring reverses the winding on screen, so the front side
            // is switched with it.
            f->glEnable(GL_DEPTH_TEST);
            f->glEnable(GL_CULL_FACE);
            f->glCullFace(GL_BACK);
            f->glFrontFace(TrelSupportProbe::isOddMirrored(instance.getMirrorFlag()) ? GL_CW
                                                                                     : GL_CCW);
            collected->accept(filter);
            QImage image = target.image();
            target.end();
            ++m_passes;
            QList<unsigned int> usedFaces;
            // The 9 must equal the pixels per millimetre in sampleCamera, or the lattice step
            // would no longer be 0.2 mm.
            calcImagePoint(image, 9, spacing, rect, usedFaces, angle);
            // With two plates one above the other, the first pass reaches the lower one; with it
            // gone, the second sees the upper one. Without internal supports the first pass is the
            // last.
            if (!m_params.internalSupport || usedFaces.isEmpty())
                break;
            const qsizetype before = m_faceMap.size();
            for (unsigned int key : usedFaces)
                m_faceMap.remove(int(key));
            // A pass that removes nothing would draw the same image again without end.
            if (m_faceMap.size() == before)
                break;
            updateFaceIndex(mesh, collected, instance);
        }
    } catch (const WorkStatus &) {
        // Keeps the finished passes' points.
    }
    target.end();
    f->glDisable(GL_CULL_FACE);
    f->glDisable(GL_DEPTH_TEST);
    f->glClearColor(0.917f, 0.917f, 0.917f, 1.0f);
}

void TrelCollectFacePoint::updateFaceIndex(QSharedPointer<TrelModelData> &mesh,
                                           QSharedPointer<TrelModelInstance> &collected,
                                           TrelModelInstance &)
{
    QList<QVector3D> vertices, normals;
    QList<QVector4D> colors;
    vertices.reserve(m_faceMap.size() * 3);
    for (auto it = m_faceMap.cbegin(); it != m_faceMap.cend(); ++it) {
        const TrelSupportSpace::Face &face = it.value();
        vertices << m_vertexArray->at(face.vertex0) << m_vertexArray->at(face.vertex1)
                 << m_vertexArray->at(face.vertex2);
        const QVector3D n = m_normalArray->at(face.index);
        normals << n << n << n;
        // The colour comes from the key, not from the place in the list: if only faces 2 and 7 are
        // left, the second triangle still has the colour of 7.
        const QVector4D color = keyColor(quint32(it.key()));
        colors << color << color << color;
    }
    auto fresh = makeMesh(std::move(vertices), std::move(normals), std::move(colors));
    collected->removeChild(mesh);
    collected->addChild(fresh);
    // mesh is the caller's pointer; without this the next pass would try to remove a child that is
    // already gone.
    mesh = fresh;
}
