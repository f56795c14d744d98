/*
 * Lets the user edit the sizes of supports and passes each change on in two ways: into the shared
 * TrelSupportParam and out through signals. The form class creates the controls in a column
 * layout, and the page fills them from the parameters in updateUIParam. While that runs, the
 * valueChanged connections are taken off, so showing a value is not mistaken for an edit. The
 * boxes hold diameters and the parameters radii, so values are doubled on the way in and halved on
 * the way out. The body diameter limits the other two boxes, and its slot moves those limits
 * before it stores its own value.
 */
#include "support/ui/TrelEditSupportUI.h"

#include "support/ui/TrelSupportStyles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TrelSupportParam *params()
{
    return TrelSupportParam::Instance();
}

// For the head length and touch point boxes the range given here is only a start: updateUIParam
// and each new diameter move the head length's lower end and the touch point's upper end.
QDoubleSpinBox *sizeBox(QWidget *parent, const char *name, double minimum, double maximum)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    box->setSingleStep(0.1);
    box->setDecimals(2);
    box->setStyleSheet(QLatin1String(TrelSupportStyles::Field));
    return box;
}

QLabel *rowLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The new layout belongs to the column once added. It is returned so that a caller can still
// adjust margins and spacing, as the button row does.
QHBoxLayout *row(QVBoxLayout *column, QWidget *left, QWidget *right)
{
    auto *layout = new QHBoxLayout;
    layout->addWidget(left);
    layout->addWidget(right);
    column->addLayout(layout);
    return layout;
}

} // namespace

void Ui_EditSupportUI::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("EditSupportUI"));
    form->resize(322, 259);
    form->setMinimumSize(235, 200);
    form->setMaximumSize(335, 300);
    auto *column = new QVBoxLayout(form);
    column->setSpacing(5);
    column->setContentsMargins(30, 0, 30, 14);

    label_mode = rowLabel(form, "label_mode");
    label_mode->setMinimumSize(100, 30);
    m_mode = new QComboBox(form);
    m_mode->setObjectName(QStringLiteral("m_mode"));
    m_mode->setMaximumSize(170, 35);
    row(column, label_mode, m_mode);

    label_Diameter = rowLabel(form, "label_Diameter");
    label_Diameter->setFixedSize(150, 30);
    // With diameters from 0.5 to 5.0, the limits derived from them stay inside the other boxes'
    // fixed ends: the touch point's minimum is 0.2 and the head length's maximum 15.0, so neither
    // range can turn over.
    m_Diameter = sizeBox(form, "m_Diameter", 0.5, 5.0);
    m_Diameter->setMaximumSize(103, 35);
    row(column, label_Diameter, m_Diameter);

    label_HeadLength = rowLabel(form, "label_HeadLength");
    label_HeadLength->setFixedSize(150, 30);
    m_HeadLength = sizeBox(form, "m_HeadLength", 0.5, 15.0);
    m_HeadLength->setMaximumSize(103, 35);
    row(column, label_HeadLength, m_HeadLength);

    label_TouchPointSize = rowLabel(form, "label_TouchPointSize");
    label_TouchPointSize->setMinimumSize(100, 30);
    label_TouchPointSize->setMaximumSize(150, 30);
    m_TouchPointSize = sizeBox(form, "m_TouchPointSize", 0.2, 3.0);
    m_TouchPointSize->setMinimumWidth(103);
    m_TouchPointSize->setMaximumHeight(35);
    row(column, label_TouchPointSize, m_TouchPointSize);

    auto *littleRow = new QHBoxLayout;
    littleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pCBLittleSupport = new QCheckBox(form);
    m_pCBLittleSupport->setObjectName(QStringLiteral("m_pCBLittleSupport"));
    m_pCBLittleSupport->setMaximumSize(120, 35);
    littleRow->addWidget(m_pCBLittleSupport);
    column->addLayout(littleRow);

    m_pBtnDeleteAllSupports = new QPushButton(form);
    m_pBtnDeleteAllSupports->setObjectName(QStringLiteral("m_pBtnDeleteAllSupports"));
    m_pBtnApplyEditSupport = new QPushButton(form);
    m_pBtnApplyEditSupport->setObjectName(QStringLiteral("m_pBtnApplyEditSupport"));
    for (QPushButton *button : {m_pBtnDeleteAllSupports, m_pBtnApplyEditSupport}) {
        button->setFixedHeight(35);
        button->setMaximumWidth(145);
        button->setStyleSheet(QLatin1String(TrelSupportStyles::Apply));
    }
    buttonRow = row(column, m_pBtnDeleteAllSupports, m_pBtnApplyEditSupport);
    QMargins margins = buttonRow->contentsMargins();
    margins.setBottom(20);
    buttonRow->setContentsMargins(margins);
    buttonRow->setSpacing(12);

    retranslateUi(form);
    // Connects the slots named after a control and its signal, and it is the only connection the
    // editingFinished and clicked slots get. The mode's handler is not declared as a slot, so it
    // is not found here and the constructor connects it.
    QMetaObject::connectSlotsByName(form);
}

void Ui_EditSupportUI::retranslateUi(QWidget *form)
{
    const auto tr
        = [](const char *text) { return QCoreApplication::translate("EditSupportUI", text); };
    form->setWindowTitle(tr("Form"));
    label_mode->setText(tr("Mode"));
    label_Diameter->setText(tr("Diameter"));
    m_Diameter->setSuffix(tr(" mm"));
    label_HeadLength->setText(tr("Head Length"));
    m_HeadLength->setSuffix(tr(" mm"));
    label_TouchPointSize->setText(tr("TouchPoint Size"));
    m_TouchPointSize->setSuffix(tr(" mm"));
    m_pCBLittleSupport->setText(tr("Secondary Supports"));
    m_pBtnDeleteAllSupports->setText(tr("Remove All"));
    m_pBtnApplyEditSupport->setText(tr("Apply"));
}

TrelEditSupportUI::TrelEditSupportUI(QWidget *parent)
    : TrelFrameWidget(parent)
    , m_ui(std::make_unique<Ui_EditSupportUI>())
{
    m_ui->setupUi(this);
    m_ui->buttonRow->setSpacing(15);
    const QMap<TrelSupportParam::EditMode, QString> modes = params()->modelStyleMap();
    {
        // Filling the list must not count as a change of mode.
        const QSignalBlocker blocker(m_ui->m_mode);
        // The map runs in key order, so the first entry is the mode with the lowest number. Each
        // item carries that number as its data, which the mode handler reads back.
        for (auto it = modes.cbegin(); it != modes.cend(); ++it)
            m_ui->m_mode->addItem(it.value(), int(it.key()));
        m_ui->m_mode->setCurrentIndex(0);
    }
    // The blocked signal has told nobody about the mode, so the parameters are given their
    // starting mode directly.
    params()->setEditModeStyle(TrelSupportParam::EDIT_NORMAL);
    // Qt 6 combo boxes announce a changed text only by currentTextChanged.
    connect(m_ui->m_mode, &QComboBox::currentTextChanged, this,
            &TrelEditSupportUI::on_m_mode_currentIndexChanged);
    m_ui->m_pCBLittleSupport->setEnabled(false);
    m_ui->label_mode->hide();
    m_ui->m_mode->hide();
    m_ui->m_pCBLittleSupport->hide();
    updateUIParam();
}

TrelEditSupportUI::~TrelEditSupportUI() = default;

void TrelEditSupportUI::supportParamValueChanged()
{
    updateUIParam();
}

void TrelEditSupportUI::retranslateUi()
{
    m_ui->retranslateUi(this);
}

// The by-name connection from setupUi may still be in place. UniqueConnection then adds no second
// one, which would run the slot twice for each change.
void TrelEditSupportUI::connectSigSlot()
{
    connect(m_ui->m_TouchPointSize, SIGNAL(valueChanged(double)), this,
            SLOT(on_m_TouchPointSize_valueChanged(double)), Qt::UniqueConnection);
    connect(m_ui->m_HeadLength, SIGNAL(valueChanged(double)), this,
            SLOT(on_m_HeadLength_valueChanged(double)), Qt::UniqueConnection);
    connect(m_ui->m_Diameter, SIGNAL(valueChanged(double)), this,
            SLOT(on_m_Diameter_valueChanged(double)), Qt::UniqueConnection);
}

// Takes off the by-name connections as well, since both are made by signature. The editingFinished
// slots stay connected.
void TrelEditSupportUI::disconnectSigSlot()
{
    disconnect(m_ui->m_TouchPointSize, SIGNAL(valueChanged(double)), this,
               SLOT(on_m_TouchPointSize_valueChanged(double)));
    disconnect(m_ui->m_HeadLength, SIGNAL(valueChanged(double)), this,
               SLOT(on_m_HeadLength_valueChanged(double)));
    disconnect(m_ui->m_Diameter, SIGNAL(valueChanged(double)), this,
               SLOT(on_m_Diameter_valueChanged(double)));
}

// Without the disconnection, setting a limit or value would run the slots and write a clamped size
// back into the parameters. With a body radius of 1.0 the diameter shows 2.0, the touch point may
// go up to 2.0 and the head length starts at 2.0.
void TrelEditSupportUI::updateUIParam()
{
    disconnectSigSlot();
    const TrelSupportParam::Values v = params()->values();
    // The limits first: a value outside them shows clamped, the parameter keeps its own.
    m_ui->m_TouchPointSize->setMaximum(2.0 * v.supportBodyRadius);
    m_ui->m_HeadLength->setMinimum(2.0 * v.supportBodyRadius);
    m_ui->m_Diameter->setValue(2.0 * v.supportBodyRadius);
    m_ui->m_HeadLength->setValue(v.supportHeadLength);
    m_ui->m_TouchPointSize->setValue(2.0 * v.supportTouchPointRadius);
    connectSigSlot();
}

// Going from a diameter of 2.0 to 0.8 with a touch point of 1.0, the new maximum clamps that box
// to 0.8, and its slot stores a radius of 0.4 and emits its signals. Only then is the body radius
// set to 0.4, so listeners to the first signals still read the old body radius.
void TrelEditSupportUI::on_m_Diameter_valueChanged(double diameter)
{
    // A box the new limits clamp reports through its own slot before the body radius.
    m_ui->m_TouchPointSize->setMaximum(diameter);
    m_ui->m_HeadLength->setMinimum(diameter);
    const float radius = float(diameter / 2);
    params()->setSupportBodyRadius(radius, false);
    emit sig_editedParam();
    emit sig_supportBodyRadiusChanging(radius);
}

// The parameter is set before the signals go out, so a listener that reads the parameters finds
// the new radius.
void TrelEditSupportUI::on_m_TouchPointSize_valueChanged(double size)
{
    const float radius = float(size / 2);
    params()->setSupportTouchPointRadius(radius, false);
    emit sig_editedParam();
    emit sig_touchPointSupportChanging(radius);
}

void TrelEditSupportUI::on_m_HeadLength_valueChanged(double length)
{
    params()->setSupportHeadLength(float(length), false);
    emit sig_editedParam();
    emit sig_supportHeadLengthChanging(float(length));
}

// Unlike valueChanged, which can fire many times while a size is being changed, editingFinished
// comes when the box loses focus or Enter is pressed. The two slots below pass on the end of their
// own edits likewise.
void TrelEditSupportUI::on_m_Diameter_editingFinished()
{
    emit sig_endEditSupportBodyRadius();
}

void TrelEditSupportUI::on_m_TouchPointSize_editingFinished()
{
    emit sig_endEditTouchPoint();
}

void TrelEditSupportUI::on_m_HeadLength_editingFinished()
{
    emit sig_endEditSupportHeadLength();
}

void TrelEditSupportUI::on_m_pBtnApplyEditSupport_clicked()
{
    emit sig_EditFinished();
}

void TrelEditSupportUI::on_m_pBtnDeleteAllSupports_clicked()
{
    emit sig_removeAllSupport();
}

// The three sizes cannot be edited while the box is checked. Unchecking it is what enables them
// again, which the mode handler relies on.
void TrelEditSupportUI::on_m_pCBLittleSupport_clicked(bool checked)
{
    params()->setGenerateLittleSupport(checked);
    for (QDoubleSpinBox *box : {m_ui->m_Diameter, m_ui->m_HeadLength, m_ui->m_TouchPointSize})
        box->setEnabled(!checked);
}

void TrelEditSupportUI::on_m_mode_currentIndexChanged(const QString &text)
{
    // By the item's mode number: the text is translated and changes with the language.
    const QVariant mode = m_ui->m_mode->currentData();
    // Without a current item the data is invalid, and the text is all there is to choose the mode
    // by.
    if (mode.isValid())
        params()->setEditModeStyle(TrelSupportParam::EditMode(mode.toInt()));
    else
        params()->setEditModeStyle(text);
    const QString advanced = params()->modelStyleMap().value(TrelSupportParam::EDIT_ADVANCED);
    // Asks the parameters rather than the item, so the branch follows the mode in force whichever
    // way it was set above.
    if (params()->editModeStyle() == TrelSupportParam::EDIT_ADVANCED) {
        m_ui->m_pCBLittleSupport->setEnabled(true);
        emit sig_ChangeEditMode(advanced);
        return;
    }
    emit sig_ChangeEditMode(params()->modelStyleMap().value(TrelSupportParam::EDIT_NORMAL));
    // click() rather than setChecked(false), because only a click runs the clicked slot that
    // clears the parameter and enables the size boxes. It must come before the box is disabled: a
    // disabled button ignores click().
    if (m_ui->m_pCBLittleSupport->isChecked())
        m_ui->m_pCBLittleSupport->click();
    m_ui->m_pCBLittleSupport->setEnabled(false);
}

#include "moc_TrelEditSupportUI.cpp"
