/*
 * Checks that adding, removing, selecting, hiding and mirroring models are single undo steps that
 * can be undone and redone without losing or doubling anything. Apart from the last one, the tests
 * build a Scene, which connects a manager to an undo stack, a container node and recording fakes;
 * they change it through the manager and walk the history through the stack. The function
 * consistent then compares the places that hold the same facts: the entry lists, the flags on the
 * models, the container's children and the items of the model list. Adding models also selects
 * them, so many tests start with everything selected.
 */
#include "InstanceTestFakes.h"
#include "TrelTestMain.h"
#include "scene/TrelColorSetting.h"
#include "scene/TrelInstanceCommands.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <functional>
#include <memory>

using EntryList = TrelModelInstanceManager::EntryList;
using EntryPtr = TrelModelInstanceManager::EntryPtr;

namespace {

// The manager wired as the view and the work-flow controller wire it, to recording fakes.
struct Scene
{
    // The fakes take the address of log, and log is declared ahead of them because members are
    // initialised in declaration order, whatever order is written here. The container comes from
    // its default initialiser and already exists when the body builds the manager.
    Scene()
        : list(&log)
        , supports(&log)
        , panel(&log, QStringLiteral("panel"))
        , allBox(&log, QStringLiteral("allbox"))
        , selBox(&log, QStringLiteral("selbox"))
        , title(&log, QStringLiteral("title"))
        , slicer(&log, QStringLiteral("slicename"))
        , dirty(&log, QStringLiteral("dirty"))
        , draw(&log)
        , area(QVector3D(200, 200, 150))
    {
        stack.reset(TrelModelInstanceManager::createUndoStack(nullptr));
        manager = std::make_unique<TrelModelInstanceManager>(container);
        manager->setUndoRedoStack(stack.get());
        manager->setModelManagerWid(&list);
        manager->setSelectedModelChangedDelegate(&supports);
        manager->registerUIDelegate(&panel);
        manager->registerAllBoundingBoxChangedListener(&allBox);
        manager->registerSelectedBoundingBoxChangedListener(&selBox);
        manager->setTitleNameListener(&title);
        manager->registerSliceNameListener(&slicer);
        manager->registerSceneDirtyListener(&dirty);
        manager->setRequestDrawCallBack(&draw);
        manager->setBuildAreaProvider(&area);
    }

    // Models added one user action each, without placement.
    QList<QSharedPointer<TrelModelInstance>> add(int count)
    {
        // The models of one call go to the manager together, so add(2) is one undo step and leaves
        // both models selected. The running count gives the position as well as the file number
        // and is raised last: model0.stl stands at x = 0, model1.stl at x = 20, and numbering
        // continues across calls.
        QList<QSharedPointer<TrelModelInstance>> models;
        EntryList entries;
        for (int i = 0; i < count; ++i) {
            models << makeModel();
            models.last()->setPosition(QVector3D(20.0f * float(modelCount), 0, 0));
            entries << makeEntry(models.last(), QStringLiteral("/m/model%1.stl").arg(modelCount++));
        }
        manager->addInstanceEntryListWithoutLocation(entries);
        return models;
    }

    int childCount(const QSharedPointer<TrelModelInstance> &model) const
    {
        // Occurrences are counted, not just looked up, because an undo or redo that inserts the
        // same node twice would pass a plain contains check.
        int n = 0;
        for (const auto &child : container->getChildren())
            n += child == model ? 1 : 0;
        return n;
    }

    EntryPtr entryOf(const QSharedPointer<TrelModelInstance> &model) const
    {
        return manager->getEntryByInstance(model.data());
    }

    CallLog log;
    FakeModelList list;
    FakeSupportDelegate supports;
    RecordingPanel panel;
    RecordingBoxListener allBox;
    RecordingBoxListener selBox;
    RecordingNameListener title;
    RecordingNameListener slicer;
    RecordingDirtyListener dirty;
    RecordingDraw draw;
    FakeBuildArea area;
    QSharedPointer<TrelGroup> container = QSharedPointer<TrelGroup>::create();
    std::unique_ptr<QUndoStack> stack;
    // Declared after the stack, the container and the fakes, the manager is destroyed before them,
    // so the raw pointers it was given stay valid for its whole life.
    std::unique_ptr<TrelModelInstanceManager> manager;
    int modelCount = 0;
};

// A missing state set or uniform gives -1, -1, -1. The colour parts of the two reference colours
// lie between 0 and 1, so this value matches neither of them, and looksSelected and
// looksUnselected both return false.
QVector3D colourOf(const QSharedPointer<TrelModelInstance> &model, const char *name)
{
    const auto stateSet = model->getStateSet();
    if (!stateSet)
        return QVector3D(-1, -1, -1);
    const auto uniform = stateSet->getUniform(QString::fromLatin1(name));
    return uniform ? uniform->getValue().value<QVector3D>() : QVector3D(-1, -1, -1);
}

QVector3D rgb(const QColor &c)
{
    return QVector3D(float(c.redF()), float(c.greenF()), float(c.blueF()));
}

bool looksSelected(const QSharedPointer<TrelModelInstance> &model)
{
    return colourOf(model, "material.ambient") == rgb(TrelColorSetting::SELECTED_COLOR)
           && colourOf(model, "material.diffuse") == rgb(TrelColorSetting::SELECTED_COLOR);
}

bool looksUnselected(const QSharedPointer<TrelModelInstance> &model)
{
    return colourOf(model, "material.ambient") == rgb(TrelColorSetting::UNSELECTED_COLOR)
           && colourOf(model, "material.diffuse") == rgb(TrelColorSetting::UNSELECTED_COLOR);
}

// The manager's invariants after any finished operation.
bool consistent(const Scene &s, QString *why)
{
    const auto &entries = s.manager->getAllInstanceEntryList();
    for (const EntryPtr &entry : entries) {
        // A shown model is in the container once, a hidden one not at all; a count of 2 would mean
        // that a step inserted it again.
        const bool hidden = s.manager->getHiddenEntryList().contains(entry);
        const int children = s.childCount(entry->instance);
        if (children != (hidden ? 0 : 1)) {
            *why = QStringLiteral("%1 is %2 times in the container")
                       .arg(entry->filePath)
                       .arg(children);
            return false;
        }
        // Selection is kept in three places: the flag in the entry, the list of selected entries
        // and the flag on the model. Comparing the first with the other two covers all three.
        if (entry->selected != s.manager->getSelectedEntryList().contains(entry)
            || entry->selected != entry->instance->getSelectFlag()) {
            *why = entry->filePath + QStringLiteral(": selected flag and list disagree");
            return false;
        }
        if (!s.list.items.contains(entry->instance.data())) {
            *why = entry->filePath + QStringLiteral(": no item in the model list");
            return false;
        }
    }
    // The selected and hidden lists may name only entries of the main list, and none of them
    // twice. A removed model that was left behind in one of them is found here.
    for (const auto &list : {s.manager->getSelectedEntryList(), s.manager->getHiddenEntryList()}) {
        for (const EntryPtr &entry : list) {
            if (!entries.contains(entry) || list.count(entry) != 1) {
                *why = entry->filePath + QStringLiteral(": listed wrongly");
                return false;
            }
        }
    }
    // The loop over the entries can't see a node that has no entry, but the totals reveal it: 3
    // entries with 1 hidden leave room for exactly 2 children. The model list is compared by size
    // for the same reason.
    if (int(s.container->getNumChildren())
        != entries.size() - s.manager->getHiddenEntryList().size()) {
        *why = QStringLiteral("a model in the container without an entry");
        return false;
    }
    if (s.list.items.size() != entries.size()) {
        *why = QStringLiteral("model list and entries differ");
        return false;
    }
    return true;
}

// This is a macro because QVERIFY2 returns from the function it stands in. Inside a helper
// function it would end the helper and let the test run on; expanded in the test, a failure stops
// the test and prints the reason.
#define VERIFY_CONSISTENT(scene)                                                                   \
    do {                                                                                           \
        QString why;                                                                               \
        QVERIFY2(consistent(scene, &why), qPrintable(why));                                        \
    } while (false)

} // namespace

class tst_InstanceUndo : public QObject
{
    Q_OBJECT
private slots:
    void addIsOneStepThatSelectsTheAdded();
    void addPlacesBesideTheOthers();
    void addRefusesBadEntries_data();
    void addRefusesBadEntries();
    void deleteSelectedSupportedModelAndUndo();
    void deleteHiddenModelAndUndoKeepsItHidden();
    void replaceSelectionIsOneStep();
    void bypassRemovalLeavesHistoryHarmless();
    void removeLabelModelsByExactName();
    void noStepForNoChange_data();
    void noStepForNoChange();
    void selectionRulesAndColours();
    void deselectUndoRestoresWholeSelection();
    void selectionSignal();
    void hideKeepsEntryAndSelection();
    void hideAndShowThroughUndoNeverDoubleAModel_data();
    void hideAndShowThroughUndoNeverDoubleAModel();
    void hideParksAndShowReturnsSupports();
    void mirrorAlongXOrYMirrorsSupports_data();
    void mirrorAlongXOrYMirrorsSupports();
    void mirrorAlongZDropsSupportsUntilUndo();
    void mirrorActsOnTheSelection();
    void notifyOrderOfAnAdd();
    void historyKeepsEightSteps();
    void withoutStackChangesStillHappen();
};

void tst_InstanceUndo::addIsOneStepThatSelectsTheAdded()
{
    Scene s;
    const auto old = s.add(1);
    const int steps = s.stack->count();
    const auto a = makeModel();
    const auto b = makeModel();
    s.manager->addInstanceEntryListWithoutLocation({makeEntry(a), makeEntry(b)});
    // Adding two models and moving the selection to them is one step together. One undo therefore
    // has to take out both and give the selection back to the older model.
    QCOMPARE(s.stack->count(), steps + 1);
    QCOMPARE(s.manager->getSelectedInstance(), (QList<TrelModelInstance *>{a.data(), b.data()}));
    QVERIFY(looksUnselected(old.first()));
    QVERIFY(looksSelected(a) && looksSelected(b));
    VERIFY_CONSISTENT(s);

    s.stack->undo();
    QCOMPARE(s.manager->getAllInstances(), (QList<TrelModelInstance *>{old.first().data()}));
    QCOMPARE(s.childCount(a) + s.childCount(b), 0);
    QCOMPARE(s.manager->getSelectedInstance(), (QList<TrelModelInstance *>{old.first().data()}));
    QVERIFY(looksSelected(old.first()));
    VERIFY_CONSISTENT(s);

    s.stack->redo();
    QCOMPARE(s.manager->getSelectedInstance(), (QList<TrelModelInstance *>{a.data(), b.data()}));
    QVERIFY(s.list.items.value(a.data()).selected);
    VERIFY_CONSISTENT(s);
}

void tst_InstanceUndo::addPlacesBesideTheOthers()
{
    Scene s;
    const auto first = makeModel();
    s.manager->addInstanceEntryList({makeEntry(first)}, true);
    const auto second = makeModel();
    s.manager->addInstanceEntry(makeEntry(second));
    // The first model lands at the origin, the second beside it at x = -14, and the third at the
    // same distance on the other side. The chosen place is written to the entry as well as to the
    // model, so both are compared.
    QCOMPARE(first->getPosition(), QVector3D(0, 0, 0));
    QCOMPARE(second->getPosition(), QVector3D(-14, 0, 0));
    QCOMPARE(s.entryOf(second)->position, QVector3D(-14, 0, 0));

    // A model handed in without an entry gets one without a file.
    const auto third = makeModel();
    s.manager->addInstanceEntry(third);
    QVERIFY(s.entryOf(third));
    QVERIFY(s.entryOf(third)->filePath.isEmpty());
    QCOMPARE(third->getPosition(), QVector3D(14, 0, 0));
    VERIFY_CONSISTENT(s);
}

void tst_InstanceUndo::addRefusesBadEntries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty list") << QStringLiteral("empty");
    QTest::newRow("null entry") << QStringLiteral("null");
    QTest::newRow("entry without a model") << QStringLiteral("nomodel");
    QTest::newRow("null model") << QStringLiteral("nullmodel");
    QTest::newRow("entry already listed") << QStringLiteral("listed");
    QTest::newRow("listed model in a new entry") << QStringLiteral("samemodel");
}

void tst_InstanceUndo::addRefusesBadEntries()
{
    QFETCH(QString, kind);
    Scene s;
    const auto listed = s.add(1).first();
    const int steps = s.stack->count();
    s.log.calls.clear();

    // The refused inputs are spread over several of the adding calls, so the refusal has to work
    // behind all of those. The last branch wraps a listed model in a second entry and also asks
    // for the selected originals to be deleted; a refused call must leave those alone too.
    if (kind == QLatin1String("empty"))
        s.manager->addInstanceEntryList({}, true);
    else if (kind == QLatin1String("null"))
        s.manager->addInstanceEntryList({EntryPtr()}, true);
    else if (kind == QLatin1String("nomodel"))
        s.manager->addInstanceEntry(EntryPtr::create());
    else if (kind == QLatin1String("nullmodel"))
        s.manager->addInstanceEntry(QSharedPointer<TrelModelInstance>());
    else if (kind == QLatin1String("listed"))
        s.manager->addInstanceEntryListWithoutLocation({s.entryOf(listed)});
    else
        s.manager->addInstanceEntryListWithoutLocationAndDeleteOrigin({makeEntry(listed)});

    QCOMPARE(s.stack->count(), steps);
    QVERIFY(s.log.calls.isEmpty());
    QCOMPARE(s.childCount(listed), 1);
    VERIFY_CONSISTENT(s);
}

void tst_InstanceUndo::deleteSelectedSupportedModelAndUndo()
{
    Scene s;
    const auto models = s.add(2);
    const auto a = models[0];
    const auto group = s.supports.giveSupports(a.data());
    s.manager->selectInstances({a.data()});
    s.manager->removeSelectedInstanceEntryList();

    QCOMPARE(s.childCount(a), 0);
    QVERIFY(!s.list.items.contains(a.data()));
    QVERIFY(!s.supports.groups.contains(a.data()));
    QVERIFY(!s.supports.supportRoot->getChildren().contains(group));
    QVERIFY(!s.manager->hasSelectedInstance());
    VERIFY_CONSISTENT(s);

    // The undo has to hand back the very same support group, not a rebuilt one, and insert it
    // once. After that the entry's supportGroup must be empty, since that field is for supports
    // that are out of the scene.
    s.stack->undo();
    QCOMPARE(s.childCount(a), 1);
    QCOMPARE(s.supports.groups.value(a.data()), group);
    QCOMPARE(s.supports.supportRoot->getChildren().count(group), 1);
    QVERIFY(!s.entryOf(a)->supportGroup);
    QCOMPARE(s.manager->getSelectedEntryList(), EntryList{s.entryOf(a)});
    QVERIFY(looksSelected(a));
    QVERIFY(s.list.items.value(a.data()).selected);
    QCOMPARE(s.supports.lastSelected, (QList<TrelModelInstance *>{a.data()}));
    VERIFY_CONSISTENT(s);

    s.stack->redo();
    QCOMPARE(s.childCount(a), 0);
    QVERIFY(!s.supports.groups.contains(a.data()));
    VERIFY_CONSISTENT(s);
}

void tst_InstanceUndo::deleteHiddenModelAndUndoKeepsItHidden()
{
    Scene s;
    const auto models = s.add(2);
    s.manager->hideInstances({models[0].data()});
    s.manager->removeAllInstanceEntryList();
    QVERIFY(s.manager->getAllInstanceEntryList().isEmpty());
    QVERIFY(s.manager->getHiddenEntryList().isEmpty());

    // The stack now holds the add, the hide and the removal. The first undo brings both entries
    // back with models[0] still hidden, so it stays out of the container; the second undoes the
    // hide and puts it in.
    s.stack->undo();
    QCOMPARE(s.manager->getHiddenEntryList(), EntryList{s.entryOf(models[0])});
    QCOMPARE(s.childCount(models[0]), 0);
    QCOMPARE(s.childCount(models[1]), 1);
    QCOMPARE(s.list.items.value(models[0].data()).state, int(TrelModelListDelegate::ITEM_HIDDEN));
    VERIFY_CONSISTENT(s);

    s.stack->undo(); // the hide
    QCOMPARE(s.childCount(models[0]), 1);
    VERIFY_CONSISTENT(s);
}

void tst_InstanceUndo::replaceSelectionIsOneStep()
{
    Scene s;
    const auto models = s.add(2);
    const int steps = s.stack->count();
    const auto repaired = makeModel();
    // The add left both models selected, so both are originals to be replaced. Deleting them,
    // adding the new model and selecting it form one step, and its undo restores their order as
    // well as their selection.
    s.manager->addInstanceEntryListWithoutLocationAndDeleteOrigin({makeEntry(repaired)});
    QCOMPARE(s.stack->count(), steps + 1);
    QCOMPARE(s.manager->getAllInstances(), (QList<TrelModelInstance *>{repaired.data()}));
    QCOMPARE(s.manager->getSelectedInstance(), (QList<TrelModelInstance *>{repaired.data()}));

    s.stack->undo();
    QCOMPARE(s.manager->getAllInstances(),
             (QList<TrelModelInstance *>{models[0].data(), models[1].data()}));
    QCOMPARE(s.manager->getSelectedInstance(),
             (QList<TrelModelInstance *>{models[0].data(), models[1].data()}));
    QVERIFY(looksSelected(models[0]));
    VERIFY_CONSISTENT(s);
}

void tst_InstanceUndo::bypassRemovalLeavesHistoryHarmless()
{
    Scene s;
    const auto a = s.add(1).first();
    const int steps = s.stack->count();
    // This call removes the model without a command, so the history still says that it was added.
    // The next undo finds nothing to take out, and the redo has to bring the model back once.
    s.manager->removeinstanceList2({a.data()});
    QCOMPARE(s.stack->count(), steps);
    QVERIFY(!s.entryOf(a));
    QCOMPARE(s.childCount(a), 0);

    // The add is still on the stack; undoing and redoing it must not double anything.
    s.stack->undo();
    VERIFY_CONSISTENT(s);
    s.stack->redo();
    QCOMPARE(s.childCount(a), 1);
    VERIFY_CONSISTENT(s);
    // The same entry is passed twice; the repetition must do no harm.
    s.manager->removeInstanceEntryList2({s.entryOf(a), s.entryOf(a)});
    QVERIFY(s.manager->getAllInstanceEntryList().isEmpty());
    VERIFY_CONSISTENT(s);
}

void tst_InstanceUndo::removeLabelModelsByExactName()
{
    Scene s;
    const auto letter = makeModel(10, 10, 10, QStringLiteral("letter"));
    const auto font = makeModel(10, 10, 10, QStringLiteral("3dfont_modle"));
    const auto other = makeModel(10, 10, 10, QStringLiteral("Letter"));
    EntryList entries;
    entries << makeEntry(letter) << makeEntry(other) << makeEntry(font);
    s.manager->addInstanceEntryListWithoutLocation(entries);
    const int steps = s.stack->count();
    // Names are compared exactly and with case: letter and 3dfont_modle, spelled this way, are
    // removed, while Letter stays. A second call finds no match and adds no step.
    s.manager->removeFontInstanceEntryList();
    QCOMPARE(s.stack->count(), steps + 1);
    QCOMPARE(s.manager->getAllInstances(), (QList<TrelModelInstance *>{other.data()}));
    s.manager->removeFontInstanceEntryList();
    QCOMPARE(s.stack->count(), steps + 1);
}

void tst_InstanceUndo::noStepForNoChange_data()
{
    QTest::addColumn<QString>("operation");
    // The row text is also the key by which the test picks its operation, so a new row needs an
    // entry of the same spelling in ops.
    for (const char *op :
         {"remove all of nothing", "remove selection of none", "remove unknown",
          "remove unknown by pointer", "remove null entry", "deselect all of none",
          "click the sole selected", "append the selected", "append null",
          "deselect the unselected", "show the shown", "show twice", "hide unknown", "hide twice",
          "mirror nothing selected", "mirror bad axis", "select the same"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void tst_InstanceUndo::noStepForNoChange()
{
    QFETCH(QString, operation);
    Scene s;
    const auto stranger = makeModel();
    QList<QSharedPointer<TrelModelInstance>> models;
    const bool empty = operation == QLatin1String("remove all of nothing");
    if (!empty)
        models = s.add(2);
    // Some rows first need a scene in which their operation has nothing left to do. This is
    // prepared before steps is read and the log is cleared, so just the operation itself is
    // measured.
    if (operation == QLatin1String("show twice") || operation == QLatin1String("hide twice")) {
        s.manager->hideInstances({models[0].data()});
        if (operation == QLatin1String("show twice"))
            s.manager->showInstances({models[0].data()});
    }
    if (operation == QLatin1String("remove selection of none")
        || operation == QLatin1String("deselect all of none")
        || operation == QLatin1String("mirror nothing selected"))
        s.manager->deselectAllInstances();
    if (operation == QLatin1String("click the sole selected")
        || operation == QLatin1String("append the selected")
        || operation == QLatin1String("deselect the unselected"))
        s.manager->selectInstanceWithClear(models[0].data());

    const int steps = s.stack->count();
    // The lambdas capture by reference and index models when they run, not when the map is built.
    // The map can therefore be built in the row that has no models.
    const QMap<QString, std::function<void()>> ops{
        {QStringLiteral("remove all of nothing"), [&] { s.manager->removeAllInstanceEntryList(); }},
        {QStringLiteral("remove selection of none"),
         [&] { s.manager->removeSelectedInstanceEntryList(); }},
        {QStringLiteral("remove unknown"),
         [&] { s.manager->removeinstanceList({stranger.data()}); }},
        {QStringLiteral("remove unknown by pointer"),
         [&] { s.manager->removeInstanceEntry(stranger); }},
        {QStringLiteral("remove null entry"), [&] { s.manager->removeInstanceEntry(EntryPtr()); }},
        {QStringLiteral("deselect all of none"), [&] { s.manager->deselectAllInstances(); }},
        {QStringLiteral("click the sole selected"),
         [&] { s.manager->selectInstanceWithClear(models[0].data()); }},
        {QStringLiteral("append the selected"),
         [&] { s.manager->appendSelectInstance(models[0].data()); }},
        {QStringLiteral("append null"), [&] { s.manager->appendSelectInstance(nullptr); }},
        {QStringLiteral("deselect the unselected"),
         [&] {
             s.manager->deselectInstances({models[1].data(), stranger.data()});
         }},
        {QStringLiteral("show the shown"), [&] { s.manager->showInstances({models[0].data()}); }},
        {QStringLiteral("show twice"), [&] { s.manager->showInstances({models[0].data()}); }},
        {QStringLiteral("hide unknown"), [&] { s.manager->hideInstances({stranger.data()}); }},
        {QStringLiteral("hide twice"), [&] { s.manager->hideInstances({models[0].data()}); }},
        {QStringLiteral("mirror nothing selected"), [&] { s.manager->mirror(1); }},
        {QStringLiteral("mirror bad axis"), [&] { s.manager->mirror(3); }},
        {QStringLiteral("select the same"),
         [&] {
             s.manager->selectInstances({models[0].data(), models[1].data(), models[0].data()});
         }},
    };
    // QMap::value returns an empty std::function for an unknown key, and calling that would throw;
    // this check ends the test with a plain failure first.
    QVERIFY(ops.contains(operation));
    s.log.calls.clear();
    ops.value(operation)();
    QCOMPARE(s.stack->count(), steps);
    QCOMPARE(s.log.calls, QStringList());
    VERIFY_CONSISTENT(s);
}

void tst_InstanceUndo::selectionRulesAndColours()
{
    Scene s;
    const auto models = s.add(3);
    const auto a = models[0], b = models[1], c = models[2];

    s.manager->selectInstanceWithClear(b.data());
    QCOMPARE(s.manager->getSelectedEntryList(), EntryList{s.entryOf(b)});
    QVERIFY(looksSelected(b) && looksUnselected(a) && looksUnselected(c));

    s.manager->appendSelectInstance(a.data());
    // The selected list keeps the order of picking, b before a, although a is the older entry.
    // Appending b again neither repeats it nor moves it to the end.
    QCOMPARE(s.manager->getSelectedEntryList(), (EntryList{s.entryOf(b), s.entryOf(a)}));
    s.manager->appendSelectInstance(b.data());
    QCOMPARE(s.manager->getSelectedEntryList(), (EntryList{s.entryOf(b), s.entryOf(a)}));

    // A model no entry holds clears the selection, as a click into the void.
    const int steps = s.stack->count();
    const auto stranger = makeModel();
    s.manager->selectInstanceWithClear(stranger.data());
    QCOMPARE(s.stack->count(), steps + 1);
    QVERIFY(!s.manager->hasSelectedInstance());
    QVERIFY(looksUnselected(a) && looksUnselected(b));
    QVERIFY(!s.list.items.value(a.data()).selected);

    s.manager->selectAllInstances();
    QCOMPARE(s.manager->getSelectedInstance().size(), 3);
    // The two newest steps are the clearing and the selection of all. The first undo leads back to
    // nothing selected, the second to b, a in the old order, with colours and list items
    // following.
    s.stack->undo();
    QVERIFY(!s.manager->hasSelectedInstance());
    s.stack->undo();
    QCOMPARE(s.manager->getSelectedEntryList(), (EntryList{s.entryOf(b), s.entryOf(a)}));
    QVERIFY(looksSelected(a) && looksSelected(b) && looksUnselected(c));
    QVERIFY(s.list.items.value(a.data()).selected && !s.list.items.value(c.data()).selected);
    VERIFY_CONSISTENT(s);
}

void tst_InstanceUndo::deselectUndoRestoresWholeSelection()
{
    Scene s;
    const auto models = s.add(2);
    const auto a = models[0], b = models[1];
    s.manager->deSelectInstance(b);
    QCOMPARE(s.manager->getSelectedEntryList(), EntryList{s.entryOf(a)});
    QVERIFY(looksUnselected(b));

    s.stack->undo();
    QCOMPARE(s.manager->getSelectedEntryList(), (EntryList{s.entryOf(a), s.entryOf(b)}));
    QVERIFY(looksSelected(a) && looksSelected(b));
    s.stack->redo();
    QCOMPARE(s.manager->getSelectedEntryList(), EntryList{s.entryOf(a)});
    VERIFY_CONSISTENT(s);
}

void tst_InstanceUndo::selectionSignal()
{
    Scene s;
    const auto models = s.add(1);
    // The spy is created after the add, so that signals sent during the add aren't counted. The
    // first argument tells whether something is selected: false after the deselection, true after
    // its undo.
    QSignalSpy spy(s.manager.get(), &TrelModelInstanceManager::hasSelectedInstanceNow);
    s.manager->deselectAllInstances();
    s.stack->undo();
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0), (QVariantList{false, false}));
    QCOMPARE(spy.at(1), (QVariantList{true, false}));
}

void tst_InstanceUndo::hideKeepsEntryAndSelection()
{
    Scene s;
    const auto models = s.add(2);
    s.manager->selectInstanceWithClear(models[1].data());
    s.manager->hideInstances({models[0].data()});
    QVERIFY(s.manager->hasInstance());
    s.log.calls.clear();
    // models[1] is selected and the last one shown. Hiding it leaves its entry and selection in
    // place, but hasInstance goes by shown models and turns false, so the panel is told once and
    // the box listener gets an invalid box.
    s.manager->hideInstances({models[1].data()});

    QCOMPARE(s.manager->getAllInstanceEntryList().size(), 2);
    QCOMPARE(s.manager->getSelectedEntryList(), EntryList{s.entryOf(models[1])});
    QVERIFY(!s.manager->hasInstance());
    QCOMPARE(s.log.count(QStringLiteral("panel.nothave")), 1);
    QCOMPARE(s.list.items.value(models[1].data()).state, int(TrelModelListDelegate::ITEM_HIDDEN));
    QVERIFY(!s.manager->getAllBoundingBox().valid());
    QVERIFY(!s.allBox.last.valid());
    VERIFY_CONSISTENT(s);

    s.log.calls.clear();
    s.manager->showInstances({models[0].data(), models[1].data()});
    QCOMPARE(s.manager->getShowEntryList().size(), 2);
    // Two models return in one call, yet the panel gets a single notice that there are models
    // again.
    QCOMPARE(s.log.count(QStringLiteral("panel.have")), 1);
    QCOMPARE(s.list.items.value(models[1].data()).state, int(TrelModelListDelegate::ITEM_SHOWN));
    QCOMPARE(s.allBox.last, s.manager->getAllInstancesBoundingBox());
    VERIFY_CONSISTENT(s);
}

void tst_InstanceUndo::hideAndShowThroughUndoNeverDoubleAModel_data()
{
    QTest::addColumn<QString>("script");
    // h: hide A, H: hide B, s: show A, S: show both, u: undo, r: redo.
    QTest::newRow("hide A, hide B, undo twice") << QStringLiteral("hHuu");
    QTest::newRow("and redo twice") << QStringLiteral("hHuurr");
    QTest::newRow("show, undo, redo") << QStringLiteral("hsur");
    // S shows both models in one step, so this script has three steps and three undos. None of the
    // scripts undoes more than it did, so the add underneath is left in place.
    QTest::newRow("show both after two hides, undo all, redo all") << QStringLiteral("hHSuuurrr");
    QTest::newRow("alternate") << QStringLiteral("hurururu");
}

void tst_InstanceUndo::hideAndShowThroughUndoNeverDoubleAModel()
{
    QFETCH(QString, script);
    Scene s;
    const auto models = s.add(2);
    TrelModelInstance *a = models[0].data();
    TrelModelInstance *b = models[1].data();
    for (const QChar step : script) {
        switch (step.toLatin1()) {
        case 'h':
            s.manager->hideInstances({a});
            break;
        case 'H':
            s.manager->hideInstances({b});
            break;
        case 's':
            s.manager->showInstances({a});
            break;
        case 'S':
            s.manager->showInstances({a, b});
            break;
        case 'u':
            s.stack->undo();
            break;
        case 'r':
            s.stack->redo();
            break;
        }
        // The state is checked after each letter and not just at the end, because a model doubled
        // by one step could be put right by the next. The letter goes into the message to show
        // where the script broke.
        QString why;
        QVERIFY2(consistent(s, &why), qPrintable(QString(step) + QStringLiteral(": ") + why));
        // The panel's check marks follow the scene.
        for (const auto &model : models) {
            const bool hidden = s.childCount(model) == 0;
            QCOMPARE(s.list.items.value(model.data()).state,
                     int(hidden ? TrelModelListDelegate::ITEM_HIDDEN
                                : TrelModelListDelegate::ITEM_SHOWN));
        }
        QCOMPARE(s.manager->hasInstance(), s.container->getNumChildren() > 0);
    }
}

void tst_InstanceUndo::hideParksAndShowReturnsSupports()
{
    Scene s;
    const auto a = s.add(1).first();
    const auto group = s.supports.giveSupports(a.data());
    s.manager->hideInstances({a.data()});
    // Hiding takes the support group out from under the support root and keeps it in the entry;
    // showing hands it back and empties the field. The undos below go through the same exchange:
    // undoing the show parks the group again, and undoing the hide returns it to the root once.
    QCOMPARE(s.entryOf(a)->supportGroup, group);
    QVERIFY(!s.supports.supportRoot->getChildren().contains(group));

    s.manager->showInstances({a.data()});
    QVERIFY(!s.entryOf(a)->supportGroup);
    QCOMPARE(s.supports.supportRoot->getChildren().count(group), 1);

    s.stack->undo(); // hidden again
    QCOMPARE(s.entryOf(a)->supportGroup, group);
    s.stack->undo(); // the hide undone
    QCOMPARE(s.supports.supportRoot->getChildren().count(group), 1);
    QCOMPARE(s.childCount(a), 1);
}

void tst_InstanceUndo::mirrorAlongXOrYMirrorsSupports_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<float>("plane");
    // The axis value is also the flag expected on the model, 1 for x and 2 for y. The mirror plane
    // goes through the model's position, which the test sets to 7, -3, 0.
    QTest::newRow("x") << 1 << 7.0f;
    QTest::newRow("y") << 2 << -3.0f;
}

void tst_InstanceUndo::mirrorAlongXOrYMirrorsSupports()
{
    QFETCH(int, axis);
    QFETCH(float, plane);
    Scene s;
    const auto models = s.add(2);
    const auto a = models[0];
    a->setPosition(QVector3D(7, -3, 0));
    const auto group = s.supports.giveSupports(a.data());
    s.manager->selectInstances({a.data()});
    s.log.calls.clear();

    s.manager->mirror(axis);
    QCOMPARE(a->getMirrorFlag(), axis);
    QCOMPARE(models[1]->getMirrorFlag(), 0);
    QCOMPARE(s.supports.groups.value(a.data()), group);
    QCOMPARE(s.supports.mirrored.size(), 1);
    QCOMPARE(s.supports.mirrored.first().axis, axis);
    QCOMPARE(s.supports.mirrored.first().plane, plane);
    QCOMPARE(s.supports.mirrored.first().pieces, s.supports.pieces.value(a.data()));
    QCOMPARE(s.log.count(QStringLiteral("dirty")), 1);

    s.stack->undo();
    QCOMPARE(a->getMirrorFlag(), 0);
    // Mirroring twice gives the original, so the undo mirrors the supports a second time and the
    // count goes from 1 to 2.
    QCOMPARE(s.supports.mirrored.size(), 2);
    s.stack->redo();
    s.stack->undo();
    QCOMPARE(a->getMirrorFlag(), 0);

    // A hidden selected model is mirrored with the supports parked in its entry.
    s.manager->hideInstances({a.data()});
    s.manager->mirror(axis);
    QCOMPARE(a->getMirrorFlag(), axis);
    QCOMPARE(s.supports.mirrored.last().pieces, s.entryOf(a)->supportList);
    // Two null pointers would have compared equal above, so the parked list must also be shown to
    // exist.
    QVERIFY(s.entryOf(a)->supportList);
}

void tst_InstanceUndo::mirrorAlongZDropsSupportsUntilUndo()
{
    Scene s;
    const auto a = s.add(1).first();
    const auto group = s.supports.giveSupports(a.data());
    const auto pieces = s.supports.pieces.value(a.data());

    // Unlike x and y, a mirror along z takes the supports away. The group and its pieces have to
    // be kept alive until the undo, which must return the same objects and not new ones.
    s.manager->mirror(4);
    QCOMPARE(a->getMirrorFlag(), 4);
    QVERIFY(!s.supports.groups.contains(a.data()));
    QVERIFY(!s.supports.supportRoot->getChildren().contains(group));

    s.stack->undo();
    QCOMPARE(a->getMirrorFlag(), 0);
    QCOMPARE(s.supports.groups.value(a.data()), group);
    QCOMPARE(s.supports.pieces.value(a.data()), pieces);
    QCOMPARE(s.supports.supportRoot->getChildren().count(group), 1);

    s.stack->redo();
    QCOMPARE(a->getMirrorFlag(), 4);
    QVERIFY(!s.supports.groups.contains(a.data()));
    s.stack->undo();
    QCOMPARE(s.supports.groups.value(a.data()), group);

    // Hidden: the parked supports are dropped and come back parked.
    s.manager->hideInstances({a.data()});
    // Hiding moved the group into the entry, so the mirror has to clear it there. The first undo
    // puts it back into the entry, as the model is still hidden; the second undoes the hide and
    // returns the group to the support side.
    s.manager->mirror(4);
    QVERIFY(!s.entryOf(a)->supportGroup);
    s.stack->undo();
    QCOMPARE(s.entryOf(a)->supportGroup, group);
    s.stack->undo();
    QCOMPARE(s.supports.groups.value(a.data()), group);
    VERIFY_CONSISTENT(s);
}

void tst_InstanceUndo::mirrorActsOnTheSelection()
{
    Scene s;
    const auto models = s.add(2);
    s.manager->selectInstances({models[1].data()});
    // The list passed in doesn't decide what is mirrored: it names models[0], but the selected
    // models[1] changes, and an empty list has the same effect. A second mirror along x cancels
    // the first, so the flag goes to 1 and 0, then through the two undos to 1 and 0 again.
    s.manager->mirrorInstances({models[0].data()}, 1);
    QCOMPARE(models[0]->getMirrorFlag(), 0);
    QCOMPARE(models[1]->getMirrorFlag(), 1);
    s.manager->mirrorInstances({}, 1);
    QCOMPARE(models[1]->getMirrorFlag(), 0);
    s.stack->undo();
    s.stack->undo();
    QCOMPARE(models[1]->getMirrorFlag(), 0);
}

void tst_InstanceUndo::notifyOrderOfAnAdd()
{
    Scene s;
    const auto a = makeModel();
    s.manager->addInstanceEntryListWithoutLocation({makeEntry(a, QStringLiteral("/m/a.stl"))});
    const QStringList &calls = s.log.calls;
    // indexOf finds the first occurrence, or returns -1 if there is none. The chain starts at 0
    // and each index must exceed the one before, so a missing call fails its own comparison.
    auto at = [&calls](const char *call) { return int(calls.indexOf(QString::fromLatin1(call))); };

    // The add first: panels learn there is a model, the list gets its item, the support
    // side its selection, the boxes and names follow, then dirty and a redraw.
    QVERIFY(at("panel.have") == 0);
    QVERIFY(at("panel.have") < at("list.add a"));
    QVERIFY(at("list.add a") < at("support.selected 0"));
    QVERIFY(at("support.selected 0") < at("panel.deselected"));
    QVERIFY(at("panel.deselected") < at("allbox"));
    QVERIFY(at("allbox") < at("title"));
    QVERIFY(at("title") < at("slicename"));
    QVERIFY(at("slicename") < at("dirty"));
    QVERIFY(at("dirty") < at("draw"));
    // Then the selection of the added model.
    QVERIFY(at("draw") < at("list.select 1"));
    QVERIFY(at("list.select 1") < at("support.selected 1"));
    QVERIFY(at("support.selected 1") < at("panel.selected"));
    QCOMPARE(calls.last(), QStringLiteral("draw"));
    // Drawing is requested after the add and again at the end of the selection, but the scene is
    // reported dirty once for the whole step.
    QCOMPARE(s.log.count(QStringLiteral("dirty")), 1);
}

void tst_InstanceUndo::historyKeepsEightSteps()
{
    Scene t;
    QCOMPARE(t.stack->undoLimit(), 8);
    // Nine adds meet a limit of 8, so QUndoStack drops the oldest command. Eight undos then take
    // out eight models, and the one from the first add is left.
    for (int i = 0; i < 9; ++i)
        t.add(1);
    QCOMPARE(t.stack->count(), 8);
    while (t.stack->canUndo())
        t.stack->undo();
    // The first add fell off the history and stays.
    QCOMPARE(t.manager->getAllInstanceEntryList().size(), 1);
    VERIFY_CONSISTENT(t);

    // Commands are never merged.
    AddInstanceCommand command(t.manager.get(), {});
    QCOMPARE(command.id(), -1);
    QVERIFY(command.text().isEmpty());
}

void tst_InstanceUndo::withoutStackChangesStillHappen()
{
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    const auto a = makeModel();
    manager.addInstanceEntry(makeEntry(a));
    QVERIFY(manager.hasSelectedInstance());
    manager.hideInstances({a.data()});
    QVERIFY(!manager.hasInstance());
    manager.showInstances({a.data()});
    // The model was selected by the add and has stayed so through hiding and showing, which mirror
    // relies on because it works on the selection.
    manager.mirror(2);
    QCOMPARE(a->getMirrorFlag(), 2);
    manager.removeAllInstanceEntryList();
    QVERIFY(manager.getAllInstanceEntryList().isEmpty());
    QCOMPARE(manager.getInstanceContainerNode()->getNumChildren(), 0u);

    // No container and no model list either: the lists still follow.
    TrelModelInstanceManager bare;
    // The model is free to be used again, since the removal took it out of the first manager.
    // Without a container there is no node to insert or take out, but adding, hiding and removing
    // must still update the lists.
    bare.addInstanceEntry(makeEntry(a));
    bare.hideInstances({a.data()});
    bare.removeAllInstanceEntryList();
    QVERIFY(bare.getAllInstanceEntryList().isEmpty());
}

TREL_TEST_GUILESS_MAIN(tst_InstanceUndo)
#include "tst_instanceundo.moc"
