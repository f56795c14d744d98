#pragma once

#include <QMetaObject>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QListWidgetItem;
class QMouseEvent;

class Ui_TrelCheckBoxItem
{
public:
    QLabel *m_needRepair = nullptr;
    QLabel *message_text = nullptr;
    QCheckBox *checkBox = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// One row of the model list: the model's name, an eye check box that shows or hides the
// model, and the mark of a model that needs repair. The row reports its check box and
// right presses to the list; its look follows the list's selection.
class TrelModelItemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TrelModelItemWidget(QWidget *parent = nullptr);
    ~TrelModelItemWidget() override;

    // The item is the row's own list item; it is not owned.
    void setItemContent(const QString &name, QListWidgetItem *item);
    QListWidgetItem *item() const { return m_item; }

    // Reported through StateChanged.
    void setItemChecked(bool checked);
    bool getIsChecked() const;
    // Follows a change made elsewhere: not reported.
    void ChangeState(int state);

    void setNeedRepair(bool needRepair);
    // Whether the mark is visible, so false while the row itself is not shown.
    bool getNeedRepair() const;

    void setItemSelected();
    void setItemNotSelected();

    const Ui_TrelCheckBoxItem &form() const { return *m_ui; }

signals:
    void StateChanged(QListWidgetItem *item, int state);
    void rightButtonPress();

public slots:
    void procStateChanged(int state);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void connectCheckBox();

    std::unique_ptr<Ui_TrelCheckBoxItem> m_ui;
    QListWidgetItem *m_item = nullptr;
    QMetaObject::Connection m_checkBoxConnection;
};
