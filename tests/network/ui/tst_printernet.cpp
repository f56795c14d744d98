// The printer settings dialog's modes, address field, link icon, texts and drag.

#include "network/ui/TrelPrinterNet.h"
#include "network/ui/TrelPrinterNetForm.h"

#include "TrelTestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// Visibility and enabled state of every widget of the form, by object name.
QMap<QString, QPair<bool, bool>> stateOf(QWidget *dialog)
{
    // Only direct children are taken, so the inner parts of a list or combo box stay out of the
    // comparison. The map is keyed by object name: two children with the same name, or with none,
    // would share one entry and the later one would win.
    QMap<QString, QPair<bool, bool>> state;
    // isVisibleTo() tells whether the widget would show if the dialog did, so this also works on a
    // dialog that was never shown, where isVisible() is false throughout.
    for (QWidget *w : dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        state.insert(w->objectName(), {w->isVisibleTo(dialog), w->isEnabled()});
    return state;
}

// Samples every third pixel across and down and stops at the first one that differs from the
// top-left pixel; at 730 by 625 that is at most 244 by 209 samples. Detail between the samples
// goes unnoticed. The image must not be empty, because pixel (0, 0) is read first.
bool isBlank(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

} // namespace

// Each test builds its own dialog, so none relies on what another left behind. Qt Test pairs a
// slot with the one of the same name ending in _data and runs it once per row of that table.
class tst_PrinterNet : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void virtualPrinterDisablesFileButtonsOnly();
    void emptyStatusClearsThePrinter();
    void printerModeShowsTheFileLists();
    void addressValidator_data();
    void addressValidator();
    void linkIcon_data();
    void linkIcon();
    void isPrinterConnectedIsAlwaysFalse();
    void closeClearsAndHides();
    void dragMovesWithTheLeftButtonOnly();
    void modesAreDrawn_data();
    void modesAreDrawn();
    void networkTextIsPlain();
    void searchRequest();
    void opensOverTheActiveWindow();
};

void tst_PrinterNet::construction()
{
    TrelPrinterNet dialog;
    Ui_TrelPrinterNetEditForm *ui = dialog.form();
    QCOMPARE(dialog.objectName(), QStringLiteral("TrelPrinterNetEditForm"));
    QCOMPARE(dialog.size(), QSize(730, 625));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Printer Settings"));
    for (QWidget *hidden : std::initializer_list<QWidget *>{
             ui->Unprinted_text, ui->Printed_text, ui->btn_DeleteSelectedMachine,
             ui->btn_NewPrinter, ui->listWidget_machines, ui->btn_RefreshFtpList})
        QVERIFY2(!hidden->isVisibleTo(&dialog), qPrintable(hidden->objectName()));
    QVERIFY(ui->fileList->isHeaderHidden() && ui->Unprinted->isHeaderHidden()
            && ui->Printed->isHeaderHidden());
    QCOMPARE(ui->btn_NewFtpMachine->text(), QStringLiteral("Connect"));
    QCOMPARE(ui->btn_RefreshFtpFileList->text(), QStringLiteral("Refresh Slice List"));
    QCOMPARE(ui->comboBox_MachineType->itemText(1), QStringLiteral("CREST_2_PLUS"));
}

void tst_PrinterNet::virtualPrinterDisablesFileButtonsOnly()
{
    TrelPrinterNet dialog;
    Ui_TrelPrinterNetEditForm *ui = dialog.form();
    dialog.SetUIStatus(QStringLiteral("Lab"));
    // This row is there to be lost: without it the count of 0 below would hold even if the mode
    // change left the list alone.
    new QTreeWidgetItem(ui->fileList, QStringList{QStringLiteral("a.tslr")});
    auto before = stateOf(&dialog);
    dialog.SetUIStatus(QStringLiteral("Virtual Printer"));
    auto after = stateOf(&dialog);
    QCOMPARE(ui->fileList->topLevelItemCount(), 0);
    for (const char *name :
         {"btn_DeleteSelectedMachine", "btn_RefreshFtpFileList", "btnDelFtpFile"}) {
        QVERIFY(!after.value(QLatin1String(name)).second);
        // The snapshot from printer mode is turned into the expected result by clearing just the
        // enabled flag. The final comparison therefore also fails if one of the three buttons was
        // hidden, or if another direct child changed.
        before[QLatin1String(name)].second = false;
    }
    QCOMPARE(after, before); // nothing else changed
}

void tst_PrinterNet::emptyStatusClearsThePrinter()
{
    TrelPrinterNet dialog;
    Ui_TrelPrinterNetEditForm *ui = dialog.form();
    dialog.SetUIStatus(QStringLiteral("Lab"));
    dialog.setAlias(QStringLiteral("Lab"));
    dialog.setSN(QStringLiteral("A1B2C3"));
    dialog.setIP(QStringLiteral("127.0.0.1"));
    // The three fields are filled beforehand, so the empty texts below are the work of this call
    // and not the state of a fresh dialog.
    dialog.SetUIStatus(QString());
    QCOMPARE(ui->le_MachineName->text(), QString());
    QCOMPARE(ui->le_sn->text(), QString());
    QCOMPARE(ui->le_ftpMachinesIP->text(), QString());
    for (QWidget *hidden : std::initializer_list<QWidget *>{
             ui->fileList, ui->Unprinted, ui->Printed, ui->btn_RefreshFtpFileList,
             ui->btnDelFtpFile, ui->label_wifi_pic, ui->lab_LocalFileName})
        QVERIFY2(!hidden->isVisibleTo(&dialog), qPrintable(hidden->objectName()));
    QVERIFY(ui->btn_NewFtpMachine->isVisibleTo(&dialog) && ui->le_ftpMachinesIP->isEnabled());
    dialog.setIP(QStringLiteral("127.0.0.9"));
    QCOMPARE(ui->le_ftpMachinesIP->text(), QStringLiteral("127.0.0.9"));
}

void tst_PrinterNet::printerModeShowsTheFileLists()
{
    TrelPrinterNet dialog;
    Ui_TrelPrinterNetEditForm *ui = dialog.form();
    // The empty status hides the file list, its two buttons and the link icon, so the next call
    // has to show them again and cannot pass on the state of a new dialog.
    dialog.SetUIStatus(QString());
    dialog.SetUIStatus(QStringLiteral("Lab"));
    for (QWidget *shown : std::initializer_list<QWidget *>{
             ui->label_wifi_pic, ui->lab_LocalFileName, ui->fileList, ui->btn_RefreshFtpFileList,
             ui->btnDelFtpFile, ui->le_MachineName, ui->le_sn, ui->le_ftpMachinesIP,
             ui->btn_NewFtpMachine})
        QVERIFY2(shown->isVisibleTo(&dialog), qPrintable(shown->objectName()));
    QVERIFY(ui->btn_RefreshFtpFileList->isEnabled() && ui->btnDelFtpFile->isEnabled());
    QVERIFY(!ui->Unprinted_text->isVisibleTo(&dialog));
}

void tst_PrinterNet::addressValidator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("leading zeros") << "010.001.000.255" << true;
    QTest::newRow("loopback") << "127.0.0.1" << true;
    QTest::newRow("octet 300") << "192.168.1.300" << false;
    QTest::newRow("letters") << "192.168.a.1" << false;
    QTest::newRow("five octets") << "1.2.3.4.5" << false;
}

void tst_PrinterNet::addressValidator()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    TrelPrinterNet dialog;
    QLineEdit *field = dialog.form()->le_ftpMachinesIP;
    // keyClicks() types into whatever the field already holds, so it has to start empty.
    field->clear();
    QTest::keyClicks(field, text);
    QCOMPARE(field->text() == text && field->hasAcceptableInput(), accepted);
}

void tst_PrinterNet::linkIcon_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("Y") << "Y"
                       << ":/image/wifi_link_yes.png"
                       << "Connected";
    // The status is compared with case: a small "y" gives the same icon and tooltip as "N".
    QTest::newRow("lower-case y") << "y"
                                  << ":/image/wifi_link_no.png"
                                  << "not connected";
    QTest::newRow("N") << "N"
                       << ":/image/wifi_link_no.png"
                       << "not connected";
}

void tst_PrinterNet::linkIcon()
{
    QFETCH(QString, status);
    QFETCH(QString, image);
    QFETCH(QString, tooltip);
    TrelPrinterNet dialog;
    dialog.setPrinterConnectionStatus(status);
    QLabel *icon = dialog.form()->label_wifi_pic;
    QCOMPARE(icon->toolTip(), tooltip);
    QCOMPARE(icon->pixmap().toImage(), QPixmap(image).toImage());
    // Two null images compare equal, so without this check a resource that fails to load would let
    // the comparison above pass.
    QVERIFY(!QPixmap(image).isNull());
}

void tst_PrinterNet::isPrinterConnectedIsAlwaysFalse()
{
    TrelPrinterNet dialog;
    // The icon starts as connected, so the "no" icon checked at the end must have been set by
    // isPrinterConnected() itself.
    dialog.setPrinterConnectionStatus(QStringLiteral("Y"));
    dialog.form()->le_ftpMachinesIP->setText(QStringLiteral(" 127.0.0.1 "));
    QCOMPARE(dialog.isPrinterConnected(QStringLiteral("nobody")), false);
    QCOMPARE(dialog.form()->listWidget_machines->currentItem(), nullptr);
    QCOMPARE(dialog.form()->label_wifi_pic->toolTip(), QStringLiteral("test"));
    QCOMPARE(dialog.form()->label_wifi_pic->pixmap().toImage(),
             QPixmap(QStringLiteral(":/image/wifi_link_no.png")).toImage());
}

void tst_PrinterNet::closeClearsAndHides()
{
    TrelPrinterNet dialog;
    // The dialog is really shown here, because isVisible() would otherwise be false before the
    // click as well.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.setAlias(QStringLiteral("Lab"));
    dialog.setIP(QStringLiteral("127.0.0.1"));
    QTest::mouseClick(dialog.form()->btn_close, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.form()->le_MachineName->text(), QString());
    QCOMPARE(dialog.form()->le_ftpMachinesIP->text(), QString());
}

void tst_PrinterNet::dragMovesWithTheLeftButtonOnly()
{
    TrelPrinterNet dialog;
    dialog.move(100, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();
    const QPoint grip(300, 300); // the background, away from every widget
    auto drag = [&](Qt::MouseButton button) {
        // The events are built by hand and sent straight to the dialog, so the real mouse pointer
        // plays no part. Press and release name the button that changed; the move names none and
        // carries the button in the set of those held down.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(grip),
                          QPointF(dialog.mapToGlobal(grip)), button, button, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &press);
        // The target is fixed in global coordinates before the dialog moves, and the local
        // positions are worked out from it as each event is built. With the dialog at (100, 100)
        // the grip is at (400, 400) and the target at (440, 425), so a left drag ends at (140,
        // 125).
        const QPoint to = dialog.mapToGlobal(grip) + QPoint(40, 25);
        QMouseEvent move(QEvent::MouseMove, QPointF(dialog.mapFromGlobal(to)), QPointF(to),
                         Qt::NoButton, button, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(dialog.mapFromGlobal(to)),
                            QPointF(to), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &release);
    };
    // The right button goes first: it must leave the dialog where it was, so the left drag can be
    // measured from the same start.
    drag(Qt::RightButton);
    QCOMPARE(dialog.pos(), start);
    drag(Qt::LeftButton);
    QCOMPARE(dialog.pos(), start + QPoint(40, 25));
}

void tst_PrinterNet::modesAreDrawn_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("new printer") << "";
    QTest::newRow("printer") << "Lab";
    QTest::newRow("virtual printer") << "Virtual Printer";
}

void tst_PrinterNet::modesAreDrawn()
{
    QFETCH(QString, status);
    TrelPrinterNet dialog;
    dialog.SetUIStatus(status);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage image = dialog.grab().toImage();
    // grab() returns device pixels, so this size holds at a device pixel ratio of 1.
    QCOMPARE(image.size(), QSize(730, 625));
    QVERIFY(!isBlank(image));
    // The title bar is drawn in its own colour on the dialog's background.
    QVERIFY(image.pixelColor(5, 200) != image.pixelColor(365, 30));
}

void tst_PrinterNet::networkTextIsPlain()
{
    TrelPrinterNet dialog;
    // A QLabel left on its default format renders text that looks like markup as rich text. With
    // plain text, a name or message containing tags appears character for character.
    for (QLabel *label :
         {dialog.form()->lb_ConnectStatus, dialog.form()->le_MachineName, dialog.form()->le_sn})
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

void tst_PrinterNet::searchRequest()
{
    TrelPrinterNet dialog;
    QSignalSpy search(&dialog, &TrelPrinterNet::searchPrinters);
    // The slot is called by name through the meta-object, since its button is hidden in a new
    // dialog. Dialog and test share a thread, so the call runs at once and its effects can be
    // checked on the next line.
    QMetaObject::invokeMethod(&dialog, "on_btn_RefreshFtpList_clicked");
    QCOMPARE(search.count(), 1);
    QCOMPARE(dialog.form()->btn_RefreshFtpList->text(), QStringLiteral("Searching..."));
    QVERIFY(!dialog.form()->btn_NewFtpMachine->isEnabled());
    QCOMPARE(dialog.cursor().shape(), Qt::WaitCursor);
}

void tst_PrinterNet::opensOverTheActiveWindow()
{
    QWidget window;
    window.setGeometry(200, 150, 1100, 800);
    window.show();
    window.activateWindow();
    // The window has to be active before the dialog is created and shown, or there would be no
    // active window to open over.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    TrelPrinterNet dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The centres may differ by 4 pixels, horizontal and vertical distance added together: an
    // offset of (2, 1) passes, (3, 2) does not. Frame geometry is used on both sides so that the
    // title bar of the window counts too.
    const QPoint offset = dialog.frameGeometry().center() - window.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1 %2").arg(offset.x()).arg(offset.y())));
    // Dragged away and shown again, it stays where the user put it.
    dialog.hide();
    // Centring belongs to the first show only; a second show that centred again would undo this
    // move.
    dialog.move(10, 20);
    dialog.show();
    QCOMPARE(dialog.pos(), QPoint(10, 20));
}

// The test class is declared in a .cpp file, so the moc output has to be included after it for its
// slots and meta-object to be compiled in.
TREL_TEST_WIDGETS_MAIN(tst_PrinterNet)
#include "tst_printernet.moc"
