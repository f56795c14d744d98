#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVector3D>
#include <QWeakPointer>

class TrelFrame;
class TrelModelInstance;
class TrelUnsupportedMarks;
class TrelWiringRecord;

// Support generation as the central widget runs it: the start with a context shared with
// the view, the end of a run (finished, cancelled or failed) and the quick print chain's
// support stage. The widget owns it and reaches it through supportTools().
class TrelSupportTools : public QObject
{
    Q_OBJECT

public:
    // The frame's parts a support run uses are asked of the frame as they are needed.
    explicit TrelSupportTools(TrelFrame &frame);

    // True from a start of support generation until its finish, cancel or failure.
    bool isSupportGenerationRunning() const { return supportRunActive; }
    // Init's rows 55 to 64, once the generator is made.
    void wireSupportGeneration();
    // The quick print chain's support stage: its fixed parameters, then a start.
    void startQuickPrintSupports();

public slots:
    void onContextConstructed();
    void onStartGenerateSupport() {}
    void onCancelGenerateSupport();
    void onFinishGenerateSupport();
    void createSupportFail();
    // A generation that failed in the worker: the tools come back and the user is told why.
    void onSupportGenerationFailed(const QString &message);
    void onPointsUnsupported(TrelModelInstance *instance, int count,
                             const QList<QVector3D> &points);

public:
    // The points the last generation left without a support, shown in the view.
    TrelUnsupportedMarks *unsupportedMarks() const { return m_unsupportedMarks.data(); }

private:
    // A support run ended: its flag cleared, the tools and the view back, the progress bar
    // closed with percent (100 done or cancelled, 0 failed).
    void endSupportRun(int percent);
    void warnIfNoSupportsWereMade();
    // True when there was something to tell.
    bool warnOfUnsupportedPoints();

    TrelFrame &m_frame;
    TrelWiringRecord &m_wiring;
    QSharedPointer<TrelUnsupportedMarks> m_unsupportedMarks;
    bool supportRunActive = false;
    // The models of the running generation, to say why a run that made nothing did so.
    QList<QWeakPointer<TrelModelInstance>> supportRunModels;
    // Per model of the running generation that left points without a support, its name in
    // the model list and their count.
    QList<QPair<QString, int>> supportRunUnsupported;
};
