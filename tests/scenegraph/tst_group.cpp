/*
 * Exercises the two-way links between groups and their children, and the cached bounding boxes
 * that depend on them. A group lists its children while a child lists its parents, and the tests
 * check both sides after adding, removing, copying and destroying. A changed child marks the boxes
 * of its ancestors stale through the parent links, and a stale box is computed again when it is
 * next asked for. Many tests therefore call getBoundingBox first: without a filled cache, a later
 * check for staleness would prove nothing.
 */
#include "SgTestNodes.h"
#include "TrelTestMain.h"
#include "scenegraph/TrelGroup.h"

class tst_Group : public QObject
{
    Q_OBJECT
private slots:
    void nullChildIsRefused();
    void childTwiceIsListedTwice();
    void removeChildren_data();
    void removeChildren();
    void removeLastChildren();
    void removingUnlinksParents();
    void cyclesAreRefused();
    void copySharesChildrenAsParent();
    void emptyGroupBoxIsCached();
    void boxIsUnionOfChildren();
    void dirtyBoundClimbsPastStaleAncestors();
    void meshEditReachesEveryAncestor();
    void sharedChildReachesBothParents();
};

// Names the children "0", "1" and so on, so that what is left after a removal, and in which order,
// can be compared as one string through childNames.
static QSharedPointer<TrelGroup> groupOfNamed(int count)
{
    auto group = QSharedPointer<TrelGroup>::create();
    for (int i = 0; i < count; ++i) {
        auto child = QSharedPointer<TrelNode>::create();
        child->setName(QString::number(i));
        group->addChild(child);
    }
    return group;
}

static QString childNames(const TrelGroup &group)
{
    QStringList names;
    for (const auto &child : group.getChildren())
        names << child->getName();
    return names.join(QLatin1Char(','));
}

void tst_Group::nullChildIsRefused()
{
    TrelGroup group;
    // Fills the cache first, so that the last check shows that refused calls do not mark the box
    // stale.
    group.getBoundingBox();
    QVERIFY(group.isBoundValid());
    QVERIFY(!group.addChild(QSharedPointer<TrelNode>()));
    QVERIFY(!group.insertChildAtTheBeginning(QSharedPointer<TrelGroup>()));
    QVERIFY(!group.removeChild(QSharedPointer<TrelNode>()));
    QCOMPARE(group.getNumChildren(), 0u);
    QVERIFY(group.isBoundValid());
}

void tst_Group::childTwiceIsListedTwice()
{
    TrelGroup group;
    auto first = QSharedPointer<TrelNode>::create();
    auto child = QSharedPointer<TrelNode>::create();
    QVERIFY(group.addChild(child));
    QVERIFY(group.addChild(first));
    // The list is now child, first, child, and the child holds one parent entry per listing, both
    // naming the same group.
    QVERIFY(group.addChild(child));
    QCOMPARE(group.getNumChildren(), 3u);
    QCOMPARE(child->getNumParents(), 2);

    // Removes just the first listing, leaving first, child, and takes away one parent entry with
    // it.
    QVERIFY(group.removeChild(child));
    QCOMPARE(group.getNumChildren(), 2u);
    QCOMPARE(group.getChild(0), first);
    QCOMPARE(group.getChild(1), QSharedPointer<TrelNode>(child));
    QCOMPARE(child->getNumParents(), 1);
    QCOMPARE(child->getParent(0), &group);
}

void tst_Group::removeChildren_data()
{
    QTest::addColumn<unsigned>("pos");
    QTest::addColumn<unsigned>("count");
    QTest::addColumn<bool>("result");
    // Set for rows where the range runs past the end and the debug message about trimming is
    // expected.
    QTest::addColumn<bool>("trims");
    QTest::addColumn<QString>("left");
    QTest::newRow("middle two") << 1u << 2u << true << false << "0,3,4";
    QTest::newRow("past the end is trimmed") << 3u << 10u << true << true << "0,1,2";
    QTest::newRow("pos at size") << 5u << 1u << false << false << "0,1,2,3,4";
    QTest::newRow("count zero") << 0u << 0u << false << false << "0,1,2,3,4";
    // In 32-bit unsigned arithmetic 0xFFFFFFFF + 1 wraps to 0, so a bounds check on pos + count
    // would wrongly accept this row. In the next row 4 + 0xFFFFFFFF wraps to 3, which looks as if
    // it lay within the five children.
    QTest::newRow("huge pos") << 0xFFFFFFFFu << 1u << false << false << "0,1,2,3,4";
    QTest::newRow("huge count") << 4u << 0xFFFFFFFFu << true << true << "0,1,2,3";
}

void tst_Group::removeChildren()
{
    QFETCH(unsigned, pos);
    QFETCH(unsigned, count);
    QFETCH(bool, result);
    QFETCH(bool, trims);
    QFETCH(QString, left);

    auto group = groupOfNamed(5);
    // This copy of the list keeps the removed children alive, so their parent counts can still be
    // read afterwards.
    const TrelGroup::ChildList before = group->getChildren();
    group->getBoundingBox();
    // An ignored message that never arrives fails the test, so these rows also require the
    // trimming to be reported.
    if (trims)
        QTest::ignoreMessage(QtDebugMsg,
                             "More children to remove, trimming just to end of child list.");
    QCOMPARE(group->removeChildren(pos, count), result);
    QCOMPARE(childNames(*group), left);
    // The cache goes stale exactly when something was removed; a refused call leaves it filled.
    QCOMPARE(group->isBoundValid(), !result);
    for (const auto &child : before) {
        const bool kept = group->getChildren().contains(child);
        QCOMPARE(child->getNumParents(), kept ? 1 : 0);
    }
}

void tst_Group::removeLastChildren()
{
    auto group = groupOfNamed(3);
    // Without an argument one child is removed. On an empty group the call does nothing and keeps
    // the cached box.
    group->removeLastChildren();
    QCOMPARE(childNames(*group), QStringLiteral("0,1"));
    TrelGroup empty;
    empty.getBoundingBox();
    empty.removeLastChildren();
    QCOMPARE(empty.getNumChildren(), 0u);
    QVERIFY(empty.isBoundValid());
}

void tst_Group::removingUnlinksParents()
{
    auto child = QSharedPointer<TrelNode>::create();
    {
        TrelGroup a;
        TrelGroup b;
        a.addChild(child);
        b.addChild(child);
        QCOMPARE(child->getParents(), (QList<TrelGroup *>{&a, &b}));
        QVERIFY(a.removeChild(child));
        QCOMPARE(child->getParents(), (QList<TrelGroup *>{&b}));
        // A second removal finds no listing in a and returns false, although the child still sits
        // in b.
        QVERIFY(!a.removeChild(child));
    }
    // A destroyed group leaves no dangling back pointer.
    QCOMPARE(child->getNumParents(), 0);
}

void tst_Group::cyclesAreRefused()
{
    auto root = QSharedPointer<TrelGroup>::create();
    auto middle = QSharedPointer<TrelGroup>::create();
    auto leaf = QSharedPointer<TrelGroup>::create();
    root->addChild(middle);
    middle->addChild(leaf);

    // Three shapes of cycle follow: a node below itself, the root below its grandchild, and the
    // same through insertion at the front. Groups share ownership of their children, so a closed
    // loop would keep itself alive.
    QTest::ignoreMessage(QtDebugMsg, "Refusing to add a node below itself.");
    QVERIFY(!leaf->addChild(leaf));
    QTest::ignoreMessage(QtDebugMsg, "Refusing to add a node below itself.");
    QVERIFY(!leaf->addChild(root));
    QTest::ignoreMessage(QtDebugMsg, "Refusing to add a node below itself.");
    QVERIFY(!middle->insertChildAtTheBeginning(root));
    QCOMPARE(leaf->getNumChildren(), 0u);
    QCOMPARE(root->getNumParents(), 0);
    // A sibling branch is not a cycle.
    QVERIFY(root->addChild(leaf));
}

void tst_Group::copySharesChildrenAsParent()
{
    TrelGroup source;
    auto mesh = makeCube(0, 1);
    source.addChild(mesh);
    source.setName(QStringLiteral("source"));
    source.setNodeMask(0x4);
    // Gives the source a state set, so that its absence in the copy means it was not carried over.
    source.getOrCreateStateSet();
    QCOMPARE(source.getBoundingBox().maxPoint(), QVector3D(1, 1, 1));

    {
        TrelGroup copy(source);
        QCOMPARE(copy.getChild(0), QSharedPointer<TrelNode>(mesh));
        QCOMPARE(copy.getName(), QStringLiteral("source"));
        QCOMPARE(copy.getNodeMask(), 0x4u);
        QVERIFY(!copy.getStateSet());
        QCOMPARE(copy.getNumParents(), 0);
        // The cached box is copied along with its valid state, and the copy enters itself as a
        // second parent of the mesh.
        QVERIFY(copy.isBoundValid());
        QCOMPARE(mesh->getNumParents(), 2);

        // The copy hears of a change in the shared child like the source does.
        mesh->setPoints({QVector3D(0, 0, 0), QVector3D(3, 3, 3)});
        QVERIFY(!copy.isBoundValid());
        QCOMPARE(copy.getBoundingBox().maxPoint(), QVector3D(3, 3, 3));
    }
    QCOMPARE(mesh->getParents(), (QList<TrelGroup *>{&source}));
}

void tst_Group::emptyGroupBoxIsCached()
{
    TrelGroup group;
    QVERIFY(!group.isBoundValid());
    // Two different questions: valid() on the box asks whether it has any extent, isBoundValid()
    // whether the cache is up to date. An empty result must be cached as well, or it would be
    // computed on each request.
    QVERIFY(!group.getBoundingBox().valid());
    QVERIFY(group.isBoundValid());

    auto invisible = QSharedPointer<PointsDrawable>::create();
    group.addChild(invisible);
    QVERIFY(!group.getBoundingBox().valid());
    QCOMPARE(invisible->computeCount, 1);
    group.getBoundingBox();
    QCOMPARE(invisible->computeCount, 1);
}

void tst_Group::boxIsUnionOfChildren()
{
    TrelGroup group;
    group.addChild(makeCube(0, 1));
    group.addChild(QSharedPointer<PointsDrawable>::create());
    group.addChild(makeCube(-2, -1));
    // Taken per axis, the minimum is min(0, -2) = -2 and the maximum max(1, -1) = 1. The drawable
    // without points adds nothing.
    const TrelBoundingBoxf box = group.getBoundingBox();
    QCOMPARE(box.minPoint(), QVector3D(-2, -2, -2));
    QCOMPARE(box.maxPoint(), QVector3D(1, 1, 1));
}

// root > a > b > leaf. b is stale while a and root are valid, which happens whenever a
// box is asked of an ancestor only.
void tst_Group::dirtyBoundClimbsPastStaleAncestors()
{
    auto root = QSharedPointer<TrelGroup>::create();
    auto a = QSharedPointer<TrelGroup>::create();
    auto b = QSharedPointer<TrelGroup>::create();
    auto leaf = makeCube(0, 1);
    root->addChild(a);
    a->addChild(b);
    b->addChild(leaf);

    leaf->getBoundingBox();
    // Computing the box of a does not fill the cache of b below it, which gives the gap in the
    // chain that this test needs.
    a->getBoundingBox();
    root->getBoundingBox();
    QVERIFY(root->isBoundValid());
    QVERIFY(a->isBoundValid());
    QVERIFY(!b->isBoundValid());

    // A climb that stopped at the first stale node would end at b and leave a and root handing out
    // an old box.
    leaf->dirtyBound();
    QVERIFY(!leaf->isBoundValid());
    QVERIFY(!b->isBoundValid());
    QVERIFY(!a->isBoundValid());
    QVERIFY(!root->isBoundValid());
}

void tst_Group::meshEditReachesEveryAncestor()
{
    auto root = QSharedPointer<TrelGroup>::create();
    auto model = QSharedPointer<TrelGroup>::create();
    auto mesh = makeCube(0, 1);
    root->addChild(model);
    model->addChild(mesh);
    QCOMPARE(root->getBoundingBox().maxPoint(), QVector3D(1, 1, 1));
    QVERIFY(!mesh->isBoundValid());

    // The mesh's own cache was never filled, yet the edit must reach the root.
    mesh->setPoints({QVector3D(0, 0, 0), QVector3D(5, 1, 1)});
    QCOMPARE(root->getBoundingBox().maxPoint(), QVector3D(5, 1, 1));
    QCOMPARE(model->getBoundingBox().maxPoint(), QVector3D(5, 1, 1));
}

void tst_Group::sharedChildReachesBothParents()
{
    auto root = QSharedPointer<TrelGroup>::create();
    auto left = QSharedPointer<TrelGroup>::create();
    auto right = QSharedPointer<TrelGroup>::create();
    auto mesh = makeCube(0, 1);
    root->addChild(left);
    root->addChild(right);
    left->addChild(mesh);
    right->addChild(mesh);
    // Each group is asked on its own, since a request to root would leave left and right stale and
    // the checks below would pass without any notification.
    left->getBoundingBox();
    right->getBoundingBox();
    root->getBoundingBox();

    mesh->setPoints({QVector3D(-1, -1, -1), QVector3D(0, 0, 0)});
    QVERIFY(!left->isBoundValid());
    QVERIFY(!right->isBoundValid());
    QCOMPARE(root->getBoundingBox().minPoint(), QVector3D(-1, -1, -1));
}

TREL_TEST_GUILESS_MAIN(tst_Group)
#include "tst_group.moc"
