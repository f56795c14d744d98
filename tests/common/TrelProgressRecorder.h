#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

// Stands in for the main window's progress bar while it lives (it is the bar
// probar_wid points to) and records what it is told.
class TrelProgressRecorder : public QObject
{
    Q_OBJECT
public:
    TrelProgressRecorder();
    ~TrelProgressRecorder() override;

    QList<QPair<QString, int>> calls;
    // What the close (cancel) button was told, in order.
    QList<bool> closeButton;
    int last() const { return calls.isEmpty() ? -1 : calls.last().second; }

public slots:
    void setInfo(const QString &caption, int percent) { calls.append(qMakePair(caption, percent)); }
    void setCloseBtnshow(bool show) { closeButton.append(show); }
};
