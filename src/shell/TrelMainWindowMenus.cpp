// The main window's menus, languages, recent files, examples and hand-offs.
#include "shell/TrelMainWindow.h"

#include "modelio/TrelRecentOpenHistoryManager.h"
#include "network/TrelSoftUpdate.h"
#include "network/TrelWebService.h"
#include "network/ui/upGradeInfo.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelConstants.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scene/TrelRegularFile.h"
#include "shell/AboutUsUI.h"
#include "shell/MeditChooseDialog.h"
#include "shell/TrelHandOff.h"
#include "shell/TrelPrintRequest.h"
#include "shell/TrelWebPages.h"
#include "shell/softWareSet.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelMessageBox.h"
#include "widgets/trelTitleBar.h"
#include "workflow/RightTools.h"
#include "workflow/TrelMainWidget.h"
#include "workflow/TrelOpenRules.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

namespace {

// One row per language the window can switch to. The name is the key that switchLanguage receives,
// emits and stores in the settings, so renaming one would make a stored choice unknown to
// languageNamed. The row order also matters, because checkLanguageEntry pairs row i with the i-th
// language entry of the menu.
struct Language
{
    // Compared exactly and with case by languageNamed, so "English" finds nothing while "english"
    // finds the first row.
    const char *name;
    const char *catalogue; // empty: the translator is removed
    // Holds non-ASCII letters, so it is read with fromUtf8. It is not passed through tr(), and so
    // stays the same whichever language is active.
    const char *entry;     // the submenu's text, in the language itself
};

// The submenu's order.
const Language languages[] = {
    {"english", "", "English"},
    {"chinese", ":/zh_CN", "\u4e2d\u6587"},
    {"spanish", ":/es_ES", "Espa\u00f1ol"},
    {"russian", ":/ru_RU", "\u0420\u0443\u0441\u0441\u043a\u0438\u0439"},
    {"german", ":/ge_GE", "Deutsch"},
    {"japan", ":/ja_JP", "\u65e5\u672c\u8a9e"},
    {"turkish", ":/tr_TR", "T\u00fcrk\u00e7e"},
    {"french", ":/fr_FR", "Fran\u00e7ais"},
    {"italy", ":/it_IT", "Italiano"},
};

// Linear search by exact name. The pointer leads into the static table, so it stays valid for the
// whole run and must not be deleted; a name that is not in the table, the empty one included,
// gives null, which callers have to test.
const Language *languageNamed(const QString &name)
{
    for (const Language &language : languages) {
        if (name == QLatin1String(language.name))
            return &language;
    }
    return nullptr;
}

// Passed to showMessage as a plain int, since this enum is local to this source file.
enum MessageKind { InfoBox, ErrorBox, WarningBox };

} // namespace

// Makes the window the parent of the entry, which is what lets action() find it later by object
// name. The entry has no text yet: retranslateUi supplies it from its table, so a new entry needs
// a row there under the same object name. A null shortcut leaves the entry without a key.
QAction *TrelMainWindow::addEntry(QMenu *menu, const char *objectName, const char *shortcut)
{
    auto *entry = new QAction(this);
    entry->setObjectName(QLatin1String(objectName));
    if (shortcut)
        entry->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    menu->addAction(entry);
    return entry;
}

// Searches direct children only, so it finds what addEntry made. The entries of submenus, such as
// actionOpenRecent or the language rows, belong to their menus and give null here.
QAction *TrelMainWindow::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName, Qt::FindDirectChildrenOnly);
}

// May come before or after the menus are built. Before that, initRecentOpenItem returns at once
// and menuMainBar fills the submenu later, keeping this history instead of creating its own;
// afterwards the submenu is rebuilt from the new list.
void TrelMainWindow::setRecentHistory(TrelRecentOpenHistoryManager *history)
{
    m_recentHistory = history;
    initRecentOpenItem();
}

// Routes a menu entry through the tool bar button of that name, so that both run the same slots.
// The result tells whether the button was found, not whether the operation succeeded; the Open
// entry uses it to choose its fallback.
bool TrelMainWindow::clickButton(const char *buttonName)
{
    if (!m_mainWidget)
        return false;
    auto *button = m_mainWidget->findChild<QAbstractButton *>(QLatin1String(buttonName));
    if (!button)
        return false;
    // The signal is emitted directly instead of calling click(), so the slots run without the
    // button's enabled state being tested and without its checked state changing.
    emit button->clicked(false);
    return true;
}

// Keeps a checkable menu entry and its tool button in the same state. Qt has already flipped the
// entry's tick when this runs, so every path out has to set the tick again.
void TrelMainWindow::triggerToolEntry(QAction *entry, const char *buttonName)
{
    auto *button = m_mainWidget
                       ? m_mainWidget->findChild<QAbstractButton *>(QLatin1String(buttonName))
                       : nullptr;
    // A missing or disabled button means that the tool cannot start, so the tick Qt has just set
    // is taken back.
    if (!button || !button->isEnabled()) {
        entry->setChecked(false);
        return;
    }
    // The new state comes from the button, not from the entry. With the button down, checked is
    // false: clicked(false) goes out, the button is released and the entry loses its tick.
    const bool checked = !button->isChecked();
    emit button->clicked(checked);
    button->setChecked(checked);
    // Read back from the button instead of using the computed value, because a button may refuse
    // setChecked, for example when it is not checkable.
    entry->setChecked(button->isChecked());
}

// Builds the entries, connects them and sets their texts last. The main widget and its view tools
// must exist by then, as they are used here without a test. It is meant to run once:
// m_languageActions only grows, and checkLanguageEntry uses its size to index the language table.
void TrelMainWindow::menuMainBar()
{
    // Fills m_examplePaths as well as the returned names. The two lists share their indexes, and
    // the example entries below rely on that.
    const QStringList examples = readExamplesFile();

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MenuMainToolBar"));
    // This platform has no global menu bar: the bar is shown inside the window.
    m_menuBar->setNativeMenuBar(false);
    m_fileMenu = new QMenu(this);
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    m_editMenu = new QMenu(this);
    m_editMenu->setObjectName(QStringLiteral("editMenu"));
    m_viewMenu = new QMenu(this);
    m_viewMenu->setObjectName(QStringLiteral("checkMenu"));
    m_helpMenu = new QMenu(this);
    m_helpMenu->setObjectName(QStringLiteral("helpMenu"));
    // The list that setMenuBarEnabled walks when the whole bar is switched; a further top-level
    // menu has to be added here to be shown and switched with the others.
    m_menus = {m_fileMenu, m_editMenu, m_viewMenu, m_helpMenu};
    for (QMenu *menu : std::as_const(m_menus))
        m_menuBar->addMenu(menu);

    // File.
    QAction *newEntry = addEntry(m_fileMenu, "actionNew", "Ctrl+N");
    QAction *open = addEntry(m_fileMenu, "actionOpen", "Ctrl+O");
    m_recentMenu = new QMenu(this);
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    m_recentAction = m_fileMenu->addMenu(m_recentMenu);
    m_recentAction->setObjectName(QStringLiteral("actionOpenRecent"));
    m_examplesMenu = new QMenu(this);
    m_examplesMenu->setObjectName(QStringLiteral("examplesMenu"));
    QAction *examplesEntry = m_fileMenu->addMenu(m_examplesMenu);
    examplesEntry->setObjectName(QStringLiteral("actionExamples"));
    QAction *save = addEntry(m_fileMenu, "actionSave", "Ctrl+S");
    QAction *saveAs = addEntry(m_fileMenu, "actionSaveAs", "Ctrl+Shift+S");
    QAction *exportStl = addEntry(m_fileMenu, "actionExportSTL", "Ctrl+E");
    QAction *exit = addEntry(m_fileMenu, "actionExit", "Alt+F4");
    for (int i = 0; i < examples.size(); ++i) {
        QAction *example = m_examplesMenu->addAction(examples[i]);
        // Captures the index and looks the path up only when triggered; the range test covers a
        // path list shorter than the menu.
        connect(example, &QAction::triggered, this, [this, i] {
            if (m_mainWidget && i < m_examplePaths.size())
                m_mainWidget->loadingFiles({m_examplePaths[i]}, false);
        });
    }
    // A history given through setRecentHistory beforehand is kept. Otherwise one is created here,
    // and the second pointer records that this window made it.
    if (!m_recentHistory) {
        m_ownRecentHistory = new TrelRecentOpenHistoryManager;
        m_recentHistory = m_ownRecentHistory;
    }
    initRecentOpenItem();
    // Opened files come back through this signal, so an entry of the menu does not have to record
    // its path itself.
    connect(m_mainWidget, &TrelMainWidget::readOpenedFileNames, this,
            &TrelMainWindow::addOpenedFilesRecord);
    connect(newEntry, &QAction::triggered, this, [this] { clickButton("TopToolNew"); });
    connect(open, &QAction::triggered, this, [this] {
        // The tool bar may not be built yet: open all the same.
        if (!clickButton("TopToolOpen"))
            m_mainWidget->onOpenButtonClicked();
    });
    connect(save, &QAction::triggered, this, [this] { clickButton("TopToolSave"); });
    connect(saveAs, &QAction::triggered, this, [this] { clickButton("TopToolSaveAs"); });
    connect(exportStl, &QAction::triggered, this, [this] { clickButton("TopToolExportSTL"); });
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // Edit.
    QAction *undo = addEntry(m_editMenu, "actionUndo", "Ctrl+Z");
    QAction *redo = addEntry(m_editMenu, "actionRedo", "Ctrl+Y");
    // Each row pairs a menu entry with its tool button, and toolKeys holds the shortcuts in the
    // same order. Row 0, for example, gives actionSize the key S and the button LeftToolSize. A
    // new row needs a key as well and a higher loop bound.
    const QPair<const char *, const char *> tools[] = {{"actionSize", "LeftToolSize"},
                                                       {"actionRotation", "LeftToolRot"},
                                                       {"actionPosition", "LeftToolMove"},
                                                       {"actionSupports", "LeftToolSupport"}};
    const char *const toolKeys[] = {"S", "R", "M", "G"};
    for (int i = 0; i < 4; ++i) {
        QAction *entry = addEntry(m_editMenu, tools[i].first, toolKeys[i]);
        entry->setCheckable(true);
        // Points to a string literal, which lives as long as the program, so the lambda may keep
        // the bare pointer.
        const char *button = tools[i].second;
        connect(entry, &QAction::triggered, this,
                [this, entry, button] { triggerToolEntry(entry, button); });
    }
    QAction *selectAll = addEntry(m_editMenu, "actionSelectAll", "Ctrl+A");
    QAction *deselectAll = addEntry(m_editMenu, "actionDeselectAll", "Ctrl+Shift+A");
    QAction *duplicate = addEntry(m_editMenu, "actionDuplicate", "Ctrl+D");
    QAction *remove = addEntry(m_editMenu, "actionDelete", "Delete");
    QAction *mirrorX = addEntry(m_editMenu, "actionMirrorX", "Ctrl+Shift+X");
    QAction *mirrorY = addEntry(m_editMenu, "actionMirrorY", "Ctrl+Shift+Y");
    QAction *mirrorZ = addEntry(m_editMenu, "actionMirrorZ", "Ctrl+Shift+Z");
    QAction *cancel = addEntry(m_editMenu, "actionCancel", "Ctrl+Q");
    connect(undo, &QAction::triggered, this, [this] { clickButton("TopToolUndo"); });
    connect(redo, &QAction::triggered, this, [this] { clickButton("TopToolRedo"); });
    connect(selectAll, &QAction::triggered, this, [this] {
        if (TrelModelInstanceManager *manager = m_mainWidget->getModelInstanceManager())
            manager->selectAllInstances();
    });
    connect(deselectAll, &QAction::triggered, this, [this] {
        if (TrelModelInstanceManager *manager = m_mainWidget->getModelInstanceManager())
            manager->deselectAllInstances();
    });
    // Makes a slot out of a member function of the right panel. The inner lambda copies the member
    // pointer, so it outlives this call, and it asks for the panel on each trigger, doing nothing
    // while there is none.
    auto onRight = [this](void (RightTools::*operation)()) {
        return [this, operation] {
            if (RightTools *panel = m_mainWidget->rightPanel())
                (panel->*operation)();
        };
    };
    connect(duplicate, &QAction::triggered, this, onRight(&RightTools::procInstancesCopy));
    connect(mirrorX, &QAction::triggered, this, onRight(&RightTools::procInstancesMirror_x));
    connect(mirrorY, &QAction::triggered, this, onRight(&RightTools::procInstancesMirror_y));
    connect(mirrorZ, &QAction::triggered, this, onRight(&RightTools::procInstancesMirror_z));
    connect(remove, &QAction::triggered, m_mainWidget, &TrelMainWidget::onDeleteKeyPressed);
    connect(cancel, &QAction::triggered, m_mainWidget, &TrelMainWidget::cancelAllStuff);
    // The way back from the tool buttons to the menu: changeMenuStatus moves the tick when a tool
    // is switched in the main widget.
    connect(m_mainWidget, &TrelMainWidget::toolClicked, this, &TrelMainWindow::changeMenuStatus);
    // The entries that setMenuBarEnabled switches when it is called with whole set to false.
    // Select All is not among them, so that call leaves it as it is.
    m_selectionActions = {exportStl, duplicate, mirrorX, mirrorY, mirrorZ, remove, deselectAll};

    // View.
    QAction *home = addEntry(m_viewMenu, "actionPerspectiveView", "Ctrl+P");
    QAction *left = addEntry(m_viewMenu, "actionLeftView", "Ctrl+L");
    QAction *rightView = addEntry(m_viewMenu, "actionRightView", "Ctrl+R");
    QAction *top = addEntry(m_viewMenu, "actionTopView", "Ctrl+T");
    QAction *front = addEntry(m_viewMenu, "actionFrontView", "Ctrl+B");
    QAction *manipulator = addEntry(m_viewMenu, "actionShowManipulator");
    QAction *sidePanel = addEntry(m_viewMenu, "actionShowSidePanel");
    QAction *toolbar = addEntry(m_viewMenu, "actionShowToolbar");
    m_languageMenu = new QMenu(this);
    m_languageMenu->setObjectName(QStringLiteral("languageMenu"));
    QAction *languageEntry = m_viewMenu->addMenu(m_languageMenu);
    languageEntry->setObjectName(QStringLiteral("actionLanguage"));
    for (const Language &language : languages) {
        QAction *entry = m_languageMenu->addAction(QString::fromUtf8(language.entry));
        entry->setObjectName(QStringLiteral("language_") + QLatin1String(language.name));
        entry->setCheckable(true);
        m_languageActions.append(entry);
        const QString name = QLatin1String(language.name);
        // The name is captured by value, because the loop variable is gone when the entry is
        // triggered.
        connect(entry, &QAction::triggered, this, [this, name] {
            switchLanguage(QStringLiteral("ALL"), name);
            // Qt has toggled the clicked entry by now. When the language could not be switched, or
            // was already the current one, this puts the tick back on the language in use.
            checkLanguageEntry(m_currentLanguage);
        });
    }
    QAction *mini = addEntry(m_viewMenu, "actionBuildPlatformMini");
    mini->setCheckable(true);
    // These three start ticked. The tick is set before the slots are connected, so nothing is
    // switched by it.
    for (QAction *entry : {sidePanel, toolbar, manipulator}) {
        entry->setCheckable(true);
        entry->setChecked(true);
    }
    connect(manipulator, &QAction::triggered, this, [this](bool checked) {
        if (TrelWorldView *view = m_mainWidget->view())
            view->setManipulator(checked);
    });
    // Only presses the panel's own switch; the tick then follows through m_rightButtonClicked and
    // changeShowSidePanelStatus.
    connect(sidePanel, &QAction::triggered, this, [this] {
        if (auto *button
            = m_mainWidget->findChild<QAbstractButton *>(QStringLiteral("rightToolSwitch")))
            button->click();
    });
    connect(toolbar, &QAction::triggered, this, [this] {
        // isHidden() tells whether the bar itself was hidden. isVisible() would also be false
        // while a parent is not shown, and the toggle would then go the wrong way.
        if (auto *bar = m_mainWidget->findChild<QWidget *>(QStringLiteral("topToolWidget")))
            bar->setVisible(bar->isHidden());
    });
    connect(mini, &QAction::triggered, this, [this](bool checked) {
        if (TrelWorldView *view = m_mainWidget->view()) {
            view->setShowLittleTrayLine(checked);
            view->onSetMiniTray(checked ? 1 : 0);
        }
    });
    connect(m_mainWidget, &TrelMainWidget::m_rightButtonClicked, this,
            &TrelMainWindow::changeShowSidePanelStatus);
    connect(home, &QAction::triggered, m_mainWidget->viewTools(), &TrelViewTools::onClickedHome);
    connect(left, &QAction::triggered, m_mainWidget->viewTools(),
            &TrelViewTools::onClickedLeftView);
    connect(rightView, &QAction::triggered, m_mainWidget->viewTools(),
            &TrelViewTools::onClickedRightView);
    connect(top, &QAction::triggered, m_mainWidget->viewTools(), &TrelViewTools::onClickedTopView);
    connect(front, &QAction::triggered, m_mainWidget->viewTools(),
            &TrelViewTools::onClickedFrontView);

    // Help.
    m_aboutAction = addEntry(m_helpMenu, "actionAbout");
    QAction *onlineHelp = addEntry(m_helpMenu, "actionOnlineHelp");
    QAction *releaseNotes = addEntry(m_helpMenu, "actionReleaseNotes");
    QAction *update = addEntry(m_helpMenu, "actionCheckForUpdates");
    // The same action that already sits in the View menu, so both menus open one shared language
    // submenu and there is only one set of ticks to maintain.
    m_helpMenu->addAction(languageEntry);

    m_about = new AboutUsUI(this);
    m_upGradeInfo = new upGradeInfo(this);
    m_upGradeInfo->hide();
    connect(update, &QAction::triggered, this, &TrelMainWindow::checkUpdateOnRequest);
    connect(m_about, &AboutUsUI::sig_updateSoftWare, this, &TrelMainWindow::checkUpdateOnRequest);
    connect(m_aboutAction, &QAction::triggered, this, [this] {
        showAbout();
        m_aboutAction->setChecked(false);
    });
    connect(m_mainWidget, &TrelMainWidget::sig_showHelpWnd, this, &TrelMainWindow::showAbout);

    m_languageDialog = new softWareSet(this);
    m_languageDialog->hide();
    connect(m_mainWidget, &TrelMainWidget::sig_showSofeWareSetWnd, m_languageDialog,
            &QWidget::show);
    // The dialog has one signal per language, and each is mapped to a name of the language table.
    // The name must match a row there, or switchLanguage keeps the current language.
    const QPair<void (softWareSet::*)(), const char *> dialogLanguages[]
        = {{&softWareSet::sig_english, "english"},
           {&softWareSet::sig_chiness, "chinese"},
           {&softWareSet::sig_spanish, "spanish"},
           {&softWareSet::sig_german, "german"},
           {&softWareSet::sig_russian, "russian"}};
    for (const auto &row : dialogLanguages) {
        const QString name = QLatin1String(row.second);
        connect(m_languageDialog, row.first, this, [this, name] {
            switchLanguage(QStringLiteral("ALL"), name);
            checkLanguageEntry(m_currentLanguage);
        });
    }
    connect(m_languageDialog, &softWareSet::sig_miniPlatForm, this, [this](bool on) {
        if (TrelWorldView *view = m_mainWidget->view()) {
            view->setShowLittleTrayLine(false);
            view->onSetMiniTray(on ? 1 : 0);
        }
    });
    connect(onlineHelp, &QAction::triggered, this, [] {
        TrelWebPages::open(TrelWebPages::pageUrl(QLatin1String(TrelWebPages::SoftHelpPath)));
    });
    connect(releaseNotes, &QAction::triggered, this, [] {
        TrelWebPages::open(TrelWebPages::pageUrl(QLatin1String(TrelWebPages::VersionNotesPath)));
    });
    // Without a host the two pages cannot be opened.
    const bool hasHost = TrelWebPages::pageUrl(QLatin1String(TrelWebPages::SoftHelpPath)).isValid();
    onlineHelp->setEnabled(hasHost);
    releaseNotes->setEnabled(hasHost);

    // The titles and entries built above are still without text, so this call is what makes them
    // readable. It has to come after the last addEntry.
    retranslateUi();
}

// Fetches the texts again in the language now installed. It runs at the end of menuMainBar and
// again after a switch with the scope ALL, so a text set elsewhere only once would stay in the old
// language.
void TrelMainWindow::retranslateUi()
{
    // The message texts are refreshed before the test for the menu bar, so the boxes have their
    // words even when no menu has been built.
    m_strYes = tr("Yes");
    m_strNo = tr("No");
    m_strOk = tr("OK");
    m_strCancel = tr("Cancel");
    m_strConfirm = tr("Confirm");
    m_strInfo = tr("Info");
    m_strCloseQuestion
        = tr("The project has been changed. Do you want to save changes before closing? ");
    m_strPathValueEmpty = tr("Element path value is empty in printRequest file.");
    m_strUpdateAvailable = tr("Update Available");
    m_strUpdateQuestionStart = tr("A new version of TREL Dental(v ");
    m_strUpdateQuestionEnd = tr(") is available! \nWould you like to updrade now ?");
    m_strVersionName = tr("TREL Dental Version");
    m_strLatestVersion = tr(" is already the latest version, no need to update.");
    m_strNoUpdateService = tr("No update service is set up.");
    // In the order of TrelPrintRequest::MessageText; the first is composed with the path.
    m_messageTexts = {tr("File:"),
                      tr("There was a problem parsing printRequest file."),
                      tr("Element Files does not exist in printRequest file."),
                      tr("Element File does not exist in printRequest file."),
                      tr("Element path does not exist in printRequest file."),
                      tr("Element path value is empty in printRequest file."),
                      tr("Element Material value is empty in printRequest file."),
                      tr("Element Material does not exist in printRequest file.")};
    if (!m_menuBar)
        return;

    m_fileMenu->setTitle(tr("File"));
    m_editMenu->setTitle(tr("Edit"));
    m_viewMenu->setTitle(tr("View"));
    m_helpMenu->setTitle(tr("Help"));
    m_recentMenu->setTitle(tr("Open Recent"));
    m_examplesMenu->setTitle(tr("Examples"));
    m_languageMenu->setTitle(tr("Language"));
    // QT_TR_NOOP only marks the words for the translation tools; the lookup is the tr() in the
    // loop below. The source text is the key, so every character counts, trailing spaces included.
    const QPair<const char *, const char *> texts[] = {
        {"actionNew", QT_TR_NOOP("New")},
        {"actionOpen", QT_TR_NOOP("Open")},
        {"actionSave", QT_TR_NOOP("Save")},
        {"actionSaveAs", QT_TR_NOOP("Save as")},
        {"actionExportSTL", QT_TR_NOOP("Export STL")},
        {"actionExit", QT_TR_NOOP("Exit")},
        {"actionUndo", QT_TR_NOOP("Undo")},
        {"actionRedo", QT_TR_NOOP("Redo")},
        {"actionSize", QT_TR_NOOP("Size")},
        {"actionRotation", QT_TR_NOOP("Rotation")},
        {"actionPosition", QT_TR_NOOP("Position")},
        {"actionSupports", QT_TR_NOOP("Supports")},
        {"actionSelectAll", QT_TR_NOOP("Select All")},
        {"actionDeselectAll", QT_TR_NOOP("Deselect All")},
        {"actionDuplicate", QT_TR_NOOP("Duplicate Selected")},
        {"actionDelete", QT_TR_NOOP("Delete Selected")},
        {"actionMirrorX", QT_TR_NOOP("Mirror X Selected")},
        {"actionMirrorY", QT_TR_NOOP("Mirror Y Selected")},
        {"actionMirrorZ", QT_TR_NOOP("Mirror Z Selected")},
        {"actionCancel", QT_TR_NOOP("Cancel")},
        {"actionPerspectiveView", QT_TR_NOOP("Perspective View")},
        {"actionLeftView", QT_TR_NOOP("Left View")},
        {"actionRightView", QT_TR_NOOP("Right View")},
        {"actionTopView", QT_TR_NOOP("Top View")},
        {"actionFrontView", QT_TR_NOOP("Front View")},
        {"actionShowManipulator", QT_TR_NOOP("Show Manipulator")},
        {"actionShowSidePanel", QT_TR_NOOP("Show Side Panel ")},
        {"actionShowToolbar", QT_TR_NOOP("Show Toolbar")},
        {"actionBuildPlatformMini", QT_TR_NOOP("Build Platform-mini")},
        {"actionAbout", QT_TR_NOOP("About TREL Dental")},
        {"actionOnlineHelp", QT_TR_NOOP("Online Help")},
        {"actionReleaseNotes", QT_TR_NOOP("Release Notes")},
        {"actionCheckForUpdates", QT_TR_NOOP("Check For Updates")},
    };
    for (const auto &text : texts) {
        // A name without a matching entry is passed over, so a misspelt row shows up only as an
        // entry without text.
        if (QAction *entry = action(QLatin1String(text.first)))
            entry->setText(tr(text.second));
    }
    if (m_about)
        m_about->reTranslateUi();
    // Clear Menu is created anew with each rebuild, so rebuilding is what translates it.
    initRecentOpenItem();
    if (m_titleBar)
        m_titleBar->retranslateUi();
}

void TrelMainWindow::showAbout()
{
    if (m_about)
        m_about->show();
}

// Starts the query in the background and returns at once. Language and version are handed over
// before start(), so that the run begins with them.
void TrelMainWindow::checkUpdate()
{
    // Without a service address of the deployment there is nobody to ask.
    if (!m_softUpdate || !m_softUpdate->hasEndpoint())
        return;
    m_softUpdate->setLanguage(m_currentLanguage);
    m_softUpdate->setUpdateInfo(QStringLiteral("dental_v2"), QStringLiteral("mac"),
                                QString::fromLatin1(Trel::VersionString).mid(8), QString());
    m_softUpdate->start(QThread::InheritPriority);
}

void TrelMainWindow::checkUpdateOnRequest()
{
    // The start-up check stays silent without a service; a user who asks is told why
    // nothing comes.
    if (m_softUpdate && !m_softUpdate->hasEndpoint()) {
        TrelMessageBox::info(nullptr, QPoint(), m_strInfo, m_strNoUpdateService, m_strOk);
        return;
    }
    checkUpdate();
}

// Shows the outcome of a check. An empty url stands for no newer version; otherwise the user is
// asked, and the window closes only after a Yes and a page that did open.
void TrelMainWindow::updateApp(const QString &url, const QString &version)
{
    if (url.isEmpty()) {
        // A one-time mark: it swallows a single notice of being up to date and is cleared by doing
        // so, so the next one is shown again. An available update leaves it set.
        if (m_skipNextUpdateNotice) {
            m_skipNextUpdateNotice = false;
            return;
        }
        TrelMessageBox::info(nullptr, QPoint(), m_strInfo,
                             m_strVersionName + QString::fromLatin1(Trel::VersionString).mid(7)
                                 + m_strLatestVersion,
                             m_strOk);
        return;
    }
    const int answer
        = TrelMessageBox::choise(m_mainWidget, QPoint(), m_strUpdateAvailable,
                                 m_strUpdateQuestionStart + version + m_strUpdateQuestionEnd,
                                 m_strYes, QString(), nullptr, m_strNo);
    // Only the answer 1 goes on; any other result keeps the program running as it is.
    if (answer != 1)
        return;
    // Takes the part after the last slash. Without a slash lastIndexOf gives -1, so mid(0) keeps
    // the whole text.
    const QString fileName = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
    // The last dot must not stand before the last underscore. In "app_2.1.exe" the dot is at 7 and
    // the underscore at 3, so it goes on; "setup.v_2" has 5 and 7 and stops here. With neither
    // sign both are -1, which passes.
    if (fileName.lastIndexOf(QLatin1Char('.')) < fileName.lastIndexOf(QLatin1Char('_')))
        return;
    // Only a web page is opened, and only then is the window closed for the new version.
    if (!TrelWebService::openHttpsPage(QUrl(url)))
        return;
    close();
}

void TrelMainWindow::updateAppWithReleaseNote(const QString &url, const QString &title,
                                              const QString &version, const QString &msg)
{
    if (!m_upGradeInfo)
        return;
    m_upGradeInfo->setUpGradeInfo(url, title, version, msg);
    // Centres the panel over the window. A window at x 100 and 1000 wide with a panel of 400 puts
    // it at 100 + 600 / 2 = 400. A panel wider than the window gives a negative offset and sticks
    // out on both sides.
    m_upGradeInfo->move(x() + (width() - m_upGradeInfo->width()) / 2,
                        y() + (height() - m_upGradeInfo->height()) / 2);
    m_upGradeInfo->show();
}

// Computed from the rectangle alone, without touching the window: 200 left of the right edge and
// 35 below the top. A window at (100, 50) that is 1200 wide gives (1100, 85).
QPoint TrelMainWindow::helpMenuPosition(const QRect &windowGeometry)
{
    return QPoint(windowGeometry.x() + windowGeometry.width() - 200, windowGeometry.y() + 35);
}

void TrelMainWindow::showHello()
{
    if (m_helpMenu)
        m_helpMenu->popup(helpMenuPosition(geometry()));
}

// With whole set, the four top menus are switched and the selection entries keep their own state;
// otherwise only those entries change. The two states are independent, so enabling the menus again
// does not enable the selection entries.
void TrelMainWindow::setMenuBarEnabled(bool enabled, bool whole)
{
    if (whole) {
        for (QMenu *menu : std::as_const(m_menus))
            menu->setEnabled(enabled);
        return;
    }
    for (QAction *entry : std::as_const(m_selectionActions))
        entry->setEnabled(enabled);
}

// Mirrors a tool's state into the Edit menu. A tool without an entry there is ignored.
void TrelMainWindow::changeMenuStatus(int tool, bool checked)
{
    const char *name = nullptr;
    switch (tool) {
    case TrelOperationMode::Move:
        name = "actionPosition";
        break;
    case TrelOperationMode::Rotate:
        name = "actionRotation";
        break;
    case TrelOperationMode::Scale:
        name = "actionSize";
        break;
    case TrelOperationMode::AutoSupport:
        name = "actionSupports";
        break;
    default:
        return;
    }
    if (QAction *entry = action(QLatin1String(name))) {
        entry->setCheckable(true);
        // setChecked does not emit triggered, so triggerToolEntry is not called again and the
        // button and the entry cannot set each other off in a loop.
        entry->setChecked(checked);
    }
}

// The signal's flag is the reverse of the tick: true takes the tick away, false sets it.
void TrelMainWindow::changeShowSidePanelStatus(bool switched)
{
    if (QAction *entry = action(QStringLiteral("actionShowSidePanel")))
        entry->setChecked(!switched);
}

// Lists the examples compiled into the resources. Each entry adds one path and one name, which
// keeps both lists in step; without the resource folder the result is empty and so is the submenu.
QStringList TrelMainWindow::readExamplesFile()
{
    QStringList names;
    const QDir folder(QStringLiteral(":/Examples"));
    if (!folder.exists())
        return names;
    for (const QFileInfo &entry : folder.entryInfoList()) {
        m_examplePaths.append(entry.absoluteFilePath());
        names.append(entry.completeBaseName() + QLatin1Char('.') + entry.completeSuffix());
    }
    return names;
}

// Rebuilds the whole submenu from the history. It may be called at any time, and does nothing
// until both the submenu and a history exist.
void TrelMainWindow::initRecentOpenItem()
{
    if (!m_recentMenu || !m_recentHistory)
        return;
    const QStringList paths = m_recentHistory->getModelPathList();
    // Removes the old entries together with their connections, so repeated rebuilds do not pile up
    // duplicates.
    m_recentMenu->clear();
    // Runs from the end, so the last path of the history stands at the top: with three paths the
    // order is 2, 1, 0.
    for (int i = paths.size() - 1; i >= 0; --i) {
        const QString path = paths[i];
        connect(m_recentMenu->addAction(path), &QAction::triggered, this, [this, path] {
            if (m_mainWidget)
                m_mainWidget->loadingFiles({path}, false);
        });
    }
    QAction *clear = m_recentMenu->addAction(tr("Clear Menu"));
    clear->setObjectName(QStringLiteral("actionClearMenu"));
    connect(clear, &QAction::triggered, this, [this] {
        m_recentMenu->clear();
        // The history is reached through the member when the entry is triggered, so it is the one
        // in use at that moment, even if setRecentHistory has replaced it.
        m_recentHistory->addModelPathItem(QString());
        m_recentAction->setEnabled(false);
    });
}

void TrelMainWindow::addNewRecentOpenItem(QString path)
{
    if (!m_recentHistory)
        return;
    m_recentHistory->addModelPathItem(path);
    // Clear Menu disables the submenu's entry, so a new path has to enable it again. The test
    // covers paths that arrive before the menus are built.
    if (m_recentAction)
        m_recentAction->setEnabled(true);
    initRecentOpenItem();
}

void TrelMainWindow::addOpenedFilesRecord(QList<QString> paths)
{
    // Every file opened is recorded, models as well as projects, packages and SLC files;
    // the examples are in the menu of their own (resource paths).
    for (const QString &path : std::as_const(paths))
        if (!path.startsWith(QLatin1Char(':')))
            addNewRecentOpenItem(path);
}

// Loads and installs the catalogue of a language and tells whether that worked. It is also false
// for english, which has no catalogue; switchLanguage deals with that case before calling here.
bool TrelMainWindow::loadCatalogue(const QString &language)
{
    const Language *known = languageNamed(language);
    if (!known || !*known->catalogue)
        return false;
    if (!m_translator.load(QLatin1String(known->catalogue)))
        return false;
    QCoreApplication::installTranslator(&m_translator);
    return true;
}

// Ticks the entry of the given language and clears the others, as the entries are not in an
// exclusive group. An unknown name clears them all, and before the menu exists the loop has
// nothing to do.
void TrelMainWindow::checkLanguageEntry(const QString &language)
{
    for (int i = 0; i < m_languageActions.size(); ++i)
        m_languageActions[i]->setChecked(language == QLatin1String(languages[i].name));
}

// Changes the translator first and tells the others afterwards, so that a listener calling tr()
// already gets the new language. The scope is passed on with the signal, and this window's own
// texts are renewed only for ALL.
void TrelMainWindow::switchLanguage(const QString &scope, const QString &language)
{
    const Language *known = languageNamed(language);
    if (known && !*known->catalogue) {
        // The source texts are English, so that language is reached by taking the translator away.
        QCoreApplication::removeTranslator(&m_translator);
        m_currentLanguage = language;
        checkLanguageEntry(m_currentLanguage);
    } else if (known && loadCatalogue(language)) {
        m_currentLanguage = language;
        checkLanguageEntry(m_currentLanguage);
    }
    // An unknown name, or a catalogue that did not load, changes nothing.
    emit updateLanguage(scope, m_currentLanguage);
    if (scope == QLatin1String("ALL"))
        retranslateUi();
    // Stores the language really in use, not the one asked for, so a failed switch does not leave
    // a name in the settings that was never active.
    QSettings().setValue(QLatin1String(Trel::SettingsKey::Language), m_currentLanguage);
}

// Picks the box by MessageKind; a value other than ErrorBox or WarningBox is shown as information.
void TrelMainWindow::showMessage(int kind, const QString &title, const QString &text)
{
    switch (kind) {
    case ErrorBox:
        TrelMessageBox::error(nullptr, QPoint(), title, text, m_strOk);
        break;
    case WarningBox:
        TrelMessageBox::warning(nullptr, QPoint(), title, text, m_strOk);
        break;
    default:
        TrelMessageBox::info(nullptr, QPoint(), title, text, m_strOk);
        break;
    }
}

// Carries out a hand-off. TrelHandOffPlan decides what the message means; this method reads the
// request or asks the user, reduces the list to files that exist, brings the window forward and
// loads them in one call.
void TrelMainWindow::handleMessage(const QString &message)
{
    const bool hasType = !TrelPrinterTypeMgr::getInstance()->getPrinterType().isEmpty();
    const TrelHandOffPlan plan = TrelHandOffPlan::plan(message, m_executeFlag, hasType);
    if (plan.kind == TrelHandOffPlan::Ignored)
        return;
    if (plan.kind == TrelHandOffPlan::NoPrinterType) {
        // Not dropped in silence: the files would be lost without a word.
        showMessage(WarningBox, tr("Warning"),
                    tr("No printer type is chosen, so the files handed over cannot be opened: %1")
                        .arg(message));
        return;
    }

    // Starts from the plan's own paths. A print request replaces them, and so does an accepted
    // scan dialog; in other cases they are used as they are.
    QList<QString> paths = plan.paths;
    bool keepCoordinates = false;
    if (plan.kind == TrelHandOffPlan::PrintRequest) {
        const TrelPrintRequest request = TrelPrintRequest::read(plan.printRequest);
        for (const TrelPrintRequest::Message &note : request.messages) {
            // Looked up by position, so the order of m_messageTexts has to follow the MessageText
            // enum. value() gives an empty text for an index outside the list, where operator[]
            // would not be allowed.
            QString text = m_messageTexts.value(note.text);
            // The missing file's text is put together from three pieces, for instance "File:" +
            // "job.xml" + " is not exist.".
            if (note.text == TrelPrintRequest::FileMissing)
                text = text + plan.printRequest + tr(" is not exist.");
            else if (note.text == TrelPrintRequest::NotParsed
                     && trelIsUnreadableKind(plan.printRequest))
                text += QLatin1Char('\n') + QDir::toNativeSeparators(plan.printRequest)
                        + trelNotRegularFileText();
            showMessage(note.kind == TrelPrintRequest::Error ? ErrorBox : WarningBox,
                        note.kind == TrelPrintRequest::Error ? tr("Error") : tr("Warning"), text);
        }
        // Taken over even when there were messages: an entry with an error is reported, and
        // whatever paths the request still yields are loaded.
        paths = request.paths;
        m_printRequestMaterials = request.materials;
        if (!m_printRequestMaterials.isEmpty() && m_mainWidget)
            m_mainWidget->setExocadOpenProFile(m_printRequestMaterials);
    } else if (plan.kind == TrelHandOffPlan::ChooseScans) {
        MeditChooseDialog chooser(this);
        chooser.setModal(true);
        chooser.setFocus();
        chooser.setModelPath(plan.scans);
        chooser.addModelItemList();
        chooser.show();
        // exec() blocks until the user has decided, and 1 is QDialog::Accepted. After a cancel,
        // paths and keepCoordinates keep the values they had before the dialog.
        if (chooser.exec() == 1) {
            m_keepOriginalCoordinates = chooser.keepOriginalCoordinates();
            keepCoordinates = m_keepOriginalCoordinates;
            paths = chooser.chosenPaths();
        }
    }

    // A name that points nowhere is not a corrupt file: it is told as missing, and the
    // others still open.
    for (auto it = paths.begin(); it != paths.end();) {
        if (!it->isEmpty() && !QFileInfo::exists(*it)) {
            showMessage(ErrorBox, tr("Error"),
                        tr("File not found: %1").arg(QDir::toNativeSeparators(*it)));
            it = paths.erase(it);
        } else {
            ++it;
        }
    }

    // Reached even when no path is left, so the window still comes forward after a request that
    // yields no file.
    activateWindow();
    emit needToShow();
    // The first path decides for the whole list: when it is empty, nothing is loaded.
    if (!paths.isEmpty() && !paths.first().isEmpty() && m_mainWidget)
        m_mainWidget->loadingFiles(paths, keepCoordinates);
}

// Only keeps the start arguments; they are handled later by onAppStartDelayExec. An empty text is
// reported and leaves the stored arguments unchanged.
void TrelMainWindow::setLoadParameters(QString text)
{
    if (!text.isEmpty()) {
        m_startArguments = text;
        return;
    }
    TrelMessageBox::info(nullptr, QPoint(), m_strInfo, m_strPathValueEmpty, m_strOk);
}

// Passes the stored arguments on the same way as a message that arrives while the program runs.
// setLoadParameters must have been called before, or handleMessage gets whatever the member holds.
// With any other flag value nothing happens.
void TrelMainWindow::onAppStartDelayExec()
{
    if (m_executeFlag == 2)
        handleMessage(m_startArguments);
}
