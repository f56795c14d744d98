#pragma once

#include "scene/OnBoundingBoxChangedListener.h"

#include <QSlider>
#include <QStyle>

class QPainter;
class QStyleOptionSlider;
class TrelSpanSliderPrivate;

// A vertical slider with two handles: the view shows only what lies between the lower and
// the upper layer (value times thickness). It follows the selection's height: the maximum
// is the number of layers up to the top of the selection's box. Registered with the
// instance manager as a selection box listener by its owner.
class TrelDissectionSlider : public QSlider, public OnBoundingBoxChangedListener
{
    Q_OBJECT
    Q_PROPERTY(int lowerValue READ lowerValue WRITE setLowerValue)
    Q_PROPERTY(int upperValue READ upperValue WRITE setUpperValue)
    Q_PROPERTY(int lowerPosition READ lowerPosition WRITE setLowerPosition)
    Q_PROPERTY(int upperPosition READ upperPosition WRITE setUpperPosition)
    Q_PROPERTY(
        HandleMovementMode handleMovementMode READ handleMovementMode WRITE setHandleMovementMode)
public:
    enum HandleMovementMode { FreeMovement = 0, NoCrossing = 1, NoOverlapping = 2 };
    Q_ENUM(HandleMovementMode)
    enum SpanHandle { NoHandle = 0, LowerHandle = 1, UpperHandle = 2 };
    Q_ENUM(SpanHandle)

    explicit TrelDissectionSlider(QWidget *parent = nullptr);
    ~TrelDissectionSlider() override;

    int lowerValue() const;
    int upperValue() const;
    int lowerPosition() const;
    int upperPosition() const;
    HandleMovementMode handleMovementMode() const;
    void setHandleMovementMode(HandleMovementMode mode);
    float getThickness() const;
    float getModelHeight() const;
    // The handle the up and down keys move.
    SpanHandle mainHandle() const;

    void onChanged(const TrelBoundingBoxf &box) override;

public slots:
    void setLowerValue(int lower);
    void setUpperValue(int upper, bool isMax = false);
    void setSpan(int lower, int upper);
    void setLowerPosition(int lower);
    void setUpperPosition(int upper);
    // Zero, negative or NaN keep the last thickness.
    void setThickness(float thickness);

signals:
    void spanChanged(int lower, int upper);
    void lowerValueChanged(int lower);
    void upperValueChanged(int upper);
    void lowerPositionChanged(int lower);
    void upperPositionChanged(int upper);
    void sliderPressed(TrelDissectionSlider::SpanHandle handle);
    void lostFocus();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void initStyleOption(QStyleOptionSlider *option, SpanHandle handle) const;
    int pixelPosToRangeValue(int pos) const;
    void handleMousePress(const QPoint &pos, QStyle::SubControl &control, int value,
                          SpanHandle handle);
    void drawSpan(QPainter &painter, const QRect &rect) const;
    void drawHandle(QPainter &painter, SpanHandle handle) const;
    void triggerSpanAction(QAbstractSlider::SliderAction action, bool main);
    void swapControls();
    void moveTo(SpanHandle handle, int value);

    TrelSpanSliderPrivate *d;
};
