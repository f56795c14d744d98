/*
 * Supplies the triangle meshes that support pieces are drawn from. Touch point, joint, body and
 * foot meshes are read from STL resources on first request and then handed out as the same shared
 * object, so a change to one would show in every piece using it. The head is computed on each call
 * from its two centres and radii, into a mesh that must be handed over beforehand. Generated
 * shapes, the balls and the head, are first collected as loose triangles in a Soup and then passed
 * to TrelSupportData::finishMesh.
 */
#include "support/TrelSupportBuilders.h"

#include "support/TrelSupportData.h"

#include <QDebug>
#include <QtMath>

#include <cmath>

namespace {

// Never returns null: a failed read is only logged and the mesh object is returned all the same.
// Callers that store the result in a static therefore keep that outcome for the whole process,
// with no second attempt at reading.
QSharedPointer<TrelSupportData> loadResourceMesh(const QString &path, const QString &name = {})
{
    auto mesh = QSharedPointer<TrelSupportData>::create();
    if (!name.isEmpty())
        mesh->setName(name);
    const TrelOutcome read = TrelSupportData::readStl(*mesh, path);
    if (!read)
        qWarning().noquote() << "support mesh left empty:" << read.message;
    return mesh;
}

// A triangle soup: three new vertices and the next three indices per triangle.
class Soup
{
public:
    void add(const QVector3D &a, const QVector3D &b, const QVector3D &c)
    {
        for (const QVector3D &p : {a, b, c}) {
            m_vertices.append(p);
            // The index list grows in step with the vertex list, so its size before the append is
            // the index of the vertex just added. The second triangle, for example, gets 3, 4 and
            // 5.
            m_indices.append(unsigned(m_indices.size()));
        }
    }

    // Moves both lists into the mesh, so a Soup serves for one mesh and is not to be added to
    // afterwards.
    void finish(TrelSupportData &mesh)
    {
        TrelSupportData::finishMesh(
            mesh, QSharedPointer<QList<QVector3D>>::create(std::move(m_vertices)),
            QSharedPointer<QList<unsigned int>>::create(std::move(m_indices)));
    }

private:
    QList<QVector3D> m_vertices;
    QList<unsigned int> m_indices;
};

// Rings from the top down at polar angles i * polarStepDeg (i = 1 .. rings), points at
// azimuths m * (360 / points), the first on +x; then the two poles.
QSharedPointer<TrelSupportData> makeBall(float radius, int rings, int points, double polarStepDeg)
{
    // At least one ring is needed, because the caps read the first and last ring. The poles are
    // not rings, so the spacing is even only if (rings + 1) * polarStepDeg is 180.
    QList<QList<QVector3D>> ring(rings);
    for (int i = 0; i < rings; ++i) {
        const double phi = qDegreesToRadians(polarStepDeg * (i + 1));
        for (int m = 0; m < points; ++m) {
            const double theta = 2.0 * M_PI * m / points;
            ring[i].append(QVector3D(float(radius * std::sin(phi) * std::cos(theta)),
                                     float(radius * std::sin(phi) * std::sin(theta)),
                                     float(radius * std::cos(phi))));
        }
    }
    const QVector3D north(0.0f, 0.0f, radius);
    const QVector3D south(0.0f, 0.0f, -radius);
    Soup soup;
    // Corners run counter-clockwise seen from outside, here and in the bands and lower cap below,
    // so all faces point outwards. The modulo closes the ring: the last point pairs with point 0.
    for (int m = 0; m < points; ++m)
        soup.add(north, ring[0][m], ring[0][(m + 1) % points]);
    // Each quad between an upper ring a and the next lower ring b is split along the diagonal from
    // b[n] to a[m]. With a single ring this loop does nothing and the two caps meet.
    for (int i = 0; i + 1 < rings; ++i) {
        const QList<QVector3D> &a = ring[i];
        const QList<QVector3D> &b = ring[i + 1];
        for (int m = 0; m < points; ++m) {
            const int n = (m + 1) % points;
            soup.add(b[m], b[n], a[m]);
            soup.add(b[n], a[n], a[m]);
        }
    }
    const QList<QVector3D> &last = ring.last();
    // The two ring points are swapped compared with the upper cap, since this cap is seen from
    // below.
    for (int m = 0; m < points; ++m)
        soup.add(south, last[(m + 1) % points], last[m]);

    auto mesh = QSharedPointer<TrelSupportData>::create();
    soup.finish(*mesh);
    return mesh;
}

} // namespace

void TrelSupportBuilder::setSupportData(QSharedPointer<TrelSupportData>) {}

QSharedPointer<TrelSupportData> TrelDirector::StartMakeSupport(TrelSupportParam::SupportShape shape)
{
    return m_builder ? m_builder->FormSupportData(shape) : QSharedPointer<TrelSupportData>();
}

// The caches below are function-local statics: their initialisation runs exactly once,
// and a second thread asking at the same moment waits for it.

QSharedPointer<TrelSupportData>
TrelSupportTouchPointBuilder::FormSupportData(TrelSupportParam::SupportShape)
{
    // The lambda runs on the first call only; the temporary builder in it is needed just to reach
    // fromSTL.
    static const QSharedPointer<TrelSupportData> cache = [] {
        QSharedPointer<TrelSupportData> mesh;
        TrelSupportTouchPointBuilder().fromSTL(mesh);
        return mesh;
    }();
    return cache;
}

// Points data at a newly read mesh and leaves the cached one alone. A mesh that data held before
// is let go, not overwritten.
void TrelSupportTouchPointBuilder::fromSTL(QSharedPointer<TrelSupportData> &data)
{
    data = loadResourceMesh(TrelSupportMeshResources::touch);
}

void TrelSupportTouchPointBuilder::formBall(QSharedPointer<TrelSupportData> &data)
{
    // Seven rings at 22.5 degree steps lie from 22.5 to 157.5, one step short of each pole.
    data = makeBall(1.0f, 7, 8, 22.5);
}

QSharedPointer<TrelSupportData>
TrelSupportJointBuilder::FormSupportData(TrelSupportParam::SupportShape)
{
    static const QSharedPointer<TrelSupportData> cache = [] {
        QSharedPointer<TrelSupportData> mesh;
        TrelSupportJointBuilder().fromSTL(mesh);
        return mesh;
    }();
    return cache;
}

void TrelSupportJointBuilder::fromSTL(QSharedPointer<TrelSupportData> &data)
{
    data = loadResourceMesh(TrelSupportMeshResources::joint);
}

void TrelSupportJointBuilder::formBall(QSharedPointer<TrelSupportData> &data)
{
    // Nine rings at 18 degree steps lie from 18 to 162, again one step short of each pole.
    data = makeBall(1.05f, 9, 10, 18.0);
}

QSharedPointer<TrelSupportData>
TrelSupportBodyBuilder::FormSupportData(TrelSupportParam::SupportShape shape)
{
    // Each static is filled when its own branch is first reached, so a shape nobody asks for costs
    // no file read.
    if (shape == TrelSupportParam::SHAPE_OCTAGON) {
        static const QSharedPointer<TrelSupportData> octagon
            = loadResourceMesh(TrelSupportMeshResources::bodyOctagon);
        return octagon;
    }
    static const QSharedPointer<TrelSupportData> plus
        = loadResourceMesh(TrelSupportMeshResources::body);
    return plus;
}

QSharedPointer<TrelSupportData>
TrelSupportFootBuilder::FormSupportData(TrelSupportParam::SupportShape shape)
{
    switch (shape) {
    case TrelSupportParam::SHAPE_IN_BASE: {
        static const QSharedPointer<TrelSupportData> inBase
            = loadResourceMesh(TrelSupportMeshResources::bodyOctagon);
        return inBase;
    }
    case TrelSupportParam::SHAPE_OCTAGON: {
        static const QSharedPointer<TrelSupportData> octagon
            = loadResourceMesh(TrelSupportMeshResources::footOctagon);
        return octagon;
    }
    case TrelSupportParam::SHAPE_PLUS: {
        static const QSharedPointer<TrelSupportData> plus
            = loadResourceMesh(TrelSupportMeshResources::foot, QStringLiteral("Foot"));
        return plus;
    }
    default: {
        static const QSharedPointer<TrelSupportData> other
            = loadResourceMesh(TrelSupportMeshResources::footOctagon);
        return other;
    }
    }
}

void TrelSupportHeadBuilder::setSupportData(QSharedPointer<TrelSupportData> data)
{
    m_supportData = std::move(data);
}

QSharedPointer<TrelSupportData>
TrelSupportHeadBuilder::FormSupportData(TrelSupportParam::SupportShape)
{
    if (!m_supportData)
        return {};
    // Only the distance between the centres enters the mesh; tilt and position must come from the
    // piece's placement. Centres (0, 0, 10) and (0, 4, 7) differ by 0, -4 and 3, so the length is
    // 5 and the caps lie at z = 2.5 and -2.5.
    const double dx = double(m_upCenter.x()) - double(m_downCenter.x());
    const double dy = double(m_upCenter.y()) - double(m_downCenter.y());
    const double dz = double(m_upCenter.z()) - double(m_downCenter.z());
    const float length = float(std::sqrt(dx * dx + dy * dy + dz * dz));
    const float h = length / 2.0f;
    QVector3D up[8];
    QVector3D down[8];
    for (int k = 0; k < 8; ++k) {
        // Starting at 22.5 degrees turns flat sides, not corners, towards the X and Y axes. The
        // radius reaches to the corners, so the flats lie at about 0.924 of it.
        const double a = qDegreesToRadians(22.5 + 45.0 * k);
        const float c = float(std::cos(a));
        const float s = float(std::sin(a));
        up[k] = QVector3D(m_upRadius * c, m_upRadius * s, h);
        down[k] = QVector3D(m_downRadius * c, m_downRadius * s, -h);
    }
    Soup soup;
    for (int k = 0; k < 8; ++k)
        soup.add(QVector3D(0.0f, 0.0f, h), up[k], up[(k + 1) % 8]);
    for (int k = 0; k < 8; ++k)
        soup.add(QVector3D(0.0f, 0.0f, -h), down[(k + 1) % 8], down[k]);
    // Two triangles per side, 16 in all, which with the 8 of each cap makes 32.
    for (int k = 0; k < 8; ++k) {
        const int n = (k + 1) % 8;
        soup.add(down[k], down[n], up[k]);
        soup.add(down[n], up[n], up[k]);
    }
    // Fills the caller's own mesh and returns that same object, so a second call on this builder
    // writes to it again.
    soup.finish(*m_supportData);
    return m_supportData;
}
