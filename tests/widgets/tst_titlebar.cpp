/*
 * Checks a title bar that stands in for the window frame: it maximises, restores, minimises,
 * closes and drags the window it sits in, and asks for a help menu by signal. Each test gets a new
 * window with the bar as its child, and the window is exposed before any event is sent. Changes of
 * window state and position go through the window system and may arrive late, so most of them are
 * polled with the QTRY macros.
 */
#include "TrelTestMain.h"

#include "widgets/trelTitleBar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

class tst_TitleBar : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->setGeometry(100, 100, 600, 400);
        m_bar = new trelTitleBar(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void form()
    {
        QCOMPARE(m_bar->height(), 30);
        // The bar hands out its buttons by object name, and the other tests depend on these names.
        for (const char *name : {"ButtonMin", "ButtonRestore", "ButtonMax", "ButtonClose",
                                 "ButtonHelp", "ButtonSet", "ButtonHide"})
            QVERIFY2(m_bar->button(QLatin1String(name)), name);
        // isHidden tells that the button itself was hidden, whatever the state of its window.
        QVERIFY(m_bar->button(QStringLiteral("ButtonHelp"))->isHidden());
        QVERIFY(m_bar->button(QStringLiteral("ButtonSet"))->isHidden());
        QCOMPARE(m_bar->button(QStringLiteral("ButtonMin"))->toolTip(), QStringLiteral("Minimize"));
    }

    void maximiseAndRestore()
    {
        QSignalSpy size(m_bar, &trelTitleBar::signalSetPrintSettingSize);
        m_bar->button(QStringLiteral("ButtonMax"))->click();
        QTRY_VERIFY(m_window->isMaximized());
        // The two buttons take turns: the one whose action fits the present state of the window is
        // shown.
        QVERIFY(m_bar->button(QStringLiteral("ButtonMax"))->isHidden());
        QVERIFY(!m_bar->button(QStringLiteral("ButtonRestore"))->isHidden());
        m_bar->button(QStringLiteral("ButtonRestore"))->click();
        QTRY_VERIFY(!m_window->isMaximized());
        QCOMPARE(size.count(), 2);
        // The signal carries 2 for maximised and 1 for restored, and comes once for each change.
        QCOMPARE(size.at(0).first().toInt(), 2);
        QCOMPARE(size.at(1).first().toInt(), 1);
    }

    void doubleClickToggles()
    {
        QSignalSpy size(m_bar, &trelTitleBar::signalSetPrintSettingSize);
        // A double click on the bar has to give the same signals as the two buttons do.
        QTest::mouseDClick(m_bar, Qt::LeftButton, {}, QPoint(200, 15));
        QTRY_VERIFY(m_window->isMaximized());
        QTest::mouseDClick(m_bar, Qt::LeftButton, {}, QPoint(200, 15));
        QTRY_VERIFY(!m_window->isMaximized());
        QCOMPARE(size.count(), 2);
        QCOMPARE(size.at(0).first().toInt(), 2);
        QCOMPARE(size.at(1).first().toInt(), 1);
    }

    void dragMovesNormalWindowOnly()
    {
        const QPoint start = m_window->pos();
        QTest::mousePress(m_bar, Qt::LeftButton, {}, QPoint(200, 15));
        QTest::mouseMove(m_bar, QPoint(230, 25));
        QTest::mouseRelease(m_bar, Qt::LeftButton, {}, QPoint(230, 25));
        // The window follows the pointer by the same distance: from (200, 15) to (230, 25) is 30
        // across and 10 down.
        QTRY_COMPARE(m_window->pos(), start + QPoint(30, 10));

        m_bar->button(QStringLiteral("ButtonMax"))->click();
        QTRY_VERIFY(m_window->isMaximized());
        // Taken after maximising, because that moves the window; the drag below must leave this
        // position alone.
        const QPoint maximised = m_window->pos();
        QTest::mousePress(m_bar, Qt::LeftButton, {}, QPoint(200, 15));
        QTest::mouseMove(m_bar, QPoint(260, 25));
        QTest::mouseRelease(m_bar, Qt::LeftButton, {}, QPoint(260, 25));
        QCOMPARE(m_window->pos(), maximised);
    }

    void closeAndMinimise()
    {
        m_bar->button(QStringLiteral("ButtonMin"))->click();
        QTRY_VERIFY(m_window->isMinimized());
        m_window->showNormal();
        m_bar->button(QStringLiteral("ButtonClose"))->click();
        QTRY_VERIFY(!m_window->isVisible());
    }

    void actsOnItsWindowFromInsideALayout()
    {
        // As in the main window: the bar sits in a layout of a widget inside the window.
        auto *holder = new QWidget(m_window.get());
        auto *layout = new QVBoxLayout(holder);
        // A change of parent takes the bar off the screen; showing the holder brings it back.
        m_bar->setParent(holder);
        layout->addWidget(m_bar);
        holder->show();
        const QPoint start = m_window->pos();
        QTest::mousePress(m_bar, Qt::LeftButton, {}, QPoint(200, 15));
        QTest::mouseMove(m_bar, QPoint(230, 25));
        QTest::mouseRelease(m_bar, Qt::LeftButton, {}, QPoint(230, 25));
        QTRY_COMPARE(m_window->pos(), start + QPoint(30, 10));
        // The drag has to move the top-level window, not the bar's direct parent, which stays at
        // its place inside it.
        QCOMPARE(holder->pos(), QPoint(0, 0));
        m_bar->button(QStringLiteral("ButtonMax"))->click();
        QTRY_VERIFY(m_window->isMaximized());
        m_bar->button(QStringLiteral("ButtonRestore"))->click();
        QTRY_VERIFY(!m_window->isMaximized());
        m_bar->button(QStringLiteral("ButtonClose"))->click();
        QTRY_VERIFY(!m_window->isVisible());
        // Closing must reach the window too: the holder is no longer visible, but only because its
        // window is gone, so isHidden stays false.
        QVERIFY(!holder->isHidden());
    }

    void helpButtonAsksForMenu()
    {
        QSignalSpy help(m_bar, &trelTitleBar::sig_showHelpMenu);
        // The menu is asked for by ButtonHide; ButtonHelp is the one that form() expects to be
        // hidden.
        m_bar->button(QStringLiteral("ButtonHide"))->click();
        QCOMPARE(help.count(), 1);
    }

    void widthFollowsParent()
    {
        // The width is read after a grab, which makes the bar lay itself out and paint, so a
        // change of the parent's size has taken effect.
        m_bar->grab();
        QCOMPARE(m_bar->width(), 600);
        m_window->resize(800, 400);
        m_bar->grab();
        QCOMPARE(m_bar->width(), 800);
        m_bar->setWindowBorderWidth(4);
        m_bar->grab();
        // The border width is taken off the parent's width once: 800 - 4 = 796.
        QCOMPARE(m_bar->width(), 796);
    }

    void paintsBarColour()
    {
        // The first grab brings the bar to its full width, so the picture taken next and the
        // button's x belong to the same layout.
        m_bar->grab();
        const QImage drawn = m_bar->grab().toImage();
        // Between the title and the buttons.
        const int x = m_bar->button(QStringLiteral("ButtonHide"))->x() - 20;
        QCOMPARE(drawn.pixelColor(x, 15), QColor(39, 41, 49));
    }

    void rollingTitle()
    {
        m_bar->setTitleContent(QStringLiteral("abc"), 9);
        m_bar->setTitleRoll();
        auto *title = m_bar->findChild<QLabel *>(QStringLiteral("TitleContent"));
        QVERIFY(title);
        // The title must shrink from the front to its last letter with no further call, so the
        // text is polled for up to two seconds.
        QTRY_COMPARE_WITH_TIMEOUT(title->text(), QStringLiteral("c"), 2000);
    }

private:
    std::unique_ptr<QWidget> m_window;
    // Owned by its parent widget and deleted with the window, so it is valid only between init and
    // cleanup.
    trelTitleBar *m_bar = nullptr;
};

TREL_TEST_WIDGETS_MAIN(tst_TitleBar)
#include "tst_titlebar.moc"
