#pragma once

#include <QHash>
#include <QObject>

class QPushButton;

// Keeps checkable push buttons exclusive and reports every toggle by id; unchecking the
// checked button leaves none checked. The buttons are not owned.
class TrelButtonGroup : public QObject
{
    Q_OBJECT
public:
    explicit TrelButtonGroup(QObject *parent = nullptr);

    // A button already in the group keeps its id.
    void addButton(QPushButton *button, int id);
    void removeButton(QPushButton *button);
    void setId(QPushButton *button, int id);
    int id(QPushButton *button) const { return m_ids.value(button, -1); }

signals:
    void buttonToggled(int id, bool checked);

private slots:
    void onOneButtonClicked(bool checked);

private:
    QHash<QPushButton *, int> m_ids;
};
