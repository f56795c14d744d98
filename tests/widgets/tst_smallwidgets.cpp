/*
 * Checks the loading dialog's range, cancel button and modal result, and the fixed form and
 * background of the workflow info window. The tests reach into the dialog's child widgets
 * directly, and each builds its own objects, so none depends on another.
 */
#include "TrelTestMain.h"

#include "widgets/TrelLoadingBar.h"
#include "widgets/workFlowInfoWnd.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <limits>

class tst_SmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    void loadingBarProgress_data()
    {
        QTest::addColumn<qlonglong>("done");
        QTest::addColumn<qlonglong>("total");
        QTest::addColumn<double>("share");
        QTest::newRow("a quarter") << 50LL << 200LL << 0.25;
        // Neither number fits the 32-bit int of a QProgressBar, and cutting them to 32 bits would
        // leave 0. Only the ratio is compared, so the bar may scale both.
        QTest::newRow("several GiB") << (3LL << 32) << (6LL << 32) << 0.5;
        // A negative share marks a row without a ratio to compare; only the maximum is checked
        // then.
        QTest::newRow("negative total") << 5LL << -10LL << -1.0;
    }
    void loadingBarProgress()
    {
        QFETCH(qlonglong, done);
        QFETCH(qlonglong, total);
        QFETCH(double, share);
        TrelLoadingBar bar;
        bar.setProgress(done, total);
        QVERIFY(bar.progressBar->maximum() >= 0);
        if (share >= 0)
            QCOMPARE(double(bar.GetValue()) / bar.progressBar->maximum(), share);
    }

    void loadingBarBusyAndRange()
    {
        TrelLoadingBar bar(10, 20, true);
        QVERIFY(bar.isModal());
        QCOMPARE(bar.progressBar->minimum(), 10);
        QCOMPARE(bar.progressBar->maximum(), 20);
        QCOMPARE(bar.maximumSize(), QSize(364, 42));
        // A range of 0 to 0 is how QProgressBar shows a busy state.
        bar.setProgress(0, 0);
        QCOMPARE(bar.progressBar->minimum(), 0);
        QCOMPARE(bar.progressBar->maximum(), 0);
        bar.setDescription(QStringLiteral("Loading"));
        QCOMPARE(bar.windowTitle(), QStringLiteral("Loading"));
    }

    void loadingBarCancelButtonReturns()
    {
        TrelLoadingBar bar;
        bar.useCancelButton(false);
        // The button has to leave the layout as well as be hidden, and later return as its last
        // item. The dialog is not shown here, so isHidden is asked, not isVisible.
        QCOMPARE(bar.horizontalLayout->indexOf(bar.pushButton), -1);
        QVERIFY(bar.pushButton->isHidden());
        bar.useCancelButton(true);
        QCOMPARE(bar.horizontalLayout->indexOf(bar.pushButton), bar.horizontalLayout->count() - 1);
        QVERIFY(!bar.pushButton->isHidden());
    }

    void loadingBarCancelRejects()
    {
        TrelLoadingBar bar;
        QSignalSpy rejected(&bar, &QDialog::rejected);
        // exec() blocks, so the click is queued first and runs inside the dialog's own event loop.
        QTimer::singleShot(0, &bar, [&bar] { QTest::mouseClick(bar.pushButton, Qt::LeftButton); });
        QCOMPARE(bar.exec(), 0);
        QCOMPARE(rejected.count(), 1);
    }

    void infoWindowForm()
    {
        QWidget view;
        auto *info = new workFlowInfoWnd(&view);
        info->setObjectName(QStringLiteral("workFlowTipsWidget"));
        info->hide();
        QVERIFY(info->isHidden());
        QCOMPARE(info->form()->label->text(), QStringLiteral("TextLabel"));
        QCOMPARE(info->form()->label->geometry(), QRect(10, 20, 141, 21));
        info->show();
        const QImage drawn = info->grab().toImage();
        // The point lies outside the label, which ends at x = 150 and y = 40, so it shows the
        // window's background.
        QCOMPARE(drawn.pixelColor(170, 200), QColor(0x35, 0x39, 0x45));
    }
};

TREL_TEST_WIDGETS_MAIN(tst_SmallWidgets)
#include "tst_smallwidgets.moc"
