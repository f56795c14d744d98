/*
 * Each method makes one concrete piece with QSharedPointer::create and hands it back as a pointer
 * to the shared base type. The arguments go to the constructors unchanged and nothing is checked
 * here, so points and radii have to be sensible before the call. The factory keeps no reference to
 * what it makes, so the caller's pointer is the sole owner at first.
 */
#include "support/TrelSupportFactory.h"

#include "support/TrelSupportPieces.h"

QSharedPointer<TrelSupportInstance>
TrelGeneralSupportFactory1::createSupportTouchPointInstance(QVector3D center, float radius)
{
    return QSharedPointer<TrelTouchSupportInstance>::create(center, radius);
}

QSharedPointer<TrelSupportInstance>
TrelGeneralSupportFactory1::createSupportJointInstance(QVector3D center, float radius)
{
    return QSharedPointer<TrelSupportJoint>::create(center, radius);
}

QSharedPointer<TrelSupportInstance>
TrelGeneralSupportFactory1::createSupportHeadInstance(QVector3D startCenter, QVector3D endCenter,
                                                      float startRadius, float endRadius)
{
    return QSharedPointer<TrelSupportHead>::create(startCenter, endCenter, startRadius, endRadius);
}

QSharedPointer<TrelSupportInstance>
TrelGeneralSupportFactory1::createSupportBodyInstance(TrelSupportParam::SupportShape shape,
                                                      QVector3D start, QVector3D end, float radius)
{
    return QSharedPointer<TrelSupportBody>::create(shape, start, end, radius);
}

QSharedPointer<TrelSupportInstance>
TrelGeneralSupportFactory1::createSupportFootInstance(TrelSupportParam::SupportShape shape,
                                                      QVector3D start, QVector3D end, float radius)
{
    return QSharedPointer<TrelSupportFoot>::create(shape, start, end, radius);
}

QSharedPointer<TrelSupportInstance>
TrelGeneralSupportFactory1::createSupportBaseInstance(QList<QVector3D> points, QVector3D center,
                                                      TrelSupportParam::BaseStyle baseStyle,
                                                      float thickness, float radius)
{
    return QSharedPointer<TrelSupportBase>::create(points, center, baseStyle, thickness, radius);
}

// The last parameter has no name because it is not read: radii of 0.5 and 0.3 give a body of
// radius 0.5. Since the result is a TrelSupportBody, code that casts body pieces handles
// connections in the same branch.
QSharedPointer<TrelSupportInstance> TrelGeneralSupportFactory1::createSupportConnectionInstance(
    TrelSupportParam::SupportShape shape, QVector3D start, QVector3D end, float startRadius, float)
{
    return QSharedPointer<TrelSupportBody>::create(shape, start, end, startRadius);
}
