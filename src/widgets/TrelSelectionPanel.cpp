/*
 * Turns scene notices into enabled states: having models switches the whole panel, a selection the
 * registered controls alone, and Qt keeps a control disabled here disabled when the panel is
 * enabled again.
 */
#include "widgets/TrelSelectionPanel.h"

void TrelSelectionPanel::onHaveModel()
{
    setEnabled(true);
}

void TrelSelectionPanel::onNotHaveModel()
{
    setEnabled(false);
}

void TrelSelectionPanel::onSelectedModel(const NotifySelectModelArgs &)
{
    enableSelectionControls(true);
}

void TrelSelectionPanel::onDeselectedModel()
{
    enableSelectionControls(false);
}

void TrelSelectionPanel::enableSelectionControls(bool enabled)
{
    for (QWidget *control : std::as_const(m_selectionControls))
        control->setEnabled(enabled);
}
