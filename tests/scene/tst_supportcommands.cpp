/*
 * Runs the support undo commands on a real QUndoStack and compares the calls they make on the
 * support manager with the calls expected. A recording manager turns each callback into a line of
 * text that shows which state it was handed. A table pairs a factory for one command with its redo
 * and undo lines, and one data-driven test plays the same push, undo and redo sequence for every
 * row. Because a push runs redo at once, the log starts with the first push. Two more tests cover
 * the undo of a selection and a drag record that the manager changes during redo.
 */
#include "TrelTestMain.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelSupportCommands.h"
#include "scenegraph/TrelGroup.h"

#include <QUndoStack>

#include <functional>
#include <vector>

namespace {

// The two models the records speak of.
struct Models
{
    // The default member initialisers run before this body, so both models exist when they are
    // named. The names end up in the log, which is why the expected strings speak of A and B.
    Models()
    {
        a->setName(QStringLiteral("A"));
        b->setName(QStringLiteral("B"));
    }
    // These pointers own the models, while maps and command records hold plain pointers taken with
    // data(). A Models object therefore has to outlive the commands built from it.
    QSharedPointer<TrelModelInstance> a{new TrelModelInstance};
    QSharedPointer<TrelModelInstance> b{new TrelModelInstance};
};

// Gives the names in key order, joined by commas. A null key is written as "-", so a map with a
// null and model A reads "-,A".
QString names(const QList<TrelModelInstance *> &keys)
{
    QStringList out;
    for (TrelModelInstance *key : keys)
        out << (key ? key->getName() : QStringLiteral("-"));
    return out.join(QLatin1Char(','));
}

// Lists the mapped values and leaves the keys out. QString::number prints six significant digits
// by default, so 0.3f reads "0.3" although its double value is not exactly 0.3.
QString values(const TrelSupportValueMap &map)
{
    QStringList out;
    for (float v : map)
        out << QString::number(double(v));
    return out.join(QLatin1Char(','));
}

// Records every call with the part of its argument that tells old from new.
class RecordingSupportManager : public TrelSupportInternalOperations
{
public:
    // The log shows the models of the group map; the list map has no part in the line.
    void internalAddSupportByInstance(TrelSupportGroupMap g, TrelSupportListMap) override
    {
        log << QStringLiteral("addGroups ") + names(g.keys());
    }
    void internalRemoveSupportGroupsList(TrelSupportGroupMap g, TrelSupportListMap) override
    {
        log << QStringLiteral("removeGroups ") + names(g.keys());
    }
    // Writes the piece count beside the name, so that a list of 3 new pieces can be told from one
    // of 2 old ones even for the same model.
    void onInternalSelectedSupport(TrelModelInstance *instance,
                                   QSharedPointer<TrelSupportList> &pieces) override
    {
        log << QStringLiteral("select %1 %2").arg(instance->getName()).arg(pieces->size());
    }
    void onInternalResetAndClearSelectedSupport() override { log << QStringLiteral("clear"); }
    void onInternalBoxSeleteSupport(TrelSupportListMap m) override
    {
        log << QStringLiteral("box ") + names(m.keys());
    }
    void onInternalChangedSupportTouchPoint(TrelSupportValueMap v) override
    {
        log << QStringLiteral("touch ") + values(v);
    }
    void onInternalChangedHeadLength(TrelSupportValueMap v) override
    {
        log << QStringLiteral("head ") + values(v);
    }
    void onInternalChangedSupportBodyRadius(TrelSupportValueMap v) override
    {
        log << QStringLiteral("body ") + values(v);
    }
    void onInternalChangedSupportTouchHeadRate(TrelSupportValueMap v) override
    {
        log << QStringLiteral("rate ") + values(v);
    }
    // The slash keeps the two maps apart: groups of A and lists of B give "A/B", and maps handed
    // over in the wrong order would give "B/A".
    void onInternalEditAddSupports(TrelSupportGroupMap g, TrelSupportListMap l) override
    {
        log << QStringLiteral("editAdd ") + names(g.keys()) + QLatin1Char('/') + names(l.keys());
    }
    void onInternalEditRemoveSupports(TrelSupportGroupMap g, TrelSupportListMap l) override
    {
        log << QStringLiteral("editRemove ") + names(g.keys()) + QLatin1Char('/') + names(l.keys());
    }
    void onInternalEditKeyDeleteSupports(const DeleteSupportInfo &info) override
    {
        log << QStringLiteral("keyDelete ") + names(info.selectedSupInfo().keys());
    }
    void onInternalEditKeyAddSupports(const DeleteSupportInfo &info) override
    {
        log << QStringLiteral("keyAdd ") + names(info.selectedSupInfo().keys());
    }
    void onInternalRedoRecoverDragSupport(EditDragCommandInfo &info) override
    {
        // Logged before the position is advanced below, so the line shows what the command passed
        // in: 10 on the first redo and 11 on the next one.
        log << QStringLiteral("dragRedo %1").arg(double(info.lastPosition().x()));
        // The drag's end is found on the surface while redoing; it stays in the record.
        info.setLastPosition(info.lastPosition() + QVector3D(1, 0, 0));
    }
    // Reads the record without writing to it, so the redo that follows an undo sees the same
    // position as the undo did.
    void onInternalUndoRecoverDragSupport(EditDragCommandInfo &info) override
    {
        log << QStringLiteral("dragUndo %1").arg(double(info.lastPosition().x()));
    }
    // The drag callbacks are overloaded on a map and on a shared list. The words "single" and
    // "little" in the log show which overload a command reached.
    void onInternalRedoCustomDragSingle(TrelSupportListMap m) override
    {
        log << QStringLiteral("singleRedo ") + names(m.keys());
    }
    void onInternalUndoCustomDragSingle(TrelSupportListMap m) override
    {
        log << QStringLiteral("singleUndo ") + names(m.keys());
    }
    void onInternalRedoCustomDragSingle(QSharedPointer<TrelSupportList> l) override
    {
        log << QStringLiteral("littleRedo %1").arg(l->size());
    }
    void onInternalUndoCustomDragSingle(QSharedPointer<TrelSupportList> l) override
    {
        log << QStringLiteral("littleUndo %1").arg(l->size());
    }
    void onInternalRedoCustomDragAttachSupport(const CustomDragAttachSupportCommandInfo &i) override
    {
        log << QStringLiteral("attachRedo ") + i.getDragingModelInstance()->getName();
    }
    void onInternalUndoCustomDragAttachSupport(const CustomDragAttachSupportCommandInfo &i) override
    {
        log << QStringLiteral("attachUndo ") + i.getDragingModelInstance()->getName();
    }
    void onInternalRedoCustomDetachModelSupport(QSharedPointer<TrelSupportList> l) override
    {
        log << QStringLiteral("detachRedo %1").arg(l->size());
    }
    void onInternalUndoCustomDetachModelSupport(QSharedPointer<TrelSupportList> l) override
    {
        log << QStringLiteral("detachUndo %1").arg(l->size());
    }
    // Logs the model at the start of the connection. The table row puts B at the start and A at
    // the end, so a mix-up would be visible.
    void onInternalRedoCustomDragConnection(const CustomDragConnectionCommandInfo &i) override
    {
        log << QStringLiteral("connRedo ") + i.startAttachModel()->getName();
    }
    void onInternalUndoCustomDragConnection(const CustomDragConnectionCommandInfo &i) override
    {
        log << QStringLiteral("connUndo ") + i.startAttachModel()->getName();
    }

    // Grows in call order and is compared as a whole, so a missing, extra or misplaced call fails
    // the test.
    QStringList log;
};

// A list of count null pieces. The recorder asks lists for their size and does not touch the
// pieces, so no real support has to be built.
QSharedPointer<TrelSupportList> piecesOf(int count)
{
    return QSharedPointer<TrelSupportList>::create(count, QSharedPointer<TrelSupportInstance>());
}

TrelSupportListMap listMap(TrelModelInstance *instance, int count = 1)
{
    TrelSupportListMap map;
    map.insert(instance, piecesOf(count));
    return map;
}

TrelSupportGroupMap groupMap(TrelModelInstance *instance)
{
    TrelSupportGroupMap map;
    map.insert(instance, QSharedPointer<TrelGroup>::create());
    return map;
}

// One value under a null support key. That is enough here, because the log line is made from the
// values alone.
TrelSupportValueMap valueMap(float value)
{
    TrelSupportValueMap map;
    map.insert(QSharedPointer<TrelSupportInstance>(), value);
    return map;
}

using Factory = std::function<QUndoCommand *(TrelSupportInternalOperations *, const Models &)>;

// One command kind with its expected log lines. The name also becomes the title of the test row.
struct Row
{
    const char *name;
    // A factory rather than a finished command: the test pushes twice, and the undo stack takes
    // ownership of each command it is given.
    Factory make;
    const char *redo; // empty: nothing called
    const char *undo;
};

// The table is built on the first call and then lives on, so the index handed out by the data
// function picks the same row in the test.
const std::vector<Row> &rows()
{
    static const std::vector<Row> table = {
        {"AddSupportGroupsCommand",
         [](auto *m, const Models &x) {
             // This row and the next are mirror images: what is redo for adding is undo for
             // removing.
             return new AddSupportGroupsCommand(m, groupMap(x.a.data()), listMap(x.a.data()));
         },
         "addGroups A", "removeGroups A"},
        {"RemoveSupportGroupsCommand",
         [](auto *m, const Models &x) {
             return new RemoveSupportGroupsCommand(m, groupMap(x.a.data()), listMap(x.a.data()));
         },
         "removeGroups A", "addGroups A"},
        {"SelectSupportInstanceCommand",
         [](auto *m, const Models &x) {
             // Old and new differ in both model and count. "select B 3" can therefore come from
             // the new selection alone, and "box A" from the old one.
             SupportInstanceSelectedInfo info;
             info.oldSelectInfo = listMap(x.a.data(), 2);
             info.newSelectInfo = listMap(x.b.data(), 3);
             return new SelectSupportInstanceCommand(m, info);
         },
         "select B 3", "box A"},
        {"ChangedSupportTouchPointCommand",
         [](auto *m, const Models &) {
             // The old values come before the new ones in the constructor. Redo reports 0.5 and
             // undo 0.3, so swapped arguments would exchange the two lines.
             return new ChangedSupportTouchPointCommand(m, valueMap(0.3f), valueMap(0.5f));
         },
         "touch 0.5", "touch 0.3"},
        {"ChangedHeadLengthCommand",
         [](auto *m, const Models &) {
             return new ChangedHeadLengthCommand(m, valueMap(1), valueMap(2));
         },
         "head 2", "head 1"},
        {"ChangedSupportBodyRadiusCommand",
         [](auto *m, const Models &) {
             return new ChangedSupportBodyRadiusCommand(m, valueMap(0.4f), valueMap(0.8f));
         },
         "body 0.8", "body 0.4"},
        {"ChangedTouchHeadRateCommand",
         [](auto *m, const Models &) {
             return new ChangedTouchHeadRateCommand(m, valueMap(0.25f), valueMap(0.75f));
         },
         "rate 0.75", "rate 0.25"},
        {"BoxSelectedCommand",
         [](auto *m, const Models &x) {
             return new BoxSelectedCommand(m, listMap(x.a.data()), listMap(x.b.data()));
         },
         "box B", "box A"},
        {"EditAddSupportsCommand",
         [](auto *m, const Models &x) {
             // Groups belong to A and lists to B, so each map shows up in its own place in the log
             // line.
             EditInstanceAddedSupportInfo info;
             info.setInstanceGroup(groupMap(x.a.data()));
             info.setInstanceSupportList(listMap(x.b.data()));
             return new EditAddSupportsCommand(m, info);
         },
         "editAdd A/B", "editRemove A/B"},
        {"EditRemoveSupportsCommand",
         [](auto *m, const Models &x) {
             // Both expected strings are empty: neither redo nor undo reaches the manager for this
             // command.
             EditInstanceAddedSupportInfo info;
             info.setInstanceGroup(groupMap(x.a.data()));
             return new EditRemoveSupportsCommand(m, info);
         },
         "", ""},
        {"DeleteSupportInstanceCommand",
         [](auto *m, const Models &x) {
             DeleteSupportInfo info;
             TrelSupportListMap deleted = listMap(x.a.data());
             // The null key sorts before the model's address, hence "-" in front of A in both
             // directions.
             deleted.insert(nullptr, piecesOf(1));
             info.setSelectedSupInfo(deleted);
             return new DeleteSupportInstanceCommand(m, info);
         },
         "keyDelete -,A", "keyAdd -,A"},
        {"CustomDragSupportCommand",
         [](auto *m, const Models &) { return new CustomDragSupportCommand(m, {}); }, "", ""},
        {"CustomDragSingleSupportCommand",
         [](auto *m, const Models &x) {
             return new CustomDragSingleSupportCommand(m, listMap(x.b.data()));
         },
         "singleRedo B", "singleUndo B"},
        {"CustomDragLittleSupportCommand",
         [](auto *m, const Models &) { return new CustomDragLittleSupportCommand(m, piecesOf(4)); },
         "littleRedo 4", "littleUndo 4"},
        {"CustomDragAttachSupportCommand",
         [](auto *m, const Models &x) {
             CustomDragAttachSupportCommandInfo info;
             info.setDragingModelInstance(x.a.data());
             info.setNextSupportAttachModelInstance(x.b.data());
             return new CustomDragAttachSupportCommand(m, info);
         },
         "attachRedo A", "attachUndo A"},
        {"CustomDragDettachModelCommand",
         [](auto *m, const Models &) { return new CustomDragDettachModelCommand(m, piecesOf(2)); },
         "detachRedo 2", "detachUndo 2"},
        {"CustomDragConnectionCommand",
         [](auto *m, const Models &x) {
             // Start and end are different models, so the B in the log proves that the start was
             // read.
             CustomDragConnectionCommandInfo info;
             info.setStartAttachModelInstance(x.b.data());
             info.setEndAttachModelInstance(x.a.data());
             return new CustomDragConnectionCommand(m, info);
         },
         "connRedo B", "connUndo B"},
    };
    return table;
}

} // namespace

class tst_SupportCommands : public QObject
{
    Q_OBJECT
private slots:
    void commandsCallBackTheSupportManager_data();
    void commandsCallBackTheSupportManager();
    void supportClickUndoGivesBackTheWholeSelection_data();
    void supportClickUndoGivesBackTheWholeSelection();
    void dragRecordKeepsWhatTheRedoWrote();
};

void tst_SupportCommands::commandsCallBackTheSupportManager_data()
{
    // The column carries an index instead of the row itself, because a QTest column needs a type
    // known to Qt's meta-type system.
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(rows().size()); ++i)
        QTest::newRow(rows()[i].name) << i;
}

void tst_SupportCommands::commandsCallBackTheSupportManager()
{
    QFETCH(int, row);
    const Row &r = rows()[row];
    // Models, manager and stack are declared in this order on purpose: locals are destroyed in
    // reverse, so the commands go before the objects they point to.
    const Models models;
    RecordingSupportManager manager;
    QUndoStack stack;

    QStringList expected;
    // An empty string adds nothing to the expectation. For such a row the list stays empty to the
    // end, and a single call on the manager would fail the comparison.
    const auto addIfAny = [&expected](const char *call) {
        if (*call)
            expected << QString::fromLatin1(call);
    };

    // Two pushes of the same kind stay two steps: nothing is ever merged.
    stack.push(r.make(&manager, models));
    addIfAny(r.redo);
    QCOMPARE(manager.log, expected);
    // QUndoStack tries to merge a pushed command with the one before it if their ids are equal and
    // not -1. With -1 it never tries.
    QCOMPARE(stack.command(0)->id(), -1);
    QVERIFY(stack.command(0)->text().isEmpty());
    stack.push(r.make(&manager, models));
    addIfAny(r.redo);
    QCOMPARE(stack.count(), 2);

    // The whole run is redo, redo, undo, redo, undo, undo. For the box selection row this reads
    // box B, box B, box A, box B, box A, box A.
    stack.undo();
    addIfAny(r.undo);
    stack.redo();
    addIfAny(r.redo);
    stack.undo();
    stack.undo();
    addIfAny(r.undo);
    addIfAny(r.undo);
    QCOMPARE(manager.log, expected);
}

void tst_SupportCommands::supportClickUndoGivesBackTheWholeSelection_data()
{
    QTest::addColumn<int>("oldModels");
    QTest::addColumn<QString>("undoCall");
    // With an empty old map the undo is expected to clear the selection, not to send an empty box
    // selection.
    QTest::newRow("nothing selected before") << 0 << QStringLiteral("clear");
    // The whole old map, also for one model: the click on B must not stay selected.
    QTest::newRow("one model's supports") << 1 << QStringLiteral("box A");
    QTest::newRow("supports of two models") << 2 << QStringLiteral("box A,B");
}

void tst_SupportCommands::supportClickUndoGivesBackTheWholeSelection()
{
    QFETCH(int, oldModels);
    QFETCH(QString, undoCall);
    // The const holds for the pointers and not for the models behind them, so the models can still
    // be renamed below.
    const Models models;
    RecordingSupportManager manager;
    QUndoStack stack;
    SupportInstanceSelectedInfo info;
    // Keys in pointer order decide which model comes first; name them by that order.
    TrelModelInstance *first = qMin(models.a.data(), models.b.data());
    TrelModelInstance *second = qMax(models.a.data(), models.b.data());
    first->setName(QStringLiteral("A"));
    second->setName(QStringLiteral("B"));
    if (oldModels >= 1)
        info.oldSelectInfo.insert(first, piecesOf(2));
    if (oldModels >= 2)
        info.oldSelectInfo.insert(second, piecesOf(5));
    // In the two-model row the second model is in the old map too, with 5 pieces. The 3 in the log
    // shows that redo used the new list.
    info.newSelectInfo.insert(second, piecesOf(3));

    stack.push(new SelectSupportInstanceCommand(&manager, info));
    stack.undo();
    QCOMPARE(manager.log, (QStringList{QStringLiteral("select B 3"), undoCall}));
}

void tst_SupportCommands::dragRecordKeepsWhatTheRedoWrote()
{
    RecordingSupportManager manager;
    QUndoStack stack;
    EditDragCommandInfo info;
    info.setType(5);
    info.setLastPosition(QVector3D(10, 0, 0));
    stack.push(new EditDragSupportCommand(&manager, info));
    // Trace of x: the push logs 10 and leaves 11 in the record, this undo logs 11, and the redo
    // after it logs 11 again. A command that restored its first record would log 10 there.
    stack.undo();
    stack.redo();
    QCOMPARE(manager.log, (QStringList{QStringLiteral("dragRedo 10"), QStringLiteral("dragUndo 11"),
                                       QStringLiteral("dragRedo 11")}));
    // The command works on its own copy of the record.
    QCOMPARE(info.lastPosition(), QVector3D(10, 0, 0));
}

// The moc output included below is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
TREL_TEST_GUILESS_MAIN(tst_SupportCommands)
#include "tst_supportcommands.moc"
