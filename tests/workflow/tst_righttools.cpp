/*
 * Tests a RightTools panel from outside: each test builds one through makePanel, then reads its
 * form, raises its signals or follows its download. The panel hangs on a plain host widget that
 * init makes and cleanup drops. Settings, the user's printer file and the printer store outlive a
 * single test, so the tests that change the storage address or overwrite the user file have those
 * put back or cleared afterwards. An address for the download has to be in the settings before
 * makePanel is called, because building the panel starts the fetch.
 */
#include "TrelLoopbackHttpServer.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include "network/ui/TrelMachineComboBox.h"
#include "printer/TrelDownloadTool.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/Singleton.h"
#include "scene/TrelConstants.h"
#include "settings/TrelCompanyEditForm.h"
#include "settings/TrelProfileEditForm.h"
#include "settings/TrelProfileEditFormUi.h"
#include "workflow/RightTools.h"
#include "workflow/RightToolsForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The right-hand panel's form and set-up, its button setters, its resizing and
// texts, and the printer file it fetches when it is built.
class tst_RightTools : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void onlyTheModelListIsShown();
    void headerTexts();
    void buttonSetters_data();
    void buttonSetters();
    void sendStaysOffForTheVirtualPrinter_data();
    void sendStaysOffForTheVirtualPrinter();
    void sizeChanged_data();
    void sizeChanged();
    void grabIsNotBlank();
    void profileEditorOpensOnTheSelection();
    void companyEditorOpensOnTheSelection();

    void printerFileDownload();
    void failedDownloadKeepsTheEarlierFile_data();
    void failedDownloadKeepsTheEarlierFile();

private:
    std::unique_ptr<RightTools> makePanel();
    // The web path doubles as the local path below the settings directory. The two are joined
    // without adding a separator, so one of them has to bring it.
    static QString downloadedFile()
    {
        return TrelPrinterFile::settingsDirectory()
               + QLatin1String(Trel::WebPath::PrinterConfigFile);
    }
    // The version of the user's printer file, which a merge of the download raises.
    static QString userFileVersion()
    {
        QDomDocument doc;
        // An unreadable file gives a null string instead of a failure, so a before-and-after
        // comparison also works when there is no user file yet.
        if (!TrelPrinterFile::readDocument(TrelPrinterFile::userPrinterFilePath(), doc))
            return QString();
        return doc.documentElement().attribute(QStringLiteral("version"));
    }
    static QByteArray printerFile();

    // Handed to the constructor of each panel. A panel is local to its test and therefore gone
    // before cleanup drops this widget.
    std::unique_ptr<QWidget> m_view;
};

// A complete file with one device, printer, manufacturer and profile. The number 9000 stands in it
// twice, on the root and on the profile: the download test expects the root's value in the user
// file, and the failure test replaces both to get a file that differs from what the server sends.
QByteArray tst_RightTools::printerFile()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Devices version=\"9000\">\n"
           "    <Device type=\"KOVA\" width=\"3840\" height=\"2400\" z=\"180\" pixel_size=\"50\">\n"
           "        <Printer ip=\"\" sn=\"loopback-kova\" alias=\"Loopback\">\n"
           "            <Company name=\"Loopback Lab\" ModelType=\"Splint\">\n"
           "                <Profiles>\n"
           "                    <Profile name=\"Loopback Stone\" Material=\"Stone\" "
           "ModelType=\"Splint\" version=\"9000\">\n"
           "                        <Slice thickness=\"0.050\" exposure=\"2000\"/>\n"
           "                    </Profile>\n"
           "                </Profiles>\n"
           "            </Company>\n"
           "        </Printer>\n"
           "    </Device>\n"
           "</Devices>\n";
}

// Qt Test runs this before each test and each data row. Settings persist between runs, so an
// address left by an aborted run has to be removed before a panel is built.
void tst_RightTools::init()
{
    QSettings().remove(QLatin1String(Trel::SettingsKey::PrinterStorageAddress));
    m_view = std::make_unique<QWidget>();
    m_view->resize(1200, 900);
}

// Runs after a failed check as well, so a loopback address set by a test that returned early does
// not reach the next panel.
void tst_RightTools::cleanup()
{
    m_view.reset();
    QSettings().remove(QLatin1String(Trel::SettingsKey::PrinterStorageAddress));
}

// Construction and init belong together; the tests look at the panel after both. Whatever the
// panel reads while it is built, the storage address above all, must be set before this call. The
// caller owns the result.
std::unique_ptr<RightTools> tst_RightTools::makePanel()
{
    auto panel = std::make_unique<RightTools>(m_view.get());
    panel->init();
    return panel;
}

void tst_RightTools::onlyTheModelListIsShown()
{
    auto panel = makePanel();
    m_view->show();
    // Object names from the form, looked up with findChild; a renamed widget fails with its name
    // as the message.
    const QStringList hidden{"comboBox_company",
                             "comboBox_deviceType",
                             "comboBox_printers",
                             "comboBox_profile",
                             "pushButton_company_edit",
                             "pushButton_editmachine",
                             "pushButton_printers",
                             "pushButton_profiles",
                             "pushButton_profile_edit",
                             "pushButton_return",
                             "pushButton_saveSlice",
                             "pushButton_send_slice",
                             "pushButton_slice",
                             "label",
                             "label_2",
                             "label_3",
                             "label_Printers",
                             "label_rlt",
                             "widget_printers",
                             "widget_profiles"};
    for (const QString &name : hidden) {
        auto *widget = panel->findChild<QWidget *>(name);
        QVERIFY2(widget, qPrintable(name));
        // isVisibleTo asks whether the widget would show if the panel did, so a widget inside a
        // hidden container counts as hidden even when its own flag is not set.
        QVERIFY2(!widget->isVisibleTo(panel.get()), qPrintable(name));
    }
    for (const char *name : {"modellist", "widget_modelList", "listWidget", "scrollArea"}) {
        auto *widget = panel->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(widget && widget->isVisibleTo(panel.get()), name);
    }
    // The list is shown without its header button, unlike the widgets checked in the loop above.
    QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("pushButton_modellist"))
                 ->isVisibleTo(panel.get()));
    // The cast gives null for a plain QComboBox, so this holds the form to the special class for
    // the printer list.
    QVERIFY(qobject_cast<TrelMachineComboBox *>(panel->form()->comboBox_printers));
    QCOMPARE(panel->form()->listWidget->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(panel->currentLoadedFileMode(), 3);
    QVERIFY(!panel->getUpdatPrinterInfoFinished());
    // 180 x 200, widened to the form's least width.
    QCOMPARE(panel->size(), QSize(270, 200));
    // The fold-out icon of the printer and profile headers, the model list's without.
    QVERIFY(!panel->form()->pushButton_printers->icon().isNull());
    QVERIFY(!panel->form()->pushButton_profiles->icon().isNull());
    // A pixmap loaded from a path that does not resolve is null and raises no error, so images
    // missing from the resources would go unnoticed without these two checks.
    QVERIFY(!QPixmap(QStringLiteral(":/image/noshowadvance.png")).isNull());
    QCOMPARE(QPixmap(QStringLiteral(":/image/down.png")).size(), QSize(20, 20));
}

void tst_RightTools::headerTexts()
{
    auto panel = makePanel();
    Ui_RightTools *ui = panel->form();
    // Counts the blanks that pad a header after its word. The result is -1 when the text starts
    // differently or when anything but blanks follows, so a wrong word cannot pass as a wrong
    // width.
    const auto blanks = [](const QString &text, const QString &word) {
        return text.startsWith(word)
                       && text.mid(word.size()).count(QLatin1Char(' ')) == text.size() - word.size()
                   ? int(text.size() - word.size())
                   : -1;
    };
    QCOMPARE(blanks(ui->pushButton_modellist->text(), " Model List"), 27);
    QCOMPARE(blanks(ui->pushButton_printers->text(), " Printers"), 30);
    QCOMPARE(blanks(ui->pushButton_profiles->text(), " Profiles"), 30);

    // Only the whole application's language change reaches the form.
    for (const char *scope : {"all", "Position", "OneQuickPrint", ""}) {
        // The lengths are those from the start: " Printers" has 9 characters and 30 blanks, which
        // makes 39, and " Model List" has 11 and 27, which makes 38. The lower-case "all" is among
        // the scopes that must change nothing, so letter case counts.
        panel->retranslateUi(QLatin1String(scope), QStringLiteral("german"));
        QCOMPARE(ui->pushButton_printers->text().size(), 39);
        QCOMPARE(ui->pushButton_profiles->text().size(), 39);
        QCOMPARE(ui->pushButton_modellist->text().size(), 38);
    }
    // The upper-case scope sets the texts anew, and each header grows by 12 characters: 39 becomes
    // 51 and 38 becomes 50.
    panel->retranslateUi(QStringLiteral("ALL"), QStringLiteral("english"));
    QCOMPARE(ui->pushButton_printers->text().size(), 51);
    QCOMPARE(ui->pushButton_profiles->text().size(), 51);
    QCOMPARE(ui->pushButton_modellist->text().size(), 50);
    QCOMPARE(ui->modellist->text().size(), 50);
    QCOMPARE(ui->pushButton_send_slice->text(), QStringLiteral("Send"));
}

void tst_RightTools::buttonSetters_data()
{
    // The signal is kept as a name and invoked through the meta-object. The visibility column
    // picks the flag to read: shown or hidden when true, enabled or disabled when false. Save and
    // return have a row for each.
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("visibility");
    QTest::newRow("slicing") << QByteArray("slicingBtnEnabled") << "pushButton_slice" << false;
    QTest::newRow("save") << QByteArray("saveSliceBtnEnabled") << "pushButton_saveSlice" << false;
    QTest::newRow("return") << QByteArray("returnBtnEnabled") << "pushButton_return" << false;
    QTest::newRow("save shown") << QByteArray("saveSliceBtnVisible") << "pushButton_saveSlice"
                                << true;
    QTest::newRow("return shown") << QByteArray("returnBtnVisible") << "pushButton_return" << true;
    QTest::newRow("result shown") << QByteArray("sliceRLTVisible") << "label_rlt" << true;
}

void tst_RightTools::buttonSetters()
{
    QFETCH(QByteArray, signal);
    QFETCH(QString, widget);
    QFETCH(bool, visibility);
    auto panel = makePanel();
    auto *target = panel->findChild<QWidget *>(widget);
    QVERIFY(target);
    // Whatever state the widget starts in, this order takes it through a change to off and a
    // change to on, so a setter that does nothing fails.
    for (bool on : {true, false, true}) {
        // invokeMethod returns false when no method has this name and a bool argument, so a
        // renamed signal fails here and not in the comparison.
        QVERIFY(QMetaObject::invokeMethod(panel.get(), signal.constData(), Q_ARG(bool, on)));
        // The buttons sit in the hidden profile area: their own flag is what changes.
        QCOMPARE(visibility ? !target->isHidden() : target->isEnabled(), on);
    }
}

// The rule is an exact match on the printer's text: another letter case or a trailing blank
// already lets the button be enabled. A false argument turns it off for an ordinary printer too.
void tst_RightTools::sendStaysOffForTheVirtualPrinter_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<bool>("argument");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("virtual printer") << "Virtual Printer" << true << false;
    QTest::newRow("other letter case") << "virtual printer" << true << true;
    QTest::newRow("trailing blank") << "Virtual Printer " << true << true;
    QTest::newRow("network printer") << "Lab2" << true << true;
    // A null string tells the test to add no item, which leaves the current text to an empty box.
    QTest::newRow("no printer") << QString() << true << true;
    QTest::newRow("disabled") << "Lab2" << false << false;
}

void tst_RightTools::sendStaysOffForTheVirtualPrinter()
{
    QFETCH(QString, printer);
    QFETCH(bool, argument);
    QFETCH(bool, enabled);
    auto panel = makePanel();
    QComboBox *box = panel->form()->comboBox_printers;
    // The first item added to an empty combo box becomes its current one, so no selection step is
    // needed.
    if (!printer.isNull())
        box->addItem(printer, QStringLiteral("REVID_SN1_x"));
    // Starts from the opposite of the expected state, so the signal has to do the work. For
    // "Virtual Printer" the button begins enabled and must be switched off although the argument
    // is true.
    panel->form()->pushButton_send_slice->setEnabled(!enabled);
    emit panel->sendSliceBtnEnabled(argument);
    QCOMPARE(panel->form()->pushButton_send_slice->isEnabled(), enabled);
}

// The rows stand on both sides of the step: up to 946 the scroll area takes the window's height,
// from 947 on it is 100 higher.
void tst_RightTools::sizeChanged_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("areaHeight");
    QTest::newRow("946 keeps the height") << 946 << 946;
    QTest::newRow("947 adds 100") << 947 << 1047;
    QTest::newRow("small window") << 600 << 600;
    QTest::newRow("tall window") << 1400 << 1500;
}

void tst_RightTools::sizeChanged()
{
    QFETCH(int, height);
    QFETCH(int, areaHeight);
    auto panel = makePanel();
    // A position away from the origin shows whether the resize keeps it.
    panel->move(900, 80);
    const int width = panel->width();
    panel->onMainWidgetSizeChanged(height);
    // The panel is 50 lower than the window while the scroll area follows its own rule. For 947
    // the panel becomes 897 high and the area inside it 1047.
    QCOMPARE(panel->geometry(), QRect(900, 80, width, height - 50));
    QCOMPARE(panel->form()->scrollArea->geometry(), QRect(0, 0, width, areaHeight));
}

void tst_RightTools::grabIsNotBlank()
{
    auto panel = makePanel();
    panel->resize(280, 450);
    m_view->show();
    const QImage image = panel->grab().toImage();
    QVERIFY(!image.isNull());
    QSet<QRgb> colours;
    // Every third pixel in both directions is enough to tell painted content from a plain fill; an
    // area filled with one colour would leave a single entry in the set.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 2, "the panel paints its header and list");
}

void tst_RightTools::profileEditorOpensOnTheSelection()
{
    auto panel = makePanel();
    TrelProfileEditForm *editor = panel->profileEditor();
    QVERIFY(editor);
    // The editor is a window of its own, not a child inside the panel, and exists hidden before
    // the first click.
    QVERIFY(!editor->parentWidget());
    QVERIFY(editor->isHidden());
    const TrelPrinterProperty printer
        = Singleton<TrelPrinterPropertyManager>::getInstance()
              ->getFirstPrinterPropertyFromDefaultMemory(QStringLiteral("KOVA"));
    const QString profile = QStringLiteral("Panel Stone");
    panel->form()->comboBox_deviceType->addItem(QStringLiteral("KOVA"));
    // The item's data carries the serial number between its two underscores; the editor is
    // expected to receive just that middle part, not the visible text "Virtual Printer".
    const QString entry = QStringLiteral("REVID_%1_x").arg(printer.sn);
    panel->form()->comboBox_printers->addItem(QStringLiteral("Virtual Printer"), entry);
    panel->form()->comboBox_company->addItem(QStringLiteral("Trel"));
    panel->form()->comboBox_profile->addItem(profile);
    // The button stays hidden; its click opens the editor on the panel's choice.
    emit panel->form()->pushButton_profile_edit->clicked();
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->m_printerType, QStringLiteral("KOVA"));
    QCOMPARE(editor->m_printerSn, printer.sn);
    QCOMPARE(editor->m_company, QStringLiteral("Trel"));
    QCOMPARE(editor->m_profileName, profile);
    // The panel's store holds no such profile: the list is empty and nothing is shown.
    QVERIFY(editor->m_profileList.isEmpty());
    QVERIFY(editor->curProfile.name.isEmpty());
    // The test raises the signal itself. A count of one shows that the reaction to it did not
    // raise it a second time.
    QSignalSpy finished(editor, &TrelProfileEditForm::editProfileFinished);
    emit editor->editProfileFinished(profile);
    QCOMPARE(finished.size(), 1);
    QTest::mouseClick(editor->form()->btn_close, Qt::LeftButton);
    QVERIFY(!editor->isVisible());
}

void tst_RightTools::companyEditorOpensOnTheSelection()
{
    // A user printer with one manufacturer, in a store that has read it.
    const QString userPath = TrelPrinterFile::userPrinterFilePath();
    // The content is kept in memory so the guard below can write it back.
    QFile file(userPath);
    const QByteArray original = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Devices sign=\"1\" version=\"9\">"
               "<Device type=\"KOVA\" width=\"3840\" height=\"2400\" z=\"180\" "
               "pixel_size=\"50\"><Printer ip=\"10.0.0.9\" sn=\"panel-kova\" alias=\"Lab\">"
               "<Company name=\"Trel\" ModelType=\"Splint\"/></Printer></Device></Devices>\n");
    file.close();
    // The store must be dropped after the file is written: the next getInstance then starts from
    // the new printer and not from what was read earlier.
    Singleton<TrelPrinterPropertyManager>::resetForTest();
    // Runs on each way out, including a failed check. It is declared before the panel, so the
    // panel is already destroyed when the store is reset.
    const auto restore = qScopeGuard([&] {
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(original);
        file.close();
        Singleton<TrelPrinterPropertyManager>::resetForTest();
    });
    TrelPrinterPropertyManager *store = Singleton<TrelPrinterPropertyManager>::getInstance();

    auto panel = makePanel();
    TrelCompanyEditForm *editor = panel->companyEditor();
    QVERIFY(editor);
    QVERIFY(!editor->parentWidget());
    QVERIFY(editor->isHidden());
    panel->form()->comboBox_deviceType->addItem(QStringLiteral("KOVA"));
    panel->form()->comboBox_printers->addItem(QStringLiteral("Lab"),
                                              QStringLiteral("REVID_panel-kova_x"));
    panel->form()->comboBox_company->addItem(QStringLiteral("Trel"));
    // The button stays hidden; its click opens the dialog on the panel's choice.
    emit panel->form()->pushButton_company_edit->clicked();
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->m_printerType, QStringLiteral("KOVA"));
    QCOMPARE(editor->m_sn, QStringLiteral("panel-kova"));
    QCOMPARE(editor->m_company, QStringLiteral("Trel"));
    QListWidget *list = editor->form()->listWidget_companys;
    // Checked before use, since a list without a selection returns null.
    QVERIFY(list->currentItem());
    QCOMPARE(list->currentItem()->text(), QStringLiteral("Trel"));

    // The second click meets the name the first one created, so it gets a suffix: "New
    // Manufacturer", then "New Manufacturer_1".
    emit editor->form()->btn_new->clicked();
    emit editor->form()->btn_new->clicked();
    // The store reads the user's printers again first, so the names compared are not merely those
    // the dialog holds.
    store->ReadUserPrinters();
    QStringList names;
    for (const Company &company : store
                                      ->getPrinterPropertyFromUserMemory(
                                          QStringLiteral("KOVA"), QStringLiteral("panel-kova"))
                                      .companies)
        names << company.name;
    QCOMPARE(names, QStringList({"Trel", "New Manufacturer", "New Manufacturer_1"}));
    QCOMPARE(list->currentItem()->text(), QStringLiteral("New Manufacturer_1"));
    QTest::mouseClick(editor->form()->btn_close, Qt::LeftButton);
    QVERIFY(!editor->isVisible());
}

void tst_RightTools::printerFileDownload()
{
    TrelLoopbackHttpServer server;
    QVERIFY(server.isListening());
    server.route(QLatin1String(Trel::WebPath::PrinterConfigFile), HttpReply::ok(printerFile()));
    // Must come before makePanel, which starts the download from this address.
    QSettings().setValue(QLatin1String(Trel::SettingsKey::PrinterStorageAddress),
                         server.url(QString()));
    // With the old copy gone, the comparison below can be met by this download alone.
    QFile::remove(downloadedFile());

    auto panel = makePanel();
    // A spy misses signals raised before it is attached, so nothing that runs the event loop may
    // come between makePanel and this line.
    QSignalSpy finished(panel->downloadTool(), &TrelDownloadTool::sigDownloadFinished);
    QVERIFY(finished.wait(10000));
    // Compares the whole list: one request for the one path, with no retry and nothing else
    // fetched.
    QCOMPARE(server.requests, QStringList{QLatin1String(Trel::WebPath::PrinterConfigFile)});
    QCOMPARE(TrelTest::readAll(downloadedFile()), printerFile());
    // Read without a further wait, so the merge into the user file has to be done when the finish
    // signal has been seen.
    QCOMPARE(userFileVersion(), QStringLiteral("9000"));

    // The merged manufacturer and its profile are the store's now.
    auto *store = Singleton<TrelPrinterPropertyManager>::getInstance();
    store->ReadUserPrinters();
    const TrelPrinterProperty kova
        = store->getFirstPrinterPropertyFromUserMemory(QStringLiteral("KOVA"));
    QStringList companies;
    for (const Company &company : kova.companies)
        companies << company.name;
    // Looks for the one name instead of comparing lists, because the user's printer may have other
    // manufacturers.
    QVERIFY2(companies.contains(QStringLiteral("Loopback Lab")), qPrintable(companies.join(',')));
}

// The kinds select a branch in the test: 0 leaves the server without a route, 1 sends fewer bytes
// than announced, 2 has no server any more.
void tst_RightTools::failedDownloadKeepsTheEarlierFile_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("not found") << 0;
    QTest::newRow("cut-off body") << 1;
    QTest::newRow("stopped server") << 2;
}

void tst_RightTools::failedDownloadKeepsTheEarlierFile()
{
    QFETCH(int, kind);
    // The same document with 8000 in both places, so keeping it can be told from having stored the
    // served one.
    const QByteArray earlier = QByteArray(printerFile()).replace("9000", "8000");
    TrelTest::writeFile(downloadedFile(), earlier);
    const QString versionBefore = userFileVersion();

    auto server = std::make_unique<TrelLoopbackHttpServer>();
    // Taken while the server exists, because kind 2 destroys it and still needs its address.
    const QString address = server->url(QString());
    if (kind == 1) {
        HttpReply cut = HttpReply::ok(printerFile());
        // The header promises 200 bytes more than the body has, so the transfer ends short.
        cut.announcedLength = cut.body.size() + 200;
        server->route(QLatin1String(Trel::WebPath::PrinterConfigFile), cut);
    } else if (kind == 2) {
        server.reset();
    }
    QSettings().setValue(QLatin1String(Trel::SettingsKey::PrinterStorageAddress), address);

    auto panel = makePanel();
    QSignalSpy finished(panel->downloadTool(), &TrelDownloadTool::sigDownloadFinished);
    // Success must not be signalled here, so there is no signal to wait for; the check runs the
    // event loop until the tool has stopped, for at most 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->downloadTool()->isRunning(), 10000);
    QVERIFY(finished.isEmpty());
    QVERIFY(!panel->downloadTool()->errorString().isEmpty());
    // Byte for byte the earlier file: neither a partial body nor an error page may replace it, and
    // nothing may be merged into the user file.
    QCOMPARE(TrelTest::readAll(downloadedFile()), earlier);
    QCOMPARE(userFileVersion(), versionBefore);
}

// The class is declared in a source file, so its generated meta-object code has to be included
// below for Q_OBJECT to link.
TREL_TEST_WIDGETS_MAIN(tst_RightTools)
#include "tst_righttools.moc"
