/*
 * Drives the position, rotation and size panels against a real instance manager and checks both
 * directions: selections and drags have to show up in the fields, while typed values, arrow keys
 * and button clicks have to reach the model. A test builds its own Panels, adds cubes, selects
 * through the manager and then reads the fields, the selection's bounding box or the undo count.
 * Adding a cube leaves nothing selected, so a test has to select before it can expect enabled
 * fields. Panels that receive keys or mouse clicks are shown first.
 */
#include "../scene/SceneTestMeshes.h"
#include "TrelTestMain.h"

#include "scene/TrelBuildAreaProvider.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelModifyObservers.h"
#include "scenegraph/TrelGroup.h"
#include "view/TrelPositionWin.h"
#include "view/TrelRotation.h"
#include "view/TrelSizeSetWin.h"
#include "view/TrelToolPanelStyle.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QUndoStack>

#include <memory>

namespace {

struct Area : TrelBuildAreaProvider
{
    QVector3D buildArea() const override { return QVector3D(192, 120, 180); }
};

// The corners depend on the edge alone, whatever the unit string says. They are centred on the
// mesh's own origin, so the instance is lifted by half the edge to stand on z = 0: edge 10 gives
// corners at ±5 and a position of z 5.
QSharedPointer<TrelModelInstance> cube(float edge, const QString &unit)
{
    const float h = edge / 2.0f;
    auto mesh = SceneTestMeshes::makeMesh({{-h, -h, -h},
                                           {h, -h, -h},
                                           {h, h, -h},
                                           {-h, h, -h},
                                           {-h, -h, h},
                                           {h, -h, h},
                                           {h, h, h},
                                           {-h, h, h}},
                                          {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                           1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7});
    auto model = QSharedPointer<TrelModelInstance>::create();
    model->addChild(mesh);
    model->setValueUnit(unit);
    model->setPosition(QVector3D(0, 0, h));
    return model;
}

// The real instance manager with an undo stack, and the three panels registered with it.
struct Panels
{
    // The manager has to exist before the panels are wired to it, and each panel is wired twice:
    // setModel() names the target of its edits, registerUIDelegate() lets the manager reach the
    // panel.
    Panels()
    {
        stack.reset(TrelModelInstanceManager::createUndoStack(nullptr));
        manager = std::make_unique<TrelModelInstanceManager>(container);
        manager->setUndoRedoStack(stack.get());
        manager->setBuildAreaProvider(&area);
        position.setModel(manager.get());
        rotation.setModel(manager.get());
        size.setModel(manager.get());
        // The casts give the braced list one element type; three different pointer types could not
        // be deduced.
        for (TrelUIDelegate *panel :
             {static_cast<TrelUIDelegate *>(&position), static_cast<TrelUIDelegate *>(&rotation),
              static_cast<TrelUIDelegate *>(&size)})
            manager->registerUIDelegate(panel);
    }
    // The panels are destroyed before the manager, so they have to be unregistered here, while
    // both sides still exist.
    ~Panels()
    {
        for (TrelUIDelegate *panel :
             {static_cast<TrelUIDelegate *>(&position), static_cast<TrelUIDelegate *>(&rotation),
              static_cast<TrelUIDelegate *>(&size)})
            manager->unregisterUIDelegate(panel);
    }

    // The point is where the middle of the cube's bottom face goes, so its z is the height above
    // the tray. The returned pointer owns nothing; it relies on the entry handed to the manager to
    // keep the instance alive.
    TrelModelInstance *add(float edge, const QVector3D &at,
                           const QString &unit = QStringLiteral("millimeter"))
    {
        auto model = cube(edge, unit);
        model->setPosition(at + QVector3D(0, 0, edge / 2.0f));
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = model;
        manager->addInstanceEntryListWithoutLocation({entry});
        manager->deselectAllInstances(); // adding selects the model
        return model.data();
    }

    // Types a value and commits it as Enter does.
    static void commit(QDoubleSpinBox *field, double value)
    {
        field->setFocus();
        // Selecting the old text makes the typed characters replace it instead of being inserted
        // into it.
        field->selectAll();
        // The number is written with the default locale's decimal separator and the field's own
        // number of decimals, so 2.5 with two decimals is typed as "2,50" under a German default.
        QTest::keyClicks(field, QLocale().toString(value, 'f', field->decimals()));
        QTest::keyClick(field, Qt::Key_Enter);
    }

    // The member order matters: destruction runs backwards, so the panels go first, then the
    // manager, and only then the stack, the container and the build area it was given.
    Area area;
    QSharedPointer<TrelGroup> container = QSharedPointer<TrelGroup>::create();
    std::unique_ptr<QUndoStack> stack;
    std::unique_ptr<TrelModelInstanceManager> manager;
    TrelPositionWin position;
    TrelRotation rotation;
    TrelSizeSetWin size;
};

QVector3D extent(TrelModelInstanceManager &manager)
{
    const TrelBoundingBoxf box = manager.getSelectedInstancesBoundingBox();
    return box.maxPoint() - box.minPoint();
}

} // namespace

class tst_ManipulatePanels : public QObject
{
    Q_OBJECT
private slots:
    void positionFollowsSelection();
    void positionEditsAndButtons();
    void positionHeightFitting();
    void positionLook();
    void rotationIsRelative();
    void alignBottomPlane();
    void sizeInInches();
    void sizeMixedAndNoSelection();
    void unitSwitchUnderCommaLocale();
};

void tst_ManipulatePanels::positionFollowsSelection()
{
    Panels p;
    TrelModelInstance *model = p.add(10, QVector3D(20, -10, 0));
    QVERIFY(!p.position.field(0)->isEnabled());
    const int steps = p.stack->count();
    p.manager->selectInstanceWithClear(model);
    QVERIFY(p.position.field(0)->isEnabled());
    QCOMPARE(p.position.field(0)->value(), 20.0);
    QCOMPARE(p.position.field(1)->value(), -10.0);
    QCOMPARE(p.position.field(2)->value(), 0.0);
    const int afterSelect = p.stack->count();
    QVERIFY(afterSelect <= steps + 1); // the selection's own step, no move

    // A drag updates the fields without moves of their own.
    p.manager->onBeginMoving();
    p.manager->onMoving(QVector2D(5, 0));
    QCOMPARE(p.position.field(0)->value(), 25.0);
    // Each call carries a further offset, not the total since the drag began: 20 + 5 + 5 = 30.
    p.manager->onMoving(QVector2D(5, 0));
    p.manager->onEndMoving();
    QCOMPARE(p.position.field(0)->value(), 30.0);
    // The begin and end calls bracket the drag, so two moves add a single undo step.
    QCOMPARE(p.stack->count(), afterSelect + 1);

    p.manager->deselectAllInstances();
    QVERIFY(!p.position.field(0)->isEnabled());
    QVERIFY(!p.position.centeredButton()->isEnabled());
    // Without a selection the field falls back to 0 instead of keeping the last 30.
    QCOMPARE(p.position.field(0)->value(), 0.0);
}

void tst_ManipulatePanels::positionEditsAndButtons()
{
    Panels p;
    TrelModelInstance *model = p.add(10, QVector3D(20, -10, 0));
    p.manager->selectInstanceWithClear(model);
    p.position.show();
    // The third field is the height of the bottom, not of the centre: 5 puts the cube's lowest
    // point at z 5 and its centre at z 10.
    Panels::commit(p.position.field(2), 5);
    QVERIFY(std::abs(p.manager->getSelectedInstancesBoundingBox().minPoint().z() - 5.0f) < 1e-4f);
    QTest::mouseClick(p.position.centeredButton(), Qt::LeftButton);
    const TrelBoundingBoxf box = p.manager->getSelectedInstancesBoundingBox();
    // Centring acts on x and y only. The cube of edge 10 still has its bottom at 5, hence the
    // expected centre (0, 0, 10).
    QVERIFY(((box.minPoint() + box.maxPoint()) / 2.0f - QVector3D(0, 0, 10)).length() < 1e-3f);
    QVERIFY(std::abs(box.minPoint().z() - 5.0f) < 1e-4f);
    QTest::mouseClick(p.position.toPlatformButton(), Qt::LeftButton);
    QVERIFY(std::abs(p.manager->getSelectedInstancesBoundingBox().minPoint().z()) < 1e-4f);
    QCOMPARE(p.position.field(2)->value(), 0.0);
}

void tst_ManipulatePanels::positionHeightFitting()
{
    Panels p;
    QCOMPARE(p.position.height(), 200);
    p.position.onMainWidgetSizeChanged(604);
    // The scroll area does not simply grow with the main widget: 604 gives it 479, while 900 gives
    // it 200, and the panel is 300 high in both cases.
    QCOMPARE(p.position.scrollArea()->height(), 479);
    QCOMPARE(p.position.height(), 300);
    p.position.onMainWidgetSizeChanged(900);
    QCOMPARE(p.position.scrollArea()->height(), 200);
    QCOMPARE(p.position.height(), 300);
    p.position.onMainWidgetSizeChanged(50);
    // A main widget that is too low ends at a height of 0, not at a negative one.
    QCOMPARE(p.position.scrollArea()->height(), 0);
}

void tst_ManipulatePanels::positionLook()
{
    Panels p;
    p.position.onMainWidgetSizeChanged(900);
    p.position.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.position));
    const QImage image = p.position.grab().toImage();
    // The grabbed image counts device pixels, so the width and the sampled position hold at a
    // device pixel ratio of 1.
    QCOMPARE(image.width(), 335);
    QCOMPARE(image.pixelColor(320, 280), QColor(39, 41, 49));
    // Reading the text as a property keeps the test independent of the label's class.
    QCOMPARE(
        p.position.findChild<QWidget *>(QStringLiteral("title_label"))->property("text").toString(),
        QStringLiteral("Position"));
}

void tst_ManipulatePanels::rotationIsRelative()
{
    Panels p;
    TrelModelInstance *model = p.add(10, QVector3D(0, 0, 0));
    p.manager->selectInstanceWithClear(model);
    p.rotation.show();
    QDoubleSpinBox *z = p.rotation.field(2);
    Panels::commit(z, 45);
    const QQuaternion expected = QQuaternion::fromAxisAndAngle(0, 0, 1, 45);
    // A quaternion and its negative are the same rotation, hence the absolute value. The bound
    // lets through a difference of about half a degree.
    QVERIFY(std::abs(QQuaternion::dotProduct(model->getAttitude(), expected)) > 1 - 1e-5f);
    // The field holds a turn still to be applied, not the model's angle, so it is back at 0 once
    // the turn is committed.
    QCOMPARE(z->value(), 0.0);

    // Arrow steps turn by one degree each until editing finishes.
    z->setFocus();
    for (int k = 0; k < 3; ++k)
        QTest::keyClick(z, Qt::Key_Up);
    // The steps add to the committed turn, 45 + 3 = 48 degrees, while the field shows only the 3
    // of the running edit.
    const QQuaternion after = QQuaternion::fromAxisAndAngle(0, 0, 1, 48);
    QVERIFY(std::abs(QQuaternion::dotProduct(model->getAttitude(), after)) > 1 - 1e-5f);
    QCOMPARE(z->value(), 3.0);
    p.rotation.onLineEditClear();
    QCOMPARE(z->value(), 0.0);

    p.manager->deselectAllInstances();
    QVERIFY(!z->isEnabled());
    QVERIFY(p.rotation.selectFaceButton()->isEnabled());
}

void tst_ManipulatePanels::alignBottomPlane()
{
    Panels p;
    p.rotation.show();
    QSignalSpy change(&p.rotation, &TrelRotation::changeOperationMode);
    QSignalSpy only(&p.rotation, &TrelRotation::onlychangeOperationMode);
    QTest::mouseClick(p.rotation.selectFaceButton(), Qt::LeftButton);
    // The two clicks report through different signals: the first sends 9 through
    // changeOperationMode, the second sends 3 through onlychangeOperationMode.
    QCOMPARE(change.size(), 1);
    QCOMPARE(change.at(0).at(0).toInt(), 9);
    QTest::mouseClick(p.rotation.selectFaceButton(), Qt::LeftButton);
    QCOMPARE(only.size(), 1);
    QCOMPARE(only.at(0).at(0).toInt(), 3);
    // setChecked() emits no clicked signal, so this only sets up the state that the mode
    // notifications below keep or clear.
    p.rotation.selectFaceButton()->setChecked(true);
    p.rotation.onOperationModeChanged(9);
    QVERIFY(p.rotation.selectFaceButton()->isChecked());
    p.rotation.onOperationModeChanged(2);
    QVERIFY(!p.rotation.selectFaceButton()->isChecked());
}

void tst_ManipulatePanels::sizeInInches()
{
    Panels p;
    // An edge of 25.4 is exactly one inch, so the field has to show 1.00.
    TrelModelInstance *model = p.add(25.4f, QVector3D(0, 0, 0), QStringLiteral("inch"));
    p.manager->selectInstanceWithClear(model);
    p.size.show();
    QVERIFY(p.size.inchButton()->isChecked());
    QCOMPARE(p.size.field(0)->suffix(), QStringLiteral("  in"));
    QCOMPARE(p.size.field(0)->text(), QLocale().toString(1.0, 'f', 2) + QStringLiteral("  in"));
    const QVector3D before = extent(*p.manager);
    Panels::commit(p.size.field(0), 2);
    const QVector3D after = extent(*p.manager);
    QVERIFY(std::abs(after.x() - 50.8f) < 1e-3f);
    // Only x was typed; y and z follow in proportion, from 25.4 to 50.8.
    QVERIFY(std::abs(after.y() - 2 * before.y()) < 1e-3f);
    QVERIFY(std::abs(after.z() - 2 * before.z()) < 1e-3f);
    QCOMPARE(p.size.field(1)->value(), 2.0); // shown back in inches
}

void tst_ManipulatePanels::sizeMixedAndNoSelection()
{
    Panels p;
    TrelModelInstance *a = p.add(10, QVector3D(-30, 0, 0));
    TrelModelInstance *b = p.add(10, QVector3D(30, 0, 0), QStringLiteral("inch"));
    TrelModelInstance *m = p.add(10, QVector3D(0, 40, 0), QStringLiteral("meter"));
    // Kept to show that filling the fields on selection does not scale the model.
    const QVector3D scaleA = a->getScale();
    p.manager->selectInstanceWithClear(a);
    p.manager->appendSelectInstance(b);
    QVERIFY(!p.size.field(0)->isEnabled());
    QVERIFY(!p.size.scaleField()->isEnabled());
    // Millimetre and inch models selected together have no common unit, so neither button is
    // checked and the fields are disabled.
    QVERIFY(!p.size.millimetreButton()->isChecked() && !p.size.inchButton()->isChecked());
    QCOMPARE(p.size.scaleField()->value(), 1.0);
    QCOMPARE(a->getScale(), scaleA);

    p.manager->selectInstanceWithClear(m);
    // One model alone also disables the fields when its unit is the metre.
    QVERIFY(!p.size.field(0)->isEnabled());
    QCOMPARE(p.size.scaleField()->value(), 1.0);

    p.manager->deselectAllInstances();
    // With nothing selected the size fields show 0.01, unlike the position fields, which show 0.
    for (int axis = 0; axis < 3; ++axis)
        QCOMPARE(p.size.field(axis)->value(), 0.01);
    QCOMPARE(p.size.scaleField()->value(), 1.0);
}

void tst_ManipulatePanels::unitSwitchUnderCommaLocale()
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        // The panels are built after the default locale changes, because a top-level widget takes
        // its locale from that default. The inner block destroys them before it is restored.
        Panels p;
        TrelModelInstance *model = p.add(25.4f, QVector3D(0, 0, 0));
        p.manager->selectInstanceWithClear(model);
        p.size.show();
        QVERIFY(p.size.millimetreButton()->isChecked());
        QCOMPARE(p.size.scaleField()->text(), QStringLiteral("1,000"));
        p.size.inchButton()->click();
        QCOMPARE(model->getValueUnit(), QStringLiteral("inch"));
        // The lower bounds catch a model collapsed by a scale of 0.
        QVERIFY(model->getScale().x() > 0.001f);
        QVERIFY(extent(*p.manager).x() > 1.0f);

        // What the switch sends: the field's value, not its text read as a number.
        struct Recorder : IScaleModifyObserver
        {
            QList<ScaleCommand> commands;
            void updateScale(const ScaleCommand &command) override { commands.append(command); }
        } recorder;
        // The recorder takes the manager's place, so the command is captured instead of applied to
        // the model.
        p.size.setModel(&recorder);
        // Set without echo, so the one command counted below comes from the button click.
        TrelToolPanelStyle::showWithoutEcho(p.size.scaleField(), 1.5);
        p.size.millimetreButton()->click();
        QCOMPARE(recorder.commands.size(), 1);
        QCOMPARE(recorder.commands.at(0).unit, 1);
        QCOMPARE(recorder.commands.at(0).kind, 3);
        QCOMPARE(recorder.commands.at(0).value, 1.5f);
        // The recorder is destroyed before the panels, so the size panel is pointed back at the
        // manager first.
        p.size.setModel(p.manager.get());
    }
    QLocale::setDefault(saved);
}

TREL_TEST_WIDGETS_MAIN(tst_ManipulatePanels)
#include "tst_manipulatepanels.moc"
