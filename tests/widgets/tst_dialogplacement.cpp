#include "TrelTestMain.h"
#include "WidgetsTestSupport.h"

#include "widgets/TrelDialogPlacement.h"
#include "widgets/TrelMessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWidget>

using WidgetsTest::whenBoxShows;

// Every dialog opens centred over the window it belongs to, on top of it.
class tst_DialogPlacement : public QObject
{
    Q_OBJECT
private slots:
    void dialogsOpenOverTheirWindow_data();
    void dialogsOpenOverTheirWindow();
    void parentlessBoxBelongsToTheModalDialog();
};

void tst_DialogPlacement::dialogsOpenOverTheirWindow_data()
{
    QTest::addColumn<bool>("parented");
    QTest::addColumn<bool>("byMessageBox");
    QTest::newRow("a parentless settings dialog") << false << false;
    QTest::newRow("a message box with the window as parent") << true << true;
    QTest::newRow("a parentless message box") << false << true;
}

void tst_DialogPlacement::dialogsOpenOverTheirWindow()
{
    QFETCH(bool, parented);
    QFETCH(bool, byMessageBox);
    QWidget window;
    window.setGeometry(60, 40, 600, 450);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint centre = window.frameGeometry().center();

    if (byMessageBox) {
        QPoint seen;
        bool above = false;
        whenBoxShows([&](TrelMessageBox *box) {
            seen = box->frameGeometry().center();
            above = box->window() == box && box->parentWidget() == &window;
            box->reject();
        });
        TrelMessageRequest request;
        request.parent = parented ? &window : nullptr;
        request.text = QStringLiteral("Over the window");
        request.yesText = QStringLiteral("OK");
        TrelMessageBox::run(request);
        QVERIFY((seen - centre).manhattanLength() <= 4);
        QVERIFY(above);
    } else {
        QDialog dialog;
        dialog.resize(300, 200);
        TrelDialogPlacement::showOver(&dialog, &window);
        QVERIFY((dialog.frameGeometry().center() - centre).manhattanLength() <= 4);
        QVERIFY(dialog.isVisible());
    }
}

void tst_DialogPlacement::parentlessBoxBelongsToTheModalDialog()
{
    // The message after Copy To belongs to the Copy To dialog, not behind it.
    QWidget window;
    window.setGeometry(60, 40, 600, 450);
    window.show();
    QDialog copyTo;
    copyTo.resize(400, 300);
    copyTo.setWindowModality(Qt::ApplicationModal);
    TrelDialogPlacement::showOver(&copyTo, &window);
    QVERIFY(QTest::qWaitForWindowExposed(&copyTo));
    QCOMPARE(QApplication::activeModalWidget(), &copyTo);
    QWidget *parent = nullptr;
    QPoint seen;
    whenBoxShows([&](TrelMessageBox *box) {
        parent = box->parentWidget();
        seen = box->frameGeometry().center();
        box->reject();
    });
    TrelMessageRequest request;
    request.text = QStringLiteral("Copied");
    request.yesText = QStringLiteral("OK");
    TrelMessageBox::run(request);
    QCOMPARE(parent, &copyTo);
    QVERIFY((seen - copyTo.frameGeometry().center()).manhattanLength() <= 4);
}

TREL_TEST_WIDGETS_MAIN(tst_DialogPlacement)
#include "tst_dialogplacement.moc"
