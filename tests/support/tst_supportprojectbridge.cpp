/*
 * Turns supports into plain chain nodes and back through the support bridge, and checks that
 * nothing is lost on the way. A small builder makes tree nodes and their pieces side by side, and
 * the tests send them through chainsOf and buildSupports directly or through a project file that
 * is written and read again. The direct way is compared exactly, the file with a tolerance for
 * points and radii. The bridge is installed for the whole process, so it is taken out after each
 * test, and the save test relies on starting without one.
 */
#include "../scene/SceneTestCompare.h"
#include "TrelTestMain.h"

#include "modelio/TrelSceneExporter.h"
#include "modelio/TrelSceneImporter.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportPieces.h"
#include "support/TrelSupportProjectBridge.h"

#include <QTemporaryDir>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using ChainNode = TrelSupportChainNode;

QSharedPointer<TrelModelInstance> boxModel(const QVector3D &position)
{
    const QVector3D lo(-3, -3, 0), hi(3, 3, 6);
    auto vertices
        = QSharedPointer<QList<QVector3D>>::create(QList<QVector3D>{{lo.x(), lo.y(), lo.z()},
                                                                    {hi.x(), lo.y(), lo.z()},
                                                                    {hi.x(), hi.y(), lo.z()},
                                                                    {lo.x(), hi.y(), lo.z()},
                                                                    {lo.x(), lo.y(), hi.z()},
                                                                    {hi.x(), lo.y(), hi.z()},
                                                                    {hi.x(), hi.y(), hi.z()},
                                                                    {lo.x(), hi.y(), hi.z()}});
    // Two triangles for each face: bottom, top, then the four sides. They are wound
    // counter-clockwise as seen from outside; 0, 2, 1 at the bottom gives a normal of (0, 0, -1).
    // Swapping two indices would turn a triangle inward.
    auto indices = QSharedPointer<QList<unsigned int>>::create(
        QList<unsigned int>{0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                            1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7});
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(vertices);
    mesh->setIndiceArray(indices);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(position);
    instance->setValueUnit(QStringLiteral("millimeter"));
    return instance;
}

// The supports of one model as the generation leaves them: pieces made by the factory in
// building order, each with its node, model and index.
class Supports
{
public:
    explicit Supports(TrelModelInstance *instance)
        : m_instance(instance)
    {}

    // Touch point, head, joint, body and foot standing on the tray; returns the body.
    TreePtr onTheTray(const QVector3D &top, TrelSupportParam::SupportShape bodyShape,
                      TrelSupportParam::SupportShape footShape)
    {
        const QVector3D up(0, 0, 1);
        const float contact = 0.25f, headLength = 1.5f, radius = 0.5f;
        // For a top at z 5 the head ends at 3.5, the body runs from there to 1 and the foot from 1
        // to 0, so the body length is 2.5. The top has to be above 2.5, or the body has no
        // positive length.
        const QVector3D headEnd = top - headLength * up;
        const QVector3D footTop(top.x(), top.y(), 1.0f), footEnd(top.x(), top.y(), 0.0f);
        TreePtr touch = node(Tree::SUPPORT_TOUCH, top, contact, top, contact, up, contact);
        // The head starts narrower than the contact, at 0.25 * 0.6 = 0.15. The piece below is made
        // with head->startRadius, so node and piece cannot disagree on it.
        TreePtr head = node(Tree::SUPPORT_HEAD, top, contact * 0.6f, headEnd, 0.4f, up, headLength);
        TreePtr joint = node(Tree::SUPPORT_JOINT, headEnd, radius, headEnd, radius, {}, 0.0f);
        TreePtr body = node(Tree::SUPPORT_BODY, headEnd, radius, footTop, radius, -up,
                            headEnd.z() - footTop.z(), bodyShape);
        TreePtr foot
            = node(Tree::SUPPORT_FOOT, footTop, radius, footEnd, radius, -up, 1.0f, footShape);
        link(touch, head);
        link(head, joint);
        link(joint, body);
        link(body, foot);
        // The order of these calls fixes the piece indices: touch 0, head 1, joint 2, body 3 and
        // foot 4 for the first support, 5 to 9 for the second. The expected kinds in the tests
        // depend on it.
        keep(m_factory.createSupportTouchPointInstance(top, contact), touch);
        keep(m_factory.createSupportHeadInstance(top, headEnd, head->startRadius, 0.4f), head);
        keep(m_factory.createSupportJointInstance(headEnd, radius), joint);
        keep(m_factory.createSupportBodyInstance(bodyShape, headEnd, footTop, radius), body);
        keep(m_factory.createSupportFootInstance(footShape, footTop, footEnd, radius), foot);
        return body;
    }

    // Joins two bodies one unit below their upper ends. For bodies starting at (-1, 0, 3.5) and
    // (1, 0, 3) the connection ends at z 2.5 and 2, with a length of sqrt(4 + 0.25), about 2.06.
    // Both ends drop by the same amount, so length and direction can be taken from the unshifted
    // start points.
    void connect(const TreePtr &a, const TreePtr &b)
    {
        const float length = (b->startPoint - a->startPoint).length();
        TreePtr c = node(Tree::SUPPORT_CONNECTION, a->startPoint - QVector3D(0, 0, 1), 0.3f,
                         b->startPoint - QVector3D(0, 0, 1), 0.3f,
                         (b->startPoint - a->startPoint).normalized(), length, a->shape);
        // The connection gets bare pointers to the bodies and does not own them; the shared
        // pointers in m_nodes keep the bodies alive while this builder exists.
        c->connectedBodies = {a.data(), b.data()};
        a->connections.append(c);
        b->connections.append(c);
        keep(m_factory.createSupportConnectionInstance(c->shape, c->startPoint, c->endPoint, 0.3f,
                                                       0.3f),
             c);
    }

    // A small support between two points of the model, with the touch pieces at its ends.
    void little(const QVector3D &start, const QVector3D &end)
    {
        const float r = 0.2f;
        // No shape is given, so node falls back to SHAPE_PLUS, which the piece below then takes
        // from l->shape. For (0, 2, 5) to (0, 2, 3) the direction is (0, 0, -1) and the length 2.
        TreePtr l = node(Tree::SUPPORT_LITTLE, start, r, end, r, (end - start).normalized(),
                         (end - start).length());
        TreePtr top = node(Tree::SUPPORT_TOUCH, start, r, start, r, {}, -1.0f);
        TreePtr bottom = node(Tree::SUPPORT_INTERNAL_TOUCH, end, r, end, r, {}, -1.0f);
        link(top, l);
        link(l, bottom);
        keep(m_factory.createSupportTouchPointInstance(start, r), top);
        keep(m_factory.createSupportBodyInstance(l->shape, start, end, r), l);
        keep(m_factory.createSupportTouchPointInstance(end, r), bottom);
    }

    // The base under every foot, as the generation makes it.
    void base(TrelSupportParam::BaseStyle style, float thickness, float radius)
    {
        // The thickness goes into the length field, and the place comes from the points gathered
        // below. This node is already in m_nodes when the loop runs, but its type keeps it out.
        TreePtr b = node(Tree::SUPPORT_BASE, {}, radius, {}, -1.0f, {}, thickness);
        b->baseStyle = style;
        // Feet made after this call would be missed, so the base has to come last. In the joined
        // fixture the points are (-1, 0, 0) and (1, 0, 0).
        for (const TreePtr &n : m_nodes) {
            if (n->type == Tree::SUPPORT_FOOT) {
                n->baseStyle = style;
                b->points.append(n->endPoint);
            }
        }
        keep(m_factory.createSupportBaseInstance(b->points, m_instance->getPosition(), style,
                                                 thickness, radius),
             b);
    }

    TrelSupportList pieces;

private:
    TreePtr node(Tree::SupportDataType type, const QVector3D &start, float startRadius,
                 const QVector3D &end, float endRadius, const QVector3D &direction, float length,
                 TrelSupportParam::SupportShape shape = TrelSupportParam::SHAPE_PLUS)
    {
        auto n = TreePtr::create();
        n->type = type;
        n->startPoint = start;
        n->startRadius = startRadius;
        n->endPoint = end;
        n->endRadius = endRadius;
        n->direction = direction;
        n->length = length;
        n->shape = shape;
        m_nodes.append(n);
        return n;
    }

    // Ties a node to the one below it. A node has one nextNode but a list of preNodes, so several
    // branches may meet in one lower node. Linking the same upper node again would overwrite
    // nextNode but leave the old preNodes entry.
    static void link(const TreePtr &upper, const TreePtr &lower)
    {
        upper->nextNode = lower;
        lower->preNodes.append(upper);
    }

    // Ties a piece to the model, and piece and node to each other. The node's reference is weak,
    // so the entry in pieces keeps the piece alive. The index is read before the append, so the
    // first piece gets 0.
    void keep(const QSharedPointer<TrelSupportInstance> &piece, const TreePtr &n)
    {
        piece->setInstance(m_instance);
        piece->setTreeRelation(n);
        piece->setIndex(int(pieces.size()));
        n->supportInstance = piece;
        pieces.append(piece);
    }

    // A bare pointer: the model has to outlive this builder, which the tests ensure by declaring
    // it first.
    TrelModelInstance *m_instance;
    TrelGeneralSupportFactory1 m_factory;
    QList<TreePtr> m_nodes;
};

enum Fixture { OnTheTray, JoinedOnABase, Little };

// The joined fixture yields fifteen pieces: five for each post, one connection, three for the
// little support and one base. Tops at 5 and 4.5 make the connection slanted, and the two body
// shapes differ, so a mix-up would show.
void fill(Supports &s, Fixture fixture)
{
    switch (fixture) {
    case OnTheTray:
        s.onTheTray({2, 1, 5}, TrelSupportParam::SHAPE_OCTAGON, TrelSupportParam::SHAPE_OCTAGON);
        break;
    case JoinedOnABase: {
        const TreePtr a = s.onTheTray({-1, 0, 5}, TrelSupportParam::SHAPE_OCTAGON,
                                      TrelSupportParam::SHAPE_IN_BASE);
        const TreePtr b = s.onTheTray({1, 0, 4.5f}, TrelSupportParam::SHAPE_PLUS,
                                      TrelSupportParam::SHAPE_IN_BASE);
        s.connect(a, b);
        s.little({0, 2, 5}, {0, 2, 3});
        s.base(TrelSupportParam::BASE_LINEAR, 0.5f, 1.0f);
        break;
    }
    case Little:
        s.little({0, 2, 5}, {1, 2, 3});
        break;
    }
}

// The first cast that fits wins, so a class derived from another one in this list has to be asked
// for before it. Connections and little supports count as body in the expected lists. A null piece
// gives a question mark.
QString kindOf(const TrelSupportInstance *piece)
{
    if (dynamic_cast<const TrelTouchSupportInstance *>(piece))
        return QStringLiteral("touch");
    if (dynamic_cast<const TrelSupportJoint *>(piece))
        return QStringLiteral("joint");
    if (dynamic_cast<const TrelSupportHead *>(piece))
        return QStringLiteral("head");
    if (dynamic_cast<const TrelSupportFoot *>(piece))
        return QStringLiteral("foot");
    if (dynamic_cast<const TrelSupportBody *>(piece))
        return QStringLiteral("body");
    if (dynamic_cast<const TrelSupportBase *>(piece))
        return QStringLiteral("base");
    return QStringLiteral("?");
}

QStringList kindsOf(const TrelSupportList &pieces)
{
    QStringList kinds;
    for (const auto &piece : pieces)
        kinds.append(kindOf(piece.data()));
    return kinds;
}

using SceneTestCompare::near;

// What a project file keeps of a node: kind, ends, radius, shapes, links and, for a base,
// its points. A touch point or joint keeps no lower end of its own.
QString differenceInFile(const ChainNode &a, const ChainNode &b)
{
    const bool hasEnd = a.type != ChainNode::TOUCH && a.type != ChainNode::JOINT
                        && a.type != ChainNode::LOWER_JOINT && a.type != ChainNode::INTERNAL_TOUCH;
    if (a.type != b.type)
        return QStringLiteral("type");
    if (!near(a.startPoint, b.startPoint) || (hasEnd && !near(a.endPoint, b.endPoint)))
        return QStringLiteral("ends");
    // A radius may differ by up to 0.0001 after its way through the file; shapes and links below
    // must match exactly.
    if (qAbs(a.startRadius - b.startRadius) > 1e-4f)
        return QStringLiteral("radius");
    if (a.shape != b.shape || a.baseKind != b.baseKind)
        return QStringLiteral("shape");
    if (a.upper != b.upper || a.next != b.next || a.connections != b.connections
        || a.connectionEnds != b.connectionEnds || a.pieceIndex != b.pieceIndex)
        return QStringLiteral("links");
    // The sizes have to agree first, or the loop could read past the end of the shorter list.
    if (a.points.size() != b.points.size())
        return QStringLiteral("points");
    for (qsizetype k = 0; k < a.points.size(); ++k) {
        if (!near(a.points.at(k), b.points.at(k)))
            return QStringLiteral("points");
    }
    return QString();
}

} // namespace

class tst_SupportProjectBridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TrelDB::registerMetaTypes(); }
    // Runs after each test and each data row, and leaves the process without a bridge even when a
    // test has failed.
    void cleanup() { TrelProjectSupportBridge::install(nullptr); }

    void chainComesBackEqual_data()
    {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<QStringList>("kinds");
        const QStringList support{"touch", "head", "joint", "body", "foot"};
        const QStringList little{"touch", "body", "touch"};
        QTest::newRow("on the tray") << int(OnTheTray) << support;
        QTest::newRow("joined, little, on a base")
            << int(JoinedOnABase)
            << support + support + QStringList{"body"} + little + QStringList{"base"};
        QTest::newRow("little support alone") << int(Little) << little;
    }

    // Plain nodes and back give the same nodes, links and pieces again.
    void chainComesBackEqual()
    {
        QFETCH(int, fixture);
        QFETCH(QStringList, kinds);
        const auto model = boxModel({4, 5, 0});
        Supports original(model.data());
        fill(original, Fixture(fixture));
        // Checks the fixture itself first, so a later mismatch can be put down to the bridge.
        QCOMPARE(kindsOf(original.pieces), kinds);

        TrelSupportProjectBridge bridge;
        const TrelSupportChains chains = bridge.chainsOf(*model, original.pieces);
        QCOMPARE(chains.pieceNodes.size(), original.pieces.size());
        const TrelProjectSupportBridge::Supports built
            = bridge.buildSupports(model, chains.nodes, nullptr);
        QVERIFY(built.pieces && built.group);
        QCOMPARE(kindsOf(*built.pieces), kinds);
        QCOMPARE(int(built.group->getNumChildren()), int(built.pieces->size()));

        // Converts the rebuilt pieces once more, which tests both directions: a link lost in
        // buildSupports would be missing here. The sizes are compared before the loop, as it reads
        // both lists by one index.
        const TrelSupportChains again = bridge.chainsOf(*model, *built.pieces);
        QCOMPARE(again.pieceNodes, chains.pieceNodes);
        QCOMPARE(again.nodes.size(), chains.nodes.size());
        for (qsizetype k = 0; k < chains.nodes.size(); ++k)
            QVERIFY2(again.nodes.at(k) == chains.nodes.at(k), qPrintable(QString::number(k)));
        for (qsizetype k = 0; k < built.pieces->size(); ++k) {
            const auto &piece = built.pieces->at(k);
            QCOMPARE(piece->instance(), model.data());
            QCOMPARE(piece->index(), int(k));
            QCOMPARE(piece->treeRelation()->supportInstance.toStrongRef(), piece);
            QVERIFY(near(piece->getPosition(), original.pieces.at(k)->getPosition()));
        }
    }

    // A save with supports fails until the bridge is installed; after it, reopening the
    // project gives the same chains and pieces.
    void saveAndReopenKeepsTheChain()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto model = boxModel({4, 5, 0});
        Supports original(model.data());
        fill(original, JoinedOnABase);

        TrelDB::TrelSceneWriteInfo info;
        info._sceneName = dir.filePath("case.tprj");
        TrelDB::TrelModelInstanceWithSupports record;
        record._instance = model;
        record._name = QStringLiteral("/cases/box.stl");
        record._supportInstanceList = QSharedPointer<TrelSupportList>::create(original.pieces);
        info._instanceList = {record};

        TrelSceneExporter exporter;
        // With a bridge left over from an earlier test this write would succeed and the check
        // fail. The same info is written again below, so the failed attempt must not hinder the
        // second.
        QVERIFY(!exporter.write(info, "Saving").isWritten());
        TrelSupportProjectBridge::installProcessBridge();
        QVERIFY(TrelProjectSupportBridge::installed());
        const TrelDB::TrelSceneWriteResult written = exporter.write(info, "Saving");
        QVERIFY2(written.isWritten(), qPrintable(written.message));

        TrelSceneImporter importer;
        const TrelSceneImporter::ReadResult read = importer.readScene(info._sceneName);
        QVERIFY2(read.isRead(), qPrintable(read.message));
        QCOMPARE(read.scene._modelItems.size(), 1);
        QCOMPARE(read.scene._modelItems.first()._instanceList.size(), 1);
        const TrelDB::TrelModelInstanceWithSupports &back
            = read.scene._modelItems.first()._instanceList.first();
        QVERIFY(back._supportInstanceList && back._supportContainer);
        QCOMPARE(kindsOf(*back._supportInstanceList), kindsOf(original.pieces));

        TrelSupportProjectBridge bridge;
        const TrelSupportChains was = bridge.chainsOf(*model, original.pieces);
        const TrelSupportChains now = bridge.chainsOf(*back._instance, *back._supportInstanceList);
        QCOMPARE(now.pieceNodes, was.pieceNodes);
        QCOMPARE(now.nodes.size(), was.nodes.size());
        for (qsizetype k = 0; k < was.nodes.size(); ++k) {
            const QString difference = differenceInFile(now.nodes.at(k), was.nodes.at(k));
            QVERIFY2(difference.isEmpty(),
                     qPrintable(QString("node %1: %2").arg(k).arg(difference)));
        }
    }

    // A cancelled rebuild keeps what it built so far and makes no base.
    void cancelStopsAfterTheCurrentNode()
    {
        const auto model = boxModel({0, 0, 0});
        Supports original(model.data());
        fill(original, JoinedOnABase);
        TrelSupportProjectBridge bridge;
        const TrelSupportChains chains = bridge.chainsOf(*model, original.pieces);
        // The flag is set before the call, and still one piece comes out: it takes effect after a
        // node is done, not before. Of the fifteen pieces just the first touch point is built, and
        // the group holds that one child.
        const std::atomic<bool> canceled{true};
        const TrelProjectSupportBridge::Supports built
            = bridge.buildSupports(model, chains.nodes, &canceled);
        QCOMPARE(kindsOf(*built.pieces), QStringList{"touch"});
        QCOMPARE(int(built.group->getNumChildren()), 1);
    }
};

TREL_TEST_GUILESS_MAIN(tst_SupportProjectBridge)
#include "tst_supportprojectbridge.moc"
