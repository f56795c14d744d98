#pragma once

#include "slice/SliceInfo.h"

#include <QObject>
#include <QPointer>

#include <memory>

class TrelFrame;
class TrelSupportSliceSource;
class TrelWiringRecord;

// The jobs that make print output, as the central widget runs them: the arrangement, the
// quick print chain (arrange, supports, slice), the slicing steps of the right-hand panel
// and the STL export. The widget owns it and reaches
// it through printJobs().
class TrelPrintJobs : public QObject
{
    Q_OBJECT

public:
    // The frame's parts the print jobs use are asked of the frame as they are needed.
    explicit TrelPrintJobs(TrelFrame &frame);
    ~TrelPrintJobs() override;

    bool isOnePrintMode() const { return onePrintMode; }
    void setOnePrintMode(bool on) { onePrintMode = on; }
    // The chain ends: its flag cleared and the quick print panel ready again.
    void endQuickPrint();
    void showSliceView();
    // The 3D view keeps the frame it shows while a slicing job runs: under a software
    // renderer one frame of a large scene costs as much as a third of the job.
    void holdViewFrames(bool hold);
    // From the job's request to its end as the panel hears it.
    bool isSliceRunning() const { return m_sliceRunning; }
    // From the request of an arrangement to its result or its end without one. The run
    // works on copies of the models and moves them when it is done.
    bool isArrangeRunning() const { return m_arrangeRunning; }
    // The slicer's view of the support manager, made before the slicer; outlives it.
    TrelSupportSliceSource *sliceSupportSource();
    // Init's rows 74 to 81 and 82 to 89, once the slicer and the arranger are made.
    void wireSlicer();
    // A step of the work-flow bar was chosen: the slicing step readies the preview's first
    // frame.
    void workFlowStepShown(int step);
    void wireArranger();
    // Init's rows 53 and 54, once the STL writer is made.
    void wireStlExport();

public slots:
    void startAutoArrange();
    void procRedirectedProgress(int percent);
    void procLayoutInstances();
    void cancelProcLayout();
    void oneClickPrintStart();
    void updateUIBeforeSlicing();
    void updateUIAfterSlicing(bool ok);
    void loadSliceFinished(SliceInfo info);
    void updateRightUIBeforeOperating();
    void updateUIBeforeExportSlice();
    void updateRightUIAfterOperating();
    void updateUIAfterSendSlice();
    void updateUI_Back();
    // The selection and its supports written as one STL file on the writer's thread.
    void exportSTL();
    void writeSTLFileFinished();
    // A target that could not be written: the tools come back and the user is told why.
    void writeSTLFileFailed(const QString &message);

signals:
    void autoArrange(int mode);
    void sliceMode(bool on);

private:
    // The tools a slicing run locks: the support panel's view button, Open, New, undo and
    // redo and the tool bars.
    void setToolsEnabled(bool on);
    // The 3D view and the step bar back in place of the preview.
    void showWorldView();

    TrelFrame &m_frame;
    TrelWiringRecord &m_wiring;
    class ViewFrameHold;
    QPointer<ViewFrameHold> m_viewHold;
    bool onePrintMode = false;
    bool m_sliceRunning = false;
    bool m_arrangeRunning = false;
    std::unique_ptr<TrelSupportSliceSource> m_sliceSupportSource;
};
