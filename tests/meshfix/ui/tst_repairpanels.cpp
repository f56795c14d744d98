/*
 * Checks the repair panel and the trimming panel, mostly by clicking their widgets and spying on
 * their signals. The repair panel is given an instance manager, from which it learns the selection
 * and each model's needs-repair mark; these decide which buttons are enabled. Repair is only
 * requested by signal, and the test itself plays the worker's answer, whereas inverting changes
 * the mesh at once. The trimming panel is tested without a scene.
 */
#include "RepairTestMeshes.h"
#include "TrelTestMain.h"

#include "meshfix/ui/TrelRepairModelWnd.h"
#include "meshfix/ui/deletemodeltrangleWidget.h"

#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QUndoStack>

using namespace RepairTest;

namespace {

// Enough colours for a drawn panel rather than a blank one.
int coloursOf(QWidget &panel)
{
    const QImage image = panel.grab().toImage();
    QSet<QRgb> colours;
    // Every second pixel both ways reads about a quarter of the image.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// The smallest scene a panel can work with: a manager, its undo stack and models made on demand.
struct Scene
{
    Scene()
        : manager(QSharedPointer<TrelGroup>::create())
    {
        manager.setUndoRedoStack(&undo);
    }
    // Sound and broken models have the same cube as geometry; the mark alone tells them apart. It
    // is set before the manager gets the entry, so whoever is notified of the new model already
    // sees it.
    QSharedPointer<TrelModelInstance> add(bool needsRepair)
    {
        auto instance = makeInstance(cube());
        instance->setNeedRepairTopoFlag(needsRepair);
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = instance;
        entry->filePath = QStringLiteral("/m.stl");
        manager.addInstanceEntryListWithoutLocation({entry});
        return instance;
    }

    // The manager keeps a pointer to this stack, so the stack is declared first: members are
    // destroyed in reverse order, and it outlives the manager.
    QUndoStack undo;
    TrelModelInstanceManager manager;
};

} // namespace

class tst_RepairPanels : public QObject
{
    Q_OBJECT

private slots:
    void repairFollowsTheSelection_data();
    void repairFollowsTheSelection();
    void openingFollowsTheMarks();
    void smallHolesField();
    void repairRequest_data();
    void repairRequest();
    void invertTwiceRestoresTheMesh();
    void trimmingSendsNothingUntilChosen();
    void trimmingBrush_data();
    void trimmingBrush();
    void panelsAreDrawn();
};

void tst_RepairPanels::repairFollowsTheSelection_data()
{
    QTest::addColumn<int>("selected"); // -1 none, 0 a sound model, 1 one needing repair
    QTest::addColumn<bool>("invert");
    QTest::addColumn<bool>("repair");
    QTest::newRow("empty selection") << -1 << false << false;
    QTest::newRow("sound model") << 0 << true << false;
    QTest::newRow("model needing repair") << 1 << true << true;
}

void tst_RepairPanels::repairFollowsTheSelection()
{
    QFETCH(int, selected);
    QFETCH(bool, invert);
    QFETCH(bool, repair);
    Scene scene;
    TrelRepairModelWnd panel;
    QCOMPARE(panel.getType(), 15);
    panel.setInstanceManager(&scene.manager);
    scene.manager.registerUIDelegate(&panel);
    const auto sound = scene.add(false);
    const auto broken = scene.add(true);
    // No direct call enabled the panel: adding models to the manager it is registered with has to
    // be enough.
    QVERIFY(panel.isEnabled());
    // Something is selected first in every row, so the row with an empty selection reaches it by a
    // real deselection and not by never having selected anything.
    scene.manager.selectInstances({broken.data()});
    if (selected < 0)
        scene.manager.deselectInstances({broken.data()});
    else
        scene.manager.selectInstanceWithClear(selected ? broken.data() : sound.data());
    QVERIFY(panel.isEnabled());
    QCOMPARE(panel.form().btn_invert->isEnabled(), invert);
    QCOMPARE(panel.form()._apply->isEnabled(), repair);
    // Unregistered first, so that the direct call below is the only notice the panel gets. The
    // scene still holds both models.
    scene.manager.unregisterUIDelegate(&panel);
    panel.onNotHaveModel();
    QVERIFY(!panel.isEnabled());
}

void tst_RepairPanels::openingFollowsTheMarks()
{
    Scene scene;
    const auto broken = scene.add(true);
    scene.manager.selectInstances({broken.data()});
    // Opened on a model selected before the panel heard of any selection.
    TrelRepairModelWnd panel;
    panel.setInstanceManager(&scene.manager);
    // Registered after the selection was made, so the panel got no notice of it and has to ask the
    // manager when it is shown.
    scene.manager.registerUIDelegate(&panel);
    // Greyed by an empty selection it saw earlier.
    panel.onDeselectedModel();
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(panel.form()._apply->isEnabled());
    // Repaired while the panel was closed, the same selection opens it greyed.
    panel.hide();
    // Only the mark changes here, with no new selection. The second show must read it afresh, or
    // the button would keep its old state.
    broken->setNeedRepairTopoFlag(false);
    panel.show();
    QVERIFY(!panel.form()._apply->isEnabled());
    // Inverting needs a selected model but no repair mark, so it stays available.
    QVERIFY(panel.form().btn_invert->isEnabled());
    scene.manager.unregisterUIDelegate(&panel);
}

void tst_RepairPanels::smallHolesField()
{
    TrelRepairModelWnd panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QDoubleSpinBox *size = panel.form().holeDiam;
    QVERIFY(!size->isVisible());
    // The size matters only when small holes alone are to be closed, so the box shows the field
    // and a second click hides it again.
    panel.form().checkBox->click();
    QVERIFY(size->isVisible());
    QCOMPARE(size->text(), QStringLiteral("10.00 mm"));
    QCOMPARE(size->minimum(), 0.5);
    // Below the minimum the value is clamped: 0.1 becomes 0.5.
    size->setValue(0.1);
    QCOMPARE(size->value(), 0.5);
    panel.form().checkBox->click();
    QVERIFY(!size->isVisible());
}

void tst_RepairPanels::repairRequest_data()
{
    QTest::addColumn<bool>("onlySmall");
    // The state goes out as the number of a Qt::CheckState: 0 for unchecked, 2 for checked. A bool
    // turned into an int would send 1 and fail the second row.
    QTest::addColumn<int>("state");
    QTest::newRow("all holes") << false << 0;
    QTest::newRow("only small holes") << true << 2;
}

void tst_RepairPanels::repairRequest()
{
    QFETCH(bool, onlySmall);
    QFETCH(int, state);
    Scene scene;
    TrelRepairModelWnd panel;
    panel.setInstanceManager(&scene.manager);
    scene.manager.registerUIDelegate(&panel);
    scene.manager.selectInstances({scene.add(true).data()});
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    if (onlySmall)
        panel.form().checkBox->click();
    QSignalSpy requests(&panel, &TrelRepairModelWnd::sigCGALRepairModel);
    // The panel has two repair signals, and the button may use only the first. This spy has to
    // stay empty.
    QSignalSpy never(&panel, &TrelRepairModelWnd::sigRepairModel);
    QTest::mouseClick(panel.form()._apply, Qt::LeftButton);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().at(0).toDouble(), 10.0); // sent also while the field is hidden
    QCOMPARE(requests.first().at(1).toInt(), state);
    // Greyed from the click until the end is reported, so a second request cannot be sent by the
    // button meanwhile.
    QVERIFY(!panel.form()._apply->isEnabled());
    QVERIFY(never.isEmpty());

    QSignalSpy finished(&panel, &TrelRepairModelWnd::finishRepairModel);
    // Stands in for the worker's end. The panel must then pass the end on once, enable the button
    // again and hide itself.
    panel.onRepairModel_Finished();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QVERIFY(panel.form()._apply->isEnabled());
    QVERIFY(!panel.isVisible());
    scene.manager.unregisterUIDelegate(&panel);
}

void tst_RepairPanels::invertTwiceRestoresTheMesh()
{
    Scene scene;
    TrelRepairModelWnd panel;
    // The panel is not registered for notifications here. Inverting has to find the selected model
    // through the manager.
    panel.setInstanceManager(&scene.manager);
    const auto model = scene.add(false);
    scene.manager.selectInstances({model.data()});
    TrelModelData *mesh = meshOf(model.data());
    // Copies, not references: the mesh is changed in place, and the old values are needed for both
    // comparisons.
    const QList<unsigned int> indices = *mesh->getIndexArray();
    const QList<QVector3D> normals = *mesh->getNormalArray();
    QSignalSpy redraws(&panel, &TrelRepairModelWnd::updateWorldView);
    panel.show();
    QTest::mouseClick(panel.form().btn_invert, Qt::LeftButton);
    QVERIFY(mesh->isInverted());
    // Winding and normals have to turn together; if only one did, the lighting and the facing of
    // the triangles would disagree.
    QVERIFY(*mesh->getIndexArray() != indices);
    QCOMPARE(mesh->getNormalArray()->first(), -normals.first());
    QTest::mouseClick(panel.form().btn_invert, Qt::LeftButton);
    QVERIFY(!mesh->isInverted());
    // Exact equality is fair here, as swapping corners and negating normals lose nothing to
    // rounding when done twice.
    QCOMPARE(*mesh->getIndexArray(), indices);
    QCOMPARE(*mesh->getNormalArray(), normals);
    // One redraw request for each click, the undoing one included.
    QCOMPARE(redraws.size(), 2);
}

void tst_RepairPanels::trimmingSendsNothingUntilChosen()
{
    deletemodeltrangleWidget panel;
    QCOMPARE(panel.getType(), 19);
    QSignalSpy kindSpy(&panel, &deletemodeltrangleWidget::selectFaceType);
    QSignalSpy *kinds = &kindSpy;
    QSignalSpy brushes(&panel, &deletemodeltrangleWidget::sig_setBrushDimas);
    QSignalSpy deletes(&panel, &deletemodeltrangleWidget::deleteSelectTrangleFace);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The kind is still 0 although the first radio button already looks checked: the choice counts
    // only once it is clicked.
    QCOMPARE(panel.selectionKind(), 0);
    QCOMPARE(panel.brushDiameter(), 5);
    QVERIFY(kinds->isEmpty() && brushes.isEmpty());
    QVERIFY(panel.form().radioButton->isChecked());
    QVERIFY(!panel.form().radioButton_2->isVisible() && !panel.form().doubleSpinBox->isVisible());
    // Clicking the chosen kind again sends it again.
    panel.form().radioButton->click();
    // A checked radio button does not toggle when clicked again, so the panel has to listen for
    // the click and not for a change of state.
    panel.form().radioButton->click();
    QCOMPARE(kinds->size(), 2);
    QCOMPARE(kinds->at(1).at(0).toInt(), 1);
    QCOMPARE(panel.selectionKind(), 1);
    QTest::mouseClick(panel.form().pushButton, Qt::LeftButton);
    QCOMPARE(deletes.size(), 1);
}

void tst_RepairPanels::trimmingBrush_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<float>("sent");
    // The brush size is sent in whole millimetres with the fraction cut off, not rounded: 2.5 goes
    // out as 2 and 0.5 as 0.
    QTest::newRow("2.5 mm") << 2.5 << 2.0f;
    QTest::newRow("0.5 mm") << 0.5 << 0.0f;
    QTest::newRow("7 mm") << 7.0 << 7.0f;
}

void tst_RepairPanels::trimmingBrush()
{
    QFETCH(double, value);
    QFETCH(float, sent);
    deletemodeltrangleWidget panel;
    // The brush choice is hidden in the form; shown here to reach it.
    panel.form().radioButton_2->show();
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy kinds(&panel, &deletemodeltrangleWidget::selectFaceType);
    panel.form().radioButton_2->click();
    QCOMPARE(kinds.size(), 1);
    QCOMPARE(kinds.first().at(0).toInt(), 2);
    QVERIFY(panel.form().doubleSpinBox->isVisible() && panel.form().label_2->isVisible());
    // Spied on only after the brush kind was chosen, so the count covers the change of value
    // alone.
    QSignalSpy brushes(&panel, &deletemodeltrangleWidget::sig_setBrushDimas);
    // A spin box signals only when its value changes, so a row equal to its starting value would
    // send nothing and fail the count.
    panel.form().doubleSpinBox->setValue(value);
    QCOMPARE(brushes.size(), 1);
    QCOMPARE(brushes.first().at(0).toFloat(), sent);
    // The getter must agree with what was sent, not with the value shown in the field.
    QCOMPARE(panel.brushDiameter(), int(sent));
    // Back to the first kind, where the brush size has no use and its field disappears.
    panel.form().radioButton->click();
    QVERIFY(!panel.form().doubleSpinBox->isVisible());
}

void tst_RepairPanels::panelsAreDrawn()
{
    TrelRepairModelWnd repair;
    repair.show();
    QVERIFY(QTest::qWaitForWindowExposed(&repair));
    QVERIFY2(coloursOf(repair) > 3, "the repair panel is blank");
    deletemodeltrangleWidget trimming;
    trimming.show();
    QVERIFY(QTest::qWaitForWindowExposed(&trimming));
    QVERIFY2(coloursOf(trimming) > 3, "the trimming panel is blank");
    // The pictures are kept in the temporary folder for a look by eye and replaced on each run.
    // The result of saving is not checked, so a folder that cannot be written does not fail the
    // test.
    repair.grab().save(QDir::temp().filePath("trel_repair_panel.png"));
    trimming.grab().save(QDir::temp().filePath("trel_trimming_panel.png"));
}

TREL_TEST_WIDGETS_MAIN(tst_RepairPanels)
#include "tst_repairpanels.moc"
