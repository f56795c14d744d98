#pragma once

#include "support/TrelSupportFace.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QPointF>
#include <QRect>
#include <QSharedPointer>
#include <QVector3D>

class TrelHangLine;

// Overhangs described by points, the edges that leave them and the faces along those edges,
// and a per-image record of valid sample points. Nothing in the generation uses these.
//
// Ownership: a point holds its lines and a line its point, both by shared pointer, so the
// two keep each other alive; clearLines() breaks the cycle.
class TrelHangPoint
{
public:
    explicit TrelHangPoint(const QVector3D &point = QVector3D());
    // Copies the point only; the copy starts without lines.
    TrelHangPoint(const TrelHangPoint &other);
    TrelHangPoint &operator=(const TrelHangPoint &) = delete;

    QVector3D point() const { return m_point; }
    const QList<QSharedPointer<TrelHangLine>> &hangLines() const { return m_hangLines; }
    void clearLines() { m_hangLines.clear(); }

    // Attaches face to the stored line equal to line (or to line, appended); a line whose
    // two faces turn out coplanar is dropped.
    void addHangLineAndAttachFace(const QSharedPointer<TrelHangLine> &line,
                                  const QSharedPointer<TrelSupportSpace::Face> &face);
    // The distinct attached faces look downward on the whole.
    bool isEffective() const;
    static bool isEffective(const QList<QSharedPointer<TrelSupportSpace::Face>> &faces);
    QList<QVector3D> HangLinePointAndNearestPoint(float spacing, float angle) const;
    // Other ends of the lines level with the point (within 1e-6).
    QList<QVector3D> findHorizontalPoint() const;
    // Sum of the normals of every attached face of every line.
    QVector3D pointNormal() const;

    // Points within 1e-6 on every axis.
    bool operator==(const TrelHangPoint &other) const;

private:
    QList<QSharedPointer<TrelHangLine>> m_hangLines;
    QVector3D m_point;
};

class TrelHangLine
{
public:
    TrelHangLine(const QSharedPointer<TrelHangPoint> &hangPoint, const QVector3D &anotherPoint);
    // Copies point and other end; the copy starts without faces.
    TrelHangLine(const TrelHangLine &other);
    // Replaces point and other end, keeps this line's faces.
    TrelHangLine &operator=(const TrelHangLine &other);

    QSharedPointer<TrelHangPoint> hangPoint() const { return m_hangPoint; }
    QVector3D anotherPoint() const { return m_anotherPoint; }
    QList<QSharedPointer<TrelSupportSpace::Face>> attachFaces() const { return m_attachFaces; }
    void setAttachFaces(const QList<QSharedPointer<TrelSupportSpace::Face>> &faces)
    {
        m_attachFaces = faces;
    }
    void addAttachFace(const QSharedPointer<TrelSupportSpace::Face> &face)
    {
        m_attachFaces.append(face);
    }

    // Exactly two faces whose normals differ: a crease.
    bool isEffective() const;
    // Exactly two points that differ.
    static bool isEffective(const QList<QVector3D> &points);
    // Points at multiples of spacing from the hang point towards the other end; none for a
    // line shorter than spacing or closer than angle (radians) to the upward vertical.
    QList<QVector3D> supportPoints(float spacing, float angle) const;

    // Equal other ends; the hang points are not compared.
    bool operator==(const TrelHangLine &other) const;

private:
    QSharedPointer<TrelHangPoint> m_hangPoint;
    QList<QSharedPointer<TrelSupportSpace::Face>> m_attachFaces;
    QVector3D m_anotherPoint;
};

namespace TrelSupportSpace {

// First element of list equal to item: item is made to refer to it and index is its
// position; -1 and false when there is none.
template<class T>
bool contain(const QList<QSharedPointer<T>> &list, QSharedPointer<T> &item, int &index)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list[i] && item && *list[i] == *item) {
            item = list[i];
            index = i;
            return true;
        }
    }
    index = -1;
    return false;
}

} // namespace TrelSupportSpace

// Valid sample points of one image rectangle.
class TrelEffectiveRect
{
public:
    TrelEffectiveRect() = default;

    QRect rect() const { return m_rect; }
    void setRect(const QRect &rect) { m_rect = rect; }
    QPointF center() const { return m_center; }
    void setCenter(const QPointF &center) { m_center = center; }

    void addEffectivePoint(long key, const QVector3D &point);
    QMap<long, QList<QVector3D>> &effectivePoints() { return m_effectivePoints; }
    // The key's normal is set only when the point was new under the key.
    void addEffectiveReal3DPoint(long key, const QVector3D &point, const QVector3D &normal);
    QMap<long, QList<QVector3D>> &effectiveReal3DPoints() { return m_effectiveReal3DPoints; }
    QMap<long, QVector3D> getFaceIndexToNormals() const { return m_faceIndexToNormals; }

    void addImage(const QImage &image);
    bool validImage() const { return !m_images.isEmpty(); }
    // No stored image equals image.
    bool EffectiveImagePixel(const QImage &image) const;

    // No world point of any key within 0.8 r of point; the key is not used.
    bool EffectiveRealPoint(long key, const QVector3D &point, float radius) const;
    // The same; the near points are appended to nearPoints.
    bool EffectiveRealPoint(long key, const QVector3D &point, float radius,
                            QList<QVector3D> &nearPoints) const;

    // Keeps only the lowest of points closer than 2 r; points facing less than half
    // downward are not taken. The image point, the two values, the matrices and the
    // rectangle are not used.
    void addOtherValid3DPoint(const QVector3D &point, const QPointF &imagePoint, float radius,
                              float value1, float value2, const QMatrix4x4 &matrix1,
                              const QMatrix4x4 &matrix2, const QRect &rect,
                              const QVector3D &normal);
    QList<QVector3D> OtherValid3DPoint() const { return m_otherValid3DPoints; }
    // The stored point's normal, normalised; (0, 0, -1) for a point not stored.
    QVector3D getPointNormal(const QVector3D &point) const;

private:
    QRect m_rect;
    QPointF m_center;
    QList<QImage> m_images;
    QMap<long, QList<QVector3D>> m_effectivePoints;
    QMap<long, QList<QVector3D>> m_effectiveReal3DPoints;
    QMap<long, QVector3D> m_faceIndexToNormals;
    QList<QVector3D> m_otherValid3DPoints;
    QList<QVector3D> m_otherValidNormals;
};
