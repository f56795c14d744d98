/*
 * Runs the message box through its static entry points and through plain requests, and checks the
 * returned numbers: 0 for close or reject, 1 for Yes, 2 for Cancel and 3 for No. Most tests
 * install a BoxProvider, arm whenBoxShows and then make the blocking call, so the callback acts as
 * the user while the box is open. Facts about the box are copied out in that callback, because the
 * box has been closed by the time the call returns. One test swaps in scripted answers instead of
 * a real box.
 */
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "WidgetsTestSupport.h"

#include "widgets/TrelMessageBox.h"
#include "widgets/TrelMessageBoxForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>

using WidgetsTest::whenBoxShows;

namespace {

// The ways a user can answer; the values travel through the test tables as int and are cast back
// before act().
enum Action {
    ClickClose,
    ClickYes,
    PressReturn,
    PressEnter,
    ClickCancel,
    ClickNo,
    EscapeThenClose
};

// Performs one answer on an open box. The keys are sent to the box itself and not to a button, so
// Return and Enter have to be handled by the box whichever child has the focus.
void act(TrelMessageBox *box, Action action)
{
    Ui_TrelMessageBox *ui = box->form();
    switch (action) {
    case ClickClose:
        ui->m_pMessageboxBtnClose->click();
        break;
    case ClickYes:
        QTest::mouseClick(ui->m_pMessageboxBtnYes, Qt::LeftButton);
        break;
    case PressReturn:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case PressEnter:
        QTest::keyClick(box, Qt::Key_Enter);
        break;
    case ClickCancel:
        QTest::mouseClick(ui->m_pMessageboxBtnCancel, Qt::LeftButton);
        break;
    case ClickNo:
        QTest::mouseClick(ui->m_pMessageboxBtnNo, Qt::LeftButton);
        break;
    case EscapeThenClose:
        QTest::keyClick(box, Qt::Key_Escape);
        // Still open: only the close button ends it.
        if (box->isVisible())
            ui->m_pMessageboxBtnClose->click();
        break;
    }
}

// Full settings path of a remembered choice: "supportHint" becomes
// "USERLAYOUT/MESSAGEBOX/TREL/Gui/messageBox/supportHint". It has to match the path the box writes
// to.
QString storedKey(const QString &key)
{
    return QStringLiteral("USERLAYOUT/MESSAGEBOX/TREL/Gui/messageBox/") + key;
}

} // namespace

class tst_MessageBox : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. Clearing the settings drops
    // remembered choices, and the version is set again because keyedChoiceIsRemembered changes it.
    void init()
    {
        QSettings().clear();
        QCoreApplication::setApplicationVersion(QStringLiteral("2.5.1.9"));
    }

    void answers_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("close button") << int(ClickClose) << 0;
        QTest::newRow("Yes") << int(ClickYes) << 1;
        QTest::newRow("Return") << int(PressReturn) << 1;
        QTest::newRow("Enter") << int(PressEnter) << 1;
        QTest::newRow("Cancel") << int(ClickCancel) << 2;
        QTest::newRow("No") << int(ClickNo) << 3;
        QTest::newRow("Escape never closes") << int(EscapeThenClose) << 0;
    }
    void answers()
    {
        QFETCH(int, action);
        QFETCH(int, result);
        WidgetsTest::BoxProvider provider;
        whenBoxShows([action](TrelMessageBox *box) { act(box, Action(action)); });
        // The watched widget, null here, sits between the Cancel and the No text in the argument
        // list.
        QCOMPARE(TrelMessageBox::choise(nullptr, QPoint(), QStringLiteral("Save"),
                                        QStringLiteral("Save the changes?"), QStringLiteral("Yes"),
                                        QStringLiteral("Cancel"), nullptr, QStringLiteral("No")),
                 result);
    }

    // The row number is the index into the entries array below, so both must keep the same order.
    void oneButtonForms_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("info") << 0;
        QTest::newRow("error") << 1;
        QTest::newRow("warning") << 2;
        QTest::newRow("submit") << 3;
    }
    void oneButtonForms()
    {
        QFETCH(int, form);
        using Entry = int (*)(QWidget *, const QPoint &, const QString &, const QString &,
                              const QString &, QWidget *);
        // The Entry type picks the overload without a settings key, since info also exists with
        // one. Default arguments are lost through a function pointer, which is why the call passes
        // all six.
        const Entry entries[] = {&TrelMessageBox::info, &TrelMessageBox::error,
                                 &TrelMessageBox::warning, &TrelMessageBox::submit};
        WidgetsTest::BoxProvider provider;
        bool onlyYes = false;
        // Visibility is read while the box is open, as children of a hidden window report false.
        // The box must show Yes alone, no "don't show again" row, and an icon.
        whenBoxShows([&onlyYes](TrelMessageBox *box) {
            Ui_TrelMessageBox *ui = box->form();
            onlyYes = ui->m_pMessageboxBtnYes->isVisible() && !ui->m_pMessageboxBtnNo->isVisible()
                      && !ui->m_pMessageboxBtnCancel->isVisible() && !ui->m_pCBWidget->isVisible()
                      && !ui->m_pMessageboxLabelImg->pixmap().isNull();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(entries[form](nullptr, QPoint(), QStringLiteral("T"), QStringLiteral("Text"),
                               QStringLiteral("OK"), nullptr),
                 1);
        QVERIFY(onlyYes);
    }

    // The outcome depends on the kind of box: when the watched widget goes away, a warning counts
    // as accepted (1) and an info box as rejected (0).
    void watchedWidgetDestroyed_data()
    {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<int>("result");
        QTest::newRow("warning accepts") << true << 1;
        QTest::newRow("info rejects") << false << 0;
    }
    void watchedWidgetDestroyed()
    {
        QFETCH(bool, warning);
        QFETCH(int, result);
        WidgetsTest::BoxProvider provider;
        auto *watched = new QWidget;
        // The box is never clicked. Deleting the watched widget inside the modal loop must be
        // enough to close it, or the call below would not return.
        whenBoxShows([watched](TrelMessageBox *) { delete watched; });
        const int answer
            = warning ? TrelMessageBox::warning(nullptr, QPoint(), QStringLiteral("T"),
                                                QStringLiteral("W"), QStringLiteral("OK"), watched)
                      : TrelMessageBox::info(nullptr, QPoint(), QStringLiteral("T"),
                                             QStringLiteral("I"), QStringLiteral("OK"), watched);
        QCOMPARE(answer, result);
    }

    // Shares the rows above; there the false row stands for choise rather than info, with the same
    // expected 0.
    void parentDestroyedWhileOpen_data() { watchedWidgetDestroyed_data(); }
    void staysOverAWindowThatStaysOnTop_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::newRow("window on top (Copy To)") << true;
        QTest::newRow("plain window") << false;
    }
    void staysOverAWindowThatStaysOnTop()
    {
        // A child box alone opens behind a window that stays on top.
        QFETCH(bool, onTop);
        WidgetsTest::BoxProvider provider;
        QWidget window(nullptr, onTop ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Window);
        QWidget *field = new QWidget(&window);
        window.show();
        // Starts as the opposite of the expected value, so the comparison fails if the callback
        // never ran.
        bool boxOnTop = !onTop;
        QWidget *boxParent = nullptr;
        whenBoxShows([&](TrelMessageBox *box) {
            // The hint belongs to the top-level window, while the box's parent is a child widget
            // in it, so the box has to look the flag up on the parent's window. A plain window
            // must not make the box stay on top.
            boxOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            boxParent = box->parentWidget();
            act(box, ClickYes);
        });
        TrelMessageBox::info(field, QPoint(), QStringLiteral("Info"), QStringLiteral("Copied"),
                             QStringLiteral("OK"));
        QCOMPARE(boxOnTop, onTop);
        // The parent stays the field that was passed in, not the window around it.
        QCOMPARE(boxParent, field);
    }

    void parentDestroyedWhileOpen()
    {
        // The main window's close question: the window is parent and watched widget.
        QFETCH(bool, warning);
        QFETCH(int, result);
        WidgetsTest::BoxProvider provider;
        // On the heap, because the callback deletes it while the box is open.
        auto *window = new QWidget;
        // Qt deletes children along with their parent, so this can take the box away while its own
        // call is still on the stack. The call must still return the answer for a destroyed
        // watched widget, without touching freed objects.
        whenBoxShows([window](TrelMessageBox *) { delete window; });
        const int answer
            = warning
                  ? TrelMessageBox::warning(window, QPoint(), QStringLiteral("T"),
                                            QStringLiteral("W"), QStringLiteral("OK"), window)
                  : TrelMessageBox::choise(window, QPoint(), QStringLiteral("T"),
                                           QStringLiteral("Q"), QStringLiteral("Yes"),
                                           QStringLiteral("Cancel"), window, QStringLiteral("No"));
        QCOMPARE(answer, result);
    }

    void keyedChoiceIsRemembered()
    {
        WidgetsTest::BoxProvider provider;
        const QString key = QStringLiteral("supportHint");
        // Every call uses the same key, so what one run stores decides whether the next one shows
        // a box.
        auto ask = [&key] {
            return TrelMessageBox::info(key, nullptr, QPoint(), QStringLiteral("T"),
                                        QStringLiteral("Hint"), QStringLiteral("OK"));
        };
        // First run: shown, "Version" written; the close button stores the tick too.
        bool rowShown = false;
        whenBoxShows([&rowShown](TrelMessageBox *box) {
            rowShown = box->form()->m_pCBWidget->isVisible();
            // The tick alone decides what is stored: the box is closed with 0, and the key still
            // becomes false, meaning "do not show".
            box->form()->m_pCBDontShow->setChecked(true);
            box->form()->m_pMessageboxBtnClose->click();
        });
        QCOMPARE(ask(), 0);
        QVERIFY(rowShown);
        QCOMPARE(provider.shown, 1);
        QCOMPARE(QSettings().value(QStringLiteral("Version")).toString(),
                 QStringLiteral("2.5.1.9"));
        QCOMPARE(QSettings().value(storedKey(key)), QVariant(false));
        // The key is held in a static member while a keyed box runs; it must be empty again
        // afterwards, or a later box without a key could pick it up.
        QVERIFY(TrelMessageBox::m_str_RegsItem.isEmpty());

        // Stored false: 0 without showing anything.
        QCOMPARE(ask(), 0);
        QCOMPARE(provider.shown, 1);

        // A new version forgets the choice and shows the box again.
        QCoreApplication::setApplicationVersion(QStringLiteral("2.6.0.0"));
        whenBoxShows([](TrelMessageBox *box) { box->form()->m_pMessageboxBtnYes->click(); });
        QCOMPARE(ask(), 1);
        QCOMPARE(provider.shown, 2);
        QCOMPARE(QSettings().value(storedKey(key)), QVariant(true));
        QCOMPARE(QSettings().value(QStringLiteral("Version")).toString(),
                 QStringLiteral("2.6.0.0"));
    }

    // An empty Yes text means the box has no Yes button, so Return has nothing to trigger and must
    // not close the box. The callback records that it is still open and then ends it with Cancel,
    // which gives 2.
    void returnWithoutYesDoesNothing()
    {
        WidgetsTest::BoxProvider provider;
        bool stillOpen = false;
        whenBoxShows([&stillOpen](TrelMessageBox *box) {
            QTest::keyClick(box, Qt::Key_Return);
            stillOpen = box->isVisible();
            box->form()->m_pMessageboxBtnCancel->click();
        });
        QCOMPARE(TrelMessageBox::choise(nullptr, QPoint(), QStringLiteral("T"), QStringLiteral("Q"),
                                        QString(), QStringLiteral("Cancel")),
                 2);
        QVERIFY(stillOpen);
    }

    // The width is fixed at 440 and the text wraps, so extra text can only add height. Twelve
    // repeats of the 44 character sentence make 528 characters, and the box must become more than
    // 40 pixels taller than with "Short.".
    void longTextGrowsHeight()
    {
        WidgetsTest::BoxProvider provider;
        QSize shortSize, longSize;
        whenBoxShows([&shortSize](TrelMessageBox *box) {
            shortSize = box->size();
            box->reject();
        });
        TrelMessageBox::info(nullptr, QPoint(), QStringLiteral("T"), QStringLiteral("Short."),
                             QStringLiteral("OK"));
        whenBoxShows([&longSize](TrelMessageBox *box) {
            longSize = box->size();
            box->reject();
        });
        TrelMessageBox::info(
            nullptr, QPoint(), QStringLiteral("T"),
            QStringLiteral("A long message that cannot fit on one line. ").repeated(12),
            QStringLiteral("OK"));
        QCOMPARE(shortSize.width(), 440);
        QCOMPARE(longSize.width(), 440);
        QVERIFY2(
            longSize.height() > shortSize.height() + 40,
            qPrintable(QStringLiteral("%1 vs %2").arg(longSize.height()).arg(shortSize.height())));
    }

    void errorBoxLook()
    {
        WidgetsTest::BoxProvider provider;
        QImage grab;
        QPoint yes;
        whenBoxShows([&](TrelMessageBox *box) {
            // Grabbed while the box is open; the colours are compared after the call, on the
            // copied image.
            grab = box->grab().toImage();
            QPushButton *button = box->form()->m_pMessageboxBtnYes;
            // A point 3 pixels inside the button's left edge at half height, clear of the centred
            // caption, converted to the box's coordinates because the grab covers the whole box.
            yes = button->mapTo(box, QPoint(3, button->height() / 2));
            box->reject();
        });
        TrelMessageBox::error(nullptr, QPoint(), QStringLiteral("Error"), QStringLiteral("Failed."),
                              QStringLiteral("OK"));
        QVERIFY(!grab.isNull());
        QCOMPARE(grab.pixelColor(4, grab.height() - 4), QColor(0x27, 0x29, 0x31));
        QCOMPARE(grab.pixelColor(yes), QColor(0x00, 0xA3, 0xE0));
    }

    // No box is opened here: choise must build a request and hand it to the installed provider.
    // The queued 3 comes back unchanged as the result, and the recorded request shows that each
    // text and both widget pointers landed in the right field.
    void entryPointsGoThroughTheSeam()
    {
        TrelScriptedDialogs dialogs;
        dialogs.messageAnswers.enqueue(3);
        QWidget parent;
        QCOMPARE(TrelMessageBox::choise(&parent, QPoint(), QStringLiteral("Close"),
                                        QStringLiteral("Save?"), QStringLiteral("Yes"),
                                        QStringLiteral("Cancel"), &parent, QStringLiteral("No")),
                 3);
        QCOMPARE(dialogs.messages.size(), 1);
        const TrelMessageRequest &request = dialogs.messages.first();
        QCOMPARE(request.kind, TrelMessageRequest::Choise);
        QCOMPARE(request.parent, &parent);
        QCOMPARE(request.watched, &parent);
        QCOMPARE(request.yesText, QStringLiteral("Yes"));
        QCOMPARE(request.cancelText, QStringLiteral("Cancel"));
        QCOMPARE(request.noText, QStringLiteral("No"));
    }

    void requestWithButtonFlags()
    {
        // Callers below the widget libraries name buttons by flags only.
        WidgetsTest::BoxProvider provider;
        TrelMessageRequest request;
        request.kind = TrelMessageRequest::Warning;
        request.text = QStringLiteral("Folder exists");
        // No yesText or noText is set, so the captions "Yes" and "No" have to be derived from
        // these flags.
        request.buttons = TrelMessageRequest::Yes | TrelMessageRequest::No;
        QString yes, no;
        whenBoxShows([&](TrelMessageBox *box) {
            yes = box->form()->m_pMessageboxBtnYes->text();
            no = box->form()->m_pMessageboxBtnNo->text();
            box->form()->m_pMessageboxBtnNo->click();
        });
        // Goes through TrelDialogs, and so through the BoxProvider installed above, instead of
        // calling TrelMessageBox directly.
        QCOMPARE(TrelDialogs::message(request), int(TrelMessageNo));
        QCOMPARE(yes, QStringLiteral("Yes"));
        QCOMPARE(no, QStringLiteral("No"));

        // The overwrite question keeps its default No: Return does not replace the file.
        request.defaultButton = TrelMessageRequest::No;
        whenBoxShows([](TrelMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); });
        QCOMPARE(TrelDialogs::message(request), int(TrelMessageNo));
        // The same request with just the default changed: Return now answers Yes, so the key
        // follows defaultButton and is not tied to one button.
        request.defaultButton = TrelMessageRequest::Yes;
        whenBoxShows([](TrelMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); });
        QCOMPARE(TrelDialogs::message(request), int(TrelMessageYes));
    }
};

TREL_TEST_WIDGETS_MAIN(tst_MessageBox)
#include "tst_messagebox.moc"
