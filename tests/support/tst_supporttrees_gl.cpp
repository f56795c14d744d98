/*
 * Runs the merge and the segment test against real meshes, drawn with OpenGL, where scripted
 * answers would prove nothing about the probe. One context is created before the first test and
 * destroyed after the last, and the tests release the strategy's GL resources while it still
 * exists.
 */
#include "SupportGenTestMeshes.h"
#include "SupportStrategyTestAccess.h"
#include "TrelGLFixture.h"
#include "TrelTestMain.h"
#include "support/TrelSupportTreeData.h"

using SupportGenTest::instanceOf;

class tst_SupportTreesGL : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void wallPreventsTheMerge_data();
    void wallPreventsTheMerge();
    void segmentTest_data();
    void segmentTest();

private:
    TrelGLFixture m_gl;
};

void tst_SupportTreesGL::initTestCase()
{
    QVERIFY2(m_gl.create(), "no OpenGL: run under xvfb-run");
}

void tst_SupportTreesGL::cleanupTestCase()
{
    m_gl.destroy();
}

void tst_SupportTreesGL::wallPreventsTheMerge_data()
{
    QTest::addColumn<float>("wallX");
    QTest::addColumn<int>("bodies");
    // Two bodies at (0, 0, 10) and (2, 0, 10) lean to (1, 0, 8.27).
    QTest::newRow("a wall between them, up to z 9") << 1.0f << 2;
    QTest::newRow("the wall far away") << 20.0f << 3;
}

void tst_SupportTreesGL::wallPreventsTheMerge()
{
    QFETCH(float, wallX);
    QFETCH(int, bodies);
    auto instance = instanceOf(SupportGenTest::box({wallX - 0.1f, -5, 0}, {wallX + 0.1f, 5, 9}));
    TestStrategy strategy;
    // The strategy gets a plain pointer, so instance is declared first and outlives it.
    strategy.setCurrentModel(instance.data());
    TrelCreateSupportStrategy::TouchPointList points;
    points.append(touchAt({0, 0, 11.8f}));
    points.append(touchAt({2, 0, 11.8f}));
    strategy.setTouchPoints(points);
    strategy.generateSupportTreeDatas();
    strategy.makeTree();
    int count = 0;
    for (const auto &node : strategy.treeDataList())
        count += node->type == TrelSupportTreeData::SUPPORT_BODY ? 1 : 0;
    QCOMPARE(count, bodies);
    strategy.releaseGLResources();
}

void tst_SupportTreesGL::segmentTest_data()
{
    QTest::addColumn<QVector3D>("from");
    QTest::addColumn<QVector3D>("to");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("conflict");

    // Box 0..10 x 0..10 x 5..15.
    QTest::newRow("through the box") << QVector3D(-5, 5, 10) << QVector3D(15, 5, 10) << 1 << true;
    QTest::newRow("beside the box") << QVector3D(-5, -5, 10) << QVector3D(15, -5, 10) << 1 << false;
    QTest::newRow("ending short of it")
        << QVector3D(-5, 5, 10) << QVector3D(-2, 5, 10) << 1 << false;
    QTest::newRow("perspective, through")
        << QVector3D(5, -5, 10) << QVector3D(5, 15, 10) << 0 << true;
    QTest::newRow("along +Y below it") << QVector3D(5, -5, 2) << QVector3D(5, 15, 2) << 1 << false;
}

void tst_SupportTreesGL::segmentTest()
{
    QFETCH(QVector3D, from);
    QFETCH(QVector3D, to);
    QFETCH(int, mode);
    QFETCH(bool, conflict);
    auto instance = instanceOf(SupportGenTest::box({0, 0, 5}, {10, 10, 15}));
    TestStrategy strategy;
    strategy.setCurrentModel(instance.data());
    // Starts as the wrong answer, so the row fails if isConflict does not write its result.
    bool result = !conflict;
    strategy.isConflict(from, to, 2.4f, result, TrelConflictVisitor::OBSERVATION_MODE(mode));
    QCOMPARE(result, conflict);
    // The visitor on the instance's own mesh agrees with the culled probe.
    TrelConflictVisitor visitor;
    visitor.setGlCullFace(false);
    visitor.setViewPort(2.4f);
    visitor.setProjectMode(TrelConflictVisitor::OBSERVATION_MODE(mode));
    // The direction is not normalized, and the length goes in separately; it is what lets the
    // short segment end before the box.
    visitor.setEyesAndDirectionAndLength(from, to - from, (to - from).length(), 0.001f);
    instance->accept(visitor);
    QCOMPARE(visitor.isConflict(), conflict);
    strategy.releaseGLResources();
}

TREL_TEST_GUI_MAIN(tst_SupportTreesGL)
#include "tst_supporttrees_gl.moc"
