/*
 * Turns closed contours into indexed primitives by driving the GLU tessellator and gathering what
 * its callbacks report. A run opens a polygon, feeds contours and closes the polygon; the
 * callbacks store primitives as vertex addresses, and collectTessellation() then translates these
 * into indices of the vertex list. The list must therefore keep its storage from the first vertex
 * fed until collection. Coordinates, primitives and combined vertices are owned here and live
 * until the next reset.
 */
#include "meshlib/TrelTessellator.h"

#include "scenegraph/TrelFinite.h"

#include <GL/glu.h>

#include <QHash>

#include <cmath>

namespace {

using CallbackFn = void(GLAPIENTRY *)();

void GLAPIENTRY beginCallback(GLenum mode, void *data)
{
    static_cast<TrelTessellator *>(data)->begin(mode);
}

void GLAPIENTRY vertexCallback(void *vertexData, void *data)
{
    static_cast<TrelTessellator *>(data)->vertex(static_cast<QVector3D *>(vertexData));
}

void GLAPIENTRY combineCallback(GLdouble coords[3], void *[4], GLfloat[4], void **outData,
                                void *data)
{
    // GLU computes the crossing point in double precision; it is rounded to float here, as the
    // vertex list holds it. Ownership passes to the tessellator object through combine(), while
    // GLU uses the address as the new vertex's data.
    auto *combined = new QVector3D(float(coords[0]), float(coords[1]), float(coords[2]));
    static_cast<TrelTessellator *>(data)->combine(combined);
    *outData = combined;
}

void GLAPIENTRY endCallback(void *data)
{
    static_cast<TrelTessellator *>(data)->end();
}

void GLAPIENTRY errorCallback(GLenum errorCode, void *data)
{
    static_cast<TrelTessellator *>(data)->error(errorCode);
}

} // namespace

TrelTessellator::TrelTessellator()
    : windingRule(GLU_TESS_WINDING_NONZERO)
{
    m_tess = gluNewTess();
    if (!m_tess)
        return;
    // The _DATA forms pass on the pointer given to gluTessBeginPolygon, which is how these free
    // functions find their object.
    gluTessCallback(m_tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<CallbackFn>(&vertexCallback));
    gluTessCallback(m_tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<CallbackFn>(&beginCallback));
    gluTessCallback(m_tess, GLU_TESS_END_DATA, reinterpret_cast<CallbackFn>(&endCallback));
    gluTessCallback(m_tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<CallbackFn>(&combineCallback));
    gluTessCallback(m_tess, GLU_TESS_ERROR_DATA, reinterpret_cast<CallbackFn>(&errorCallback));
}

TrelTessellator::~TrelTessellator()
{
    // GLU goes first, while the coordinates it was given still exist.
    if (m_tess)
        gluDeleteTess(m_tess);
    reset();
}

void TrelTessellator::reset()
{
    qDeleteAll(m_coordinates);
    m_coordinates.clear();
    // Deletes the primitive records only. The vertices they point at belong to the caller's list
    // or to m_combinedVertices.
    qDeleteAll(m_primitives);
    m_primitives.clear();
    qDeleteAll(m_combinedVertices);
    m_combinedVertices.clear();
    primitiveSets.clear();
}

void TrelTessellator::retessellatePolygons(const QSharedPointer<QList<QVector3D>> &vertices,
                                           const QList<QSharedPointer<QList<uint32_t>>> &loops)
{
    reset();
    if (!vertices)
        return;
    if (m_tess) {
        gluTessProperty(m_tess, GLU_TESS_WINDING_RULE, windingRule);
        gluTessProperty(m_tess, GLU_TESS_BOUNDARY_ONLY, boundaryOnly ? 1.0 : 0.0);
        gluTessBeginPolygon(m_tess, this);
        // The vertex data are addresses inside the list: detach it once, before any is taken.
        QVector3D *base = vertices->data();
        const qsizetype count = vertices->size();
        for (const auto &loop : loops) {
            if (!loop || loop->size() < 3)
                continue;
            // The whole loop is checked before its contour is opened, so a bad index never leaves
            // half a contour behind. The range test stands first because it guards the read of
            // base[index].
            const bool usable = std::all_of(loop->cbegin(), loop->cend(), [&](uint32_t index) {
                return index < count && trelIsFinite(base[index]);
            });
            if (!usable)
                continue;
            gluTessBeginContour(m_tess);
            for (uint32_t index : *loop)
                feedVertex(base + index);
            gluTessEndContour(m_tess);
        }
        gluTessEndPolygon(m_tess);
    }
    // Also runs without a GLU object; the reset above left no primitives, so the result is then
    // empty.
    collectTessellation(vertices);
}

// GLU wants doubles and may refer to them until the polygon ends, so each vertex gets its own heap
// copy. The address of the original float vertex travels along as the data that the vertex
// callback returns.
void TrelTessellator::feedVertex(QVector3D *vertex)
{
    auto *copy = new Vec3d{vertex->x(), vertex->y(), vertex->z()};
    m_coordinates.append(copy);
    gluTessVertex(m_tess, &copy->x, vertex);
}

// Discards the previous run, including combined vertices not yet collected. The winding rule and
// boundaryOnly are read here, so they must be set before this call.
void TrelTessellator::beginTessellation()
{
    reset();
    if (!m_tess)
        return;
    gluTessProperty(m_tess, GLU_TESS_WINDING_RULE, windingRule);
    gluTessProperty(m_tess, GLU_TESS_BOUNDARY_ONLY, boundaryOnly ? 1.0 : 0.0);
    gluTessBeginPolygon(m_tess, this);
}

void TrelTessellator::beginContour()
{
    if (m_tess)
        gluTessBeginContour(m_tess);
}

// A null or non-finite vertex is left out and the contour continues with its neighbours, whereas
// retessellatePolygons() drops the whole loop.
void TrelTessellator::addVertex(QVector3D *vertex)
{
    if (m_tess && vertex && trelIsFinite(*vertex))
        feedVertex(vertex);
}

void TrelTessellator::endContour()
{
    if (m_tess)
        gluTessEndContour(m_tess);
}

void TrelTessellator::endTessellation()
{
    if (m_tess)
        gluTessEndPolygon(m_tess);
}

// Call it once after the polygon has ended, with the list whose elements were fed: a vertex whose
// address is not found there is dropped from its primitive.
void TrelTessellator::collectTessellation(const QSharedPointer<QList<QVector3D>> &vertices)
{
    primitiveSets.clear();
    if (!vertices)
        return;
    // Addresses are only compared, never followed: the list may move while combined
    // vertices are appended.
    QHash<const QVector3D *, uint32_t> indexOf;
    const QVector3D *base = vertices->constData();
    for (qsizetype i = 0; i < vertices->size(); ++i)
        indexOf.insert(base + i, uint32_t(i));
    for (QVector3D *combined : std::as_const(m_combinedVertices)) {
        if (indexOf.contains(combined))
            continue;
        // The size before the append is the new vertex's index: in a list of 8 the first combined
        // vertex becomes 8, the next 9.
        indexOf.insert(combined, uint32_t(vertices->size()));
        vertices->append(*combined);
    }
    for (const Prim *prim : std::as_const(m_primitives)) {
        PrimitiveSet set;
        set.mode = prim->mode;
        set.indices = QSharedPointer<QList<uint32_t>>::create();
        set.indices->reserve(prim->vertices.size());
        for (QVector3D *v : prim->vertices) {
            const auto it = indexOf.constFind(v);
            if (it != indexOf.cend())
                set.indices->append(it.value());
        }
        primitiveSets.append(set);
    }
}

void TrelTessellator::begin(GLenum mode)
{
    m_primitives.append(new Prim{mode, {}});
}

void TrelTessellator::vertex(QVector3D *vertex)
{
    // A vertex belongs to the primitive begun last, so the order of the callbacks is all that
    // links the two.
    if (!m_primitives.isEmpty())
        m_primitives.last()->vertices.append(vertex);
}

void TrelTessellator::combine(QVector3D *vertex)
{
    m_combinedVertices.append(vertex);
}

void TrelTessellator::end() {}

void TrelTessellator::error(GLenum) {}
