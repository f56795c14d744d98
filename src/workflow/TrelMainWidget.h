#pragma once

#include "meshfix/TrelModelRepair.h"
#include "modelio/TrelModelInfo.h"
#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"
#include "scene/TrelOperationMode.h"
#include "workflow/TrelDentalTools.h"
#include "workflow/TrelFrame.h"
#include "workflow/TrelJobWorkers.h"
#include "workflow/TrelMainWidgetTexts.h"
#include "workflow/TrelMeshTools.h"
#include "workflow/TrelPrintJobs.h"
#include "workflow/TrelSlideAnimations.h"
#include "workflow/TrelSupportTools.h"
#include "workflow/TrelTextTools.h"
#include "workflow/TrelToolBarButtons.h"
#include "workflow/TrelViewTools.h"
#include "workflow/TrelWiringRecord.h"

#include <QList>
#include <QMetaObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector3D>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QMenu;
class QMoveEvent;
class QPropertyAnimation;
class QPushButton;
class QResizeEvent;
class QTabWidget;
class QUndoStack;

class RightTools;
class TrelButtonGroup;
class TrelProgressBar;
class TrelLayoutUIDelegate;
class TrelLoginWindow;
class TrelUserInfoDlg;
class TrelModelInstance;
class TrelModelInstanceManager;
class TrelSupportManager;
class TrelSupportSliceSource;
class TrelSupportUIContainer;
class TrelWorkFlowWidget;
class TrelWorldView;
class printerSettingInfoWidget;
class workFlowInfoWnd;

// Panels and workers that other libraries bring; every use checks for null.
class DentalEditor;
class TrelScanDentalModelReapairForm;
class InlayGeneration;
class TrelBoolDiffDialog;
class TrelCopyUI;
class TrelDentalWin;
class TrelDevelopToolModelWnd;
class TrelDigHoleWidget;
class TrelDissectionSlider;
class TrelFontWidget;
class TrelHollowUI;
class TrelOneClickPrintWidget;
class TrelPositionWin;
class TrelPrintSetting;
class TrelRepairModelWnd;
class TrelRotation;
class TrelScanDentalModelReapairForm;
class TrelSizeSetWin;
class TrelSliceView;
class TrelSpliteView;
class deletemodeltrangleWidget;
class halvoWidget;

namespace TrelFrameRules {
struct Band;
struct FrameInput;
} // namespace TrelFrameRules

namespace TrelDB {
struct TrelSceneWriteInfo;
struct TrelSceneWriteResult;
} // namespace TrelDB

// The central widget of the main window: the 3D view, the slice preview, the Settings
// page, the step bar, the right-hand panel, the tool bars and panels, the one undo stack,
// the job workers and the main worker thread. The shell owns it (a plain child widget);
// it never reaches for the main window and its dialogs take window() as parent.
//
// The widget is the frame: it makes the panels and workers and wires them. The slots and
// rows of one area live in an object of their own that the widget owns and reaches through
// an accessor: the view's controls (TrelViewTools), support generation (TrelSupportTools),
// arrangement, quick print, slicing and STL export (TrelPrintJobs), the mesh tools and the tool
// lock (TrelMeshTools), the text tool (TrelTextTools) and the dental panels (TrelDentalTools).
// Each area is handed the widget as its frame (TrelFrame) and asks it for the parts it works
// with when it needs them; no area sees the widget itself.
//
// The widget's sources are split by concern: construction, init and shut-down
// (TrelMainWidget.cpp), the connections of init (TrelMainWidgetWiring.cpp), steps and modes
// (...Steps.cpp), opening, loading and saving (...Files.cpp), keys and progress
// (...Jobs.cpp), tool bars and layout (...Layout.cpp), the frame's panels and what the areas
// ask of the frame (...Frame.cpp, ...Panels.cpp) and the language refresh (...Language.cpp).
//
// Workers without a parent: the loader, project writer, slicer, arranger and repair worker
// are deleted when workerThread finishes; the rest live until the process ends.
class TrelMainWidget : public QWidget, public TrelFrame
{
    Q_OBJECT
    Q_MOC_INCLUDE("modelio/TrelDB.h")

public:
    enum workFlow {
        WorkFlowSetting = 1,
        WorkFlowFile = 2,
        WorkFlowDesign = 3,
        WorkFlowDesignScan = 4,
        WorkFlowLayout = 5,
        WorkFlowSupport = 6,
        WorkFlowSlice = 7,
    };
    Q_ENUM(workFlow)

    // The design and scan-to-model bar: its seven tools and the inlay and editor buttons.
    static constexpr int scanToModelBarHeight = 455 + 2 * 65;

    enum loadedFileType { LoadedProject = 1, LoadedModels = 2, LoadedSlice = 4 };
    Q_ENUM(loadedFileType)

    // What a new-project or open-project request found: a save of the current scene was
    // started (the request goes on when it was written), nothing needs saving so go on
    // now, or the user closed the question.
    enum class SceneCreateAnswer { SaveStarted, GoOn, Cancelled };
    Q_ENUM(SceneCreateAnswer)

    explicit TrelMainWidget(QWidget *parent = nullptr);
    ~TrelMainWidget() override;

    void init();
    void createToolWidgets();
    // Parts of init other helpers' set-up steps build.
    void InitTopTools();
    void InitLeftTools();
    void InitFrame();
    void InitToolsWidgets();
    void InitToolsTabWidgets();
    void InitLayout();
    void InitRightMenu();
    void InitProbar();

    TrelModelInstanceManager *getModelInstanceManager() const override;
    TrelSupportManager *getSupportManager() const override;

    // The connections init made, in order.
    const TrelWiringRecord &wiring() const { return m_wiring; }

    // The areas of the frame, each with its rows and slots; made with the widget, never null.
    TrelViewTools *viewTools() const { return m_viewTools; }
    TrelSupportTools *supportTools() const override { return m_supportTools; }
    TrelPrintJobs *printJobs() const override { return m_printJobs; }
    TrelMeshTools *meshTools() const override { return m_meshTools; }
    TrelTextTools *textTools() const { return m_textTools; }
    TrelDentalTools *dentalTools() const { return m_dentalTools; }

    // Work-flow steps (Steps).
    void changeState(int step);
    void showToolWidget(int step);
    void btnSetDown(bool checked, int id) override;
    void btnsetEnabled(bool enabled) override;
    // The Inlay button by its rule, from the tool buttons' state and the number of models.
    void refreshInlayButton();

    // Files.
    void loadingFiles(const QList<QString> &paths, bool keepCoordinates);
    void setExocadOpenProFile(QList<QString> &materials);
    void onSceneSave(const QString &path);
    void sceneClear();
    void autoAdjustValueUnit(const TrelModelInfo &info);
    void adaptModel(const TrelModelInfo &info);

    // Texts (the language refresh): a scope "Position", "OneQuickPrint" or any other for all.
    void retranslateUi(const QString &scope);

    // Job workers and their threads, for the shell and tests; the workers are null before
    // init.
    QThread *mainWorkerThread() { return m_jobs.workerThread(); }
    const TrelJobWorkers &jobs() const { return m_jobs; }
    TrelFontWidget *textPanel() const override { return fontWidget; }
    TrelWorldView *view() const override { return worldView; }
    TrelSliceView *slicePreview() const override { return sliceView; }
    TrelPrintSetting *settingsPage() const override { return printSetting; }
    RightTools *rightPanel() const override { return rightTools; }
    TrelWorkFlowWidget *stepBar() const override { return workFlowWidget; }
    QUndoStack *undoRedoStack() const override { return undoStack; }
    int currentStep() const { return currentWorkFlow; }
    int currentWorkFlowType() const { return workFlowType; }
    int currentOperationMode() const override { return operationMode; }
    QPushButton *printerSettingNextButton() const { return m_buttons.nextPrinterSetting; }
    QWidget *printerStrip() const override;
    // A tool, step or window button by its object name; null for an unknown name.
    QPushButton *toolButton(const QString &name) const;
    QList<QPushButton *> toolButtons(const QList<QString> &names) const override;
    QWidget *viewSelector() const override { return viewerSelector; }
    TrelDissectionSlider *clipSlider() const override { return dissectionSlider; }
    QLabel *clipLabel() const override { return sliderLabel; }
    QMenu *contextMenu() const override { return rightMenu; }
    TrelOneClickPrintWidget *quickPrint() const override { return quickPrintPanel; }
    // The sizes the frame layout reads, and the strips and panels it places.
    TrelFrameRules::FrameInput frameInput() const;
    QList<QWidget *> frameStrips() const;
    QList<QWidget *> framePanels() const;
    QPushButton *printerStripHandle() const override { return m_buttons.printSettingInfo; }

    // The small-tray switch of the first start and of the Settings page's change.
    void applySmallTray(bool on);

public slots:
    void retranslateText();
    void promptErrorAboutOpengl();
    void undo_redoStatusChanged(bool status);
    void onHaveModel() override;
    void onNotHaveModel() override;

    // Steps and modes.
    void changeToNextState();
    void changeToPreState();
    void changeToLastState();
    void onWorkFlowChangeState(int step);
    void onSetWorkFlowType(int type);
    void onPrintSettingState(bool complete);
    void onUpdatePrinterSettingInfo();
    void updatePrinterInfo(QString printerType, QString serialNumber, QString manufacturer,
                           QString profileName);
    void setPrintSettingSize(int size);
    void showPrinterSettingNext(bool show);
    void showPrinterInfoAndworkFlowTips(bool show);
    void updateLaguage(QString language);
    void onChangeOperationMode(int mode);
    void onlyChangeOperationMode(int mode);
    void hideAllWidget();
    void onToolBtnToggled(int id, bool checked);
    void updateUIBeforeLoading() override;
    void updateUIAfterLoading() override;
    void updateUIBeforeWriting();
    void updateUIAfterWriting() override;
    void cancelAllStuff();
    void procOpereteModelInstances(QList<TrelModelInstance *> instances, int code);
    void procSelectOrNotSelectInstance(QList<TrelModelInstance *> instances, int code);
    void onSetWorkFlowStateDisable() override;
    void onSetWorkFlowStateEnable() override;

    // Keys.
    void onHotKeyPressed(QKeyEvent *event);
    void onDeleteKeyPressed();

    // Files.
    void onOpenButtonClicked();
    void onLoadingModelFinished(TrelModelInfo info, bool keepCoordinates);
    void onBoolOperateLoadingModelFinished(TrelModelInfo info, bool keepCoordinates) override;
    void onLoadingFailed();
    // After an arrangement: says how many models it could not put on the tray.
    void reportModelsOffTray() override;
    void onLoadingCanceled() override;
    void loadModels(TrelModelInfo info);
    void repairFinished(TrelModelRepair::ModelInfo result);
    void repairFailed();
    void onLoadSceneFinished(TrelSceneInfo info);
    void updatePrinterFileInfo(TrelSceneInfo info, bool fromProject);
    void sceneSave();
    void sceneSaveAs();
    void onSaveScene();
    void writeSceneFinished(TrelDB::TrelSceneWriteResult result);
    SceneCreateAnswer sceneCreate(bool openAfterSave = false);
    void onPrepareSceneFile(QString path);
    void onPrepareSceneFileFinished();

    // Tool bars, layout and the tool results.
    void onMainWinSizeChanged(int height);
    void onClickedNextState();
    void onClickedPreState();
    void onClickedLastState();
    void disableUndoRedoBtn() override;
    void enableUndoRedoBtn() override;
    void changeRedoStatus(bool status);
    void changeUndoStatus(bool status);
    void on_redobtn_clicked();
    void on_undobtn_clicked();
    void deleteCurSelectModel();
    void updateUIForDefaultMode();
    void onLoginBtnClicked();
    // An accepted sign-in needs nothing of the window yet.
    void onLoginInSuccessfully() {}
    // The view's request for the default state: mode 0 and the tool buttons unchecked.
    void resetDefaultState();
    // The Settings page's own NEXT.
    void onPrinterSettingNext();

signals:
    void updateWidgetsSize();
    void hasSelectedInstance(bool hasSelected, bool other);
    void setMainWindowToolBarVisible(bool visible);
    void menuBarEnabled(bool a, bool b);
    void readModelFiles(QList<QString> paths, bool keepCoordinates);
    void readSceneFile(QString path);
    void readOpenedFileNames(QList<QString> paths);
    void writeSceneFile(TrelDB::TrelSceneWriteInfo info);
    void prepareSceneFile(TrelDB::TrelSceneWriteInfo info);
    void prepareSceneFileFinished();
    void repair();
    void setModelInstance(TrelModelRepair::ModelInfo info);
    void operationModeChanged(int mode);
    void toolClicked(int id, bool checked);
    void loadFileType(TrelMainWidget::loadedFileType type);
    void m_rightButtonClicked(bool checked);
    void loadSceneFileFinished(QString printerType, QString profileName);
    void loadTcodeFileFinished(QString printerType, QString profileName);
    void modelChanged(QString text, bool changed);
    void reloadLanguage(QString language);
    void sig_language(QString language);
    void buttonToggledDefult(int id, bool checked);
    void clearPoint(bool on);
    void sig_PrinterInfo(QString printerType, QString serialNumber, QString manufacturer,
                         QString profileName);
    void sig_SyncPrinterInfo(QString printerType, QString serialNumber, QString indication,
                             QString manufacturer, const Profile &profile);
    void sig_workFlowWidgetSet(int step);
    void sig_showHelpWnd();
    void sig_showSofeWareSetWnd();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // What the areas ask of the frame beyond the public parts above (...Frame.cpp).
    QWidget *frameWidget() override { return this; }
    void relayoutFrame() override;
    TrelJobWorkers &jobWorkers() override { return m_jobs; }
    TrelWiringRecord &wiringRecord() override { return m_wiring; }
    const TrelMainWidgetTexts &texts() const override { return m_texts; }
    const TrelToolBarButtons &toolBarButtons() const override { return m_buttons; }
    const TrelSlideAnimations &slides() const override { return m_slides; }
    TrelToolPanels toolPanels() const override;
    void startQuickPrintSupports() override;
    void announceOperationMode(int mode) override;
    void announceDefaultTool(int id, bool checked) override;
    void announceRightPanel(bool checked) override;
    void askForHelp() override;
    void askForSoftwareSettings() override;
    QMetaObject::Connection
    followLanguage(QObject *context, std::function<void(const QString &language)> follow) override;

    void wireAnimationsAndView();
    void wirePanels();
    void wireServices();
    void wireLoader();
    void wireProjectWriter();
    void wireAfterStart();
    // Pieces of the step changes.
    void endSupportEditingOnStep();
    void openSupportsOnStep(int step);
    void enterStep(int step);
    void placePanel(QWidget *panel);
    // Where a tool panel may stand in its column without covering the step bar, NEXT, BACK
    // or the printer summary.
    TrelFrameRules::Band panelBand(const QWidget *panel) const;
    // Every tool panel of the frame, hidden, with its slide; then what the quick print
    // panel and the move, turn and size panels need.
    void makeSlidePanels();
    void makeQuickPrintPanel();
    void makeViewPanels();
    // Jobs: the one progress bar.
    void setProgress(const QString &caption, int percent) override;
    // Every job's cancel flag, in the order the cancel-all asks for them.
    void cancelJobFlags();
    void removeSelectedModels();
    void shutDown();
    // The panels the frame registered with the process-wide managers leave them.
    void releaseFramePanels();
    // The external-tool and developer panels, reached only by their modes.
    void makeDeveloperPanels();

    // Opening and saving (Files).
    QPoint boxPosition() const override;
    // The defective-mesh question; true when the repair was started and the load waits.
    bool offerRepair(const QList<TrelInstanceItem> &kept, const QList<TrelInstanceItem> &defective,
                     bool fromProject, bool wholeProject);
    // Starts a project write, asking for a path where needed; false when none was
    // started, and then nothing waits for one.
    bool startProjectSave(const QString &caption, bool alwaysAsk);
    QString askProjectPath(const QString &caption);
    void saveNotStarted();

    // Job workers, their threads and their shutdown.
    TrelJobWorkers m_jobs;

    // Views, pages and fixed widgets.
    TrelWorldView *worldView = nullptr;
    TrelSliceView *sliceView = nullptr;
    RightTools *rightTools = nullptr;
    TrelPrintSetting *printSetting = nullptr;
    TrelWorkFlowWidget *workFlowWidget = nullptr;
    printerSettingInfoWidget *printerInfoWidget = nullptr;
    workFlowInfoWnd *workFlowInfoPanel = nullptr;
    QWidget *openFileWidget = nullptr;
    QWidget *designToolWidget = nullptr;
    QWidget *scanToModelToolWidget = nullptr;
    QWidget *layoutToolWidget = nullptr;
    QWidget *supportToolWidget = nullptr;
    QWidget *sliceToolWidget = nullptr;
    QUndoStack *undoStack = nullptr;
    QSharedPointer<TrelLayoutUIDelegate> layoutUIDelegate;
    TrelLoginWindow *loginWindow = nullptr;
    QAction *loginAction = nullptr;
    TrelUserInfoDlg *userInfoDlg = nullptr;
    QWidget *viewerSelector = nullptr;
    TrelDissectionSlider *dissectionSlider = nullptr;
    QLabel *sliderLabel = nullptr;
    QTabWidget *toolTabWidget = nullptr;
    QWidget *topToolWidget = nullptr;
    QWidget *topToolWidget2 = nullptr;
    QMenu *rightMenu = nullptr;
    TrelButtonGroup *topToolGroup = nullptr;
    TrelButtonGroup *leftToolGroup = nullptr;
    TrelProgressBar *m_progressBar = nullptr;

    // Side tool panels; their slide animations.
    TrelSlideAnimations m_slides;
    TrelPositionWin *positionWin = nullptr;
    TrelRotation *rotationWin = nullptr;
    TrelSizeSetWin *sizeSetWin = nullptr;
    TrelSupportUIContainer *supportPanel = nullptr;
    TrelOneClickPrintWidget *quickPrintPanel = nullptr;
    TrelFontWidget *fontWidget = nullptr;
    TrelDigHoleWidget *digHoleWidget = nullptr;
    TrelSpliteView *spliteView = nullptr;
    TrelDentalWin *dentalWin = nullptr;
    TrelScanDentalModelReapairForm *scanRepairForm = nullptr;
    TrelHollowUI *hollowUI = nullptr;
    TrelRepairModelWnd *repairModelWnd = nullptr;
    InlayGeneration *inlayGeneration = nullptr;
    DentalEditor *dentalEditor = nullptr;
    TrelScanDentalModelReapairForm *scanDentalForm = nullptr;
    halvoWidget *halvoPanel = nullptr;
    TrelDevelopToolModelWnd *developToolWnd = nullptr;
    TrelCopyUI *copyUI = nullptr;
    deletemodeltrangleWidget *triangleWidget = nullptr;
    TrelBoolDiffDialog *boolDiffDialog = nullptr;

    // Buttons of the tool bars.
    TrelToolBarButtons m_buttons;

    // Message texts, set by retranslateText and retranslateUi.
    TrelMainWidgetTexts m_texts;

    // State.
    int currentWorkFlow = 2;
    int workFlowType = 0;
    int operationMode = TrelOperationMode::Default;
    int afterSaveAction = 3;
    QString pendingProjectPath;
    QList<TrelInstanceItem> loadedInstances;
    bool loadedFromProject = false;

    // A repair was started for a load and its answer is awaited.
    bool m_repairPending = false;
    // The scene name before a save that asked for a new one, back if nothing was written.
    QString m_nameBeforeSave;
    bool m_restoreNameAfterFailedSave = false;

    TrelWiringRecord m_wiring;
    // The frame's areas, children of the widget.
    TrelViewTools *const m_viewTools;
    TrelSupportTools *const m_supportTools;
    TrelPrintJobs *const m_printJobs;
    TrelMeshTools *const m_meshTools;
    TrelTextTools *const m_textTools;
    TrelDentalTools *const m_dentalTools;
};
