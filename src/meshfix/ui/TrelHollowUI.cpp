/*
 * Builds the hollowing form in code and turns a button press into one request signal. setupUi
 * creates the widgets, which Qt's parent tree owns while Ui_HollowUI keeps plain pointers; the
 * constructor then connects them and hides the base choices. A press switches the button off and
 * sends thickness and base kind through sigHollow, and the hollowing itself is left to the
 * receiver. That side reports back through on_hollow_finished, which switches the button on again
 * and closes the panel.
 */
#include "meshfix/ui/TrelHollowUI.h"

#include "widgets/TrelThemeColors.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

void Ui_HollowUI::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("HollowUI"));
    form->resize(330, 205);
    form->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    label_2 = new QLabel(form);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(30, 20, 270, 30);
    label_2->setStyleSheet(QStringLiteral("font: bold 17px; color: " TREL_BRAND_COLOR
                                          "; background-color: " TREL_PANEL_COLOR ";"));
    // Fixed positions, no outer layout: title and box start at 30 and are 270 wide, which leaves
    // 30 on the right of 330. The box ends at 70 + 115 = 185, 20 above the form's bottom at 205.
    layoutWidget = new QWidget(form);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(30, 70, 270, 115);
    formLayout = new QFormLayout(layoutWidget);
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setContentsMargins(0, 0, 0, 0);

    label = new QLabel(layoutWidget);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumHeight(30);
    label->setStyleSheet(QStringLiteral("color:#FFFFFF"));
    formLayout->setWidget(0, QFormLayout::LabelRole, label);
    _hollowValue = new QDoubleSpinBox(layoutWidget);
    _hollowValue->setObjectName(QStringLiteral("_hollowValue"));
    _hollowValue->setMinimumHeight(30);
    _hollowValue->setStyleSheet(
        QStringLiteral("color: " TREL_TEXT_COLOR "; background-color: #1a1a1a; border: none;"));
    // The maximum stays at Qt's default, so the thickness runs from 0.5 to 99.99.
    _hollowValue->setMinimum(0.5);
    _hollowValue->setValue(3.0);
    formLayout->setWidget(0, QFormLayout::FieldRole, _hollowValue);

    radioButton = new QRadioButton(layoutWidget);
    radioButton->setObjectName(QStringLiteral("radioButton"));
    radioButton->setChecked(false);
    formLayout->setWidget(1, QFormLayout::LabelRole, radioButton);
    radioButton_2 = new QRadioButton(layoutWidget);
    radioButton_2->setObjectName(QStringLiteral("radioButton_2"));
    radioButton_2->setChecked(true);
    formLayout->setWidget(1, QFormLayout::FieldRole, radioButton_2);

    _apply = new QPushButton(layoutWidget);
    _apply->setObjectName(QStringLiteral("_apply"));
    _apply->setMinimumHeight(30);
    formLayout->setWidget(2, QFormLayout::SpanningRole, _apply);

    checkBox = new QCheckBox(form);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setTristate(false);

    // Comes last because it writes to every label, button and field created above.
    retranslateUi(form);
}

void Ui_HollowUI::retranslateUi(QWidget *form)
{
    // Context and source text together are the lookup key: changing either one loses the
    // translation, and the source text is then shown.
    auto tr = [](const char *text) { return QCoreApplication::translate("HollowUI", text); };
    form->setWindowTitle(tr("Form"));
    label_2->setText(tr("Hollow"));
    label->setText(tr("Thickness"));
    _hollowValue->setSuffix(tr(" mm"));
    radioButton->setText(tr("Open Base"));
    radioButton_2->setText(tr("Closed Base"));
    _apply->setText(tr("Hollow"));
    checkBox->setText(tr("保留底部"));
}

TrelHollowUI::TrelHollowUI(QWidget *parent)
    : TrelSelectionPanel(parent)
    , m_ui(std::make_unique<Ui_HollowUI>())
{
    m_ui->setupUi(this);
    setSelectionControls({m_ui->_apply, m_ui->_hollowValue});
    // setupUi does not connect slots by name here, so each one is connected by hand. Adding
    // QMetaObject::connectSlotsByName would make the on_... slots run twice.
    connect(m_ui->_apply, &QPushButton::clicked, this, &TrelHollowUI::applybtn_clicked);
    connect(m_ui->radioButton, &QRadioButton::clicked, this, &TrelHollowUI::on_radioButton_clicked);
    connect(m_ui->radioButton_2, &QRadioButton::clicked, this,
            &TrelHollowUI::on_radioButton_2_clicked);
    connect(m_ui->checkBox, &QCheckBox::stateChanged, this,
            &TrelHollowUI::on_checkBox_stateChanged);
    m_ui->checkBox->hide();
    // Only a closed base is offered for now; the open one is reached by callers only.
    m_ui->radioButton->hide();
    m_ui->radioButton_2->hide();
}

TrelHollowUI::~TrelHollowUI() = default;

void TrelHollowUI::retranslateUi()
{
    m_ui->retranslateUi(this);
}

void TrelHollowUI::initWidget()
{
    m_ui->checkBox->hide();
}

void TrelHollowUI::applybtn_clicked()
{
    // One request at a time: the button comes back with the worker's end.
    m_ui->_apply->setEnabled(false);
    // The second argument is true for a closed base. With the form untouched the signal carries
    // 3.0 and true.
    emit sigHollow(m_ui->_hollowValue->value(), m_ui->radioButton_2->isChecked());
}

void TrelHollowUI::on_hollow_finished()
{
    // Directly connected receivers run while the panel is still open and the button still off.
    emit finishHollow(true);
    m_ui->_apply->setEnabled(true);
    close();
}

void TrelHollowUI::on_radioButton_clicked()
{
    // Checked first, because Qt refuses to uncheck the checked button of an exclusive group.
    // setChecked does not emit clicked, so the two slots do not call each other.
    m_ui->radioButton->setChecked(true);
    m_ui->radioButton_2->setChecked(false);
}

void TrelHollowUI::on_radioButton_2_clicked()
{
    m_ui->radioButton_2->setChecked(true);
    m_ui->radioButton->setChecked(false);
}

void TrelHollowUI::on_checkBox_stateChanged(int state)
{
    m_keepBottomFlag = state == Qt::PartiallyChecked;
}

#include "moc_TrelHollowUI.cpp"
