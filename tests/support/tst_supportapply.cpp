/*
 * Checks how the support manager leaves the scene after edit mode is applied or the bases are
 * rebuilt, and how it turns node chains into pieces. A test sets up a bench and usually places
 * posts with a known base style, then sets the current style in the shared parameters and calls
 * the manager. The checks then read the same list and group that were handed to the manager, so
 * they rely on it changing those in place. Pieces, nodes and meshes are compared by pointer, which
 * tells an untouched object from an equal one made anew.
 */
#include "SupportEditFixture.h"
#include "TrelTestMain.h"

#include "scene/TrelSupportCommands.h"
#include "support/TrelSupportPieces.h"

#include <QSignalSpy>

#include <algorithm>

namespace fx = SupportEditFixture;

namespace {

// Posts at the given places with a base of the style under them.
fx::Supports applyPosts(fx::Bench &t, TrelModelInstance *model, const QList<QPointF> &at,
                        TrelSupportParam::BaseStyle style, QList<fx::NodePtr> *nodesOut = nullptr)
{
    // The order made here fixes the positions the tests use: a post gives five pieces with its
    // foot fifth, and the base comes after the last post. Two posts therefore fill places 0 to 9
    // and leave the base at 10.
    QList<fx::NodePtr> nodes;
    for (const QPointF &p : at)
        nodes += fx::post(float(p.x()), float(p.y()));
    fx::Supports s;
    TrelGeneralSupportFactory1 factory;
    TrelSupportPieceBuilder builder(factory, model, s.group, s.pieces);
    for (const fx::NodePtr &n : nodes)
        builder.build(n);
    TrelSupportPieceBuilder::BaseSettings settings;
    settings.style = style;
    // The point style has no base piece, so two posts stay at ten pieces instead of eleven.
    if (style != TrelSupportParam::BASE_POINT)
        builder.buildBase(nodes, settings);
    // The list and group registered are the ones returned to the caller, so a test can watch later
    // changes through them.
    t.manager.internalAddSupportByInstance({{model, s.group}}, {{model, s.pieces}});
    if (nodesOut)
        *nodesOut = nodes;
    return s;
}

int applyBases(const TrelSupportList &pieces)
{
    int n = 0;
    for (const fx::Piece &p : pieces)
        n += p->getSupportDataType() == fx::Node::SUPPORT_BASE ? 1 : 0;
    return n;
}

// Gives the node of the first base in the list, or a null pointer if there is none, so check with
// applyBases first before reading through it.
fx::NodePtr applyBaseNode(const TrelSupportList &pieces)
{
    for (const fx::Piece &p : pieces)
        if (p->getSupportDataType() == fx::Node::SUPPORT_BASE)
            return p->treeRelation();
    return {};
}

} // namespace

class tst_SupportApply : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row. The parameters are one shared
    // object, so a style set by one test would otherwise leak into the next. Only the style is
    // reset here; tests that change radii or rates put those back themselves.
    void cleanup() { TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_LINEAR); }

    void startPutsEveryPieceInTheEditState();
    void applyRebuildsAndShowsUnselected();
    void pointStyleRemovesTheBase();
    void rebuildIsOneUndoStep_data();
    void rebuildIsOneUndoStep();
    void pointStyleWithoutBaseChangesNothing();
    void baseStylesBuildOneBaseOnTheFeet_data();
    void baseStylesBuildOneBaseOnTheFeet();
    void noFeetNoBase();
    void trayRect();
    void editModeSignal();
    void addedSupportOnAModelWithoutSupports();
    void editedPiecesFromChains();
    void editedAndGeneratedPiecesOnTheSameNodes();
    void editedLittleSupportAndOddNodes();
};

// The selection is made before edit mode starts, so an empty selection afterwards shows that
// starting drops it.
void tst_SupportApply::startPutsEveryPieceInTheEditState()
{
    fx::Bench t;
    const fx::Supports s = applyPosts(t, t.a.data(), {{0, 0}, {5, 0}}, TrelSupportParam::BASE_FULL);
    t.manager.onSelectedSupport(s.pieces->first().data());
    t.manager.startEditSupport();
    QVERIFY(t.manager.selectedSupports().isEmpty());
    for (const fx::Piece &p : std::as_const(*s.pieces))
        QVERIFY(p->isInEdit());
}

void tst_SupportApply::applyRebuildsAndShowsUnselected()
{
    fx::Bench t;
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_FULL);
    // A base of another style than the current one: the apply has to rebuild it.
    const fx::Supports s
        = applyPosts(t, t.a.data(), {{0, 0}, {5, 0}}, TrelSupportParam::BASE_LINEAR);
    // The base is the last piece because applyPosts builds it after the posts. Holding it here
    // also keeps it alive, so no new base can turn up at its address.
    const fx::Piece oldBase = s.pieces->last();
    t.manager.startEditSupport();
    // Selected after edit mode has started, so that the apply itself has a selection to clear.
    t.manager.onSelectedSupport(s.pieces->first().data());
    // The spy is made after the set-up, so it counts only the signals of the apply.
    QSignalSpy changed(&t.manager, &TrelSupportManager::sig_supportChanged);
    t.manager.applyEditSupport();
    QCOMPARE(changed.count(), 1);
    QVERIFY(t.manager.selectedSupports().isEmpty());
    QCOMPARE(applyBases(*s.pieces), 1);
    QVERIFY(!s.pieces->contains(oldBase));
    // List and group are separate containers, and a rebuild has to swap the base in both. A base
    // left in the group would still be a child of the scene although the list had forgotten it.
    QCOMPARE(fx::childCount(*s.group, oldBase), 0);
    QCOMPARE(fx::childCount(*s.group, s.pieces->last()), 1);
    // Leaving edit mode clears the flag on the pieces, yet they keep the state set of unselected
    // pieces, so the two are checked apart.
    for (const fx::Piece &p : std::as_const(*s.pieces)) {
        QVERIFY(!p->isInEdit());
        QCOMPARE(p->getStateSet(), t.manager.editUnselectOverrideStateSet());
    }
}

void tst_SupportApply::pointStyleRemovesTheBase()
{
    fx::Bench t;
    const fx::Supports s = applyPosts(t, t.a.data(), {{0, 0}, {5, 0}}, TrelSupportParam::BASE_FULL);
    // Place 4 is the foot of the first post, the fifth of its five pieces.
    const auto foot = s.pieces->at(4).dynamicCast<TrelSupportFoot>();
    QVERIFY(foot);
    // Keeping the old mesh alive matters for the comparison below: once freed, its address could
    // be used again and a new mesh would look like the old one.
    const QSharedPointer<TrelSupportData> oldMesh = foot->getData();
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_POINT);
    QSignalSpy changed(&t.manager, &TrelSupportManager::sig_supportChanged);
    t.manager.generateAllSupportsBase();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(applyBases(*s.pieces), 0);
    // Eleven pieces, two posts of five and a base, become ten. The feet stay as pieces and only
    // get another mesh and style.
    QCOMPARE(s.pieces->size(), 10);
    QCOMPARE(s.group->getNumChildren(), 10u);
    QVERIFY(foot->getData() != oldMesh);
    QCOMPARE(foot->treeRelation()->baseStyle, TrelSupportParam::BASE_POINT);
}

namespace {

// What a base rebuild may change: the pieces in list and group, each foot's mesh and style,
// and the base's feet and style.
struct ApplyScene
{
    // In list order, which counts in the comparison: a base put back at another place makes two
    // scenes differ.
    QList<fx::Piece> pieces;
    QList<fx::Piece> children;
    // Compared by pointer, so a mesh built again with the same shape still counts as a change, and
    // an undo has to bring back the former mesh itself.
    QList<QSharedPointer<TrelSupportData>> footMeshes;
    QList<int> styles;
    // Stays empty while the list holds no base, so a base that comes or goes shows here too.
    QList<QVector3D> basePoints;

    static ApplyScene of(const fx::Supports &s)
    {
        ApplyScene a;
        a.pieces = *s.pieces;
        for (unsigned i = 0; i < s.group->getNumChildren(); ++i)
            a.children << s.group->getChild(i).dynamicCast<TrelSupportInstance>();
        // Sorted by address so that the order of the children in the group does not count, only
        // which ones are there. The list of pieces is left unsorted on purpose of its own order
        // being compared.
        std::sort(a.children.begin(), a.children.end());
        for (const fx::Piece &p : a.pieces) {
            if (const auto foot = p.dynamicCast<TrelSupportFoot>()) {
                a.footMeshes << foot->getData();
                a.styles << int(foot->treeRelation()->baseStyle);
            }
            if (p->getSupportDataType() == fx::Node::SUPPORT_BASE)
                a.basePoints += p->treeRelation()->points;
        }
        return a;
    }
    bool operator==(const ApplyScene &o) const
    {
        return pieces == o.pieces && children == o.children && footMeshes == o.footMeshes
               && styles == o.styles && basePoints == o.basePoints;
    }
};

} // namespace

void tst_SupportApply::rebuildIsOneUndoStep_data()
{
    // "built" is the style the scene starts with and "current" the one in the parameters when the
    // apply runs; "rebuilds" tells whether the two call for work.
    QTest::addColumn<int>("built");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("rebuilds");
    QTest::newRow("full to point")
        << int(TrelSupportParam::BASE_FULL) << int(TrelSupportParam::BASE_POINT) << true;
    QTest::newRow("point to linear")
        << int(TrelSupportParam::BASE_POINT) << int(TrelSupportParam::BASE_LINEAR) << true;
    QTest::newRow("linear to full")
        << int(TrelSupportParam::BASE_LINEAR) << int(TrelSupportParam::BASE_FULL) << true;
    // With the point style on both sides there is neither a base to make nor one to remove, so no
    // undo step may appear.
    QTest::newRow("point stays point")
        << int(TrelSupportParam::BASE_POINT) << int(TrelSupportParam::BASE_POINT) << false;
}

void tst_SupportApply::rebuildIsOneUndoStep()
{
    QFETCH(int, built);
    QFETCH(int, current);
    QFETCH(bool, rebuilds);
    fx::Bench t;
    const fx::Supports s
        = applyPosts(t, t.a.data(), {{0, 0}, {5, 0}, {5, 5}}, TrelSupportParam::BaseStyle(built));
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BaseStyle(current));
    // The first apply makes the base of the style, if it has to.
    const int steps = t.stack.count();
    // The snapshot holds shared pointers, so pieces and meshes that the rebuild replaces stay
    // alive and can be told from new ones.
    const ApplyScene before = ApplyScene::of(s);
    QSignalSpy changed(&t.manager, &TrelSupportManager::sig_supportChanged);
    t.manager.applyEditSupport();
    QCOMPARE(t.stack.count(), steps + (rebuilds ? 1 : 0));
    QCOMPARE(changed.count(), rebuilds ? 1 : 0);
    const ApplyScene after = ApplyScene::of(s);
    // Equal exactly when nothing had to be rebuilt. In "full to point", for example, the base
    // leaves the list and its points leave the snapshot.
    QCOMPARE(after == before, !rebuilds);
    // Applying again with nothing changed changes nothing: no step, no changed scene.
    t.manager.applyEditSupport();
    // Both ways into the rebuild are tried, since either could push an empty step or make new
    // meshes although the style already fits.
    t.manager.generateAllSupportsBase();
    QCOMPARE(t.stack.count(), steps + (rebuilds ? 1 : 0));
    QCOMPARE(changed.count(), rebuilds ? 1 : 0);
    QVERIFY(ApplyScene::of(s) == after);
    if (!rebuilds)
        return;
    // Since the snapshots compare by pointer, undo must restore the former objects and redo the
    // ones made by the first apply, not fresh copies. The second undo shows that the step can be
    // walked more than once.
    t.stack.undo();
    QVERIFY(ApplyScene::of(s) == before);
    t.stack.redo();
    QVERIFY(ApplyScene::of(s) == after);
    t.stack.undo();
    QVERIFY(ApplyScene::of(s) == before);
}

// The counterpart of pointStyleRemovesTheBase: the same call on posts that already have the point
// style must leave even the foot's mesh pointer as it was and send no signal.
void tst_SupportApply::pointStyleWithoutBaseChangesNothing()
{
    fx::Bench t;
    const fx::Supports s
        = applyPosts(t, t.a.data(), {{0, 0}, {5, 0}}, TrelSupportParam::BASE_POINT);
    const auto foot = s.pieces->at(4).dynamicCast<TrelSupportFoot>();
    const QSharedPointer<TrelSupportData> oldMesh = foot->getData();
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_POINT);
    QSignalSpy changed(&t.manager, &TrelSupportManager::sig_supportChanged);
    t.manager.generateAllSupportsBase();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(foot->getData(), oldMesh);
    QCOMPARE(s.pieces->size(), 10);
}

void tst_SupportApply::baseStylesBuildOneBaseOnTheFeet_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("linear") << int(TrelSupportParam::BASE_LINEAR);
    QTest::newRow("full") << int(TrelSupportParam::BASE_FULL);
}

void tst_SupportApply::baseStylesBuildOneBaseOnTheFeet()
{
    QFETCH(int, style);
    fx::Bench t;
    QList<fx::NodePtr> nodes;
    const fx::Supports s
        = applyPosts(t, t.a.data(), {{0, 0}, {5, 0}}, TrelSupportParam::BASE_POINT, &nodes);
    TrelSupportParam *param = TrelSupportParam::Instance();
    param->setBaseStyle(TrelSupportParam::BaseStyle(style));
    t.manager.generateAllSupportsBase();
    QCOMPARE(applyBases(*s.pieces), 1);
    const fx::NodePtr base = applyBaseNode(*s.pieces);
    // One point per foot, at the foot's place on the tray and in the order of the posts.
    QCOMPARE(base->points, (QList<QVector3D>{QVector3D(0, 0, 0), QVector3D(5, 0, 0)}));
    // The base is 0.001 higher than a foot: with a foot height of 1, its length is 1.001.
    QCOMPARE(base->length, param->footHeight() + 0.001f);
    QCOMPARE(base->startRadius, param->supportBodyRadius());
    QCOMPARE(int(base->baseStyle), style);
    // The ten pieces of the two posts hold indexes 0 to 9, so the base continues with 10.
    QCOMPARE(s.pieces->last()->index(), 10);
    QCOMPARE(s.pieces->last()->instance(), t.a.data());
    // Once more: still one base.
    t.manager.generateAllSupportsBase();
    QCOMPARE(applyBases(*s.pieces), 1);
    // Ten post pieces and one base. A second rebuild that only added would give twelve children
    // here.
    QCOMPARE(s.group->getNumChildren(), 11u);
}

// One post and its base make six pieces. Taking the foot out leaves five, and the rebuild must
// then drop the base that has nothing to stand on, which leaves four.
void tst_SupportApply::noFeetNoBase()
{
    fx::Bench t;
    const fx::Supports s = applyPosts(t, t.a.data(), {{0, 0}}, TrelSupportParam::BASE_FULL);
    // The foot goes (as a drag to the model would take it), the base stays behind.
    const fx::Piece foot = s.pieces->at(4);
    s.pieces->removeOne(foot);
    s.group->removeChild(foot);
    // The current style equals that of the base left behind, so it is the lack of feet and not a
    // change of style that removes it.
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_FULL);
    t.manager.generateAllSupportsBase();
    QCOMPARE(applyBases(*s.pieces), 0);
    QCOMPARE(s.pieces->size(), 4);
}

void tst_SupportApply::trayRect()
{
    fx::Bench t;
    QVector3D lo, hi;
    t.manager.getFullTrayRect(lo, hi);
    const float foot = TrelSupportParam::Instance()->footHeight();
    // Without feet the rectangle is inside out, with the low corner at 9999 and the high one at
    // -9999, so that the first foot replaces both. A caller has to expect this for an empty tray.
    // The heights do not depend on feet: 0 and the foot height.
    QCOMPARE(lo, QVector3D(9999, 9999, 0));
    QCOMPARE(hi, QVector3D(-9999, -9999, foot));
    applyPosts(t, t.a.data(), {{-3, 2}, {5, 7}}, TrelSupportParam::BASE_FULL);
    applyPosts(t, t.b.data(), {{1, -4}}, TrelSupportParam::BASE_LINEAR);
    t.manager.getFullTrayRect(lo, hi);
    // The feet of both models count: x runs from -3 to 5 on the first model, while the lowest y,
    // -4, comes from the second. The corners lie on the foot centres, with no radius added.
    QCOMPARE(lo, QVector3D(-3, -4, 0));
    QCOMPARE(hi, QVector3D(5, 7, foot));
}

void tst_SupportApply::editModeSignal()
{
    fx::Bench t;
    QSignalSpy mode(&t.manager, &TrelSupportManager::sig_supportEditModeChanged);
    t.manager.changeEditMode(QStringLiteral("Advanced"));
    QCOMPARE(mode.count(), 1);
    QCOMPARE(mode.at(0).at(0).toString(), QStringLiteral("Advanced"));
}

// The command gets a group that is not in the manager's container. The manager makes its own group
// for the model and moves the pieces' place in the scene there, so the group handed in is not the
// one registered.
void tst_SupportApply::addedSupportOnAModelWithoutSupports()
{
    fx::Bench t;
    const fx::Supports s = fx::build(t.a.data(), fx::post(0, 0));
    EditInstanceAddedSupportInfo info;
    info.setInstanceGroup({{t.a.data(), s.group}});
    info.setInstanceSupportList({{t.a.data(), s.pieces}});
    // Pushing runs the command's redo at once, and the stack owns the command from then on.
    t.stack.push(new EditAddSupportsCommand(&t.manager, info));

    const QSharedPointer<TrelGroup> group = t.manager.getAllSupportGroups().value(t.a.data());
    QVERIFY(group);
    QVERIFY(group != s.group);
    QCOMPARE(t.container->getNumChildren(), 1u);
    QCOMPARE(group->getNumChildren(), 5u);
    // The touch point, first in the list, is the first child of the group as well.
    QCOMPARE(group->getChild(0).data(), static_cast<TrelNode *>(s.pieces->first().data()));
    QVERIFY(t.manager.checkInstanceSupports(t.a.data()));

    t.stack.undo();
    // Undo empties the group but leaves it registered, so redo fills the same one. An empty group
    // does not count as having supports, which is why checkInstanceSupports is false in between.
    QCOMPARE(t.manager.getAllSupportGroups().value(t.a.data()), group);
    QCOMPARE(group->getNumChildren(), 0u);
    QVERIFY(!t.manager.checkInstanceSupports(t.a.data()));
    t.stack.redo();
    QCOMPARE(t.manager.getAllSupportGroups().value(t.a.data()), group);
    QCOMPARE(group->getNumChildren(), 5u);
    QCOMPARE(t.manager.getAllSupports().value(t.a.data())->size(), 5);
}

void tst_SupportApply::editedPiecesFromChains()
{
    fx::Bench t;
    // Two posts give the model ten pieces, so the pieces made next must be numbered from 10.
    t.give(t.a.data(), fx::post(10, 0) + fx::post(20, 0));
    TrelSupportParam *param = TrelSupportParam::Instance();
    param->setSupportTouchPointRadius(0.4f, false);
    param->setCurrentTouchHeadRate(1.5f, false);
    QList<fx::NodePtr> nodes = fx::post(0, 0);
    auto group = QSharedPointer<TrelGroup>::create();
    const QSharedPointer<TrelSupportList> pieces
        = t.manager.generateSupportInstance(t.a.data(), group, nodes);
    QCOMPARE(pieces->size(), 5);
    // Node and piece must know each other: the piece points to its node, the node leads back to
    // the piece, and the mark shows that the node has been used.
    for (int k = 0; k < 5; ++k) {
        const fx::Piece p = pieces->at(k);
        QCOMPARE(p->index(), 10 + k);
        QCOMPARE(p->instance(), t.a.data());
        QCOMPARE(p->treeRelation(), nodes.at(k));
        QCOMPARE(fx::pieceOf(nodes.at(k)), p);
        QVERIFY(nodes.at(k)->marked);
        // In the order made: the touch point is not put first.
        QCOMPARE(group->getChild(unsigned(k)).data(), static_cast<TrelNode *>(p.data()));
    }
    // The touch node still holds 0.3: the piece takes the current 0.4, the head 1.5 x 0.4.
    QCOMPARE(pieces->at(0).dynamicCast<TrelSupportBall>()->getRadius(), 0.4f);
    QCOMPARE(pieces->at(1).dynamicCast<TrelSupportHead>()->getStartRadius(), 0.6f);
    QCOMPARE(pieces->at(1).dynamicCast<TrelSupportHead>()->getEndRadius(), 0.5f);
    // The caller files them: the model's list is untouched.
    QCOMPARE(t.manager.getAllSupports().value(t.a.data())->size(), 10);

    // A lower head keeps its node's radii; without a model no model and no index.
    QList<fx::NodePtr> onModel = fx::onModel(0, 0);
    // This group belongs to no model, and the overload called with it takes none.
    auto free = QSharedPointer<TrelGroup>::create();
    const QSharedPointer<TrelSupportList> loose = t.manager.generateSupportInstance(free, onModel);
    QCOMPARE(loose->size(), 7);
    QCOMPARE(loose->at(5).dynamicCast<TrelSupportHead>()->getStartRadius(), 0.25f);
    // The touch point at the lower end follows the current 0.4 as the upper one does, unlike the
    // lower head before it.
    QCOMPARE(loose->at(6).dynamicCast<TrelSupportBall>()->getRadius(), 0.4f);
    for (const fx::Piece &p : std::as_const(*loose)) {
        QVERIFY(!p->instance());
        QCOMPARE(p->index(), -1);
    }
    // cleanup() resets only the base style, so the touch radius and head rate are put back here
    // for the tests that follow.
    param->setSupportTouchPointRadius(TrelSupportParam::defaultTouchPointRadius, false);
    param->setCurrentTouchHeadRate(TrelSupportParam::defaultTouchHeadRate, false);
}

void tst_SupportApply::editedAndGeneratedPiecesOnTheSameNodes()
{
    fx::Bench t;
    TrelSupportParam *param = TrelSupportParam::Instance();
    param->setSupportTouchPointRadius(0.45f, false);
    QList<fx::NodePtr> nodes = fx::post(0, 0);
    // Both ways run on the same nodes, generation first, so differences in the radii come from the
    // way of building and not from the input.
    const fx::Supports generated = fx::build(t.a.data(), nodes);
    auto group = QSharedPointer<TrelGroup>::create();
    const QSharedPointer<TrelSupportList> edited
        = t.manager.generateSupportInstance(t.a.data(), group, nodes);
    QCOMPARE(edited->size(), generated.pieces->size());
    // The same pieces of the same kinds; generation keeps the node's radii and puts touch
    // points first, editing takes the parameters and keeps the order made.
    for (int k = 0; k < edited->size(); ++k)
        QCOMPARE(edited->at(k)->getSupportDataType(),
                 generated.pieces->at(k)->getSupportDataType());
    QCOMPARE(generated.pieces->at(0).dynamicCast<TrelSupportBall>()->getRadius(), 0.3f);
    QCOMPARE(edited->at(0).dynamicCast<TrelSupportBall>()->getRadius(), 0.45f);
    QCOMPARE(generated.pieces->at(1).dynamicCast<TrelSupportHead>()->getStartRadius(), 0.3f);
    // The head starts at 0.45, the touch radius itself, since the rate is at its default here;
    // with the rate of 1.5 used above it would be larger.
    QCOMPARE(edited->at(1).dynamicCast<TrelSupportHead>()->getStartRadius(), 0.45f);
    QCOMPARE(generated.pieces->at(4).dynamicCast<TrelSupportFoot>()->radius(),
             edited->at(4).dynamicCast<TrelSupportFoot>()->radius());
    param->setSupportTouchPointRadius(TrelSupportParam::defaultTouchPointRadius, false);
}

// One little node becomes three pieces, because the touch points at its two ends are made on the
// way. The base and the empty node are marked but give no piece.
void tst_SupportApply::editedLittleSupportAndOddNodes()
{
    fx::Bench t;
    const fx::NodePtr little
        = fx::node(fx::Node::SUPPORT_LITTLE, QVector3D(0, 0, 8), QVector3D(0, 0, 6), 0.4f, 0.2f);
    const fx::NodePtr base = fx::node(fx::Node::SUPPORT_BASE, QVector3D(), QVector3D(), 1, 1);
    const fx::NodePtr none = fx::node(fx::Node::SUPPORT_NONE, QVector3D(), QVector3D(), 1, 1);
    QList<fx::NodePtr> nodes{little, base, none};
    auto group = QSharedPointer<TrelGroup>::create();
    const QSharedPointer<TrelSupportList> pieces
        = t.manager.generateSupportInstance(t.a.data(), group, nodes);
    // The two nodes made for the ends are linked to the little one but not added to the caller's
    // list.
    QCOMPARE(nodes.size(), 3);
    QCOMPARE(pieces->size(), 3);
    QCOMPARE(group->getNumChildren(), 3u);
    QVERIFY(base->marked && none->marked);
    QCOMPARE(pieces->at(1)->treeRelation(), little);
    const fx::NodePtr top = pieces->at(0)->treeRelation();
    const fx::NodePtr bottom = pieces->at(2)->treeRelation();
    QCOMPARE(top->type, fx::Node::SUPPORT_TOUCH);
    QCOMPARE(bottom->type, fx::Node::SUPPORT_INTERNAL_TOUCH);
    // The chain runs top, little, bottom. nextNode is a weak link and has to be locked before use,
    // while preNodes holds strong ones, so neighbours do not keep each other alive in a circle.
    QCOMPARE(top->nextNode.toStrongRef(), little);
    QCOMPARE(little->nextNode.toStrongRef(), bottom);
    QCOMPARE(little->preNodes, QList<fx::NodePtr>{top});
    QCOMPARE(bottom->preNodes, QList<fx::NodePtr>{little});
    // Both ends come out at 0.4, the first of the little node's radii, and not at its 0.2.
    QCOMPARE(top->startRadius, 0.4f);
    QCOMPARE(pieces->at(2).dynamicCast<TrelSupportBall>()->getRadius(), 0.4f);
    // The model had no supports, so numbering starts at 0 and the third piece gets 2.
    QCOMPARE(pieces->at(2)->index(), 2);
}

TREL_TEST_GUILESS_MAIN(tst_SupportApply)
#include "tst_supportapply.moc"
