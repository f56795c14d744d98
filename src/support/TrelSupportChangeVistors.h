#pragma once

#include "scenegraph/TrelNodeVistor.h"
#include "support/TrelSupportParam.h"

#include <QSharedPointer>
#include <QVector3D>

// Visitors that change support pieces in place while supports are edited by hand. Each is
// made with the new values, accepted by a piece (or by a group above pieces: they visit all
// children) and acts only on the piece kinds it names; the two that build a mesh hold it for
// the caller, who hands it to the piece's setData. GUI thread only.

class TrelTouchPointPositionChangedVistor : public TrelNodeVistor
{
public:
    explicit TrelTouchPointPositionChangedVistor(const QVector3D &center);
    void reset() override {}
    using TrelNodeVistor::apply;
    void apply(TrelTouchSupportInstance &node) override;

private:
    QVector3D m_center;
};

class TrelTouchPointRadiusChangedVistor : public TrelNodeVistor
{
public:
    explicit TrelTouchPointRadiusChangedVistor(float radius);
    void reset() override {}
    using TrelNodeVistor::apply;
    void apply(TrelTouchSupportInstance &node) override;

private:
    float m_radius;
};

// Sets the head's ends and radii, then builds a new head mesh when it reaches the head's
// mesh; the head keeps drawing its old mesh until the caller passes newSupportData() on.
class TrelHeadChangedVistor : public TrelNodeVistor
{
public:
    TrelHeadChangedVistor(const QVector3D &startCenter, const QVector3D &endCenter,
                          float startRadius, float endRadius);
    ~TrelHeadChangedVistor() override;
    void reset() override {}
    using TrelNodeVistor::apply;
    void apply(TrelSupportHead &node) override;
    void apply(TrelSupportData &node) override;

    QSharedPointer<TrelSupportData> newSupportData() const { return m_newSupportData; }

private:
    QVector3D m_startCenter;
    QVector3D m_endCenter;
    float m_startRadius;
    float m_endRadius;
    QSharedPointer<TrelSupportData> m_newSupportData;
};

// On bodies, connections and feet: the radius, then the placement. The ends are carried
// but not used.
class TrelBodyRadiusChangedVistor : public TrelNodeVistor
{
public:
    TrelBodyRadiusChangedVistor(float radius, const QVector3D &start, const QVector3D &end);
    void reset() override {}
    using TrelNodeVistor::apply;
    void apply(TrelSupportBody &node) override;
    void apply(TrelSupportFoot &node) override;

private:
    float m_radius;
    QVector3D m_start;
    QVector3D m_end;
};

class TrelFootPositionChangedVistor : public TrelNodeVistor
{
public:
    TrelFootPositionChangedVistor(const QVector3D &start, const QVector3D &end);
    void reset() override {}
    using TrelNodeVistor::apply;
    void apply(TrelSupportFoot &node) override;

private:
    QVector3D m_start;
    QVector3D m_end;
};

// On bodies and connections: the ends, then the placement. The radius is carried but not
// used.
class TrelBodyPositionChangedVistor : public TrelNodeVistor
{
public:
    TrelBodyPositionChangedVistor(float radius, const QVector3D &start, const QVector3D &end);
    void reset() override {}
    using TrelNodeVistor::apply;
    void apply(TrelSupportBody &node) override;

private:
    float m_radius;
    QVector3D m_start;
    QVector3D m_end;
};

class TrelJointRadiusChangedVistor : public TrelNodeVistor
{
public:
    explicit TrelJointRadiusChangedVistor(float radius);
    void reset() override {}
    using TrelNodeVistor::apply;
    void apply(TrelSupportJoint &node) override;

private:
    float m_radius;
};

class TrelJointPositionChangedVistor : public TrelNodeVistor
{
public:
    explicit TrelJointPositionChangedVistor(const QVector3D &center);
    void reset() override {}
    using TrelNodeVistor::apply;
    void apply(TrelSupportJoint &node) override;

private:
    QVector3D m_center;
};

// Takes the shared foot mesh of the set shape when it reaches a mesh; set the shape first.
class TrelFootDataChangedVistor : public TrelNodeVistor
{
public:
    TrelFootDataChangedVistor();
    ~TrelFootDataChangedVistor() override;
    void reset() override {}
    using TrelNodeVistor::apply;
    void apply(TrelSupportData &node) override;

    void setShape(TrelSupportParam::SupportShape shape) { m_shape = shape; }
    QSharedPointer<TrelSupportData> newSupportData() const { return m_newSupportData; }

private:
    QSharedPointer<TrelSupportData> m_newSupportData;
    TrelSupportParam::SupportShape m_shape = TrelSupportParam::SHAPE_OCTAGON;
};
