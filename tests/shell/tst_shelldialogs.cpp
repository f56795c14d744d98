/*
 * Tests the small dialogs of the shell and the splash picture: about box, what's new, shortcuts,
 * time entry and language choice. Each test builds its own dialog on the stack and works on it
 * with mouse and key events, direct slot calls or emitted page changes, then checks texts,
 * positions, results and single pixels of a grabbed picture. Two helpers carry the harder parts:
 * drag() plays a mouse drag in global coordinates, and runModal() gets a test into a dialog that
 * blocks in exec(). Settings and the web page opener are shared by the process, so the test that
 * changes them puts them back.
 */
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"

#include "shell/AboutUsUI.h"
#include "shell/AboutUsUIForm.h"
#include "shell/HellowDialog.h"
#include "shell/KeyboardDialog.h"
#include "shell/TrelWebPages.h"
#include "shell/softWareSet.h"
#include "shell/trelInputTime.h"
#include "widgets/TrelButton.h"
#include "widgets/TrelLineEdit.h"
#include "widgets/TrelTextButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

// Press, move and release with the given buttons, in global terms on a top-level widget.
void drag(QWidget *target, QPoint from, QPoint to, Qt::MouseButton press, Qt::MouseButtons held)
{
    QWidget *window = target->window();
    const QPoint globalFrom = target->mapToGlobal(from);
    const QPoint globalTo = globalFrom + (to - from);
    QMouseEvent down(QEvent::MouseButtonPress, from, globalFrom, press, press, Qt::NoModifier);
    // sendEvent() delivers at once, so events on the stack are fine here; postEvent() would take
    // ownership of them.
    QApplication::sendEvent(target, &down);
    QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(globalTo), globalTo, Qt::NoButton,
                     held, Qt::NoModifier);
    // The press decides who gets the move: the window if the press was accepted, otherwise the
    // target itself. The local position stays in target's coordinates either way, so a window that
    // handles the move must go by the global one.
    QApplication::sendEvent(down.isAccepted() ? window : target, &move);
    // Mapped anew, because the window may have moved with the drag. If it followed fully, the
    // local point is the one of the press again.
    QMouseEvent up(QEvent::MouseButtonRelease, target->mapFromGlobal(globalTo), globalTo, press,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &up);
}

// Runs exec() while act() ends it from the event loop.
int runModal(QDialog &dialog, const std::function<void()> &act)
{
    QTimer::singleShot(0, &dialog, act);
    return dialog.exec();
}

} // namespace

class tst_ShellDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void aboutHidesAndKeepsState();
    void aboutVersionRefilled();
    void aboutDrags();
    void aboutPaints();
    void aboutWebPagesNeedAHost();

    void whatsNewOpensOnLastPage();
    void whatsNewArrows_data();
    void whatsNewArrows();
    void whatsNewDots();

    void shortcutsGrid();
    void shortcutsKeyNames();

    void timeFieldRefusesInput_data();
    void timeFieldRefusesInput();
    void timeResults();
    void timeEmptyFieldWarns();
    void timeDragsOnlyFromTheBand();
    void timeArrowsStopAtTheBounds();
    void timePaints();

    void splashPicture();

    void languageDialogChecks_data();
    void languageDialogChecks();
    void languageDialogSignalsAndPaint();
};

void tst_ShellDialogs::initTestCase()
{
    // The prefix is set on purpose: the about box has to show the part after the colon alone.
    QCoreApplication::setApplicationVersion(QStringLiteral("VERSION:2.5.1.9"));
}

void tst_ShellDialogs::aboutHidesAndKeepsState()
{
    AboutUsUI about;
    about.reTranslateUi();
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    about.move(140, 90);
    // Read back after the move instead of assuming (140, 90), as the window system may place the
    // window differently.
    const QPoint where = about.pos();

    // OK, the close button and Escape all just hide the box. The object lives on, so position and
    // texts must still be there at the next show().
    QTest::mouseClick(about.form()->About_OK, Qt::LeftButton);
    QVERIFY(about.isHidden());
    about.show();
    QCOMPARE(about.pos(), where);
    QCOMPARE(about.form()->m_pLabelSoftVersion->text(), QStringLiteral("2.5.1.9"));

    QTest::mouseClick(about.form()->m_pBtnAboutusClose, Qt::LeftButton);
    QVERIFY(about.isHidden());
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(about.isHidden());
    QCOMPARE(about.form()->title_label->text(), QStringLiteral("About TREL Dental"));
}

void tst_ShellDialogs::aboutVersionRefilled()
{
    AboutUsUI about;
    // The label is empty until reTranslateUi() has run. The form's own retranslateUi() empties it
    // again, so after a language change it is the dialog's method that has to be called, which
    // fills the label last.
    QVERIFY(about.form()->m_pLabelSoftVersion->text().isEmpty());
    about.reTranslateUi();
    QCOMPARE(about.form()->m_pLabelSoftVersion->text(), QStringLiteral("2.5.1.9"));
    about.form()->retranslateUi(&about);
    QVERIFY(about.form()->m_pLabelSoftVersion->text().isEmpty());
    about.reTranslateUi();
    QCOMPARE(about.form()->m_pLabelSoftVersion->text(), QStringLiteral("2.5.1.9"));
}

void tst_ShellDialogs::aboutDrags()
{
    AboutUsUI about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    about.move(100, 100);
    const QPoint start = about.pos();
    QLabel *label = about.form()->m_pAboutusRight;
    const QPoint inLabel = label->rect().center();

    // Three drags that must not move the window: with the right button, with the right button held
    // next to the left, and from the OK button. The last one, left button alone on the label, must
    // move it by exactly the drag.
    drag(label, inLabel, inLabel + QPoint(30, 20), Qt::RightButton, Qt::RightButton);
    QCOMPARE(about.pos(), start);
    drag(label, inLabel, inLabel + QPoint(30, 20), Qt::LeftButton,
         Qt::LeftButton | Qt::RightButton);
    QCOMPARE(about.pos(), start);
    drag(about.form()->About_OK, QPoint(5, 5), QPoint(35, 25), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(about.pos(), start);
    drag(label, inLabel, inLabel + QPoint(30, 20), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(about.pos(), start + QPoint(30, 20));
}

void tst_ShellDialogs::aboutPaints()
{
    AboutUsUI about;
    about.reTranslateUi();
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // grab() counts in device pixels, so the width of 480 and the sample points below hold for a
    // device pixel ratio of 1.
    const QImage image = about.grab().toImage();
    QCOMPARE(image.width(), 480);
    QCOMPARE(image.pixelColor(60, 150), QColor(0x27, 0x29, 0x31));
    QPushButton *ok = about.form()->About_OK;
    // The picture has the dialog's coordinates, so the point inside the button is mapped to them
    // first. It lies 4 pixels from the left edge at half height.
    const QPoint inOk = ok->mapTo(&about, QPoint(4, ok->height() / 2));
    QCOMPARE(image.pixelColor(inOk), QColor(0, 170, 255));
}

void tst_ShellDialogs::aboutWebPagesNeedAHost()
{
    QList<QUrl> opened;
    // Replaces the real opener, so no browser starts and the requested pages are collected. The
    // lambda refers to the local list and must be unset before that list goes away.
    TrelWebPages::setOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    AboutUsUI about;
    about.show();
    QSignalSpy update(&about, &AboutUsUI::sig_updateSoftWare);

    QSettings().remove(QLatin1String(TrelWebPages::HostAddressKey));
    // Slots are called by name, which also works while the dialog is hidden, as it is after this
    // first call. Without a host nothing opens, yet the box still closes.
    QMetaObject::invokeMethod(&about, "on_onlineHelp_clicked");
    QVERIFY(opened.isEmpty());
    QVERIFY(about.isHidden());

    // A host that is not a web address is refused the same way as none at all.
    QSettings().setValue(QLatin1String(TrelWebPages::HostAddressKey),
                         QStringLiteral("file:///etc"));
    QMetaObject::invokeMethod(&about, "on_releaseNote_clicked");
    QVERIFY(opened.isEmpty());

    // The host ends in a slash here; the expected addresses have a single one at the joint.
    QSettings().setValue(QLatin1String(TrelWebPages::HostAddressKey),
                         QStringLiteral("https://help.example.org/"));
    QMetaObject::invokeMethod(&about, "on_onlineHelp_clicked");
    QMetaObject::invokeMethod(&about, "on_releaseNote_clicked");
    QCOMPARE(
        opened,
        QList<QUrl>(
            {QUrl(QStringLiteral("https://help.example.org/support/support_trel_dental_v2")),
             QUrl(QStringLiteral("https://help.example.org/us_en/trel_dental_version_notes/"))}));
    QMetaObject::invokeMethod(&about, "on_update_clicked");
    QCOMPARE(update.size(), 1);
    QSettings().remove(QLatin1String(TrelWebPages::HostAddressKey));
    // An empty function drops the lambda above together with its reference to the local list.
    TrelWebPages::setOpener({});
}

void tst_ShellDialogs::whatsNewOpensOnLastPage()
{
    HellowDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.findChild<QStackedWidget *>()->currentWidget()->objectName(),
             QStringLiteral("page5"));
    // isVisible() is false for any child of a hidden dialog, so this check means something only
    // after the dialog has been shown.
    for (const char *name :
         {"pushButton_pre", "pushButton_next", "pushButton_selected0", "pushButton_selected1",
          "pushButton_selected2", "pushButton_selected3", "pushButton_selected4"})
        QVERIFY2(!dialog.findChild<QPushButton *>(QLatin1String(name))->isVisible(), name);
    QCOMPARE(dialog.size(), QSize(651, 419));
    // The white band behind the header's top.
    QCOMPARE(dialog.grab().toImage().pixelColor(300, 47), QColor(Qt::white));
}

// Pages are counted from 0, so "page5" is index 4. Pages and dots do not run in step: two dots
// lead to index 1, and an arrow marks the second of them, so page 1 goes with dot 2 and page 3
// with dot 4. Next wraps from the last page, but stops at index 3, and previous stops at index 0.
void tst_ShellDialogs::whatsNewArrows_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<int>("expectedDot"); // -1: the dots as they were

    QTest::newRow("next from page5 wraps") << 4 << "pushButton_next" << 0 << 0;
    QTest::newRow("next from page1") << 0 << "pushButton_next" << 1 << 2;
    QTest::newRow("next from page3") << 2 << "pushButton_next" << 3 << 4;
    QTest::newRow("next on page4 stays") << 3 << "pushButton_next" << 3 << -1;
    QTest::newRow("previous on page1 stays") << 0 << "pushButton_pre" << 0 << -1;
    QTest::newRow("previous from page2") << 1 << "pushButton_pre" << 0 << 0;
    QTest::newRow("previous from page5") << 4 << "pushButton_pre" << 3 << 4;
}

void tst_ShellDialogs::whatsNewArrows()
{
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(int, expectedPage);
    QFETCH(int, expectedDot);

    HellowDialog dialog;
    // The dialog opens with its buttons hidden, so they are shown first to be clicked.
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        b->show();
    dialog.show();
    auto *stack = dialog.findChild<QStackedWidget *>();
    // Set after show(), and needed for each row, since the dialog starts on its last page.
    stack->setCurrentIndex(page);
    auto dot = [&dialog](int i) {
        return dialog.findChild<QPushButton *>(QStringLiteral("pushButton_selected%1").arg(i));
    };
    // A mark no arrow would set, to see whether they leave the dots alone.
    for (int i = 0; i < 5; ++i)
        dot(i)->setChecked(i == 1);
    QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(stack->currentIndex(), expectedPage);
    // For -1 the mark set above must still be on dot 1; otherwise just the expected dot is
    // checked.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(dot(i)->isChecked(), expectedDot < 0 ? i == 1 : i == expectedDot);
}

void tst_ShellDialogs::whatsNewDots()
{
    HellowDialog dialog;
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        b->show();
    dialog.show();
    auto *stack = dialog.findChild<QStackedWidget *>();
    // Page index per dot. Dots 1 and 2 share page 1, and no dot leads to index 4, the page the
    // dialog opens on.
    const int pages[5] = {0, 1, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(
            dialog.findChild<QPushButton *>(QStringLiteral("pushButton_selected%1").arg(i)),
            Qt::LeftButton);
        QCOMPARE(stack->currentIndex(), pages[i]);
        for (int j = 0; j < 5; ++j)
            QCOMPARE(
                dialog.findChild<QPushButton *>(QStringLiteral("pushButton_selected%1").arg(j))
                    ->isChecked(),
                i == j);
    }
}

void tst_ShellDialogs::shortcutsGrid()
{
    KeyboardDialog dialog;
    QGridLayout *grid = dialog.keyGrid();
    QCOMPARE(grid->rowCount(), 8);
    QCOMPARE(grid->columnCount(), 6);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 6; ++column) {
            // Two cells in row 6 and four in row 7 have no item at all, which leaves 42 labels in
            // the 48 cells.
            const bool missing
                = (row == 6 && (column == 2 || column == 3)) || (row == 7 && column <= 3);
            QLayoutItem *item = grid->itemAtPosition(row, column);
            if (missing) {
                QVERIFY2(!item, qPrintable(QStringLiteral("%1,%2").arg(row).arg(column)));
                // Must skip the label check, as there is no item to ask for a widget.
                continue;
            }
            QVERIFY2(item && qobject_cast<QLabel *>(item->widget()),
                     qPrintable(QStringLiteral("%1,%2").arg(row).arg(column)));
        }
    }
    // An empty label is not the same as a missing cell: (3, 1) holds a label without text, next to
    // "Operation".
    QVERIFY(qobject_cast<QLabel *>(grid->itemAtPosition(3, 1)->widget())->text().isEmpty());
    QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(3, 0)->widget())->text(),
             QStringLiteral("Operation"));
}

void tst_ShellDialogs::shortcutsKeyNames()
{
    KeyboardDialog dialog;
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_key_c18"))->text(),
             QStringLiteral("Ctrl+N"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_key_c21"))->text(),
             QStringLiteral("Ctrl+Shift+A"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_key_c6"))->text(),
             QStringLiteral("Delete"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_key_c7"))->text(),
             QStringLiteral("M"));

    // Pairs of label name and key text. They are only compared as data, so the Mac names are
    // covered on any platform.
    const auto mac = KeyboardDialog::macKeyNames();
    // Checked before the loop, which uses the same index for the ten expected texts.
    QCOMPARE(mac.size(), 10);
    const QStringList expected
        = {"command+N", "command+O", "command+S", "command+A", "command+shift+A",
           "command+Q", "command+D", "command+Z", "fn+delete", "command+Y"};
    for (int i = 0; i < mac.size(); ++i) {
        QCOMPARE(mac[i].second, expected[i]);
        QVERIFY2(dialog.findChild<QLabel *>(mac[i].first), qPrintable(mac[i].first));
    }
    // Ties a pair to its label: entry 4, "command+shift+A", belongs to the label that shows
    // Ctrl+Shift+A above.
    QCOMPARE(mac[4].first, QStringLiteral("label_key_c21"));
}

// Keys are judged one by one, not the finished text. In "05" the 0 is refused and the 5 stays; in
// "100" the field takes 1 and 10 and refuses the last 0, since 100 is above the limit of 99.
void tst_ShellDialogs::timeFieldRefusesInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("0") << "0"
                       << "";
    QTest::newRow("05") << "05"
                        << "5";
    QTest::newRow("100") << "100"
                         << "10";
    QTest::newRow("letters") << "ab"
                             << "";
    QTest::newRow("99") << "99"
                        << "99";
    QTest::newRow("7") << "7"
                       << "7";
}

void tst_ShellDialogs::timeFieldRefusesInput()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    trelInputTime dialog(nullptr, QStringLiteral("Exposure"), QStringLiteral("Seconds?"),
                         QStringLiteral("Empty"));
    dialog.show();
    TrelLineEdit *field = dialog.field();
    // The field starts with 10, which would otherwise stand in front of the typed keys.
    field->clear();
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), shown);
}

void tst_ShellDialogs::timeResults()
{
    // Lives through all four dialogs, so the check at the end shows that neither a valid time nor
    // a cancel brings up a message.
    TrelScriptedDialogs dialogs;
    {
        trelInputTime dialog(nullptr, QStringLiteral("Exposure"), QStringLiteral("Seconds?"),
                             QStringLiteral("Empty"));
        QCOMPARE(dialog.size(), QSize(440, 180));
        QCOMPARE(dialog.field()->text(), QStringLiteral("10"));
        const int result = runModal(dialog, [&dialog] {
            dialog.field()->setText(QStringLiteral("7"));
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        });
        // exec() returns the time itself, not QDialog::Accepted. A time of 1 has the same value as
        // Accepted, and 0 means cancelled, which stays unambiguous because the field refuses 0.
        QCOMPARE(result, 7);
        QCOMPARE(dialog.time(), 7);
    }
    const QList<std::function<void(trelInputTime &)>> cancels = {
        [](trelInputTime &d) { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); },
        [](trelInputTime &d) { QTest::mouseClick(d.closeButton(), Qt::LeftButton); },
        [](trelInputTime &d) { QTest::keyClick(&d, Qt::Key_Escape); },
    };
    // Cancel, the close button and Escape must each give 0, even though the field still holds its
    // initial 10.
    for (const auto &cancel : cancels) {
        trelInputTime dialog(nullptr, QStringLiteral("Exposure"), QStringLiteral("Seconds?"),
                             QStringLiteral("Empty"));
        QCOMPARE(runModal(dialog, [&] { cancel(dialog); }), 0);
    }
    QVERIFY(dialogs.messages.isEmpty());
}

void tst_ShellDialogs::timeEmptyFieldWarns()
{
    TrelScriptedDialogs dialogs;
    trelInputTime dialog(nullptr, QStringLiteral("Exposure"), QStringLiteral("Seconds?"),
                         QStringLiteral("Please enter a time."));
    const int result = runModal(dialog, [&dialog] {
        dialog.field()->clear();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    // An empty field ends the dialog with the same 0 as a cancel; only the recorded warning tells
    // the two apart. Its text is the last constructor argument, while the title comes from the
    // dialog.
    QCOMPARE(result, 0);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().kind, TrelMessageRequest::Warning);
    QCOMPARE(dialogs.messages.first().title, QStringLiteral("Warning"));
    QCOMPARE(dialogs.messages.first().text, QStringLiteral("Please enter a time."));
}

void tst_ShellDialogs::timeDragsOnlyFromTheBand()
{
    trelInputTime dialog(nullptr, QStringLiteral("Exposure"), QStringLiteral("Seconds?"),
                         QStringLiteral("Empty"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.move(200, 200);
    const QPoint start = dialog.pos();
    // The band that moves the dialog reaches down to y = 30 inclusive: a press at 31 does nothing,
    // one at 30 moves the dialog by 40 and 30.
    drag(&dialog, QPoint(200, 31), QPoint(240, 61), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(dialog.pos(), start);
    drag(&dialog, QPoint(200, 30), QPoint(240, 60), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(dialog.pos(), start + QPoint(40, 30));
    // Starts well inside the band, so only the right button can be the reason that the dialog
    // stays where the last drag left it.
    drag(&dialog, QPoint(200, 10), QPoint(240, 40), Qt::RightButton, Qt::RightButton);
    QCOMPARE(dialog.pos(), start + QPoint(40, 30));
}

void tst_ShellDialogs::timeArrowsStopAtTheBounds()
{
    trelInputTime dialog(nullptr, QStringLiteral("Exposure"), QStringLiteral("Seconds?"),
                         QStringLiteral("Empty"));
    dialog.show();
    TrelLineEdit *field = dialog.field();
    field->setText(QStringLiteral("2"));
    // One step more than needed to reach the limit, plus one: 2, 1, 1, 1. Upwards it runs 98, 99,
    // 99, 99, so the arrows stop at 1 and 99 and do not wrap.
    for (int i = 0; i < 3; ++i)
        field->on_downbtn_clicked();
    QCOMPARE(field->text(), QStringLiteral("1"));
    field->setText(QStringLiteral("97"));
    for (int i = 0; i < 4; ++i)
        field->on_upbtn_clicked();
    QCOMPARE(field->text(), QStringLiteral("99"));
}

void tst_ShellDialogs::timePaints()
{
    trelInputTime dialog(nullptr, QStringLiteral("Exposure"), QStringLiteral("Seconds?"),
                         QStringLiteral("Empty"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage image = dialog.grab().toImage();
    QCOMPARE(image.size(), QSize(440, 180));
    // One point in the band at the top, the other in the white body near the bottom.
    QCOMPARE(image.pixelColor(220, 5), QColor(0, 161, 222));
    QCOMPARE(image.pixelColor(30, 160), QColor(Qt::white));
}

void tst_ShellDialogs::splashPicture()
{
    TrelBootScreen splash;
    // The picture is made without showing the splash, so its size does not depend on the screen.
    const QImage image = splash.picture().toImage();
    QCOMPARE(image.size(), QSize(1673, 929));
    // Four lines of text, 15 pixels apart. For each one the nine rows above its baseline are
    // searched, for 490 the rows 481 to 489, until one nearly white pixel turns up. The limit of
    // 250 allows for smoothed glyph edges.
    for (int baseline : {490, 505, 520, 535}) {
        bool white = false;
        for (int y = baseline - 9; y < baseline && !white; ++y) {
            for (int x = 521; x < 700 && !white; ++x) {
                const QColor c = image.pixelColor(x, y);
                white = c.red() >= 250 && c.green() >= 250 && c.blue() >= 250;
            }
        }
        QVERIFY2(white, qPrintable(QStringLiteral("no text above %1").arg(baseline)));
    }
    // Nothing drawn left of the lines.
    const QColor left = image.pixelColor(400, 500);
    // The background is dark here, so a red value of 100 or more would mean that text has spread
    // to the left.
    QVERIFY(left.red() < 100);
}

// The expected values are the names the dialog itself uses, with their own spelling and case, such
// as "chiness" and "german" against "German". Locale codes match only as listed: ge_GE selects
// German, de_DE does not. An empty string means that nothing is checked.
void tst_ShellDialogs::languageDialogChecks_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("checked");

    QTest::newRow("german") << "german"
                            << "German";
    QTest::newRow("ge_GE") << "ge_GE"
                           << "German";
    QTest::newRow("zh_CN") << "zh_CN"
                           << "chiness";
    QTest::newRow("en_US") << "en_US"
                           << "english";
    QTest::newRow("russian") << "russian"
                             << "Russian";
    QTest::newRow("de_DE checks nothing") << "de_DE"
                                          << "";
    QTest::newRow("japan checks nothing") << "japan"
                                          << "";
    QTest::newRow("Chinese is not a name") << "Chinese"
                                           << "";
}

void tst_ShellDialogs::languageDialogChecks()
{
    QFETCH(QString, language);
    QFETCH(QString, checked);
    // A new dialog for each row, so a mark from an earlier row cannot hide a name that matches
    // nothing.
    softWareSet dialog;
    dialog.setLanguageCheck(language);
    QCOMPARE(dialog.checkedLanguage(), checked);
}

void tst_ShellDialogs::languageDialogSignalsAndPaint()
{
    softWareSet dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy german(&dialog, &softWareSet::sig_german);
    QSignalSpy russian(&dialog, &softWareSet::sig_russian);
    QTest::mouseClick(dialog.findChild<QAbstractButton *>(QStringLiteral("German")),
                      Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QAbstractButton *>(QStringLiteral("Russian")),
                      Qt::LeftButton);
    // Counted after both clicks, so the change to Russian must not send the German signal again.
    QCOMPARE(german.size(), 1);
    QCOMPARE(russian.size(), 1);
    QCOMPARE(dialog.checkedLanguage(), QStringLiteral("Russian"));
    // A choice takes effect at once but does not close the dialog; that is left to the close
    // button below.
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("checkBox"))->isVisible());

    const QImage image = dialog.grab().toImage();
    QCOMPARE(image.size(), QSize(571, 143));
    QCOMPARE(image.pixelColor(300, 30), QColor(0x27, 0x29, 0x31));
    QTest::mouseClick(dialog.findChild<QAbstractButton *>(QStringLiteral("close_btn")),
                      Qt::LeftButton);
    QVERIFY(dialog.isHidden());
}

// As with the menus, the moc code has to come after the class, so its include stays at the end.
TREL_TEST_WIDGETS_MAIN(tst_ShellDialogs)
#include "tst_shelldialogs.moc"
