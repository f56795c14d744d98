/*
 * Passes model and support-generation news on to the frame: model calls go straight to it, support
 * calls to its supportTools(), and without a frame nothing happens.
 */
#include "workflow/TrelLayoutUIDelegate.h"

#include "workflow/TrelFrame.h"
#include "workflow/TrelSupportTools.h"

void TrelLayoutUIDelegate::onHaveModel()
{
    if (m_frame)
        m_frame->onHaveModel();
}

void TrelLayoutUIDelegate::onNotHaveModel()
{
    if (m_frame)
        m_frame->onNotHaveModel();
}

void TrelLayoutUIDelegate::onCancelGenerateSupport()
{
    if (m_frame)
        m_frame->supportTools()->onCancelGenerateSupport();
}

void TrelLayoutUIDelegate::onFinishGenerateSupport()
{
    if (m_frame)
        m_frame->supportTools()->onFinishGenerateSupport();
}
