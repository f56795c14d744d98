// A printer added on the Settings page through the printer dialog's Connect, against
// an FTP printer on 127.0.0.1: it keeps its manufacturers and profiles, and the
// chosen indication, manufacturer and profile, across a restart of the window and a
// language switch, and a Slice runs with them.

#include "TrelScriptedDialogs.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "TrelTestModels.h"

#include "../network/TrelFtpTestServers.h"

#include "modelio/TrelSceneInfoManager.h"
#include "network/TrelPrinterFtp.h"
#include "network/ui/TrelPrinterNet.h"
#include "network/ui/TrelPrinterNetForm.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelModelInstanceManager.h"
#include "settings/TrelPrintSetting.h"
#include "shell/TrelMainWindow.h"
#include "slice/TrelSliceWoker.h"
#include "workflow/RightTools.h"
#include "workflow/TrelMainWidget.h"

#include <QAbstractButton>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

#include <memory>

namespace {

const QString kSerial = QStringLiteral("SN20240001");

// What the page has chosen for its print target.
struct Target
{
    QString sn;
    QString indication;
    QString manufacturer;
    QString profile;
    bool operator==(const Target &other) const
    {
        return sn == other.sn && indication == other.indication
               && manufacturer == other.manufacturer && profile == other.profile;
    }
};

Target targetOf(const TrelPrintSetting &page)
{
    return {page.m_PrinterSN, page.m_ModelTypeName, page.m_Manufacturer, page.m_ProfileName};
}

char *toString(const Target &t)
{
    const QStringList parts{t.sn, t.indication, t.manufacturer, t.profile};
    return qstrdup(parts.join(QStringLiteral(" | ")).toUtf8().constData());
}

// A click on a row of one of the page's tile lists, as the mouse gives it.
void clickRow(TrelPrintSetting *page, const char *list, int row)
{
    auto *widget = page->findChild<QListWidget *>(QLatin1String(list));
    QVERIFY(widget && row < widget->count());
    widget->setCurrentRow(row);
    emit widget->itemClicked(widget->item(row));
}

} // namespace

class tst_AddedPrinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void addedPrinterKeepsItsProfiles();

private:
    void startWindow();
    // The page offers the added printer with the target chosen, and the right-hand
    // panel has its profile.
    void expectTarget(const Target &target);

    std::unique_ptr<TrelMainWindow> m_window;
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
};

void tst_AddedPrinter::initTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("VERSION:2.5.1.9"));
    TrelPrinterTypeMgr::createAtStartUp();
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    QSettings().clear();
    // A first start: no user printer file yet.
    QFile::remove(TrelPrinterFile::userPrinterFilePath());
    Singleton<TrelPrinterPropertyManager>::resetForTest();
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
}

void tst_AddedPrinter::cleanup()
{
    m_window.reset();
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    Singleton<TrelSceneInfoManager>::resetForTest();
}

void tst_AddedPrinter::startWindow()
{
    m_window.reset();
    // A new start reads the printer files afresh.
    Singleton<TrelPrinterPropertyManager>::resetForTest();
    m_window = std::make_unique<TrelMainWindow>();
    m_window->setWindowFlags(Qt::FramelessWindowHint);
    m_window->setMinimumSize(1024, 768);
    m_window->init();
    m_window->setExecuteFlag(1);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_AddedPrinter::expectTarget(const Target &target)
{
    TrelPrintSetting *page = m_window->mainWidget()->settingsPage();
    QCOMPARE(targetOf(*page), target);
    QCOMPARE(page->m_PrinterAlias, QStringLiteral("LabKova"));
    QVERIFY(!page->getAllProfiles().isEmpty());
    QVERIFY(!page->getAllCompanys().isEmpty());
    QCOMPARE(m_window->mainWidget()->rightPanel()->currentProfile().name, target.profile);
    QVERIFY(m_window->mainWidget()->rightPanel()->currentProfile().slice.thickness > 0.001);
    // The Settings page leads on.
    QVERIFY(m_window->mainWidget()->printerSettingNextButton()->isEnabled());
}

void tst_AddedPrinter::addedPrinterKeepsItsProfiles()
{
    TrelTest::PyFtpServer::Options options;
    options.banner = QStringLiteral("KOVA_") + kSerial + QStringLiteral("_LabKova");
    TrelTest::PyFtpServer printer(options);
    QVERIFY(printer.start());
    {
        QSettings settings;
        settings.setValue(QLatin1String(TrelPrinterFtpKey::Port), printer.port());
        settings.setValue(QLatin1String(TrelPrinterFtpKey::Password), options.password);
    }
    startWindow();
    TrelPrintSetting *page = m_window->mainWidget()->settingsPage();
    auto *types = page->findChild<QListWidget *>(QStringLiteral("listWidget_printer_type"));
    for (int row = 0; row < types->count(); ++row) {
        if (types->item(row)->toolTip() == QLatin1String("KOVA"))
            clickRow(page, "listWidget_printer_type", row);
    }
    QCOMPARE(page->m_PrinterType, QStringLiteral("KOVA"));

    // Settings, KOVA, the printer list's "+", the address, Connect.
    page->on_pushButton_editmachine_clicked();
    TrelPrinterNet *dialog = page->printerDialog();
    QVERIFY(dialog->isVisible());
    dialog->form()->le_ftpMachinesIP->setText(QStringLiteral("127.0.0.1"));
    QTest::mouseClick(dialog->form()->btn_NewFtpMachine, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isExchangeRunning(); }, 15000));
    QCOMPARE(dialog->form()->lb_ConnectStatus->text(),
             QStringLiteral("Printer added successfully."));
    QCOMPARE(dialog->form()->le_MachineName->text(), QStringLiteral("LabKova"));
    QCOMPARE(dialog->form()->le_sn->text(), kSerial);
    dialog->hide();

    // The page offers the new printer at once, with the built-in profiles of its type.
    QCOMPARE(page->m_PrinterSN, kSerial);
    QCOMPARE(page->m_Manufacturer, QStringLiteral("Trel"));
    QVERIFY(!page->getAllProfiles().isEmpty());

    // The file holds what the next start needs: the printer with its manufacturer and
    // profiles, read by the readers of every printer.
    QDomDocument file;
    {
        QFile user(TrelPrinterFile::userPrinterFilePath());
        QVERIFY(user.open(QIODevice::ReadOnly));
        QVERIFY(file.setContent(&user));
    }
    QDomElement stored;
    for (QDomElement device = file.documentElement().firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        for (QDomElement entry = device.firstChildElement(); !entry.isNull();
             entry = entry.nextSiblingElement()) {
            if (entry.attribute(QStringLiteral("sn")) == kSerial)
                stored = entry;
        }
    }
    QCOMPARE(stored.attribute(QStringLiteral("alias")), QStringLiteral("LabKova"));
    QCOMPARE(stored.parentNode().toElement().attribute(QStringLiteral("type")),
             QStringLiteral("KOVA"));
    QCOMPARE(stored.firstChildElement().attribute(QStringLiteral("name")), QStringLiteral("Trel"));
    QVERIFY(!stored.firstChildElement()
                 .firstChildElement(QStringLiteral("Profiles"))
                 .firstChildElement(QStringLiteral("Profile"))
                 .isNull());

    // Another indication and a profile other than the first: the choice must survive too.
    clickRow(page, "listWidget_model_type", 1);
    const int profiles = int(page->getAllProfiles().size());
    QVERIFY(profiles >= 1);
    clickRow(page, "listWidget_profile", profiles - 1);
    const Target chosen = targetOf(*page);
    QCOMPARE(chosen.sn, kSerial);
    QVERIFY(!chosen.indication.isEmpty());
    QCOMPARE(chosen.profile, page->getAllProfiles().constLast().name);
    expectTarget(chosen);

    // A restart over the same settings and printer file.
    startWindow();
    expectTarget(chosen);

    // A language switch.
    m_window->switchLanguage(QStringLiteral("ALL"), QStringLiteral("german"));
    expectTarget(chosen);

    // And a Slice runs with the printer's profile.
    TrelMainWidget *centre = m_window->mainWidget();
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = TrelTestModels::cylinder();
    centre->getModelInstanceManager()->addInstanceEntryListWithoutLocation({entry});
    TrelTest::QueuedSpy sliced(centre->jobs().sliceWorker(), &TrelSliceWoker::sliceWorkFinished);
    TrelTest::QueuedSpy failed(centre->jobs().sliceWorker(), &TrelSliceWoker::sliceWorkFailed);
    auto *slice = centre->findChild<QAbstractButton *>(QStringLiteral("SliceBtn"));
    QVERIFY(slice);
    slice->click();
    QVERIFY(TrelTest::caught(sliced, 120000) || !failed.isEmpty());
    QCOMPARE(failed.count(), 0);
    for (const TrelMessageRequest &message : std::as_const(m_dialogs->messages))
        QVERIFY2(!message.text.contains(QLatin1String("select a profile"))
                     && !message.text.contains(QLatin1String("cannot be offered")),
                 qPrintable(message.text));
    m_window->switchLanguage(QStringLiteral("ALL"), QStringLiteral("english"));
}

TREL_TEST_WIDGETS_MAIN(tst_AddedPrinter)
#include "tst_addedprinter_gl.moc"
