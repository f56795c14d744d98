/*
 * Checks how TrelNodeVistor walks a scene graph: the order of the nodes, the node path at each of
 * them, the traversal modes and masks, and which apply overload catches a class. Small recording
 * visitors are passed to accept on hand-built trees, and their string lists are compared with the
 * expected walk. An apply override that does not call the base class's apply ends the walk at that
 * node, so the recorders note the node first and then forward.
 */
#include "SgTestNodes.h"
#include "TrelTestMain.h"
#include "scenegraph/CollectParentPaths.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelNodeVistor.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"

// Stand-ins for classes of later libraries, which this library knows only by name.
class TrelSupportInstance : public TrelPositionAttitudeTransfrom
{
public:
    void accept(TrelNodeVistor &visitor) override
    {
        // The template list names the class itself and then the base to fall back on. A visitor
        // without an overload for this class can still catch it as a TrelTransform.
        visitor.visit<TrelSupportInstance, TrelTransform>(*this);
    }
};

class TrelTouchSupportInstance : public TrelSupportInstance
{
public:
    void accept(TrelNodeVistor &visitor) override
    {
        // Lists the whole chain from the class down to TrelTransform, so a visitor that knows just
        // TrelSupportInstance catches this node there first.
        visitor.visit<TrelTouchSupportInstance, TrelSupportInstance, TrelTransform>(*this);
    }
};

class TrelGumLineData : public TrelDrawable
{
public:
    void accept(TrelNodeVistor &visitor) override
    {
        // Unlike visit, this keeps the node out of the node path: while a gum line under
        // root/touch is applied, the path still reads root/touch.
        visitor.visitOffPath<TrelGumLineData, TrelDrawable>(*this);
    }
};

namespace {

// Joins the names in path order, so root, g and a give "root/g/a". An empty path gives an empty
// string.
QString pathNames(const TrelNodePath &path)
{
    QStringList names;
    for (const TrelNode *node : path)
        names << node->getName();
    return names.join(QLatin1Char('/'));
}

// Records the node path at every node it reaches.
class PathRecorder : public TrelNodeVistor
{
public:
    explicit PathRecorder(TraversalMode mode = TRAVERSE_ALL_CHILDREN)
        : TrelNodeVistor(mode)
    {}
    using TrelNodeVistor::apply;
    // Overrides the overload for the most basic class alone and relies on the defaults of the
    // derived classes to forward down to it. Recording before the base call puts a parent ahead of
    // its children in both lists.
    void apply(TrelNode &node) override
    {
        visited << node.getName();
        paths << pathNames(getNodePath());
        TrelNodeVistor::apply(node);
    }
    QStringList visited;
    QStringList paths;
};

// Names the overload that caught each node.
class OverloadRecorder : public TrelNodeVistor
{
public:
    OverloadRecorder()
        : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    {}
    using TrelNodeVistor::apply;
    void apply(TrelTransform &node) override
    {
        caught << QStringLiteral("transform:") + node.getName();
        TrelNodeVistor::apply(node);
    }
    // The base call hands the node on to the transform overload above, so one support node leaves
    // two entries, "support:" and then "transform:".
    void apply(TrelSupportInstance &node) override
    {
        caught << QStringLiteral("support:") + node.getName();
        TrelNodeVistor::apply(node);
    }
    void apply(TrelDrawable &node) override
    {
        // Appends the current path after the '@', which shows whether the drawable itself is on
        // it.
        caught << QStringLiteral("drawable:") + node.getName() + QLatin1Char('@')
                      + pathNames(getNodePath());
        TrelNodeVistor::apply(node);
    }
    QStringList caught;
};

// Cuts every node it reaches off its parent, with all its siblings, mid-walk.
class Pruner : public TrelNodeVistor
{
public:
    Pruner()
        : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    {}
    using TrelNodeVistor::apply;
    void apply(TrelNode &node) override
    {
        visited << node.getName();
        // The start node has no parent, and a sibling may already have been cut off by an earlier
        // step, so a null parent is expected here.
        if (TrelGroup *parent = node.getParent(0))
            parent->removeAllChildren();
        TrelNodeVistor::apply(node);
    }
    QStringList visited;
};

// Creates the node under a shared pointer, as the tree shares ownership of its children. T must be
// default constructible.
template<class T>
QSharedPointer<T> named(const QString &name)
{
    auto node = QSharedPointer<T>::create();
    node->setName(name);
    return node;
}

} // namespace

class tst_NodeVisitor : public QObject
{
    Q_OBJECT
private slots:
    void downwardPathReadsRootFirst();
    void traversalModes_data();
    void traversalModes();
    void maskSkipsSubtree_data();
    void maskSkipsSubtree();
    void upwardPathReadsTopDown();
    void parentalNodePaths();
    void parentalPathsStopAndMask();
    void defaultsForwardToBaseClasses();
    void incompleteClassDefaultOutsideVisitDoesNothing();
    void visitorMayEditTheTree();
};

void tst_NodeVisitor::downwardPathReadsRootFirst()
{
    auto root = named<TrelGroup>("root");
    auto group = named<TrelGroup>("g");
    root->addChild(group);
    group->addChild(named<TrelNode>("a"));
    group->addChild(named<TrelNode>("b"));
    root->addChild(named<TrelNode>("c"));

    PathRecorder recorder;
    root->accept(recorder);
    QCOMPARE(recorder.visited, (QStringList{"root", "g", "a", "b", "c"}));
    QCOMPARE(recorder.paths, (QStringList{"root", "root/g", "root/g/a", "root/g/b", "root/c"}));
    // The path must be empty again after the walk, which shows that each node pushed was also
    // popped.
    QVERIFY(recorder.getNodePath().isEmpty());
}

void tst_NodeVisitor::traversalModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("visited");
    // The walk starts at the middle of root/mid/leaf, so each mode gives a different list: the
    // start node alone, the one above it, or the one below it. The numbers are cast to
    // TraversalMode in the test.
    QTest::newRow("none") << 0 << QStringList{"mid"};
    QTest::newRow("parents") << 1 << QStringList{"mid", "root"};
    QTest::newRow("children") << 2 << QStringList{"mid", "leaf"};
}

void tst_NodeVisitor::traversalModes()
{
    QFETCH(int, mode);
    QFETCH(QStringList, visited);
    auto root = named<TrelGroup>("root");
    auto mid = named<TrelGroup>("mid");
    root->addChild(mid);
    mid->addChild(named<TrelNode>("leaf"));

    PathRecorder recorder{TrelNodeVistor::TraversalMode(mode)};
    mid->accept(recorder);
    QCOMPARE(recorder.visited, visited);
}

void tst_NodeVisitor::maskSkipsSubtree_data()
{
    QTest::addColumn<quint32>("nodeMask");
    QTest::addColumn<quint32>("traversalMask");
    QTest::addColumn<QStringList>("visited");
    // A node is entered when its mask and the traversal mask share a bit: 0x3 & 0x2 is 0x2, so
    // "hidden" is visited, while 0x4 & 0x3 is 0, which drops it together with "under". A node mask
    // of zero matches no traversal mask.
    QTest::newRow("shared bit") << 0x3u << 0x2u << QStringList{"root", "hidden", "under", "shown"};
    QTest::newRow("no shared bit") << 0x4u << 0x3u << QStringList{"root", "shown"};
    QTest::newRow("mask zero") << 0x0u << 0xFFFFFFFFu << QStringList{"root", "shown"};
}

void tst_NodeVisitor::maskSkipsSubtree()
{
    QFETCH(quint32, nodeMask);
    QFETCH(quint32, traversalMask);
    QFETCH(QStringList, visited);
    auto root = named<TrelGroup>("root");
    auto hidden = named<TrelGroup>("hidden");
    hidden->setNodeMask(nodeMask);
    root->addChild(hidden);
    hidden->addChild(named<TrelNode>("under"));
    root->addChild(named<TrelNode>("shown"));

    PathRecorder recorder;
    recorder.setTraversalMask(traversalMask);
    // The start node is subject to the mask as well, so it gets the traversal mask itself and is
    // sure to share a bit with it.
    root->setNodeMask(traversalMask);
    root->accept(recorder);
    QCOMPARE(recorder.visited, visited);
    QVERIFY(recorder.getNodePath().isEmpty());
}

void tst_NodeVisitor::upwardPathReadsTopDown()
{
    auto root = named<TrelGroup>("root");
    auto mid = named<TrelGroup>("mid");
    auto leaf = named<TrelNode>("leaf");
    root->addChild(mid);
    mid->addChild(leaf);

    PathRecorder recorder(TrelNodeVistor::TRAVERSE_PARENTS);
    leaf->accept(recorder);
    QCOMPARE(recorder.visited, (QStringList{"leaf", "mid", "root"}));
    // Going up, each parent is put in front of the path, so the path still reads from the top down
    // although the nodes are visited from the bottom up.
    QCOMPARE(recorder.paths, (QStringList{"leaf", "mid/leaf", "root/mid/leaf"}));
    QVERIFY(recorder.getNodePath().isEmpty());
}

void tst_NodeVisitor::parentalNodePaths()
{
    auto root = named<TrelGroup>("root");
    // A node without parents has one path, holding just itself, and not an empty list.
    QCOMPARE(root->getParentalNodePaths().size(), 1);
    QCOMPARE(pathNames(root->getParentalNodePaths().first()), QStringLiteral("root"));

    auto left = named<TrelGroup>("left");
    auto right = named<TrelGroup>("right");
    auto mesh = named<TrelNode>("mesh");
    root->addChild(left);
    root->addChild(right);
    left->addChild(mesh);
    right->addChild(mesh);
    // The mesh hangs under two parents, so it has one path for each, in the order in which the
    // parents took it as a child.
    const TrelNodePathList paths = mesh->getParentalNodePaths();
    QCOMPARE(paths.size(), 2);
    QCOMPARE(pathNames(paths.at(0)), QStringLiteral("root/left/mesh"));
    QCOMPARE(pathNames(paths.at(1)), QStringLiteral("root/right/mesh"));
}

void tst_NodeVisitor::parentalPathsStopAndMask()
{
    auto root = named<TrelGroup>("root");
    auto left = named<TrelGroup>("left");
    auto right = named<TrelGroup>("right");
    auto mesh = named<TrelNode>("mesh");
    root->addChild(left);
    root->addChild(right);
    left->addChild(mesh);
    right->addChild(mesh);

    // The path that meets the given node ends there and includes it. The other path never meets
    // "left", so it runs on to the root.
    TrelNodePathList paths = mesh->getParentalNodePaths(left.data());
    QCOMPARE(paths.size(), 2);
    QCOMPARE(pathNames(paths.at(0)), QStringLiteral("left/mesh"));
    QCOMPARE(pathNames(paths.at(1)), QStringLiteral("root/right/mesh"));

    // A masked-out parent removes the whole path through it; no shortened "mesh" path is left in
    // its place.
    right->setNodeMask(0);
    paths = mesh->getParentalNodePaths();
    QCOMPARE(paths.size(), 1);
    QCOMPARE(pathNames(paths.at(0)), QStringLiteral("root/left/mesh"));
}

void tst_NodeVisitor::defaultsForwardToBaseClasses()
{
    auto root = named<TrelGroup>("root");
    auto pat = named<TrelPositionAttitudeTransfrom>("pat");
    auto support = named<TrelSupportInstance>("support");
    auto touch = named<TrelTouchSupportInstance>("touch");
    auto gum = named<TrelGumLineData>("gum");
    root->addChild(pat);
    root->addChild(support);
    root->addChild(touch);
    touch->addChild(gum);
    touch->addChild(named<PointsDrawable>("points"));

    OverloadRecorder recorder;
    root->accept(recorder);
    // The touch piece reaches the support overload, then the transform one, then its
    // children; the gum line stays off the node path.
    QCOMPARE(recorder.caught,
             (QStringList{"transform:pat", "support:support", "transform:support", "support:touch",
                          "transform:touch", "drawable:gum@root/touch",
                          "drawable:points@root/touch/points"}));

    PathRecorder all;
    // With only the TrelNode overload replaced, each node is recorded once, however many class
    // defaults it passes on the way.
    root->accept(all);
    QCOMPARE(all.visited, (QStringList{"root", "pat", "support", "touch", "gum", "points"}));
}

void tst_NodeVisitor::incompleteClassDefaultOutsideVisitDoesNothing()
{
    TrelTouchSupportInstance touch;
    touch.addChild(named<TrelNode>("child"));
    PathRecorder recorder;
    // The call goes straight to the visitor's default instead of through accept, so no visit has
    // told it which bases to forward to. Neither the node nor its child is reached.
    static_cast<TrelNodeVistor &>(recorder).apply(touch);
    QVERIFY(recorder.visited.isEmpty());
}

void tst_NodeVisitor::visitorMayEditTheTree()
{
    auto root = named<TrelGroup>("root");
    auto branch = named<TrelGroup>("branch");
    root->addChild(branch);
    branch->addChild(named<TrelNode>("a"));
    root->addChild(named<TrelNode>("b"));
    QWeakPointer<TrelGroup> weakBranch = branch;
    // Leaves the tree as the owner of the branch, so the weak pointer can tell at the end whether
    // the walk has let go of it.
    branch.reset();

    Pruner pruner;
    root->accept(pruner);
    // The walk finishes over the children it started with, none freed under it.
    QCOMPARE(pruner.visited, (QStringList{"root", "branch", "a", "b"}));
    // Visiting "branch" empties the root while the root's children are still being walked; "b" is
    // visited all the same, although it is no longer in the tree.
    QCOMPARE(root->getNumChildren(), 0u);
    QVERIFY(weakBranch.isNull());
}

TREL_TEST_GUILESS_MAIN(tst_NodeVisitor)
#include "tst_nodevisitor.moc"
