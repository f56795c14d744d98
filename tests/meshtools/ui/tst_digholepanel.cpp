/*
 * Checks the hole panel both by itself and tied to the singleton TrelBoolOperationHelper through
 * setBoolOperationView(). Size, depth, shape and the keep-parts tick travel from the panel to the
 * helper's cutter and flag, while hole marks set in the helper travel back and switch the panel's
 * three buttons. Each panel is local to its test but the helper and the model manager are not, so
 * whatever a test changes in them has to be put back.
 */
#include "TrelTestMain.h"

#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/ui/TrelDigHoleWidget.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// True only when all three buttons are in the asked state. The call with false is thus not the
// opposite of the call with true: with one button on and two off, both return false.
bool digHoleButtonsEnabled(const Ui_TrelDigHoleWidget &form, bool enabled)
{
    return form.pushButton->isEnabled() == enabled && form.pushButton_2->isEnabled() == enabled
           && form.pushButton_3->isEnabled() == enabled;
}

QSharedPointer<TrelModelInstance> digHolePanelModel(const QString &name)
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->setName(name);
    return instance;
}

} // namespace

class tst_DigHolePanel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void formAsLaidOut();
    void applySendsTheFirstSelected_data();
    void applySendsTheFirstSelected();
    void valuesReachTheHelper();
    void inputsFollowTheScene();
    void markButtonsFollowTheMarks();
};

void tst_DigHolePanel::cleanup()
{
    TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
    // The panel of the test is already destroyed when this runs, so the helper must not go on
    // asking it for the depth.
    helper->setDepthSource(nullptr);
    helper->removeAllChildren();
    // isKeepParts() is read through the class, not through a panel, so a tick left on would carry
    // over into the next test.
    helper->slot_save_type_value_changed(false);
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
}

void tst_DigHolePanel::formAsLaidOut()
{
    TrelDigHoleWidget panel;
    const Ui_TrelDigHoleWidget &form = panel.form();
    QCOMPARE(panel.getType(), 11);
    QCOMPARE(panel.size(), QSize(330, 294));
    QCOMPARE(form._shapeComb->count(), 3);
    QCOMPARE(form._shapeComb->itemText(2), QStringLiteral("Hexahedron"));
    QCOMPARE(form._sizeSpin->value(), 3.0);
    QCOMPARE(form._depthSpin->value(), 4.0);
    QCOMPARE(form._sizeSpin->minimum(), 0.1);
    QCOMPARE(form._depthSpin->maximum(), 200.0);
    QCOMPARE(form.pushButton->geometry(), QRect(30, 240, 271, 31));
    QCOMPARE(form.pushButton->text(), QStringLiteral("Apply"));
    QCOMPARE(panel.getSize(), 3.0);
    QCOMPARE(panel.getDepth(), 4.0f);
    // There are no hole marks yet, and the buttons stay off until the helper has one.
    QVERIFY(digHoleButtonsEnabled(form, false));
    // Two spaces until the first language change, then the form's one.
    QCOMPARE(form._sizeSpin->suffix(), QStringLiteral("  mm"));
    QCOMPARE(form._depthSpin->suffix(), QStringLiteral("  mm"));
    panel.retranslateUi();
    QCOMPARE(form._sizeSpin->suffix(), QStringLiteral(" mm"));
    QCOMPARE(form._depthSpin->suffix(), QStringLiteral(" mm"));
}

void tst_DigHolePanel::applySendsTheFirstSelected_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("sent");
    // -1 stands for no signal at all; other values are an index into the models made by the test.
    QTest::newRow("nothing selected") << QList<int>{} << -1;
    QTest::newRow("one") << QList<int>{1} << 1;
    // Model 2 is selected before model 1, yet 1 is expected: the position in the scene decides,
    // not the order of selection.
    QTest::newRow("several: the first in scene order") << QList<int>{2, 1} << 1;
}

void tst_DigHolePanel::applySendsTheFirstSelected()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, sent);

    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    QList<QSharedPointer<TrelModelInstance>> models;
    for (int i = 0; i < 3; ++i) {
        models << digHolePanelModel(QStringLiteral("m%1").arg(i));
        manager->addInstanceEntry(models.last());
    }
    // Makes the selection start empty, whatever adding the models did to it, so that only the
    // row's own indices count.
    manager->deselectAllInstances();
    for (int i : selected)
        manager->appendSelectInstance(models.at(i).data());
    TrelDigHoleWidget panel;
    // Without marks the button is off, and a click on a disabled button does nothing. The row with
    // nothing selected would then pass without testing anything.
    panel.form().pushButton->setEnabled(true);
    QSignalSpy drilled(&panel, &TrelDigHoleWidget::digHole);
    QTest::mouseClick(panel.form().pushButton, Qt::LeftButton);
    if (sent < 0) {
        QCOMPARE(drilled.size(), 0);
    } else {
        QCOMPARE(drilled.size(), 1);
        QCOMPARE(drilled.first().at(0).value<TrelModelInstance *>(), models.at(sent).data());
    }
}

void tst_DigHolePanel::valuesReachTheHelper()
{
    TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
    TrelDigHoleWidget panel;
    setBoolOperationView(helper, &panel);
    QSignalSpy saved(&panel, &TrelDigHoleWidget::sig_save_changed);
    // The size first: the depth comes from the panel, still 4.
    panel.form()._sizeSpin->setValue(5.0);
    QCOMPARE(helper->cutter().cutterScale, QVector3D(5, 5, 4.5f));
    panel.form()._depthSpin->setValue(6.0);
    QCOMPARE(helper->cutter().cutterScale, QVector3D(5, 5, 6.5f));
    QCOMPARE(panel.getDepth(), 6.0f);
    panel.form()._saveHoleCheckBox->setChecked(true);
    QVERIFY(TrelBoolOperationHelper::isKeepParts());
    panel.form()._saveHoleCheckBox->setChecked(false);
    QVERIFY(!TrelBoolOperationHelper::isKeepParts());
    // A check box reports only real changes, so two signals also mean that the box was unticked at
    // the start.
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.at(0).at(0).toBool(), true);
    QCOMPARE(saved.at(1).at(0).toBool(), false);
    QSignalSpy shapes(&panel, &TrelDigHoleWidget::sig_shape_changed);
    // Setting the current index from code does not emit activated(), which stands for a choice by
    // the user. The signal is therefore invoked by name, and the index shown in the box does not
    // change.
    QMetaObject::invokeMethod(panel.form()._shapeComb, "activated", Q_ARG(int, 1));
    QCOMPARE(shapes.size(), 1);
    QCOMPARE(helper->cutter().currentShape, 1);
    QMetaObject::invokeMethod(panel.form()._shapeComb, "activated", Q_ARG(int, 0));
    QCOMPARE(helper->cutter().currentShape, 0);
    // The cutter belongs to the shared helper and cleanup() does not set its size or depth, so the
    // form's starting values are restored here while the panel is still connected.
    panel.form()._depthSpin->setValue(4.0);
    panel.form()._sizeSpin->setValue(3.0);
}

void tst_DigHolePanel::inputsFollowTheScene()
{
    TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
    TrelDigHoleWidget panel;
    setBoolOperationView(helper, &panel);
    // Switched on first, so that finding it off later shows that the deselection did it.
    helper->cutter().SetCurrentModelVisible(true);
    panel.onNotHaveModel();
    QVERIFY(!panel.isEnabled());
    // The whole panel has to be enabled again before the inputs are looked at, since a child of a
    // disabled widget reports itself as disabled too.
    panel.onHaveModel();
    QVERIFY(panel.isEnabled());
    QSignalSpy hidden(&panel, &TrelDigHoleWidget::hideModel);
    panel.onDeselectedModel();
    QCOMPARE(hidden.size(), 1);
    QVERIFY(!helper->cutter().getCurrentModelVisible());
    const Ui_TrelDigHoleWidget &form = panel.form();
    for (QWidget *input :
         QList<QWidget *>{form._depthSpin, form._shapeComb, form._sizeSpin, form._saveHoleCheckBox})
        QVERIFY(!input->isEnabled());
    panel.onSelectedModel(NotifySelectModelArgs());
    for (QWidget *input :
         QList<QWidget *>{form._depthSpin, form._shapeComb, form._sizeSpin, form._saveHoleCheckBox})
        QVERIFY(input->isEnabled());
}

void tst_DigHolePanel::markButtonsFollowTheMarks()
{
    TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
    TrelDigHoleWidget panel;
    setBoolOperationView(helper, &panel);
    QVERIFY(digHoleButtonsEnabled(panel.form(), false));
    helper->setPickNormal(QVector3D(0, 0, 1));
    // One mark is enough to turn all three buttons on, and removing it at the end of the test
    // turns them off again.
    helper->onLabelDigHolePos(nullptr);
    QVERIFY(digHoleButtonsEnabled(panel.form(), true));
    QSignalSpy cleared(&panel, &TrelDigHoleWidget::clearHoleMark);
    QSignalSpy removed(&panel, &TrelDigHoleWidget::removeLastHoleMark);
    QTest::mouseClick(panel.form().pushButton_3, Qt::LeftButton);
    // This click counts only if the button is still on, so the panel must not switch its buttons
    // off by itself after the first click.
    QTest::mouseClick(panel.form().pushButton_2, Qt::LeftButton);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(cleared.size(), 1);
    helper->removeLastChildren();
    QVERIFY(digHoleButtonsEnabled(panel.form(), false));
}

TREL_TEST_WIDGETS_MAIN(tst_DigHolePanel)
#include "tst_digholepanel.moc"
