#include "SupportStrategyTestAccess.h"
#include "TrelTestMain.h"
#include "support/TrelSupportTreeData.h"

#include <cmath>

namespace {

using Node = TrelSupportTreeData;
using NodePtr = QSharedPointer<TrelSupportTreeData>;

// Vertical posts from z 20 down to their feet (lower ends at 1.001), by default two 3 mm
// apart; a post of height h starts at h instead.
struct Posts
{
    explicit Posts(const QList<QVector3D> &tops = {{0, 0, 20}, {3, 0, 20}})
    {
        strategy.setModelBounds(TrelBoundingBoxf(-50, -50, 0, 50, 50, 50));
        strategy.setRayProbe(std::make_unique<ScriptedRayProbe>());
        auto scripted = std::make_unique<ScriptedSegmentProbe>();
        segments = scripted.get();
        strategy.setSegmentProbe(std::move(scripted));
        TrelCreateSupportStrategy::TouchPointList list;
        for (const QVector3D &top : tops)
            list.append(touchAt(top + QVector3D(0, 0, 1.8f)));
        strategy.setTouchPoints(list);
        strategy.generateSupportTreeDatas();
        strategy.generateSupportFootTreeData();
        for (const auto &node : strategy.treeDataList())
            if (node->type == Node::SUPPORT_BODY)
                bodies.append(node);
    }

    // (start z, end z, start on the first post) of every strut.
    QList<QVector3D> struts() const
    {
        QList<QVector3D> list;
        for (const auto &node : strategy.treeDataList()) {
            if (node->type == Node::SUPPORT_CONNECTION)
                list.append(QVector3D(node->startPoint.z(), node->endPoint.z(),
                                      node->startPoint.x() == 0 ? 1 : 0));
        }
        return list;
    }

    TestStrategy strategy;
    ScriptedSegmentProbe *segments = nullptr;
    QList<NodePtr> bodies;
};

bool near(const QList<QVector3D> &a, const QList<QVector3D> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if ((a[i] - b[i]).length() > 1e-4f)
            return false;
    return true;
}

QString text(const QList<QVector3D> &list)
{
    QStringList parts;
    for (const QVector3D &v : list)
        parts << QString("(%1 %2 %3)").arg(v.x()).arg(v.y()).arg(v.z());
    return parts.join(' ');
}

} // namespace

class tst_SupportStruts : public QObject
{
    Q_OBJECT
private slots:
    void zigZag();
    void blockedStrutSkipped();
    void strutNode();
    void bodiesThatDoNotClimb();
    void braced_data();
    void braced();
};

void tst_SupportStruts::zigZag()
{
    Posts posts;
    QCOMPARE(posts.bodies.size(), 2);
    posts.strategy.generateSupportConnectionTreeData(posts.bodies[0].data(),
                                                     posts.bodies[1].data());
    // f + 1 -> f + 4, then f + 9 -> f + 12 from the other post; the next would end within
    // 1 mm of a top.
    const QList<QVector3D> expected{{2.001f, 5.001f, 1}, {10.001f, 13.001f, 0}};
    QVERIFY2(near(posts.struts(), expected), qPrintable(text(posts.struts())));
    QCOMPARE(posts.segments->calls.size(), 2);
    QCOMPARE(posts.segments->calls[0].viewWidth, 2.4f);
}

void tst_SupportStruts::blockedStrutSkipped()
{
    Posts posts;
    posts.segments->answer = [](const ScriptedSegmentProbe::Call &call) {
        return call.from.z() < 3; // the first strut meets the model
    };
    posts.strategy.generateSupportConnectionTreeData(posts.bodies[0].data(),
                                                     posts.bodies[1].data());
    // The next starts 1 mm above the blocked one's upper end.
    const QList<QVector3D> expected{{6.001f, 10.001f, 0}, {15.001f, 17.001f, 1}};
    QVERIFY2(near(posts.struts(), expected), qPrintable(text(posts.struts())));
}

void tst_SupportStruts::strutNode()
{
    Posts posts;
    posts.strategy.generateSupportConnectionTreeData(posts.bodies[0].data(),
                                                     posts.bodies[1].data());
    NodePtr strut;
    for (const auto &node : posts.strategy.treeDataList())
        if (node->type == Node::SUPPORT_CONNECTION) {
            strut = node;
            break;
        }
    QVERIFY(strut);
    QCOMPARE(strut->connectedBodies,
             (QList<Node *>{posts.bodies[0].data(), posts.bodies[1].data()}));
    QCOMPARE(strut->startRadius, 1.0f);
    QVERIFY(qFuzzyCompare(strut->length, (strut->endPoint - strut->startPoint).length()));
    QVERIFY(posts.bodies[0]->connections.contains(strut));
    QVERIFY(posts.bodies[1]->connections.contains(strut));
}

void tst_SupportStruts::bodiesThatDoNotClimb()
{
    // A body of zero length has no direction: no strut, and the walk ends.
    Posts posts;
    posts.bodies[1]->direction = QVector3D();
    QVector3D a(0, 0, 2), b(3, 0, 5);
    posts.strategy.generateSupportConnectionTreeData(a, b, posts.bodies[0].data(),
                                                     posts.bodies[1].data(), 3.0f);
    QVERIFY(posts.struts().isEmpty());
    // The collection step on supports of which none is tall makes nothing either.
    TestStrategy empty;
    empty.generateSupportConnectionTreeData();
    QVERIFY(empty.treeDataList().isEmpty());
}

void tst_SupportStruts::braced_data()
{
    QTest::addColumn<QList<QVector3D>>("tops");
    QTest::addColumn<int>("zigZags");

    QTest::newRow("none") << QList<QVector3D>{} << 0;
    QTest::newRow("one tall support") << QList<QVector3D>{{0, 0, 20}} << 0;
    QTest::newRow("three 3 mm apart: three edges")
        << QList<QVector3D>{{0, 0, 20}, {3, 0, 20}, {1.5f, 2.598f, 20}} << 3;
    QTest::newRow("two of them 1.5 x body radius apart: that edge goes")
        << QList<QVector3D>{{0, 0, 20}, {1.5f, 0, 20}, {0.75f, 3, 20}} << 2;
    QTest::newRow("farther than 3 x spacing: none")
        << QList<QVector3D>{{0, 0, 20}, {15, 0, 20}, {7.5f, 13, 20}} << 0;
    // The diagonal of the rhombus is shared by both triangles: one zig-zag from each end.
    QTest::newRow("interior edge: two zig-zags")
        << QList<QVector3D>{{0, 0, 20}, {4, 0, 20}, {2, 3, 20}, {2, -3, 20}} << 6;
    QTest::newRow("a short support is never braced")
        << QList<QVector3D>{{0, 0, 20}, {3, 0, 20}, {1.5f, 2.598f, 6.5f}} << 0;
}

void tst_SupportStruts::braced()
{
    QFETCH(QList<QVector3D>, tops);
    QFETCH(int, zigZags);
    Posts posts(tops);
    posts.strategy.generateSupportConnectionTreeData();
    // Every zig-zag starts 1 mm above a body's lower end.
    int first = 0;
    for (const auto &node : posts.strategy.treeDataList())
        first += node->type == Node::SUPPORT_CONNECTION
                         && std::fabs(node->startPoint.z() - 2.001f) < 1e-4f
                     ? 1
                     : 0;
    QCOMPARE(first, zigZags);
}

TREL_TEST_GUILESS_MAIN(tst_SupportStruts)
#include "tst_supportstruts.moc"
