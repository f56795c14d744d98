#pragma once

#include "scenegraph/TrelSampler.h"
#include "scenegraph/TrelTarget.h"

#include <QSharedPointer>
#include <QString>

// Samples a keyframed curve at a time and hands the value to its target.
class TrelChannel
{
public:
    TrelChannel() = default;
    virtual ~TrelChannel() = default;

    // Which value of the target's owner is driven, e.g. "rotate".
    void setName(const QString &name) { m_name = name; }
    QString getName() const { return m_name; }
    // Name of the update callback whose targets the channel drives.
    void setTargetName(const QString &name) { m_targetName = name; }
    QString getTargetName() const { return m_targetName; }

    virtual void update(double time, float weight, int priority) = 0;
    virtual void reset() = 0;
    virtual QSharedPointer<TrelTarget> getTarget() = 0;
    virtual bool setTarget(const QSharedPointer<TrelTarget> &target) = 0;
    virtual TrelSampler *getSampler() = 0;
    virtual double getStartTime() const = 0;
    virtual double getEndTime() const = 0;

private:
    QString m_name;
    QString m_targetName;
};

// A channel without a sampler, keyframes or target does nothing and spans 0.
template<typename SAMPLER>
class TemplateChannel : public TrelChannel
{
public:
    using SamplerType = SAMPLER;
    using UsingType = typename SAMPLER::UsingType;
    using TargetType = TemplateTarget<UsingType>;

    void update(double time, float weight, int priority) override;
    void reset() override;
    QSharedPointer<TrelTarget> getTarget() override { return m_target; }
    QSharedPointer<TargetType> getTargetTyped() const { return m_target; }
    bool setTarget(const QSharedPointer<TrelTarget> &target) override;
    TrelSampler *getSampler() override { return m_sampler.data(); }
    SAMPLER *getSamplerTyped() const { return m_sampler.data(); }
    SAMPLER *getOrCreateSampler();
    double getStartTime() const override;
    double getEndTime() const override;

private:
    QSharedPointer<TargetType> m_target;
    QSharedPointer<SAMPLER> m_sampler;
};

using TrelFloatLinearChannel = TemplateChannel<TrelFloatLinearSampler>;
using TrelVec3LinearChannel = TemplateChannel<TrelVec3LinearSampler>;
using TrelQuatSphericalLinearChannel = TemplateChannel<TrelQuatSphericalLinearSampler>;
