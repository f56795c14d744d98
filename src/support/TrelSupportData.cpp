/*
 * Turns triangles, read from a binary STL file or handed over as lists, into a finished mesh and
 * draws it. readStl parses into local lists and passes them to finishMesh, which derives the
 * colours, normals and half-edges in a fixed order. draw asks buffersFor for the GPU copy
 * belonging to the current share group, and makeBuffers uploads it when there is none yet. The
 * setters do not drop GPU copies, so a mesh has to be complete before it is first drawn.
 */
#include "support/TrelSupportData.h"

#include "scenegraph/TrelCutTriangles.h"
#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelMeshArrays.h"
#include "scenegraph/TrelNodeVistor.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TrelUnifyVertFunctor.h"
#include "scenegraph/TriangleFunctor.h"
#include "support/TrelSupportLog.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QMutexLocker>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPointer>

#include <algorithm>
#include <limits>

struct TrelSupportData::GpuBuffers
{
    QOpenGLBuffer positions{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer indices{QOpenGLBuffer::IndexBuffer};
    QOpenGLBuffer normals{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer colors{QOpenGLBuffer::VertexBuffer};
    // Becomes null by itself when the share group is destroyed, which is how buffersFor recognises
    // stale entries.
    QPointer<QOpenGLContextGroup> group;
    int cornerCount = 0;
    bool hasNormals = false;
    bool hasColors = false;

    // The body runs before the members are destroyed, so each buffer passes through leaveAtExit
    // ahead of its own destructor.
    ~GpuBuffers()
    {
        for (QOpenGLBuffer *buffer : {&positions, &indices, &normals, &colors})
            TrelDrawableBuffers::leaveAtExit(*buffer);
    }
};

TrelSupportData::TrelSupportData() = default;

TrelSupportData::~TrelSupportData() = default;

void TrelSupportData::accept(TrelNodeVistor &visitor)
{
    visitor.visit<TrelSupportData, TrelDrawable>(*this);
}

void TrelSupportData::accept(TrelNodeVistor *visitor)
{
    if (visitor)
        visitor->apply(*this);
}

void TrelSupportData::accept(PrimitiveFunctor &functor) const
{
    TrelMeshArrays::walkTriangles(m_vertexArray.data(), m_indexArray.data(), functor);
}

void TrelSupportData::accept(PrimitiveIndexFunctor &functor) const
{
    TrelMeshArrays::walkTriangles(m_vertexArray.data(), m_indexArray.data(), functor);
}

TrelBoundingBoxf TrelSupportData::computeBoundingBox(const QMatrix4x4 &matrix) const
{
    return TrelMeshArrays::boundingBox(m_vertexArray.data(), matrix);
}

int TrelSupportData::triangleCount() const
{
    if (!m_vertexArray || m_vertexArray->isEmpty() || !m_indexArray)
        return 0;
    // Whole triangles only: 7 indices count as 2.
    return int(m_indexArray->size() / 3);
}

void TrelSupportData::genBoundBox()
{
    TrelMeshArrays::expandBox(m_boundBox, m_vertexArray.data());
}

void TrelSupportData::correctVertexArray()
{
    TrelMeshArrays::centreOnOrigin(m_vertexArray.data(), m_boundBox);
}

// With weld the caller's lists stay as they are. Without it the mesh shares them, so centring
// moves the caller's vertices too, and indices must not be null because the half-edge step reads
// its size.
void TrelSupportData::finishMesh(TrelSupportData &mesh, QSharedPointer<QList<QVector3D>> vertices,
                                 QSharedPointer<QList<unsigned int>> indices, bool weld)
{
    mesh.setVertexArray(vertices);
    mesh.setIndiceArray(indices);

    if (weld) {
        TriangleFunctor<TrelUnifyVertFunctor> weld;
        auto welded = QSharedPointer<QList<QVector3D>>::create();
        // A cube of 12 triangles arrives from STL as 36 separate vertices and leaves the weld with
        // 8, while the index list keeps 36 entries. The functor holds plain pointers to these two
        // lists; the shared pointers own them.
        auto weldedIndices = QSharedPointer<QList<unsigned int>>::create();
        weldedIndices->reserve(indices ? indices->size() : 0);
        weld.TrelUnifyVertFunctor::vertices = welded.data();
        weld.indices = weldedIndices.data();
        mesh.accept(weld);
        weld.reset();
        mesh.setVertexArray(welded);
        mesh.setIndiceArray(weldedIndices);
    }

    mesh.correctVertexArray();

    // Colours and normals have one entry per index, so they can be computed only once the weld has
    // settled the index list.
    mesh.setColorArray(QSharedPointer<QList<QVector4D>>::create(
        TrelMeshArrays::pickColors(mesh.getVertexArray(), mesh.getIndexArray())));
    mesh.setNormalArray(QSharedPointer<QList<QVector3D>>::create(
        TrelMeshArrays::cornerNormals(mesh.getVertexArray(), mesh.getIndexArray())));

    // Half-edges are built from indices, not positions: neighbouring triangles must already share
    // vertex numbers to be recognised as neighbours. There is room for one per index, 36 for the
    // cube.
    auto halfEdges = QSharedPointer<std::vector<HalfEdge>>::create();
    {
        TriangleIndexFunctor<TrelTopologyFunctor> topology;
        topology.halfEdges = halfEdges.data();
        halfEdges->reserve(size_t(mesh.getIndexArray()->size()));
        mesh.accept(topology);
        topology.completeClosedTest();
    }
    mesh.setHalfEdges(halfEdges);
    mesh.dirtyBound();
}

bool TrelSupportData::initDataFromStl(TrelSupportData &mesh, const QString &path)
{
    return readStl(mesh, path).ok();
}

// The mesh is first touched by finishMesh at the end, so each early return leaves it unchanged. A
// binary STL has 80 header bytes, a 4-byte count and 50 bytes per triangle.
TrelOutcome TrelSupportData::readStl(TrelSupportData &mesh, const QString &path)
{
    const auto fail = [&](const char *debugLine, const QString &message) {
        qCDebug(lcTrelSupport) << debugLine;
        return TrelOutcome::failure(path + QLatin1String(": ") + message);
    };

    QFile file(path);
    // A failed open is only logged here; the isOpen test below makes the return.
    if (!file.open(QIODevice::ReadOnly))
        qCDebug(lcTrelSupport) << "open support File is error!";
    const qint64 fileSize = file.size();
    if (!file.isOpen() || !file.seek(80))
        return fail("ModelLoader: error reading binary header triangle count",
                    QStringLiteral("cannot read the triangle count at byte 80"));

    // QDataStream defaults to big-endian and double precision, while STL holds little-endian
    // 32-bit floats.
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    quint32 count = 0;
    in >> count;
    // Catches files shorter than 84 bytes, since seeking past the end of a file can succeed.
    if (in.status() != QDataStream::Ok)
        return fail("ModelLoader: error reading binary header triangle count",
                    QStringLiteral("cannot read the triangle count at byte 80"));
    qCDebug(lcTrelSupport).nospace() << "ModelLoader: binary header triangle count: " << count;

    // The 64-bit product keeps large counts from wrapping. A count of 12 needs at least 684 bytes;
    // a longer file passes.
    if (fileSize < qint64(count) * 50 + 84)
        return fail("support attachment not legal!",
                    QStringLiteral("the header promises %1 triangles, the file holds %2 bytes")
                        .arg(count)
                        .arg(fileSize));
    qCDebug(lcTrelSupport) << "support attachment file is legal!";

    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    // The file size, not the header's count, sets how much is read: 734 bytes give 13 triangles
    // even if the header says 12. Leftover bytes too few for a triangle's floats end in the
    // failure below.
    const qint64 triangles = (fileSize - 84) / 50;
    vertices->reserve(triangles * 3);
    indices->reserve(triangles * 3);
    while (!in.atEnd()) {
        const qint64 offset = file.pos();
        float values[12];
        for (float &value : values)
            in >> value;
        // The stream keeps its first error, so one test after all twelve floats is enough.
        if (in.status() != QDataStream::Ok)
            return fail("ModelLoader: end of file before triangle done reading",
                        QStringLiteral("triangle at byte %1 ends early").arg(offset));
        // The first three floats are the facet normal and are passed over, as finishMesh computes
        // normals itself. Corner 1 takes values 6 to 8.
        for (int corner = 0; corner < 3; ++corner) {
            vertices->append(
                QVector3D(values[3 + 3 * corner], values[4 + 3 * corner], values[5 + 3 * corner]));
            indices->append(unsigned(indices->size()));
        }
        // Steps over the two attribute bytes; otherwise the next triangle would be read two bytes
        // early.
        in.skipRawData(2);
    }
    qCDebug(lcTrelSupport) << "read support File is finished";

    finishMesh(mesh, vertices, indices);
    return TrelOutcome::success();
}

std::shared_ptr<TrelSupportData::GpuBuffers>
TrelSupportData::makeBuffers(QOpenGLContext *context) const
{
    if (!m_vertexArray || !m_indexArray)
        return nullptr;
    const qsizetype n = m_indexArray->size();
    // The divisor is the size of a QVector4D, the largest entry uploaded, so the byte counts below
    // fit in an int.
    if (n == 0 || n % 3 != 0 || n > std::numeric_limits<int>::max() / 16)
        return nullptr;
    // Vertices are repeated per corner because two triangles sharing a vertex may need different
    // normals and colours there.
    const QList<QVector3D> corners
        = TrelMeshArrays::cornerPositions(m_vertexArray.data(), m_indexArray.data());
    // An index past the vertices gives fewer corners than indices: nothing safe to draw.
    if (corners.size() != n)
        return nullptr;

    auto gpu = std::make_shared<GpuBuffers>();
    gpu->group = context->shareGroup();
    const int count = int(n);
    using TrelDrawableBuffers::upload;
    if (!upload(gpu->positions, corners.constData(), count * int(sizeof(QVector3D)))
        || !upload(gpu->indices, m_indexArray->constData(), count * int(sizeof(unsigned int))))
        return nullptr;
    // Per-corner arrays shorter than the index list would be read past their end.
    gpu->hasNormals
        = m_normalArray && m_normalArray->size() >= n
          && upload(gpu->normals, m_normalArray->constData(), count * int(sizeof(QVector3D)));
    // Missing normals or colours do not stop the upload; the flag stays false and draw treats that
    // attribute as absent.
    gpu->hasColors
        = m_colorArray && m_colorArray->size() >= n
          && upload(gpu->colors, m_colorArray->constData(), count * int(sizeof(QVector4D)));
    gpu->cornerCount = count;
    return gpu;
}

// The lock covers both search and upload, so two threads cannot build the same group's buffers
// twice. The returned shared pointer keeps them alive after the lock is released. A failed build
// is not remembered, so the next call tries again.
std::shared_ptr<TrelSupportData::GpuBuffers> TrelSupportData::buffersFor(QOpenGLContext *context)
{
    QMutexLocker locker(&m_gpuLock);
    QOpenGLContextGroup *group = context->shareGroup();
    // Buffers of a share group that is gone are dropped.
    m_gpu.erase(std::remove_if(m_gpu.begin(), m_gpu.end(),
                               [](const std::shared_ptr<GpuBuffers> &gpu) { return !gpu->group; }),
                m_gpu.end());
    for (const std::shared_ptr<GpuBuffers> &gpu : m_gpu) {
        if (gpu->group == group)
            return gpu;
    }
    std::shared_ptr<GpuBuffers> gpu = makeBuffers(context);
    if (gpu) {
        m_gpu.push_back(gpu);
        // Once set, this stays true even after the group's buffers are dropped.
        m_buffersFormed = true;
    }
    return gpu;
}

bool TrelSupportData::formDrawBuffer()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context && buffersFor(context) != nullptr;
}

bool TrelSupportData::buffersFormed() const
{
    QMutexLocker locker(&m_gpuLock);
    return m_buffersFormed;
}

bool TrelSupportData::isCutAway(const TrelRenderInfo &renderInfo)
{
    const TrelRenderInfo::Cut *cut = renderInfo.cut();
    return cut && m_vertexArray
           && TrelCutTriangles::leavesNothing(*m_vertexArray, cut->plane, cut->toTray);
}

void TrelSupportData::draw(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!program || !context || !m_vertexArray || m_vertexArray->isEmpty())
        return;
    const std::shared_ptr<GpuBuffers> gpu = buffersFor(context);
    if (!gpu || gpu->cornerCount <= 0)
        return;
    // Repeated at each draw because the functions are resolved for the context current now, and it
    // must precede glDrawArrays.
    initializeOpenGLFunctions();

    // Collects what bindAttribute enables, so that releaseAttributes can undo it after the draw.
    QList<int> enabled;
    const auto attach = [&](const char *name, QOpenGLBuffer &buffer, bool present, int tupleSize) {
        if (present)
            TrelDrawableBuffers::bindAttribute(*program, name, buffer, tupleSize, enabled);
        else
            TrelDrawableBuffers::holdAttribute(*program, name);
    };
    attach("a_position", gpu->positions, true, 3);
    attach("a_normal", gpu->normals, gpu->hasNormals, 3);
    attach("a_color", gpu->colors, gpu->hasColors, 4);

    glDrawArrays(GL_TRIANGLES, 0, gpu->cornerCount);

    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}
