/*
 * Tests the support settings page alone: the contents of its lists, the ranges of its boxes and
 * what its buttons do. The page only collects input, so pressing Save emits a signal and leaves
 * the shared parameters untouched. The base type list stays empty until retranslateUi has run, so
 * a test that needs it must call that first.
 */
#include "SupportUiTestSupport.h"
#include "TrelTestMain.h"

#include "support/ui/settingssupportui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>

using namespace SupportUiTest;

class tst_SettingsSupportUI : public QObject
{
    Q_OBJECT

private slots:
    void init() { reset(QStringLiteral("Splint")); }

    void headTypeList()
    {
        settingssupportui page;
        QComboBox *types = page.form()->m_HeadType;
        QCOMPARE(types->count(), 6);
        QCOMPARE(types->itemText(0), QStringLiteral("50%"));
        QCOMPARE(types->itemText(5), QStringLiteral("100%"));
        // Each entry carries its rate as text beside the percentage shown, so code that needs the
        // number reads the item data and need not parse the label.
        QCOMPARE(types->itemData(0).toString(), QStringLiteral("0.5"));
        QCOMPARE(types->itemData(5).toString(), QStringLiteral("1.0"));
        QCOMPARE(types->currentIndex(), 0);
        QCOMPARE(page.form()->m_BaseType->count(), 0);
    }

    // Calling retranslateUi twice must still leave three entries; filling the list without
    // emptying it first would give six.
    void baseTypeRebuilt()
    {
        settingssupportui page;
        page.retranslateUi();
        page.retranslateUi();
        QComboBox *bases = page.form()->m_BaseType;
        QCOMPARE(bases->count(), 3);
        QCOMPARE(bases->itemText(0), QStringLiteral("Point"));
        QCOMPARE(bases->itemText(1), QStringLiteral("Linear"));
        QCOMPARE(bases->itemText(2), QStringLiteral("Full"));
        QCOMPARE(page.height(), 550);
    }

    // Each of the two boxes sits in the layout named after the other. The test pins this, as it
    // does the spelling m_Diamete, which spinRanges uses to find the box by name.
    void crossedLayoutNames()
    {
        settingssupportui page;
        Ui_settingssupportui *ui = page.form();
        QVERIFY(ui->horizontalLayout_TouchPointSize->indexOf(ui->m_HeadLength) >= 0);
        QVERIFY(ui->horizontalLayout_HeadLength->indexOf(ui->m_TouchPointSize) >= 0);
        QCOMPARE(ui->m_Diamete->objectName(), QStringLiteral("m_Diamete"));
    }

    void saveOnlyEmits()
    {
        settingssupportui page;
        const TrelSupportParam::Values before = TrelSupportParam::Instance()->values();
        QSignalSpy saved(&page, &settingssupportui::sig_SaveFinished);
        // Should Save or Reset write to the parameters, or Reset restore the box, this 4 would
        // show it.
        page.form()->m_Diamete->setValue(4);
        QTest::mouseClick(page.form()->m_pBtnSaveSupport, Qt::LeftButton);
        QTest::mouseClick(page.form()->m_pBtnReset, Qt::LeftButton);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(TrelSupportParam::Instance()->supportBodyRadius(), before.supportBodyRadius);
        QCOMPARE(page.form()->m_Diamete->value(), 4.0);
    }

    void ctrlSTogglesConnection()
    {
        settingssupportui page;
        page.show();
        // Qt delivers shortcuts only to the active window, so the page has to be shown and active
        // before the key is sent.
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QSignalSpy saved(&page, &settingssupportui::sig_SaveFinished);
        QVERIFY(page.form()->m_connection->isChecked());
        QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier);
        // A button shortcut clicks after a short press animation.
        QTRY_VERIFY(!page.form()->m_connection->isChecked());
        QCOMPARE(saved.count(), 0);
    }

    // Values outside a range are moved to the nearest limit, not refused: 5.01 becomes 5.0 and
    // -150 becomes -100.
    void spinRanges_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("shown");
        QTest::newRow("Diameter 5.01") << "m_Diamete" << 5.01 << 5.0;
        QTest::newRow("Spacing 0.4") << "m_Space" << 0.4 << 0.5;
        QTest::newRow("Lift Height -150") << "m_ModelHeight" << -150.0 << -100.0;
    }
    void spinRanges()
    {
        QFETCH(QString, box);
        QFETCH(double, typed);
        QFETCH(double, shown);
        settingssupportui page;
        auto *spin = page.findChild<QDoubleSpinBox *>(box);
        QVERIFY(spin);
        spin->setValue(typed);
        QCOMPARE(spin->value(), shown);
    }
};

TREL_TEST_WIDGETS_MAIN(tst_SettingsSupportUI)
#include "tst_settingssupportui.moc"
