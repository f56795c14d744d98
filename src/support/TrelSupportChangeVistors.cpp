/*
 * Visitors that carry a changed position, radius or pair of ends into the pieces of a support's
 * node tree. The new values are given at construction, and the apply overload for the matching
 * piece type writes them to each such node visited. Bodies and feet have their matrix worked out
 * again after the setters. The head and foot data visitors also react to mesh nodes, leaving a
 * replacement mesh in m_newSupportData and the visited mesh unchanged.
 */
#include "support/TrelSupportChangeVistors.h"

#include "support/TrelSupportBuilders.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportPieces.h"

TrelTouchPointPositionChangedVistor::TrelTouchPointPositionChangedVistor(const QVector3D &center)
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , m_center(center)
{}

void TrelTouchPointPositionChangedVistor::apply(TrelTouchSupportInstance &node)
{
    // Passes the stored centre itself, not an offset from the old position.
    node.setPosition(m_center);
}

TrelTouchPointRadiusChangedVistor::TrelTouchPointRadiusChangedVistor(float radius)
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , m_radius(radius)
{}

void TrelTouchPointRadiusChangedVistor::apply(TrelTouchSupportInstance &node)
{
    node.setRadius(m_radius);
}

TrelHeadChangedVistor::TrelHeadChangedVistor(const QVector3D &startCenter,
                                             const QVector3D &endCenter, float startRadius,
                                             float endRadius)
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , m_startCenter(startCenter)
    , m_endCenter(endCenter)
    , m_startRadius(startRadius)
    , m_endRadius(endRadius)
{}

TrelHeadChangedVistor::~TrelHeadChangedVistor() = default;

// The node takes its new ends and radii first, and only then is it handed on to the base visitor.
void TrelHeadChangedVistor::apply(TrelSupportHead &node)
{
    node.setStartCenter(m_startCenter);
    node.setEndCenter(m_endCenter);
    node.setStartRadius(m_startRadius);
    node.setEndRadius(m_endRadius);
    // Edit mode is off while the base visitor handles the node and is then put back as it was
    // found, so a head not in edit does not end up in it.
    const bool inEdit = node.isInEdit();
    node.setInEdit(false);
    // The cast picks the base overload for a plain node, and the qualified name keeps the call
    // from coming back to this method.
    TrelNodeVistor::apply(static_cast<TrelNode &>(node));
    node.setInEdit(inEdit);
}

// The start centre is passed as the up centre, so the mesh's own +Z axis runs from the head's end
// to its start. Swapping the two would put the radii at the wrong ends.
void TrelHeadChangedVistor::apply(TrelSupportData &)
{
    // A new mesh for each visit, because a head's shape depends on its own length and radii and
    // cannot come from a shared cache.
    m_newSupportData = QSharedPointer<TrelSupportData>::create();
    TrelSupportHeadBuilder builder;
    builder.setUpCenter(m_startCenter);
    builder.setDownCenter(m_endCenter);
    builder.setUpRadius(m_startRadius);
    builder.setDownRadius(m_endRadius);
    builder.setSupportData(m_newSupportData);
    TrelDirector director(&builder);
    // The head builder ignores the shape, so the value given here has no effect. The pointer
    // returned is the mesh handed over above.
    m_newSupportData = director.StartMakeSupport(TrelSupportParam::SHAPE_PLUS);
}

TrelBodyRadiusChangedVistor::TrelBodyRadiusChangedVistor(float radius, const QVector3D &start,
                                                         const QVector3D &end)
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , m_radius(radius)
    , m_start(start)
    , m_end(end)
{}

void TrelBodyRadiusChangedVistor::apply(TrelSupportBody &node)
{
    node.setRadius(m_radius);
    // Must follow setRadius, so that the matrix is worked out with the new radius in place.
    node.calcMatrix();
}

// Feet take the same radius as bodies, so one visitor covers both kinds of piece.
void TrelBodyRadiusChangedVistor::apply(TrelSupportFoot &node)
{
    node.setRadius(m_radius);
    node.calcMatrix();
}

TrelFootPositionChangedVistor::TrelFootPositionChangedVistor(const QVector3D &start,
                                                             const QVector3D &end)
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , m_start(start)
    , m_end(end)
{}

void TrelFootPositionChangedVistor::apply(TrelSupportFoot &node)
{
    // Both ends are written before the single calcMatrix, so no matrix is made from a new start
    // and an old end.
    node.setStartPoint(m_start);
    node.setEndPoint(m_end);
    node.calcMatrix();
}

TrelBodyPositionChangedVistor::TrelBodyPositionChangedVistor(float radius, const QVector3D &start,
                                                             const QVector3D &end)
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , m_radius(radius)
    , m_start(start)
    , m_end(end)
{}

void TrelBodyPositionChangedVistor::apply(TrelSupportBody &node)
{
    node.setStartPoint(m_start);
    node.setEndPoint(m_end);
    // Comes after both ends for the same reason as with the foot.
    node.calcMatrix();
}

TrelJointRadiusChangedVistor::TrelJointRadiusChangedVistor(float radius)
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , m_radius(radius)
{}

void TrelJointRadiusChangedVistor::apply(TrelSupportJoint &node)
{
    node.setRadius(m_radius);
}

TrelJointPositionChangedVistor::TrelJointPositionChangedVistor(const QVector3D &center)
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , m_center(center)
{}

void TrelJointPositionChangedVistor::apply(TrelSupportJoint &node)
{
    node.setPosition(m_center);
}

TrelFootDataChangedVistor::TrelFootDataChangedVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

TrelFootDataChangedVistor::~TrelFootDataChangedVistor() = default;

// Takes the foot builder's cached mesh for m_shape. Unlike the head's new mesh, it is shared with
// other feet of that shape and must not be edited through m_newSupportData.
void TrelFootDataChangedVistor::apply(TrelSupportData &)
{
    TrelSupportFootBuilder builder;
    TrelDirector director(&builder);
    m_newSupportData = director.StartMakeSupport(m_shape);
}
