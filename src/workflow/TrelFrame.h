#pragma once

#include "modelio/TrelModelInfo.h"

#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QString>

#include <functional>

class DentalEditor;
class InlayGeneration;
class QLabel;
class QMenu;
class QObject;
class QPushButton;
class QUndoStack;
class QWidget;
class RightTools;
class TrelBoolDiffDialog;
class TrelDentalWin;
class TrelDigHoleWidget;
class TrelDissectionSlider;
class TrelFontWidget;
class TrelHollowUI;
class TrelJobWorkers;
class TrelMeshTools;
class TrelModelInstanceManager;
class TrelOneClickPrintWidget;
class TrelPrintJobs;
class TrelPrintSetting;
class TrelRepairModelWnd;
class TrelScanDentalModelReapairForm;
class TrelSliceView;
class TrelSpliteView;
class TrelSupportManager;
class TrelSupportTools;
class TrelSupportUIContainer;
class TrelWiringRecord;
class TrelWorkFlowWidget;
class TrelWorldView;
class deletemodeltrangleWidget;
struct TrelMainWidgetTexts;
struct TrelSlideAnimations;
struct TrelToolBarButtons;

// The tool panels of the frame as they stand when asked for; any of them may be null.
struct TrelToolPanels
{
    TrelSupportUIContainer *supportPanel = nullptr;
    TrelDentalWin *dentalWin = nullptr;
    InlayGeneration *inlayGeneration = nullptr;
    DentalEditor *dentalEditor = nullptr;
    TrelRepairModelWnd *repairModelWnd = nullptr;
    deletemodeltrangleWidget *triangleWidget = nullptr;
    TrelHollowUI *hollowUI = nullptr;
    TrelBoolDiffDialog *boolDiffDialog = nullptr;
    TrelSpliteView *spliteView = nullptr;
    TrelScanDentalModelReapairForm *scanDentalForm = nullptr;
    TrelDigHoleWidget *digHoleWidget = nullptr;
};

// What the window's areas (the view's controls, the mesh, text, support and dental tools and
// the print jobs) ask of the window they stand in. The central widget is the one frame: it
// hands itself to each area as it makes them. The window makes its views and panels after
// its areas and some panels come from libraries that may be absent, so an area asks for a
// part each time it needs it and checks it for null.
class TrelFrame
{
public:
    // The window itself: the parent of the areas, of their message boxes and of their
    // workers' threads, and the context of their connections.
    virtual QWidget *frameWidget() = 0;
    // Where the window's message boxes open; the one progress bar; the frame laid out again
    // at its size.
    virtual QPoint boxPosition() const = 0;
    virtual void setProgress(const QString &caption, int percent) = 0;
    virtual void relayoutFrame() = 0;

    // The scene, the undo stack, the job workers, init's record and the message texts.
    virtual TrelModelInstanceManager *getModelInstanceManager() const = 0;
    virtual TrelSupportManager *getSupportManager() const = 0;
    virtual QUndoStack *undoRedoStack() const = 0;
    virtual TrelJobWorkers &jobWorkers() = 0;
    virtual TrelWiringRecord &wiringRecord() = 0;
    virtual const TrelMainWidgetTexts &texts() const = 0;

    // The views, pages, controls and panels.
    virtual TrelWorldView *view() const = 0;
    virtual TrelSliceView *slicePreview() const = 0;
    virtual TrelPrintSetting *settingsPage() const = 0;
    virtual RightTools *rightPanel() const = 0;
    virtual TrelWorkFlowWidget *stepBar() const = 0;
    virtual TrelFontWidget *textPanel() const = 0;
    virtual TrelOneClickPrintWidget *quickPrint() const = 0;
    virtual QWidget *viewSelector() const = 0;
    virtual TrelDissectionSlider *clipSlider() const = 0;
    virtual QLabel *clipLabel() const = 0;
    virtual QMenu *contextMenu() const = 0;
    virtual QWidget *printerStrip() const = 0;
    virtual QPushButton *printerStripHandle() const = 0;
    virtual const TrelToolBarButtons &toolBarButtons() const = 0;
    virtual QList<QPushButton *> toolButtons(const QList<QString> &names) const = 0;
    virtual const TrelSlideAnimations &slides() const = 0;
    virtual TrelToolPanels toolPanels() const = 0;

    // The other areas. The print jobs start the quick print's support stage through the
    // frame, since the support tools end the quick print chain through the print jobs.
    virtual TrelMeshTools *meshTools() const = 0;
    virtual TrelPrintJobs *printJobs() const = 0;
    virtual TrelSupportTools *supportTools() const = 0;
    virtual void startQuickPrintSupports() = 0;

    // The tool state: the mode, the steps, the tool bars and the undo buttons, and the
    // window's own answers to the scene's models, to a load and to a write.
    virtual int currentOperationMode() const = 0;
    virtual void onSetWorkFlowStateDisable() = 0;
    virtual void onSetWorkFlowStateEnable() = 0;
    virtual void btnsetEnabled(bool enabled) = 0;
    virtual void btnSetDown(bool checked, int id) = 0;
    virtual void enableUndoRedoBtn() = 0;
    virtual void disableUndoRedoBtn() = 0;
    virtual void onHaveModel() = 0;
    virtual void onNotHaveModel() = 0;
    virtual void updateUIBeforeLoading() = 0;
    virtual void updateUIAfterLoading() = 0;
    virtual void onLoadingCanceled() = 0;
    virtual void updateUIAfterWriting() = 0;
    virtual void onBoolOperateLoadingModelFinished(TrelModelInfo info, bool keepCoordinates) = 0;
    virtual void reportModelsOffTray() = 0;

    // What the window tells its own listeners on an area's behalf: a new operation mode,
    // the default tool's button, the right-hand panel's switch, the help and settings
    // windows asked for; and the language as it changes, to context until it goes.
    virtual void announceOperationMode(int mode) = 0;
    virtual void announceDefaultTool(int id, bool checked) = 0;
    virtual void announceRightPanel(bool checked) = 0;
    virtual void askForHelp() = 0;
    virtual void askForSoftwareSettings() = 0;
    virtual QMetaObject::Connection
    followLanguage(QObject *context, std::function<void(const QString &language)> follow)
        = 0;

protected:
    ~TrelFrame() = default;
};
