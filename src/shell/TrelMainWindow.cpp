/*
 * The main window is set up in two stages: the constructor prepares the texts and the global
 * pointer, and init builds the widgets, connects them and finally restores language and position.
 * Afterwards the window mostly passes events on: size changes go to the central widget, keys to
 * the event hub, and title changes to its own title bar. Closing runs through a decision object
 * that may hold the window open until a save has finished. Most handlers test their members for
 * null, because events can arrive before init.
 */
#include "shell/TrelMainWindow.h"

#include "modelio/TrelRecentOpenHistoryManager.h"
#include "modelio/TrelSceneInfoManager.h"
#include "network/TrelSoftUpdate.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "render/TrelViewUpdaters.h"
#include "scene/Singleton.h"
#include "scene/TrelConstants.h"
#include "scene/TrelEventHub.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelUtils.h"
#include "shell/AboutUsUI.h"
#include "shell/TrelStartUp.h"
#include "shell/softWareSet.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelMessageBox.h"
#include "widgets/trelTitleBar.h"
#include "workflow/RightTools.h"
#include "workflow/TrelMainWidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIODevice>
#include <QLocale>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

TrelMainWindow::TrelMainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    resize(1024, 768);
    setAttribute(Qt::WA_MouseTracking);
    g_main = this;
    setAttribute(Qt::WA_QuitOnClose);
    setObjectName(QStringLiteral("TrelMainWindow"));
    setWindowIcon(QIcon(QStringLiteral(":/trel.icns")));
    m_printRequestMaterials.clear();
    if (m_englishTexts.load(QStringLiteral(":/en_US")))
        QCoreApplication::installTranslator(&m_englishTexts);
    retranslateUi();
}

TrelMainWindow::~TrelMainWindow()
{
    if (m_softUpdate) {
        // A check still running gives up at once; its answer then finds no receiver.
        m_softUpdate->disconnect(this);
        delete m_softUpdate;
        m_softUpdate = nullptr;
    }
    // Cleared after deletion because changeEvent takes a null title bar as the sign to do nothing.
    delete m_titleBar;
    m_titleBar = nullptr;
    // m_recentHistory is left alone, since it can point to a store handed in through
    // setRecentHistory.
    delete m_ownRecentHistory;
    TrelPrinterTypeMgr::getInstance()->unRegisterUpdater(this);
    // The manager was given a bare pointer to the listener, which this window's shared pointer
    // owns. It must be taken back before the members are destroyed, or the manager would keep a
    // dangling pointer.
    if (m_mainWidget && m_mainWidget->getModelInstanceManager())
        m_mainWidget->getModelInstanceManager()->setTitleNameListener(nullptr);
    // A window created later may have taken over the global pointer; it is then left in place.
    if (g_main == this)
        g_main = nullptr;
}

void TrelMainWindow::init()
{
    m_mainWidget = new TrelMainWidget(this);
    m_mainWidget->setObjectName(QStringLiteral("mainWindow"));
    // From here on resizeEvent forwards; the resize in the constructor came too early to have a
    // receiver.
    m_resizeForwarding = true;

    // The title bar, with the menu bar below it, above the central widget.
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("TrelTopBar"));
    auto *topLayout = new QVBoxLayout(m_topBar);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    m_titleBar = new trelTitleBar(this);
    m_titleBar->setFixedHeight(30);
    topLayout->addWidget(m_titleBar);
    menuMainBar();
    connect(m_titleBar, &trelTitleBar::sig_showHelpMenu, this, &TrelMainWindow::showHello);
    if (m_menuBar)
        topLayout->addWidget(m_menuBar);
    setMenuWidget(m_topBar);
    setMenuBarEnabled(false, false);

    // This early value is for the update checker set up below; the switch of the interface
    // language waits for readMainWindowRegistry.
    m_currentLanguage = QStringLiteral("english");
    QSettings settings;
    if (settings.contains(QLatin1String(Trel::SettingsKey::Language)))
        m_currentLanguage = settings.value(QLatin1String(Trel::SettingsKey::Language)).toString();

    // A size request from the central widget makes a round trip: it is emitted as the window's own
    // signal, whose slot hands the current height back to the widget.
    connect(m_mainWidget, &TrelMainWidget::updateWidgetsSize, this,
            &TrelMainWindow::mainWinSizeChanged);
    connect(this, &TrelMainWindow::mainWinSizeChanged, this, &TrelMainWindow::onMainWinSizeChanged);
    connect(m_titleBar, &trelTitleBar::signalSetPrintSettingSize, m_mainWidget,
            &TrelMainWidget::setPrintSettingSize);

    m_mainWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_mainWidget->init();

    if (RightTools *right = m_mainWidget->rightPanel())
        connect(this, &TrelMainWindow::updateLanguage, right, &RightTools::retranslateUi);
    // The language is passed on first, because retranslateUi receives only the scope. The
    // connection exists before readMainWindowRegistry calls switchLanguage at the end of init.
    connect(this, &TrelMainWindow::updateLanguage, m_mainWidget,
            [this](const QString &scope, const QString &language) {
                m_mainWidget->updateLaguage(language);
                m_mainWidget->retranslateUi(scope);
            });
    if (TrelWorldView *view = m_mainWidget->view())
        connect(view, &TrelWorldView::hasSelectedInstance, this,
                &TrelMainWindow::setMenuBarEnabled);

    setCentralWidget(m_mainWidget);

    // The shared pointer keeps the listener alive for as long as the window; the manager only
    // borrows it.
    m_titleNameListener = QSharedPointer<TitleNameUpdater>::create(this);
    TrelUtils::setShowHello(true);
    if (TrelModelInstanceManager *manager = m_mainWidget->getModelInstanceManager())
        manager->setTitleNameListener(m_titleNameListener.data());

    // The close question's state; a save that ends without a project keeps the window.
    m_closeDecision
        = new TrelWindowCloseDecision(Singleton<TrelSceneInfoManager>::getInstance(), this);
    // Queued: the save may finish inside the close event that started it.
    connect(m_closeDecision, &TrelWindowCloseDecision::closeAfterSave, this, &QWidget::close,
            Qt::QueuedConnection);

    // Created without a parent, so the destructor deletes it. Its signals are connected before
    // checkUpdate, so that no answer can come before its receiver.
    m_softUpdate = new TrelSoftUpdate();
    connect(m_softUpdate, &TrelSoftUpdate::updateApp, this, &TrelMainWindow::updateApp);
    connect(m_softUpdate, &TrelSoftUpdate::updateAppWithReleaseNote, this,
            &TrelMainWindow::updateAppWithReleaseNote);
    m_softUpdate->setLanguage(m_currentLanguage);
    checkUpdate();

    // Queued signals can carry this map only once its type name is registered with Qt.
    qRegisterMetaType<QMap<QString, QIODevice *>>("QMap<QString,QIODevice*>");
    TrelPrinterTypeMgr::getInstance()->registerUpdater(this);

    // No file type is known yet; with -1, setTitleShowName stores a name and sets the modified
    // mark but leaves the title text alone.
    m_loadedFileType = -1;
    connect(m_mainWidget, &TrelMainWidget::loadFileType, this,
            [this](TrelMainWidget::loadedFileType type) { onloadFileType(int(type)); });
    connect(m_mainWidget, &TrelMainWidget::modelChanged, this,
            &TrelMainWindow::changeTitleShowName);

    // Comes last because showing or placing the window can trigger resize events, which are
    // forwarded to the finished central widget.
    readMainWindowRegistry();
}

QString TrelMainWindow::languageForLocale(const QString &localeName)
{
    static const QPair<const char *, const char *> table[] = {
        {"zh", "chinese"}, {"en", "english"}, {"es", "spanish"},
        {"ru", "russian"}, {"de", "german"},  {"tr", "turkish"},
        {"fr", "french"},  {"it", "italy"},   {"ja", "japan"},
    };
    // Only the start of the name is compared, so "zh_CN" and "zh_TW" both give "chinese"; a locale
    // without a row, such as "pt_BR", falls through to English.
    for (const auto &row : table) {
        if (localeName.startsWith(QLatin1String(row.first)))
            return QLatin1String(row.second);
    }
    return QStringLiteral("english");
}

void TrelMainWindow::readMainWindowRegistry()
{
    QSettings settings;
    if (settings.contains(QLatin1String(Trel::SettingsKey::Language))) {
        const QString stored
            = settings.value(QLatin1String(Trel::SettingsKey::Language)).toString();
        switchLanguage(QStringLiteral("ALL"), stored);
        if (m_languageDialog)
            m_languageDialog->setLanguageCheck(stored);
    } else {
        const QString locale = QLocale::system().name();
        if (m_languageDialog)
            m_languageDialog->setLanguageCheck(locale);
        switchLanguage(QStringLiteral("ALL"), languageForLocale(locale));
    }

    // The window reopens where it was left, kept on a screen that is there now.
    settings.beginGroup(QLatin1String(Trel::SettingsKey::MainWindowGroup));
    // All four values must be present, since a missing one would read as 0 and give a false
    // position or size.
    const bool saved
        = settings.contains(QStringLiteral("width")) && settings.contains(QStringLiteral("height"))
          && settings.contains(QStringLiteral("x")) && settings.contains(QStringLiteral("y"));
    const QRect last(settings.value(QStringLiteral("x")).toInt(),
                     settings.value(QStringLiteral("y")).toInt(),
                     settings.value(QStringLiteral("width")).toInt(),
                     settings.value(QStringLiteral("height")).toInt());
    settings.endGroup();
    // The centre of the window picks the screen. A window at x 2000 with width 1024 has its centre
    // at 2511; if the second monitor there is gone, screenAt returns null and the primary screen
    // is used.
    QScreen *screen = saved ? QGuiApplication::screenAt(last.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect placed
        = saved && screen ? TrelStartUp::restoredWindowGeometry(last, screen->availableGeometry())
                          : QRect();
    // An empty rectangle covers a first start, a missing screen and a stored geometry that
    // restoredWindowGeometry answers with an empty one.
    if (placed.isEmpty())
        showMaximized();
    else
        setGeometry(placed);
}

void TrelMainWindow::saveWindowPosition()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Trel::SettingsKey::MainWindowGroup));
    // Size and position are both taken without a window frame, which matches the setGeometry call
    // that restores them.
    settings.setValue(QStringLiteral("width"), width());
    settings.setValue(QStringLiteral("height"), height());
    settings.setValue(QStringLiteral("x"), geometry().x());
    settings.setValue(QStringLiteral("y"), geometry().y());
    settings.endGroup();
}

void TrelMainWindow::deleteParaRegistry()
{
    QSettings settings;
    // Entering the group first confines the removal to the support settings.
    settings.beginGroup(QLatin1String(Trel::SettingsKey::SupportsGroup));
    settings.remove(QString());
    settings.endGroup();
}

void TrelMainWindow::onloadFileType(int type)
{
    m_loadedFileType = type;
}

void TrelMainWindow::setTitleShowName(const QString &name)
{
    // An empty name keeps the previous title and does not mark the window as modified.
    if (name.isEmpty())
        return;
    m_showName = name;
    if (m_loadedFileType == TrelMainWidget::LoadedModels)
        changeTitleShowName(QString(), true);
    else if (m_loadedFileType == TrelMainWidget::LoadedProject)
        changeTitleShowName(QString(), false);
    // After the title, which carries the placeholder the mark needs.
    setWindowModified(true);
}

// The text argument is ignored; the name comes from m_showName. With the name "jaw", a modified
// title starts "jaw [[*]]-" and an unmodified one "jaw-", each followed by the application name. A
// loaded slice file leaves the title as it is.
void TrelMainWindow::changeTitleShowName(const QString &, bool modified)
{
    if (m_loadedFileType == TrelMainWidget::LoadedSlice)
        return;
    setWindowTitle(m_showName + (modified ? QStringLiteral(" [[*]]-") : QStringLiteral("-"))
                   + QLatin1String(Trel::ApplicationName));
}

void TrelMainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (!m_titleBar
        || (event->type() != QEvent::WindowTitleChange && event->type() != QEvent::ModifiedChange))
        return;
    // The frameless window's own bar is the only title the user sees: it shows the project
    // and the unsaved mark as a system title bar would.
    const QString shown = TrelStartUp::shownWindowTitle(windowTitle(), isWindowModified());
    m_titleBar->setTitleText(
        shown == QLatin1String(Trel::ApplicationName) ? QStringLiteral("TREL Dental") : shown);
}

void TrelMainWindow::onMainWinSizeChanged()
{
    if (m_mainWidget)
        m_mainWidget->onMainWinSizeChanged(height());
}

void TrelMainWindow::resizeEvent(QResizeEvent *)
{
    if (!m_resizeForwarding || !m_mainWidget)
        return;
    m_mainWidget->viewTools()->onSliderLostFocus();
    m_mainWidget->onMainWinSizeChanged(height());
}

void TrelMainWindow::keyPressEvent(QKeyEvent *event)
{
    // The hub sees the key before the base class does, whether or not the event is accepted.
    TrelEventHub::getInstance()->dispatchKeyEvent(event);
    QMainWindow::keyPressEvent(event);
}

void TrelMainWindow::keyReleaseEvent(QKeyEvent *event)
{
    event->ignore();
}

void TrelMainWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
}

// Without a decision object, as before init, the window closes at once. Otherwise the request may
// need an answer from the user, and nothing is torn down until the step is CloseNow.
void TrelMainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closeDecision) {
        TrelWindowCloseDecision::Step step = m_closeDecision->onCloseRequested();
        if (step == TrelWindowCloseDecision::AskToSave) {
            const int choice
                = TrelMessageBox::choise(this, QPoint(), m_strConfirm, m_strCloseQuestion, m_strYes,
                                         m_strCancel, nullptr, m_strNo);
            step = m_closeDecision->onChoice(choice);
        }
        // Every other step keeps the window open. When a save was started, closeAfterSave later
        // calls close, and this handler runs again from the top.
        if (step != TrelWindowCloseDecision::CloseNow) {
            event->ignore();
            return;
        }
    }
    // Emitted before cancelAllStuff, so the listener that closes the instance channel has run by
    // the time the jobs are cancelled.
    emit closing();
    saveWindowPosition();
    TrelEventHub::getInstance()->dispatchCloseEvent(event);
    if (m_mainWidget)
        m_mainWidget->cancelAllStuff();
    event->accept();
}

#include "moc_TrelMainWindow.cpp"
