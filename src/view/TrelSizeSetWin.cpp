/*
 * Builds the size panel and carries values both ways between its fields and the scene. User edits
 * go to the observer as ScaleCommand values, while onSelectedModel, onScaledModel and
 * onDeselectedModel write the fields with signals held, so a shown value does not come back as an
 * edit. The suffix of the extent fields doubles as the record of the current unit: setUnitSuffix
 * writes it, displayFactor and editExtent read it. It therefore has to be set before sizes are
 * shown.
 */
#include "view/TrelSizeSetWin.h"

#include "scene/TrelModifyObservers.h"
#include "view/TrelToolPanelStyle.h"
#include "widgets/TrelThemeColors.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kSizeFieldStyle
    = QStringLiteral("border:0px;color: " TREL_TEXT_COLOR ";background-color: rgb(64, 64, 64);");
// Must equal what setUnitSuffix builds for "in", both spaces included: the unit is found by
// comparing whole suffixes, and a mismatch would make inch fields count as millimetres.
const QString kInchSuffix = QStringLiteral("  in");
// Millimetres per inch: an extent of 50.8 shows as 2.00 in.
constexpr float kInch = 25.4f;

// The scene's kinds of a scale edit: to inches, to millimetres, a plain value.
enum Kind { ToInches = 0, ToMillimetres = 1, Plain = 2 };
// Goes into ScaleCommand::kind, where 0 to 2 pick the x, y or z extent and 3 the overall scale.
// The Kind values above go into ScaleCommand::unit instead.
constexpr int kScaleAxis = 3;

} // namespace

TrelSizeSetWin::TrelSizeSetWin(QWidget *parent)
    : TrelFrameWidget(parent)
{
    setFixedWidth(335);
    QVBoxLayout *column = TrelToolPanelStyle::setupTitledColumn(this, m_title);

    auto *gridRow = new QHBoxLayout;
    QGridLayout *grid = TrelToolPanelStyle::axisGrid(this, m_labels, m_fields, kSizeFieldStyle);
    for (QDoubleSpinBox *field : m_fields) {
        // setValue clamps to this range, so a field never holds zero; 0.01 is also the smallest
        // value two decimals can show.
        field->setRange(0.01, 1000);
        field->setValue(0.01);
    }
    gridRow->addLayout(grid);
    column->addLayout(gridRow);

    auto *scaleRow = new QHBoxLayout;
    m_scaleLabel = new QLabel(this);
    m_scale = new QDoubleSpinBox(this);
    TrelToolPanelStyle::setupField(m_scale, kSizeFieldStyle);
    // Has to follow setupField, which sets two decimals, and precede setRange, which rounds its
    // limits to the decimals in force: 0.001 would become 0.00.
    m_scale->setDecimals(3);
    m_scale->setRange(0.001, 1000);
    m_scale->setSingleStep(0.1);
    m_scale->setValue(1);
    m_reset = new QPushButton(this);
    m_reset->setObjectName(QStringLiteral("resetBtn"));
    m_reset->setFixedSize(30, 30);
    scaleRow->addWidget(m_scaleLabel);
    scaleRow->addSpacing(10);
    scaleRow->addWidget(m_scale);
    scaleRow->addWidget(m_reset);
    column->addLayout(scaleRow);

    auto *unitRow = new QHBoxLayout;
    m_unitsLabel = new QLabel(this);
    m_mm = new QRadioButton(this);
    m_in = new QRadioButton(this);
    m_mixed = new QRadioButton(QStringLiteral("mixed"), this);
    // Never visible, but a member of the exclusive group: checking it is how the code clears both
    // mm and in, since such a group keeps one button checked.
    m_mixed->hide();
    auto *group = new QButtonGroup(this);
    for (QRadioButton *button : {m_mm, m_in, m_mixed})
        group->addButton(button);
    unitRow->addWidget(m_unitsLabel);
    unitRow->addSpacing(10);
    unitRow->addWidget(m_mm);
    unitRow->addWidget(m_in);
    unitRow->addWidget(m_mixed, 4);
    column->addLayout(unitRow);

    // Connected only after the starting values are set, so building the panel sends no edits.
    connect(m_fields[0], &QDoubleSpinBox::valueChanged, this, &TrelSizeSetWin::onFinishEditX);
    connect(m_fields[1], &QDoubleSpinBox::valueChanged, this, &TrelSizeSetWin::onFinishEditY);
    connect(m_fields[2], &QDoubleSpinBox::valueChanged, this, &TrelSizeSetWin::onFinishEditZ);
    connect(m_scale, &QDoubleSpinBox::valueChanged, this, &TrelSizeSetWin::onFinishEditScale);
    connect(m_reset, &QPushButton::clicked, this, &TrelSizeSetWin::onResetBtnClicked);
    // clicked, unlike toggled, is not emitted by setChecked, so showing a selection's unit in
    // onSelectedModel does not ask for a conversion.
    connect(m_mm, &QRadioButton::clicked, this, &TrelSizeSetWin::push_unitmm);
    connect(m_in, &QRadioButton::clicked, this, &TrelSizeSetWin::push_unitin);
    retranslateUi();
}

TrelSizeSetWin::~TrelSizeSetWin() = default;

void TrelSizeSetWin::retranslateUi()
{
    m_title->setText(tr("Size"));
    m_scaleLabel->setText(tr("Scale: "));
    m_reset->setToolTip(tr("Reset Scale"));
    m_unitsLabel->setText(tr("Units:"));
    m_mm->setText(tr("mm"));
    m_in->setText(tr("in"));
}

// Asks the x field alone, because setUnitSuffix gives all three the same suffix.
float TrelSizeSetWin::displayFactor() const
{
    return m_fields[0]->suffix() == kInchSuffix ? kInch : 1.0f;
}

void TrelSizeSetWin::setUnitSuffix(const QString &unit)
{
    for (QDoubleSpinBox *field : m_fields)
        field->setSuffix(QStringLiteral("  ") + unit);
}

void TrelSizeSetWin::updateSizeWithoutNotify(const QVector3D &size)
{
    const float factor = displayFactor();
    for (int axis = 0; axis < 3; ++axis)
        TrelToolPanelStyle::showWithoutEcho(m_fields[axis], double(size[axis] / factor));
}

void TrelSizeSetWin::onSelectedModel(const NotifySelectModelArgs &args)
{
    // Undoes the disabling left by a deselection or an earlier mixed selection; the default case
    // below switches the fields off again.
    for (QDoubleSpinBox *field : m_fields)
        field->setEnabled(true);
    m_scale->setEnabled(true);
    m_reset->setEnabled(true);
    QString unit;
    float scale = args.scale;
    switch (args.unit) {
    case 0:
        unit = QStringLiteral("in");
        m_in->setChecked(true);
        break;
    case 1:
        unit = QStringLiteral("mm");
        m_mm->setChecked(true);
        break;
    // Any other unit leaves the unit text empty, so the extents are shown undivided, in
    // millimetres.
    default:
        m_scale->setEnabled(false);
        m_mixed->setChecked(true);
        for (QDoubleSpinBox *field : m_fields)
            field->setEnabled(false);
        m_reset->setEnabled(false);
        scale = 1.0f;
        break;
    }
    // Must come before updateSizeWithoutNotify, which divides by the factor read from the suffix.
    // With a stale mm suffix, a 50.8 mm box in an inch selection would show 50.80 instead of 2.00.
    setUnitSuffix(unit);
    const TrelBoundingBoxf &box = args.boundingBox;
    updateSizeWithoutNotify(box.maxPoint() - box.minPoint());
    TrelToolPanelStyle::showWithoutEcho(m_scale, double(scale));
}

void TrelSizeSetWin::onDeselectedModel()
{
    for (QDoubleSpinBox *field : m_fields)
        field->setEnabled(false);
    m_scale->setEnabled(false);
    m_reset->setEnabled(false);
    // Keeps the unit of the last selection. After a mixed one neither button is checked and the
    // suffix is just the two spaces.
    setUnitSuffix(m_in->isChecked()   ? QStringLiteral("in")
                  : m_mm->isChecked() ? QStringLiteral("mm")
                                      : QString());
    for (QDoubleSpinBox *field : m_fields)
        TrelToolPanelStyle::showWithoutEcho(field, 0.01);
    TrelToolPanelStyle::showWithoutEcho(m_scale, 1.0);
}

void TrelSizeSetWin::onScaledModel(const NotifyScaleArgs &args)
{
    updateSizeWithoutNotify(args.size);
    TrelToolPanelStyle::showWithoutEcho(m_scale, double(args.scale));
}

// Sends the number as typed with its factor beside it, not converted: 2 in the x field under
// inches goes out as kind 0, value 2, unitFactor 25.4.
void TrelSizeSetWin::editExtent(int axis, double value)
{
    if (!m_observer)
        return;
    ScaleCommand command;
    command.unit = Plain;
    command.kind = axis;
    command.value = float(value);
    command.unitFactor = m_fields[axis]->suffix() == kInchSuffix ? kInch : 1.0f;
    m_observer->updateScale(command);
}

void TrelSizeSetWin::onFinishEditX(double value)
{
    editExtent(0, value);
}
void TrelSizeSetWin::onFinishEditY(double value)
{
    editExtent(1, value);
}
void TrelSizeSetWin::onFinishEditZ(double value)
{
    editExtent(2, value);
}

void TrelSizeSetWin::onFinishEditScale(double value)
{
    if (!m_observer)
        return;
    ScaleCommand command;
    command.unit = Plain;
    command.kind = kScaleAxis;
    command.value = float(value);
    // A scale is a ratio, so it carries no unit factor even while the fields show inches.
    command.unitFactor = 1.0f;
    m_observer->updateScale(command);
}

void TrelSizeSetWin::onResetBtnClicked()
{
    if (m_observer)
        m_observer->resetScale();
}

// The field's value, not its text: the text follows the locale ("1,000" with a decimal
// comma), and read back as a number it would scale the models to nothing.
void TrelSizeSetWin::push_unitin()
{
    // Changed before the command goes out, so an onScaledModel arriving during updateScale already
    // divides by 25.4. It also changes when no observer is set.
    setUnitSuffix(QStringLiteral("in"));
    if (!m_observer)
        return;
    ScaleCommand command;
    command.unit = ToInches;
    command.kind = kScaleAxis;
    command.value = float(m_scale->value());
    command.unitFactor = 1.0f;
    m_observer->updateScale(command);
}

// Mirrors push_unitin: once the suffix is mm, displayFactor returns 1 and extents are shown as
// they arrive.
void TrelSizeSetWin::push_unitmm()
{
    setUnitSuffix(QStringLiteral("mm"));
    if (!m_observer)
        return;
    ScaleCommand command;
    command.unit = ToMillimetres;
    command.kind = kScaleAxis;
    command.value = float(m_scale->value());
    command.unitFactor = 1.0f;
    m_observer->updateScale(command);
}

#include "moc_TrelSizeSetWin.cpp"
