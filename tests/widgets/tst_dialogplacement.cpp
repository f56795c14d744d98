/*
 * Checks where dialogs appear and which widget they belong to, by comparing frame centres with
 * those of the window beneath. Message boxes and file dialogs block their caller, so a timer armed
 * beforehand inspects them while they are open, copies what it sees into locals and rejects them;
 * the assertions run after the call returns. Plain dialogs go through showOver and are examined
 * directly.
 */
#include "TrelTestMain.h"
#include "WidgetsTestSupport.h"

#include "widgets/TrelDialogPlacement.h"
#include "widgets/TrelMessageBox.h"

#include "widgets/TrelWidgetDialogProvider.h"
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QTimer>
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
    void fileDialogsTakeNoPanelsLook_data();
    void fileDialogsTakeNoPanelsLook();
};

// The unparented rows expect the same placement as the parented one: the window has to be found
// without being named in the request.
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
    // The frame includes the title bar and borders, so it is used for both sides of the
    // comparison.
    const QPoint centre = window.frameGeometry().center();

    if (byMessageBox) {
        QPoint seen;
        bool above = false;
        // Capturing by reference works because run() blocks until the box is rejected, while these
        // locals are still alive.
        whenBoxShows([&](TrelMessageBox *box) {
            seen = box->frameGeometry().center();
            // The box has to be a top-level window of its own and still have the test window as
            // its parent, even when the request carried a null parent.
            above = box->window() == box && box->parentWidget() == &window;
            box->reject();
        });
        TrelMessageRequest request;
        request.parent = parented ? &window : nullptr;
        request.text = QStringLiteral("Over the window");
        request.yesText = QStringLiteral("OK");
        TrelMessageBox::run(request);
        // The horizontal and vertical offsets are added: 2 and 2 pass, 3 and 2 do not.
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
    // Set before showing, since Qt applies a change of modality only when the widget is next
    // shown.
    copyTo.setWindowModality(Qt::ApplicationModal);
    TrelDialogPlacement::showOver(&copyTo, &window);
    QVERIFY(QTest::qWaitForWindowExposed(&copyTo));
    QCOMPARE(QApplication::activeModalWidget(), &copyTo);
    QWidget *parent = nullptr;
    QPoint seen;
    // copyTo is already the active modal widget here, but it is no TrelMessageBox, so the cast in
    // whenBoxShows gives null and polling goes on until the box itself is up.
    whenBoxShows([&](TrelMessageBox *box) {
        parent = box->parentWidget();
        seen = box->frameGeometry().center();
        box->reject();
    });
    // The parent is left unset, so the box has to pick copyTo by itself rather than the plain
    // window under it.
    TrelMessageRequest request;
    request.text = QStringLiteral("Copied");
    request.yesText = QStringLiteral("OK");
    TrelMessageBox::run(request);
    QCOMPARE(parent, &copyTo);
    QVERIFY((seen - copyTo.frameGeometry().center()).manhattanLength() <= 4);
}

void tst_DialogPlacement::fileDialogsTakeNoPanelsLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("open") << 0;
    QTest::newRow("save") << 1;
    QTest::newRow("folder") << 2;
}

// A file dialog asked for from a dark panel looks as every other one: none of the panel's
// rules (black text on #1A1A1A, grey labels) reaches it, and it opens over the panel's window.
void tst_DialogPlacement::fileDialogsTakeNoPanelsLook()
{
    QFETCH(int, kind);
    QWidget window;
    window.setGeometry(100, 100, 900, 700);
    window.setStyleSheet(QStringLiteral("QWidget { background-color: #1A1A1A; color: #000000; }"
                                        "QLabel { color: #303030; }"));
    auto *panel = new QWidget(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Start values that would fail the checks below, so the test cannot pass unless the timer
    // really met a dialog.
    QString sheetSeen = QStringLiteral("unset");
    QWidget *parentSeen = &window;
    QPoint centreSeen;
    auto *timer = new QTimer;
    timer->setInterval(5);
    connect(timer, &QTimer::timeout, [&, timer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        parentSeen = dialog->parentWidget();
        const QLabel *label = dialog->findChild<QLabel *>();
        // A style sheet's text colour ends up in the label's palette, so a leaked QLabel rule
        // would read as "#303030" here.
        sheetSeen = label ? label->palette().color(label->foregroundRole()).name() : QString();
        centreSeen = dialog->frameGeometry().center();
        dialog->reject();
    });
    timer->start();
    TrelWidgetDialogProvider provider;
    if (kind == 0)
        QVERIFY(provider.getOpenFileNames(panel, QStringLiteral("Open"), QString(), QString())
                    .isEmpty());
    else if (kind == 1)
        QVERIFY(provider.getSaveFileName(panel, QStringLiteral("Save"), QString(), QString())
                    .isEmpty());
    else
        QVERIFY(
            provider.getExistingDirectory(panel, QStringLiteral("Folder"), QString()).isEmpty());
    // Style sheets cascade from parent to child, so a dialog without a parent is out of reach of
    // the window's rules. Its position then has to come from the panel's window by other means,
    // which the centre check covers.
    QCOMPARE(parentSeen, nullptr);
    QVERIFY2(sheetSeen != QStringLiteral("#303030") && sheetSeen != QStringLiteral("unset"),
             qPrintable(sheetSeen));
    // Looser than for the other dialogs: offsets of 25 and 14 add up to 39 and pass, 25 and 15 do
    // not.
    QVERIFY2((centreSeen - window.frameGeometry().center()).manhattanLength() < 40,
             qPrintable(QStringLiteral("%1,%2").arg(centreSeen.x()).arg(centreSeen.y())));
}

// The generated .moc is included after the class because Q_OBJECT is used in a .cpp file, where
// moc's output needs the full class definition.
TREL_TEST_WIDGETS_MAIN(tst_DialogPlacement)
#include "tst_dialogplacement.moc"
