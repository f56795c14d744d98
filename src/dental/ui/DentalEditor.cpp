/*
 * Builds a small brush panel and turns what the user does in it into signals. setupUi creates the
 * widgets and then connects them to the on_... slots by object name, so an object name and its
 * slot's name must change together. The two radio buttons pick the mode, and the mode decides
 * whether the amplitude box or the action button is enabled. The widgets hold the only copy of the
 * values; the class keeps no fields beside them.
 */
#include "dental/ui/DentalEditor.h"

#include "meshfix/ui/TrelMeshfixPanelStyle.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

void Ui_DentalEditor::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("DentalEditor"));
    form->resize(322, 213);

    label_2 = new QLabel(form);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(QRect(30, 30, 131, 16));

    doubleSpinBox = new QDoubleSpinBox(form);
    doubleSpinBox->setObjectName(QStringLiteral("doubleSpinBox"));
    doubleSpinBox->setGeometry(QRect(160, 20, 131, 31));
    doubleSpinBox->setStyleSheet(TrelMeshfixPanelStyle::fieldStyle());
    doubleSpinBox->setMinimum(0.1);
    doubleSpinBox->setMaximum(20.0);
    doubleSpinBox->setValue(5.0);

    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(30, 60, 121, 30));

    editor_num = new QDoubleSpinBox(form);
    editor_num->setObjectName(QStringLiteral("editor_num"));
    editor_num->setGeometry(QRect(160, 60, 131, 30));
    editor_num->setStyleSheet(TrelMeshfixPanelStyle::fieldStyle());
    // Set before the limits and the value, because the box rounds those to its decimals. One
    // decimal and a step of 0.1 leave nine settings, 0.1 to 0.9.
    editor_num->setDecimals(1);
    editor_num->setMinimum(0.1);
    editor_num->setMaximum(0.9);
    editor_num->setSingleStep(0.1);
    editor_num->setValue(0.6);

    radioButton_2 = new QRadioButton(form);
    radioButton_2->setObjectName(QStringLiteral("radioButton_2"));
    radioButton_2->setGeometry(QRect(40, 110, 115, 19));
    radioButton_2->setChecked(true);

    radioButton = new QRadioButton(form);
    radioButton->setObjectName(QStringLiteral("radioButton"));
    radioButton->setGeometry(QRect(180, 110, 115, 19));

    pushButton = new QPushButton(form);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(QRect(30, 150, 261, 31));
    pushButton->setStyleSheet(TrelMeshfixPanelStyle::actionButtonStyle());

    retranslateUi(form);
    // Comes last so that the setValue and setChecked calls above reach no slot. The form's own
    // constructor body calls setupUi, so the meta-object searched here is already DentalEditor's.
    QMetaObject::connectSlotsByName(form);
}

void Ui_DentalEditor::retranslateUi(QWidget *form)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("DentalEditor", text); };
    form->setWindowTitle(tr("Form"));
    label_2->setText(tr("Brush diameter"));
    label->setText(tr("Bump amplitude"));
    radioButton_2->setText(tr("倒凹"));
    radioButton->setText(tr("补缝"));
    pushButton->setText(tr("补缝"));
}

DentalEditor::DentalEditor(QWidget *parent)
    : TrelFrameWidget(parent)
    , m_ui(std::make_unique<Ui_DentalEditor>())
{
    m_ui->setupUi(this);
    m_ui->doubleSpinBox->setSuffix(QStringLiteral("mm"));
    // Matches radioButton_2, which setupUi leaves checked: amplitude box on, action button off.
    m_ui->pushButton->setEnabled(false);
    m_ui->editor_num->setEnabled(true);
    retranslateUi();
}

DentalEditor::~DentalEditor() = default;

void DentalEditor::retranslateUi()
{
    m_ui->retranslateUi(this);
}

void DentalEditor::showEvent(QShowEvent *event)
{
    TrelFrameWidget::showEvent(event);
    emit sig_radioButton_click(m_ui->radioButton->isChecked());
    emit sig_ChangeSelectAreaDiam(float(m_ui->doubleSpinBox->value()));
    emit levelModelInTriangle(float(m_ui->editor_num->value()));
}

void DentalEditor::on_doubleSpinBox_valueChanged(double value)
{
    emit sig_ChangeSelectAreaDiam(float(value));
}

void DentalEditor::on_editor_num_valueChanged(double)
{
    emit levelModelInTriangle(float(m_ui->editor_num->value()));
}

// Qt emits clicked for a user's click or click(), not for setChecked, so changing the mode from
// code would skip this slot and leave the enabled states and the receivers on the old mode.
void DentalEditor::on_radioButton_clicked()
{
    m_ui->radioButton_2->setChecked(false);
    m_ui->pushButton->setEnabled(true);
    m_ui->editor_num->setEnabled(false);
    emit sig_radioButton_click(true);
    emit sig_ChangeSelectAreaDiam(float(m_ui->doubleSpinBox->value()));
}

void DentalEditor::on_radioButton_2_clicked()
{
    m_ui->radioButton->setChecked(false);
    m_ui->pushButton->setEnabled(false);
    m_ui->editor_num->setEnabled(true);
    emit sig_radioButton_click(false);
}

void DentalEditor::on_pushButton_clicked()
{
    // The mode is tested again here, so the request does not depend on the button's enabled state
    // alone.
    if (m_ui->radioButton->isChecked())
        emit sig_RepairModel();
}

// The form has no tool button, so nothing connects this by name.
void DentalEditor::on_toolButton_clicked()
{
    emit levelModelInTriangle(float(m_ui->editor_num->value()));
}

#include "moc_DentalEditor.cpp"
