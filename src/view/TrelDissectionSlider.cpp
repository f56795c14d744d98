/*
 * Draws and drives a slider whose two handles mark a span of values, with a range derived from a
 * model's height and a thickness. Mouse moves and keys go through moveTo, which applies the
 * movement mode and stores a handle position; setSpan then turns the positions into sorted,
 * clamped values and emits the value signals. With tracking on this happens at once; with tracking
 * off a drag changes positions until the release commits them. The base slider supplies range,
 * orientation, tracking and the pressed flag.
 */
#include "view/TrelDissectionSlider.h"

#include "scenegraph/TrelBoundingBoxf.h"
#include "widgets/TrelThemeColors.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QStylePainter>

#include <algorithm>
#include <cmath>
#include <functional>

// The slider's state, and the two private slots on the base slider's signals.
class TrelSpanSliderPrivate : public QObject
{
public:
    explicit TrelSpanSliderPrivate(TrelDissectionSlider *slider)
        : q(slider)
    {}

    void updateRange(int, int)
    {
        // Values are clamped to the new range.
        q->setSpan(lower, upper);
    }
    // At the release the pressed handle's value catches up with its position, through the
    // slider's own move action, which the slider hands in.
    void movePressedHandle(const std::function<void(bool main)> &move)
    {
        const int position = lastPressed == TrelDissectionSlider::LowerHandle ? lowerPos : upperPos;
        const int value = lastPressed == TrelDissectionSlider::LowerHandle ? lower : upper;
        // With tracking on, value and position already agree here and nothing happens. With
        // tracking off, a lower handle dragged from 2 to 6 has value 2 and position 6, so the move
        // runs.
        if (lastPressed != TrelDissectionSlider::NoHandle && position != value)
            move(lastPressed == mainControl);
    }

    TrelDissectionSlider *q;
    // Committed values. The pair can stand reversed between swapControls and the next setSpan,
    // which sorts it; lowerValue and upperValue hide this.
    int lower = 0;
    int upper = 0;
    // Where the handles are drawn; with tracking off they run ahead of the values during a drag.
    int lowerPos = 0;
    int upperPos = 0;
    int offset = 0;
    // The handle's value at the press, restored when the mouse strays too far.
    int position = 0;
    TrelDissectionSlider::SpanHandle lastPressed = TrelDissectionSlider::NoHandle;
    TrelDissectionSlider::SpanHandle mainControl = TrelDissectionSlider::LowerHandle;
    QStyle::SubControl lowerPressed = QStyle::SC_None;
    QStyle::SubControl upperPressed = QStyle::SC_None;
    TrelDissectionSlider::HandleMovementMode movement = TrelDissectionSlider::FreeMovement;
    bool firstMovement = false;
    // Set while triggerSpanAction runs, so that the position setters do not call it again.
    bool blockTracking = false;
    float thickness = 0.1f;
    float modelHeight = 10.0f;
    bool boxSeen = false;
};

TrelDissectionSlider::TrelDissectionSlider(QWidget *parent)
    : QSlider(Qt::Vertical, parent)
    , d(new TrelSpanSliderPrivate(this))
{
    // As parent, the slider deletes the private object, so the destructor needs no code for it.
    d->setParent(this);
    setObjectName(QStringLiteral("TrelDissectionSlider"));
    setStyleSheet(QStringLiteral(
        "QSlider{background:transparent;}"
        "QSlider::add-page:vertical{background:" TREL_BRAND_COLOR ";width:6px;}"
        "QSlider::sub-page:vertical{background:rgb(87, 97, 106);width:6px;}"
        "QSlider::groove:vertical{background:transparent;width:6px;}"
        "QSlider::handle:vertical{height:14px;width:14px;margin:0px -4px;border-radius:7px;"
        "border-image:url(:/image/stacked_selected.png);}"));
    connect(this, &QAbstractSlider::rangeChanged, d,
            [this](int minimum, int maximum) { d->updateRange(minimum, maximum); });
    connect(this, &QAbstractSlider::sliderReleased, d, [this] {
        d->movePressedHandle([this](bool main) { triggerSpanAction(SliderMove, main); });
    });
}

TrelDissectionSlider::~TrelDissectionSlider() = default;

int TrelDissectionSlider::lowerValue() const
{
    return std::min(d->lower, d->upper);
}
int TrelDissectionSlider::upperValue() const
{
    return std::max(d->lower, d->upper);
}
int TrelDissectionSlider::lowerPosition() const
{
    return d->lowerPos;
}
int TrelDissectionSlider::upperPosition() const
{
    return d->upperPos;
}
TrelDissectionSlider::HandleMovementMode TrelDissectionSlider::handleMovementMode() const
{
    return d->movement;
}
void TrelDissectionSlider::setHandleMovementMode(HandleMovementMode mode)
{
    d->movement = mode;
}
float TrelDissectionSlider::getThickness() const
{
    return d->thickness;
}
float TrelDissectionSlider::getModelHeight() const
{
    return d->modelHeight;
}
TrelDissectionSlider::SpanHandle TrelDissectionSlider::mainHandle() const
{
    return d->mainControl;
}

// The order of the arguments does not matter: with a range of 0 to 40, setSpan(50, 5) stores 5 and
// 40. lowerValueChanged goes out before the upper value is updated, so a slot that needs both new
// values should use spanChanged.
void TrelDissectionSlider::setSpan(int lower, int upper)
{
    const int low = std::clamp(std::min(lower, upper), minimum(), maximum());
    const int high = std::clamp(std::max(lower, upper), minimum(), maximum());
    bool changed = false;
    if (low != d->lower) {
        d->lower = d->lowerPos = low;
        changed = true;
        emit lowerValueChanged(low);
    }
    if (high != d->upper) {
        d->upper = d->upperPos = high;
        changed = true;
        emit upperValueChanged(high);
    }
    if (changed) {
        emit spanChanged(d->lower, d->upper);
        update();
    }
}

// A value above the upper one changes both: at 2 to 5, setLowerValue(8) gives 5 to 8.
void TrelDissectionSlider::setLowerValue(int lower)
{
    setSpan(lower, d->upper);
}

void TrelDissectionSlider::setUpperValue(int upper, bool isMax)
{
    // The range has to change first: at a maximum of 40, a value of 60 would be clamped to 40.
    if (isMax)
        setMaximum(upper);
    setSpan(d->lower, upper);
}

// With tracking off this stores the position and repaints, and the value follows at the release.
// With tracking on, triggerSpanAction hands the position to setSpan. SliderMove carries no value;
// it just makes the stored positions count.
void TrelDissectionSlider::setLowerPosition(int lower)
{
    if (d->lowerPos == lower)
        return;
    d->lowerPos = lower;
    if (!hasTracking())
        update();
    if (isSliderDown())
        emit lowerPositionChanged(lower);
    if (hasTracking() && !d->blockTracking)
        triggerSpanAction(SliderMove, d->mainControl == LowerHandle);
}

void TrelDissectionSlider::setUpperPosition(int upper)
{
    if (d->upperPos == upper)
        return;
    d->upperPos = upper;
    if (!hasTracking())
        update();
    if (isSliderDown())
        emit upperPositionChanged(upper);
    if (hasTracking() && !d->blockTracking)
        triggerSpanAction(SliderMove, d->mainControl == UpperHandle);
}

void TrelDissectionSlider::setThickness(float thickness)
{
    // The negated test rejects NaN together with zero and negative values.
    if (!(thickness > 0.0f) || !std::isfinite(thickness))
        return;
    d->thickness = thickness;
    setMaximum(int(d->modelHeight / thickness));
}

void TrelDissectionSlider::onChanged(const TrelBoundingBoxf &box)
{
    const QVector3D lo = box.minPoint(), hi = box.maxPoint();
    if (lo.x() > hi.x() || lo.y() > hi.y() || lo.z() > hi.z() || !std::isfinite(hi.z()))
        return;
    // Takes the z of the box's top, not its extent, so the height counts from z = 0.
    d->modelHeight = hi.z();
    if (d->thickness < 0.001f)
        d->thickness = 0.1f;
    const double t = double(d->thickness);
    // Rounds height over thickness to the nearest whole number, halves upward: at 0.25, a height
    // of 10.2 gives floor(40.3 + 1) = 41 and 10.1 gives floor(39.9 + 1) = 40. A top below zero
    // gives 0.
    const int n = std::max(0, int(std::floor((double(hi.z()) - 0.5 * t) / t + 1.0)));
    if (!d->boxSeen) {
        d->boxSeen = true;
        setMaximum(n);
        setSpan(d->lower, n);
        setSpan(0, d->upper);
    }
    // Compares with the old maximum, so it has to come before the last setMaximum: a handle at the
    // top follows the new top, another keeps its value if that still fits. When the maximum goes
    // from 40 to 60, a span of 5 to 40 becomes 5 to 60, while 5 to 30 stays.
    if (d->upperPos == maximum()) {
        setMaximum(n);
        setSpan(d->lower, n);
    }
    if (d->lowerPos == minimum())
        setSpan(0, d->upper);
    setMaximum(n);
    setMinimum(0);
}

// --- geometry --------------------------------------------------------------------------

void TrelDissectionSlider::initStyleOption(QStyleOptionSlider *option, SpanHandle handle) const
{
    QSlider::initStyleOption(option);
    // A handle other than LowerHandle, NoHandle included, takes the upper values. They replace the
    // base slider's single value, which the span does not use.
    option->sliderPosition = handle == LowerHandle ? d->lowerPos : d->upperPos;
    option->sliderValue = handle == LowerHandle ? d->lower : d->upper;
}

// The handle's leading edge travels the groove less one handle length: a groove of 200 pixels from
// 0 and a handle of 14 give 0 to 186. With a range of 0 to 40, position 93 maps to 20. upsideDown
// flips the result, as for a vertical slider with its maximum at the top.
int TrelDissectionSlider::pixelPosToRangeValue(int pos) const
{
    QStyleOptionSlider option;
    initStyleOption(&option, UpperHandle);
    const QRect groove
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    int start, end;
    if (orientation() == Qt::Horizontal) {
        start = groove.x();
        end = groove.right() - handle.width() + 1;
    } else {
        start = groove.y();
        end = groove.bottom() - handle.height() + 1;
    }
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pos - start, end - start,
                                           option.upsideDown);
}

// Hit-tests one handle and, on a hit, records what the drag needs. control is the caller's pressed
// state for that handle, and a miss overwrites it too.
void TrelDissectionSlider::handleMousePress(const QPoint &pos, QStyle::SubControl &control,
                                            int value, SpanHandle handle)
{
    QStyleOptionSlider option;
    initStyleOption(&option, handle);
    const QStyle::SubControl old = control;
    control = style()->hitTestComplexControl(QStyle::CC_Slider, &option, pos, this);
    const QRect rect
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (control == QStyle::SC_SliderHandle) {
        d->position = value;
        d->offset = orientation() == Qt::Horizontal ? pos.x() - rect.x() : pos.y() - rect.y();
        d->lastPressed = handle;
        setSliderDown(true);
        emit sliderPressed(handle);
    }
    if (control != old)
        update(rect);
}

// The positions go with their handles too: otherwise a handle dragged across the other in
// one step would leave the one at rest at the dragged handle's old value.
void TrelDissectionSlider::swapControls()
{
    std::swap(d->lower, d->upper);
    std::swap(d->lowerPos, d->upperPos);
    // The pressed state and both roles move along, so the drag and the keys keep hold of the same
    // handle on screen after a crossing.
    std::swap(d->lowerPressed, d->upperPressed);
    d->lastPressed = d->lastPressed == LowerHandle ? UpperHandle : LowerHandle;
    d->mainControl = d->mainControl == LowerHandle ? UpperHandle : LowerHandle;
}

// Applies the movement mode to a new value of one handle.
void TrelDissectionSlider::moveTo(SpanHandle handle, int value)
{
    if (handle == LowerHandle) {
        // With the upper value at 5, a lower handle dragged to 8 stops at 5 under NoCrossing and
        // at 4 under NoOverlapping.
        if (d->movement == NoCrossing)
            value = std::min(value, upperValue());
        else if (d->movement == NoOverlapping)
            value = std::min(value, upperValue() - 1);
        // Dragging the lower handle of 2 to 5 up to 8 swaps the roles: the pair becomes 5 and 2,
        // the upper position is set to 8, and setSpan then stores 5 to 8.
        if (d->movement == FreeMovement && value > d->upper) {
            swapControls();
            setUpperPosition(value);
        } else {
            setLowerPosition(value);
        }
    } else {
        if (d->movement == NoCrossing)
            value = std::max(value, lowerValue());
        else if (d->movement == NoOverlapping)
            value = std::max(value, lowerValue() + 1);
        if (d->movement == FreeMovement && value < d->lower) {
            swapControls();
            setLowerPosition(value);
        } else {
            setUpperPosition(value);
        }
    }
}

void TrelDissectionSlider::triggerSpanAction(QAbstractSlider::SliderAction action, bool main)
{
    const SpanHandle handle
        = main ? d->mainControl : (d->mainControl == LowerHandle ? UpperHandle : LowerHandle);
    // The position setters that moveTo calls would enter this method again; the flag holds them
    // back, and setSpan below commits both positions once.
    d->blockTracking = true;
    const int current = handle == LowerHandle ? d->lower : d->upper;
    bool move = true;
    int value = current;
    switch (action) {
    case SliderSingleStepAdd:
        value = std::clamp(current + singleStep(), minimum(), maximum());
        break;
    case SliderSingleStepSub:
        value = std::clamp(current - singleStep(), minimum(), maximum());
        break;
    case SliderToMinimum:
        value = minimum();
        break;
    case SliderToMaximum:
        value = maximum();
        break;
    // SliderMove ends up here: no new value, just the commit of positions that are already set.
    default:
        move = false;
        break;
    }
    if (move)
        moveTo(handle, value);
    d->blockTracking = false;
    setSpan(d->lowerPos, d->upperPos);
}

// --- events ----------------------------------------------------------------------------

void TrelDissectionSlider::keyPressEvent(QKeyEvent *event)
{
    QSlider::keyPressEvent(event);
    const bool vertical = orientation() == Qt::Vertical;
    // On a vertical slider Up and Down move the main handle, Left and Right the other one; on a
    // horizontal slider it is the reverse. Home moves the lower handle and End the upper one,
    // whichever of them is main.
    bool main = true;
    SliderAction action = SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Left:
        main = !vertical;
        action = !invertedAppearance() ? SliderSingleStepSub : SliderSingleStepAdd;
        break;
    case Qt::Key_Right:
        main = !vertical;
        action = !invertedAppearance() ? SliderSingleStepAdd : SliderSingleStepSub;
        break;
    case Qt::Key_Up:
        main = vertical;
        action = invertedControls() ? SliderSingleStepSub : SliderSingleStepAdd;
        break;
    case Qt::Key_Down:
        main = vertical;
        action = invertedControls() ? SliderSingleStepAdd : SliderSingleStepSub;
        break;
    case Qt::Key_Home:
        main = d->mainControl == LowerHandle;
        action = SliderToMinimum;
        break;
    case Qt::Key_End:
        main = d->mainControl == UpperHandle;
        action = SliderToMaximum;
        break;
    default:
        event->ignore();
        break;
    }
    if (action != SliderNoAction)
        triggerSpanAction(action, main);
}

void TrelDissectionSlider::mousePressEvent(QMouseEvent *event)
{
    // An empty range leaves nothing to drag, and the exclusive or is nonzero when another button
    // is already held.
    if (minimum() == maximum() || (event->buttons() ^ event->button())) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    // The upper handle is tested first and wins where the two overlap.
    handleMousePress(pos, d->upperPressed, d->upper, UpperHandle);
    if (d->upperPressed != QStyle::SC_SliderHandle)
        handleMousePress(pos, d->lowerPressed, d->lower, LowerHandle);
    if (d->upperPressed == QStyle::SC_SliderHandle)
        emit upperValueChanged(d->upper);
    if (d->lowerPressed == QStyle::SC_SliderHandle)
        emit lowerValueChanged(d->lower);
    d->firstMovement = true;
    event->accept();
}

void TrelDissectionSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (d->lowerPressed != QStyle::SC_SliderHandle && d->upperPressed != QStyle::SC_SliderHandle) {
        event->ignore();
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option, d->lastPressed);
    const QPoint pos = event->position().toPoint();
    int value
        = pixelPosToRangeValue((orientation() == Qt::Horizontal ? pos.x() : pos.y()) - d->offset);
    // A style may limit how far the mouse can stray; beyond that the handle returns to its value
    // at the press. A negative limit turns this off.
    const int m = style()->pixelMetric(QStyle::PM_MaximumDragDistance, &option, this);
    if (m >= 0 && !rect().adjusted(-m, -m, m, m).contains(pos))
        value = d->position;

    // On coinciding handles the press took the upper one. With both at 5 and a drag to 3, the
    // roles swap so that the lower handle moves to 3; without this, NoCrossing would hold the
    // upper handle at 5.
    if (d->firstMovement) {
        if (d->lower == d->upper) {
            if (value < lowerValue()) {
                swapControls();
                d->firstMovement = false;
            }
        } else {
            d->firstMovement = false;
        }
    }
    moveTo(d->lowerPressed == QStyle::SC_SliderHandle ? LowerHandle : UpperHandle, value);
}

void TrelDissectionSlider::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    // Emits sliderReleased, which commits a position that tracking has left behind.
    setSliderDown(false);
    d->lowerPressed = QStyle::SC_None;
    d->upperPressed = QStyle::SC_None;
    update();
}

void TrelDissectionSlider::focusOutEvent(QFocusEvent *event)
{
    QSlider::focusOutEvent(event);
    emit lostFocus();
}

// --- painting --------------------------------------------------------------------------

void TrelDissectionSlider::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option, NoHandle);
    option.sliderValue = 0;
    option.sliderPosition = 0;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    painter.drawComplexControl(QStyle::CC_Slider, option);

    initStyleOption(&option, LowerHandle);
    option.sliderPosition = d->lowerPos;
    const QRect lr
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QPoint lc = lr.center();
    initStyleOption(&option, UpperHandle);
    option.sliderPosition = d->upperPos;
    const QRect ur
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QPoint uc = ur.center();
    // Both corners belong to the rectangle, so centre - 2 to centre + 1 makes a bar 4 pixels
    // thick.
    const QRect span = orientation() == Qt::Horizontal
                           ? QRect(QPoint(std::min(lc.x(), uc.x()), (lc.y() + uc.y()) / 2 - 2),
                                   QPoint(std::max(lc.x(), uc.x()), (lc.y() + uc.y()) / 2 + 1))
                           : QRect(QPoint((lc.x() + uc.x()) / 2 - 2, std::min(lc.y(), uc.y())),
                                   QPoint((lc.x() + uc.x()) / 2 + 1, std::max(lc.y(), uc.y())));
    drawSpan(painter, span);

    // The handle drawn last lies on top, so the one pressed last stays visible where they overlap.
    if (d->lastPressed == LowerHandle) {
        drawHandle(painter, UpperHandle);
        drawHandle(painter, LowerHandle);
    } else {
        drawHandle(painter, LowerHandle);
        drawHandle(painter, UpperHandle);
    }
}

void TrelDissectionSlider::drawSpan(QPainter &painter, const QRect &rect) const
{
    QStyleOptionSlider option;
    initStyleOption(&option, UpperHandle);
    QRect groove
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    // With a pen, drawRect paints one pixel past the right and bottom edges, so the groove is
    // shortened by one along the slider.
    if (orientation() == Qt::Horizontal)
        groove.adjust(0, 0, -1, 0);
    else
        groove.adjust(0, 0, 0, -1);
    QPen pen(palette().color(QPalette::Dark));
    pen.setCosmetic(true);
    pen.setWidth(0);
    painter.setPen(pen);
    QLinearGradient gradient;
    if (orientation() == Qt::Horizontal) {
        gradient.setStart(groove.center().x(), groove.top());
        gradient.setFinalStop(groove.center().x(), groove.bottom());
    } else {
        gradient.setStart(groove.left(), groove.center().y());
        gradient.setFinalStop(groove.right(), groove.center().y());
    }
    gradient.setColorAt(0, QColor(0x00, 0xA3, 0xE0));
    painter.setBrush(gradient);
    painter.drawRect(rect.intersected(groove));
}

void TrelDissectionSlider::drawHandle(QPainter &painter, SpanHandle handle) const
{
    QStyleOptionSlider option;
    initStyleOption(&option, handle);
    option.subControls = QStyle::SC_SliderHandle;
    const QStyle::SubControl pressed = handle == LowerHandle ? d->lowerPressed : d->upperPressed;
    // Sunken and the active sub-control make the style draw this handle as pressed, without
    // touching the other.
    if (pressed == QStyle::SC_SliderHandle) {
        option.activeSubControls = pressed;
        option.state |= QStyle::State_Sunken;
    }
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

#include "moc_TrelDissectionSlider.cpp"
