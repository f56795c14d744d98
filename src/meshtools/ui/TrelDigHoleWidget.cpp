/*
 * Builds the drilling panel and turns its inputs into signals. Edits of shape, size, depth and the
 * check box leave as sig_ signals, which setBoolOperationView routes to the helper. In the other
 * direction the helper's updateToDigholeWidget makes the panel ask whether marks exist and set its
 * three buttons to match. Two conditions therefore run side by side: the selection governs the
 * inputs, the marks govern the buttons. The panel is also the helper's depth source, from
 * setBoolOperationView until its destructor.
 */
#include "meshtools/ui/TrelDigHoleWidget.h"

#include "scene/TrelModelInstanceManager.h"
#include "widgets/TrelThemeColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// The colour macros are joined to the text by literal concatenation, so they have to expand to
// string literals.
const char *const digHoleFieldStyle
    = "color: " TREL_TEXT_COLOR ";\nbackground-color:#1a1a1a;\nborder:0px;";
// The order of the rules counts: of several matching states with equal weight the last one wins. A
// pressed button is also hovered, so pressed stands after hover, and disabled stands at the end.
const char *const digHoleFilledStyle
    = "QPushButton { background-color: rgb(0, 161, 223); font: bold 16px \"Calibri\"; "
      "color: white; border-radius: 4px; border: 1px outset grey; }"
      "QPushButton:hover { background-color: rgb(0, 179, 248); }"
      "QPushButton:checked { background-color: rgb(212, 243, 254); color: grey; }"
      "QPushButton:pressed { background-color: rgb(224, 227, 225); color: grey; }"
      "QPushButton:disabled { background-color: #595959; color: " TREL_TEXT_COLOR
      "; border-radius: 2px; "
      "border: none; }";
const char *const digHoleOutlineStyle
    = "QPushButton { background-color: transparent; font: bold 16px \"Calibri\"; "
      "color: " TREL_TEXT_COLOR "; border-radius: 4px; border: 1px solid #00A1DF; }"
      "QPushButton:hover { background-color: #525561; border-color: #00E4C4; }"
      "QPushButton:checked { background-color: transparent; border-color: lightgrey; "
      "color: grey; }"
      "QPushButton:pressed { background-color: rgb(224, 227, 225); color: grey; }"
      "QPushButton:disabled { background-color: #595959; color: " TREL_TEXT_COLOR
      "; border-radius: 2px; "
      "border: none; }";

QDoubleSpinBox *digHoleSpin(QWidget *form, const char *name, int y, double value, const char *style)
{
    auto *box = new QDoubleSpinBox(form);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(130, y, 170, 30);
    box->setStyleSheet(QString::fromLatin1(style));
    // The range comes before the value, since a new box stops at 99.99 and would clamp a larger
    // start value.
    box->setRange(0.1, 200.0);
    box->setValue(value);
    return box;
}

QLabel *digHoleLabel(QWidget *form, const char *name, int y, int width)
{
    auto *label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(30, y, width, 30);
    return label;
}

QPushButton *digHoleButton(QWidget *form, const char *name, QRect geometry, const char *style)
{
    auto *button = new QPushButton(form);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setStyleSheet(QString::fromLatin1(style));
    return button;
}

} // namespace

void Ui_TrelDigHoleWidget::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("TrelDigHoleWidget"));
    form->resize(330, 294);
    label_4 = new QLabel(form);
    label_4->setObjectName(QStringLiteral("label_4"));
    label_4->setGeometry(30, 20, 271, 31);
    label_4->setStyleSheet(
        QStringLiteral("font: bold 17px ;\n  color:" TREL_BRAND_COLOR
                       ";\n  font-style:normal;\nbackground-color:" TREL_PANEL_COLOR ""));
    // Rows are 35 pixels apart (55, 90, 125, 160), which leaves 5 pixels between fields 30 high.
    // The fields start at 130 and are 170 wide, so they end at 300, like the right-hand button
    // below them.
    label = digHoleLabel(form, "label", 55, 91);
    _shapeComb = new QComboBox(form);
    _shapeComb->setObjectName(QStringLiteral("_shapeComb"));
    _shapeComb->setGeometry(130, 55, 170, 30);
    _shapeComb->setMaxCount(100);
    _shapeComb->setStyleSheet(QString::fromLatin1(digHoleFieldStyle));
    // Three empty entries for retranslateUi to name, since setItemText needs an existing row. The
    // row number is also what sig_shape_changed sends, so reordering the entries changes the
    // meaning of the signal.
    _shapeComb->addItem(QString());
    _shapeComb->addItem(QString());
    _shapeComb->addItem(QString());
    label_2 = digHoleLabel(form, "label_2", 90, 101);
    // The start values 3.0 and 4.0 must equal the initial m_size and m_depth: they are set before
    // the slots are connected, so no signal copies them over.
    _sizeSpin = digHoleSpin(form, "_sizeSpin", 90, 3.0, digHoleFieldStyle);
    label_3 = digHoleLabel(form, "label_3", 125, 101);
    _depthSpin
        = digHoleSpin(form, "_depthSpin", 125, 4.0,
                      "color: " TREL_TEXT_COLOR ";\nbackground-color:#1a1a1a;\nborder:0px;\n");
    _saveHoleCheckBox = new QCheckBox(form);
    _saveHoleCheckBox->setObjectName(QStringLiteral("_saveHoleCheckBox"));
    _saveHoleCheckBox->setGeometry(35, 160, 171, 30);
    pushButton_3
        = digHoleButton(form, "pushButton_3", QRect(30, 200, 130, 31), digHoleOutlineStyle);
    pushButton_2
        = digHoleButton(form, "pushButton_2", QRect(170, 200, 130, 31), digHoleOutlineStyle);
    pushButton = digHoleButton(form, "pushButton", QRect(30, 240, 271, 31), digHoleFilledStyle);
    retranslateUi(form);
    // Names that begin with an underscore give slots with two: _sizeSpin is served by
    // on__sizeSpin_valueChanged. It runs last so that filling the form calls no slot.
    QMetaObject::connectSlotsByName(form);
}

void Ui_TrelDigHoleWidget::retranslateUi(QWidget *form)
{
    auto tr
        = [](const char *text) { return QCoreApplication::translate("TrelDigHoleWidget", text); };
    form->setWindowTitle(tr("Form"));
    label_4->setText(tr("Hole"));
    label->setText(tr("Shape"));
    _shapeComb->setItemText(0, tr("Cylinder"));
    _shapeComb->setItemText(1, tr("Cube"));
    _shapeComb->setItemText(2, tr("Hexahedron"));
    label_2->setText(tr("Size"));
    _sizeSpin->setSuffix(tr(" mm"));
    label_3->setText(tr("Depth"));
    _depthSpin->setSuffix(tr(" mm"));
    _saveHoleCheckBox->setText(tr("Keep subtracted parts"));
    pushButton_3->setText(tr("Remove Last"));
    pushButton_2->setText(tr("Clear All"));
    pushButton->setText(tr("Apply"));
}

TrelDigHoleWidget::TrelDigHoleWidget(QWidget *parent)
    : TrelFrameWidget(parent)
    , m_ui(std::make_unique<Ui_TrelDigHoleWidget>())
{
    m_ui->setupUi(this);
    m_ui->_sizeSpin->setSuffix(tr("  mm"));
    m_ui->_depthSpin->setSuffix(tr("  mm"));
    // Off until the helper reports marks; selecting a model does not enable them.
    m_ui->pushButton->setEnabled(false);
    m_ui->pushButton_2->setEnabled(false);
    m_ui->pushButton_3->setEnabled(false);
}

TrelDigHoleWidget::~TrelDigHoleWidget()
{
    // The helper was given a pointer to this panel by setBoolOperationView, so the panel withdraws
    // it before it goes.
    TrelBoolOperationHelper::GetInstance()->forgetDepthSource(this);
}

void TrelDigHoleWidget::retranslateUi()
{
    m_ui->retranslateUi(this);
}

void TrelDigHoleWidget::onHaveModel()
{
    // Enables the panel as a whole. Children that were switched off one by one, such as the mark
    // buttons, stay off.
    setEnabled(true);
}

void TrelDigHoleWidget::onNotHaveModel()
{
    setEnabled(false);
}

// Which model was selected does not matter here, because Apply reads the selection when it is
// pressed.
void TrelDigHoleWidget::onSelectedModel(const NotifySelectModelArgs &args)
{
    Q_UNUSED(args)
    setInputsEnabled(true);
}

void TrelDigHoleWidget::onDeselectedModel()
{
    // The values stay in the locked inputs and apply again at the next selection.
    setInputsEnabled(false);
    emit hideModel();
}

// Leaves out Apply, Clear All and Remove Last, which follow the marks in on_updateButtonState().
void TrelDigHoleWidget::setInputsEnabled(bool enabled)
{
    m_ui->_depthSpin->setEnabled(enabled);
    m_ui->_shapeComb->setEnabled(enabled);
    m_ui->_sizeSpin->setEnabled(enabled);
    m_ui->_saveHoleCheckBox->setEnabled(enabled);
}

// Not bound by name despite its prefix: setBoolOperationView connects it. The signal brings no
// state, so the helper is asked afresh.
void TrelDigHoleWidget::on_updateButtonState()
{
    const bool marks = TrelBoolOperationHelper::GetInstance()->isHaveMarks();
    m_ui->pushButton->setEnabled(marks);
    m_ui->pushButton_2->setEnabled(marks);
    m_ui->pushButton_3->setEnabled(marks);
}

void TrelDigHoleWidget::on__sizeSpin_valueChanged(double value)
{
    // Stored before the signal, so a receiver that calls getSize() meanwhile gets the new value.
    m_size = value;
    emit sig_size_changed(value);
}

void TrelDigHoleWidget::on__depthSpin_valueChanged(double value)
{
    // Stored first for the same reason: the helper may ask getDepth() as its depth source while
    // handling the change.
    m_depth = value;
    emit sig_depth_changed(value);
}

// activated() comes only from the user's choice, also when the same entry is chosen again;
// renaming the entries on a language change sends nothing.
void TrelDigHoleWidget::on__shapeComb_activated(int index)
{
    emit sig_shape_changed(index);
}

void TrelDigHoleWidget::on__saveHoleCheckBox_stateChanged(int state)
{
    emit sig_save_changed(state == Qt::Checked);
}

void TrelDigHoleWidget::on_pushButton_clicked()
{
    const QList<TrelModelInstance *> selected
        = TrelModelInstanceManager::getInstance()->getSelectedInstance();
    // With several models selected only the first is drilled, so a selection of three sends one
    // signal. With none selected the press does nothing.
    if (!selected.isEmpty())
        emit digHole(selected.first());
}

void TrelDigHoleWidget::on_pushButton_2_clicked()
{
    emit clearHoleMark();
}

void TrelDigHoleWidget::on_pushButton_3_clicked()
{
    emit removeLastHoleMark();
}

void TrelDigHoleWidget::hideEvent(QHideEvent *event)
{
    TrelFrameWidget::hideEvent(event);
}

// Call it once for a pair: a second call would add the lambda connections again and run each
// change twice. The lambdas hold the helper as a bare pointer, so it must outlive the panel.
void setBoolOperationView(TrelBoolOperationHelper *helper, TrelDigHoleWidget *panel)
{
    helper->setDepthSource(panel);
    // The cutter is the view's and the panel's: its changes stay on the GUI thread, so the
    // panel is the context of every connection.
    QObject::connect(panel, &TrelDigHoleWidget::sig_depth_changed, panel,
                     [helper](double depth) { helper->slot_depth_value_changed(depth); });
    QObject::connect(panel, &TrelDigHoleWidget::sig_save_changed, panel,
                     [helper](bool keep) { helper->slot_save_type_value_changed(keep); });
    QObject::connect(panel, &TrelDigHoleWidget::sig_shape_changed, panel,
                     [helper](int shape) { helper->slot_shape_value_changed(shape); });
    QObject::connect(panel, &TrelDigHoleWidget::sig_size_changed, panel,
                     [helper](double size) { helper->slot_size_value_changed(size); });
    QObject::connect(panel, &TrelDigHoleWidget::hideModel, panel,
                     [helper] { helper->cutter().SetCurrentModelVisible(false); });
    // The helper is the sender here. With the panel as receiver the update runs in the panel's
    // thread, queued if the helper emits from another one.
    QObject::connect(helper, &TrelBoolOperationHelper::updateToDigholeWidget, panel,
                     &TrelDigHoleWidget::on_updateButtonState);
}

#include "moc_TrelDigHoleWidget.cpp"
