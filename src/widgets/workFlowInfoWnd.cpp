/*
 * Lays out a fixed form of two labels, a text line over a plain background, and fills in their
 * texts last, once both labels exist.
 */
#include "widgets/workFlowInfoWnd.h"

#include "widgets/TrelThemeColors.h"

#include <QCoreApplication>
#include <QLabel>

void Ui_workFlowInfoWnd::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("workFlowInfoWnd"));
    form->resize(182, 245);
    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(10, 20, 141, 21);
    label->setStyleSheet(QStringLiteral("background-color:" TREL_HEADER_COLOR ";"));
    label_2 = new QLabel(form);
    label_2->setObjectName(QStringLiteral("label_2"));
    // Larger than the 182 by 245 form, so it covers the form whole; Qt clips what reaches past the
    // edge.
    label_2->setGeometry(0, 0, 261, 301);
    label_2->setStyleSheet(QStringLiteral("background-color:" TREL_HEADER_COLOR ";"));
    // The background first, the text on top.
    label_2->raise();
    // Without this the background, made later, would hide the text.
    label->raise();
    retranslateUi(form);
}

void Ui_workFlowInfoWnd::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QCoreApplication::translate("workFlowInfoWnd", "Form"));
    label->setText(QCoreApplication::translate("workFlowInfoWnd", "TextLabel"));
    label_2->setText(QString());
}

workFlowInfoWnd::workFlowInfoWnd(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_workFlowInfoWnd>())
{
    m_ui->setupUi(this);
}

// Frees only the struct of pointers; the labels are children of the widget and go with it.
workFlowInfoWnd::~workFlowInfoWnd() = default;

#include "moc_workFlowInfoWnd.cpp"
