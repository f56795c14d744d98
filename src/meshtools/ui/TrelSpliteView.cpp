/*
 * Runs the split panel, where the user places a cutting plane by picking points or by typing a
 * position and angles, then presses Cut. m_threePoints tells the two modes apart and
 * m_pointsPicked records whether a pick was reported; with the selection they decide when Cut is
 * switched on. Typed values leave as signals that trelConnectSpliteView ties to the helper, while
 * picked positions come back through onSetPlanePos2 without being sent on. A press that goes
 * through switches Cut off until a selection, a pick or a click on Plane allows it again.
 */
#include "meshtools/ui/TrelSpliteView.h"

#include "scene/TrelModelInstanceManager.h"
#include "widgets/TrelMessageBox.h"
#include "widgets/TrelThemeColors.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cmath>

namespace {

const char *const spliteFieldStyle
    = "color: " TREL_TEXT_COLOR "; background-color: #1A1A1A; border: none;";
const char *const spliteButtonStyle
    = "QPushButton { background-color: " TREL_BRAND_COLOR
      "; color: white; font: bold 16px \"Calibri\"; "
      "border-radius: 2px; }"
      "QPushButton:hover { background-color: " TREL_BRAND_HOVER_COLOR "; }"
      "QPushButton:pressed { background-color: " TREL_BRAND_PRESSED_COLOR "; }"
      "QPushButton:disabled { background-color: #595959; color: " TREL_TEXT_COLOR "; }";
// Z rests at its minimum until a plane point is set.
constexpr double spliteDepthMinimum = 0.01;

// A new box holds 0, and setRange pulls that into the limits. The depth box, with 0.01 to 200,
// therefore starts at 0.01, the value on__splitBtn_clicked takes as no plane set. Two decimals
// mean that a value is rounded to 0.01.
QDoubleSpinBox *spliteSpinBox(QWidget *parent, const char *name, double lo, double hi, double step)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(lo, hi);
    box->setSingleStep(step);
    box->setDecimals(2);
    box->setMinimumHeight(30);
    box->setMaximumWidth(60);
    box->setStyleSheet(QString::fromLatin1(spliteFieldStyle));
    return box;
}

QLabel *spliteLabel(QWidget *parent, const char *name, Qt::Alignment alignment = {})
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    // An empty alignment is the default argument and leaves the label's own alignment in place.
    if (alignment)
        label->setAlignment(alignment);
    return label;
}

} // namespace

void Ui_TrelSpliteView::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("TrelSpliteView"));
    form->resize(330, 245);
    form->setStyleSheet(QStringLiteral("background-color:" TREL_PANEL_COLOR ""));

    label_8 = new QLabel(form);
    label_8->setObjectName(QStringLiteral("label_8"));
    label_8->setGeometry(30, 10, 151, 31);
    label_8->setStyleSheet(QStringLiteral("font: bold 17px; color: " TREL_BRAND_COLOR
                                          "; background-color: " TREL_PANEL_COLOR ";"));
    radioButton = new QRadioButton(form);
    radioButton->setObjectName(QStringLiteral("radioButton"));
    radioButton->setGeometry(30, 51, 131, 21);
    radioButton->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    // The constructor reads this state to choose the starting mode. The two radio buttons share a
    // parent, so checking one unchecks the other.
    radioButton->setChecked(true);
    radioButton_2 = new QRadioButton(form);
    radioButton_2->setObjectName(QStringLiteral("radioButton_2"));
    radioButton_2->setGeometry(220, 50, 91, 21);
    radioButton_2->setStyleSheet(QStringLiteral("color: #FFFFFF;"));

    // Only the boxes and their labels sit in a grid; the rest has fixed geometry. Row 0 holds the
    // axis names, row 1 the position and row 2 the angles, with X, Y and Z in columns 1 to 3 and
    // the unit in column 4.
    layoutWidget = new QWidget(form);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(31, 90, 288, 90);
    gridLayout = new QGridLayout(layoutWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    label = spliteLabel(layoutWidget, "label", Qt::AlignCenter);
    label_5 = spliteLabel(layoutWidget, "label_5", Qt::AlignCenter);
    label_6 = spliteLabel(layoutWidget, "label_6", Qt::AlignCenter);
    gridLayout->addWidget(label, 0, 1);
    gridLayout->addWidget(label_5, 0, 2);
    gridLayout->addWidget(label_6, 0, 3);
    label_3 = spliteLabel(layoutWidget, "label_3");
    label_3->setMinimumWidth(60);
    label_3->setMaximumWidth(70);
    gridLayout->addWidget(label_3, 1, 0);
    // These limits apply to shown points as well as typed ones: a picked x of 120 reads 95 here.
    // setDepthRange can replace the limits of the z box later.
    doubleSpinBox_pos_x = spliteSpinBox(layoutWidget, "doubleSpinBox_pos_x", -95, 95, 1);
    doubleSpinBox_pos_y = spliteSpinBox(layoutWidget, "doubleSpinBox_pos_y", -60, 60, 1);
    doubleSpinBox_pos_z
        = spliteSpinBox(layoutWidget, "doubleSpinBox_pos_z", spliteDepthMinimum, 200, 0.1);
    gridLayout->addWidget(doubleSpinBox_pos_x, 1, 1);
    gridLayout->addWidget(doubleSpinBox_pos_y, 1, 2);
    gridLayout->addWidget(doubleSpinBox_pos_z, 1, 3);
    label_2 = spliteLabel(layoutWidget, "label_2");
    gridLayout->addWidget(label_2, 1, 4);
    label_4 = spliteLabel(layoutWidget, "label_4");
    gridLayout->addWidget(label_4, 2, 0);
    doubleSpinBox_x_axis = spliteSpinBox(layoutWidget, "doubleSpinBox_x_axis", -360, 360, 1);
    doubleSpinBox_y_axis = spliteSpinBox(layoutWidget, "doubleSpinBox_y_axis", -360, 360, 1);
    doubleSpinBox_z_axis = spliteSpinBox(layoutWidget, "doubleSpinBox_z_axis", -360, 360, 1);
    gridLayout->addWidget(doubleSpinBox_x_axis, 2, 1);
    gridLayout->addWidget(doubleSpinBox_y_axis, 2, 2);
    gridLayout->addWidget(doubleSpinBox_z_axis, 2, 3);
    label_7 = spliteLabel(layoutWidget, "label_7");
    label_7->setMaximumWidth(10);
    gridLayout->addWidget(label_7, 2, 4);

    _splitBtn = new QPushButton(form);
    _splitBtn->setObjectName(QStringLiteral("_splitBtn"));
    _splitBtn->setGeometry(30, 190, 270, 37);
    _splitBtn->setMinimumSize(100, 20);
    _splitBtn->setMaximumSize(500, 100);
    _splitBtn->setStyleSheet(QString::fromLatin1(spliteButtonStyle));
    _bottom = new QCheckBox(form);
    _bottom->setObjectName(QStringLiteral("_bottom"));
    _bottom->setGeometry(180, 230, 111, 30);
    _bottom->setChecked(true);
    _top = new QCheckBox(form);
    _top->setObjectName(QStringLiteral("_top"));
    _top->setGeometry(30, 230, 111, 30);
    _top->setChecked(true);

    retranslateUi(form);
}

void Ui_TrelSpliteView::retranslateUi(QWidget *form)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("TrelSpliteView", text); };
    form->setWindowTitle(tr("Form"));
    label_8->setText(tr("Split"));
    radioButton->setText(tr("Three Points"));
    radioButton_2->setText(tr("Plane"));
    label->setText(tr("X"));
    label_5->setText(tr("Y"));
    label_6->setText(tr("Z"));
    label_3->setText(tr("Position"));
    label_2->setText(tr("mm"));
    label_4->setText(tr("Rotate"));
    // translate() reads its source text as UTF-8, so the compiler has to store the degree sign in
    // that encoding.
    label_7->setText(tr("\u00b0"));
    _splitBtn->setText(tr("Cut"));
    // Greyed out, the button says what it waits for.
    _splitBtn->setToolTip(tr("Cut needs a selected model and a plane on it: hover over the "
                             "model or type a height."));
    _bottom->setText(tr("Keep Lower"));
    _top->setText(tr("Keep Upper"));
    // The boxes carry no unit of their own; label_2 and label_7 show it at the end of each row.
    for (QDoubleSpinBox *box : {doubleSpinBox_pos_x, doubleSpinBox_pos_y, doubleSpinBox_pos_z,
                                doubleSpinBox_x_axis, doubleSpinBox_y_axis, doubleSpinBox_z_axis})
        box->setSuffix(QString());
}

TrelSpliteView::TrelSpliteView(QWidget *parent)
    : TrelFrameWidget(parent)
    , m_ui(std::make_unique<Ui_TrelSpliteView>())
{
    m_ui->setupUi(this);
    // This form's setupUi does not connect the slots, so it happens here. Doing it in both places
    // would run each slot twice.
    QMetaObject::connectSlotsByName(this);
    m_ui->doubleSpinBox_pos_z->setSingleStep(0.1);
    // Hidden but still checked, so GetTopSelect() and GetBottomSelect() both return true as long
    // as nothing unchecks the boxes.
    m_ui->_bottom->hide();
    m_ui->_top->hide();
    m_pointsPicked = false;
    if (m_ui->radioButton->isChecked()) {
        m_threePoints = true;
        // In three-point mode the boxes only display the plane. Code can still set their values
        // while they are disabled.
        setSpinBoxesEnabled(false);
    } else if (m_ui->radioButton_2->isChecked()) {
        m_threePoints = false;
    }
    emit clipPlaneSet(m_threePoints);
}

TrelSpliteView::~TrelSpliteView() = default;

void TrelSpliteView::retranslateUi()
{
    m_ui->retranslateUi(this);
}

void TrelSpliteView::setSpinBoxesEnabled(bool enabled)
{
    for (QDoubleSpinBox *box :
         {m_ui->doubleSpinBox_pos_x, m_ui->doubleSpinBox_pos_y, m_ui->doubleSpinBox_pos_z,
          m_ui->doubleSpinBox_x_axis, m_ui->doubleSpinBox_y_axis, m_ui->doubleSpinBox_z_axis})
        box->setEnabled(enabled);
}

void TrelSpliteView::setAllValues(double value)
{
    m_ui->doubleSpinBox_pos_z->setValue(value);
    m_ui->doubleSpinBox_x_axis->setValue(value);
    m_ui->doubleSpinBox_y_axis->setValue(value);
    m_ui->doubleSpinBox_z_axis->setValue(value);
    m_ui->doubleSpinBox_pos_x->setValue(value);
    m_ui->doubleSpinBox_pos_y->setValue(value);
}

void TrelSpliteView::initparamer()
{
    setAllValues(0);
    // Sent after the boxes have changed, so a receiver that reads them finds the new values.
    emit sig_init();
}

void TrelSpliteView::onSetPlanePos(double value)
{
    setAllValues(value);
    emit sig_init();
}

void TrelSpliteView::onSetPlanePos2(QVector3D point)
{
    // The view has already put the plane on the picked point: the boxes only show it.
    // Sent on, the rounded and clamped values would come back to the helper as moves
    // typed by the user, and a point on a face of a box-shaped model (the top, a side)
    // would hide the plane the hover has just shown.
    const QSignalBlocker z(m_ui->doubleSpinBox_pos_z);
    const QSignalBlocker x(m_ui->doubleSpinBox_pos_x);
    const QSignalBlocker y(m_ui->doubleSpinBox_pos_y);
    // The angle boxes are left alone, because a picked point carries only a position. The blockers
    // end with this function, and later typing is reported again.
    m_ui->doubleSpinBox_pos_z->setValue(point.z());
    m_ui->doubleSpinBox_pos_x->setValue(point.x());
    m_ui->doubleSpinBox_pos_y->setValue(point.y());
}

// A current value outside the new limits is moved to the nearest one and, as signals are not
// blocked here, reported as a depth change. With 0.01 in the box, a range of 2 to 50 gives 2 and
// one signal.
void TrelSpliteView::setDepthRange(float lowest, float highest)
{
    m_ui->doubleSpinBox_pos_z->setRange(lowest, highest);
}

void TrelSpliteView::onSpliteBtnDisable()
{
    m_ui->_splitBtn->setEnabled(false);
}

// False only clears the record and leaves the button as it is; switching it off is the work of
// onSpliteBtnDisable(), which in turn leaves the record alone.
void TrelSpliteView::onSpliteBtnEnable(bool picked)
{
    m_pointsPicked = picked;
    if (picked)
        m_ui->_splitBtn->setEnabled(true);
}

// The argument is ignored: the call just makes the panel announce its current mode again.
void TrelSpliteView::onSetClipPlane(bool)
{
    emit clipPlaneSet(m_threePoints);
}

bool TrelSpliteView::GetTopSelect() const
{
    return m_ui->_top->isChecked();
}

bool TrelSpliteView::GetBottomSelect() const
{
    return m_ui->_bottom->isChecked();
}

// Returns what the box shows, not the exact picked height: a pick at 12.3456 gives 12.35.
float TrelSpliteView::GetDepthValue() const
{
    return float(m_ui->doubleSpinBox_pos_z->value());
}

void TrelSpliteView::hideEvent(QHideEvent *event)
{
    // Goes out before the base class handles the event; trelConnectSpliteView passes it on as the
    // helper's own signal.
    emit sig_spliteView_hide();
    TrelFrameWidget::hideEvent(event);
}

void TrelSpliteView::onSelectedModel(const NotifySelectModelArgs &)
{
    // A typed plane needs only a model to cut. In three-point mode a selection is not enough:
    // without a reported pick the button stays as it was.
    if (!m_threePoints || m_pointsPicked)
        m_ui->_splitBtn->setEnabled(true);
}

// The models a typed plane is meant for. Three-point mode returns an empty list, so the selection
// is not adopted there.
QList<TrelModelInstance *> TrelSpliteView::typedPlaneModels() const
{
    if (m_threePoints)
        return {};
    // m_manager, when set, is asked in place of the shared manager. on_radioButton_2_clicked makes
    // the same choice, so both see the same selection.
    TrelModelInstanceManager *manager
        = m_manager ? m_manager : TrelModelInstanceManager::getInstance();
    return manager->getSelectedInstance();
}

// Cut goes off in either mode, since there is no longer a selected model, and the helper is told
// to hide the plane.
void TrelSpliteView::onDeselectedModel()
{
    m_ui->_splitBtn->setEnabled(false);
    emit hidePlane();
}

void TrelSpliteView::on__top_stateChanged(int state)
{
    emit sig_topCheckBox_StateChanged(state == Qt::Checked);
}

void TrelSpliteView::on__bottom_stateChanged(int state)
{
    emit sig_bottomCheckBox_StateChanged(state == Qt::Checked);
}

void TrelSpliteView::on_doubleSpinBox_pos_x_valueChanged(double value)
{
    emit sig_x_valueChanged(float(value));
}

void TrelSpliteView::on_doubleSpinBox_pos_y_valueChanged(double value)
{
    emit sig_y_valueChanged(float(value));
}

void TrelSpliteView::on_doubleSpinBox_pos_z_valueChanged(double value)
{
    emit sig_depth_valueChanged(float(value));
}

// The axes are numbered 1, 2 and 3 for x, y and z. The second argument is the angle in the box,
// not the step: going from 10 to 11 sends 11.
void TrelSpliteView::on_doubleSpinBox_x_axis_valueChanged(double value)
{
    emit sig_attitu_valueChanged(1, float(value));
}

void TrelSpliteView::on_doubleSpinBox_y_axis_valueChanged(double value)
{
    emit sig_attitu_valueChanged(2, float(value));
}

void TrelSpliteView::on_doubleSpinBox_z_axis_valueChanged(double value)
{
    emit sig_attitu_valueChanged(3, float(value));
}

void TrelSpliteView::on__splitBtn_clicked()
{
    // A typed plane whose depth still rests at 0.01 counts as not set, and the press does nothing.
    // A depth of 0.02 differs by 0.01, far above the tolerance, and goes through. The tolerance is
    // there because the box holds a double. Picked planes skip this test.
    if (!m_threePoints
        && std::abs(m_ui->doubleSpinBox_pos_z->value() - spliteDepthMinimum) < 0.00001)
        return;
    emit sig_spliteBtn_clicked();
    // Keeps a second press from asking for the same cut again.
    m_ui->_splitBtn->setEnabled(false);
    emit canSpliteModel(false);
}

void TrelSpliteView::on_radioButton_clicked()
{
    if (m_ui->radioButton->isChecked()) {
        m_threePoints = true;
        // Cut waits for onSpliteBtnEnable(true). A click on the button that is already checked
        // comes here too and switches Cut off again.
        m_ui->_splitBtn->setEnabled(false);
        setSpinBoxesEnabled(false);
    }
    emit clipPlaneSet(m_threePoints);
}

void TrelSpliteView::on_radioButton_2_clicked()
{
    if (m_ui->radioButton_2->isChecked()) {
        m_threePoints = false;
        // Drops the earlier pick, so going back to three points does not count it as done.
        m_pointsPicked = false;
        TrelModelInstanceManager *manager
            = m_manager ? m_manager : TrelModelInstanceManager::getInstance();
        // The selection alone decides here; whether a depth was typed is checked when Cut is
        // pressed.
        m_ui->_splitBtn->setEnabled(!manager->getSelectedInstance().isEmpty());
        setSpinBoxesEnabled(true);
    }
    emit clipPlaneSet(m_threePoints);
}

// Connects the panel and the helper in both directions. Call it once for a pair, since a repeated
// call would double the connections. The order of the blocks matters: the adoption lambdas must be
// connected before the helper's slots for the same signals.
void trelConnectSpliteView(TrelModeSpliteHelper *helper, TrelSpliteView *view)
{
    helper->setSpliteWidget(view, view);
    // A value typed before the plane was hovered onto a model had nothing to move, so Cut
    // found no plane: the typed plane is for the selection. Made first, these run before
    // the helper's queued slots.
    const auto adoptSelection = [helper, view] {
        // Models the helper already has are kept, so the selection does not replace the one the
        // plane was hovered onto.
        if (helper->instances().isEmpty())
            helper->SetInstance(view->typedPlaneModels());
    };
    // All four typed signals get it, because the user may edit any of the boxes first.
    QObject::connect(view, &TrelSpliteView::sig_attitu_valueChanged, view, adoptSelection);
    QObject::connect(view, &TrelSpliteView::sig_depth_valueChanged, view, adoptSelection);
    QObject::connect(view, &TrelSpliteView::sig_x_valueChanged, view, adoptSelection);
    QObject::connect(view, &TrelSpliteView::sig_y_valueChanged, view, adoptSelection);
    QObject::connect(view, &TrelSpliteView::sig_attitu_valueChanged, helper,
                     &TrelModeSpliteHelper::slot_attadio_changed);
    QObject::connect(view, &TrelSpliteView::sig_topCheckBox_StateChanged, helper,
                     &TrelModeSpliteHelper::slot_top_checkbox_stateChanged);
    QObject::connect(view, &TrelSpliteView::sig_bottomCheckBox_StateChanged, helper,
                     &TrelModeSpliteHelper::slot_bottom_checkbox_stateChanged);
    QObject::connect(view, &TrelSpliteView::sig_depth_valueChanged, helper,
                     &TrelModeSpliteHelper::slot_depth_changed);
    QObject::connect(view, &TrelSpliteView::sig_x_valueChanged, helper,
                     &TrelModeSpliteHelper::slot_x_changed);
    QObject::connect(view, &TrelSpliteView::sig_y_valueChanged, helper,
                     &TrelModeSpliteHelper::slot_y_changed);
    // If this call is queued, on__splitBtn_clicked does not wait for the cut: the button is
    // already off when the helper starts.
    QObject::connect(view, &TrelSpliteView::sig_spliteBtn_clicked, helper,
                     &TrelModeSpliteHelper::slot_splitBtn_clicked);
    QObject::connect(view, &TrelSpliteView::sig_spliteView_hide, helper,
                     &TrelModeSpliteHelper::sig_spliteView_hide);
    QObject::connect(view, &TrelSpliteView::sig_spliteView_reset, helper,
                     &TrelModeSpliteHelper::setInitRotate);
    QObject::connect(view, &TrelSpliteView::hidePlane, helper, &TrelModeSpliteHelper::hidePlane);
    // The information box belongs to the GUI thread: the panel's context queues it there.
    QObject::connect(helper, &TrelModeSpliteHelper::addBaseFailed, view, [view] {
        // The view is both the parent of the box and the context of the connection, so the lambda
        // is not called once the view is gone.
        TrelMessageBox::info(view, QPoint(), TrelSpliteView::tr("Adding Base"),
                             TrelSpliteView::tr("The base could not be added. Please try again."),
                             TrelSpliteView::tr("OK"));
    });
}

#include "moc_TrelSpliteView.cpp"
