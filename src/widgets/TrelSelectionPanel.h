#pragma once

#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

#include <QList>

// A side tool panel that follows the scene: enabled while the scene holds models, and the
// controls that act on a model only while one is selected.
class TrelSelectionPanel : public TrelFrameWidget, public TrelUIDelegate
{
public:
    using TrelFrameWidget::TrelFrameWidget;

    void onHaveModel() override;
    void onNotHaveModel() override;
    void onSelectedModel(const NotifySelectModelArgs &args) override;
    void onDeselectedModel() override;

protected:
    void setSelectionControls(const QList<QWidget *> &controls) { m_selectionControls = controls; }

private:
    void enableSelectionControls(bool enabled);

    QList<QWidget *> m_selectionControls;
};
