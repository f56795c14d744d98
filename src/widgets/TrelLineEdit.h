/*
 * Declares the field, its arrow bounds and the state shared by the arrow slots. Both slots check
 * m_disconnect, record m_resetValue, then check b_stepEnabled before changing the text, so a new
 * field does not step until b_stepEnabled is set.
 */
#pragma once

#include <QLineEdit>
#include <QPixmap>

class QLabel;
class TrelPushButton;

// A fixed-size numeric field with two arrows that step its value within bounds and a
// unit image at its right end.
class TrelLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TrelLineEdit(QWidget *parent = nullptr);
    ~TrelLineEdit() override;

    void setN(float step) { m_step = step; }
    void setDoubleRange(float minimum, float maximum);
    void setIntRange(int minimum, int maximum);
    void setDecimal(int decimals);

    void mmlabelshow();
    void degreelabelshow();
    void secondlabelshow();
    void mmPreMinlabelshow();
    void nolabel();
    void closebtns();
    void setbg(const QString &) {}

    bool getIschange() const { return m_ischange; }
    void setIschange(bool changed) { m_ischange = changed; }
    bool getB_disconnect() const { return m_disconnect; }
    void setB_disconnect(bool disconnected) { m_disconnect = disconnected; }
    float getReset_value() const { return m_resetValue; }
    void setReset_value(float value) { m_resetValue = value; }

    TrelPushButton *upButton() const { return m_up; }
    TrelPushButton *downButton() const { return m_down; }
    QLabel *unitLabel() const { return m_unit; }

    // The arrows change the value only while this is set.
    bool b_stepEnabled = false;

signals:
    void selectFacesignal();
    void focusOuted();

public slots:
    void on_upbtn_clicked();
    void on_downbtn_clicked();
    void resetValue();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showUnit(const QString &image);

    // Only its size is used by the class: for the field itself, the unit's height and the right
    // text margin.
    QPixmap m_background;
    TrelPushButton *m_up;
    TrelPushButton *m_down;
    QLabel *m_unit;
    float m_step = 1.0f;
    // The class itself never acts on this; it belongs to the callers of the accessors.
    bool m_ischange = true;
    // Bounds for the arrows, replaced by setDoubleRange().
    float m_maximum = 360.0f;
    float m_minimum = -360.0f;
    // The number in the field before the last arrow click, unless setReset_value() overrides it.
    float m_resetValue = 0.0f;
    bool m_disconnect = false;
};
