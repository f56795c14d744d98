/*
 * Describes points of a mesh with the lines leaving them, decides which of these count as
 * overhanging, and filters points that repeat or crowd each other. A TrelHangPoint gathers lines,
 * each with a far end and attached faces; addHangLineAndAttachFace() fills both levels, and the
 * queries on the point then walk its lines and their faces. TrelEffectiveRect works apart from
 * these two, as a record of the points and images already accepted.
 */
#include "support/TrelHangPointModel.h"

#include <cmath>

namespace {

// The tolerance is absolute and per axis, so two normals of the same direction but different
// length count as different.
bool differ(const QVector3D &a, const QVector3D &b)
{
    const QVector3D d = a - b;
    return std::fabs(d.x()) > 1e-6f || std::fabs(d.y()) > 1e-6f || std::fabs(d.z()) > 1e-6f;
}

} // namespace

TrelHangPoint::TrelHangPoint(const QVector3D &point)
    : m_point(point)
{}

// Takes over the position only; the copy starts without lines.
TrelHangPoint::TrelHangPoint(const TrelHangPoint &other)
    : m_point(other.m_point)
{}

void TrelHangPoint::addHangLineAndAttachFace(const QSharedPointer<TrelHangLine> &line,
                                             const QSharedPointer<TrelSupportSpace::Face> &face)
{
    QSharedPointer<TrelHangLine> stored = line;
    int index = -1;
    if (!TrelSupportSpace::contain(m_hangLines, stored, index))
        m_hangLines.append(stored);
    stored->addAttachFace(face);
    // The second face settles the line: with equal normals the surface runs flat across it, so it
    // is no edge and is dropped. With a single face it stays, waiting for the other.
    if (stored->attachFaces().size() == 2 && !stored->isEffective())
        m_hangLines.removeOne(stored);
}

// Counts a face once even when two lines share it, and uses unit normals so that face size has no
// weight. Normal z values of -0.9, -0.3 and 0.5 sum to -0.7, which is effective; without faces the
// sum is 0, which is not.
bool TrelHangPoint::isEffective() const
{
    QList<QSharedPointer<TrelSupportSpace::Face>> faces;
    for (const QSharedPointer<TrelHangLine> &line : m_hangLines) {
        for (QSharedPointer<TrelSupportSpace::Face> face : line->attachFaces()) {
            int index = -1;
            if (face && !TrelSupportSpace::contain(faces, face, index))
                faces.append(face);
        }
    }
    float sum = 0.0f;
    for (const QSharedPointer<TrelSupportSpace::Face> &face : faces)
        sum += face->normal.normalized().z();
    return sum < 0.0f;
}

// Here one face pointing down is enough, while the overload without arguments balances up against
// down: z values of -0.1 and 0.9 give true here and false there.
bool TrelHangPoint::isEffective(const QList<QSharedPointer<TrelSupportSpace::Face>> &faces)
{
    for (const QSharedPointer<TrelSupportSpace::Face> &face : faces) {
        if (face && face->normal.z() < 0.0f)
            return true;
    }
    return false;
}

QList<QVector3D> TrelHangPoint::HangLinePointAndNearestPoint(float spacing, float angle) const
{
    QList<QVector3D> points;
    for (const QSharedPointer<TrelHangLine> &line : m_hangLines)
        points += line->supportPoints(spacing, angle);
    return points;
}

QList<QVector3D> TrelHangPoint::findHorizontalPoint() const
{
    QList<QVector3D> points;
    for (const QSharedPointer<TrelHangLine> &line : m_hangLines) {
        if (std::fabs(line->anotherPoint().z() - m_point.z()) < 1e-6f)
            points.append(line->anotherPoint());
    }
    return points;
}

// The sum is not normalised, and a face attached to two of the lines is added twice. Without faces
// it is the zero vector.
QVector3D TrelHangPoint::pointNormal() const
{
    QVector3D sum;
    for (const QSharedPointer<TrelHangLine> &line : m_hangLines) {
        for (const QSharedPointer<TrelSupportSpace::Face> &face : line->attachFaces()) {
            if (face)
                sum += face->normal;
        }
    }
    return sum;
}

bool TrelHangPoint::operator==(const TrelHangPoint &other) const
{
    return !differ(m_point, other.m_point);
}

TrelHangLine::TrelHangLine(const QSharedPointer<TrelHangPoint> &hangPoint,
                           const QVector3D &anotherPoint)
    : m_hangPoint(hangPoint)
    , m_anotherPoint(anotherPoint)
{}

// The attached faces stay behind, so a copied line is not effective until it is given two faces of
// its own.
TrelHangLine::TrelHangLine(const TrelHangLine &other)
    : m_hangPoint(other.m_hangPoint)
    , m_anotherPoint(other.m_anotherPoint)
{}

TrelHangLine &TrelHangLine::operator=(const TrelHangLine &other)
{
    m_hangPoint = other.m_hangPoint;
    m_anotherPoint = other.m_anotherPoint;
    return *this;
}

bool TrelHangLine::isEffective() const
{
    return m_attachFaces.size() == 2 && m_attachFaces[0] && m_attachFaces[1]
           && differ(m_attachFaces[0]->normal, m_attachFaces[1]->normal);
}

bool TrelHangLine::isEffective(const QList<QVector3D> &points)
{
    return points.size() == 2 && differ(points[0], points[1]);
}

QList<QVector3D> TrelHangLine::supportPoints(float spacing, float angle) const
{
    QList<QVector3D> points;
    if (!m_hangPoint || !(spacing > 0.0f) || !std::isfinite(spacing))
        return points;
    const QVector3D p = m_hangPoint->point();
    const QVector3D d = m_anotherPoint - p;
    const float length = d.length();
    // Past this test length is at least spacing and so above zero, which the divisions below need;
    // a NaN length also ends here.
    if (!(length >= spacing))
        return points;
    // The quotient is the cosine between the line and straight up, so lines closer to vertical
    // than angle (in radians) are left out. With angle 0.5 the limit is about 0.88, and a line
    // rising 0.9 of its length gets no points. Falling lines pass for angles below a quarter turn.
    if (d.z() / length > std::cos(angle))
        return points;
    const int n = int(length / spacing);
    // Starts at 1, so the hang point itself is not returned. Length 10 with spacing 3 gives points
    // at 3, 6 and 9.
    for (int i = 1; i <= n; ++i) {
        const QVector3D q = p + (float(i) * spacing / length) * d;
        // When length is a multiple of spacing the last point falls on the far end, and rounding
        // may carry it just beyond.
        if (q.distanceToPoint(p) > length)
            break;
        points.append(q);
    }
    return points;
}

// Ignores the hang point, so this tells lines apart only among those of one point.
bool TrelHangLine::operator==(const TrelHangLine &other) const
{
    return m_anotherPoint == other.m_anotherPoint;
}

void TrelEffectiveRect::addEffectivePoint(long key, const QVector3D &point)
{
    QList<QVector3D> &points = m_effectivePoints[key];
    if (!points.contains(point))
        points.append(point);
}

void TrelEffectiveRect::addEffectiveReal3DPoint(long key, const QVector3D &point,
                                                const QVector3D &normal)
{
    QList<QVector3D> &points = m_effectiveReal3DPoints[key];
    if (points.contains(point))
        return;
    points.append(point);
    // One normal is kept per key: that of the point added last, as a repeated point returns
    // earlier.
    m_faceIndexToNormals[key] = normal;
}

void TrelEffectiveRect::addImage(const QImage &image)
{
    if (!m_images.contains(image))
        m_images.append(image);
}

// True means the image has not been added yet.
bool TrelEffectiveRect::EffectiveImagePixel(const QImage &image) const
{
    return !m_images.contains(image);
}

bool TrelEffectiveRect::EffectiveRealPoint(long key, const QVector3D &point, float radius) const
{
    QList<QVector3D> nearPoints;
    return EffectiveRealPoint(key, point, radius, nearPoints);
}

// The key plays no part: stored points under all keys are compared. Hits are appended to
// nearPoints and the result is whether it is empty, so pass an empty list. With radius 1, a stored
// point 0.7 away blocks the new one and one 0.8 away does not.
bool TrelEffectiveRect::EffectiveRealPoint(long, const QVector3D &point, float radius,
                                           QList<QVector3D> &nearPoints) const
{
    if (m_effectiveReal3DPoints.isEmpty())
        return true;
    for (const QList<QVector3D> &points : m_effectiveReal3DPoints) {
        for (const QVector3D &q : points) {
            if (q.distanceToPoint(point) < 0.8f * radius)
                nearPoints.append(q);
        }
    }
    return nearPoints.isEmpty();
}

void TrelEffectiveRect::addOtherValid3DPoint(const QVector3D &point, const QPointF &, float radius,
                                             float, float, const QMatrix4x4 &, const QMatrix4x4 &,
                                             const QRect &, const QVector3D &normal)
{
    if (m_otherValid3DPoints.contains(point))
        return;
    // For a unit normal this keeps faces within 60 degrees of straight down.
    if (-normal.z() < 0.5f)
        return;
    QList<int> higher;
    for (int i = 0; i < m_otherValid3DPoints.size(); ++i) {
        const QVector3D &q = m_otherValid3DPoints[i];
        if (q.distanceToPoint(point) >= 2.0f * radius)
            continue;
        // Among points closer than two radii the lowest stays, and on equal height the stored one.
        // Removal waits until the loop is done, so returning here leaves both lists untouched.
        if (!(q.z() > point.z()))
            return;
        higher.append(i);
    }
    // Back to front, so the remaining indices stay valid; both lists shrink together because
    // getPointNormal() pairs them by index.
    for (int k = higher.size() - 1; k >= 0; --k) {
        m_otherValid3DPoints.removeAt(higher[k]);
        m_otherValidNormals.removeAt(higher[k]);
    }
    m_otherValid3DPoints.append(point);
    m_otherValidNormals.append(normal);
}

// The point must match a kept one exactly; for any other the answer is straight down.
QVector3D TrelEffectiveRect::getPointNormal(const QVector3D &point) const
{
    const qsizetype i = m_otherValid3DPoints.indexOf(point);
    if (i < 0)
        return QVector3D(0.0f, 0.0f, -1.0f);
    return m_otherValidNormals[i].normalized();
}
