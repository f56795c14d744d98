#pragma once

#include <QObject>
#include <QString>

// The application's one progress bar, set by the main window when it builds the
// bar and null before. It is declared here so that jobs in any library can report
// without knowing the widget: the bar is reached only through its slots
// setInfo(QString,int) and setCloseBtnshow(bool).
extern QObject *probar_wid;

// Staged progress of one long job. The job sets info, stage (from 1) and
// stageCount, then reports the fraction done within the running stage.
class TrelProgressHandler : public QObject
{
public:
    explicit TrelProgressHandler(QObject *parent = nullptr);
    ~TrelProgressHandler() override;

    // Fraction of the whole job, 0 to 1.
    virtual void update(float fraction) = 0;
    // Fraction of the running stage; ignored while stageCount is 0 or less.
    virtual void updateProgress(float stageFraction);
    virtual void setCloseBtnshow(bool show) = 0;

    QString info;
    int stage = 0;
    int stageCount = 0;
};

// Turns the fraction into a percentage and hands it to the progress bar by
// signals, so that a job on a worker thread never touches the widget.
class TrelDefaltProgressHandler : public TrelProgressHandler
{
    Q_OBJECT
public:
    // Connects to the bar that probar_wid points to now; without one nothing is shown.
    explicit TrelDefaltProgressHandler(QObject *parent = nullptr);
    ~TrelDefaltProgressHandler() override;

    // Emits ceil(100 * fraction), at most 100, with the current info.
    void update(float fraction) override;
    void setCloseBtnshow(bool show) override;

signals:
    void percentUpdate(const QString &info, int showPercent);
    void closeBtnshow(bool show);
};
