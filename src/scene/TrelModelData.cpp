#include "scene/TrelModelData.h"

#include "scene/TrelMeshPreparation.h"
#include "scene/TrelSceneLog.h"
#include "scenegraph/TrelCutTriangles.h"
#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelMeshArrays.h"
#include "scenegraph/TrelNodeVistor.h"
#include "scenegraph/TrelRenderInfo.h"

#include <QDebug>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPointer>
#include <QSaveFile>

#include <limits>

// The four buffers of one upload, shared by copies that have not uploaded since.
struct TrelModelData::GpuBuffers
{
    QOpenGLBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer normalBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer colorBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer pickedBuffer{QOpenGLBuffer::VertexBuffer};
    // GL objects live in one share group; a draw in another group uploads afresh.
    QPointer<QOpenGLContextGroup> group;
    // Corners uploaded; the draw count comes from here, not from the arrays, which may
    // have been replaced since without the buffers being refilled.
    int vertexCount = 0;
    bool hasPicked = false;
    // The corners a cut plane (in the mesh's coordinates) leaves, picked for the arrays
    // and the plane named; refilled when either changes and forgotten with an upload.
    QOpenGLBuffer cutCorners{QOpenGLBuffer::IndexBuffer};
    bool cutKnown = false;
    QVector4D cutPlane;
    const void *cutVertices = nullptr;
    const void *cutIndices = nullptr;
    TrelCutTriangles::Selection::Kind cutKind = TrelCutTriangles::Selection::All;
    int cutCount = 0;

    ~GpuBuffers()
    {
        for (QOpenGLBuffer *buffer :
             {&vertexBuffer, &normalBuffer, &colorBuffer, &pickedBuffer, &cutCorners})
            TrelDrawableBuffers::leaveAtExit(*buffer);
    }
};

TrelModelData::TrelModelData() = default;

TrelModelData::TrelModelData(const TrelModelData &other)
    : TrelDrawable(other)
    , QOpenGLFunctions()
    , m_vertexArray(other.m_vertexArray)
    , m_normalArray(other.m_normalArray)
    , m_colorArray(other.m_colorArray)
    , m_indexArray(other.m_indexArray)
    , m_pickedFaceArray(other.m_pickedFaceArray)
    , m_halfEdgeArray(other.m_halfEdgeArray)
    , m_halfEdgeReaders(other.m_halfEdgeReaders)
    , m_faceArray(other.m_faceArray)
    , m_overlapTriangle(other.m_overlapTriangle)
    , m_selectedVertics(other.m_selectedVertics)
    , m_boundBox(other.m_boundBox)
    , m_gpu(other.m_gpu)
    , m_buffersCreated(other.m_buffersCreated)
    , m_valueUnit(other.m_valueUnit)
    , m_inverted(other.m_inverted)
    , m_fairingCenter(other.m_fairingCenter)
{}

// No explicit destroy: the buffers' own guard releases the GL objects with the last copy,
// in a context of their group (see the class comment).
TrelModelData::~TrelModelData()
{
    // The pick colours are the start of a table all meshes share, kept while one holds it.
    if (m_colorArray) {
        m_colorArray.reset();
        TrelMeshPreparation::releaseUnusedPickColors();
    }
}

void TrelModelData::accept(TrelNodeVistor &visitor)
{
    visitor.visitOffPath<TrelModelData, TrelDrawable>(*this);
}

void TrelModelData::accept(PrimitiveFunctor &functor) const
{
    TrelMeshArrays::walkTriangles(m_vertexArray.data(), m_indexArray.data(), functor);
}

void TrelModelData::accept(PrimitiveIndexFunctor &functor) const
{
    TrelMeshArrays::walkTriangles(m_vertexArray.data(), m_indexArray.data(), functor);
}

TrelBoundingBoxf TrelModelData::computeBoundingBox(const QMatrix4x4 &matrix) const
{
    return TrelMeshArrays::boundingBox(m_vertexArray.data(), matrix);
}

void TrelModelData::setVertexArray(QSharedPointer<QList<QVector3D>> vertices)
{
    m_vertexArray = std::move(vertices);
    dirtyBound();
}

namespace {

template<typename Container>
QSharedPointer<Container> ownCopy(const QSharedPointer<Container> &array)
{
    return array ? QSharedPointer<Container>::create(*array) : QSharedPointer<Container>();
}

} // namespace

TrelModelData::State TrelModelData::state() const
{
    State s;
    s.vertices = ownCopy(m_vertexArray);
    s.normals = ownCopy(m_normalArray);
    s.colors = ownCopy(m_colorArray);
    s.indices = ownCopy(m_indexArray);
    s.picked = ownCopy(m_pickedFaceArray);
    s.halfEdges = ownCopy(m_halfEdgeArray);
    s.faces = ownCopy(m_faceArray);
    s.overlap = ownCopy(m_overlapTriangle);
    s.selectedVertics = m_selectedVertics;
    s.boundBox = m_boundBox;
    s.valueUnit = m_valueUnit;
    s.inverted = m_inverted;
    s.fairingCenter = m_fairingCenter;
    return s;
}

void TrelModelData::restoreState(const State &s)
{
    m_vertexArray = ownCopy(s.vertices);
    m_normalArray = ownCopy(s.normals);
    m_colorArray = ownCopy(s.colors);
    m_indexArray = ownCopy(s.indices);
    m_pickedFaceArray = ownCopy(s.picked);
    m_halfEdgeArray = ownCopy(s.halfEdges);
    m_halfEdgeReaders.reset();
    m_faceArray = ownCopy(s.faces);
    m_overlapTriangle = ownCopy(s.overlap);
    m_selectedVertics = s.selectedVertics;
    m_boundBox = s.boundBox;
    m_valueUnit = s.valueUnit;
    m_inverted = s.inverted;
    m_fairingCenter = s.fairingCenter;
    m_buffersCreated = false;
    dirtyBound();
}

namespace {

// One share of a mesh's half-edges: keeps the array alive and counted as read until the
// reader lets it go, on whatever thread that is.
struct HalfEdgeShare
{
    QSharedPointer<std::vector<HalfEdge>> array;
    std::shared_ptr<std::atomic<int>> readers;

    ~HalfEdgeShare()
    {
        // Release: the reader's last look at the array comes before the owner's next
        // write in place, which it makes only after an acquiring load sees the count at 0.
        readers->fetch_sub(1, std::memory_order_release);
    }
};

} // namespace

std::shared_ptr<const std::vector<HalfEdge>> TrelModelData::shareHalfEdgeArray() const
{
    if (!m_halfEdgeArray)
        return {};
    if (!m_halfEdgeReaders)
        m_halfEdgeReaders = std::make_shared<std::atomic<int>>(0);
    // Counted here, on the editing thread, so that no write can come between the share
    // and its count.
    m_halfEdgeReaders->fetch_add(1, std::memory_order_relaxed);
    auto share = std::make_shared<HalfEdgeShare>();
    share->array = m_halfEdgeArray;
    share->readers = m_halfEdgeReaders;
    const std::vector<HalfEdge> *array = share->array.data();
    return std::shared_ptr<const std::vector<HalfEdge>>(std::move(share), array);
}

void TrelModelData::copyHalfEdgesForReaders()
{
    // The readers keep the old array; the copy has none yet.
    m_halfEdgeArray = QSharedPointer<std::vector<HalfEdge>>::create(*m_halfEdgeArray);
    m_halfEdgeReaders.reset();
}

QList<QVector3D> TrelModelData::expandedPositions() const
{
    return TrelMeshArrays::cornerPositions(m_vertexArray.data(), m_indexArray.data());
}

void TrelModelData::genBoundBox()
{
    TrelMeshArrays::expandBox(m_boundBox, m_vertexArray.data());
}

void TrelModelData::correctVertexArray()
{
    if (TrelMeshArrays::centreOnOrigin(m_vertexArray.data(), m_boundBox))
        dirtyBound();
}

void TrelModelData::invert()
{
    m_inverted = !m_inverted;
    if (!m_normalArray || m_normalArray->isEmpty() || !m_indexArray || m_indexArray->isEmpty())
        return;
    for (QVector3D &n : *m_normalArray)
        n = -n;
    QList<unsigned int> &indices = *m_indexArray;
    for (qsizetype k = 0; k + 2 < indices.size(); k += 3)
        std::swap(indices[k + 1], indices[k + 2]);
    m_buffersCreated = false;
}

bool TrelModelData::uploadBuffers()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    // A mesh is drawn only with every per-corner array it needs as long as its index list,
    // and with every index naming a vertex: anything shorter would be read past its end.
    if (!m_vertexArray || !m_indexArray || !m_normalArray || !m_colorArray)
        return false;
    const qsizetype n = m_indexArray->size();
    if (n == 0 || n % 3 != 0 || n > std::numeric_limits<int>::max() / 16)
        return false;
    if (m_normalArray->size() < n || m_colorArray->size() < n)
        return false;
    if (m_pickedFaceArray && m_pickedFaceArray->size() < n)
        return false;
    const QList<QVector3D> positions = expandedPositions();
    if (positions.size() != n)
        return false;

    // Buffers still shared with a copy, or made in another share group, are left to their
    // other holders; this mesh fills buffers of its own.
    if (!m_gpu || m_gpu.use_count() > 1 || m_gpu->group != context->shareGroup())
        m_gpu = std::make_shared<GpuBuffers>();
    GpuBuffers &gpu = *m_gpu;
    gpu.group = context->shareGroup();

    const int count = int(n);
    gpu.normalBuffer.setUsagePattern(QOpenGLBuffer::DynamicDraw);
    using TrelDrawableBuffers::upload;
    if (!upload(gpu.vertexBuffer, positions.constData(), count * int(sizeof(QVector3D)))
        || !upload(gpu.normalBuffer, m_normalArray->constData(), count * int(sizeof(QVector3D)))
        || !upload(gpu.colorBuffer, m_colorArray->constData(), count * int(sizeof(QVector4D)))) {
        m_gpu.reset();
        return false;
    }
    gpu.hasPicked = m_pickedFaceArray
                    && upload(gpu.pickedBuffer, m_pickedFaceArray->constData(),
                              count * int(sizeof(QVector2D)));
    gpu.vertexCount = count;
    gpu.cutKnown = false;
    m_buffersCreated = true;
    return true;
}

bool TrelModelData::isCutAway(const TrelRenderInfo &renderInfo)
{
    const TrelRenderInfo::Cut *cut = renderInfo.cut();
    if (!cut || !m_vertexArray || !m_indexArray)
        return false;
    if (m_gpu && m_buffersCreated) {
        // Buffers that no longer match the arrays draw what the arrays cannot tell.
        if (m_indexArray->size() != m_gpu->vertexCount)
            return false;
        const GpuBuffers &gpu = *m_gpu;
        if (gpu.cutKnown && gpu.cutVertices == m_vertexArray->constData()
            && gpu.cutIndices == m_indexArray->constData()
            && gpu.cutPlane == TrelCutTriangles::planeInMesh(cut->plane, cut->toTray))
            return gpu.cutKind == TrelCutTriangles::Selection::None;
    }
    return TrelCutTriangles::leavesNothing(*m_vertexArray, cut->plane, cut->toTray);
}

bool TrelModelData::drawCut(const TrelRenderInfo::Cut &cut)
{
    GpuBuffers &gpu = *m_gpu;
    // Arrays that are no longer what was uploaded cannot tell which corners to keep.
    if (!m_vertexArray || !m_indexArray || m_indexArray->size() != gpu.vertexCount)
        return false;
    const QVector4D plane = TrelCutTriangles::planeInMesh(cut.plane, cut.toTray);
    if (!gpu.cutKnown || gpu.cutPlane != plane || gpu.cutVertices != m_vertexArray->constData()
        || gpu.cutIndices != m_indexArray->constData()) {
        using TrelCutTriangles::Selection;
        const Selection picked
            = TrelCutTriangles::select(*m_vertexArray, *m_indexArray, cut.plane, cut.toTray);
        if (picked.kind == Selection::Unusable)
            return false;
        gpu.cutCount = int(picked.corners.size());
        if (picked.kind == Selection::Some
            && !TrelDrawableBuffers::upload(gpu.cutCorners, picked.corners.data(),
                                            gpu.cutCount * int(sizeof(uint32_t))))
            return false;
        gpu.cutKind = picked.kind;
        gpu.cutPlane = plane;
        gpu.cutVertices = m_vertexArray->constData();
        gpu.cutIndices = m_indexArray->constData();
        gpu.cutKnown = true;
    }
    switch (gpu.cutKind) {
    case TrelCutTriangles::Selection::All:
        glDrawArrays(GL_TRIANGLES, 0, gpu.vertexCount);
        return true;
    case TrelCutTriangles::Selection::None:
        return true;
    default:
        break;
    }
    if (!gpu.cutCorners.bind())
        return false;
    glDrawElements(GL_TRIANGLES, gpu.cutCount, GL_UNSIGNED_INT, nullptr);
    gpu.cutCorners.release();
    return true;
}

void TrelModelData::draw(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!program || !context)
        return;
    initializeOpenGLFunctions();
    if (!m_buffersCreated || !m_gpu || m_gpu->group != context->shareGroup()) {
        if (!uploadBuffers())
            return;
    }
    GpuBuffers &gpu = *m_gpu;
    if (gpu.vertexCount <= 0)
        return;

    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", gpu.vertexBuffer, 3, enabled);
    TrelDrawableBuffers::bindAttribute(*program, "a_normal", gpu.normalBuffer, 3, enabled);
    TrelDrawableBuffers::bindAttribute(*program, "a_color", gpu.colorBuffer, 4, enabled);
    if (gpu.hasPicked)
        TrelDrawableBuffers::bindAttribute(*program, "a_picked", gpu.pickedBuffer, 2, enabled);
    else
        TrelDrawableBuffers::holdAttribute(*program, "a_picked");

    const TrelRenderInfo::Cut *cut = renderInfo.cut();
    if (!cut || !drawCut(*cut))
        glDrawArrays(GL_TRIANGLES, 0, gpu.vertexCount);

    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}

void TrelModelData::updateVertexSequence()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context || !m_buffersCreated || !m_gpu || m_gpu->group != context->shareGroup())
        return;
    const QList<QVector3D> positions = expandedPositions();
    const int bytes = int(positions.size() * qsizetype(sizeof(QVector3D)));
    // Writing into buffers a copy still draws from would move that copy too, and a
    // changed triangle count does not fit: both take a full upload at the next draw.
    QOpenGLBuffer &buffer = m_gpu->vertexBuffer;
    if (m_gpu.use_count() > 1 || positions.size() != m_gpu->vertexCount || !buffer.bind()) {
        m_buffersCreated = false;
        return;
    }
    if (buffer.size() != bytes) {
        buffer.release();
        m_buffersCreated = false;
        return;
    }
    m_gpu->cutKnown = false;
    if (void *mapped = buffer.map(QOpenGLBuffer::ReadWrite)) {
        memcpy(mapped, positions.constData(), size_t(bytes));
        buffer.unmap();
    } else {
        buffer.write(0, positions.constData(), bytes);
    }
    buffer.release();
}

void TrelModelData::generateMirrorStruct() const
{
    QByteArray text;
    if (m_halfEdgeArray) {
        for (const HalfEdge &e : *m_halfEdgeArray) {
            text += QByteArray::number(e.vertex) + ' ' + QByteArray::number(e.next) + ' '
                    + QByteArray::number(quint32(e.mirror)) + "\r\n";
        }
    }
    for (const char *name : {"topo1.txt", "topo2.txt"}) {
        QSaveFile file(QString::fromLatin1(name));
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write(text);
        file.commit();
    }
}

void TrelModelData::getPVM_Coords(const QMatrix4x4 &m) const
{
    if (!m_vertexArray)
        return;
    for (const QVector3D &v : *m_vertexArray) {
        const QVector3D p = m.map(v);
        qCDebug(lcTrelScene).noquote().nospace() << p.x() << "," << p.y() << "," << p.z();
    }
}

void TrelModelData::getPVM_Coords(const QMatrix4x4 &a, const QMatrix4x4 &b) const
{
    getPVM_Coords(a * b);
}
