/*
 * Builds the dental arrangement panel and turns its choices into signals; no model is changed
 * here. The model type decides in showLayoutType() which controls are offered, and
 * setRadioGroupState() then fits the choice to them. The radio slots set m_layoutType and swap the
 * two action buttons: standBtn sends layout type and angle, autoArrangeBtn asks for an arrangement
 * or first for a rotation, whose end comes back through onFinishRotateModel(). These slots hang on
 * clicked, which setChecked() does not emit, so code that checks a radio has to set the buttons
 * itself.
 */
#include "arrange/ui/TrelDentalWin.h"

#include "widgets/TrelTextButton.h"
#include "widgets/TrelThemeColors.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Joined with the colour macro at compile time, so TREL_TEXT_COLOR has to be a string literal.
const char *const kFieldStyle = "color: " TREL_TEXT_COLOR ";background-color:#1a1a1a;border:0px;\t";

QString actionStyle()
{
    // The disabled rule stands last, since of state rules with equal weight the last matching one
    // wins.
    return QStringLiteral("QPushButton { background-color: " TREL_BRAND_COLOR
                          "; color: #FFFFFF; font: bold 16px \"Calibri\"; "
                          "border-radius: 2px; border: none; }"
                          "QPushButton:hover { background-color: " TREL_BRAND_HOVER_COLOR "; }"
                          "QPushButton:pressed { background-color: " TREL_BRAND_PRESSED_COLOR "; }"
                          "QPushButton:disabled { color: " TREL_TEXT_COLOR
                          "; background-color: #595959; }");
}

QDoubleSpinBox *makeSpinBox(QWidget *parent, int width, double low, double high, double step,
                            double value, const QString &suffix)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setFixedSize(width, 30);
    // Set before the value, which setValue() clamps to the limits in force.
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setDecimals(1);
    box->setValue(value);
    box->setSuffix(suffix);
    // With tracking off, valueChanged waits until the entry is finished: typing 45 does not send 4
    // first.
    box->setKeyboardTracking(false);
    box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->setStyleSheet(QString::fromLatin1(kFieldStyle));
    return box;
}

// The new line is created without a parent; addLayout() hands it to the column, which owns it from
// then on.
QHBoxLayout *row(QVBoxLayout *column)
{
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    column->addLayout(line);
    return line;
}

// The types that can be rotated before arranging: 5, 6, 8, 11 and 12, for which showLayoutType()
// offers radioAutoRotate, and 4 and 7, for which it offers the tilt beside autoArrangeBtn. The two
// switches have to stay in step, or the button sends nothing for a type offered there.
bool orientingType(int type)
{
    switch (type) {
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 12:
        return true;
    default:
        return false;
    }
}

} // namespace

TrelDentalWin::TrelDentalWin(QWidget *parent)
    : TrelFrameWidget(parent)
{
    setFixedWidth(330);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(2);

    titleLabel = new QLabel(this);
    titleLabel->setFixedHeight(30);
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLabel->setStyleSheet(
        QStringLiteral("color:" TREL_BRAND_COLOR ";font: bold 17px;font-style:normal;"));
    column->addWidget(titleLabel);

    QHBoxLayout *spacingRow = row(column);
    spacingLabel = new QLabel(this);
    spacingLabel->setFixedHeight(30);
    spacingSpinBox = makeSpinBox(this, 170, 0.5, 50.0, 0.5, 5.0, QStringLiteral("  mm"));
    spacingRow->addWidget(spacingLabel);
    spacingRow->addWidget(spacingSpinBox);
    spacingLabel->hide();
    spacingSpinBox->hide();

    QHBoxLayout *flatRow = row(column);
    radioH = new QRadioButton(this);
    radioV = new QRadioButton(this);
    flatRow->addWidget(radioH);
    flatRow->addWidget(radioV);

    QHBoxLayout *tiltRow = row(column);
    radioTitleAngle = new QRadioButton(this);
    angleSpinBox = makeSpinBox(this, 130, 0.0, 360.0, 1.0, 60.0, QStringLiteral("  °"));
    tiltRow->addWidget(radioTitleAngle);
    tiltRow->addWidget(angleSpinBox);

    radioAutoRotate = new QRadioButton(this);
    column->addWidget(radioAutoRotate);
    radioLockRotate = new QRadioButton(this);
    column->addWidget(radioLockRotate);
    // The radios lie in different rows but share this panel as parent, and auto-exclusivity goes
    // by parent, so the five form one set.
    for (QRadioButton *radio :
         {radioH, radioV, radioTitleAngle, radioAutoRotate, radioLockRotate}) {
        radio->setFixedHeight(30);
        radio->setAutoExclusive(true);
    }

    autoArrangeBtn = new TrelTextButton(this);
    autoArrangeBtn->setObjectName(QStringLiteral("AutoArrange_btn"));
    autoArrangeBtn->setFixedSize(270, 30);
    autoArrangeBtn->setStyleSheet(actionStyle());
    column->addWidget(autoArrangeBtn);

    // The picture buttons of an earlier form of the panel: kept, never shown.
    QHBoxLayout *pictureRow = row(column);
    hBtn = new QPushButton(this);
    hBtn->setObjectName(QStringLiteral("dental_H_btn"));
    vBtn = new QPushButton(this);
    vBtn->setObjectName(QStringLiteral("dental_V_btn"));
    for (QPushButton *button : {hBtn, vBtn}) {
        button->setFixedSize(120, 70);
        button->setCheckable(true);
        pictureRow->addWidget(button);
        button->hide();
    }
    hBtn->setChecked(true);

    standBtn = new QPushButton(this);
    standBtn->setObjectName(QStringLiteral("dentalstand_btn"));
    standBtn->setFixedSize(270, 30);
    standBtn->setStyleSheet(actionStyle());
    column->addWidget(standBtn);

    retranslateUi();
    setLayout(column);
    adjustSize();
    // The connections come last, so nothing above reaches the slots and the angle has to be copied
    // from the box by hand.
    m_titleAngle = float(angleSpinBox->value());
    setDefaultRadioState();

    connect(autoArrangeBtn, &QPushButton::clicked, this, &TrelDentalWin::autoArrangeBtnClick);
    connect(standBtn, &QPushButton::clicked, this, &TrelDentalWin::onStandBtnClicked);
    connect(angleSpinBox, &QDoubleSpinBox::valueChanged, this, &TrelDentalWin::setModelRotateValue);
    connect(spacingSpinBox, &QDoubleSpinBox::valueChanged, this,
            &TrelDentalWin::postModelSpaceValue);
    connect(radioH, &QRadioButton::clicked, this, &TrelDentalWin::onRadioH);
    connect(radioV, &QRadioButton::clicked, this, &TrelDentalWin::onRadioV);
    connect(radioTitleAngle, &QRadioButton::clicked, this, &TrelDentalWin::onRadioTitleAgle);
    connect(radioLockRotate, &QRadioButton::clicked, this, &TrelDentalWin::onRadioLockRotate);
    connect(radioAutoRotate, &QRadioButton::clicked, this, &TrelDentalWin::onRadioAutoRotate);
}

void TrelDentalWin::retranslateUi()
{
    titleLabel->setText(tr("Auto Arrange"));
    spacingLabel->setText(tr("Spacing"));
    radioH->setText(tr("Flat"));
    radioV->setText(tr("Vertical"));
    radioTitleAngle->setText(tr("Tilted by"));
    radioAutoRotate->setText(tr("Auto Rotation"));
    radioLockRotate->setText(tr("Lock Orientation"));
    autoArrangeBtn->setText(tr("Auto Arrange"));
    standBtn->setText(tr("Apply"));
}

// The groups follow the branches of showLayoutType(): 3 holds types 4 and 7, 4 holds 5, 6, 8, 11
// and 12, and 2 holds those of the default branch. Types outside the table, such as -1 or 14, also
// give 2.
int TrelDentalWin::getModelType(int type)
{
    static const int groups[] = {0, 1, 2, 2, 3, 4, 4, 3, 4, 2, 2, 4, 4, 2};
    return type >= 0 && type < int(std::size(groups)) ? groups[type] : 2;
}

void TrelDentalWin::onSetModelType(int type)
{
    m_modelType = type;
    showLayoutType(type);
}

void TrelDentalWin::showLayoutType(int type)
{
    m_modelType = type;
    switch (unsigned(type)) {
    case 5:
    case 6:
    case 8:
    case 11:
    case 12:
        radioH->hide();
        radioV->hide();
        radioTitleAngle->hide();
        angleSpinBox->hide();
        angleSpinBox->setEnabled(false);
        autoArrangeBtn->show();
        standBtn->hide();
        radioLockRotate->show();
        radioAutoRotate->show();
        break;
    case 0:
    case 1:
        radioH->show();
        radioV->show();
        radioTitleAngle->show();
        angleSpinBox->show();
        angleSpinBox->setEnabled(true);
        autoArrangeBtn->hide();
        standBtn->show();
        standBtn->setEnabled(true);
        radioLockRotate->show();
        radioAutoRotate->hide();
        break;
    case 4:
    case 7:
        radioH->hide();
        radioV->hide();
        radioTitleAngle->show();
        angleSpinBox->show();
        angleSpinBox->setEnabled(true);
        autoArrangeBtn->show();
        standBtn->hide();
        radioLockRotate->show();
        radioAutoRotate->hide();
        // Puts the choice back on the lock each time one of these types is shown and drops a tilt
        // choice. The angle box stays visible, but setRadioGroupState() then disables it until the
        // tilt is picked.
        onRadioLockRotate(true);
        break;
    default:
        radioH->hide();
        radioV->hide();
        radioTitleAngle->hide();
        angleSpinBox->hide();
        angleSpinBox->setEnabled(false);
        autoArrangeBtn->show();
        autoArrangeBtn->setEnabled(true);
        standBtn->hide();
        radioLockRotate->show();
        radioAutoRotate->hide();
        break;
    }
    // Has to come last, since it reads the hidden flags set above.
    setRadioGroupState();
}

// Uses isHidden(), a widget's own hide state, and not isVisible(), which would be false for every
// control while the panel itself is off screen.
void TrelDentalWin::setRadioGroupState()
{
    const bool flatTiltChecked
        = radioH->isChecked() || radioV->isChecked() || radioTitleAngle->isChecked();
    if (radioLockRotate->isHidden() && !flatTiltChecked) {
        radioH->setChecked(true);
        autoArrangeBtn->hide();
        standBtn->show();
    }
    // A flat or vertical choice may not survive the hiding of its radio: it passes to the lock, or
    // to the tilt where that is offered and the lock is not already checked.
    if (radioH->isHidden() && (radioH->isChecked() || radioV->isChecked())) {
        if (radioTitleAngle->isHidden()) {
            radioLockRotate->setChecked(true);
            autoArrangeBtn->show();
            standBtn->hide();
        } else if (radioLockRotate->isChecked()) {
            uncheckOthers(radioLockRotate);
        } else {
            radioTitleAngle->setChecked(true);
            angleSpinBox->show();
        }
    }
    const bool anyChecked = radioH->isChecked() || radioV->isChecked()
                            || radioTitleAngle->isChecked() || radioAutoRotate->isChecked()
                            || radioLockRotate->isChecked();
    if (!anyChecked) {
        autoArrangeBtn->show();
        standBtn->hide();
        radioLockRotate->setChecked(true);
        angleSpinBox->hide();
    }
    // With no pose radio on offer the lock is chosen even over a checked radioAutoRotate, so
    // showing such a type starts locked.
    if (radioH->isHidden() && radioV->isHidden() && radioTitleAngle->isHidden()) {
        autoArrangeBtn->show();
        standBtn->hide();
        radioLockRotate->setChecked(true);
        autoArrangeBtn->setEnabled(true);
    }
    angleSpinBox->setEnabled(radioTitleAngle->isChecked());
}

// Without the flat radio the panel starts on automatic arranging, with rotation where that is
// offered. With it, an existing pose or lock choice is kept and radioH only fills in when there is
// none.
void TrelDentalWin::setDefaultRadioState()
{
    if (radioH->isHidden()) {
        if (radioAutoRotate->isHidden())
            radioLockRotate->setChecked(true);
        else
            radioAutoRotate->setChecked(true);
        autoArrangeBtn->show();
        standBtn->hide();
        return;
    }
    if (!radioH->isChecked() && !radioV->isChecked() && !radioTitleAngle->isChecked()
        && !radioLockRotate->isChecked())
        radioH->setChecked(true);
    autoArrangeBtn->hide();
    standBtn->show();
}

void TrelDentalWin::uncheckOthers(QRadioButton *keep)
{
    for (QRadioButton *radio :
         {radioH, radioV, radioTitleAngle, radioAutoRotate, radioLockRotate}) {
        if (radio == keep || !radio->isChecked())
            continue;
        // The checked button of an exclusive set refuses to be unchecked on its own.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        // Given back at once, or the set would later allow two choices.
        radio->setAutoExclusive(true);
    }
}

void TrelDentalWin::onRadioH(bool checked)
{
    chooseArchLayout(radioH, 0, checked);
}

void TrelDentalWin::onRadioV(bool checked)
{
    chooseArchLayout(radioV, 1, checked);
}

void TrelDentalWin::chooseArchLayout(QRadioButton *radio, int type, bool checked)
{
    // Stays at -1 unless the radio was really checked; 0 or 1 is what standBtn later sends.
    m_layoutType = -1;
    if (!checked)
        return;
    m_layoutType = type;
    standBtn->show();
    standBtn->setEnabled(true);
    autoArrangeBtn->hide();
    autoArrangeBtn->setEnabled(false);
    angleSpinBox->hide();
    angleSpinBox->setEnabled(false);
    uncheckOthers(radio);
}

void TrelDentalWin::onRadioTitleAgle(bool checked)
{
    m_layoutType = -1;
    angleSpinBox->show();
    angleSpinBox->setEnabled(true);
    if (!checked)
        return;
    // The tilt shares layout type 1 with radioV; the angle sent by onStandBtnClicked() tells them
    // apart.
    m_layoutType = 1;
    const bool appliance = m_modelType == 4 || m_modelType == 7;
    // Types 4 and 7 are rotated by the angle and then arranged, so they keep autoArrangeBtn; the
    // others apply the tilt through standBtn.
    standBtn->setVisible(!appliance);
    autoArrangeBtn->setVisible(appliance);
    if (appliance)
        autoArrangeBtn->setEnabled(true);
    else
        standBtn->setEnabled(true);
    uncheckOthers(radioTitleAngle);
}

void TrelDentalWin::onRadioLockRotate(bool checked)
{
    if (chooseAutoArrange(radioLockRotate, checked))
        angleSpinBox->setVisible(!radioTitleAngle->isHidden());
}

void TrelDentalWin::onRadioAutoRotate(bool checked)
{
    if (chooseAutoArrange(radioAutoRotate, checked))
        m_titleAngle = 0.0f;
}

// The result tells the callers whether to add their own step. The explicit setChecked() serves
// showLayoutType(), which gets here without a click.
bool TrelDentalWin::chooseAutoArrange(QRadioButton *radio, bool checked)
{
    m_layoutType = -1;
    if (!checked)
        return false;
    standBtn->hide();
    standBtn->setEnabled(false);
    autoArrangeBtn->show();
    autoArrangeBtn->setEnabled(true);
    radio->setChecked(true);
    uncheckOthers(radio);
    return true;
}

void TrelDentalWin::autoArrangeBtnClick()
{
    runAutoArrange(m_modelType);
}

void TrelDentalWin::rotateModelByModelType(int type)
{
    runAutoArrange(type);
}

// A locked orientation goes straight to autoArrange, whatever the type. Otherwise only the
// rotation is asked for, and arranging follows in onFinishRotateModel(); a type outside
// orientingType() then sends nothing.
void TrelDentalWin::runAutoArrange(int type)
{
    if (radioLockRotate->isChecked()) {
        emit autoArrange();
        return;
    }
    if (!orientingType(type))
        return;
    if (radioAutoRotate->isChecked())
        m_titleAngle = 0.0f;
    emit sig_RotateModelByModelType(m_titleAngle);
}

void TrelDentalWin::onStandBtnClicked(bool)
{
    // The angle is sent as its complement: 60 sends 30, and 90 sends 0, the value radioV sends
    // whatever the box holds.
    const float angle = radioV->isChecked() ? 0.0f : 90.0f - m_titleAngle;
    emit sig_AutoArrangementCtypeModel(m_layoutType, angle);
}

void TrelDentalWin::setModelRotateValue(double value)
{
    m_titleAngle = float(value);
}

void TrelDentalWin::finishArranment(bool enable)
{
    autoArrangeBtn->setEnabled(enable);
    standBtn->setEnabled(enable);
    emit updateMianView();
}

void TrelDentalWin::onFinishRotateModel()
{
    // The spacing goes out before the request to arrange, so that it is announced by the time the
    // run is asked for.
    emit postModelSpaceValue(2.0);
    emit autoArrange();
    autoArrangeBtn->setEnabled(true);
    standBtn->setEnabled(true);
    emit reloadLanguage(QStringLiteral("Position"));
}

void TrelDentalWin::SetArrangeDone(bool enable)
{
    autoArrangeBtn->setEnabled(enable);
    emit reloadLanguage(QStringLiteral("Position"));
}

// Brings m_titleAngle back in line with the box, since automatic rotation sets it to 0 and leaves
// the box as it was.
void TrelDentalWin::initRotateEditLine()
{
    m_titleAngle = float(angleSpinBox->value());
}

void TrelDentalWin::onSetLayoutType(int) {}

void TrelDentalWin::lockRotationCheckBoxClick() {}

void TrelDentalWin::onHBtnClick(bool checked)
{
    pickPicture(hBtn, vBtn, 0, checked);
}

void TrelDentalWin::onVBtnClick(bool checked)
{
    pickPicture(vBtn, hBtn, 1, checked);
}

// Push buttons are not exclusive by themselves, so the other one is unchecked by hand. Clicking
// the checked one off leaves none: m_layoutType is -1 and standBtn is disabled.
void TrelDentalWin::pickPicture(QPushButton *picked, QPushButton *other, int type, bool checked)
{
    m_layoutType = -1;
    if (checked) {
        m_layoutType = type;
        other->setChecked(false);
        // Only a standing layout has a tilt.
        angleSpinBox->setEnabled(picked == vBtn);
    }
    standBtn->setEnabled(hBtn->isChecked() || vBtn->isChecked());
}

#include "moc_TrelDentalWin.cpp"
