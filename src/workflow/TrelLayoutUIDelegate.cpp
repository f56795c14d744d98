#include "workflow/TrelLayoutUIDelegate.h"

#include "workflow/TrelMainWidget.h"

void TrelLayoutUIDelegate::onHaveModel()
{
    if (m_widget)
        m_widget->onHaveModel();
}

void TrelLayoutUIDelegate::onNotHaveModel()
{
    if (m_widget)
        m_widget->onNotHaveModel();
}

void TrelLayoutUIDelegate::onCancelGenerateSupport()
{
    if (m_widget)
        m_widget->supportTools()->onCancelGenerateSupport();
}

void TrelLayoutUIDelegate::onFinishGenerateSupport()
{
    if (m_widget)
        m_widget->supportTools()->onFinishGenerateSupport();
}
