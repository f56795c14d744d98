/*
 * Tests the menus of the main window: entries and shortcuts, the links between tool entries and
 * tool buttons, the language switch, the list of recent files and the example models. Before each
 * test the settings are set to English and a recent history is made in a new temporary folder;
 * makeWindow() then builds the window on top of both. The tests act on it by triggering actions,
 * emitting signals of its widgets or calling its methods, and read back texts, check marks and
 * settings. The window works on a history it does not own, so teardown has a fixed order.
 */
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"

#include "modelio/TrelRecentOpenHistoryManager.h"
#include "modelio/TrelSceneInfoManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelModelInstanceManager.h"
#include "shell/TrelMainWindow.h"
#include "shell/softWareSet.h"
#include "view/TrelWorldView.h"
#include "workflow/TrelMainWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// The central widget's tool button of that name; the left tool bar comes with later work,
// so a checkable stand-in of the same name takes its place until then.
QAbstractButton *toolButton(QWidget *centre, const QString &name)
{
    if (auto *button = centre->findChild<QAbstractButton *>(name))
        return button;
    // Owned by centre and found by findChild() from now on, so a second call with the same name
    // returns this button instead of adding another.
    auto *button = new QPushButton(centre);
    button->setObjectName(name);
    button->setCheckable(true);
    return button;
}

} // namespace

class tst_Menus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menusAndEntries();
    void disabledToolEntryStaysUnchecked();
    void toolEntryFollowsTheButton();
    void selectionEntries();
    void perspectiveViewIsTheHomePreset();
    void helpPopUpPlace();
    void languageEntriesAreOneSet();
    void germanMenus();
    void languageDialogChecksTheMenu();
    void englishRemovesTheTranslator();
    void unknownStoredLanguage();
    void localeWithoutStoredName();
    void recentKeepsTen();
    void recentMovesToTop();
    void recentListsModelsButNotExamples();
    void clearMenu();
    void examplesLoad();

private:
    void makeWindow();
    // Works only after makeWindow(), because m_window is null until then. The same goes for
    // recentTexts().
    QAction *entry(const char *name) const { return m_window->action(QLatin1String(name)); }
    QStringList recentTexts() const;

    // Members are destroyed in reverse order of declaration, so even without cleanup() the window
    // goes before the history it points to, and the history before the folder of its file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TrelRecentOpenHistoryManager> m_history;
    std::unique_ptr<TrelMainWindow> m_window;
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
};

void tst_Menus::initTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("VERSION:2.5.1.9"));
    // Runs once for the whole test class. The instance must exist before the next line selects a
    // printer on it, and cleanup() leaves it in place for later tests.
    TrelPrinterTypeMgr::createAtStartUp();
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

void tst_Menus::init()
{
    // QSettings outlives a test and even the process, so a language stored earlier would decide
    // the texts of the next window. English is written explicitly because without a stored name
    // the system locale chooses, as localeWithoutStoredName() shows.
    QSettings().clear();
    QSettings().setValue(QStringLiteral("LANGUAGE/language"), QStringLiteral("english"));
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_history = std::make_unique<TrelRecentOpenHistoryManager>(
        m_dir->filePath(QStringLiteral("Recent.xml")));
}

void tst_Menus::cleanup()
{
    // The window goes first: it was given a plain pointer to m_history. The history then goes
    // before the folder that its file path lies in.
    m_window.reset();
    Singleton<TrelSceneInfoManager>::resetForTest();
    m_history.reset();
    m_dir.reset();
    m_dialogs.reset();
}

// Kept out of init() so that a test can change the stored settings first, as
// unknownStoredLanguage() and localeWithoutStoredName() do.
void tst_Menus::makeWindow()
{
    m_window = std::make_unique<TrelMainWindow>();
    m_window->setWindowFlags(Qt::FramelessWindowHint);
    m_window->setMinimumSize(1024, 768);
    m_window->init();
    m_window->setRecentHistory(m_history.get());
    m_window->setExecuteFlag(1);
}

// Lists the texts from top to bottom, including the entry that clears the list, so a menu with
// three files gives four texts.
QStringList tst_Menus::recentTexts() const
{
    QStringList texts;
    for (QAction *a : m_window->recentMenu()->actions())
        texts.append(a->text());
    return texts;
}

void tst_Menus::menusAndEntries()
{
    makeWindow();
    QMenuBar *bar = m_window->mainMenuBar();
    QVERIFY(bar);
    QStringList menus;
    // Compares object names, not titles, since titles change with the language.
    for (QAction *a : bar->actions())
        menus.append(a->menu()->objectName());
    QCOMPARE(menus, QStringList({"fileMenu", "editMenu", "checkMenu", "helpMenu"}));
    // The trailing space is part of the expected text; QCOMPARE does not trim.
    QCOMPARE(entry("actionShowSidePanel")->text(), QStringLiteral("Show Side Panel "));
    QCOMPARE(entry("actionSaveAs")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    QCOMPARE(entry("actionDelete")->shortcut(), QKeySequence(QStringLiteral("Delete")));
    QVERIFY(entry("actionShowManipulator")->isChecked());
    QVERIFY(!entry("actionBuildPlatformMini")->isChecked());
    // Without a web host the help pages are off.
    QVERIFY(!entry("actionOnlineHelp")->isEnabled());
    QVERIFY(!entry("actionReleaseNotes")->isEnabled());
}

void tst_Menus::disabledToolEntryStaysUnchecked()
{
    makeWindow();
    QAbstractButton *size = toolButton(m_window->mainWidget(), QStringLiteral("LeftToolSize"));
    QVERIFY(size);
    size->setEnabled(false);
    const bool before = size->isChecked();
    QSignalSpy clicked(size, &QAbstractButton::clicked);
    // A checkable action flips its own mark when triggered, so the entry stays unchecked only if
    // the window takes the mark back for a disabled button. The spy shows that no click reached
    // the button either.
    entry("actionSize")->trigger();
    QVERIFY(!entry("actionSize")->isChecked());
    QCOMPARE(size->isChecked(), before);
    QCOMPARE(clicked.size(), 0);
}

void tst_Menus::toolEntryFollowsTheButton()
{
    makeWindow();
    QAbstractButton *move = toolButton(m_window->mainWidget(), QStringLiteral("LeftToolMove"));
    QVERIFY(move);
    move->setEnabled(true);
    // Only the change counts here: the entry has to flip the button, whatever its state was, and
    // then show the same state as the button.
    const bool before = move->isChecked();
    entry("actionPosition")->trigger();
    QCOMPARE(move->isChecked(), !before);
    QCOMPARE(entry("actionPosition")->isChecked(), move->isChecked());
    // Number 2 stands for the position entry in this call. Number 0 belongs to something else, so
    // switching that on must not bring the mark back.
    m_window->changeMenuStatus(2, false);
    QVERIFY(!entry("actionPosition")->isChecked());
    m_window->changeMenuStatus(0, true);
    QVERIFY(!entry("actionPosition")->isChecked());
}

void tst_Menus::selectionEntries()
{
    makeWindow();
    const char *const seven[]
        = {"actionExportSTL", "actionDuplicate", "actionMirrorX",    "actionMirrorY",
           "actionMirrorZ",   "actionDelete",    "actionDeselectAll"};
    for (const char *name : seven)
        QVERIFY2(!entry(name)->isEnabled(), name);
    QVERIFY(entry("actionSelectAll")->isEnabled());
    // Emitted by hand, so the test needs no model in the scene. Select All stays enabled in both
    // states, unlike the seven entries that act on a selection.
    emit m_window->mainWidget()->view()->hasSelectedInstance(true, false);
    for (const char *name : seven)
        QVERIFY2(entry(name)->isEnabled(), name);
    emit m_window->mainWidget()->view()->hasSelectedInstance(false, false);
    for (const char *name : seven)
        QVERIFY2(!entry(name)->isEnabled(), name);
    QVERIFY(entry("actionSelectAll")->isEnabled());
}

void tst_Menus::perspectiveViewIsTheHomePreset()
{
    makeWindow();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Both reach the same slot of the central widget's view tools.
    QVERIFY(QObject::disconnect(entry("actionPerspectiveView"), &QAction::triggered,
                                m_window->mainWidget()->viewTools(),
                                &TrelViewTools::onClickedHome));
}

void tst_Menus::helpPopUpPlace()
{
    // Left edge plus width minus 200 gives x = 924, and y = 85 lies 35 below the top edge at 50.
    // QRect::right() would be 1123, one less than left plus width, so using it would shift the
    // result by a pixel.
    QCOMPARE(TrelMainWindow::helpMenuPosition(QRect(100, 50, 1024, 768)),
             QPoint(100 + 1024 - 200, 85));
}

void tst_Menus::languageEntriesAreOneSet()
{
    makeWindow();
    QMenu *language = m_window->languageMenu();
    QCOMPARE(language->actions().size(), 9);
    // One QMenu can hang in several menus through its menuAction(), so the holders are found by
    // searching for that action. Two separate language menus would give one holder here and fail.
    QList<QMenu *> holders;
    for (QMenu *menu : m_window->findChildren<QMenu *>()) {
        if (menu->actions().contains(language->menuAction()))
            holders.append(menu);
    }
    QCOMPARE(holders.size(), 2); // View and Help
    QStringList texts;
    for (QAction *a : language->actions())
        texts.append(a->text());
    QCOMPARE(texts.first(), QStringLiteral("English"));
    QCOMPARE(texts[4], QStringLiteral("Deutsch"));
}

void tst_Menus::germanMenus()
{
    makeWindow();
    QAction *deutsch = m_window->findChild<QAction *>(QStringLiteral("language_german"));
    deutsch->trigger();
    QCOMPARE(m_window->currentLanguage(), QStringLiteral("german"));
    QCOMPARE(QSettings().value(QStringLiteral("LANGUAGE/language")).toString(),
             QStringLiteral("german"));
    QCOMPARE(m_window->findChild<QMenu *>(QStringLiteral("fileMenu"))->title(),
             QStringLiteral("Datei"));
    QCOMPARE(entry("actionSaveAs")->text(), QStringLiteral("Speichern unter"));
    // Checks both directions: the chosen entry is marked and the other eight are not.
    for (QAction *a : m_window->languageMenu()->actions())
        QCOMPARE(a->isChecked(), a == deutsch);
}

void tst_Menus::languageDialogChecksTheMenu()
{
    makeWindow();
    m_window->findChild<QAction *>(QStringLiteral("language_english"))->trigger();
    // Emits the dialog's signal without opening the dialog; the menu must follow it just as if its
    // own entry had been chosen.
    emit m_window->languageDialog()->sig_russian();
    QAction *russian = m_window->findChild<QAction *>(QStringLiteral("language_russian"));
    for (QAction *a : m_window->languageMenu()->actions())
        QCOMPARE(a->isChecked(), a == russian);
    m_window->findChild<QAction *>(QStringLiteral("language_english"))->trigger();
}

void tst_Menus::englishRemovesTheTranslator()
{
    makeWindow();
    m_window->switchLanguage(QStringLiteral("ALL"), QStringLiteral("german"));
    QCOMPARE(entry("actionSave")->text(), QStringLiteral("Speichern"));
    m_window->switchLanguage(QStringLiteral("ALL"), QStringLiteral("english"));
    QCOMPARE(entry("actionSave")->text(), QStringLiteral("Save"));
    // Asks the application instead of the menu: translate() returns the source text when no
    // installed translator knows it, so a German translator left behind would answer "Speichern".
    QCOMPARE(QCoreApplication::translate("TrelMainWindow", "Save"), QStringLiteral("Save"));
}

void tst_Menus::unknownStoredLanguage()
{
    // Has to be stored before makeWindow(), which reads it. A name the window does not know gives
    // English texts, but is neither replaced in the settings nor shown as a checked entry.
    QSettings().setValue(QStringLiteral("LANGUAGE/language"), QStringLiteral("Chinese"));
    makeWindow();
    QCOMPARE(entry("actionSave")->text(), QStringLiteral("Save"));
    QCOMPARE(QSettings().value(QStringLiteral("LANGUAGE/language")).toString(),
             QStringLiteral("Chinese"));
    for (QAction *a : m_window->languageMenu()->actions())
        QVERIFY(!a->isChecked());
}

void tst_Menus::localeWithoutStoredName()
{
    // Removes the whole group, so the window has to derive a name from the system locale and store
    // it.
    QSettings().remove(QStringLiteral("LANGUAGE"));
    const QLocale before = QLocale::system();
    makeWindow();
    // The system locale of the test is not German; the dialog checks nothing for a locale
    // it does not list.
    QCOMPARE(QSettings().value(QStringLiteral("LANGUAGE/language")).toString(),
             TrelMainWindow::languageForLocale(before.name()));
    // Nothing is compared after this call; it only has to return for a locale that has no match.
    m_window->languageDialog()->setLanguageCheck(QStringLiteral("de_DE"));
}

void tst_Menus::recentKeepsTen()
{
    makeWindow();
    QStringList projects;
    for (int i = 0; i < 11; ++i)
        projects.append(QStringLiteral("/cases/p%1.tprj").arg(i));
    emit m_window->mainWidget()->readOpenedFileNames(projects);
    QStringList expected;
    // p0 to p10 are recorded in list order with the newest on top, so p10 leads, p1 ends the list
    // and p0, the eleventh, drops out.
    for (int i = 10; i >= 1; --i)
        expected.append(projects[i]);
    expected.append(QStringLiteral("Clear Menu"));
    QCOMPARE(recentTexts(), expected);
}

void tst_Menus::recentMovesToTop()
{
    makeWindow();
    emit m_window->mainWidget()->readOpenedFileNames({"/a.tprj", "/b.tslr", "/c.slc"});
    // The first call leaves c, b, a from the top. Opening a again moves it up without a second
    // entry: a, c, b.
    emit m_window->mainWidget()->readOpenedFileNames({"/a.tprj"});
    QCOMPARE(recentTexts(), QStringList({"/a.tprj", "/c.slc", "/b.tslr", "Clear Menu"}));
}

void tst_Menus::recentListsModelsButNotExamples()
{
    makeWindow();
    emit m_window->mainWidget()->readOpenedFileNames({"/a.tprj"});
    emit m_window->mainWidget()->readOpenedFileNames({"/scans/upper.stl", "/scans/lower.3mf"});
    // A path in the application's own resources is left out, so this call must not change the
    // list.
    emit m_window->mainWidget()->readOpenedFileNames({":/Examples/Rook.stl"});
    QCOMPARE(recentTexts(),
             QStringList({"/scans/lower.3mf", "/scans/upper.stl", "/a.tprj", "Clear Menu"}));
}

void tst_Menus::clearMenu()
{
    makeWindow();
    emit m_window->mainWidget()->readOpenedFileNames({"/a.tprj"});
    m_window->findChild<QAction *>(QStringLiteral("actionClearMenu"))->trigger();
    QVERIFY(!m_window->recentMenu()->menuAction()->isEnabled());
    QVERIFY(m_window->recentMenu()->actions().isEmpty());
    QVERIFY(m_history->getModelPathList().isEmpty());

    // A language change puts the clear entry back into the menu although the history is empty, so
    // the disabled state has to survive it.
    m_window->switchLanguage(QStringLiteral("ALL"), QStringLiteral("german"));
    QVERIFY(!m_window->recentMenu()->menuAction()->isEnabled());
    QCOMPARE(recentTexts(), QStringList{"Liste leeren"});
    // Needed for the last comparison, which expects the English text of the clear entry.
    m_window->switchLanguage(QStringLiteral("ALL"), QStringLiteral("english"));

    emit m_window->mainWidget()->readOpenedFileNames({"/b.tprj"});
    QVERIFY(m_window->recentMenu()->menuAction()->isEnabled());
    QCOMPARE(recentTexts(), QStringList({"/b.tprj", "Clear Menu"}));
}

void tst_Menus::examplesLoad()
{
    makeWindow();
    m_window->show();
    QStringList names;
    for (QAction *a : m_window->examplesMenu()->actions())
        names.append(a->text());
    QCOMPARE(names, QStringList({"Cylindrical Column.stl", "Rook.stl"}));
    TrelModelInstanceManager *manager = m_window->mainWidget()->getModelInstanceManager();
    // Loading goes on after trigger() returns, so the count is polled while events are processed,
    // for up to 20 seconds. Waiting for 1 before starting the second model keeps the two loads
    // apart.
    m_window->examplesMenu()->actions().at(1)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(manager->getAllInstanceEntryList().size(), 1, 20000);
    m_window->examplesMenu()->actions().at(0)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(manager->getAllInstanceEntryList().size(), 2, 20000);
    // The examples are not recorded: they have a menu of their own.
    QVERIFY(m_history->getModelPathList().isEmpty());
}

// The class has Q_OBJECT in a .cpp, so its moc code is included below, after the class definition
// it needs.
TREL_TEST_WIDGETS_MAIN(tst_Menus)
#include "tst_menus_gl.moc"
