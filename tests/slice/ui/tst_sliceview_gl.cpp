/*
 * Drives a TrelSliceView through its form, synthetic mouse and key events and package files on
 * disk, and checks what the page emits, shows and reports. Each test builds its own page, so the
 * state that lasts from test to test is the temporary directory and the printer type singleton,
 * which is set before a test and reset after it. Reading a package ends some time after the call
 * that starts it, so those tests set the review mode and file name first, start the read, then
 * wait with a timeout before checking results.
 */
#include "SlicePreviewTestSupport.h"
#include "SliceUiMouse.h"
#include "TrelProgressRecorder.h"
#include "TrelScriptedDialogs.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "slice/TrelParseTcode.h"
#include "slice/ui/TrelSlice2DView.h"
#include "slice/ui/TrelSlice3DViewer.h"
#include "slice/ui/TrelSliceView.h"
#include "slice/ui/TrelSliceViewForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

namespace {

using SliceUiTest::mouse;

} // namespace

class tst_SliceView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void formHasItsObjectNames();
    void buttonsEmitTheirSignals();
    void settingsButtonHidesFirst();
    void viewerQuestion();
    void fileHandleIsReadOnlyAndClosedOnHide();
    void pixelTransformCentresTheScreen();
    void taskNameSentAsTyped();
    void languageChangeRecomputesTheTaskName();
    void dragStartsOnlyInTheTopRow();
    void packageReaderIsWired();
    void readFailureIsReported();

private:
    void show(TrelSliceView &page);
    // One directory serves the whole run and goes away with the test object, so each test that
    // writes here uses file names of its own.
    QTemporaryDir m_dir;
};

void tst_SliceView::init()
{
    // Qt Test calls init() before each test function, so the type is already chosen when the test
    // constructs its page.
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

void tst_SliceView::cleanup()
{
    // Qt Test runs cleanup() even after a failed check, which keeps one test's printer type out of
    // the next.
    Singleton<TrelPrinterTypeMgr>::resetForTest();
}

void tst_SliceView::show(TrelSliceView &page)
{
    page.resize(958, 757);
    page.show();
    // show() only asks the window system for a window; input and focus are dependable once it has
    // been exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
}

void tst_SliceView::formHasItsObjectNames()
{
    TrelSliceView page;
    for (const char *name :
         {"checkBox_show3D", "verticalSlider", "sliceInfo_view", "label", "label_printerName",
          "pushButton", "lineEdit_taskname", "sliceSaveBtn", "sliceSendBtn", "backMainViewBtn"}) {
        // The name doubles as the failure message, so a failing run tells which widget is missing
        // from the loop.
        QVERIFY2(page.findChild<QWidget *>(QString::fromLatin1(name)), name);
    }
    QCOMPARE(page.objectName(), QStringLiteral("TrelSliceView"));
    QCOMPARE(page.form()->sliceSaveBtn->text(), QStringLiteral("SAVE"));
    QCOMPARE(page.form()->pushButton->toolTip(), QStringLiteral("Edit Settings"));
    QVERIFY(page.form()->checkBox_show3D->isHidden());
    QVERIFY(page.layerNumberLabel()->isHidden());
    // The 3D viewer comes first in the views' row.
    QCOMPARE(page.form()->horizontalLayout_view->itemAt(0)->widget(), page.viewer3D());
    QCOMPARE(page.form()->horizontalLayout_view->itemAt(1)->widget(), page.view2D());
}

void tst_SliceView::buttonsEmitTheirSignals()
{
    TrelSliceView page;
    show(page);
    QSignalSpy save(&page, &TrelSliceView::saveSlice);
    QSignalSpy send(&page, &TrelSliceView::sendSlice);
    QSignalSpy back(&page, &TrelSliceView::backToWorldWiew);
    QTest::mouseClick(page.form()->sliceSaveBtn, Qt::LeftButton);
    QTest::mouseClick(page.form()->sliceSendBtn, Qt::LeftButton);
    QTest::mouseClick(page.form()->backMainViewBtn, Qt::LeftButton);
    // Exactly one emission per click: a missing connection gives 0 and a doubled one gives 2.
    QCOMPARE(save.size(), 1);
    QCOMPARE(send.size(), 1);
    QCOMPARE(back.size(), 1);
}

void tst_SliceView::settingsButtonHidesFirst()
{
    TrelSliceView page;
    show(page);
    bool hiddenWhenAsked = false;
    int asked = 0;
    connect(&page, &TrelSliceView::sig_changeToSetting, this, [&] {
        // Sampled inside the slot, because checking after the click could not tell whether the
        // page hid before or after it emitted the signal.
        hiddenWhenAsked = page.isHidden();
        ++asked;
    });
    QTest::mouseClick(page.form()->pushButton, Qt::LeftButton);
    QCOMPARE(asked, 1);
    QVERIFY(hiddenWhenAsked);
}

void tst_SliceView::viewerQuestion()
{
    TrelScriptedDialogs dialogs;
    TrelSliceView page;
    show(page);
    // The form starts with this box hidden, so it is shown by hand here instead of loading a
    // package first.
    page.form()->checkBox_show3D->show();
    page.viewer3D()->hide();
    // m11 is the horizontal scale of the 2D view. Taking the start scale as 1.0, it stays 1.0
    // after Cancel, becomes 2.0 when the box is cleared and returns to 1.0 after Yes.
    const double start = page.view2D()->transform().m11();

    // The answer has to be queued before the click, since the question is asked and answered while
    // the click is being handled.
    dialogs.messageAnswers.enqueue(TrelMessageCancel);
    QTest::mouseClick(page.form()->checkBox_show3D, Qt::LeftButton);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.at(0).title, QStringLiteral("Info"));
    QCOMPARE(dialogs.messages.at(0).text,
             QStringLiteral("This operation occupies too much resources and may cause the "
                            "operation to freeze."));
    // Cancel does not undo the tick: the box stays checked while the viewer stays hidden and the
    // scale is untouched. That is why the next click clears the box.
    QVERIFY(page.form()->checkBox_show3D->isChecked());
    QVERIFY(page.viewer3D()->isHidden());
    QCOMPARE(page.view2D()->transform().m11(), start);

    // Clearing it zooms the 2D view in although it was never zoomed out.
    QTest::mouseClick(page.form()->checkBox_show3D, Qt::LeftButton);
    QVERIFY(!page.form()->checkBox_show3D->isChecked());
    QCOMPARE(page.view2D()->transform().m11(), start * 2.0);

    dialogs.messageAnswers.enqueue(TrelMessageYes);
    QTest::mouseClick(page.form()->checkBox_show3D, Qt::LeftButton);
    QVERIFY(page.form()->checkBox_show3D->isChecked());
    QVERIFY(!page.viewer3D()->isHidden());
    QCOMPARE(page.view2D()->transform().m11(), start);
}

void tst_SliceView::fileHandleIsReadOnlyAndClosedOnHide()
{
    const QString path = m_dir.filePath(QStringLiteral("readonly.tslr"));
    {
        // The inner scope destroys the QFile, which flushes and closes it before the permissions
        // change and the page opens the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("package");
    }
    // With write permission gone, an ordinary user's read-write open would fail, so a successful
    // open shows that the page asks for reading only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
    TrelSliceView page;
    show(page);
    page.setSliceFileName(path);
    QVERIFY(page.hasOpenSliceFile()); // a write-protected package still opens
    page.hide();
    QVERIFY(!page.hasOpenSliceFile());
    page.hide();
    QVERIFY(!page.hasOpenSliceFile());
    // Hiding releases the handle but keeps the path.
    QCOMPARE(page.getSliceFilePath(), path);

    page.setSliceFileName(m_dir.filePath(QStringLiteral("missing.tslr")));
    QVERIFY(!page.hasOpenSliceFile());
}

void tst_SliceView::pixelTransformCentresTheScreen()
{
    TrelSliceView page;
    page.updateViewByPrinterType();
    QCOMPARE(page.getBuildArea(), QVector3D(192, 120, 180));
    const QPointF centre = page.getPixelTransform().map(QPointF(1920, 1200));
    QVERIFY(qAbs(centre.x()) < 1e-9 && qAbs(centre.y()) < 1e-9);
    // Pixel (0, 0) lands on minus half of the 192 by 120 build area. Going from there to the
    // centre takes 1920 pixels for 96 units and 1200 for 60, so both axes scale by 0.05 and y is
    // not flipped.
    QCOMPARE(page.getPixelTransform().map(QPointF(0, 0)), QPointF(-96, -60));
    QCOMPARE(page.viewer3D()->cameraDistance(), 1000.0f);
}

void tst_SliceView::taskNameSentAsTyped()
{
    TrelSliceView page;
    show(page);
    QSignalSpy names(&page, &TrelSliceView::sig_sendTaskName);
    QLineEdit *edit = page.form()->lineEdit_taskname;
    edit->setText(QStringLiteral("x"));
    edit->setFocus();
    // A real key press empties the field, so the Return that follows must send an empty name
    // rather than skip the signal.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(names.size() >= 1);
    QCOMPARE(names.last().at(0).toString(), QString());

    // Outer spaces, the slash, the single escaped backslash and the dots must all arrive
    // unchanged: nothing is trimmed or replaced on the way to the signal.
    edit->setText(QStringLiteral(" a/b\\..  "));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(names.last().at(0).toString(), QStringLiteral(" a/b\\..  "));
}

void tst_SliceView::languageChangeRecomputesTheTaskName()
{
    TrelSliceView page;
    show(page);
    TrelPrinterProperty printer = smallPrinter();
    page.onSetCurrentPrinter(printer);
    QCOMPARE(page.form()->label_printerName->text(), QStringLiteral("Bench"));
    SliceInfo info = squareSlice(2);
    info.sliceName = QStringLiteral("models/crown.tslr");
    page.setSliceInfo(info);
    page.setShowProfileInfo(previewProfile());
    // The folder and the extension are dropped and the printer type is appended: models/crown.tslr
    // becomes crown-KOVA.
    QCOMPARE(page.form()->lineEdit_taskname->text(), QStringLiteral("crown-KOVA"));
    QVERIFY(page.form()->label->text().startsWith(QStringLiteral("Profile Name:Dental Model\n")));
    QCOMPARE(page.form()->label->styleSheet(), QStringLiteral("font-size:14px;"));

    page.form()->lineEdit_taskname->setText(QStringLiteral("typed"));
    // Created after setText(), so the single emission counted below belongs to retranslateUi(),
    // which replaces the typed text and announces the recomputed name.
    QSignalSpy names(&page, &TrelSliceView::sig_sendTaskName);
    page.retranslateUi();
    QCOMPARE(page.form()->lineEdit_taskname->text(), QStringLiteral("crown-KOVA"));
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.at(0).at(0).toString(), QStringLiteral("crown-KOVA"));
}

void tst_SliceView::dragStartsOnlyInTheTopRow()
{
    QWidget parent;
    parent.resize(1200, 900);
    // The page is a child so that pos() is relative to the parent and no window manager can shift
    // it. The parent deletes it.
    TrelSliceView *page = new TrelSliceView(&parent);
    page->setGeometry(50, 50, 958, 757);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    const QPoint start = page->pos();

    // A press at y = 1 is already below the row that starts a drag, so the same 30 by 20 movement
    // must leave the page in place.
    mouse(page, QEvent::MouseButtonPress, QPoint(100, 1), Qt::LeftButton, Qt::LeftButton);
    mouse(page, QEvent::MouseMove, QPoint(130, 21), Qt::NoButton, Qt::LeftButton);
    mouse(page, QEvent::MouseButtonRelease, QPoint(130, 21), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(page->pos(), start);

    mouse(page, QEvent::MouseButtonPress, QPoint(100, 0), Qt::LeftButton, Qt::LeftButton);
    // Qt move events have no causing button; the held button is passed as state. From (100, 0) to
    // (130, 20) the page moves from (50, 50) to (80, 70).
    mouse(page, QEvent::MouseMove, QPoint(130, 20), Qt::NoButton, Qt::LeftButton);
    mouse(page, QEvent::MouseButtonRelease, QPoint(130, 20), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(page->pos(), start + QPoint(30, 20));
}

void tst_SliceView::packageReaderIsWired()
{
    const QString path = m_dir.filePath(QStringLiteral("wired.tslr"));
    QVERIFY(exportPackage(path, squareSlice(3), previewProfile(), smallPrinter()));

    TrelProgressRecorder progress;
    TrelSliceView page;
    show(page);
    QSignalSpy tcode(&page, &TrelSliceView::loadTcodeFinished);
    QSignalSpy loaded(&page, &TrelSliceView::loadSliceFinished);
    // The spies count emissions but cannot compare two signals in time, so each slot appends its
    // own number: the tcode signal must come before the slice signal.
    QList<int> order;
    connect(&page, &TrelSliceView::loadTcodeFinished, this, [&] { order << 1; });
    connect(&page, &TrelSliceView::loadSliceFinished, this, [&] { order << 2; });
    page.setReviewLayerMode(ReviewPackageImages);
    page.setSliceFileName(path);
    page.vectorOrRasterCreate3DLayer();
    // Spins the event loop until the read reports back, for at most 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
    QCOMPARE(order, (QList<int>{1, 2}));
    QCOMPARE(loaded.at(0).at(0).value<Profile>().name, QStringLiteral("Dental Model"));
    QCOMPARE(page.getLoadedFileKind(), 2);
    // Layers are numbered from 1 on the slider, so a slice made with 3 gives the range 1 to 3.
    QCOMPARE(page.form()->verticalSlider->minimum(), 1);
    QCOMPARE(page.form()->verticalSlider->maximum(), 3);
    QCOMPARE(progress.last(), 100);
    // A finished load offers the 3D box but leaves it unticked and the viewer hidden.
    // isVisibleTo() asks about the box relative to the page, whatever the state of the window.
    QVERIFY(page.form()->checkBox_show3D->isVisibleTo(&page));
    QVERIFY(!page.form()->checkBox_show3D->isChecked());
    QVERIFY(page.viewer3D()->isHidden());
}

void tst_SliceView::readFailureIsReported()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.tslr"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'x'));
    }
    TrelScriptedDialogs dialogs;
    TrelProgressRecorder progress;
    TrelSliceView page;
    TrelTest::QueuedSpy failed(page.packageReader(), &TrelParseTcode::taskFailed);
    page.setReviewLayerMode(ReviewPackageImages);
    page.setSliceFileName(path);
    page.vectorOrRasterCreate3DLayer();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages.size(), 1, 10000);
    QCOMPARE(failed.size(), 1);
    const QString code = failed.at(0).at(0).toString();
    QCOMPARE(dialogs.messages.at(0).kind, TrelMessageRequest::Error);
    // The code, then the reader's account of the refusal, which names the file.
    const QString text = dialogs.messages.at(0).text;
    // The code is taken from the reader's own signal, so the dialog and taskFailed must agree on
    // it.
    QVERIFY2(text.startsWith(QStringLiteral("An error occurred while reading Slice file. \nError:")
                             + code + QLatin1Char('\n')),
             qPrintable(text));
    // The message shows the path with the platform's separators, so the expected path is converted
    // too.
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
    // A failed read must end by clearing the progress display: empty text and 0.
    QCOMPARE(progress.calls.last(), qMakePair(QString(), 0));
    QCOMPARE(page.form()->verticalSlider->maximum(), 1);
}

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is declared in
// this source file.
TREL_TEST_WIDGETS_MAIN(tst_SliceView)
#include "tst_sliceview_gl.moc"
