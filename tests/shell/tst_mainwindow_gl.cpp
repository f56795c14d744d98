/*
 * Runs the real main window against scripted dialogs and checks its start, its texts, its closing
 * and the files handed to it. A test usually writes settings first, then calls makeWindow(), then
 * acts through signals, handleMessage() or close(), and reads the outcome from the window, the
 * settings and the recorded messages. Answers have to be queued in the scripted dialogs before the
 * step that asks. Settings and the scene information singleton outlive a single window, so init()
 * and cleanup() reset them around each test. Loading and saving finish later, which is why those
 * checks wait with a timeout.
 */
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "TrelTestModels.h"

#include "modelio/TrelSceneExporter.h"
#include "modelio/TrelSceneInfoManager.h"
#include "printer/TrelPrinterBuildAreaProvider.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelConstants.h"
#include "scene/TrelEventHub.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "shell/TrelMainWindow.h"
#include "shell/TrelStartUp.h"
#include "widgets/trelTitleBar.h"
#include "workflow/TrelMainWidget.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

namespace {

using TrelTestModels::cylinder;

// Stores the four values a window reads back at its start. The settings object ends with the
// function, and a QSettings made later in the same process sees the values at once.
void writeGeometry(int width, int height, int x, int y)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.setValue(QStringLiteral("width"), width);
    settings.setValue(QStringLiteral("height"), height);
    settings.setValue(QStringLiteral("x"), x);
    settings.setValue(QStringLiteral("y"), y);
}

} // namespace

// One window and one set of scripted dialogs per test. Both are held by pointers because the
// window must be built after the test has written its settings.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void maximisedWithoutStoredGeometry();
    void storedGeometryIsRestored();
    void localeLanguages_data();
    void localeLanguages();
    void storedLanguageRestored();
    void titles();
    void englishWindowShowsEnglish();
    void textsStandOutFromTheirPanels();
    void closeWithoutQuestion_data();
    void closeWithoutQuestion();
    void closeAnswers_data();
    void closeAnswers();
    void yesClosesOnceSaved();
    void failedSaveKeepsTheWindowAndAsksAgain();
    void plainHandOffOpensModels();
    void fourArchesOnTheCommandLineLandApart();
    void missingHandedFileIsNotFound();
    void printRequestPipeIsNamed();
    void startArguments();

private:
    void makeWindow();

    std::unique_ptr<TrelMainWindow> m_window;
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
};

// Runs once, before the first window. The printer type manager has to be created before
// getInstance() is used, and the type chosen here stays for all tests.
void tst_MainWindow::initTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("VERSION:2.5.1.9"));
    TrelPrinterTypeMgr::createAtStartUp();
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

// Clearing the settings keeps a language or geometry stored by one test from shaping the next
// window. The dialogs are in place before any window can ask something.
void tst_MainWindow::init()
{
    QSettings().clear();
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
}

// The window goes first, while the scene information and the scripted dialogs still exist for
// whatever its destruction does. It also runs after a failed test, so the next one starts afresh.
void tst_MainWindow::cleanup()
{
    m_window.reset();
    Singleton<TrelSceneInfoManager>::resetForTest();
    m_dialogs.reset();
}

// Brings a window to the state the tests expect: flags and minimum size before init(), the execute
// flag after it. Settings meant for the window have to be written before this call. The window is
// not shown here.
void tst_MainWindow::makeWindow()
{
    m_window = std::make_unique<TrelMainWindow>();
    // The constructor enters the new window in the global pointer.
    QCOMPARE(g_main, m_window.get());
    m_window->setWindowFlags(Qt::FramelessWindowHint);
    m_window->setMinimumSize(1024, 768);
    m_window->init();
    m_window->setExecuteFlag(1);
}

namespace {

// Texts a user reads: captions, titles, tooltips and list entries.
QStringList visibleTexts(const QWidget *widget)
{
    // These two texts exist on every widget. The casts below are independent tests, each null for
    // a widget of another class, so a widget adds just the texts its class has.
    QStringList texts{widget->toolTip(), widget->windowTitle()};
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        texts << label->text();
    // Check boxes, radio buttons and tool buttons all derive from this class and need no branch of
    // their own.
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        texts << button->text();
    if (const auto *box = qobject_cast<const QGroupBox *>(widget))
        texts << box->title();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        texts << edit->placeholderText();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        texts << spin->specialValueText();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    if (const auto *tabs = qobject_cast<const QTabWidget *>(widget))
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    return texts;
}

bool plainEnglish(const QString &text)
{
    for (const QChar c : text) {
        // Units are written with their signs, the copyright with its own.
        if (c.unicode() > 0x7e && c != QChar(0xb0) && c != QChar(0xb5) && c != QChar(0xb2)
            && c != QChar(0xb3) && c != QChar(0xa9))
            return false;
    }
    return true;
}

} // namespace

void tst_MainWindow::englishWindowShowsEnglish()
{
    // Stored before the window is made, since a window picks its language up while starting.
    QSettings().setValue(QLatin1String(Trel::SettingsKey::Language), QStringLiteral("english"));
    makeWindow();
    QStringList foreign;
    // Finds descendants at any depth, including dialogs that are windows of their own but have
    // this window as parent. The contains() test below keeps those from being walked twice.
    QList<QWidget *> widgets = m_window->findChildren<QWidget *>();
    // The panels and dialogs the window shows on their own.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != m_window.get() && !widgets.contains(top))
            widgets << top << top->findChildren<QWidget *>();
    for (const QWidget *widget : std::as_const(widgets)) {
        // The language menu names each language in itself.
        if (widget->inherits("QMenu"))
            continue;
        for (const QString &text : visibleTexts(widget))
            if (!plainEnglish(text))
                foreign << widget->metaObject()->className() + QStringLiteral(" ")
                               + widget->objectName() + QStringLiteral(": ") + text;
    }
    // The panels whose options were written in Chinese are among those walked.
    for (const char *panel : {"TrelScanDentalModelReapairForm", "DentalEditor", "TrelHollowUI"})
        QVERIFY2(std::any_of(widgets.cbegin(), widgets.cend(),
                             [panel](const QWidget *w) { return w->inherits(panel); }),
                 panel);
    // The same text can turn up on several widgets of one class and name; one line for it is
    // enough in the failure message.
    foreign.removeDuplicates();
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
}

namespace {

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each sRGB channel is
// made linear first, with a straight piece near black, and green weighs most.
double luminance(const QColor &c)
{
    auto channel
        = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// WCAG contrast ratio, the same whichever colour comes first. It runs from 1 for equal colours to
// 21 for black on white: (1 + 0.05) / (0 + 0.05).
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

void tst_MainWindow::textsStandOutFromTheirPanels()
{
    // The theme, as the application applies it at start-up.
    const QString theme = TrelStartUp::readStyleSheet(
        TrelTest::dataPath(QStringLiteral("../../resources/theme.qss")));
    // An empty sheet would leave the default colours and the test would measure the wrong thing.
    QVERIFY(!theme.isEmpty());
    qApp->setStyleSheet(theme);
    // Takes the theme off again on every way out, a failed check included, so that later tests do
    // not inherit it.
    auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    makeWindow();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QStringList faint;
    for (QWidget *widget : m_window->findChildren<QWidget *>()) {
        QString text;
        // A label showing a picture counts as having no text and is skipped below.
        if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->pixmap().isNull() ? label->text() : QString();
        else if (auto *box = qobject_cast<QCheckBox *>(widget))
            text = box->text();
        else if (auto *radio = qobject_cast<QRadioButton *>(widget))
            text = radio->text();
        // Disabled widgets are left out, as greyed text is meant to be faint.
        if (text.trimmed().isEmpty() || !widget->isEnabled())
            continue;
        // The style sheet reaches the palette only when a widget is polished, which Qt puts off
        // for widgets not yet shown, such as those on a hidden tab.
        widget->ensurePolished();
        const QPalette palette = widget->palette();
        const QColor fore = palette.color(widget->foregroundRole());
        // The background the text stands on: the nearest that a style sheet or the widget
        // itself sets; a panel painted from a picture has none to compare with.
        QColor back;
        // The main window's own background lies under its panels, and a window's under
        // what it paints itself.
        for (const QWidget *w = widget; w && !back.isValid() && !w->inherits("QMainWindow");
             w = w->isWindow() ? nullptr : w->parentWidget())
            if (w->palette().isBrushSet(QPalette::Active, w->backgroundRole()))
                back = w->palette().color(w->backgroundRole());
        // The walk reached a window or the main window without finding a background that was set,
        // so there is nothing to compare with.
        if (!back.isValid())
            continue;
        // 4.5 is the WCAG AA limit for text of normal size. On white, #767676 gives about 4.54 and
        // passes, while #777777 gives about 4.48 and is listed.
        const double ratio = contrast(fore, back);
        if (ratio < 4.5)
            faint << QStringLiteral("%1 %2 \"%3\": %4 on %5 (%6)")
                         .arg(QString::fromLatin1(widget->metaObject()->className()),
                              widget->objectName(), text.left(30), fore.name(), back.name())
                         .arg(ratio, 0, 'f', 2);
    }
    faint.removeDuplicates();
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
}

void tst_MainWindow::maximisedWithoutStoredGeometry()
{
    writeGeometry(800, 600, 10, 10);
    // Three of the four values remain, which shows that an incomplete geometry is not used in
    // part: the window starts maximised.
    QSettings().remove(QStringLiteral("MainWindow/y"));
    makeWindow();
    QVERIFY(m_window->windowState() & Qt::WindowMaximized);
}

void tst_MainWindow::storedGeometryIsRestored()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Larger than the minimum size of 1024 x 768, which would otherwise stretch it, and moved off
    // the corner so that a default position cannot pass. The screen needs at least 1130 x 820
    // free.
    const QRect last(area.left() + 30, area.top() + 20, 1100, 800);
    QVERIFY2(area.contains(last), "the screen is smaller than the test expects");
    writeGeometry(last.width(), last.height(), last.x(), last.y());
    makeWindow();
    m_window->show();
    // The window system may still move or size the window until it is exposed, so the geometry is
    // read after that.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(!(m_window->windowState() & Qt::WindowMaximized));
    QCOMPARE(m_window->geometry(), last);
}

// The expected names are the application's own keys, such as "italy" and "japan", and must match
// letter for letter. pt_BR and C show the fallback to English.
void tst_MainWindow::localeLanguages_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");

    QTest::newRow("de_AT") << "de_AT"
                           << "german";
    QTest::newRow("tr_TR") << "tr_TR"
                           << "turkish";
    QTest::newRow("zh_TW") << "zh_TW"
                           << "chinese";
    QTest::newRow("pt_BR") << "pt_BR"
                           << "english";
    QTest::newRow("it_IT") << "it_IT"
                           << "italy";
    QTest::newRow("ja_JP") << "ja_JP"
                           << "japan";
    QTest::newRow("en_GB") << "en_GB"
                           << "english";
    QTest::newRow("C") << "C"
                       << "english";
}

void tst_MainWindow::localeLanguages()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QCOMPARE(TrelMainWindow::languageForLocale(locale), language);
}

void tst_MainWindow::storedLanguageRestored()
{
    QSettings().setValue(QStringLiteral("LANGUAGE/language"), QStringLiteral("german"));
    makeWindow();
    QCOMPARE(m_window->currentLanguage(), QStringLiteral("german"));
    // Dropped before the next makeWindow(), which would otherwise build the second window while
    // the first still exists.
    m_window.reset();

    // An unknown name stays, unloaded, and is written back.
    QSettings().setValue(QStringLiteral("LANGUAGE/language"), QStringLiteral("Chinese"));
    makeWindow();
    QCOMPARE(m_window->currentLanguage(), QStringLiteral("Chinese"));
    // Neither the case of the name nor the name itself was changed to a known one.
    QCOMPARE(QSettings().value(QStringLiteral("LANGUAGE/language")).toString(),
             QStringLiteral("Chinese"));
}

void tst_MainWindow::titles()
{
    makeWindow();
    TrelMainWidget *centre = m_window->mainWidget();
    // The kind of the last load decides how later names and changes show in the title, so it is
    // sent before the name is set.
    emit centre->loadFileType(TrelMainWidget::LoadedProject);
    m_window->setTitleShowName(QStringLiteral("case"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("case-Trel Dental"));
    emit centre->modelChanged(QString(), true);
    // windowTitle() gives the text as it was set, with Qt's placeholder [*] still in it; the outer
    // brackets are ordinary text.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("case [[*]]-Trel Dental"));
    emit centre->modelChanged(QString(), false);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("case-Trel Dental"));

    // Loaded models carry the change mark at once, without a modelChanged signal.
    emit centre->loadFileType(TrelMainWidget::LoadedModels);
    m_window->setTitleShowName(QStringLiteral("upper"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("upper [[*]]-Trel Dental"));
    // The window's own bar is what the user reads.
    QCOMPARE(m_window->titleBar()->titleText(), QStringLiteral("upper [*]-Trel Dental"));

    // After a slice file neither a new name nor a change touches the title: it still reads "upper"
    // from the models before.
    emit centre->loadFileType(TrelMainWidget::LoadedSlice);
    m_window->setTitleShowName(QStringLiteral("slices"));
    emit centre->modelChanged(QString(), true);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("upper [[*]]-Trel Dental"));
    // An empty name leaves the title alone as well.
    m_window->setTitleShowName(QString());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("upper [[*]]-Trel Dental"));
}

// The missing fourth combination, changed and with a model, is the one that does ask;
// closeAnswers() covers it.
void tst_MainWindow::closeWithoutQuestion_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("withModel");

    QTest::newRow("unchanged, empty") << false << false;
    QTest::newRow("changed, empty") << true << false;
    QTest::newRow("unchanged, with a model") << false << true;
}

void tst_MainWindow::closeWithoutQuestion()
{
    QFETCH(bool, changed);
    QFETCH(bool, withModel);
    makeWindow();
    m_window->show();
    TrelSceneInfoManager *sceneInfo = Singleton<TrelSceneInfoManager>::getInstance();
    if (withModel) {
        m_window->mainWidget()->getModelInstanceManager()->addInstanceEntry(cylinder());
        // Reported after the model is added, so that the scene counts as loaded and not as
        // changed.
        sceneInfo->doLoadSceneFinished();
    }
    if (changed)
        sceneInfo->sceneDirtied();
    // Set up before the close, since a spy records only what is emitted after it was made.
    QSignalSpy closed(TrelEventHub::getInstance(), &TrelEventHub::closed);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_window->close());
    QVERIFY(clock.elapsed() < 2000);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(closed.size(), 1);
    QSettings settings;
    // All four keys are needed: with one missing the next window would start maximised.
    for (const char *key :
         {"MainWindow/width", "MainWindow/height", "MainWindow/x", "MainWindow/y"})
        QVERIFY2(settings.contains(QLatin1String(key)), key);
}

void tst_MainWindow::closeAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");

    QTest::newRow("No") << int(TrelMessageNo) << true;
    // Cancel and closing the box without an answer must have the same effect, and neither may lose
    // the work.
    QTest::newRow("Cancel") << int(TrelMessageCancel) << false;
    QTest::newRow("box closed") << int(TrelMessageClosed) << false;
}

void tst_MainWindow::closeAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    makeWindow();
    m_window->show();
    m_window->mainWidget()->getModelInstanceManager()->addInstanceEntry(cylinder());
    Singleton<TrelSceneInfoManager>::getInstance()->sceneDirtied();
    // Removed after the window is shown, so that a width found at the end can only come from the
    // close.
    QSettings().remove(QStringLiteral("MainWindow"));

    // The question is answered inside close(), so the answer has to be waiting already.
    m_dialogs->messageAnswers.enqueue(answer);
    QCOMPARE(m_window->close(), closes);
    QCOMPARE(m_dialogs->messages.size(), 1);
    const TrelMessageRequest &question = m_dialogs->messages.first();
    QCOMPARE(question.kind, TrelMessageRequest::Choise);
    QCOMPARE(question.title, QStringLiteral("Confirm"));
    QCOMPARE(question.text,
             QStringLiteral(
                 "The project has been changed. Do you want to save changes before closing? "));
    QCOMPARE(question.yesText, QStringLiteral("Yes"));
    QCOMPARE(question.cancelText, QStringLiteral("Cancel"));
    QCOMPARE(question.noText, QStringLiteral("No"));
    QCOMPARE(m_window->isVisible(), !closes);
    // The geometry is written only by a close that happens.
    QCOMPARE(QSettings().contains(QStringLiteral("MainWindow/width")), closes);
}

// Follows a close answered with Yes: it is refused at first, the save runs, and the window closes
// by itself once the save is done. A semaphore holds the save in the middle so that the state
// between can be checked.
void tst_MainWindow::yesClosesOnceSaved()
{
    makeWindow();
    m_window->show();
    m_window->mainWidget()->getModelInstanceManager()->addInstanceEntry(cylinder());
    TrelSceneInfoManager *sceneInfo = Singleton<TrelSceneInfoManager>::getInstance();
    sceneInfo->sceneDirtied();
    QSignalSpy saveAsked(sceneInfo, &TrelSceneInfoManager::saveScene);
    m_dialogs->messageAnswers.enqueue(TrelMessageYes);
    // The save really starts; the writer waits until the test lets it go.
    QTemporaryDir dir;
    m_dialogs->saveFileNames.enqueue(dir.filePath(QStringLiteral("closing.tprj")));
    QSemaphore gate;
    // Runs in the exporter's thread and blocks it there, so the save queued behind it has to wait.
    // This needs the exporter to live in another thread; in the test's own thread the call would
    // be direct and block the test for good.
    QMetaObject::invokeMethod(m_window->mainWidget()->jobs().sceneExporter(),
                              [&gate] { gate.acquire(); });

    // False although the answer was Yes, because this close event is refused and the real close
    // comes later.
    QVERIFY(!m_window->close());
    QCOMPARE(saveAsked.size(), 1);
    // Lets events run, so that a window closing too early would be noticed.
    QTest::qWait(100);
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->closeDecision()->isWaitingForSave());
    // A close while the save runs is refused without a second question.
    QVERIFY(!m_window->close());
    QCOMPARE(m_dialogs->messages.size(), 1);

    // One permit is enough, as the gate is acquired once. From here the save can finish.
    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 20000);
    // Still one: the close that follows the save does not ask again.
    QCOMPARE(m_dialogs->messages.size(), 1);
}

void tst_MainWindow::failedSaveKeepsTheWindowAndAsksAgain()
{
    makeWindow();
    m_window->show();
    m_window->mainWidget()->getModelInstanceManager()->addInstanceEntry(cylinder());
    TrelSceneInfoManager *sceneInfo = Singleton<TrelSceneInfoManager>::getInstance();
    sceneInfo->sceneDirtied();

    m_dialogs->messageAnswers.enqueue(TrelMessageYes);
    QVERIFY(!m_window->close());
    // Cancelled or failed: no project, the window stays and forgets the close.
    sceneInfo->doSaveStuffFailed();
    QTest::qWait(100);
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->closeDecision()->isWaitingForSave());

    // The scene is still changed, so this close asks anew; without a queued answer from before it
    // needs its own.
    m_dialogs->messageAnswers.enqueue(TrelMessageNo);
    QVERIFY(m_window->close());
    QCOMPARE(m_dialogs->messages.size(), 2);
}

void tst_MainWindow::plainHandOffOpensModels()
{
    makeWindow();
    m_window->show();
    TrelModelInstanceManager *manager = m_window->mainWidget()->getModelInstanceManager();
    const QString a = TrelTest::dataPath(QStringLiteral("modelio/tetra_binary.stl"));
    const QString b = TrelTest::dataPath(QStringLiteral("modelio/box_10x20x20_ascii.stl"));
    QSignalSpy raised(m_window.get(), &TrelMainWindow::needToShow);
    // The counts below are compared with this one, so the test does not depend on what a new
    // window already holds.
    const int before = manager->getAllInstanceEntryList().size();

    // With flag 0 a message is dropped: the window is not raised and nothing opens.
    m_window->setExecuteFlag(0);
    m_window->handleMessage(a);
    QCOMPARE(raised.size(), 0);

    m_window->setExecuteFlag(2);
    // An empty message only raises the window. The final count of before + 2 also shows that it
    // opened no model.
    m_window->handleMessage(QString());
    QCOMPARE(raised.size(), 1);
    m_window->handleMessage(a + QLatin1Char('?') + b);
    QCOMPARE(raised.size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(manager->getAllInstanceEntryList().size(), before + 2, 20000);
}

namespace {

// A binary STL of a block the size of a dental arch's box.
void writeBlock(const QString &path, const QVector3D &size)
{
    // Bit 0 of the index selects x, bit 1 y and bit 2 z: corner 5, binary 101, is (x, 0, z).
    const QVector3D c[8] = {{0, 0, 0},
                            {size.x(), 0, 0},
                            {0, size.y(), 0},
                            {size.x(), size.y(), 0},
                            {0, 0, size.z()},
                            {size.x(), 0, size.z()},
                            {0, size.y(), size.z()},
                            {size.x(), size.y(), size.z()}};
    // Twelve triangles of three corner indices, two for each face, wound so that they face
    // outwards. The first, 0 2 1, lies in the bottom and faces down.
    const int f[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    // Binary STL wants little-endian 32-bit floats. QDataStream would write big-endian numbers and
    // doubles without these two settings.
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    // Written raw, since streaming a byte array would put its length in front. With the count and
    // 12 records of 50 bytes the file has 80 + 4 + 600 = 684 bytes.
    out.writeRawData(QByteArray(80, '\0').constData(), 80);
    out << quint32(12);
    for (int t = 0; t < 12; ++t) {
        // The normal is left at zero; the winding of the corners still gives the direction.
        out << 0.0f << 0.0f << 0.0f;
        for (int k = 0; k < 3; ++k)
            out << c[f[3 * t + k]].x() << c[f[3 * t + k]].y() << c[f[3 * t + k]].z();
        out << quint16(0);
    }
}

} // namespace

// Hands over four equal blocks, all at the same place in their files, and checks that every pair
// ends up apart and inside the build area.
void tst_MainWindow::fourArchesOnTheCommandLineLandApart()
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << dir.filePath(QStringLiteral("arch_%1.stl").arg(i + 1));
        writeBlock(paths.last(), QVector3D(66, 48, 15));
    }
    TrelPrinterBuildAreaProvider tray;
    const QVector3D area = tray.buildArea();
    // Room for two by two: 2 * 66 = 132 in x and 2 * 48 = 96 in y, with a little left for gaps.
    QVERIFY(area.x() >= 140 && area.y() >= 100);
    // Repeated with a fresh window each time, so that an arrangement that only sometimes overlaps
    // is more likely to show.
    for (int start = 0; start < 10; ++start) {
        makeWindow();
        TrelModelInstanceManager *manager = m_window->mainWidget()->getModelInstanceManager();
        manager->setBuildAreaProvider(&tray);
        // Empties the scene first, so that the count of exactly 4 below means the handed files.
        manager->removeinstanceList(manager->getAllInstances());
        m_window->setExecuteFlag(2);
        m_window->handleMessage(paths.join(QLatin1Char('?')));
        QTRY_COMPARE_WITH_TIMEOUT(manager->getAllInstances().size(), 4, 20000);
        const QList<TrelModelInstance *> models = manager->getAllInstances();
        for (int i = 0; i < models.size(); ++i) {
            const TrelBoundingBoxf a = models[i]->getBoundingBox();
            // The build area is centred on the origin, so a model may reach half its size to
            // either side.
            QVERIFY(a.xMin() >= -area.x() / 2 && a.xMax() <= area.x() / 2
                    && a.yMin() >= -area.y() / 2 && a.yMax() <= area.y() / 2);
            for (int j = i + 1; j < models.size(); ++j) {
                const TrelBoundingBoxf b = models[j]->getBoundingBox();
                // Two boxes are apart if a gap lies between them in x or in y; height does not
                // count. Spans of -68 to -2 and 2 to 68 in x pass, while boxes that just touch do
                // not, as the comparison is strict.
                QVERIFY2(a.xMax() < b.xMin() || b.xMax() < a.xMin() || a.yMax() < b.yMin()
                             || b.yMax() < a.yMin(),
                         qPrintable(QStringLiteral("start %1: arches %2 and %3 overlap")
                                        .arg(start + 1)
                                        .arg(i + 1)
                                        .arg(j + 1)));
            }
        }
        QVERIFY(m_dialogs->messages.isEmpty());
        // The provider is a local of this test, so the manager lets go of it before the window is
        // torn down.
        manager->setBuildAreaProvider(nullptr);
        manager->removeinstanceList(models);
        m_window.reset();
    }
}

void tst_MainWindow::missingHandedFileIsNotFound()
{
    makeWindow();
    m_window->show();
    TrelModelInstanceManager *manager = m_window->mainWidget()->getModelInstanceManager();
    const QString a = TrelTest::dataPath(QStringLiteral("modelio/tetra_binary.stl"));
    const QString missing = QDir::temp().filePath(QStringLiteral("no-such-model-4711.stl"));
    const int before = manager->getAllInstanceEntryList().size();
    m_window->setExecuteFlag(2);
    // The missing file comes first, so the test also shows that it does not stop the ones after
    // it.
    m_window->handleMessage(missing + QLatin1Char('?') + a);
    // Checked without waiting: the message is there when handleMessage() returns.
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Error);
    QCOMPARE(m_dialogs->messages.first().text,
             QStringLiteral("File not found: ") + QDir::toNativeSeparators(missing));
    // The file that is there still opens, and nothing calls the missing one corrupt.
    QTRY_COMPARE_WITH_TIMEOUT(manager->getAllInstanceEntryList().size(), before + 1, 20000);
    // Gives a late second message the time to appear before the count is checked again.
    QTest::qWait(100);
    QCOMPARE(m_dialogs->messages.size(), 1);
}

void tst_MainWindow::printRequestPipeIsNamed()
{
    makeWindow();
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("job.printRequest"));
    QVERIFY(::mkfifo(qPrintable(pipe), 0600) == 0);
    m_window->setExecuteFlag(2);
    QElapsedTimer timer;
    timer.start();
    m_window->handleMessage(pipe);
    // A read of the pipe would wait for a writer; a quick return shows that it was turned down
    // first.
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Error);
    // Only part of the text is compared, with its two blanks before "is"; the full text is printed
    // if the check fails.
    QVERIFY2(m_dialogs->messages.first().text.contains(QDir::toNativeSeparators(pipe)
                                                       + QStringLiteral("  is no regular file")),
             qPrintable(m_dialogs->messages.first().text));
}

void tst_MainWindow::startArguments()
{
    makeWindow();
    m_window->setLoadParameters(QStringLiteral("a.stl?b.stl"));
    QCOMPARE(m_window->startArguments(), QStringLiteral("a.stl?b.stl"));
    QVERIFY(m_dialogs->messages.isEmpty());
    // Empty parameters do not replace the stored ones; they only bring up the message checked
    // below.
    m_window->setLoadParameters(QString());
    QCOMPARE(m_window->startArguments(), QStringLiteral("a.stl?b.stl"));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Info);
    QCOMPARE(m_dialogs->messages.first().text,
             QStringLiteral("Element path value is empty in printRequest file."));
    // This message is shown without a parent window.
    QVERIFY(!m_dialogs->messages.first().parent);
}

TREL_TEST_WIDGETS_MAIN(tst_MainWindow)
#include "tst_mainwindow_gl.moc"
