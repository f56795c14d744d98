/*
 * An abstract interface for making support pieces, with one general implementation behind it.
 * Callers describe a piece by points, radii and styles and get it back as a shared pointer to the
 * base type. Code that needs the concrete class afterwards has to cast, and the creating call
 * neither links the piece to a tree node nor assigns it to a model.
 */
#pragma once

#include "support/TrelSupportParam.h"

#include <QList>
#include <QSharedPointer>
#include <QVector3D>

// The forward declaration is enough here because the type is named only inside the returned
// pointers.
class TrelSupportInstance;

// Creates the support pieces, so that the code that turns chain nodes into pieces does not
// name the piece classes. Stateless; one object serves any number of calls, in any thread.
class TrelSupportFactory
{
public:
    // Virtual, so that a derived factory may be deleted through a pointer to this interface.
    virtual ~TrelSupportFactory() = default;

    virtual QSharedPointer<TrelSupportInstance> createSupportTouchPointInstance(QVector3D center,
                                                                                float radius)
        = 0;
    virtual QSharedPointer<TrelSupportInstance> createSupportJointInstance(QVector3D center,
                                                                           float radius)
        = 0;
    // In the chains built for lower ends, the start is the tip on the model's surface and the end
    // is the joint, so swapping the two would put the body's radius on the model.
    virtual QSharedPointer<TrelSupportInstance>
    createSupportHeadInstance(QVector3D startCenter, QVector3D endCenter, float startRadius,
                              float endRadius)
        = 0;
    virtual QSharedPointer<TrelSupportInstance>
    createSupportBodyInstance(TrelSupportParam::SupportShape shape, QVector3D start, QVector3D end,
                              float radius)
        = 0;
    // The foot generation passes the upper end as start and the tray point as end.
    virtual QSharedPointer<TrelSupportInstance>
    createSupportFootInstance(TrelSupportParam::SupportShape shape, QVector3D start, QVector3D end,
                              float radius)
        = 0;
    // The points are those the base has to cover. Code that rebuilds or copies a base passes a
    // zero center and takes thickness and radius from the node's length and startRadius.
    virtual QSharedPointer<TrelSupportInstance>
    createSupportBaseInstance(QList<QVector3D> points, QVector3D center,
                              TrelSupportParam::BaseStyle baseStyle, float thickness, float radius)
        = 0;
    // A connection is a body piece of the start radius.
    virtual QSharedPointer<TrelSupportInstance>
    createSupportConnectionInstance(TrelSupportParam::SupportShape shape, QVector3D start,
                                    QVector3D end, float startRadius, float endRadius)
        = 0;
};

// Adds no state of its own, so it is cheap enough to be created on the stack for a single call.
class TrelGeneralSupportFactory1 : public TrelSupportFactory
{
public:
    QSharedPointer<TrelSupportInstance> createSupportTouchPointInstance(QVector3D center,
                                                                        float radius) override;
    QSharedPointer<TrelSupportInstance> createSupportJointInstance(QVector3D center,
                                                                   float radius) override;
    QSharedPointer<TrelSupportInstance> createSupportHeadInstance(QVector3D startCenter,
                                                                  QVector3D endCenter,
                                                                  float startRadius,
                                                                  float endRadius) override;
    QSharedPointer<TrelSupportInstance>
    createSupportBodyInstance(TrelSupportParam::SupportShape shape, QVector3D start, QVector3D end,
                              float radius) override;
    QSharedPointer<TrelSupportInstance>
    createSupportFootInstance(TrelSupportParam::SupportShape shape, QVector3D start, QVector3D end,
                              float radius) override;
    QSharedPointer<TrelSupportInstance>
    createSupportBaseInstance(QList<QVector3D> points, QVector3D center,
                              TrelSupportParam::BaseStyle baseStyle, float thickness,
                              float radius) override;
    QSharedPointer<TrelSupportInstance>
    createSupportConnectionInstance(TrelSupportParam::SupportShape shape, QVector3D start,
                                    QVector3D end, float startRadius, float endRadius) override;
};
