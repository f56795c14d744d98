/*
 * Turns typed angles into relative rotations for the observer and switches face alignment on and
 * off. Each valueChanged passes through rotate(), which sends the difference to the axis's entry
 * in m_lastValues; editingFinished then clears fields and entries together. The two must stay in
 * step, or the next entry would turn by the wrong amount. The face button reports mode changes by
 * signal, and onOperationModeChanged() brings it back in line when the mode changes elsewhere.
 */
#include "view/TrelRotation.h"

#include "scene/TrelModifyObservers.h"
#include "scene/TrelOperationMode.h"
#include "view/TrelToolPanelStyle.h"
#include "widgets/TrelTextButton.h"
#include "widgets/TrelThemeColors.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kRotationFieldStyle
    = QStringLiteral("border:0px;border-color: " TREL_TEXT_COLOR ";color: " TREL_TEXT_COLOR
                     ";background-color:#1a1a1a;");

} // namespace

TrelRotation::TrelRotation(QWidget *parent)
    : TrelFrameWidget(parent)
{
    setFixedWidth(335);
    QVBoxLayout *column = TrelToolPanelStyle::setupTitledColumn(this, m_title);

    QGridLayout *grid = TrelToolPanelStyle::axisGrid(this, m_labels, m_fields, kRotationFieldStyle);
    grid->setContentsMargins(0, 6, 0, 0);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    for (int axis = 0; axis < 3; ++axis) {
        // One full turn either way; the negative half lets an entry turn backwards.
        m_fields[axis]->setRange(-360, 360);
        m_fields[axis]->setSuffix(QStringLiteral("  \u00B0"));
        connect(m_fields[axis], &QDoubleSpinBox::editingFinished, this,
                &TrelRotation::onLineEditClear);
    }
    column->addLayout(grid);

    auto *row = new QHBoxLayout;
    row->setSpacing(15);
    m_selectFace = new TrelTextButton(this);
    m_selectFace->setObjectName(QStringLiteral("selectfaceBtn"));
    m_selectFace->setCheckable(true);
    m_selectFace->setFixedHeight(30);
    m_selectFace->setStyleSheet(TrelToolPanelStyle::accentButtonStyle());
    m_reset = new QPushButton(this);
    m_reset->setObjectName(QStringLiteral("resetBtn"));
    m_reset->setFixedSize(30, 30);
    row->addWidget(m_selectFace);
    row->addWidget(m_reset);
    column->addLayout(row);

    connect(m_fields[0], &QDoubleSpinBox::valueChanged, this, &TrelRotation::onXLineEditChanged);
    connect(m_fields[1], &QDoubleSpinBox::valueChanged, this, &TrelRotation::onYLineEditChanged);
    connect(m_fields[2], &QDoubleSpinBox::valueChanged, this, &TrelRotation::onZLineEditChanged);
    connect(m_reset, &QPushButton::clicked, this, &TrelRotation::onResetBtnClicked);
    connect(m_selectFace, &QPushButton::clicked, this, &TrelRotation::onSelectFaceBtnClicked);
    retranslateUi();
}

TrelRotation::~TrelRotation() = default;

void TrelRotation::retranslateUi()
{
    m_title->setText(tr("Rotation"));
    m_selectFace->setText(tr("Align Bottom Plane"));
    m_reset->setToolTip(tr("Reset Rotation"));
}

// No angle is taken from the selection, since the fields hold relative entries and not its
// orientation.
void TrelRotation::onSelectedModel(const NotifySelectModelArgs &)
{
    for (QDoubleSpinBox *field : m_fields)
        field->setEnabled(true);
    m_selectFace->setEnabled(true);
    m_reset->setEnabled(true);
}

// The face button is left as it is; only the fields and the reset button are disabled.
void TrelRotation::onDeselectedModel()
{
    for (QDoubleSpinBox *field : m_fields)
        field->setEnabled(false);
    m_reset->setEnabled(false);
}

void TrelRotation::rotate(int axis, double value)
{
    const float angle = float(value) - m_lastValues[axis];
    // Stored before the observer is checked, so the entry follows the field even when nothing is
    // sent. Going from 30 to 45 sends 15, and typing 30 next sends -15.
    m_lastValues[axis] = float(value);
    if (!m_observer || angle == 0.0f)
        return;
    RotateCommand command;
    command.axis = axis;
    command.angle = angle;
    m_observer->updateRotate(command);
}

void TrelRotation::onXLineEditChanged(double value)
{
    rotate(0, value);
}
void TrelRotation::onYLineEditChanged(double value)
{
    rotate(1, value);
}
void TrelRotation::onZLineEditChanged(double value)
{
    rotate(2, value);
}

void TrelRotation::onLineEditClear()
{
    for (int axis = 0; axis < 3; ++axis) {
        // With echo, clearing a field that shows 45 would send -45 and undo the turn.
        TrelToolPanelStyle::showWithoutEcho(m_fields[axis], 0.0);
        // Left at 45, the next entry of 10 would turn by -35 instead of 10.
        m_lastValues[axis] = 0.0f;
    }
}

void TrelRotation::onResetBtnClicked()
{
    if (m_observer)
        m_observer->resetRotate();
}

// Connected to clicked, which setChecked() does not emit, so releasing the button in
// onOperationModeChanged() requests no further mode change.
void TrelRotation::onSelectFaceBtnClicked(bool checked)
{
    if (checked)
        emit changeOperationMode(TrelOperationMode::FaceSelection);
    else
        emit onlychangeOperationMode(TrelOperationMode::Rotate);
}

void TrelRotation::onOperationModeChanged(int mode)
{
    if (mode != TrelOperationMode::FaceSelection)
        m_selectFace->setChecked(false);
}

#include "moc_TrelRotation.cpp"
