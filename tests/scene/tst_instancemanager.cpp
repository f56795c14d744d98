/*
 * Checks how the instance manager names a scene, registers its listeners, answers queries about
 * shown, hidden and selected models, and takes a mesh snapshot. The two tests of the static name
 * builders run on data rows. The other tests mostly build a fresh manager, attach recording fakes
 * that write to one CallLog, and compare that log or the last value a fake received. Adding
 * entries also selects them, which several tests use to trigger panel and box notices without a
 * select call.
 */
#include "InstanceTestFakes.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "scene/TrelModelData.h"

#include <QUndoStack>

using EntryList = TrelModelInstanceManager::EntryList;

namespace {

QString repeated(int length, char c = 'a')
{
    return QString(length, QLatin1Char(c));
}

} // namespace

// Qt Test runs the private slots as test functions in declaration order. A slot ending in _data
// runs before the slot of the same name without the suffix, which is then repeated for its rows,
// so the two names have to stay paired.
class tst_InstanceManager : public QObject
{
    Q_OBJECT
private slots:
    void viewerName_data();
    void viewerName();
    void sliceFileName_data();
    void sliceFileName();
    void namesReachListenersInOrder();
    void sameFileCountsOnce();
    void registrationOnceEach();
    void queriesOnEmptyManager();
    void hiddenModelsAreListedButNotShown();
    void selectedInstancesInEntryOrder();
    void entryListEquality_data();
    void entryListEquality();
    void boxQueriesSkipModelsWithoutBox();
    void panelNoticeUnitKind_data();
    void panelNoticeUnitKind();
    void selectionBoxesWithAndWithoutSupports();
    void snapshotOutlivesRemoval();
};

// The project path wins over the model paths: the second row passes /m/x.stl as well and expects
// the project's name alone. Directories are dropped, but the extension stays and counts towards
// the length.
void tst_InstanceManager::viewerName_data()
{
    QTest::addColumn<QString>("sceneName");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing") << QString() << QStringList() << QString();
    QTest::newRow("project of 20 characters shown whole")
        << QStringLiteral("/p/abcdefghijklmnop.trd") << QStringList{QStringLiteral("/m/x.stl")}
        << QStringLiteral("abcdefghijklmnop.trd");
    // abcdefghijklmnopq.trd has 17 + 4 = 21 characters, one over the limit. The first 11 and the
    // last 6 are kept around three dots, 11 + 3 + 6 = 20, so the shortened name is as long as the
    // limit and still shows its extension.
    QTest::newRow("project of 21 characters shortened")
        << QStringLiteral("/p/abcdefghijklmnopq.trd") << QStringList()
        << QStringLiteral("abcdefghijk...pq.trd");
    QTest::newRow("two short files")
        << QString() << QStringList{QStringLiteral("/a/a.stl"), QStringLiteral("/b/b.stl")}
        << QStringLiteral("a.stl, b.stl");
    // The text a.stl, b.stl takes 12 characters with the separator already in it, and cccc.stl
    // would bring that to 20. The names stop there: d.stl is short, yet it isn't tried in place of
    // the third and goes into the count of 2.
    QTest::newRow("third file beyond 19 characters")
        << QString()
        << QStringList{QStringLiteral("/a/a.stl"), QStringLiteral("/b/b.stl"),
                       QStringLiteral("/c/cccc.stl"), QStringLiteral("/d/d.stl")}
        << QStringLiteral("a.stl, b.stl, and 2 more");
    // The names have 5 + 14 = 19 characters and both are shown, although the comma and blank
    // between them make the finished text 21 long.
    QTest::newRow("separator not counted")
        << QString() << QStringList{QStringLiteral("/a/a.stl"), QStringLiteral("/b/0123456789.stl")}
        << QStringLiteral("a.stl, 0123456789.stl");
    QTest::newRow("long first file shortened")
        << QString() << QStringList{QStringLiteral("/a/") + repeated(17) + QStringLiteral(".stl")}
        << repeated(11) + QStringLiteral("...") + repeated(2) + QStringLiteral(".stl");
}

void tst_InstanceManager::viewerName()
{
    QFETCH(QString, sceneName);
    QFETCH(QStringList, paths);
    QFETCH(QString, expected);
    QCOMPARE(TrelModelInstanceManager::buildViewerShowName(sceneName, paths), expected);
}

// Slice file names follow other rules than the title: the extension goes before the length is
// measured, up to 40 characters are kept, and underscores join the names. The first row depends on
// this, since with .trd its name would be 44 long.
void tst_InstanceManager::sliceFileName_data()
{
    QTest::addColumn<QString>("sceneName");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("expected");

    const QString b20a = repeated(20, 'a');
    const QString b20b = repeated(20, 'b');
    const QString b20c = repeated(20, 'c');
    QTest::newRow("project base name of 40 characters")
        << QStringLiteral("/p/") + repeated(40) + QStringLiteral(".trd") << QStringList()
        << repeated(40);
    // 35 + 6 = 41 characters is one too many. The result isn't trimmed to 40 but to 11 + 3 + 6 =
    // 20, and the last 6 are base name because the extension has already gone.
    QTest::newRow("project base name of 41 characters")
        << QStringLiteral("/p/") + repeated(35) + QStringLiteral("bcdefg.trd") << QStringList()
        << repeated(11) + QStringLiteral("...bcdefg");
    QTest::newRow("model of 40 characters")
        << QString() << QStringList{QStringLiteral("/m/") + repeated(40) + QStringLiteral(".stl")}
        << repeated(40);
    QTest::newRow("model of 41 characters")
        << QString()
        << QStringList{QStringLiteral("/m/") + repeated(35) + QStringLiteral("uvwxyz.stl")}
        << repeated(11) + QStringLiteral("...uvwxyz");
    // The first two names fill the 40 characters exactly and the third is counted, not shown.
    // Neither the underscore between them nor the ending is part of that sum: the finished text
    // has 20 + 1 + 20 + 11 = 52 characters.
    QTest::newRow("three of 20 characters")
        << QString()
        << QStringList{QStringLiteral("/m/") + b20a + QStringLiteral(".stl"),
                       QStringLiteral("/m/") + b20b + QStringLiteral(".obj"),
                       QStringLiteral("/m/") + b20c + QStringLiteral(".stl")}
        << b20a + QLatin1Char('_') + b20b + QStringLiteral("_and_1_more");
    QTest::newRow("last extension only")
        << QString() << QStringList{QStringLiteral("/m/jaw.upper.stl")}
        << QStringLiteral("jaw.upper");
    // Carriage return, line feed and 0x7f turn into one underscore each. In the literal the dot
    // ends the hexadecimal escape; a digit or a letter from a to f directly after it would be read
    // as part of the number.
    QTest::newRow("control characters of a model name")
        << QString() << QStringList{QStringLiteral("/m/bad\r\nname\x7f.stl")}
        << QStringLiteral("bad__name_");
    // The a before the backslash has to survive, so the backslash is replaced as a character and
    // not taken for a directory separator, which would leave b_c.
    QTest::newRow("backslash and line feed of a project name")
        << QStringLiteral("/p/a\\b\nc.trd") << QStringList() << QStringLiteral("a_b_c");
}

void tst_InstanceManager::sliceFileName()
{
    QFETCH(QString, sceneName);
    QFETCH(QStringList, paths);
    QFETCH(QString, expected);
    QCOMPARE(TrelModelInstanceManager::buildSliceFileName(sceneName, paths), expected);
}

void tst_InstanceManager::namesReachListenersInOrder()
{
    CallLog log;
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    RecordingNameListener title(&log, QStringLiteral("title"));
    RecordingNameListener slicer(&log, QStringLiteral("slicer"));
    RecordingNameListener panel(&log, QStringLiteral("panel"));
    manager.setTitleNameListener(&title);
    manager.registerSliceNameListener(&slicer);
    manager.registerSliceNameListener(&panel);
    // Registering the slicer again must neither call it twice nor move it behind the panel; the
    // log of three calls below would show either.
    manager.registerSliceNameListener(&slicer);

    manager.setSceneName(QStringLiteral("/p/case 12.trd"));
    QCOMPARE(log.calls, (QStringList{QStringLiteral("title"), QStringLiteral("slicer"),
                                     QStringLiteral("panel")}));
    QCOMPARE(title.last, QStringLiteral("case 12.trd"));
    QCOMPARE(slicer.last, QStringLiteral("case 12"));

    // Without a project the names come from the models.
    manager.setSceneName(QString());
    QCOMPARE(title.last, QString());
    manager.addInstanceEntryListWithoutLocation(
        {makeEntry(makeModel(), QStringLiteral("/m/crown.stl"))});
    QCOMPARE(title.last, QStringLiteral("crown.stl"));
    QCOMPARE(panel.last, QStringLiteral("crown"));
}

void tst_InstanceManager::sameFileCountsOnce()
{
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    CallLog log;
    RecordingNameListener title(&log, QStringLiteral("title"));
    RecordingNameListener slicer(&log, QStringLiteral("slicer"));
    manager.setTitleNameListener(&title);
    manager.registerSliceNameListener(&slicer);
    manager.addInstanceEntryListWithoutLocation(
        {makeEntry(makeModel(), QStringLiteral("/m/a.stl")),
         makeEntry(makeModel(), QStringLiteral("/m/a.stl")),
         makeEntry(makeModel(), QStringLiteral("/m/b.stl"))});
    QCOMPARE(title.last, QStringLiteral("a.stl, b.stl"));
    QCOMPARE(slicer.last, QStringLiteral("a_b"));
}

void tst_InstanceManager::registrationOnceEach()
{
    CallLog log;
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    RecordingPanel first(&log, QStringLiteral("p1"));
    RecordingPanel second(&log, QStringLiteral("p2"));
    RecordingPanel never(&log, QStringLiteral("never"));
    RecordingBoxListener all1(&log, QStringLiteral("all1"));
    RecordingBoxListener all2(&log, QStringLiteral("all2"));
    RecordingBoxListener sel(&log, QStringLiteral("sel"));
    RecordingDirtyListener dirty(&log, QStringLiteral("dirty"));

    // The first panel is registered again after the second, a null pointer is offered, and a panel
    // that isn't registered is unregistered. None of this may change the list, which has to remain
    // p1, p2.
    manager.registerUIDelegate(&first);
    manager.registerUIDelegate(&second);
    manager.registerUIDelegate(&first);
    manager.registerUIDelegate(nullptr);
    manager.unregisterUIDelegate(&never);
    manager.registerAllBoundingBoxChangedListener(&all2);
    manager.registerAllBoundingBoxChangedListener(&all1);
    manager.registerAllBoundingBoxChangedListener(&all2);
    manager.registerSelectedBoundingBoxChangedListener(&sel);
    manager.registerSelectedBoundingBoxChangedListener(&sel);
    manager.registerSceneDirtyListener(&dirty);
    manager.registerSceneDirtyListener(&dirty);

    manager.addInstanceEntryListWithoutLocation({makeEntry(makeModel())});
    QCOMPARE(log.count(QStringLiteral("p1.have")), 1);
    QCOMPARE(log.count(QStringLiteral("p2.have")), 1);
    QVERIFY(log.calls.indexOf(QStringLiteral("p1.have"))
            < log.calls.indexOf(QStringLiteral("p2.have")));
    QCOMPARE(log.count(QStringLiteral("never")), 0);
    QCOMPARE(log.count(QStringLiteral("dirty")), 1);
    // Registration order, not name order: all2 was registered first.
    const int firstAll2 = int(log.calls.indexOf(QStringLiteral("all2")));
    // indexOf returns -1 for a missing call, which would be smaller than a real index of all1, so
    // the lower bound is tested as well. The panels above need no such test because their counts
    // were already found to be 1.
    QVERIFY(firstAll2 >= 0 && firstAll2 < log.calls.indexOf(QStringLiteral("all1")));
    QCOMPARE(log.count(QStringLiteral("all2")), log.count(QStringLiteral("all1")));

    log.calls.clear();
    manager.unregisterUIDelegate(&first);
    manager.unregisterAllBoundingBoxChangedListener(&all2);
    manager.unRegisterSceneDirtyListener(&dirty);
    manager.removeAllInstanceEntryList();
    QCOMPARE(log.count(QStringLiteral("p1.")), 0);
    QCOMPARE(log.count(QStringLiteral("p2.nothave")), 1);
    QCOMPARE(log.count(QStringLiteral("all2")), 0);
    QVERIFY(log.count(QStringLiteral("all1")) > 0);
    QCOMPARE(log.count(QStringLiteral("dirty")), 0);
}

void tst_InstanceManager::queriesOnEmptyManager()
{
    const TrelModelInstanceManager manager;
    QVERIFY(manager.getAllInstances().isEmpty());
    QVERIFY(manager.getAllInstance().isEmpty());
    QVERIFY(manager.getSelectedInstance().isEmpty());
    QVERIFY(!manager.hasInstance());
    QVERIFY(!manager.hasInstance(makeModel()));
    QVERIFY(!manager.hasInstance(QSharedPointer<TrelModelInstance>()));
    QVERIFY(!manager.hasSelectedInstance());
    QVERIFY(!manager.getEntryByInstance(nullptr));
    QVERIFY(manager.getInstanceNameByInstance(nullptr).isEmpty());
    QVERIFY(!manager.getSelectedInstancesBoundingBox().valid());
    QVERIFY(!manager.getAllInstancesBoundingBox().valid());
    QVERIFY(manager.takeSceneSnapshot().isEmpty());
    QCOMPARE(manager.getScaleValue(), -1.0f);
    TrelModelInstanceManager *shared = TrelModelInstanceManager::getInstance();
    QVERIFY(shared != &manager);
    QCOMPARE(TrelTest::fromAnotherThread(&TrelModelInstanceManager::getInstance), shared);
}

void tst_InstanceManager::hiddenModelsAreListedButNotShown()
{
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    auto a = makeModel();
    auto b = makeModel();
    manager.addInstanceEntryListWithoutLocation(
        {makeEntry(a, QStringLiteral("/m/a.stl")), makeEntry(b, QStringLiteral("/m/b.stl"))});
    QVERIFY(manager.hasInstance(a));
    QCOMPARE(manager.getInstanceNameByInstance(b.data()), QStringLiteral("/m/b.stl"));

    // Hiding takes models out of the scene but not out of the entries. Two near-namesakes differ
    // here: getAllInstances still returns a and b, while getAllInstance, like hasInstance without
    // an argument, covers shown models alone. The same split separates getAllInstancesBoundingBox
    // from getAllBoundingBox.
    manager.hideInstances({a.data(), b.data()});
    QVERIFY(!manager.hasInstance());
    QCOMPARE(manager.getAllInstances(), (QList<TrelModelInstance *>{a.data(), b.data()}));
    QVERIFY(manager.getAllInstance().isEmpty());
    // The query of all models keeps the hidden ones, as the slicer's old route did.
    QVERIFY(manager.getAllInstancesBoundingBox().valid());
    QVERIFY(!manager.getAllBoundingBox().valid());
}

void tst_InstanceManager::selectedInstancesInEntryOrder()
{
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    auto a = makeModel();
    auto b = makeModel();
    auto c = makeModel();
    manager.addInstanceEntryListWithoutLocation({makeEntry(a), makeEntry(b), makeEntry(c)});
    // c is picked before a. getSelectedInstance follows the order of the entries and gives a, c;
    // getSelectedEntryList keeps the order of picking and starts with c. The two queries can't be
    // swapped where order matters.
    manager.selectInstances({c.data(), a.data()});
    QCOMPARE(manager.getSelectedInstance(), (QList<TrelModelInstance *>{a.data(), c.data()}));
    QCOMPARE(manager.getSelectedEntryList().first()->instance, c);
    QVERIFY(manager.hasSelectedInstance());
}

void tst_InstanceManager::entryListEquality_data()
{
    QTest::addColumn<EntryList>("a");
    QTest::addColumn<EntryList>("b");
    QTest::addColumn<bool>("equal");

    const auto x = makeEntry(makeModel());
    const auto y = makeEntry(makeModel());
    // Same contents, another object: entries compare by identity.
    const auto xCopy = QSharedPointer<TrelModelInstanceManager::InstanceEntry>::create(*x);
    QTest::newRow("both empty") << EntryList() << EntryList() << true;
    QTest::newRow("order does not count") << EntryList{x, y} << EntryList{y, x} << true;
    QTest::newRow("repetitions do not count") << EntryList{x, x, y} << EntryList{y, x} << true;
    QTest::newRow("one more") << EntryList{x} << EntryList{x, y} << false;
    QTest::newRow("equal copy is another entry") << EntryList{x} << EntryList{xCopy} << false;
}

void tst_InstanceManager::entryListEquality()
{
    QFETCH(EntryList, a);
    QFETCH(EntryList, b);
    QFETCH(bool, equal);
    // Swapping the arguments exposes a one-sided check whichever list it walks: the list x is
    // contained in x, y, but not the other way round.
    QCOMPARE(TrelModelInstanceManager::isInstanceEntryListEqual(a, b), equal);
    QCOMPARE(TrelModelInstanceManager::isInstanceEntryListEqual(b, a), equal);
}

void tst_InstanceManager::boxQueriesSkipModelsWithoutBox()
{
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    auto a = makeModel(10, 10, 10);
    a->setPosition(QVector3D(20, 0, 0));
    auto b = makeModel(4, 4, 30);
    auto empty = QSharedPointer<TrelModelInstance>::create();
    manager.addInstanceEntryListWithoutLocation({makeEntry(a), makeEntry(b), makeEntry(empty)});
    // a is 10 wide around x = 20 and spans 15 to 25, b is 4 wide around 0 and starts at -2, so x
    // runs from -2 to 25. Depth comes from a, -5 to 5, and height from b, 0 to 30, as models stand
    // on their position's z.
    QCOMPARE(manager.getAllInstancesBoundingBox(), TrelBoundingBoxf(-2, -5, 0, 25, 5, 30));
    manager.selectInstances({empty.data()});
    QVERIFY(!manager.getSelectedInstancesBoundingBox().valid());
    manager.selectInstances({empty.data(), a.data()});
    // If the model without a mesh counted as a point at the origin, the minimum x would be 0 and
    // not 15.
    QCOMPARE(manager.getSelectedInstancesBoundingBox(), TrelBoundingBoxf(15, -5, 0, 25, 5, 10));
}

void tst_InstanceManager::panelNoticeUnitKind_data()
{
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<int>("kind");

    QTest::newRow("all millimetres")
        << QStringList{QStringLiteral("millimeter"), QStringLiteral("millimeter")} << 1;
    QTest::newRow("all inches") << QStringList{QStringLiteral("inch")} << 0;
    QTest::newRow("mixed") << QStringList{QStringLiteral("millimeter"), QStringLiteral("inch")}
                           << 2;
    QTest::newRow("another unit") << QStringList{QStringLiteral("micron")} << 2;
    QTest::newRow("no unit") << QStringList{QString()} << 2;
}

void tst_InstanceManager::panelNoticeUnitKind()
{
    QFETCH(QStringList, units);
    QFETCH(int, kind);

    CallLog log;
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    RecordingPanel panel(&log, QStringLiteral("panel"));
    manager.registerUIDelegate(&panel);
    EntryList entries;
    for (const QString &unit : units) {
        auto model = makeModel(10, 20, 30);
        model->setValueUnit(unit);
        model->setScale(QVector3D(2, 2, 2));
        model->setPosition(QVector3D(entries.size() * 50.0f, 0, 1));
        entries << makeEntry(model);
    }
    manager.addInstanceEntryListWithoutLocation(entries);

    QCOMPARE(panel.lastSelect.unit, kind);
    // One model reports its own factor of 2; with two models the panel gets 1, even though both
    // are scaled by 2.
    QCOMPARE(panel.lastSelect.scale, units.size() == 1 ? 2.0f : 1.0f);
    // Centre of the bottom face of the selected models.
    const float centreX = (-10.0f + (units.size() - 1) * 50.0f + 10.0f) / 2.0f;
    QCOMPARE(panel.lastSelect.position, QVector3D(centreX, 0, 1));
}

void tst_InstanceManager::selectionBoxesWithAndWithoutSupports()
{
    CallLog log;
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    FakeSupportDelegate supports;
    RecordingBoxListener selBox(&log, QStringLiteral("sel"));
    RecordingBoxListener allBox(&log, QStringLiteral("all"));
    RecordingPanel panel(&log, QStringLiteral("panel"));
    manager.setSelectedModelChangedDelegate(&supports);
    manager.registerSelectedBoundingBoxChangedListener(&selBox);
    manager.registerAllBoundingBoxChangedListener(&allBox);
    manager.registerUIDelegate(&panel);

    auto model = makeModel(10, 10, 10);
    model->setPosition(QVector3D(0, 0, 5));
    // The supports are handed over before the model is added, because the add already selects the
    // model and sends out the boxes that are compared below.
    supports.giveSupports(model.data(), TrelBoundingBoxf(-6, -6, 0, 6, 6, 5));
    manager.addInstanceEntryListWithoutLocation({makeEntry(model)});

    // The model stands on z = 5 and reaches 15; the supports fill 0 to 5 and stick out by 1 at the
    // sides. The models' box leaves them out, while the selection box is the union of both, -6 to
    // 6 across and 0 to 15 in height.
    QCOMPARE(manager.getSelectedModelsBoundingBox(), TrelBoundingBoxf(-5, -5, 5, 5, 5, 15));
    QCOMPARE(manager.getSelectedBoundingBox(), TrelBoundingBoxf(-6, -6, 0, 6, 6, 15));
    QCOMPARE(selBox.last, manager.getSelectedBoundingBox());
    QCOMPARE(allBox.last, TrelBoundingBoxf(-6, -6, 0, 6, 6, 15));
    // The panel gets the models' bottom and the box with supports.
    QCOMPARE(panel.lastSelect.position, QVector3D(0, 0, 5));
    QCOMPARE(panel.lastSelect.boundingBox, manager.getSelectedBoundingBox());

    log.calls.clear();
    manager.onSupportChanged();
    QCOMPARE(log.calls.filter(QStringLiteral("panel.")),
             (QStringList{QStringLiteral("panel.scaled"), QStringLiteral("panel.moved")}));
}

void tst_InstanceManager::snapshotOutlivesRemoval()
{
    auto stack = QSharedPointer<QUndoStack>(TrelModelInstanceManager::createUndoStack(nullptr));
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    manager.setUndoRedoStack(stack.data());

    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(
        QList<QVector3D>{QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 2)}));
    auto model = QSharedPointer<TrelModelInstance>::create();
    model->addChild(mesh);
    model->setPosition(QVector3D(5, 6, 0));
    model->setMirrorFlag(TrelModelInstance::MIRROR_X);
    auto hidden = makeModel();
    auto hiddenMesh = QSharedPointer<TrelModelData>::create();
    hidden->addChild(hiddenMesh);
    manager.addInstanceEntryListWithoutLocation(
        {makeEntry(model, QStringLiteral("/m/a.stl")), makeEntry(hidden)});
    manager.hideInstances({hidden.data()});

    const TrelSceneSnapshot snapshot = manager.takeSceneSnapshot();
    QCOMPARE(snapshot.meshes.size(), 1);
    QCOMPARE(snapshot.meshes.first().mesh.data(), mesh.data());
    QMatrix4x4 expected;
    model->computeLocalToWorldMatrix(expected);
    QCOMPARE(snapshot.meshes.first().worldMatrix, expected);
    QCOMPARE(snapshot.meshes.first().mirrorFlag, int(TrelModelInstance::MIRROR_X));
    QCOMPARE(snapshot.meshes.first().filePath, QStringLiteral("/m/a.stl"));
    QCOMPARE(snapshot.boundingBox, model->getBoundingBox());

    // The scene is cleared and its history dropped: the model goes, the mesh the worker
    // reads stays, with the matrix it was taken with.
    QWeakPointer<TrelModelInstance> modelAlive = model;
    QWeakPointer<TrelModelData> meshAlive = mesh;
    // Moving the model after the snapshot shows that the matrix was copied: expected was computed
    // at position 5, 6, 0 and still has to match at the end.
    model->setPosition(QVector3D(50, 50, 50));
    manager.removeAllInstanceEntryList();
    // The removal can be undone, so its command holds on to the entry and with it the model. The
    // model can go only after the stack is cleared and the local pointer reset. The mesh must
    // outlive both steps, which leaves the snapshot as its holder.
    stack->clear();
    model.reset();
    mesh.reset();
    QVERIFY(modelAlive.isNull());
    QVERIFY(!meshAlive.isNull());
    QCOMPARE(snapshot.meshes.first().mesh->getVertexArray()->size(), 3);
    QCOMPARE(snapshot.meshes.first().worldMatrix, expected);
}

TREL_TEST_GUILESS_MAIN(tst_InstanceManager)
#include "tst_instancemanager.moc"
