/*
 * Shows the selection's position in three fields and sends edits to the observer as moves to an
 * absolute position. Scene changes arrive through the onSelectedModel(), onDeselectedModel() and
 * onMovedModel() callbacks and are written without echo; edits by the user take the other way,
 * from valueChanged through sendMove() to updateMove(). The fields themselves hold the position
 * being edited, so a move is put together from what they show. Until an observer is set, edits and
 * buttons send nothing.
 */
#include "view/TrelPositionWin.h"

#include "scene/TrelModifyObservers.h"
#include "view/TrelToolPanelStyle.h"
#include "widgets/TrelTextButton.h"
#include "widgets/TrelThemeColors.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The pieces are joined at compile time, so TREL_TEXT_COLOR has to be a string literal.
const QString kFieldStyle
    = QStringLiteral("border:0px;color: " TREL_TEXT_COLOR ";background-color: rgb(26, 26, 26);");
constexpr int kScrollHeight = 200;

} // namespace

TrelPositionWin::TrelPositionWin(QWidget *parent)
    : TrelFrameWidget(parent)
{
    setFixedWidth(335);
    auto *own = new QHBoxLayout(this);
    own->setAlignment(Qt::AlignTop);
    own->setContentsMargins(30, 30, 30, 0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title_label"));
    own->addWidget(m_title);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // The scroll area is not in the layout, which holds only the title, so its place comes from
    // this geometry.
    m_scrollArea->setGeometry(20, 55, 280, kScrollHeight);
    m_scrollArea->setContentsMargins(10, 0, 10, 0);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    m_content->setFixedSize(280, kScrollHeight);
    m_content->setAutoFillBackground(true);
    // The scroll area takes ownership of the content, which is why it was created without a
    // parent.
    m_scrollArea->setWidget(m_content);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(10, 10, 10, 0);
    QGridLayout *grid
        = TrelToolPanelStyle::axisGrid(m_content, m_labels, m_fields, kFieldStyle, false);
    grid->setHorizontalSpacing(10);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    for (QDoubleSpinBox *field : m_fields)
        field->setRange(-1000, 1000);
    column->addLayout(grid);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(17);
    m_toPlatform = new TrelTextButton(m_content);
    m_toPlatform->setObjectName(QStringLiteral("toplatform_btn"));
    m_centered = new TrelTextButton(m_content);
    m_centered->setObjectName(QStringLiteral("centered_btn"));
    for (QPushButton *button : {m_toPlatform, m_centered}) {
        button->setFixedHeight(30);
        button->setStyleSheet(TrelToolPanelStyle::accentButtonStyle());
        buttons->addWidget(button);
    }
    column->addLayout(buttons);

    connect(m_fields[0], &QDoubleSpinBox::valueChanged, this,
            &TrelPositionWin::onXLineEditFinished);
    connect(m_fields[1], &QDoubleSpinBox::valueChanged, this,
            &TrelPositionWin::onYLineEditFinished);
    connect(m_fields[2], &QDoubleSpinBox::valueChanged, this,
            &TrelPositionWin::onZLineEditFinished);
    connect(m_toPlatform, &QPushButton::clicked, this, &TrelPositionWin::restOnBuildSpace);
    connect(m_centered, &QPushButton::clicked, this, &TrelPositionWin::CenteredSelection);

    setFixedHeight(kScrollHeight);
    // Nothing is selected yet; onSelectedModel() enables the fields and both buttons.
    setFieldsEnabled(false);
    retranslateUi();
}

TrelPositionWin::~TrelPositionWin() = default;

void TrelPositionWin::retranslateUi()
{
    m_title->setText(tr("Position"));
    m_labels[0]->setText(tr(" X"));
    m_labels[1]->setText(tr(" Y"));
    m_labels[2]->setText(tr(" Z"));
    for (QDoubleSpinBox *field : m_fields)
        field->setSuffix(tr("  mm"));
    m_toPlatform->setText(tr("To Platform"));
    m_centered->setText(tr("Centered"));
}

void TrelPositionWin::setFieldsEnabled(bool enabled)
{
    for (QDoubleSpinBox *field : m_fields)
        field->setEnabled(enabled);
    m_toPlatform->setEnabled(enabled);
    m_centered->setEnabled(enabled);
}

void TrelPositionWin::onSelectedModel(const NotifySelectModelArgs &args)
{
    setFieldsEnabled(true);
    updatePositionWithoutNotify(args.position);
}

void TrelPositionWin::onDeselectedModel()
{
    setFieldsEnabled(false);
    // The zeros are for display only and move nothing.
    updatePositionWithoutNotify(QVector3D(0, 0, 0));
}

void TrelPositionWin::onMovedModel(const QVector3D &position)
{
    updatePositionWithoutNotify(position);
}

// With echo, the first field written would send a move with the other two still old: going from
// (0, 0, 0) to (10, 20, 5), writing x would send (10, 0, 0).
void TrelPositionWin::updatePositionWithoutNotify(const QVector3D &position)
{
    for (int axis = 0; axis < 3; ++axis)
        TrelToolPanelStyle::showWithoutEcho(m_fields[axis], double(position[axis]));
}

// Sends all three axes even when one was edited: changing x from 10 to 12 with y at 20 and z at 5
// sends (12, 20, 5).
void TrelPositionWin::sendMove()
{
    if (!m_observer)
        return;
    MoveCommand command;
    command.position = QVector3D(float(m_fields[0]->value()), float(m_fields[1]->value()),
                                 float(m_fields[2]->value()));
    m_observer->updateMove(command);
}

// Runs on each valueChanged of its field; the argument is not needed because sendMove() reads the
// fields.
void TrelPositionWin::onXLineEditFinished(double)
{
    sendMove();
}
void TrelPositionWin::onYLineEditFinished(double)
{
    sendMove();
}
void TrelPositionWin::onZLineEditFinished(double)
{
    sendMove();
}

void TrelPositionWin::restOnBuildSpace()
{
    if (m_observer)
        m_observer->floor();
}

void TrelPositionWin::CenteredSelection()
{
    if (!m_observer)
        return;
    MoveCommand command;
    // Only x and y go to the centre; the height stays as shown, so a z of 5 sends (0, 0, 5).
    command.position = QVector3D(0, 0, float(m_fields[2]->value()));
    m_observer->updateMove(command);
}

void TrelPositionWin::onMainWidgetSizeChanged(int height)
{
    // y() is the panel's offset in its parent. With 300 left the scroll area gets 300 - 125 = 175;
    // with 100 left the result would be negative and is held at 0. Above 604 it takes the full
    // height of the content.
    const int available = height - y();
    m_scrollArea->setFixedHeight(available > 604 ? m_content->height()
                                                 : std::max(0, available - 125));
    setFixedHeight(300);
}

#include "moc_TrelPositionWin.cpp"
