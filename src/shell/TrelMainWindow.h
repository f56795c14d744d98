#pragma once

#include "printer/TrelPrinterTypeUpdater.h"
#include "render/TrelViewUpdaterDelegates.h"
#include "shell/TrelAlliedstar.h"

#include <QList>
#include <QMainWindow>
#include <QSharedPointer>
#include <QString>
#include <QTranslator>

class AboutUsUI;
class QAbstractButton;
class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class TitleNameUpdater;
class TrelMainWidget;
class TrelSoftUpdate;
class upGradeInfo;
class TrelRecentOpenHistoryManager;
class TrelWindowCloseDecision;
class softWareSet;
class trelTitleBar;

// The one top-level window: frameless, with its own title bar, the menus and the central
// work-flow widget. It restores the language, decides whether it opens maximised, keeps
// the title in step with the open file, asks to save a changed scene before it closes
// and cancels the running jobs when it does, and takes the hand-offs of later starts.
class TrelMainWindow : public QMainWindow,
                       public TrelPrinterTypeUpdater,
                       public TrelTitleShowNameDelegate
{
    Q_OBJECT
public:
    explicit TrelMainWindow(QWidget *parent = nullptr);
    ~TrelMainWindow() override;

    // Builds the central widget, the title bar and the menus; once, after the window's
    // flags and minimum size are set.
    void init();

    void readMainWindowRegistry();
    void saveWindowPosition();
    static void deleteParaRegistry();

    void setExecuteFlag(int flag) { m_executeFlag = flag; }
    int executeFlag() const { return m_executeFlag; }

    // The TREL language name for a system locale name ("de_AT" gives "german").
    static QString languageForLocale(const QString &localeName);
    QString currentLanguage() const { return m_currentLanguage; }

    void setTitleShowName(const QString &name) override;
    void updateType(const QString &) override {}

    TrelMainWidget *mainWidget() const { return m_mainWidget; }
    trelTitleBar *titleBar() const { return m_titleBar; }
    AboutUsUI *aboutDialog() const { return m_about; }
    TrelWindowCloseDecision *closeDecision() const { return m_closeDecision; }
    int loadedFileType() const { return m_loadedFileType; }
    QString startArguments() const { return m_startArguments; }

    // The update checker, made by init; null before.
    TrelSoftUpdate *softUpdate() const { return m_softUpdate; }
    upGradeInfo *upgradeDialog() const { return m_upGradeInfo; }

    QStringList readExamplesFile();
    // The recent-files store; the default history file unless a test gives its own.
    void setRecentHistory(TrelRecentOpenHistoryManager *history);
    QMenuBar *mainMenuBar() const { return m_menuBar; }
    QAction *action(const QString &objectName) const;
    QMenu *recentMenu() const { return m_recentMenu; }
    QMenu *examplesMenu() const { return m_examplesMenu; }
    QMenu *languageMenu() const { return m_languageMenu; }
    softWareSet *languageDialog() const { return m_languageDialog; }
    QList<QString> examplePaths() const { return m_examplePaths; }
    // The Help menu pop-up's place for a window geometry.
    static QPoint helpMenuPosition(const QRect &windowGeometry);

public slots:
    void setMenuBarEnabled(bool enabled, bool whole);
    void changeMenuStatus(int tool, bool checked);
    void changeShowSidePanelStatus(bool shown);
    void onloadFileType(int type);
    void changeTitleShowName(const QString &text, bool modified);
    void onMainWinSizeChanged();

    void handleMessage(const QString &message);
    void setLoadParameters(QString text);
    void onAppStartDelayExec();

    void switchLanguage(const QString &scope, const QString &language);
    void showAbout();
    void retranslateUi();
    void showHello();
    void initRecentOpenItem();
    void addNewRecentOpenItem(QString path);
    void addOpenedFilesRecord(QList<QString> paths);
    void checkUpdate();
    // "Check For Updates" and the About dialog's button: as checkUpdate, but says so when
    // no update service is set up.
    void checkUpdateOnRequest();
    void updateApp(const QString &url, const QString &version);
    void updateAppWithReleaseNote(const QString &url, const QString &title, const QString &version,
                                  const QString &msg);

signals:
    void updateLanguage(QString scope, QString language);
    void needToShow();
    void mainWinSizeChanged();
    // The close is decided, before the jobs are wound down: the single-instance channel
    // goes first, so that a start meanwhile opens a window of its own.
    void closing();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void menuMainBar();
    QAction *addEntry(QMenu *menu, const char *objectName, const char *shortcut = nullptr);
    void triggerToolEntry(QAction *entry, const char *buttonName);
    bool clickButton(const char *buttonName);
    void showMessage(int kind, const QString &title, const QString &text);
    bool loadCatalogue(const QString &language);
    void checkLanguageEntry(const QString &language);

    TrelMainWidget *m_mainWidget = nullptr;
    trelTitleBar *m_titleBar = nullptr;
    QWidget *m_topBar = nullptr;
    QString m_currentLanguage = QStringLiteral("english");

    QMenuBar *m_menuBar = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
    QMenu *m_examplesMenu = nullptr;
    QMenu *m_languageMenu = nullptr;
    QAction *m_recentAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QList<QAction *> m_selectionActions;
    QList<QAction *> m_languageActions;
    QList<QMenu *> m_menus;
    softWareSet *m_languageDialog = nullptr;
    TrelRecentOpenHistoryManager *m_recentHistory = nullptr;
    TrelRecentOpenHistoryManager *m_ownRecentHistory = nullptr;
    QList<QString> m_examplePaths;
    QStringList m_messageTexts;

    QString m_strYes;
    QString m_strNo;
    QString m_strOk;
    QString m_strCancel;
    QString m_strConfirm;
    QString m_strInfo;
    QString m_strCloseQuestion;
    QString m_strPathValueEmpty;
    QString m_strUpdateAvailable;
    QString m_strUpdateQuestionStart;
    QString m_strUpdateQuestionEnd;
    QString m_strVersionName;
    QString m_strLatestVersion;
    QString m_strNoUpdateService;

    AboutUsUI *m_about = nullptr;
    TrelSoftUpdate *m_softUpdate = nullptr;
    upGradeInfo *m_upGradeInfo = nullptr;
    QString m_showName;
    QSharedPointer<TitleNameUpdater> m_titleNameListener;
    QString m_startArguments;
    bool m_keepOriginalCoordinates = false;
    int m_executeFlag = 0;
    TrelWindowCloseDecision *m_closeDecision = nullptr;
    int m_loadedFileType = -1;
    bool m_skipNextUpdateNotice = true;
    bool m_resizeForwarding = false;
    QTranslator m_translator;
    // English for the few source texts that are not English; installed first, so that
    // every other language's catalogue comes before it.
    QTranslator m_englishTexts;
    QList<QString> m_printRequestMaterials;
    // The scanner's case record; the hand-off does not read case files yet.
    Alliedstar m_alliedstar;
};

// The one main window, set by its constructor; dialogs take it as parent.
extern TrelMainWindow *g_main;
