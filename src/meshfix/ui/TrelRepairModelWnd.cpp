/*
 * Builds the repair form and keeps its two buttons in step with the scene's selection. Selection
 * notices and each opening of the panel lead to refreshbutton, which reads the selected models
 * from the manager. Repair is only requested here: applybtn_clicked sends the settings out, and
 * the receiver's side reports the end through onRepairModel_Finished. Inverting is done on the
 * spot, followed by a signal to update the view.
 */
#include "meshfix/ui/TrelRepairModelWnd.h"

#include "meshfix/ui/TrelMeshfixPanelStyle.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneQueryVisitors.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Style = TrelMeshfixPanelStyle;

void Ui_RepairModel::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("RepairModel"));
    form->resize(330, 187);
    verticalLayout = Style::setupColumn(form);

    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(Style::titleStyle(16));
    verticalLayout->addWidget(label);

    holeLayout = new QHBoxLayout();
    holeLayout->setObjectName(QStringLiteral("holeLayout"));
    checkBox = new QCheckBox(form);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setChecked(false);
    checkBox->setStyleSheet(Style::optionStyle());
    holeLayout->addWidget(checkBox);
    holeDiam = new QDoubleSpinBox(form);
    holeDiam->setObjectName(QStringLiteral("holeDiam"));
    holeDiam->setDecimals(2);
    holeDiam->setMinimum(0.5);
    holeDiam->setValue(10.0);
    holeDiam->setStyleSheet(Style::fieldStyle());
    holeLayout->addWidget(holeDiam);
    // The row was created without a parent; adding it to the column hands it over. The widgets in
    // it belong to the form, not to the layout.
    verticalLayout->addLayout(holeLayout);

    btn_invert = new QPushButton(form);
    btn_invert->setObjectName(QStringLiteral("btn_invert"));
    btn_invert->setMinimumHeight(30);
    btn_invert->setStyleSheet(Style::actionButtonStyle());
    verticalLayout->addWidget(btn_invert);

    _apply = new QPushButton(form);
    _apply->setObjectName(QStringLiteral("_apply"));
    _apply->setMinimumHeight(30);
    _apply->setStyleSheet(Style::actionButtonStyle());
    verticalLayout->addWidget(_apply);

    retranslateUi(form);
    // Connects on_checkBox_clicked, on_btn_invert_clicked and on__apply_clicked by object name. It
    // has to follow the setObjectName calls, and renaming an object or slot silently breaks its
    // connection.
    QMetaObject::connectSlotsByName(form);
}

void Ui_RepairModel::retranslateUi(QWidget *form)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("RepairModel", text); };
    form->setWindowTitle(tr("Form"));
    label->setText(tr("Repair"));
    checkBox->setText(tr("Only small holes"));
    holeDiam->setSuffix(tr(" mm"));
    btn_invert->setText(tr("Invert Model"));
    _apply->setText(tr("Repair Model"));
}

TrelRepairModelWnd::TrelRepairModelWnd(QWidget *parent)
    : TrelFrameWidget(parent)
    , m_ui(std::make_unique<Ui_RepairModel>())
{
    m_ui->setupUi(this);
    m_ui->checkBox->setChecked(false);
    // Matches the unchecked box; on_checkBox_clicked shows the field again.
    m_ui->holeDiam->hide();
    connect(m_ui->_apply, &QPushButton::clicked, this, &TrelRepairModelWnd::applybtn_clicked);
}

TrelRepairModelWnd::~TrelRepairModelWnd() = default;

TrelModelInstanceManager *TrelRepairModelWnd::manager() const
{
    // Resolved on every call, so a manager set later counts from the next use on. The panel does
    // not own it.
    return m_manager ? m_manager : TrelModelInstanceManager::getInstance();
}

void TrelRepairModelWnd::onHaveModel()
{
    // Acts on the whole panel. Qt remembers a child that was switched off by itself, so a button
    // refreshbutton disabled stays off.
    setEnabled(true);
}

void TrelRepairModelWnd::onNotHaveModel()
{
    setEnabled(false);
}

void TrelRepairModelWnd::onSelectedModel(const NotifySelectModelArgs &)
{
    refreshbutton();
}

void TrelRepairModelWnd::onDeselectedModel()
{
    m_ui->_apply->setEnabled(false);
    m_ui->btn_invert->setEnabled(false);
}

void TrelRepairModelWnd::retranslateUi()
{
    m_ui->retranslateUi(this);
}

void TrelRepairModelWnd::refreshbutton()
{
    const QList<TrelModelInstance *> selected = manager()->getSelectedInstance();
    // One model in need is enough. With two selected and one needing repair both buttons are on,
    // with two sound ones only Invert is, and with an empty selection neither.
    const bool needsRepair
        = std::any_of(selected.cbegin(), selected.cend(),
                      [](TrelModelInstance *ins) { return ins && ins->getNeedRepairTopoFlag(); });
    m_ui->btn_invert->setEnabled(!selected.isEmpty());
    m_ui->_apply->setEnabled(needsRepair);
}

void TrelRepairModelWnd::showEvent(QShowEvent *event)
{
    TrelFrameWidget::showEvent(event);
    refreshbutton();
}

void TrelRepairModelWnd::applybtn_clicked()
{
    // One request at a time: the button comes back with the worker's end.
    m_ui->_apply->setEnabled(false);
    // The hole size is sent even while its field is hidden, so the receiver must go by the state:
    // 0 for unchecked, 2 for checked. The untouched form sends 10.0 and 0.
    emit sigCGALRepairModel(m_ui->holeDiam->value(), int(m_ui->checkBox->checkState()));
}

void TrelRepairModelWnd::onRepairModel_Finished()
{
    emit finishRepairModel(true);
    // Switched on without looking at the selection; showEvent works the state out again at the
    // next opening.
    m_ui->_apply->setEnabled(true);
    close();
}

void TrelRepairModelWnd::on_checkBox_clicked(bool checked)
{
    // clicked comes from user action, not from setChecked, so code that sets the box must also
    // show or hide the field.
    m_ui->holeDiam->setVisible(checked);
}

void TrelRepairModelWnd::on_btn_invert_clicked()
{
    for (TrelModelInstance *ins : manager()->getSelectedInstance()) {
        if (!ins)
            continue;
        // A new visitor for each model, so that firstKey is taken from this model's entries and
        // not from those collected before.
        TrelCollectSceneInfoVistor visitor;
        ins->accept(visitor);
        // firstKey needs a non-empty map; a model without entries is passed over. Only the first
        // entry is inverted.
        if (!visitor.getSceneInfo().isEmpty())
            visitor.getSceneInfo().firstKey()->invert();
    }
    // Sent once after the loop, so several models cost one update.
    emit updateWorldView();
}

// Also connected to the button by name, so a signal emitted here would go out in addition to that
// request.
void TrelRepairModelWnd::on__apply_clicked()
{
    // The request goes out through applybtn_clicked.
}

#include "moc_TrelRepairModelWnd.cpp"
