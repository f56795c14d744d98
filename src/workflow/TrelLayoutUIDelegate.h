#pragma once

#include "scene/TrelUIDelegate.h"

class TrelMainWidget;

// The central widget's own listener on the instance manager and the support manager.
// Holds the widget without owning it; the widget owns this delegate.
class TrelLayoutUIDelegate : public TrelUIDelegate
{
public:
    explicit TrelLayoutUIDelegate(TrelMainWidget *widget)
        : m_widget(widget)
    {}

    void onHaveModel() override;
    void onNotHaveModel() override;
    void onStartGenerateSupport() override {}
    void onCancelGenerateSupport() override;
    void onFinishGenerateSupport() override;

private:
    TrelMainWidget *m_widget;
};
