#pragma once

#include "scene/TrelUIDelegate.h"

class TrelFrame;

// The central widget's own listener on the instance manager and the support manager.
// Holds the widget's frame without owning it; the widget owns this delegate.
class TrelLayoutUIDelegate : public TrelUIDelegate
{
public:
    explicit TrelLayoutUIDelegate(TrelFrame *frame)
        : m_frame(frame)
    {}

    void onHaveModel() override;
    void onNotHaveModel() override;
    void onStartGenerateSupport() override {}
    void onCancelGenerateSupport() override;
    void onFinishGenerateSupport() override;

private:
    TrelFrame *m_frame;
};
