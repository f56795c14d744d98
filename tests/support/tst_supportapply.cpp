#include "SupportEditFixture.h"
#include "TrelTestMain.h"

#include "scene/TrelSupportCommands.h"
#include "support/TrelSupportPieces.h"

#include <QSignalSpy>

namespace fx = SupportEditFixture;

namespace {

// Posts at the given places with a base of the style under them.
fx::Supports applyPosts(fx::Bench &t, TrelModelInstance *model, const QList<QPointF> &at,
                        TrelSupportParam::BaseStyle style, QList<fx::NodePtr> *nodesOut = nullptr)
{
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
    if (style != TrelSupportParam::BASE_POINT)
        builder.buildBase(nodes, settings);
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
    void cleanup() { TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_LINEAR); }

    void startPutsEveryPieceInTheEditState();
    void applyRebuildsAndShowsUnselected();
    void pointStyleRemovesTheBase();
    void pointStyleWithoutBaseChangesNothing();
    void baseStylesBuildOneBaseOnTheFeet_data();
    void baseStylesBuildOneBaseOnTheFeet();
    void noFeetNoBase();
    void trayRect();
    void editModeSignal();
    void addedSupportOnAModelWithoutSupports();
};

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
    const fx::Supports s = applyPosts(t, t.a.data(), {{0, 0}, {5, 0}}, TrelSupportParam::BASE_FULL);
    const fx::Piece oldBase = s.pieces->last();
    t.manager.startEditSupport();
    t.manager.onSelectedSupport(s.pieces->first().data());
    QSignalSpy changed(&t.manager, &TrelSupportManager::sig_supportChanged);
    t.manager.applyEditSupport();
    QCOMPARE(changed.count(), 1);
    QVERIFY(t.manager.selectedSupports().isEmpty());
    QCOMPARE(applyBases(*s.pieces), 1);
    QVERIFY(!s.pieces->contains(oldBase));
    QCOMPARE(fx::childCount(*s.group, oldBase), 0);
    QCOMPARE(fx::childCount(*s.group, s.pieces->last()), 1);
    for (const fx::Piece &p : std::as_const(*s.pieces)) {
        QVERIFY(!p->isInEdit());
        QCOMPARE(p->getStateSet(), t.manager.editUnselectOverrideStateSet());
    }
}

void tst_SupportApply::pointStyleRemovesTheBase()
{
    fx::Bench t;
    const fx::Supports s = applyPosts(t, t.a.data(), {{0, 0}, {5, 0}}, TrelSupportParam::BASE_FULL);
    const auto foot = s.pieces->at(4).dynamicCast<TrelSupportFoot>();
    QVERIFY(foot);
    const QSharedPointer<TrelSupportData> oldMesh = foot->getData();
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_POINT);
    QSignalSpy changed(&t.manager, &TrelSupportManager::sig_supportChanged);
    t.manager.generateAllSupportsBase();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(applyBases(*s.pieces), 0);
    QCOMPARE(s.pieces->size(), 10);
    QCOMPARE(s.group->getNumChildren(), 10u);
    QVERIFY(foot->getData() != oldMesh);
    QCOMPARE(foot->treeRelation()->baseStyle, TrelSupportParam::BASE_POINT);
}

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
    QCOMPARE(base->points, (QList<QVector3D>{QVector3D(0, 0, 0), QVector3D(5, 0, 0)}));
    QCOMPARE(base->length, param->footHeight() + 0.001f);
    QCOMPARE(base->startRadius, param->supportBodyRadius());
    QCOMPARE(int(base->baseStyle), style);
    QCOMPARE(s.pieces->last()->index(), 10);
    QCOMPARE(s.pieces->last()->instance(), t.a.data());
    // Once more: still one base.
    t.manager.generateAllSupportsBase();
    QCOMPARE(applyBases(*s.pieces), 1);
    QCOMPARE(s.group->getNumChildren(), 11u);
}

void tst_SupportApply::noFeetNoBase()
{
    fx::Bench t;
    const fx::Supports s = applyPosts(t, t.a.data(), {{0, 0}}, TrelSupportParam::BASE_FULL);
    // The foot goes (as a drag to the model would take it), the base stays behind.
    const fx::Piece foot = s.pieces->at(4);
    s.pieces->removeOne(foot);
    s.group->removeChild(foot);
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
    QCOMPARE(lo, QVector3D(9999, 9999, 0));
    QCOMPARE(hi, QVector3D(-9999, -9999, foot));
    applyPosts(t, t.a.data(), {{-3, 2}, {5, 7}}, TrelSupportParam::BASE_FULL);
    applyPosts(t, t.b.data(), {{1, -4}}, TrelSupportParam::BASE_LINEAR);
    t.manager.getFullTrayRect(lo, hi);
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

void tst_SupportApply::addedSupportOnAModelWithoutSupports()
{
    fx::Bench t;
    const fx::Supports s = fx::build(t.a.data(), fx::post(0, 0));
    EditInstanceAddedSupportInfo info;
    info.setInstanceGroup({{t.a.data(), s.group}});
    info.setInstanceSupportList({{t.a.data(), s.pieces}});
    t.stack.push(new EditAddSupportsCommand(&t.manager, info));

    const QSharedPointer<TrelGroup> group = t.manager.getAllSupportGroups().value(t.a.data());
    QVERIFY(group);
    QVERIFY(group != s.group);
    QCOMPARE(t.container->getNumChildren(), 1u);
    QCOMPARE(group->getNumChildren(), 5u);
    QCOMPARE(group->getChild(0).data(), static_cast<TrelNode *>(s.pieces->first().data()));
    QVERIFY(t.manager.checkInstanceSupports(t.a.data()));

    t.stack.undo();
    QCOMPARE(t.manager.getAllSupportGroups().value(t.a.data()), group);
    QCOMPARE(group->getNumChildren(), 0u);
    QVERIFY(!t.manager.checkInstanceSupports(t.a.data()));
    t.stack.redo();
    QCOMPARE(t.manager.getAllSupportGroups().value(t.a.data()), group);
    QCOMPARE(group->getNumChildren(), 5u);
    QCOMPARE(t.manager.getAllSupports().value(t.a.data())->size(), 5);
}

TREL_TEST_GUILESS_MAIN(tst_SupportApply)
#include "tst_supportapply.moc"
