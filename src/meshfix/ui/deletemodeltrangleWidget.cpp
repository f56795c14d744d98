/*
 * Builds the trimming form and translates its controls into signals for the view. The slots are
 * connected by name at the end of setupUi, so the starting values set before that send nothing.
 * Choosing a kind or changing the diameter first stores the value and then emits it, so a receiver
 * that reads selectionKind or brushDiameter in its slot gets the new one. Deleting is a bare
 * request without data.
 */
#include "meshfix/ui/deletemodeltrangleWidget.h"

#include "meshfix/ui/TrelMeshfixPanelStyle.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Style = TrelMeshfixPanelStyle;

void Ui_deletemodeltrangleWidget::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("deletemodeltrangleWidget"));
    form->resize(330, 189);
    form->setAutoFillBackground(true);
    verticalLayout = Style::setupColumn(form);

    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    label->setMaximumHeight(30);
    label->setStyleSheet(Style::titleStyle(17));
    verticalLayout->addWidget(label);

    kindLayout = new QHBoxLayout();
    kindLayout->setObjectName(QStringLiteral("kindLayout"));
    radioButton = new QRadioButton(form);
    radioButton->setObjectName(QStringLiteral("radioButton"));
    // Both radio buttons have the form as parent, which makes them exclusive. Checking this one
    // emits no clicked, so the stored kind stays 0 until a click.
    radioButton->setChecked(true);
    radioButton->setMinimumWidth(100);
    radioButton->setStyleSheet(Style::optionStyle());
    kindLayout->addWidget(radioButton);
    radioButton_2 = new QRadioButton(form);
    radioButton_2->setObjectName(QStringLiteral("radioButton_2"));
    radioButton_2->setStyleSheet(Style::optionStyle());
    kindLayout->addWidget(radioButton_2);
    verticalLayout->addLayout(kindLayout);

    brushLayout = new QHBoxLayout();
    brushLayout->setObjectName(QStringLiteral("brushLayout"));
    label_2 = new QLabel(form);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setStyleSheet(Style::optionStyle());
    brushLayout->addWidget(label_2);
    doubleSpinBox = new QDoubleSpinBox(form);
    doubleSpinBox->setObjectName(QStringLiteral("doubleSpinBox"));
    doubleSpinBox->setSingleStep(0.5);
    // Keep equal to the initial m_brushDiameter: no slot is connected yet, so this value is not
    // copied there.
    doubleSpinBox->setValue(5.0);
    doubleSpinBox->setMaximumHeight(30);
    doubleSpinBox->setStyleSheet(Style::fieldStyle());
    brushLayout->addWidget(doubleSpinBox);
    verticalLayout->addLayout(brushLayout);

    pushButton = new QPushButton(form);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setFixedHeight(30);
    pushButton->setStyleSheet(Style::actionButtonStyle());
    verticalLayout->addWidget(pushButton);

    retranslateUi(form);
    // Has to follow the setObjectName calls, since slots such as on_pushButton_clicked are matched
    // by object name and signal.
    QMetaObject::connectSlotsByName(form);
}

void Ui_deletemodeltrangleWidget::retranslateUi(QWidget *form)
{
    auto tr = [](const char *text) {
        return QCoreApplication::translate("deletemodeltrangleWidget", text);
    };
    form->setWindowTitle(tr("Form"));
    label->setText(tr("Trimming"));
    radioButton->setText(tr("Polyline Selection"));
    radioButton_2->setText(tr("Brush Selection"));
    label_2->setText(tr("Brush diameter"));
    // The suffix has no leading space, so the field reads "5.00mm".
    doubleSpinBox->setSuffix(tr("mm"));
    pushButton->setText(tr("Delete"));
}

deletemodeltrangleWidget::deletemodeltrangleWidget(QWidget *parent)
    : TrelFrameWidget(parent)
    , m_ui(std::make_unique<Ui_deletemodeltrangleWidget>())
{
    m_ui->setupUi(this);
    // The brush is reached by callers only; the form offers the polyline.
    m_ui->label_2->hide();
    // on_radioButton_2_clicked shows the diameter field and its label again when the brush is
    // chosen.
    m_ui->doubleSpinBox->hide();
    m_ui->radioButton_2->hide();
}

deletemodeltrangleWidget::~deletemodeltrangleWidget() = default;

void deletemodeltrangleWidget::retranslateUi()
{
    m_ui->retranslateUi(this);
}

// A click on the button that is already checked still emits clicked, so the user can send kind 1
// although the polyline is checked from the start.
void deletemodeltrangleWidget::on_radioButton_clicked()
{
    m_ui->doubleSpinBox->hide();
    m_ui->label_2->hide();
    m_selectType = 1;
    emit selectFaceType(1);
}

void deletemodeltrangleWidget::on_radioButton_2_clicked()
{
    // Shows the diameter controls but does not send the diameter; that goes out only when the
    // value changes.
    m_ui->doubleSpinBox->show();
    m_ui->label_2->show();
    m_selectType = 2;
    emit selectFaceType(2);
}

void deletemodeltrangleWidget::on_doubleSpinBox_valueChanged(double value)
{
    // The fraction is cut off, not rounded: 7.5 gives 7. With a step of 0.5, going from 7.0 to 7.5
    // therefore sends 7 a second time.
    m_brushDiameter = int(value);
    emit sig_setBrushDimas(float(m_brushDiameter));
}

void deletemodeltrangleWidget::on_pushButton_clicked()
{
    // The button stays enabled, so each click sends another request, whether or not anything is
    // marked.
    emit deleteSelectTrangleFace();
}

#include "moc_deletemodeltrangleWidget.cpp"
