/*
 * Tests the split panel in three settings: alone, with the model manager that tells it about the
 * selection, and connected to the singleton TrelModeSpliteHelper. Two radio buttons choose between
 * "Three Points" and "Plane", and that mode decides whether the number boxes are on, when Cut may
 * be pressed and what clipPlaneSet carries. Values typed into the boxes go out as signals, whereas
 * a point set by the scene is only displayed. The last tests cover the message box for a failed
 * base and the painted panel.
 */
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"

#include "meshtools/TrelModeSpliteHelper.h"
#include "meshtools/ui/TrelSpliteView.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The three position boxes come first, then the three axis boxes. Both the decimals check and the
// enabled check run over this list, so a box missing here would go untested.
QList<QDoubleSpinBox *> splitePanelBoxes(const Ui_TrelSpliteView &form)
{
    return {form.doubleSpinBox_pos_x,  form.doubleSpinBox_pos_y,  form.doubleSpinBox_pos_z,
            form.doubleSpinBox_x_axis, form.doubleSpinBox_y_axis, form.doubleSpinBox_z_axis};
}

bool splitePanelBoxesEnabled(const Ui_TrelSpliteView &form, bool enabled)
{
    for (QDoubleSpinBox *box : splitePanelBoxes(form))
        if (box->isEnabled() != enabled)
            return false;
    return true;
}

} // namespace

class tst_SplitePanel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void formAsLaidOut();
    void pickedPointIsShownNotSentOn();
    void cutInPlaneWaitsForAPoint();
    void cutButtonFollowsTheModes();
    void valuesReachTheHelper();
    void emptyBaseShowsTheInformationBox();
    void grabbedPanelIsNotBlank();
};

void tst_SplitePanel::cleanup()
{
    // Only the models are removed here. The test that changes the shared helper resets it itself.
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
}

void tst_SplitePanel::formAsLaidOut()
{
    TrelSpliteView view;
    const Ui_TrelSpliteView &form = view.form();
    QCOMPARE(view.getType(), 12);
    QCOMPARE(view.objectName(), QStringLiteral("TrelSpliteView"));
    QCOMPARE(view.size(), QSize(330, 245));
    QCOMPARE(form.label_8->text(), QStringLiteral("Split"));
    QCOMPARE(form._splitBtn->text(), QStringLiteral("Cut"));
    QCOMPARE(form._splitBtn->geometry(), QRect(30, 190, 270, 37));
    QVERIFY(form.radioButton->isChecked());
    QVERIFY(form._top->isChecked() && form._bottom->isChecked());
    // isHidden() asks whether the box itself was hidden. isVisible() would be false for every
    // child here, because the view is never shown. Although hidden, both boxes are ticked, so both
    // halves are selected.
    QVERIFY(form._top->isHidden() && form._bottom->isHidden());
    QCOMPARE(form.doubleSpinBox_pos_x->minimum(), -95.0);
    QCOMPARE(form.doubleSpinBox_pos_y->maximum(), 60.0);
    QCOMPARE(form.doubleSpinBox_pos_z->minimum(), 0.01);
    QCOMPARE(form.doubleSpinBox_pos_z->value(), 0.01);
    QCOMPARE(form.doubleSpinBox_pos_z->singleStep(), 0.1);
    QCOMPARE(form.doubleSpinBox_z_axis->minimum(), -360.0);
    for (QDoubleSpinBox *box : splitePanelBoxes(form))
        QCOMPARE(box->decimals(), 2);
    // "Three Points" at the start: the boxes wait for the points.
    QVERIFY(splitePanelBoxesEnabled(form, false));
    QVERIFY(view.GetTopSelect() && view.GetBottomSelect());
}

void tst_SplitePanel::pickedPointIsShownNotSentOn()
{
    TrelSpliteView view;
    QStringList order;
    connect(&view, &TrelSpliteView::sig_depth_valueChanged, &view,
            [&order](float v) { order << QStringLiteral("z %1").arg(v); });
    connect(&view, &TrelSpliteView::sig_x_valueChanged, &view,
            [&order](float v) { order << QStringLiteral("x %1").arg(v); });
    connect(&view, &TrelSpliteView::sig_y_valueChanged, &view,
            [&order](float v) { order << QStringLiteral("y %1").arg(v); });
    // X 120 lies beyond the box's limit and is shown as 95; -20 and 7 fit their ranges and are
    // shown as they are.
    view.onSetPlanePos2(QVector3D(120, -20, 7));
    QCOMPARE(view.form().doubleSpinBox_pos_x->value(), 95.0);
    QCOMPARE(view.form().doubleSpinBox_pos_y->value(), -20.0);
    QCOMPARE(view.GetDepthValue(), 7.f);
    // The view has placed the plane already; echoed back, the clamped X would move it.
    QCOMPARE(order, QStringList());
    // What the user types still moves it.
    view.form().doubleSpinBox_pos_x->setValue(12);
    QCOMPARE(order, QStringList{"x 12"});
    // The depth of 7 is cut to the new maximum of 5. The minimum also drops from 0.01 to 0, which
    // lets initparamer() bring the depth to exactly 0 below.
    view.setDepthRange(0, 5);
    QCOMPARE(view.GetDepthValue(), 5.f);

    QSignalSpy init(&view, &TrelSpliteView::sig_init);
    view.initparamer();
    QCOMPARE(init.size(), 1);
    QCOMPARE(view.form().doubleSpinBox_pos_x->value(), 0.0);
    QCOMPARE(view.GetDepthValue(), 0.f);
}

void tst_SplitePanel::cutInPlaneWaitsForAPoint()
{
    TrelSpliteView view;
    view.form().radioButton_2->click();
    // click() does nothing on a disabled button, so Cut must be on first; otherwise the missing
    // signal below would prove nothing.
    view.onSpliteBtnEnable(true);
    QVERIFY(view.form()._splitBtn->isEnabled());
    QSignalSpy cut(&view, &TrelSpliteView::sig_spliteBtn_clicked);
    QSignalSpy can(&view, &TrelSpliteView::canSpliteModel);
    QCOMPARE(view.GetDepthValue(), 0.01f);
    // The depth is still at its starting value of 0.01, so no cut is sent and the button stays on
    // for another try.
    view.form()._splitBtn->click();
    QCOMPARE(cut.size(), 0);
    QVERIFY(view.form()._splitBtn->isEnabled());

    // Moving the depth away from its start is enough for the cut to go out. It is sent once,
    // together with canSpliteModel(false), and the button goes off.
    view.form().doubleSpinBox_pos_z->setValue(4);
    view.form()._splitBtn->click();
    QCOMPARE(cut.size(), 1);
    QCOMPARE(can.size(), 1);
    QCOMPARE(can.first().at(0).toBool(), false);
    QVERIFY(!view.form()._splitBtn->isEnabled());
}

void tst_SplitePanel::cutButtonFollowsTheModes()
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    TrelSpliteView view;
    view.setInstanceManager(manager);
    QSignalSpy clip(&view, &TrelSpliteView::clipPlaneSet);
    QSignalSpy hide(&view, &TrelSpliteView::hidePlane);
    QPushButton *cut = view.form()._splitBtn;
    const NotifySelectModelArgs selected{};

    // "Three Points": off until the points are picked.
    view.form().radioButton->click();
    QCOMPARE(clip.takeLast().at(0).toBool(), true);
    QVERIFY(!cut->isEnabled());
    QVERIFY(splitePanelBoxesEnabled(view.form(), false));
    view.onSelectedModel(selected);
    QVERIFY(!cut->isEnabled());
    view.onSpliteBtnEnable(true);
    QVERIFY(cut->isEnabled());
    // Takes the button away but not the knowledge that the points are set: the next selection
    // alone brings Cut back.
    view.onSpliteBtnDisable();
    QVERIFY(!cut->isEnabled());
    view.onSelectedModel(selected);
    QVERIFY(cut->isEnabled());
    // A false here does not switch Cut off; the button stays as it was. Only onSpliteBtnDisable()
    // and the deselection turn it off in this sequence.
    view.onSpliteBtnEnable(false);
    QVERIFY(cut->isEnabled());
    view.onDeselectedModel();
    QVERIFY(!cut->isEnabled());
    QCOMPARE(hide.size(), 1);

    // "Plane": the boxes on, Cut only with a selection.
    view.form().radioButton_2->click();
    QCOMPARE(clip.takeLast().at(0).toBool(), false);
    QVERIFY(splitePanelBoxesEnabled(view.form(), true));
    QVERIFY(!cut->isEnabled());
    auto model = QSharedPointer<TrelModelInstance>::create();
    manager->addInstanceEntry(model);
    manager->selectInstanceWithClear(model.data());
    QVERIFY(!manager->getSelectedInstance().isEmpty());
    // The mode does not change, but the click makes the panel look at the selection again, and
    // this time the manager has one.
    view.form().radioButton_2->click();
    QVERIFY(cut->isEnabled());
    view.onSelectedModel(selected);
    QVERIFY(cut->isEnabled());
    view.onSetClipPlane(true);
    QCOMPARE(clip.takeLast().at(0).toBool(), false);
}

void tst_SplitePanel::valuesReachTheHelper()
{
    TrelSpliteView view;
    TrelModeSpliteHelper *helper = TrelModeSpliteHelper::GetInstance();
    trelConnectSpliteView(helper, &view);
    // The helper is shared, so its attitude is set to a known start before the 90 degrees about Z
    // are applied.
    helper->setRotate(0, 0);
    view.form().radioButton_2->click();
    view.form().doubleSpinBox_z_axis->setValue(90);
    // A quaternion and its negative describe the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between the two attitudes, so the limit of 1 - 1e-5
    // lets them differ by about half a degree.
    QVERIFY(std::abs(QQuaternion::dotProduct(helper->previewAttitude(),
                                             QQuaternion::fromAxisAndAngle(0, 0, 1, 90)))
            > 1 - 1e-5f);
    view.form()._top->setChecked(false);
    // The mask has one bit per half: without the top, 1 is left for the bottom, and the top adds 2
    // to make 3.
    QCOMPARE(helper->keepMask(), 1);
    view.form()._top->setChecked(true);
    QCOMPARE(helper->keepMask(), 3);
    // The helper narrows the depth range to the models' height: none without a mesh.
    auto model = QSharedPointer<TrelModelInstance>::create();
    helper->SetInstance({model.data()});
    QCOMPARE(view.form().doubleSpinBox_pos_z->maximum(), 0.0);
    helper->setRotate(0, 0);
    // The helper was given a bare pointer, so it is emptied before the model goes away at the end
    // of the test.
    helper->SetInstance({});
}

void tst_SplitePanel::emptyBaseShowsTheInformationBox()
{
    TrelScriptedDialogs dialogs;
    TrelSpliteView view;
    TrelModeSpliteHelper *helper = TrelModeSpliteHelper::GetInstance();
    trelConnectSpliteView(helper, &view);
    // The signal is emitted from outside in place of a real failure, so only the path from the
    // helper to the message is tested.
    emit helper->addBaseFailed();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().kind, TrelMessageRequest::Info);
    QCOMPARE(dialogs.messages.first().title, QStringLiteral("Adding Base"));
    QCOMPARE(dialogs.messages.first().text,
             QStringLiteral("The base could not be added. Please try again."));
}

void tst_SplitePanel::grabbedPanelIsNotBlank()
{
    TrelSpliteView view;
    view.show();
    const QImage image = view.grab().toImage();
    QVERIFY(!image.isNull());
    // The pixel near the corner is taken as the background, which holds as long as no control
    // covers it.
    const QRgb background = image.pixel(5, 5);
    int different = 0;
    // Every third pixel in both directions is compared. At 330 by 245 that makes 110 x 82 = 9020
    // samples, so the limit of 100 asks for a little over one percent to differ.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            different += image.pixel(x, y) != background;
    QVERIFY2(different > 100, qPrintable(QString::number(different)));
}

TREL_TEST_WIDGETS_MAIN(tst_SplitePanel)

#include "tst_splitepanel.moc"
