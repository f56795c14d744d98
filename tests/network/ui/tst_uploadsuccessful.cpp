// The upload-finished window: its fixed texts, hiding and showing again, the left-button
// drag, and the cloud page it opens.

#include "network/ui/TrelUploadSuccessfulUI.h"

#include "TrelTestMain.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {

// Collects the addresses handed to QDesktopServices in place of a real browser; visitCloud()
// clears the list before each row because the object lives for the whole run.
class UploadSuccessfulBrowser : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// Sends press, move and release straight to the window, each handled before sendEvent() returns.
// With by = (40, 25) the pointer goes from (30, 30) to (70, 55) in window coordinates.
void uploadDrag(QWidget *window, Qt::MouseButton button, const QPoint &by)
{
    const QPoint start(30, 30);
    QMouseEvent press(QEvent::MouseButtonPress, start, window->mapToGlobal(start), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    const QPoint end = start + by;
    // No button causes a move, so the first button argument is NoButton and the held one is passed
    // in the button state, which is where a handler can tell a drag from plain pointer movement.
    QMouseEvent move(QEvent::MouseMove, end, window->mapToGlobal(end), Qt::NoButton, button,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    // Built only after the move was handled, so its global point is mapped from wherever the
    // window is by then. The button is named as the cause but is no longer held.
    QMouseEvent release(QEvent::MouseButtonRelease, end, window->mapToGlobal(end), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &release);
}

} // namespace

class tst_uploadsuccessful : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void form();
    void hideButtons_data();
    void hideButtons();
    void drag_data();
    void drag();
    void visitCloud_data();
    void visitCloud();

private:
    UploadSuccessfulBrowser m_browser;
};

void tst_uploadsuccessful::initTestCase()
{
    // http is registered although it must not open, so a wrongly opened address would be recorded
    // and fail the comparison.
    for (const char *scheme : {"https", "http"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_browser, "open");
}

void tst_uploadsuccessful::cleanupTestCase()
{
    for (const char *scheme : {"https", "http"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void tst_uploadsuccessful::form()
{
    TrelUploadSuccessfulUI window;
    QCOMPARE(window.size(), QSize(500, 324));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.windowModality(), Qt::ApplicationModal);
    QCOMPARE(window.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(window.form()->label_text->text(), QStringLiteral("Upload successfully"));
    QCOMPARE(window.form()->visitButton->text(), QStringLiteral("Visit TREL Cloud"));
    QCOMPARE(window.form()->completeButton->text(), QStringLiteral("Complete"));
    QCOMPARE(window.form()->closeButton->geometry(), QRect(472, 12, 16, 16));
    QCOMPARE(window.form()->label_right->geometry(), QRect(221, 46, 57, 57));
    // The button is a child of the image label, so it is placed relative to that label and moves
    // and hides with it.
    QCOMPARE(window.form()->visitButton->parentWidget(), window.form()->label_image);
}

void tst_uploadsuccessful::hideButtons_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("Complete") << false;
    QTest::newRow("close button") << true;
}

// Both buttons must only hide the window. Showing the same object again proves that it was neither
// destroyed nor emptied, so a caller can reuse it for the next upload.
void tst_uploadsuccessful::hideButtons()
{
    QFETCH(bool, close);
    TrelUploadSuccessfulUI window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPushButton *button = close ? window.form()->closeButton : window.form()->completeButton;
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!window.isVisible());
    window.show();
    QVERIFY(window.isVisible());
    QCOMPARE(window.form()->label_text->text(), QStringLiteral("Upload successfully"));
    QVERIFY(window.form()->completeButton->isVisible());
}

void tst_uploadsuccessful::drag_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left") << Qt::LeftButton << true;
    QTest::newRow("right") << Qt::RightButton << false;
}

void tst_uploadsuccessful::drag()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, moves);
    TrelUploadSuccessfulUI window;
    window.move(100, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Read after the window is exposed, because a window manager may place it somewhere other than
    // the requested (100, 80).
    const QPoint before = window.pos();
    uploadDrag(&window, button, QPoint(40, 25));
    QCOMPARE(window.pos(), moves ? before + QPoint(40, 25) : before);
}

// An empty "opened" means that no address may be opened. The https row ends its host with a slash,
// which must not be doubled when "privateclouds/" is added.
void tst_uploadsuccessful::visitCloud_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("opened");
    QTest::newRow("https host") << "https://cloud.example.com/"
                                << "https://cloud.example.com/privateclouds/";
    QTest::newRow("no host") << ""
                             << "";
    QTest::newRow("plain http host") << "http://cloud.example.com"
                                     << "";
}

void tst_uploadsuccessful::visitCloud()
{
    QFETCH(QString, host);
    QFETCH(QString, opened);
    m_browser.opened.clear();
    // Written before the window is built, and in every row, since a stored host would otherwise
    // carry over from the row before.
    QSettings().setValue(QStringLiteral("Deployment/CloudHostAddress"), host);
    TrelUploadSuccessfulUI window;
    window.show();
    QTest::mouseClick(window.form()->visitButton, Qt::LeftButton);
    // With nothing expected the list must be empty; QUrl(opened) would instead demand one entry
    // holding an empty address.
    QCOMPARE(m_browser.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    // Visiting the cloud page does not dismiss the window, unlike the two buttons in
    // hideButtons().
    QVERIFY(window.isVisible());
}

TREL_TEST_WIDGETS_MAIN(tst_uploadsuccessful)
#include "tst_uploadsuccessful.moc"
