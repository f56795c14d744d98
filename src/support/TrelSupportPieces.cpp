/*
 * Gives each support piece its mesh and its place in the scene. A constructor runs a builder
 * through a director, attaches the resulting mesh as the child and then sets the position and,
 * depending on the kind, the attitude and scale. Balls, bodies and feet use meshes that get their
 * size from the scale, while the meshes of heads and bases are built to size and not scaled here.
 * So a body or foot with new ends or width needs only calcMatrix(), but a head or base of another
 * size needs a new mesh through setData().
 */
#include "support/TrelSupportPieces.h"

#include "scenegraph/TrelNodeVistor.h"
#include "support/TrelSupportBaseBuilder.h"
#include "support/TrelSupportBuilders.h"
#include "support/TrelSupportData.h"

#include <limits>

namespace {

// The Builder type alone decides which ball comes out, as the shape is fixed. Unlike the head and
// the base, no new data object is handed to the builder.
template<class Builder>
QSharedPointer<TrelSupportData> ballMesh()
{
    Builder builder;
    TrelDirector director(&builder);
    return director.StartMakeSupport(TrelSupportParam::SHAPE_PLUS);
}

} // namespace

// Balls

TrelSupportBall::TrelSupportBall(const QSharedPointer<TrelSupportData> &mesh,
                                 const QVector3D &center, float radius)
    : m_radius(radius)
{
    setMeshChild(mesh);
    setPosition(center);
    setRadius(radius);
}

TrelSupportBall::~TrelSupportBall() = default;

// The mesh has a radius of about 1, so the radius itself is the scale: 0.4 gives a ball of about
// 0.4. The same factor on all three axes keeps it round.
void TrelSupportBall::setRadius(float radius)
{
    m_radius = radius;
    setScale(QVector3D(radius, radius, radius));
}

// Touch point

TrelTouchSupportInstance::TrelTouchSupportInstance(const QVector3D &center, float radius)
    : TrelSupportBall(ballMesh<TrelSupportTouchPointBuilder>(), center, radius)
{}

TrelTouchSupportInstance::~TrelTouchSupportInstance() = default;

void TrelTouchSupportInstance::accept(TrelNodeVistor &visitor)
{
    // The types run from this class to its more general bases and leave out TrelSupportBall.
    visitor.visit<TrelTouchSupportInstance, TrelSupportInstance, TrelTransform>(*this);
}

// Joint

TrelSupportJoint::TrelSupportJoint(const QVector3D &center, float radius)
    : TrelSupportBall(ballMesh<TrelSupportJointBuilder>(), center, radius)
{}

TrelSupportJoint::~TrelSupportJoint() = default;

void TrelSupportJoint::accept(TrelNodeVistor &visitor)
{
    visitor.visit<TrelSupportJoint, TrelSupportInstance, TrelTransform>(*this);
}

// Head

TrelSupportHead::TrelSupportHead(const QVector3D &startCenter, const QVector3D &endCenter,
                                 float startRadius, float endRadius)
    : m_startCenter(startCenter)
    , m_endCenter(endCenter)
    , m_startRadius(startRadius)
    , m_endRadius(endRadius)
{
    TrelSupportHeadBuilder builder;
    builder.setUpCenter(m_startCenter);
    builder.setDownCenter(m_endCenter);
    builder.setUpRadius(m_startRadius);
    builder.setDownRadius(m_endRadius);
    // The mesh depends on this head's own distance and radii, so it gets a data object of its own.
    builder.setSupportData(QSharedPointer<TrelSupportData>::create());
    TrelDirector director(&builder);
    m_data = director.StartMakeSupport(TrelSupportParam::SHAPE_PLUS);
    setMeshChild(m_data);
    calculateMatrix();
}

TrelSupportHead::~TrelSupportHead() = default;

void TrelSupportHead::accept(TrelNodeVistor &visitor)
{
    visitor.visit<TrelSupportHead, TrelSupportInstance, TrelTransform>(*this);
}

// With the start at (0, 0, 10) and the end at (0, 0, 6), the direction is +Z and the position (0,
// 0, 8). The length is part of the mesh, so moving an end without a new mesh turns and shifts the
// head but doesn't stretch it.
void TrelSupportHead::calculateMatrix()
{
    const QVector3D d = m_startCenter - m_endCenter;
    setAttitude(rotationOnto(d, distance(m_startCenter, m_endCenter)));
    setPosition((m_startCenter + m_endCenter) * 0.5f);
}

// Places the mesh by the ends as they stand, so new ends have to be stored before this call.
void TrelSupportHead::setData(QSharedPointer<TrelSupportData> data)
{
    m_data = std::move(data);
    setMeshChild(m_data);
    calculateMatrix();
}

// Body

TrelSupportBody::TrelSupportBody(TrelSupportParam::SupportShape shape, const QVector3D &startPoint,
                                 const QVector3D &endPoint, float radius)
    : m_startPoint(startPoint)
    , m_endPoint(endPoint)
    , m_width(radius * 2.0f)
    , m_shape(shape)
{
    // The mesh follows from the shape alone. A later setShape() stores the value but leaves this
    // mesh in place.
    TrelSupportBodyBuilder builder;
    TrelDirector director(&builder);
    setMeshChild(director.StartMakeSupport(m_shape));
    calcMatrix();
}

TrelSupportBody::~TrelSupportBody() = default;

void TrelSupportBody::accept(TrelNodeVistor &visitor)
{
    visitor.visit<TrelSupportBody, TrelSupportInstance, TrelTransform>(*this);
}

// Example: radius 0.5, start (0, 0, 10) and end (0, 0, 4) give the scale (1, 1, 6) and the
// position (0, 0, 7).
void TrelSupportBody::calcMatrix()
{
    const float length = distance(m_startPoint, m_endPoint);
    setScale(QVector3D(m_width, m_width, length));
    setAttitude(rotationOnto(m_startPoint - m_endPoint, length));
    setPosition((m_startPoint + m_endPoint) * 0.5f);
}

// Foot

TrelSupportFoot::TrelSupportFoot(TrelSupportParam::SupportShape shape, const QVector3D &startPoint,
                                 const QVector3D &endPoint, float radius)
    : m_startPoint(startPoint)
    , m_endPoint(endPoint)
    , m_width(radius * 2.0f)
    , m_shape(shape)
{
    TrelSupportFootBuilder builder;
    TrelDirector director(&builder);
    m_data = director.StartMakeSupport(m_shape);
    setMeshChild(m_data);
    calcMatrix();
}

TrelSupportFoot::~TrelSupportFoot() = default;

void TrelSupportFoot::accept(TrelNodeVistor &visitor)
{
    visitor.visit<TrelSupportFoot, TrelSupportInstance, TrelTransform>(*this);
}

// The height is the full distance between the ends, and the foot is not turned, so the ends should
// lie one above the other: an offset of (3, 0, 4) would give a foot 5 high.
void TrelSupportFoot::calcMatrix()
{
    setScale(QVector3D(m_width, m_width, distance(m_startPoint, m_endPoint)));
    setPosition((m_startPoint + m_endPoint) * 0.5f);
}

void TrelSupportFoot::setData(QSharedPointer<TrelSupportData> data)
{
    // The foot may have been dragged over the tray: its ends follow the position.
    const QVector3D position = getPosition();
    // The position has to be read before calcMatrix(), which sets it from the ends and would undo
    // the drag. Both ends keep their own z, while any x and y stored since the last placement are
    // lost.
    m_startPoint.setX(position.x());
    m_startPoint.setY(position.y());
    m_endPoint.setX(position.x());
    m_endPoint.setY(position.y());
    m_data = std::move(data);
    setMeshChild(m_data);
    calcMatrix();
}

// Base

TrelSupportBase::TrelSupportBase(const QList<QVector3D> &points, const QVector3D &center,
                                 TrelSupportParam::BaseStyle baseStyle, float thickness,
                                 float radius)
    : m_points(points)
    , m_center(center)
    , m_baseType(baseStyle)
    , m_thickness(thickness)
    , m_radius(radius)
{
    TrelSupportBaseBuilder builder;
    builder.setPoints(m_points);
    builder.setBaseType(m_baseType);
    builder.setThickness(m_thickness);
    builder.setRadius(m_radius);
    // The plate is shaped by this base's own points, so its mesh can't be shared.
    builder.setSupportData(QSharedPointer<TrelSupportData>::create());
    TrelDirector director(&builder);
    m_data = director.StartMakeSupport(TrelSupportParam::SHAPE_PLUS);
    setMeshChild(m_data);
    calculateMatrix();
}

TrelSupportBase::~TrelSupportBase() = default;

void TrelSupportBase::accept(TrelNodeVistor &visitor)
{
    visitor.visit<TrelSupportBase, TrelSupportInstance, TrelTransform>(*this);
}

void TrelSupportBase::calculateMatrix()
{
    if (!m_points.isEmpty()) {
        // The box starts inside out, so the first point sets both corners. Points (0, 0, 0), (10,
        // 0, 0) and (10, 4, 0) give the centre (5, 2, 0); being the middle of the box, it isn't
        // pulled towards the side with more points.
        QVector3D low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                      std::numeric_limits<float>::max());
        QVector3D high = -low;
        for (const QVector3D &p : std::as_const(m_points)) {
            low = QVector3D(qMin(low.x(), p.x()), qMin(low.y(), p.y()), qMin(low.z(), p.z()));
            high = QVector3D(qMax(high.x(), p.x()), qMax(high.y(), p.y()), qMax(high.z(), p.z()));
        }
        m_center = (low + high) * 0.5f;
    }
    const bool plate = m_baseType == TrelSupportParam::BASE_LINEAR
                       || m_baseType == TrelSupportParam::BASE_TRIANGULAR
                       || m_baseType == TrelSupportParam::BASE_FULL;
    // The height comes from the thickness alone: thickness 1 puts a plate at z 0.5 and other
    // styles at 0.7. The z of the points goes only into m_center.
    setPosition(QVector3D(m_center.x(), m_center.y(), m_thickness * (plate ? 0.5f : 0.7f)));
}

// Points, style and thickness have to be stored first, because the placement reads them.
void TrelSupportBase::setData(QSharedPointer<TrelSupportData> data)
{
    m_data = std::move(data);
    setMeshChild(m_data);
    calculateMatrix();
}
