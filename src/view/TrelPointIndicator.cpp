/*
 * Builds the marker's triangles once, at construction, from the joint in the resources followed by
 * a generated arrow, and draws both with a single call. The vertices go to the graphics buffer on
 * the first visible draw, since only then is a context sure to be current. The visitor at the end
 * is separate: sent over a node, it has the meshes it meets update their vertex sequence.
 */
#include "view/TrelPointIndicator.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelRenderInfo.h"
#include "view/TrelViewLog.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

TrelPointIndicator::TrelPointIndicator()
{
    QFile file(QStringLiteral(":/Resources/SUPPORT_Joint.stl"));
    // If the resource cannot be opened the marker is the arrow alone.
    if (file.open(QIODevice::ReadOnly))
        m_vertices = readJoint(file);
    else
        qCDebug(lcTrelView) << "open File is error!";
    m_vertices += arrow();
}

TrelPointIndicator::~TrelPointIndicator()
{
    if (m_vertexBuffer.isCreated() && QOpenGLContext::currentContext())
        m_vertexBuffer.destroy();
}

// A binary STL holds an 80-byte header, a 4-byte triangle count and 50 bytes per triangle: a
// 12-byte normal, three corners of 12 bytes each and 2 attribute bytes. Only the corners are kept.
QList<QVector3D> TrelPointIndicator::readJoint(QIODevice &device)
{
    QList<QVector3D> out;
    if (!device.seek(80))
        return out;
    QDataStream in(&device);
    in.setByteOrder(QDataStream::LittleEndian);
    // QDataStream would otherwise read 8 bytes for each float and lose its place in the records.
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    quint32 count = 0;
    // Seeking past the end can succeed on a file, so the count's own bytes are checked too.
    if (device.bytesAvailable() < 4) {
        qCDebug(lcTrelView) << "ModelLoader: error reading binary header triangle count";
        return out;
    }
    in >> count;
    qCDebug(lcTrelView) << "ModelLoader: binary header triangle count: " << count;
    // Two triangles need 84 + 100 = 184 bytes. The 64-bit product keeps a huge count from wrapping
    // round and passing the test.
    if (device.size() < 84 + 50 * qint64(count)) {
        qCDebug(lcTrelView) << "support attachment not legal!";
        return out;
    }
    qCDebug(lcTrelView) << "support attachment file is legal!";
    while (device.bytesAvailable() >= 50) {
        in.skipRawData(12);
        for (int k = 0; k < 3; ++k) {
            float x = 0, y = 0, z = 0;
            in >> x >> y >> z;
            out.append(QVector3D(x, y, z) * 0.3f);
        }
        in.skipRawData(2);
    }
    return out;
}

// The shaft is 0.2 wide and runs from z = 0 to 0.7; the head is 0.4 wide at its base and ends at z
// = 1. Six quads and four head triangles make 36 + 12 = 48 vertices.
QList<QVector3D> TrelPointIndicator::arrow()
{
    QList<QVector3D> v;
    // Splits a quad into a-b-c and a-c-d; corners must run counterclockwise seen from outside, so
    // that all faces wind alike.
    const auto quad = [&v](const QVector3D &a, const QVector3D &b, const QVector3D &c,
                           const QVector3D &d) { v << a << b << c << a << c << d; };
    const float s = 0.1f, top = 0.7f;
    const QVector3D b0(-s, -s, 0), b1(s, -s, 0), b2(s, s, 0), b3(-s, s, 0);
    const QVector3D t0(-s, -s, top), t1(s, -s, top), t2(s, s, top), t3(-s, s, top);
    quad(b0, b3, b2, b1); // bottom, facing down
    quad(t0, t1, t2, t3);
    quad(b0, b1, t1, t0);
    quad(b1, b2, t2, t1);
    quad(b2, b3, t3, t2);
    quad(b3, b0, t0, t3);
    const float h = 0.2f;
    const QVector3D p0(-h, -h, top), p1(h, -h, top), p2(h, h, top), p3(-h, h, top), tip(0, 0, 1.0f);
    v << p0 << p1 << tip << p1 << p2 << tip << p2 << p3 << tip << p3 << p0 << tip;
    return v;
}

void TrelPointIndicator::draw(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!m_visible || !program || !context)
        return;
    if (m_rebuild) {
        // m_rebuild is cleared only after a successful upload, so a failed one is repeated at the
        // next draw.
        if (!TrelDrawableBuffers::upload(m_vertexBuffer, m_vertices.constData(),
                                         int(m_vertices.size() * sizeof(QVector3D))))
            return;
        m_rebuild = false;
    }
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", m_vertexBuffer, 3, enabled);
    context->functions()->glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_vertices.size()));
    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}

TrelVertexVisitor::TrelVertexVisitor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

void TrelVertexVisitor::apply(TrelModelInstance &instance)
{
    TrelNodeVistor::apply(instance);
}

void TrelVertexVisitor::apply(TrelModelData &modelData)
{
    // A mesh without vertices has no sequence to update.
    if (modelData.getVertexArray() && !modelData.getVertexArray()->isEmpty())
        modelData.updateVertexSequence();
}
