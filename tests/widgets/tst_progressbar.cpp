/*
 * Drives a progress bar and its separate cancel button through setInfo and checks what is visible,
 * drawn and signalled. Each test gets a fresh window, bar and button from init, which ends on
 * value 0 so that every test starts with no job running. One test reaches the bar through the
 * global probar_wid from a handler on another thread, so it polls for the result instead of
 * comparing at once.
 */
#include "TrelTestMain.h"

#include "scenegraph/TrelProgressHandler.h"
#include "widgets/TrelProgressBar.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>

class tst_ProgressBar : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 300);
        m_bar = new TrelProgressBar(m_window.get());
        m_bar->setFixedSize(400, 50);
        m_button = new QPushButton(m_window.get());
        m_button->setObjectName(QStringLiteral("cancel_job"));
        m_button->setFixedSize(15, 15);
        m_bar->setCancelButton(m_button);
        m_window->show();
        m_bar->setInfo(QString(), 0);
    }
    void cleanup()
    {
        // The global must not outlive the bar it points to, and the bar is deleted with the window
        // on the next line.
        probar_wid = nullptr;
        m_window.reset();
    }

    void visibilityRule_data()
    {
        QTest::addColumn<bool>("hideButton");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("barShown");
        QTest::addColumn<bool>("buttonShown");
        // Both ends of the range hide bar and button: 0 and 100 are not a running job, while 1 is
        // already one.
        QTest::newRow("running") << false << 50 << true << true;
        QTest::newRow("running without button") << true << 50 << true << false;
        QTest::newRow("finished") << true << 100 << false << false;
        QTest::newRow("failed") << false << 0 << false << false;
        QTest::newRow("just started") << false << 1 << true << true;
    }
    void visibilityRule()
    {
        QFETCH(bool, hideButton);
        QFETCH(int, value);
        QFETCH(bool, barShown);
        QFETCH(bool, buttonShown);
        if (hideButton)
            m_bar->setCloseBtnshow(false);
        m_bar->setInfo(QStringLiteral("Loading"), value);
        QCOMPARE(m_bar->isVisible(), barShown);
        QCOMPARE(m_button->isVisible(), buttonShown);
    }

    void endOfJobBringsButtonBack()
    {
        m_bar->setCloseBtnshow(false);
        m_bar->setInfo(QStringLiteral("Booleans"), 50);
        QVERIFY(!m_button->isVisible());
        // Reaching 100 undoes the earlier setCloseBtnshow(false), so the job at 30 shows the
        // button without asking for it.
        m_bar->setInfo(QString(), 100);
        QVERIFY(m_bar->closeButtonShown());
        m_bar->setInfo(QStringLiteral("Next"), 30);
        QVERIFY(m_button->isVisible());
    }

    void valueOutOfRangeKeepsOld()
    {
        m_bar->setInfo(QStringLiteral("A"), 40);
        // 140 is above the range and is dropped, leaving 40; below, -5 is dropped in the same way
        // and leaves 0.
        m_bar->setInfo(QStringLiteral("B"), 140);
        QCOMPARE(m_bar->value(), 40);
        QVERIFY(m_bar->isVisible());
        m_bar->setInfo(QStringLiteral("C"), 0);
        m_bar->setInfo(QStringLiteral("D"), -5);
        QCOMPARE(m_bar->value(), 0);
        QVERIFY(!m_bar->isVisible());
    }

    void painting()
    {
        m_bar->setInfo(QStringLiteral("Loading"), 50);
        const QImage drawn = m_bar->grab().toImage();
        const QImage fill(QStringLiteral(":/image/processbar_fg.png"));
        const QImage track(QStringLiteral(":/image/processbar_bg.png"));
        // At 50 the fill covers 200 of the 400 pixels, so x = 100 lies in the fill and x = 300 in
        // the track. The last check makes sure the two colours differ, or the first two would
        // prove nothing.
        QCOMPARE(drawn.pixelColor(100, 7), fill.pixelColor(100, 7));
        QCOMPARE(drawn.pixelColor(300, 7), track.pixelColor(300, 7));
        QVERIFY(fill.pixelColor(100, 7) != track.pixelColor(300, 7));
    }

    void emptyCaptionStillShowsDots()
    {
        m_bar->setInfo(QString(), 50);
        const QImage drawn = m_bar->grab().toImage();
        int white = 0;
        for (int y = 22; y < 50; ++y)
            for (int x = 0; x < drawn.width(); ++x)
                white += drawn.pixelColor(x, y).lightness() > 200;
        QVERIFY(white > 0);
    }

    void cancelHidesFirst()
    {
        m_bar->setInfo(QStringLiteral("Slicing"), 50);
        QStringList order;
        // Runs inside the click, as both objects live in one thread, and so records the visibility
        // at the moment of the signal.
        connect(m_bar, &TrelProgressBar::sig_cancelJob, this, [this, &order] {
            order << (m_bar->isVisible() ? QStringLiteral("cancel while shown")
                                         : QStringLiteral("cancel after hide"));
        });
        QTest::mouseClick(m_button, Qt::LeftButton);
        QCOMPARE(order, QStringList{QStringLiteral("cancel after hide")});
        QVERIFY(!m_button->isVisible());
    }

    void handlerOnWorkerThread()
    {
        probar_wid = m_bar;
        QThread worker;
        // Has no parent, because an object with a parent cannot be moved to another thread; the
        // finished signal deletes it instead.
        auto *handler = new TrelDefaltProgressHandler;
        handler->info = QStringLiteral("Loading");
        handler->moveToThread(&worker);
        connect(&worker, &QThread::finished, handler, &QObject::deleteLater);
        worker.start();
        // The call is queued to the worker's event loop, since the handler lives there. The share
        // 0.42 must arrive as 42.
        QMetaObject::invokeMethod(handler, [handler] {
            handler->setCloseBtnshow(false);
            handler->update(0.42f);
        });
        QTRY_COMPARE(m_bar->value(), 42);
        QCOMPARE(m_bar->caption(), QStringLiteral("Loading"));
        QVERIFY(m_bar->isVisible());
        QVERIFY(!m_button->isVisible());
        QMetaObject::invokeMethod(handler, [handler] { handler->update(1.0f); });
        QTRY_VERIFY(!m_bar->isVisible());
        worker.quit();
        // A QThread must not be destroyed while it runs, and this one is a local.
        worker.wait();
    }

private:
    std::unique_ptr<QWidget> m_window;
    TrelProgressBar *m_bar = nullptr;
    QPushButton *m_button = nullptr;
};

TREL_TEST_WIDGETS_MAIN(tst_ProgressBar)
#include "tst_progressbar.moc"
