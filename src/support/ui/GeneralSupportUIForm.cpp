/*
 * Builds the general supports page's controls at fixed pixel positions, without layouts. setupUi
 * creates them as children of the form, which owns them, and leaves the pointers in the members
 * the page works with. Two helpers carry the repeated parts, one for an action button and one for
 * a titled group of three preset buttons. Texts are set near the end, and the form's slots are
 * connected by object name last, since that step finds only children that already exist.
 */
#include "support/ui/GeneralSupportUIForm.h"

#include "support/ui/TrelSupportStyles.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

namespace {

// The name becomes the object name, by which the form's clicked slot is found; renaming it here
// alone would leave the button without effect.
QPushButton *button(QWidget *parent, const char *name, QRect geometry, QSize minimum, QSize maximum,
                    const char *style)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setMinimumSize(minimum);
    b->setMaximumSize(maximum);
    b->setIconSize(QSize(12, 12));
    b->setStyleSheet(QLatin1String(style));
    return b;
}

// Hands the new buttons back through the caller's pointers, so names and buttons must be listed in
// the same order. The buttons start 95 pixels apart, at 5, 100 and 195, and are 90 wide: the last
// ends at 285, inside the group's 290.
QGroupBox *presetGroup(QWidget *parent, const char *name, int y, const char *const names[3],
                       QPushButton **buttons[3])
{
    auto *group = new QGroupBox(parent);
    group->setObjectName(QLatin1String(name));
    group->setGeometry(20, y, 290, 65);
    group->setStyleSheet(QLatin1String(TrelSupportStyles::GroupTitle));
    for (int k = 0; k < 3; ++k) {
        auto *b = new QPushButton(group);
        b->setObjectName(QLatin1String(names[k]));
        b->setGeometry(5 + 95 * k, 28, 90, 30);
        b->setAutoExclusive(true);
        b->setStyleSheet(QLatin1String(TrelSupportStyles::PresetOpen));
        *buttons[k] = b;
    }
    return group;
}

} // namespace

void Ui_GeneralSupportUI::setupUi(QWidget *form)
{
    using namespace TrelSupportStyles;
    form->setObjectName(QStringLiteral("GeneralSupportUI"));
    form->setEnabled(true);
    form->setAutoFillBackground(false);
    form->resize(335, 490);
    form->setMinimumSize(335, 490);
    form->setMaximumSize(330, 627);
    form->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    m_pBtnDeleteAllSupport
        = button(form, "m_pBtnDeleteAllSupport", {25, 400, 120, 30}, {120, 30}, {140, 30}, Primary);
    m_pBtnGenerateSupport
        = button(form, "m_pBtnGenerateSupport", {25, 350, 280, 30}, {280, 30}, {130, 30}, Primary);
    m_pBtnGenerateSupport->setFlat(false);
    label_6 = new QLabel(form);
    label_6->setObjectName(QStringLiteral("label_6"));
    label_6->setGeometry(30, 290, 138, 30);
    label_6->setStyleSheet(QStringLiteral("color:#A6B7CD;font:16px \"Calibri\";"));
    m_ModelHeight = new QDoubleSpinBox(form);
    m_ModelHeight->setObjectName(QStringLiteral("m_ModelHeight"));
    m_ModelHeight->setGeometry(200, 290, 103, 30);
    m_ModelHeight->setFixedSize(103, 30);
    // The minimum has a second use: the page's showMixedModelHeight sets the box to it to show a
    // special text, so with this range -100 is the value that stands for mixed heights.
    m_ModelHeight->setRange(-100, 100);
    m_ModelHeight->setSingleStep(1);
    m_ModelHeight->setDecimals(2);
    m_ModelHeight->setValue(0);
    m_ModelHeight->setWrapping(false);
    m_ModelHeight->setFrame(false);
    m_ModelHeight->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pBtnEditSupport
        = button(form, "m_pBtnEditSupport", {185, 400, 120, 30}, {120, 30}, {130, 30}, Primary);
    m_pBtnSettingsSupport
        = button(form, "m_pBtnSettingsSupport", {20, 440, 130, 35}, {120, 35}, {130, 30}, Primary);

    static const char *const strength[3] = {"Strength_L", "Strength_M", "Strength_H"};
    QPushButton **strengthButtons[3] = {&Strength_L, &Strength_M, &Strength_H};
    groupBox_Strength = presetGroup(form, "groupBox_Strength", 40, strength, strengthButtons);
    static const char *const density[3] = {"Density_L", "Density_M", "Density_H"};
    QPushButton **densityButtons[3] = {&Density_L, &Density_M, &Density_H};
    groupBox_Density = presetGroup(form, "groupBox_Density", 120, density, densityButtons);
    static const char *const raft[3] = {"Raft_Point", "Raft_Linear", "Raft_Full"};
    QPushButton **raftButtons[3] = {&Raft_Point, &Raft_Linear, &Raft_Full};
    groupBox_Raft = presetGroup(form, "groupBox_Raft", 200, raft, raftButtons);

    // In the Manual button's place, above it.
    m_pBtnApplyEditSupport
        = button(form, "m_pBtnApplyEditSupport", {185, 400, 120, 30}, {0, 30}, {145, 35}, Apply);

    retranslateUi(form);
    // Pairs slots such as on_m_pBtnEditSupport_clicked with the child of that name. The preset
    // buttons are not connected this way; the page does it in updateUIFormParam.
    QMetaObject::connectSlotsByName(form);
}

// Needs the controls of setupUi, since it uses their pointers without a check. Only texts are
// replaced, so it can run again for another language and the lift height keeps its value. The
// context name given to translate is part of the lookup: changing it loses the translations.
void Ui_GeneralSupportUI::retranslateUi(QWidget *form)
{
    const auto tr
        = [](const char *text) { return QCoreApplication::translate("GeneralSupportUI", text); };
    form->setWindowTitle(tr("Form"));
    m_pBtnDeleteAllSupport->setText(tr("Clear"));
    m_pBtnGenerateSupport->setText(tr("Generate"));
    label_6->setText(tr("Lift Height"));
    m_ModelHeight->setSuffix(tr(" mm"));
    m_ModelHeight->setToolTip(tr("5mm Recommended"));
    m_pBtnEditSupport->setText(tr("Manual"));
    m_pBtnSettingsSupport->setText(tr("Settings >"));
    groupBox_Strength->setTitle(tr("Strength"));
    groupBox_Density->setTitle(tr("Density"));
    groupBox_Raft->setTitle(tr("Raft"));
    for (QPushButton *b : {Strength_L, Density_L})
        b->setText(tr("L"));
    for (QPushButton *b : {Strength_M, Density_M})
        b->setText(tr("M"));
    for (QPushButton *b : {Strength_H, Density_H})
        b->setText(tr("H"));
    Raft_Point->setText(tr("Point"));
    Raft_Linear->setText(tr("Linear"));
    Raft_Full->setText(tr("Full"));
    m_pBtnApplyEditSupport->setText(tr("Apply"));
}
