#pragma once

#include "support/TrelSupportParam.h"

#include <QSharedPointer>

class TrelSupportData;

// Makes the mesh of one kind of support piece. Builders live on the stack of one call.
class TrelSupportBuilder
{
public:
    // Hands the builder the mesh it is to fill; only builders that fill a mesh keep it.
    virtual void setSupportData(QSharedPointer<TrelSupportData> data);
    virtual QSharedPointer<TrelSupportData> FormSupportData(TrelSupportParam::SupportShape shape)
        = 0;

protected:
    TrelSupportBuilder() = default;
    // Never deleted through the base.
    ~TrelSupportBuilder() = default;
};

// Runs one builder; the builder is not owned.
class TrelDirector
{
public:
    explicit TrelDirector(TrelSupportBuilder *builder = nullptr)
        : m_builder(builder)
    {}
    void setBuilder(TrelSupportBuilder *builder) { m_builder = builder; }
    // The builder's mesh, or null without a builder.
    QSharedPointer<TrelSupportData> StartMakeSupport(TrelSupportParam::SupportShape shape);

private:
    TrelSupportBuilder *m_builder = nullptr;
};
