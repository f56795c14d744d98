#pragma once

#include "support/TrelSupportInstance.h"
#include "support/TrelSupportParam.h"

#include <QList>
#include <QVector3D>

// The piece kinds. Each is complete after construction: mesh attached and placed. Setters
// that "only store" change nothing on screen until the placement operation is called.

// A ball of radius about 1 (shared mesh), scaled by the radius, at the centre: the
// touch point and the joint.
class TrelSupportBall : public TrelSupportInstance
{
public:
    QVector3D getCenter() const { return getPosition(); }
    void setCenter(const QVector3D &center) { setPosition(center); }
    float getRadius() const { return m_radius; }
    // Stores the radius and scales the ball by it.
    void setRadius(float radius);

protected:
    TrelSupportBall(const QSharedPointer<TrelSupportData> &mesh, const QVector3D &center,
                    float radius);
    ~TrelSupportBall() override;

private:
    float m_radius = 0.0f;
};

class TrelTouchSupportInstance : public TrelSupportBall
{
public:
    TrelTouchSupportInstance(const QVector3D &center, float radius);
    ~TrelTouchSupportInstance() override;
    void accept(TrelNodeVistor &visitor) override;
};

class TrelSupportJoint : public TrelSupportBall
{
public:
    TrelSupportJoint(const QVector3D &center, float radius);
    ~TrelSupportJoint() override;
    void accept(TrelNodeVistor &visitor) override;
};

// A tapered head with a mesh of its own, from the start (touch) end to the end (joint) end.
class TrelSupportHead : public TrelSupportInstance
{
public:
    TrelSupportHead(const QVector3D &startCenter, const QVector3D &endCenter, float startRadius,
                    float endRadius);
    ~TrelSupportHead() override;
    void accept(TrelNodeVistor &visitor) override;

    QVector3D getStartCenter() const { return m_startCenter; }
    void setStartCenter(const QVector3D &center) { m_startCenter = center; }
    QVector3D getEndCenter() const { return m_endCenter; }
    void setEndCenter(const QVector3D &center) { m_endCenter = center; }
    float getStartRadius() const { return m_startRadius; }
    void setStartRadius(float radius) { m_startRadius = radius; }
    float getEndRadius() const { return m_endRadius; }
    void setEndRadius(float radius) { m_endRadius = radius; }

    // Turns the mesh's +Z onto start - end and puts its centre at the midpoint.
    void calculateMatrix();
    QSharedPointer<TrelSupportData> getData() const { return m_data; }
    // Replaces the mesh child, then calculateMatrix().
    void setData(QSharedPointer<TrelSupportData> data);

private:
    QVector3D m_startCenter;
    QVector3D m_endCenter;
    float m_startRadius = 0.0f;
    float m_endRadius = 0.0f;
    QSharedPointer<TrelSupportData> m_data;
};

// A body or a connection: the unit prism of the shape stretched from end to start.
class TrelSupportBody : public TrelSupportInstance
{
public:
    TrelSupportBody(TrelSupportParam::SupportShape shape, const QVector3D &startPoint,
                    const QVector3D &endPoint, float radius);
    ~TrelSupportBody() override;
    void accept(TrelNodeVistor &visitor) override;

    QVector3D startPoint() const { return m_startPoint; }
    void setStartPoint(const QVector3D &point) { m_startPoint = point; }
    QVector3D endPoint() const { return m_endPoint; }
    void setEndPoint(const QVector3D &point) { m_endPoint = point; }
    float radius() const { return m_width * 0.5f; }
    void setRadius(float radius) { m_width = radius * 2.0f; }
    TrelSupportParam::SupportShape shape() const { return m_shape; }
    void setShape(TrelSupportParam::SupportShape shape) { m_shape = shape; }

    // Scale (w, w, L), +Z turned onto start - end, centred at the midpoint. A body of zero
    // length keeps the identity attitude and has no height.
    void calcMatrix();

private:
    QVector3D m_startPoint;
    QVector3D m_endPoint;
    float m_width = 0.0f;
    TrelSupportParam::SupportShape m_shape;
};

// A vertical foot: the unit foot of the shape stretched from end to start, never turned.
class TrelSupportFoot : public TrelSupportInstance
{
public:
    TrelSupportFoot(TrelSupportParam::SupportShape shape, const QVector3D &startPoint,
                    const QVector3D &endPoint, float radius);
    ~TrelSupportFoot() override;
    void accept(TrelNodeVistor &visitor) override;

    QVector3D startPoint() const { return m_startPoint; }
    void setStartPoint(const QVector3D &point) { m_startPoint = point; }
    QVector3D endPoint() const { return m_endPoint; }
    void setEndPoint(const QVector3D &point) { m_endPoint = point; }
    float radius() const { return m_width * 0.5f; }
    void setRadius(float radius) { m_width = radius * 2.0f; }
    TrelSupportParam::SupportShape shape() const { return m_shape; }
    void setShape(TrelSupportParam::SupportShape shape) { m_shape = shape; }

    void calcMatrix();
    QSharedPointer<TrelSupportData> getData() const { return m_data; }
    // Moves start and end horizontally onto the current position, replaces the mesh child
    // and calcMatrix().
    void setData(QSharedPointer<TrelSupportData> data);

private:
    QVector3D m_startPoint;
    QVector3D m_endPoint;
    float m_width = 0.0f;
    QSharedPointer<TrelSupportData> m_data;
    TrelSupportParam::SupportShape m_shape;
};

// The base plate under a model's feet, with a mesh of its own.
class TrelSupportBase : public TrelSupportInstance
{
public:
    TrelSupportBase(const QList<QVector3D> &points, const QVector3D &center,
                    TrelSupportParam::BaseStyle baseStyle, float thickness, float radius);
    ~TrelSupportBase() override;
    void accept(TrelNodeVistor &visitor) override;

    QList<QVector3D> getPoints() const { return m_points; }
    void setPoints(const QList<QVector3D> &points) { m_points = points; }
    QVector3D getCenter() const { return m_center; }
    TrelSupportParam::BaseStyle getBaseType() const { return m_baseType; }
    void setBaseType(TrelSupportParam::BaseStyle type) { m_baseType = type; }
    float getThickness() const { return m_thickness; }
    void setThickness(float thickness) { m_thickness = thickness; }
    float getRadius() const { return m_radius; }
    void setRadius(float radius) { m_radius = radius; }

    // Centre = centre of the points' box; position (cx, cy, thickness * 0.5) for the plate
    // styles 2, 3 and 4, (cx, cy, thickness * 0.7) otherwise. Without points the centre
    // stays as it was (the one given at construction).
    void calculateMatrix();
    QSharedPointer<TrelSupportData> getData() const { return m_data; }
    void setData(QSharedPointer<TrelSupportData> data);

private:
    QSharedPointer<TrelSupportData> m_data;
    QList<QVector3D> m_points;
    QVector3D m_center;
    TrelSupportParam::BaseStyle m_baseType;
    float m_thickness = 0.0f;
    float m_radius = 0.0f;
};
