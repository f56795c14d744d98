/*
 * Drives duplicate, floor and arrange through the instance manager and checks that an operation
 * becomes one undo step, or none when there is nothing to change. The scene tests place models,
 * note the undo stack's count, run the operation and compare the count, the positions and the
 * support groups. Duplicate and floor act on the current selection, while arrange takes a map of
 * placements keyed by model, so the selection matters only to the first two. Several tests then
 * undo and redo to see that models, selection and supports come back.
 */
#include "SceneTestCompare.h"
#include "SceneTestMeshes.h"
#include "TransformTestFakes.h"
#include "TrelTestMain.h"
#include "scene/TrelModelData.h"
#include "scene/TrelTransformCommands.h"

#include <QSet>
#include <QUndoStack>

#include <limits>

namespace {

using Placements = QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>>;

// A model over a real mesh: the octahedron scaled to a 10 mm box around its position.
QSharedPointer<TrelModelInstance> meshModel(const QVector3D &position)
{
    auto model = QSharedPointer<TrelModelInstance>::create();
    model->addChild(SceneTestMeshes::octahedron());
    model->setScale(QVector3D(5, 5, 5));
    model->setPosition(position);
    return model;
}

// Relies on the mesh being the first child, as meshModel sets it up; a first child of another type
// gives null.
QSharedPointer<TrelModelData> meshOf(const QSharedPointer<TrelModelInstance> &model)
{
    return model->getChild(0).dynamicCast<TrelModelData>();
}

// The intervals are closed, so boxes that merely touch count as overlapping and the tests demand a
// real gap. For x ranges -5 to 5 and 5 to 15 the larger minimum is 5 and the smaller maximum is 5,
// which is an overlap.
bool overlap(const TrelBoundingBoxf &a, const TrelBoundingBoxf &b)
{
    return qMax(a.xMin(), b.xMin()) <= qMin(a.xMax(), b.xMax())
           && qMax(a.yMin(), b.yMin()) <= qMin(a.yMax(), b.yMax())
           && qMax(a.zMin(), b.zMin()) <= qMin(a.zMax(), b.zMax());
}

using SceneTestCompare::near;

// Finds the model an operation has added: the first one in the manager's order that is not in
// known. The result is null when every model is known, so callers check it before use.
QSharedPointer<TrelModelInstance> otherThan(const TransformScene &s,
                                            const QList<TrelModelInstance *> &known)
{
    for (const auto &model : s.manager->getAllInstance()) {
        if (!known.contains(model.data()))
            return model;
    }
    return {};
}

} // namespace

class tst_Placement : public QObject
{
    Q_OBJECT
private slots:
    void duplicateGivesTheCopyAMeshOfItsOwn();
    void duplicatesAvoidEachOtherAndTheScene();
    void copiesLandApartWithNamesOfTheirOwn();
    void copyNames_data();
    void copyNames();
    void duplicateCopiesSupportsByTheCopysOffset();
    void floorLowersASupportedModelAndDropsItsSupports();
    void floorLaysEachModelByItsOwnLowestPoint();
    void arrangementIsOneStepWithSupportsFollowing();
    void placementWorksWithoutSupportDelegate();
    void nothingPushedForNoChangeOrBadInput_data();
    void nothingPushedForNoChangeOrBadInput();
};

void tst_Placement::duplicateGivesTheCopyAMeshOfItsOwn()
{
    TransformScene s;
    const auto source = meshModel(QVector3D(0, 0, 5));
    s.addModel(source);
    const auto sourceMesh = meshOf(source);
    // Copied by value, so that the edit of the duplicate further down can be compared with the
    // untouched numbers.
    const QList<QVector3D> sourceVertices = *sourceMesh->getVertexArray();
    // Counting from here keeps the check independent of whatever building the scene put on the
    // stack.
    const int steps = s.stack->count();

    s.manager->duplicate();
    QCOMPARE(s.stack->count(), steps + 1);
    const auto copy = otherThan(s, {source.data()});
    QVERIFY(copy);
    QCOMPARE(s.manager->getSelectedInstance(), QList<TrelModelInstance *>{copy.data()});
    // The source spans x -5 to 5 and the copy -19 to -9, which leaves 4 mm between the boxes.
    QCOMPARE(copy->getPosition(), QVector3D(-14, 0, 5));
    QCOMPARE(copy->getScale(), source->getScale());

    const auto copyMesh = meshOf(copy);
    QCOMPARE(copy->getNumChildren(), 1u);
    QVERIFY(copyMesh && copyMesh != sourceMesh);
    // Here the pointers must differ, while the comparisons below want equal contents: the same
    // geometry in separate lists.
    QVERIFY(copyMesh->getVertexArray() != sourceMesh->getVertexArray());
    QVERIFY(copyMesh->getPickedFaceArray() != sourceMesh->getPickedFaceArray());
    QVERIFY(copyMesh->getHalfEdgeArray() != sourceMesh->getHalfEdgeArray());
    QCOMPARE(*copyMesh->getVertexArray(), sourceVertices);
    QCOMPARE(*copyMesh->getIndexArray(), *sourceMesh->getIndexArray());
    QVERIFY(copyMesh->getParents().contains(copy.data()));
    // The copied mesh hangs under the copy alone; a source mesh that also had the copy as a parent
    // would still be tied to it.
    QVERIFY(!sourceMesh->getParents().contains(copy.data()));

    // An in-place edit of the copy, as the mesh tools make, leaves the source alone.
    (*copyMesh->getVertexArray())[0] += QVector3D(0, 0, 1);
    copyMesh->getPickedFaceArray()->fill(QVector2D(1, 0));
    QCOMPARE(*sourceMesh->getVertexArray(), sourceVertices);
    QCOMPARE(sourceMesh->getPickedFaceArray()->first(), QVector2D(0, 0));

    s.stack->undo();
    QCOMPARE(s.manager->getAllInstances(), QList<TrelModelInstance *>{source.data()});
    // Undo has to restore the selection too, which duplicate had moved to the copy.
    QCOMPARE(s.manager->getSelectedInstance(), QList<TrelModelInstance *>{source.data()});
    s.stack->redo();
    QCOMPARE(s.manager->getAllInstances().size(), 2);
}

void tst_Placement::duplicatesAvoidEachOtherAndTheScene()
{
    TransformScene s;
    const auto a = s.add(QVector3D(0, 0, 0));
    const auto b = s.add(QVector3D(40, 0, 0));
    s.manager->selectInstances({a.data(), b.data()});
    s.manager->duplicate();

    const auto models = s.manager->getAllInstance();
    QCOMPARE(models.size(), 4);
    // Starting j at i + 1 tests each pair once and never a model against itself.
    for (int i = 0; i < models.size(); ++i) {
        for (int j = i + 1; j < models.size(); ++j)
            QVERIFY2(!overlap(models[i]->getBoundingBox(), models[j]->getBoundingBox()),
                     qPrintable(QStringLiteral("models %1 and %2 overlap").arg(i).arg(j)));
    }
    // Copies are listed after the sources and in their order, so 0 and 1 are a and b, and 2 and 3
    // their copies. The two copies end up on opposite sides of a.
    QCOMPARE(models[2]->getPosition(), QVector3D(-14, 0, 0));
    QCOMPARE(models[3]->getPosition(), QVector3D(14, 0, 0));
    QCOMPARE(s.manager->getSelectedInstance(),
             (QList<TrelModelInstance *>{models[2].data(), models[3].data()}));
}

void tst_Placement::copiesLandApartWithNamesOfTheirOwn()
{
    // Eight copies of an arch beside two arches on a KOVA tray, as one step.
    TransformScene s;
    // The tray is centred on the origin, so this width and depth give the limits of 96 in x and 60
    // in y tested below.
    s.area.area = QVector3D(192, 120, 180);
    FakeModelList list;
    s.manager->setModelManagerWid(&list);
    QList<QSharedPointer<TrelModelInstance>> arches;
    for (const QString &path :
         {QStringLiteral("/scans/arch_s1.stl"), QStringLiteral("/scans/arch_s2.stl")}) {
        arches << makeModel(40, 30, 20);
        s.manager->addInstanceEntryList({makeEntry(arches.last(), path)}, true);
    }
    // With just the first arch selected, eight copies and the two originals make the ten models
    // expected below.
    s.manager->selectInstanceWithClear(arches.first().data());
    const int steps = s.stack->count();

    s.manager->duplicate(8);
    QCOMPARE(s.stack->count(), steps + 1);
    const auto models = s.manager->getAllInstance();
    QCOMPARE(models.size(), 10);
    QCOMPARE(s.manager->getSelectedInstance().size(), 8);
    // Being a set, it drops repeated names, so a size of ten proves that no two models share one.
    QSet<QString> names;
    for (int i = 0; i < models.size(); ++i) {
        const TrelBoundingBoxf box = models[i]->getBoundingBox();
        QVERIFY(box.xMin() >= -96 && box.xMax() <= 96 && box.yMin() >= -60 && box.yMax() <= 60);
        for (int j = i + 1; j < models.size(); ++j)
            QVERIFY2(!overlap(box, models[j]->getBoundingBox()),
                     qPrintable(QStringLiteral("models %1 and %2 overlap").arg(i).arg(j)));
        names.insert(list.items.value(models[i].data()).name);
    }
    QCOMPARE(names.size(), 10);
    // The original counts as number one, so eight copies run from (2) to (9).
    QVERIFY(names.contains(QStringLiteral("arch_s1 (2)")));
    QVERIFY(names.contains(QStringLiteral("arch_s1 (9)")));

    s.stack->undo();
    QCOMPARE(s.manager->getAllInstance().size(), 2);
}

void tst_Placement::copyNames_data()
{
    QTest::addColumn<QString>("path");
    // Taken names carry neither folder nor suffix, whereas path and result keep both.
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first copy") << "/a/arch.stl" << QStringList{"arch"} << "/a/arch (2).stl";
    QTest::newRow("next free number")
        << "/a/arch.stl" << QStringList{"arch", "arch (2)", "arch (3)"} << "/a/arch (4).stl";
    // The number in the source's own name is replaced, not added to: the result is "arch (3)" and
    // not "arch (2) (2)".
    QTest::newRow("copy of a copy counts on")
        << "/a/arch (2).stl" << QStringList{"arch", "arch (2)"} << "/a/arch (3).stl";
    QTest::newRow("no folder, no suffix") << "crown" << QStringList{"crown"} << "crown (2)";
}

void tst_Placement::copyNames()
{
    QFETCH(QString, path);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    QCOMPARE(TrelModelInstanceManager::copyPathFor(path, taken), expected);
}

// Supports belong to a model but are placed in scene coordinates, so a copy needs new ones shifted
// by the distance between source and copy. The test duplicates a supported and an unsupported
// model together to see that the second stays without.
void tst_Placement::duplicateCopiesSupportsByTheCopysOffset()
{
    TransformScene s;
    const auto source = s.add(QVector3D(0, 0, 5));
    // The last argument is the number of pieces, read back from the copy's list below.
    const auto sourceGroup = s.supports.giveMovableSupports(source.data(), QVector3D(2, 0, 1), 3);
    const auto sourcePieces = s.supports.pieces.value(source.data());
    const auto bare = s.add(QVector3D(60, 0, 0));
    s.manager->selectInstances({source.data(), bare.data()});

    s.manager->duplicate();
    // Two models are duplicated but one has supports, hence a single copy call.
    QCOMPARE(s.supports.copyCalls.size(), 1);
    const auto call = s.supports.copyCalls.first();
    QCOMPARE(call.source, sourcePieces);
    const auto copy = s.manager->getAllInstance().at(2);
    QCOMPARE(call.copy, copy.data());
    // The offset runs from source to copy; with the wrong sign the new anchor would land on the
    // far side of the source.
    QCOMPARE(call.offset, copy->getPosition() - source->getPosition());

    const auto copyGroup = s.supports.groups.value(copy.data());
    QVERIFY(copyGroup && copyGroup != sourceGroup);
    QVERIFY(near(TrackingSupports::anchorOf(copyGroup), QVector3D(2, 0, 1) + call.offset));
    QCOMPARE(TrackingSupports::anchorOf(sourceGroup), QVector3D(2, 0, 1));
    QVERIFY(s.supports.pieces.value(copy.data()) != sourcePieces);
    QCOMPARE(s.supports.pieces.value(copy.data())->size(), 3);
    // The bare model's copy gets no supports, not even an empty group.
    QVERIFY(!s.supports.groups.contains(s.manager->getAllInstance().at(3).data()));

    s.stack->undo();
    QVERIFY(!s.supports.groups.contains(copy.data()));
    QCOMPARE(s.supports.groups.value(source.data()), sourceGroup);
    s.stack->redo();
    // Redo must bring back the group made the first time. The unchanged call count below shows
    // that nothing was copied again.
    QCOMPARE(s.supports.groups.value(copy.data()), copyGroup);
    QCOMPARE(s.supports.copyCalls.size(), 1);
}

void tst_Placement::floorLowersASupportedModelAndDropsItsSupports()
{
    TransformScene s;
    const auto model = s.add(QVector3D(0, 0, 5));
    const auto group = s.supports.giveMovableSupports(model.data(), QVector3D(0, 0, 2));
    const int steps = s.stack->count();

    s.manager->floor();
    QCOMPARE(s.stack->count(), steps + 1);
    QCOMPARE(model->getPosition(), QVector3D(0, 0, 0));
    // The supports are removed rather than moved down with the model.
    QVERIFY(!s.supports.groups.contains(model.data()));

    s.stack->undo();
    QCOMPARE(model->getPosition(), QVector3D(0, 0, 5));
    QCOMPARE(s.supports.groups.value(model.data()), group);
    // The anchor is still at its first height, so the removed group was not shifted by the 5 mm
    // the model was lowered.
    QCOMPARE(TrackingSupports::anchorOf(group), QVector3D(0, 0, 2));
    s.stack->redo();
    QCOMPARE(model->getPosition(), QVector3D(0, 0, 0));
    QVERIFY(!s.supports.groups.contains(model.data()));
}

// Each model needs its own shift: -7, +3 and 0 here. One shift for the whole selection, taken from
// the lowest model, would leave them at 10, 0 and 3.
void tst_Placement::floorLaysEachModelByItsOwnLowestPoint()
{
    TransformScene s;
    const auto high = s.add(QVector3D(-20, 0, 7));
    const auto sunk = s.add(QVector3D(20, 0, -3));
    const auto resting = s.add(QVector3D(0, 30, 0));
    // Floor acts on the selection, so all three have to be in it.
    s.manager->selectAllInstances();
    const int steps = s.stack->count();

    s.manager->floor();
    QCOMPARE(s.stack->count(), steps + 1);
    QCOMPARE(high->getPosition(), QVector3D(-20, 0, 0));
    QCOMPARE(sunk->getPosition(), QVector3D(20, 0, 0));
    QCOMPARE(resting->getPosition(), QVector3D(0, 30, 0));

    // Everything is on the tray now: the button does nothing.
    s.manager->floor();
    QCOMPARE(s.stack->count(), steps + 1);
}

void tst_Placement::arrangementIsOneStepWithSupportsFollowing()
{
    TransformScene s;
    const auto a = s.add(QVector3D(-20, 0, 0));
    const auto b = s.add(QVector3D(20, 0, 0));
    const auto group = s.supports.giveMovableSupports(a.data(), QVector3D(-18, 0, 1));
    const int steps = s.stack->count();

    // Placements equal to the present ones must not leave an empty undo step behind.
    Placements same;
    same.insert(a.data(), {a->getPosition(), a->getAttitude()});
    same.insert(b.data(), {b->getPosition(), b->getAttitude()});
    s.manager->updateArrange(same);
    QCOMPARE(s.stack->count(), steps);

    const QQuaternion quarter = QQuaternion::fromAxisAndAngle(QVector3D(0, 0, 1), 90);
    // b stays in the map with its old placement, so the step covers one real change and b must not
    // move.
    Placements arranged = same;
    // The anchor (-18, 0, 1) lies (2, 0, 1) from the model. The quarter turn about z makes that
    // (0, 2, 1), and adding the new position gives (-20, 12, 1).
    arranged[a.data()] = {QVector3D(-20, 10, 0), quarter};
    s.manager->updateArrange(arranged);
    QCOMPARE(s.stack->count(), steps + 1);
    QCOMPARE(a->getPosition(), QVector3D(-20, 10, 0));
    QCOMPARE(b->getPosition(), QVector3D(20, 0, 0));
    // Turned about the model's old position, then carried along.
    QVERIFY(near(TrackingSupports::anchorOf(group), QVector3D(-20, 12, 1)));

    s.stack->undo();
    QCOMPARE(a->getPosition(), QVector3D(-20, 0, 0));
    QCOMPARE(a->getAttitude(), QQuaternion());
    // Compared with a tolerance, since turning there and back in floats need not give the exact
    // numbers.
    QVERIFY(near(TrackingSupports::anchorOf(group), QVector3D(-18, 0, 1)));
    QCOMPARE(s.supports.groups.value(a.data()), group);
}

void tst_Placement::placementWorksWithoutSupportDelegate()
{
    // False builds the scene without a support delegate, so all three operations have to cope with
    // none being set.
    TransformScene s(false);
    const auto model = s.add(QVector3D(0, 0, 5));
    const int steps = s.stack->count();
    s.manager->duplicate();
    const auto copy = otherThan(s, {model.data()});
    QVERIFY(copy);
    // Duplicate has left the copy selected, so this lowers the copy and leaves the source at z 5.
    s.manager->floor();
    QCOMPARE(copy->getPosition(), QVector3D(-14, 0, 0));
    Placements placements;
    placements.insert(model.data(), {QVector3D(30, 0, 0), QQuaternion()});
    s.manager->updateArrange(placements);
    QCOMPARE(model->getPosition(), QVector3D(30, 0, 0));
    // One step each for duplicate, floor and arrange.
    QCOMPARE(s.stack->count(), steps + 3);
}

void tst_Placement::nothingPushedForNoChangeOrBadInput_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("withSupportDelegate");
    // Five operations with and without the delegate make ten rows. The suffix goes into the row
    // name alone, so the test sees the same operation text in both cases.
    for (bool delegate : {true, false}) {
        const char *suffix = delegate ? "" : ", no support delegate";
        for (const char *op :
             {"duplicate, empty selection", "floor, empty selection", "arrange, empty map",
              "arrange, unlisted model", "arrange, not a number"})
            QTest::newRow(qPrintable(QString::fromLatin1(op) + QString::fromLatin1(suffix)))
                << QString::fromLatin1(op) << delegate;
    }
}

void tst_Placement::nothingPushedForNoChangeOrBadInput()
{
    QFETCH(QString, operation);
    QFETCH(bool, withSupportDelegate);
    TransformScene s(withSupportDelegate);
    const auto model = s.add(QVector3D(0, 0, 5));
    // Empties the selection for the duplicate and floor rows; arrange does not depend on it.
    s.manager->deselectAllInstances();
    const int steps = s.stack->count();
    // NaN compares unequal to everything, itself included, so a plain test for a changed position
    // would take it for a move.
    const float nan = std::numeric_limits<float>::quiet_NaN();

    Placements placements;
    // A real model that was never handed to the manager. The shared pointer keeps it alive while
    // its raw pointer serves as a key.
    const auto stranger = makeModel();
    if (operation.startsWith(QLatin1String("duplicate")))
        s.manager->duplicate();
    else if (operation.startsWith(QLatin1String("floor")))
        s.manager->floor();
    else {
        // The empty map row matches neither condition and reaches updateArrange with nothing
        // inserted.
        if (operation.contains(QLatin1String("unlisted")))
            placements.insert(stranger.data(), {QVector3D(1, 2, 0), QQuaternion()});
        else if (operation.contains(QLatin1String("number")))
            placements.insert(model.data(), {QVector3D(nan, 0, 0), QQuaternion()});
        s.manager->updateArrange(placements);
    }
    QCOMPARE(s.stack->count(), steps);
    QCOMPARE(s.manager->getAllInstances(), QList<TrelModelInstance *>{model.data()});
    // Besides the stack, the model itself must be untouched, so NaN has not reached its position
    // either.
    QCOMPARE(model->getPosition(), QVector3D(0, 0, 5));
}

TREL_TEST_GUILESS_MAIN(tst_Placement)
#include "tst_placement.moc"
