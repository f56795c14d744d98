/*
 * Tests the container that holds the general, edit and settings pages: which page it shows, how it
 * divides its height, and how it passes messages between the pages and its two observers. Two
 * recording observers stand in for the model side and the support side; they note each call as
 * text, so a test can check what was called, with which value and on which side. Traffic runs both
 * ways, and a change that comes from an observer's side must not be sent back to it as an edit.
 */
#include "SupportUiTestSupport.h"
#include "TrelTestMain.h"

#include "support/ui/GeneralSupportUIForm.h"
#include "support/ui/TrelEditSupportUI.h"
#include "support/ui/TrelGeneralSupportUI.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "support/ui/settingssupportui.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QUrl>

#include <functional>

using namespace SupportUiTest;

namespace {

// Takes the place of the browser. QDesktopServices calls the handler's method by its name, so open
// has to be a slot of a QObject.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

class tst_SupportUIContainer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        reset(QStringLiteral("Splint"));
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(400, 1200);
        m_container = new TrelSupportUIContainer(m_parent.get());
        // The height tests depend on this offset, which they read back through y().
        m_container->move(0, 50);
        m_container->setModelInstanceObserver(&m_models);
        m_container->setSupportInstanceObserver(&m_supports);
        // Attaching the observers may already have called them, and they are members that live
        // through all tests. Emptying the lists last lets each test compare with exactly the calls
        // it causes.
        m_models.calls.clear();
        m_supports.calls.clear();
    }
    // Deletes the container too, as it is a child of this widget. The observers are members and
    // outlive it.
    void cleanup() { m_parent.reset(); }

    void setUp()
    {
        QCOMPARE(m_container->getType(), 5);
        Ui_TrelSupportUIContainer *ui = m_container->form();
        QVERIFY(ui->title_label_2->isHidden());
        QVERIFY(ui->settingInfo->isHidden());
        QVERIFY(ui->scrollArea_edit->isHidden());
        QVERIFY(ui->scrollArea_settings->isHidden());
        QVERIFY(!ui->scrollArea_support->isHidden());
        QCOMPARE(ui->scrollArea_support->widget(), m_container->generalPage());
        // Inside the container the page is 570 high, while a page built on its own has 470.
        QCOMPARE(m_container->generalPage()->height(), 570);
        QCOMPARE(ui->scrollArea_support->geometry(), QRect(5, 60, 310, 460));
        QCOMPARE(m_container->width(), 335);
    }

    // With the container at 50, its height is avail less 50, from 0 up to 645: 519 gives 469, and
    // 10 gives 0. On the general page the support area gets 75 less than that, up to its full 570:
    // 469 gives 394. While editing, the support area keeps its 570 and the edit area shrinks
    // instead, 286 less 80 being 206. An edit area of -1 means that it is not checked.
    void heightRule_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("avail");
        QTest::addColumn<int>("container");
        QTest::addColumn<int>("supportArea");
        QTest::addColumn<int>("editArea");
        // While the page scrolls, its area is wider by the scroll bar's room, so that the
        // bar covers none of its buttons.
        QTest::addColumn<int>("supportWidth");
        QTest::newRow("general, 519") << false << 519 << 469 << 394 << -1 << 322;
        // Below the full height the page scrolls inside the room, never past it.
        QTest::newRow("general, 520") << false << 520 << 470 << 395 << -1 << 322;
        // One pixel short of the full 570, so the area still scrolls and is 322 wide; from 695 on
        // it is 310.
        QTest::newRow("general, 694") << false << 694 << 644 << 569 << -1 << 322;
        QTest::newRow("general, 695") << false << 695 << 645 << 570 << -1 << 310;
        QTest::newRow("editing, 336") << true << 336 << 286 << 570 << 206 << 310;
        QTest::newRow("editing, 695") << true << 695 << 645 << 570 << -1 << 310;
        QTest::newRow("no room at all") << false << 10 << 0 << 0 << -1 << 322;
    }
    void heightRule()
    {
        QFETCH(bool, editing);
        QFETCH(int, avail);
        QFETCH(int, container);
        QFETCH(int, supportArea);
        QFETCH(int, editArea);
        QFETCH(int, supportWidth);
        if (editing)
            m_container->onStartEditSupport();
        // The signal carries the height of the main widget, not the room below the container's
        // top, so an avail of 519 is sent as 569.
        emit m_container->mainWidgetSizeChanged(avail + m_container->y());
        QCOMPARE(m_container->height(), container);
        QCOMPARE(m_container->form()->scrollArea_support->height(), supportArea);
        if (editArea >= 0)
            QCOMPARE(m_container->form()->scrollArea_edit->height(), editArea);
        QCOMPARE(m_container->form()->scrollArea_support->width(), supportWidth);
        // The wider area must still fit: it starts at 5, and with a width of 322 its last pixel is
        // at 326, inside the container's 335.
        QVERIFY(m_container->form()->scrollArea_support->geometry().right() < m_container->width());
    }

    // The sizes of a picked support go into the parameters and from there into the edit page,
    // where radii show as diameters: 0.8 becomes 1.6 and 0.4 becomes 0.8.
    void pickedSupportLoadsItsSizes()
    {
        NotifySelectedSupportArgs args;
        args.touchPointRadius = 0.4f;
        args.headLength = 2.0f;
        args.bodyRadius = 0.8f;
        args.touchHeadRate = 0.6f;
        QSignalSpy generalEdited(m_container->generalPage(),
                                 &TrelGeneralSupportUI::sig_editedParam);
        m_container->onSelectedOneWholeSupports(args);
        QCOMPARE(params()->supportTouchPointRadius(), 0.4f);
        QCOMPARE(params()->supportHeadLength(), 2.0f);
        QCOMPARE(params()->supportBodyRadius(), 0.8f);
        QCOMPARE(params()->currentTouchHeadRate(), 0.6f);
        TrelEditSupportUI *edit = m_container->editPage();
        QCOMPARE(edit->form()->m_Diameter->value(), 1.6);
        QCOMPARE(edit->form()->m_TouchPointSize->value(), 0.8);
        QCOMPARE(edit->form()->m_HeadLength->value(), 2.0);
        QCOMPARE(generalEdited.count(), 0);
        // Showing the sizes changes the boxes, but that must not come back as an edit, or merely
        // picking a support would alter it.
        QVERIFY(m_supports.calls.isEmpty());
    }

    // Each row names the call one trigger has to cause and the observer it belongs to. The row
    // number is the index into the trigger array in relays, so a new entry has to go to the same
    // place in both lists.
    void relays_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("toSupports");
        QTest::addColumn<QString>("call");
        const QList<std::pair<bool, QString>> rows = {{true, "beginEditTouchPointSize"},
                                                      {true, "editTouchPointSizeChanging 0.25"},
                                                      {true, "endEditTouchPointSize"},
                                                      {true, "beginEditSupportHeadLength"},
                                                      {true, "editSupportHeadLengthChanging 2.5"},
                                                      {true, "endEditSupportHeadLength"},
                                                      {true, "beginEditSupportBodyRadius"},
                                                      {true, "editSupportBodyRadiusChanging 0.7"},
                                                      {true, "endEditSupportBodyRadius"},
                                                      {true, "editSupportTouchAndHeadRate 0.3 0.8"},
                                                      {true, "editCustomerGenerateChanged"},
                                                      {true, "changeEditMode Advanced"},
                                                      {false, "onRemoveAllSupports"},
                                                      {false, "onRemoveAllSupportsOnSelectedModel"},
                                                      {true, "applyEditSupport"},
                                                      {false, "updateModelHeight 6.5"}};
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(qPrintable(rows[i].second)) << i << rows[i].first << rows[i].second;
    }
    void relays()
    {
        QFETCH(int, row);
        QFETCH(bool, toSupports);
        QFETCH(QString, call);
        TrelEditSupportUI *e = m_container->editPage();
        TrelGeneralSupportUI *g = m_container->generalPage();
        // In the order of the rows in relays_data. Most entries emit the page's signal directly;
        // the two delete buttons are clicked, and the height is set in its box. The base signal of
        // the general page is expected to arrive as applyEditSupport, a link the names do not
        // show.
        const std::function<void()> triggers[] = {
            [e] { emit e->sig_startEditTouchPoint(); },
            [e] { emit e->sig_touchPointSupportChanging(0.25f); },
            [e] { emit e->sig_endEditTouchPoint(); },
            [e] { emit e->sig_startEditSupportHeadLength(); },
            [e] { emit e->sig_supportHeadLengthChanging(2.5f); },
            [e] { emit e->sig_endEditSupportHeadLength(); },
            [e] { emit e->sig_startEditSupportBodyRadius(); },
            [e] { emit e->sig_supportBodyRadiusChanging(0.7f); },
            [e] { emit e->sig_endEditSupportBodyRadius(); },
            [e] { emit e->sig_editTouchHeadRate(0.3f, 0.8f); },
            [e] { emit e->sig_editCustomerGenetateChange(); },
            [e] { emit e->sig_ChangeEditMode(QStringLiteral("Advanced")); },
            [e] { QTest::mouseClick(e->form()->m_pBtnDeleteAllSupports, Qt::LeftButton); },
            [g] { QTest::mouseClick(g->form()->m_pBtnDeleteAllSupport, Qt::LeftButton); },
            [g] { emit g->sig_updateSupportBase(); },
            [g] { g->form()->m_ModelHeight->setValue(6.5); },
        };
        triggers[row]();
        const QStringList expected{call};
        // The whole list is compared, so a call made twice, as by a doubled connection, fails as
        // well as a missing one.
        QCOMPARE(toSupports ? m_supports.calls : m_models.calls, expected);
        QVERIFY((toSupports ? m_models.calls : m_supports.calls).isEmpty());
    }

    // The height has to reach the models once, and the box must still be white after the observer
    // was called.
    void typedHeightLiftsAndStaysWhite()
    {
        QDoubleSpinBox *box = m_container->generalPage()->form()->m_ModelHeight;
        box->setValue(4.5);
        QCOMPARE(m_models.calls, QStringList{QStringLiteral("updateModelHeight 4.5")});
        QVERIFY(box->styleSheet().contains(QLatin1String("255, 255, 255")));
    }

    void modelPresence()
    {
        m_container->onNotHaveModel();
        QVERIFY(!m_container->isEnabled());
        QVERIFY(!m_container->generalPage()->isEnabled());
        QVERIFY(!m_container->editPage()->isEnabled());
        m_container->onHaveModel();
        // A widget inside a disabled parent counts as disabled, so this also shows that the
        // container itself is enabled again.
        QVERIFY(m_container->generalPage()->isEnabled());
    }

    // The box shows the z of the model's position, both on selection and on each move. The model
    // already has that height, so none of this may lead to updateModelHeight.
    void liftHeightFollowsModel()
    {
        NotifySelectModelArgs args;
        args.position = QVector3D(1, 2, 3.25f);
        m_container->onSelectedModel(args);
        QDoubleSpinBox *box = m_container->generalPage()->form()->m_ModelHeight;
        QCOMPARE(box->value(), 3.25);
        QVERIFY(m_container->generalPage()->form()->m_pBtnGenerateSupport->isEnabled());
        m_container->onMovedModel(QVector3D(0, 0, 6));
        QCOMPARE(box->value(), 6.0);
        QVERIFY(m_models.calls.isEmpty());
        m_container->onDeselectedModel();
        QVERIFY(!m_container->generalPage()->form()->m_pBtnGenerateSupport->isEnabled());
        QVERIFY(!box->isEnabled());
    }

    // When the selected models have different heights, the box shows a word in place of a number.
    // The first number entered after that applies to all of them and ends the mixed state.
    void mixedLiftsShowMixedAndTakeTheTypedHeight()
    {
        NotifySelectModelArgs args;
        args.position = QVector3D(0, 0, 0);
        args.liftsDiffer = true;
        m_container->onSelectedModel(args);
        TrelGeneralSupportUI *page = m_container->generalPage();
        QDoubleSpinBox *box = page->form()->m_ModelHeight;
        QVERIFY(page->showsMixedModelHeight());
        QCOMPARE(box->text(), QStringLiteral("mixed"));
        QVERIFY(m_models.calls.isEmpty());
        // Typing the lowest one's height still reaches every model.
        box->setValue(0.0);
        QCOMPARE(m_models.calls, QStringList{QStringLiteral("updateModelHeight 0")});
        QVERIFY(!page->showsMixedModelHeight());
        m_models.calls.clear();
        // The mixed state can also begin and end through moves, with no new selection. Here the
        // common height arrives first and the flag is cleared after it, so the box has to show the
        // 2.0 it was given while still mixed.
        m_container->onMovedModelLifts(true);
        QVERIFY(page->showsMixedModelHeight());
        m_container->onMovedModel(QVector3D(0, 0, 2));
        m_container->onMovedModelLifts(false);
        QCOMPARE(box->value(), 2.0);
        QVERIFY(!page->showsMixedModelHeight());
        // None of the moves may be reported back as a typed height.
        QVERIFY(m_models.calls.isEmpty());
    }

    void editingModes()
    {
        QSignalSpy mode(m_container, &TrelSupportUIContainer::changeOperationMode);
        QSignalSpy size(m_container, &TrelSupportUIContainer::updateWidgetSize);
        QTest::mouseClick(m_container->generalPage()->form()->m_pBtnEditSupport, Qt::LeftButton);
        QVERIFY(!m_container->isGeneralPageCurrent());
        QTest::mouseClick(m_container->generalPage()->form()->m_pBtnApplyEditSupport,
                          Qt::LeftButton);
        QVERIFY(m_container->isGeneralPageCurrent());
        QCOMPARE(mode.count(), 2);
        // The mode number equals the getType of the page being shown: 6 for the edit page and 5
        // for the general page. Leaving the supports altogether sends 0.
        QCOMPARE(mode.at(0).first().toInt(), 6);
        QCOMPARE(mode.at(1).first().toInt(), 5);
        QCOMPARE(size.count(), 2);
        QCOMPARE(m_supports.calls, QStringList{QStringLiteral("applyEditSupport")});
        // After editing the container is back at its full height.
        QCOMPARE(m_container->height(), 645);
        m_container->onEndSupport();
        QCOMPARE(mode.last().first().toInt(), 0);
    }

    void settingsPage()
    {
        Ui_TrelSupportUIContainer *ui = m_container->form();
        m_container->onStartSettingsSupport();
        QVERIFY(ui->scrollArea_support->isHidden());
        QVERIFY(!ui->scrollArea_settings->isHidden());
        // Save is the way back: the container hears the settings page's signal and shows the
        // support area again.
        QTest::mouseClick(m_container->settingsPage()->form()->m_pBtnSaveSupport, Qt::LeftButton);
        QVERIFY(!ui->scrollArea_support->isHidden());
        QVERIFY(ui->scrollArea_settings->isHidden());
    }

    void printerInfoHidesSettingsAndRefreshes()
    {
        Ui_TrelSupportUIContainer *ui = m_container->form();
        m_container->onStartSettingsSupport();
        // Unlike the spacing for Splint in the file, so the 4.0 below proves that new printer data
        // reloads the parameters.
        params()->setSupportPointSpace(9, false);
        m_container->updatePrinterInfo(QStringLiteral("KOVA"), QStringLiteral("8K"),
                                       QStringLiteral("Resin"), QStringLiteral("Splint"));
        QVERIFY(ui->scrollArea_settings->isHidden());
        QCOMPARE(m_container->generalPage()->printerInfo.size(), 4);
        QCOMPARE(m_container->generalPage()->printerInfo.first(), QStringLiteral("KOVA"));
        QCOMPARE(params()->supportPointSpace(), 4.0f);
        m_container->updatePrinterInfo({}, {}, {}, {});
        QVERIFY(ui->scrollArea_settings->isHidden());
    }

    // The request goes out once through the container's own signal and the button locks itself,
    // which blocks a second click until the buttons are enabled again.
    void generationRequestAndButtons()
    {
        QSignalSpy start(m_container, &TrelSupportUIContainer::sig_startGenerateSupport);
        QPushButton *generate = m_container->generalPage()->form()->m_pBtnGenerateSupport;
        QTest::mouseClick(generate, Qt::LeftButton);
        QCOMPARE(start.count(), 1);
        QVERIFY(!generate->isEnabled());
        // This signal of the container serves as an input: emitting it from outside unlocks the
        // general page's buttons.
        emit m_container->generalViewBtnEnable(true);
        QVERIFY(generate->isEnabled());
    }

    void helpButton()
    {
        UrlRecorder recorder;
        // From here on https addresses go to the recorder, so the test opens no browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        m_container->on_settingInfo_clicked();
        // With no address in the settings the button does nothing. The address is looked up at
        // each click, so the one stored below works without a new container.
        QVERIFY(recorder.opened.isEmpty());
        QSettings().setValue(QStringLiteral("Deployment/URL_SUPPORT_EDITSUPPORT"),
                             QStringLiteral("https://help.example.org/supports"));
        m_container->on_settingInfo_clicked();
        QCOMPARE(recorder.opened,
                 QList<QUrl>{QUrl(QStringLiteral("https://help.example.org/supports"))});
        // The recorder is a local object, so it has to be unregistered before it goes.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void retranslate()
    {
        m_container->retranslateUi();
        // The settings page fills this list only when it is translated, so the three entries show
        // that the container passes the call on to its pages.
        QCOMPARE(m_container->settingsPage()->form()->m_BaseType->count(), 3);
        QCOMPARE(m_container->form()->title_label->text(), QStringLiteral("Supports"));
    }

private:
    std::unique_ptr<QWidget> m_parent;
    TrelSupportUIContainer *m_container = nullptr;
    // Two recorders of the same type, one for each role, so that a call sent to the wrong side can
    // be told from a right one.
    RecordingObserver m_models;
    RecordingObserver m_supports;
};

TREL_TEST_WIDGETS_MAIN(tst_SupportUIContainer)
#include "tst_supportuicontainer.moc"
