/*
 * Builds the widgets of the message box as four rows in a column: title with close button, icon
 * with text, the check boxes, and the answer buttons. setupUi() creates and names the widgets,
 * fills in placeholder texts and connects the dialog's slots by name last. The widgets are
 * children of the dialog or of its rows, so the dialog deletes them.
 */
#include "widgets/TrelMessageBoxForm.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name is the handle by which a click finds its slot: m_pMessageboxBtnNo reaches
// on_m_pMessageboxBtnNo_clicked().
QPushButton *answerButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(70, 25);
    return button;
}

} // namespace

// Meant for one call on a dialog without a layout, since a widget that has a layout does not
// accept another.
void Ui_TrelMessageBox::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("TrelMessageBox"));
    dialog->resize(253, 169);
    dialog->setStyleSheet(QStringLiteral("background-color:#404040;color:#ffffff;"));
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    m_pBoxWidgetUp = new QWidget(dialog);
    m_pBoxWidgetUp->setObjectName(QStringLiteral("m_pBoxWidgetUp"));
    auto *up = new QHBoxLayout(m_pBoxWidgetUp);
    m_pMessageboxLabelTitle = new QLabel(m_pBoxWidgetUp);
    m_pMessageboxLabelTitle->setObjectName(QStringLiteral("m_pMessageboxLabelTitle"));
    up->addWidget(m_pMessageboxLabelTitle);
    up->addStretch();
    m_pMessageboxBtnClose = new QPushButton(m_pBoxWidgetUp);
    m_pMessageboxBtnClose->setObjectName(QStringLiteral("m_pMessageboxBtnClose"));
    m_pMessageboxBtnClose->setFixedSize(15, 15);
    // Without focus it cannot draw Return or Tab away from the answer buttons.
    m_pMessageboxBtnClose->setFocusPolicy(Qt::NoFocus);
    up->addWidget(m_pMessageboxBtnClose);
    verticalLayout->addWidget(m_pBoxWidgetUp);

    m_pBoxWidgetMiddle = new QWidget(dialog);
    m_pBoxWidgetMiddle->setObjectName(QStringLiteral("m_pBoxWidgetMiddle"));
    auto *middle = new QHBoxLayout(m_pBoxWidgetMiddle);
    middle->setSpacing(12);
    // Only the sides are fixed at 30; top and bottom keep the default margins.
    middle->setContentsMargins(30, middle->contentsMargins().top(), 30,
                               middle->contentsMargins().bottom());
    auto *iconColumn = new QVBoxLayout;
    m_pMessageboxLabelImg = new QLabel(m_pBoxWidgetMiddle);
    m_pMessageboxLabelImg->setObjectName(QStringLiteral("m_pMessageboxLabelImg"));
    m_pMessageboxLabelImg->setMaximumSize(35, 35);
    // Scales a pixmap of another size into the label, which is at most 35 by 35.
    m_pMessageboxLabelImg->setScaledContents(true);
    m_pMessageboxLabelImg->setAlignment(Qt::AlignCenter);
    iconColumn->addWidget(m_pMessageboxLabelImg);
    middle->addLayout(iconColumn);
    m_pMessageboxLabelText = new QLabel(m_pBoxWidgetMiddle);
    m_pMessageboxLabelText->setObjectName(QStringLiteral("m_pMessageboxLabelText"));
    // Takes the width the icon leaves, so wrapped text needs fewer lines.
    m_pMessageboxLabelText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    middle->addWidget(m_pMessageboxLabelText);
    verticalLayout->addWidget(m_pBoxWidgetMiddle);

    m_pCBWidget = new QWidget(dialog);
    m_pCBWidget->setObjectName(QStringLiteral("m_pCBWidget"));
    auto *checks = new QHBoxLayout(m_pCBWidget);
    checks->setSpacing(0);
    QMargins margins = checks->contentsMargins();
    margins.setRight(9);
    checks->setContentsMargins(margins);
    checks->addStretch();
    m_pCheckbox = new QCheckBox(m_pCBWidget);
    m_pCheckbox->setObjectName(QStringLiteral("m_pCheckbox"));
    checks->addWidget(m_pCheckbox);
    m_pCBDontShow = new QCheckBox(m_pCBWidget);
    m_pCBDontShow->setObjectName(QStringLiteral("m_pCBDontShow"));
    checks->addWidget(m_pCBDontShow);
    verticalLayout->addWidget(m_pCBWidget);

    m_pBoxWidgetDown = new QWidget(dialog);
    m_pBoxWidgetDown->setObjectName(QStringLiteral("m_pBoxWidgetDown"));
    auto *down = new QHBoxLayout(m_pBoxWidgetDown);
    // The stretch pushes the answers to the right edge, in the order Cancel, No, Yes.
    down->addStretch();
    m_pMessageboxBtnCancel = answerButton(m_pBoxWidgetDown, "m_pMessageboxBtnCancel");
    // Click focus only: Tab passes over Cancel.
    m_pMessageboxBtnCancel->setFocusPolicy(Qt::ClickFocus);
    down->addWidget(m_pMessageboxBtnCancel);
    m_pMessageboxBtnNo = answerButton(m_pBoxWidgetDown, "m_pMessageboxBtnNo");
    down->addWidget(m_pMessageboxBtnNo);
    m_pMessageboxBtnYes = answerButton(m_pBoxWidgetDown, "m_pMessageboxBtnYes");
    down->addWidget(m_pMessageboxBtnYes);
    verticalLayout->addWidget(m_pBoxWidgetDown);

    retranslateUi(dialog);
    // Has to follow the creation of the widgets, as it searches the dialog's existing children for
    // names that match its slots.
    QMetaObject::connectSlotsByName(dialog);
}

// The title and message texts are placeholders that the box's constructor replaces; calling this
// again later would overwrite them and the button texts.
void Ui_TrelMessageBox::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(tr("Dialog"));
    m_pMessageboxLabelTitle->setText(tr("TextLabel"));
    // Gives way to the icon: a label shows either text or a pixmap.
    m_pMessageboxLabelImg->setText(tr("TextLabel"));
    m_pMessageboxLabelText->setText(tr("TextLabel"));
    m_pCheckbox->setText(tr("CheckBox"));
    m_pCBDontShow->setText(tr("Don't show this again"));
    m_pMessageboxBtnCancel->setText(tr("Cancel"));
    m_pMessageboxBtnNo->setText(tr("No"));
    m_pMessageboxBtnYes->setText(tr("Yes"));
}
