/*
 * Collects the plane, height and chain settings for adding a base to a scan, and reports them by
 * signal. The slots copy widget values into the m_ fields, and sendAllValues then sends the whole
 * set, so a receiver does not have to merge partial updates. Confirm, Edit and Repair form a small
 * state machine: activating the plane enables Confirm alone, confirming enables Edit and Repair,
 * and editing goes back to Confirm alone. Model and selection notifications separately enable or
 * disable the height boxes and the panel.
 */
#include "dental/ui/TrelScanDentalModelReapairForm.h"

#include "meshfix/ui/TrelMeshfixPanelStyle.h"
#include "scene/TrelModelInstanceManager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The option grid sits below the Z row, where the window can reach it; the panel and its
// Repair button move down by its height.
constexpr int optionGridTop = 331;
// Used twice: the form is 395 + 70 = 465 high, and Repair starts at 331 + 70 = 401. The Z row
// above ends at 294 + 30 = 324, which leaves 7 pixels before the grid.
constexpr int optionGridHeight = 70;

// The parent passed as form owns the box. The name becomes the object name that connectSlotsByName
// matches, so "doubleSpinBox_2" has to agree with on_doubleSpinBox_2_valueChanged.
QDoubleSpinBox *scanFormSpinBox(QWidget *form, const char *name, const QRect &geometry)
{
    auto *box = new QDoubleSpinBox(form);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    return box;
}

QPushButton *scanFormButton(QWidget *form, const char *name, const QRect &geometry)
{
    auto *button = new QPushButton(form);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setStyleSheet(TrelMeshfixPanelStyle::actionButtonStyle());
    return button;
}

} // namespace

void Ui_TrelScanDentalModelReapairForm::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("TrelScanDentalModelReapairForm"));
    form->resize(326, 395 + optionGridHeight);

    label_5 = new QLabel(form);
    label_5->setObjectName(QStringLiteral("label_5"));
    label_5->setGeometry(QRect(30, 20, 261, 31));
    label_5->setStyleSheet(TrelMeshfixPanelStyle::titleStyle(17));

    label_view = new QLabel(form);
    label_view->setObjectName(QStringLiteral("label_view"));
    label_view->setGeometry(QRect(30, 60, 271, 150));
    label_view->setAlignment(Qt::AlignCenter);

    // The three radio buttons lie over the area of label_view. The constructor hides them, which
    // leaves the picture uncovered.
    radioButton = new QRadioButton(form);
    radioButton->setObjectName(QStringLiteral("radioButton"));
    radioButton->setGeometry(QRect(20, 60, 115, 19));
    radioButton->setCheckable(false);
    radioButton_2 = new QRadioButton(form);
    radioButton_2->setObjectName(QStringLiteral("radioButton_2"));
    radioButton_2->setGeometry(QRect(20, 85, 115, 19));
    radioButton_3 = new QRadioButton(form);
    radioButton_3->setObjectName(QStringLiteral("radioButton_3"));
    radioButton_3->setGeometry(QRect(20, 110, 115, 19));
    radioButton_3->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    radioButton_3->setChecked(true);
    buttonGroup = new QButtonGroup(form);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    buttonGroup->addButton(radioButton);
    buttonGroup->addButton(radioButton_2);
    buttonGroup->addButton(radioButton_3);

    gridLayoutWidget = new QWidget(form);
    gridLayoutWidget->setObjectName(QStringLiteral("gridLayoutWidget"));
    gridLayoutWidget->setGeometry(QRect(32, optionGridTop, 267, optionGridHeight));
    gridLayoutWidget->setStyleSheet(TrelMeshfixPanelStyle::optionStyle());
    gridLayout = new QGridLayout(gridLayoutWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    checkBox = new QCheckBox(gridLayoutWidget);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    label_3 = new QLabel(gridLayoutWidget);
    label_3->setObjectName(QStringLiteral("label_3"));
    // An empty rectangle is enough here, since gridLayout sets the geometry of its cells.
    doubleSpinBox_3 = scanFormSpinBox(gridLayoutWidget, "doubleSpinBox_3", QRect());
    doubleSpinBox_3->setRange(1, 5);
    doubleSpinBox_3->setSingleStep(1);
    doubleSpinBox_3->setValue(2);
    checkBox_2 = new QCheckBox(gridLayoutWidget);
    checkBox_2->setObjectName(QStringLiteral("checkBox_2"));
    label_4 = new QLabel(gridLayoutWidget);
    label_4->setObjectName(QStringLiteral("label_4"));
    doubleSpinBox_4 = scanFormSpinBox(gridLayoutWidget, "doubleSpinBox_4", QRect());
    doubleSpinBox_4->setRange(1, 99);
    doubleSpinBox_4->setSingleStep(1);
    doubleSpinBox_4->setValue(4);
    checkBox_3 = new QCheckBox(gridLayoutWidget);
    checkBox_3->setObjectName(QStringLiteral("checkBox_3"));
    checkBox_5 = new QCheckBox(gridLayoutWidget);
    checkBox_5->setObjectName(QStringLiteral("checkBox_5"));
    gridLayout->addWidget(checkBox, 0, 0);
    gridLayout->addWidget(label_3, 0, 1);
    gridLayout->addWidget(doubleSpinBox_3, 0, 2);
    gridLayout->addWidget(checkBox_2, 1, 0);
    gridLayout->addWidget(label_4, 1, 1);
    gridLayout->addWidget(doubleSpinBox_4, 1, 2);
    gridLayout->addWidget(checkBox_3, 2, 0);
    gridLayout->addWidget(checkBox_5, 2, 1, 1, 2);

    label_2 = new QLabel(form);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(QRect(32, 258, 131, 30));
    doubleSpinBox_2 = scanFormSpinBox(form, "doubleSpinBox_2", QRect(168, 258, 131, 30));
    doubleSpinBox_2->setStyleSheet(TrelMeshfixPanelStyle::fieldStyle());
    doubleSpinBox_2->setSuffix(QStringLiteral(" mm"));
    doubleSpinBox_2->setDecimals(2);
    doubleSpinBox_2->setRange(0.01, 99.99);
    doubleSpinBox_2->setValue(6);

    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(32, 294, 131, 30));
    doubleSpinBox = scanFormSpinBox(form, "doubleSpinBox", QRect(168, 294, 131, 30));
    doubleSpinBox->setStyleSheet(TrelMeshfixPanelStyle::fieldStyle());
    doubleSpinBox->setSuffix(QStringLiteral(" mm"));
    doubleSpinBox->setDecimals(2);
    doubleSpinBox->setRange(0.1, 99.99);
    doubleSpinBox->setSingleStep(0.1);
    doubleSpinBox->setValue(0.1);

    // This check box and pushButton_2 occupy the same strip as Confirm and Edit, around y 220 to
    // 252. The constructor hides this pair; showing it again would make the two pairs overlap.
    checkBox_4 = new QCheckBox(form);
    checkBox_4->setObjectName(QStringLiteral("checkBox_4"));
    checkBox_4->setGeometry(QRect(32, 222, 191, 30));
    pushButton_2 = scanFormButton(form, "pushButton_2", QRect(229, 222, 50, 30));
    confirmPlaneBtn = scanFormButton(form, "confirmPlaneBtn", QRect(30, 220, 131, 31));
    editPlaneBtn = scanFormButton(form, "editPlaneBtn", QRect(170, 220, 131, 31));
    pushButton
        = scanFormButton(form, "pushButton", QRect(31, optionGridTop + optionGridHeight, 271, 30));

    retranslateUi(form);
    // Placed after the starting values, so that setting them, such as 6 for the base height, calls
    // no slot. The constructor copies those values into the fields itself.
    QMetaObject::connectSlotsByName(form);
}

void Ui_TrelScanDentalModelReapairForm::retranslateUi(QWidget *form)
{
    auto tr = [](const char *text) {
        return QCoreApplication::translate("TrelScanDentalModelReapairForm", text);
    };
    form->setWindowTitle(tr("Form"));
    label_5->setText(tr("Adding Base"));
    radioButton->setText(tr("Three Points"));
    radioButton_2->setText(tr("Horizontal Plane"));
    radioButton_3->setText(tr("左6右6和1"));
    checkBox->setText(tr("镂空"));
    label_3->setText(tr("壁厚"));
    checkBox_2->setText(tr("打洞"));
    label_4->setText(tr("直径"));
    checkBox_3->setText(tr("切分"));
    checkBox_5->setText(tr("蜂窝状底托和定位孔"));
    label_2->setText(tr("Base-Height"));
    label->setText(tr("Z"));
    checkBox_4->setText(tr("Reference surface adjustment"));
    pushButton_2->setText(tr("OK"));
    confirmPlaneBtn->setText(tr("Confirm"));
    editPlaneBtn->setText(tr("Edit"));
    pushButton->setText(tr("Repair"));
}

TrelScanDentalModelReapairForm::TrelScanDentalModelReapairForm(QWidget *parent)
    : TrelFrameWidget(parent)
    , m_ui(std::make_unique<Ui_TrelScanDentalModelReapairForm>())
{
    Ui_TrelScanDentalModelReapairForm &ui = *m_ui;
    ui.setupUi(this);
    ui.doubleSpinBox->setSingleStep(0.1);
    // An image that cannot be loaded gives a null pixmap, and the label is then left without a
    // still. Scaling keeps the proportions within 300 x 150: a 600 x 400 image would become 225 x
    // 150.
    const QPixmap still(QStringLiteral(":/image/scandental.gif"));
    if (!still.isNull())
        ui.label_view->setPixmap(
            still.scaled(QSize(300, 150), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The panel is the parent of both movies because QLabel does not take ownership in setMovie.
    // They are children, so they still exist when the destructor body stops them.
    m_edgeMovie
        = new QMovie(QStringLiteral(":/image/delete_ScanModel_Edge.gif"), QByteArray(), this);
    m_teethMovie = new QMovie(QStringLiteral(":/image/scandental2.gif"), QByteArray(), this);
    // Reads the size that setupUi gave the label, 271 x 150, and scales frames to exactly that,
    // whatever their proportions.
    m_teethMovie->setScaledSize(ui.label_view->size());

    // These ids are not the values of m_choice. radioButton has id 1 and choice 1, radioButton_2
    // has id 2 but choice 0, and radioButton_3 has id 3 but choice 2.
    ui.buttonGroup->setId(ui.radioButton, 1);
    ui.buttonGroup->setId(ui.radioButton_2, 2);
    ui.buttonGroup->setId(ui.radioButton_3, 3);

    m_baseHeight = ui.doubleSpinBox_2->value();
    m_z = ui.doubleSpinBox->value();
    emit setBaseHight(float(m_baseHeight));

    if (ui.radioButton->isChecked()) {
        m_choice = 1;
        ui.doubleSpinBox->setEnabled(false);
        ui.pushButton->setEnabled(false);
        ui.doubleSpinBox->hide();
        ui.label->hide();
        ui.label_view->setMovie(m_teethMovie);
    } else if (ui.radioButton_2->isChecked()) {
        m_choice = 0;
        ui.doubleSpinBox->setEnabled(true);
        ui.pushButton->setEnabled(true);
        ui.doubleSpinBox->show();
        ui.label->show();
    } else {
        ui.label_view->setMovie(m_teethMovie);
    }
    // Overrides whatever the branches above set, so the panel starts with choice 2, in line with
    // radioButton_3, which setupUi checks.
    m_choice = 2;
    emit referencePlaneSet(m_choice);
    emit deleteEdgeTrangleFace(true);

    // The position in this list is the meaning: 0 hollowing, 1 holes, 2 splitting, 3 the honeycomb
    // tray with locating holes. setOption and the receivers of setAllValue depend on this order.
    m_options = {ui.checkBox->isChecked(), ui.checkBox_2->isChecked(), ui.checkBox_3->isChecked(),
                 ui.checkBox_5->isChecked()};
    m_wallThickness = ui.doubleSpinBox_3->value();
    m_holeDiameter = ui.doubleSpinBox_4->value();
    m_planeExists = false;

    ui.radioButton->hide();
    ui.radioButton_2->hide();
    ui.radioButton_3->hide();
    ui.radioButton->setEnabled(false);
    ui.radioButton_2->setEnabled(false);
    ui.radioButton_3->setEnabled(false);
    ui.pushButton_2->setEnabled(false);
    ui.checkBox_4->setEnabled(false);
    // Goes with checkBox_3 being unchecked at the start; on_checkBox_3_stateChanged enables it
    // later.
    ui.checkBox_5->setEnabled(false);
    // The option grid stays shown: hidden, the chain's later steps could not be reached.
    ui.confirmPlaneBtn->setEnabled(false);
    ui.editPlaneBtn->setEnabled(false);
    ui.pushButton->setEnabled(false);
    ui.pushButton_2->hide();
    ui.checkBox_4->hide();
}

TrelScanDentalModelReapairForm::~TrelScanDentalModelReapairForm()
{
    m_edgeMovie->stop();
    m_teethMovie->stop();
}

void TrelScanDentalModelReapairForm::retranslateUi()
{
    m_ui->retranslateUi(this);
}

bool TrelScanDentalModelReapairForm::teethAnimationRunning() const
{
    return m_teethMovie->state() == QMovie::Running;
}

bool TrelScanDentalModelReapairForm::edgeAnimationRunning() const
{
    return m_edgeMovie->state() == QMovie::Running;
}

void TrelScanDentalModelReapairForm::showEvent(QShowEvent *event)
{
    TrelFrameWidget::showEvent(event);
    m_teethMovie->start();
}

// Both are stopped because switching the label to another movie does not stop the previous one.
void TrelScanDentalModelReapairForm::hideEvent(QHideEvent *event)
{
    TrelFrameWidget::hideEvent(event);
    m_teethMovie->stop();
    m_edgeMovie->stop();
}

// Signals emitted in the constructor go out before an owner can connect to the panel, so this call
// is how a view connected afterwards gets the current choice and values.
void TrelScanDentalModelReapairForm::onSetReferencePlane(bool)
{
    emit referencePlaneSet(m_choice);
    sendAllValues();
}

void TrelScanDentalModelReapairForm::confirmAndEditBtnDisable()
{
    m_ui->confirmPlaneBtn->setEnabled(false);
    m_ui->editPlaneBtn->setEnabled(false);
    m_ui->pushButton->setEnabled(false);
}

bool TrelScanDentalModelReapairForm::haveSelection() const
{
    return !TrelModelInstanceManager::getInstance()->getSelectedInstance().isEmpty();
}

// Enables the panel only. Qt keeps a child disabled if it was disabled explicitly, so the two
// height boxes turned off by onNotHaveModel stay off until onSelectedModel.
void TrelScanDentalModelReapairForm::onHaveModel()
{
    setEnabled(true);
}

void TrelScanDentalModelReapairForm::onNotHaveModel()
{
    m_ui->doubleSpinBox->setEnabled(false);
    m_ui->doubleSpinBox_2->setEnabled(false);
    setEnabled(false);
}

void TrelScanDentalModelReapairForm::onSelectedModel(const NotifySelectModelArgs &)
{
    m_ui->doubleSpinBox->setEnabled(true);
    m_ui->doubleSpinBox_2->setEnabled(true);
}

// Confirm and Edit keep their state, and onSelectedModel gives back only the height boxes. Repair
// returns through Confirm or through one of the two enable calls below.
void TrelScanDentalModelReapairForm::onDeselectedModel()
{
    m_ui->doubleSpinBox->setEnabled(false);
    m_ui->doubleSpinBox_2->setEnabled(false);
    if (!m_ui->radioButton->isChecked())
        m_ui->pushButton->setEnabled(false);
}

// Despite the name, true enables Repair and false disables it.
void TrelScanDentalModelReapairForm::onScanDentalBtnDisable(bool enable)
{
    m_ui->pushButton->setEnabled(enable);
}

void TrelScanDentalModelReapairForm::on_pushButton_enable(bool enable)
{
    m_ui->pushButton->setEnabled(enable);
}

// The box rounds to two decimals and clamps to 0.1 to 99.99, so 12.347 becomes 12.35 and -3
// becomes 0.1. If the shown value changes, valueChanged runs the slot that updates m_z and emits
// setPlanePosition. An equal value emits nothing, which ends an echo between view and panel.
void TrelScanDentalModelReapairForm::onSetPlanePos(double z)
{
    m_ui->doubleSpinBox->setValue(z);
}

// Kept for planeNormal() and planePoint(); on_pushButton_clicked sends fixed vectors and does not
// read these.
void TrelScanDentalModelReapairForm::onSetPlaneNormalAndPoint(QVector3D normal, QVector3D point)
{
    m_planeNormal = normal;
    m_planePoint = point;
}

void TrelScanDentalModelReapairForm::onHaveReferencePlane(bool have)
{
    m_planeExists = have;
    m_ui->checkBox_4->setEnabled(have);
}

// Either way Edit and Repair go off, so a newly activated plane has to be confirmed before Repair
// opens. With false all three buttons are off.
void TrelScanDentalModelReapairForm::onActivatePlaneAdjustbtn(bool activate)
{
    m_ui->confirmPlaneBtn->setEnabled(activate);
    m_ui->editPlaneBtn->setEnabled(false);
    m_ui->pushButton->setEnabled(false);
    update();
}

void TrelScanDentalModelReapairForm::sendAllValues()
{
    emit setAllValue(float(m_z), float(m_baseHeight), float(m_wallThickness), float(m_holeDiameter),
                     m_options);
}

// The index must be 0 to 3, the size of m_options. A partially checked state leaves the flag as it
// was, but the values are still sent.
void TrelScanDentalModelReapairForm::setOption(int index, int state)
{
    if (state == Qt::Checked)
        m_options[index] = true;
    else if (state == Qt::Unchecked)
        m_options[index] = false;
    sendAllValues();
}

void TrelScanDentalModelReapairForm::on_doubleSpinBox_2_valueChanged(double value)
{
    m_baseHeight = value;
    sendAllValues();
}

// Moves the plane first and then sends the full set, so a change of height emits two signals where
// the other boxes emit one.
void TrelScanDentalModelReapairForm::on_doubleSpinBox_valueChanged(double value)
{
    m_z = value;
    emit setPlanePosition(float(m_z));
    sendAllValues();
}

void TrelScanDentalModelReapairForm::on_doubleSpinBox_3_valueChanged(double value)
{
    m_wallThickness = value;
    sendAllValues();
}

void TrelScanDentalModelReapairForm::on_doubleSpinBox_4_valueChanged(double value)
{
    m_holeDiameter = value;
    sendAllValues();
}

void TrelScanDentalModelReapairForm::on_checkBox_stateChanged(int state)
{
    setOption(0, state);
}

void TrelScanDentalModelReapairForm::on_checkBox_2_stateChanged(int state)
{
    setOption(1, state);
}

// Option 3 counts only together with option 2. Suppose both boxes are ticked: unticking this one
// clears both flags but leaves the tick in the disabled checkBox_5. Ticking it again reads that
// tick back, so option 3 returns to true.
void TrelScanDentalModelReapairForm::on_checkBox_3_stateChanged(int state)
{
    if (state == Qt::Checked) {
        m_options[2] = true;
        m_ui->checkBox_5->setEnabled(true);
        m_options[3] = m_ui->checkBox_5->isChecked();
    } else if (state == Qt::Unchecked) {
        m_options[2] = false;
        m_options[3] = false;
        m_ui->checkBox_5->setEnabled(false);
    }
    sendAllValues();
}

void TrelScanDentalModelReapairForm::on_checkBox_5_stateChanged(int state)
{
    setOption(3, state);
}

void TrelScanDentalModelReapairForm::on_checkBox_4_clicked(bool checked)
{
    emit adjustReferencePlane(checked);
    m_ui->pushButton_2->setEnabled(checked);
}

void TrelScanDentalModelReapairForm::on_pushButton_2_clicked()
{
    emit AffirmAdjustReferencePlane();
    // setChecked does not emit clicked, so on_checkBox_4_clicked does not run. The next two lines
    // therefore do its work for the unchecked state.
    m_ui->checkBox_4->setChecked(false);
    emit adjustReferencePlane(false);
    m_ui->pushButton_2->setEnabled(false);
}

void TrelScanDentalModelReapairForm::on_confirmPlaneBtn_clicked()
{
    emit adjustReferencePlane(false);
    m_ui->confirmPlaneBtn->setEnabled(false);
    m_ui->editPlaneBtn->setEnabled(true);
    m_ui->pushButton->setEnabled(true);
    // Emitted after the buttons are set, so a directly connected receiver that calls back into the
    // panel, for example onActivatePlaneAdjustbtn, has the last word on them.
    emit AffirmAdjustReferencePlane();
}

void TrelScanDentalModelReapairForm::on_editPlaneBtn_clicked()
{
    emit adjustReferencePlane(true);
    m_ui->editPlaneBtn->setEnabled(false);
    m_ui->confirmPlaneBtn->setEnabled(true);
    m_ui->pushButton->setEnabled(false);
}

// Sends the stored heights, 0.1 and 6 if nothing was changed. Wall thickness, hole diameter and
// options are not part of this request; they travel by setAllValue.
void TrelScanDentalModelReapairForm::on_pushButton_clicked()
{
    // The view's own plane is applied by the view; the request is always the level cut.
    emit reapairScanModel(float(m_z), float(m_baseHeight), QVector3D(0, 0, -1), QVector3D(0, 0, 0));
}

void TrelScanDentalModelReapairForm::on_radioButton_clicked()
{
    Ui_TrelScanDentalModelReapairForm &ui = *m_ui;
    if (ui.radioButton->isChecked()) {
        m_choice = 1;
        const bool selected = haveSelection();
        ui.doubleSpinBox->setEnabled(selected);
        ui.doubleSpinBox_2->setEnabled(false);
        ui.pushButton->setEnabled(false);
        ui.doubleSpinBox->hide();
        ui.label->hide();
        ui.label_view->setMovie(m_teethMovie);
        m_teethMovie->start();
    }
    emit referencePlaneSet(m_choice);
}

// Choice 0 needs no confirmation step here, so Repair follows the selection directly. The emit
// stands outside the test, so each call reports the current choice even when it has not changed.
void TrelScanDentalModelReapairForm::on_radioButton_2_clicked()
{
    Ui_TrelScanDentalModelReapairForm &ui = *m_ui;
    if (ui.radioButton_2->isChecked()) {
        m_choice = 0;
        const bool selected = haveSelection();
        ui.pushButton->setEnabled(selected);
        ui.doubleSpinBox->setEnabled(selected);
        ui.doubleSpinBox_2->setEnabled(selected);
        ui.label->show();
        ui.doubleSpinBox->show();
        ui.label_view->setMovie(m_edgeMovie);
        m_edgeMovie->start();
    }
    emit referencePlaneSet(m_choice);
}

// In contrast to choice 0, Repair is turned off even with a model selected and waits for the plane
// to be confirmed.
void TrelScanDentalModelReapairForm::on_radioButton_3_clicked()
{
    Ui_TrelScanDentalModelReapairForm &ui = *m_ui;
    if (ui.radioButton_3->isChecked()) {
        m_choice = 2;
        const bool selected = haveSelection();
        ui.pushButton->setEnabled(false);
        ui.doubleSpinBox->setEnabled(selected);
        ui.doubleSpinBox_2->setEnabled(selected);
        ui.label->show();
        ui.doubleSpinBox->show();
    }
    emit referencePlaneSet(m_choice);
}

#include "moc_TrelScanDentalModelReapairForm.cpp"
