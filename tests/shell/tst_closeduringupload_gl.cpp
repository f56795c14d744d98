// Closing the real window while an upload waits on a printer that drips its
// greeting: the window's close cancels the upload and the teardown ends soon.

#include "../network/TrelFtpTestServers.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include "modelio/TrelSceneInfoManager.h"
#include "network/TrelPrinterFtp.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "shell/TrelMainWindow.h"
#include "workflow/RightTools.h"
#include "workflow/TrelMainWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Far longer than the test may take: only the close can end the upload in time.
constexpr int kPatientStepMs = 60000;
// Ends the drip even if the client never leaves, so the server's side cannot run forever.
constexpr int kDripLimitMs = 30000;

// One byte of a greeting every two seconds, until the client leaves.
void dripGreeting(TrelTest::ScriptedFtpPeer &peer)
{
    // The line is 28 bytes, so at two seconds a byte it would need about 56 seconds. The limit of
    // 30 stops it after roughly 15, and the client never sees a complete greeting.
    const QByteArray greeting = "220 KOVA_SN7 ready, slowly\r\n";
    QTcpSocket *socket = peer.socket();
    QElapsedTimer timer;
    timer.start();
    for (qsizetype i = 0; timer.elapsed() < kDripLimitMs; i = (i + 1) % greeting.size()) {
        socket->write(greeting.constData() + i, 1);
        socket->waitForBytesWritten(100);
        // Forty waits of 50 ms make up the two seconds. The short waits let the socket notice a
        // disconnect quickly, so the function returns soon after the client goes instead of
        // sleeping out the pause. Whatever the client sends meanwhile is read and dropped.
        for (int waited = 0; waited < 2000; waited += 50) {
            socket->waitForReadyRead(50);
            socket->readAll();
            if (socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
    }
}

// The address is the local machine; the port is not part of what is filled in here and comes from
// the settings the test writes.
TrelPrinterProperty closeTestPrinter()
{
    TrelPrinterProperty printer;
    printer.printerType.type = QStringLiteral("CREST 2 PLUS");
    printer.printerType.width = 200;
    printer.printerType.height = 120;
    printer.printerType.z = 50;
    printer.printerType.pixel_size = 100.0f;
    printer.alias = QStringLiteral("Lab");
    printer.sn = QStringLiteral("SN7");
    printer.ip = QStringLiteral("127.0.0.1");
    return printer;
}

} // namespace

class tst_CloseDuringUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void closingTheWindowEndsTheUpload();
};

void tst_CloseDuringUpload::initTestCase()
{
    TrelPrinterTypeMgr::createAtStartUp();
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

// Runs after a failed check too, so the test port and the long timeouts do not stay in the
// settings.
void tst_CloseDuringUpload::cleanup()
{
    Singleton<TrelSceneInfoManager>::resetForTest();
    QSettings().clear();
}

void tst_CloseDuringUpload::closingTheWindowEndsTheUpload()
{
    QSettings().clear();
    TrelScriptedDialogs dialogs;
    // Declared before the window, so if a check fails and the function returns early, the window
    // is destroyed while the server still exists.
    TrelTest::ScriptedFtpServer server(dripGreeting);
    const quint16 port = server.begin();
    QVERIFY(port > 0);
    {
        QSettings settings;
        settings.setValue(QLatin1String(TrelPrinterFtpKey::Port), port);
        settings.setValue(QLatin1String(TrelPrinterFtpKey::Password), QStringLiteral("Secret"));
        // All four timeouts become 60 seconds, so none of them can end the upload within the five
        // seconds allowed below.
        for (const char *key : {TrelPrinterFtpKey::ConnectMs, TrelPrinterFtpKey::CommandMs,
                                TrelPrinterFtpKey::TransferMs, TrelPrinterFtpKey::QuitMs})
            settings.setValue(QLatin1String(key), kPatientStepMs);
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString package = folder.filePath(QStringLiteral("case.tslr"));
    TrelTest::writeFile(package, QByteArray(256 * 1024, 'p'));

    auto window = std::make_unique<TrelMainWindow>();
    window->setWindowFlags(Qt::FramelessWindowHint);
    window->setMinimumSize(1024, 768);
    window->init();
    window->setExecuteFlag(1);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    RightTools *panel = window->mainWidget()->rightPanel();
    QVERIFY(panel);
    panel->onSetCurrentPrinterProperty(closeTestPrinter());
    panel->sendSlice2Printer(QStringLiteral("Lab/127.0.0.1"), package);
    // Keeps the event loop running until the client has reached the server; closing earlier would
    // not test an upload that is waiting on the printer.
    QTRY_VERIFY_WITH_TIMEOUT(server.connected(), 5000);
    // The upload is held in the greeting now.
    QTest::qWait(300);
    // Without this check an upload that had already failed would let the close finish quickly and
    // the test pass for the wrong reason.
    QVERIFY(panel->isExportOrUploadRunning());

    QElapsedTimer clock;
    // The time covers both the close and the destruction of the window. Five seconds is well below
    // the 30 of the drip and the 60 of the timeouts, so staying under it shows that the close
    // ended the upload.
    clock.start();
    QVERIFY(window->close());
    window.reset();
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // Nothing was sent, and the package stays where it was.
    QCOMPARE(QFileInfo(package).size(), qint64(256 * 1024));
    // The store command would carry the package's file name; its absence shows the transfer never
    // began.
    QVERIFY(!server.received().contains("STOR /case.tslr"));
}

TREL_TEST_WIDGETS_MAIN(tst_CloseDuringUpload)
#include "tst_closeduringupload_gl.moc"
