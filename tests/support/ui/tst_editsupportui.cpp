/*
 * Tests the edit page on its own, without container or manager, against the shared support
 * parameters. Before each test init resets those parameters; a test then builds a page, changes a
 * box or a parameter, and checks the boxes, the stored values and the signals. The boxes depend on
 * each other: the diameter is the upper limit of the touch point size and the lower limit of the
 * head length, so one change can move a second box and make it report too.
 */
#include "SupportUiTestSupport.h"
#include "TrelTestMain.h"

#include "support/ui/TrelEditSupportUI.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>

using namespace SupportUiTest;

class tst_EditSupportUI : public QObject
{
    Q_OBJECT

private slots:
    void init() { reset(QStringLiteral("Splint")); }

    void startShowsDiameters()
    {
        TrelEditSupportUI page;
        Ui_EditSupportUI *ui = page.form();
        QCOMPARE(page.getType(), 6);
        QCOMPARE(ui->m_Diameter->value(), 2.0);
        QCOMPARE(ui->m_TouchPointSize->value(), 1.0);
        QCOMPARE(ui->m_TouchPointSize->maximum(), 2.0);
        QCOMPARE(ui->m_HeadLength->value(), 2.0);
        // The stored 1.8 is below the head length box's minimum, which equals the diameter of 2.0,
        // so the box shows 2.0. Building the page must not write that raised value back.
        QCOMPARE(params()->supportHeadLength(), 1.8f);
        QVERIFY(ui->m_mode->isHidden());
        QVERIFY(ui->m_pCBLittleSupport->isHidden());
        QCOMPARE(ui->m_mode->count(), 2);
        QCOMPARE(params()->editModeStyle(), TrelSupportParam::EDIT_NORMAL);
    }

    // A diameter of 1.5 is stored as radius 0.75 and moves the limits of both other boxes to 1.5.
    // The shared list records the order of two different signals, which two separate spies could
    // not show.
    void diameterStoresRadius()
    {
        TrelEditSupportUI page;
        QStringList order;
        connect(&page, &TrelEditSupportUI::sig_editedParam, this,
                [&order] { order << QStringLiteral("edited"); });
        connect(&page, &TrelEditSupportUI::sig_supportBodyRadiusChanging, this,
                [&order](float r) { order << QStringLiteral("body %1").arg(r); });
        page.form()->m_Diameter->setValue(1.5);
        QCOMPARE(params()->supportBodyRadius(), 0.75f);
        QCOMPARE(page.form()->m_TouchPointSize->maximum(), 1.5);
        QCOMPARE(page.form()->m_HeadLength->minimum(), 1.5);
        QCOMPARE(order, (QStringList{QStringLiteral("edited"), QStringLiteral("body 0.75")}));
    }

    // Lowering the diameter from 3.0 to 1.2 also lowers the touch point maximum to 1.2, so that
    // box falls from 2.0 to 1.2 and reports its radius 0.6. This has to happen before the body
    // signal, so that whoever handles the body radius already finds the new touch radius stored.
    // The head length of 4.0 is above its new minimum and stays.
    void clampedBoxReportsFirst()
    {
        params()->setSupportBodyRadius(1.5f, false);
        params()->setSupportTouchPointRadius(1.0f, false);
        params()->setSupportHeadLength(4.0f, false);
        TrelEditSupportUI page;
        QCOMPARE(page.form()->m_TouchPointSize->value(), 2.0);
        QCOMPARE(page.form()->m_Diameter->value(), 3.0);
        QStringList order;
        connect(&page, &TrelEditSupportUI::sig_touchPointSupportChanging, this,
                [&order](float r) { order << QStringLiteral("touch %1").arg(r); });
        connect(&page, &TrelEditSupportUI::sig_supportBodyRadiusChanging, this, [&order](float r) {
            order << QStringLiteral("body %1 (touch %2 stored)")
                         .arg(r)
                         .arg(params()->supportTouchPointRadius());
        });
        page.form()->m_Diameter->setValue(1.2);
        QCOMPARE(order, (QStringList{QStringLiteral("touch 0.6"),
                                     QStringLiteral("body 0.6 (touch 0.6 stored)")}));
        QCOMPARE(params()->supportBodyRadius(), 0.6f);
        QCOMPARE(params()->supportHeadLength(), 4.0f);
    }

    // QtTest runs boxLimits once per row. The box column is an object name, by which the test
    // finds the spin box in the page.
    void boxLimits_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("shown");
        QTest::newRow("diameter above 5") << "m_Diameter" << 7.0 << 5.0;
        QTest::newRow("diameter below 0.5") << "m_Diameter" << 0.1 << 0.5;
        QTest::newRow("head length above 15") << "m_HeadLength" << 20.0 << 15.0;
        QTest::newRow("touch point below 0.2") << "m_TouchPointSize" << 0.0 << 0.2;
    }
    void boxLimits()
    {
        QFETCH(QString, box);
        QFETCH(double, typed);
        QFETCH(double, shown);
        // A diameter of 5.0 makes 5.0 the minimum head length, so the 6.0 below is a valid start,
        // and the touch point of 1.0 fits under its maximum.
        params()->setSupportBodyRadius(2.5f, false);
        params()->setSupportTouchPointRadius(0.5f, false);
        params()->setSupportHeadLength(6.0f, false);
        TrelEditSupportUI page;
        auto *spin = page.findChild<QDoubleSpinBox *>(box);
        spin->setValue(typed);
        QCOMPARE(spin->value(), shown);
    }

    void notifiedChangeShowsAndEmitsNothing()
    {
        TrelEditSupportUI page;
        params()->registerParamDelegate(&page);
        QSignalSpy edited(&page, &TrelEditSupportUI::sig_editedParam);
        params()->setSupportBodyRadius(0.9f, false);
        params()->setSupportHeadLength(2.5f, false);
        // Only this last setter is told to notify, and that single call has to bring all three
        // values into the boxes: radius 0.9 shows as 1.8 and 0.3 as 0.6, while the head length is
        // shown as it is.
        params()->setSupportTouchPointRadius(0.3f, true);
        QCOMPARE(page.form()->m_Diameter->value(), 1.8);
        QCOMPARE(page.form()->m_HeadLength->value(), 2.5);
        QCOMPARE(page.form()->m_TouchPointSize->value(), 0.6);
        QCOMPARE(edited.count(), 0);
        // The page is a local object and the parameters outlive it, so it must leave their
        // delegates before it is destroyed.
        params()->unRegisterParamDelegate(&page);
    }

    // The check box for little supports can be used only in the second mode, and while it is
    // checked the diameter box is locked. Going back to the first mode has to undo all of this,
    // the stored flag included, or the diameter would stay locked with no usable check box to free
    // it.
    void littleSupportsAndMode()
    {
        TrelEditSupportUI page;
        Ui_EditSupportUI *ui = page.form();
        QSignalSpy mode(&page, &TrelEditSupportUI::sig_ChangeEditMode);
        ui->m_mode->setCurrentIndex(1);
        QCOMPARE(mode.takeFirst().first().toString(), QStringLiteral("Advanced"));
        QVERIFY(ui->m_pCBLittleSupport->isEnabled());
        QVERIFY(!ui->m_pCBLittleSupport->isChecked());
        ui->m_pCBLittleSupport->click();
        QVERIFY(params()->generateLittleSupport());
        QVERIFY(!ui->m_Diameter->isEnabled());
        ui->m_mode->setCurrentIndex(0);
        QCOMPARE(mode.takeFirst().first().toString(), QStringLiteral("Normal"));
        QVERIFY(!ui->m_pCBLittleSupport->isChecked());
        QVERIFY(!params()->generateLittleSupport());
        QVERIFY(!ui->m_pCBLittleSupport->isEnabled());
        QVERIFY(ui->m_Diameter->isEnabled());
        QCOMPARE(params()->editModeStyle(), TrelSupportParam::EDIT_NORMAL);
    }

    void buttonsAndEditingFinished()
    {
        TrelEditSupportUI page;
        QSignalSpy finished(&page, &TrelEditSupportUI::sig_EditFinished);
        QSignalSpy removed(&page, &TrelEditSupportUI::sig_removeAllSupport);
        QSignalSpy bodyEnd(&page, &TrelEditSupportUI::sig_endEditSupportBodyRadius);
        QTest::mouseClick(page.form()->m_pBtnApplyEditSupport, Qt::LeftButton);
        QTest::mouseClick(page.form()->m_pBtnDeleteAllSupports, Qt::LeftButton);
        // A spin box emits this by itself on Return or on losing focus; the page is not shown
        // here, so the test emits it.
        emit page.form()->m_Diameter->editingFinished();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(bodyEnd.count(), 1);
    }
};

TREL_TEST_WIDGETS_MAIN(tst_EditSupportUI)
#include "tst_editsupportui.moc"
