/*
 * Covers the parts of the picking visitors that need no OpenGL context: the conversion between ids
 * and colours, a traversal without a shader program, and the matrix stacks.
 */
#include "TrelTestMain.h"

#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportPickVistors.h"

// What the picking visitors do without drawing; the drawing itself is tst_supportpick_gl.
class tst_SupportPick : public QObject
{
    Q_OBJECT
private slots:
    void idColourEncoding_data();
    void idColourEncoding();
    void withoutProgramNothingIsDrawnOrPicked();
    void matrixStacks();
};

void tst_SupportPick::idColourEncoding_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<QColor>("color");
    // Black is a real id, 0, so a background cleared to black would read as the first mesh.
    QTest::newRow("first mesh, black") << 0u << QColor(0, 0, 0);
    QTest::newRow("second mesh") << 1u << QColor(1, 0, 0);
    QTest::newRow("257th mesh") << 256u << QColor(0, 1, 0);
    // Red carries the lowest byte: 0x123456 splits into red 0x56, green 0x34 and blue 0x12.
    QTest::newRow("high byte") << 0x123456u << QColor(0x56, 0x34, 0x12);
    // Three 8-bit channels give 24 bits, so 16777215 is the largest id a colour can hold.
    QTest::newRow("last id") << 0xFFFFFFu << QColor(255, 255, 255);
}

void tst_SupportPick::idColourEncoding()
{
    QFETCH(uint, id);
    QFETCH(QColor, color);
    QCOMPARE(TrelPickSupportsVistor::colorOfId(id), color);
    QCOMPARE(TrelPickSupportsVistor::idOfColor(color), quint32(id));
}

void tst_SupportPick::withoutProgramNothingIsDrawnOrPicked()
{
    TrelGeneralSupportFactory1 factory;
    TrelGroup root;
    auto piece = factory.createSupportTouchPointInstance(QVector3D(), 1.0f);
    auto node = QSharedPointer<TrelSupportTreeData>::create();
    node->type = TrelSupportTreeData::SUPPORT_TOUCH;
    piece->setTreeRelation(node);
    root.addChild(piece);

    TrelPickSupportsVistor pick;
    // Fully opaque, so transparency cannot be the reason that nothing is picked.
    pick.setTransparency(1.0f);
    root.accept(pick);
    QVERIFY(!pick.queryPickedSupport(QColor(0, 0, 0)));
    // A list of colours without any match gives an empty list, with no null entries in it.
    QVERIFY(pick.queryPickedSupports({QColor(0, 0, 0), QColor(1, 0, 0)}).isEmpty());

    TrelRendOneSupportPickVistor one;
    one.setRenderedSupportInstance(piece.data());
    root.accept(one);
    QVERIFY(one.getModelMatrix().isIdentity());
}

void tst_SupportPick::matrixStacks()
{
    TrelPickSupportsVistor pick;
    QVERIFY(pick.getModelViewMatrix().isIdentity());
    QMatrix4x4 view;
    view.translate(1, 2, 3);
    pick.pushModelViewMatrix(view);
    QCOMPARE(pick.getModelViewMatrix(), view);
    pick.popModelViewMatrix();
    // One pop more than there were pushes: an empty stack has to tolerate it and still report the
    // identity.
    pick.popModelViewMatrix();
    QVERIFY(pick.getModelViewMatrix().isIdentity());

    QMatrix4x4 projection;
    projection.ortho(-1, 1, -1, 1, -1, 1);
    pick.pushProjectionMatrix(projection);
    pick.reset();
    // reset leaves the projection.
    QCOMPARE(pick.getProjectionMatrix(), projection);
    QVERIFY(!pick.pProgram());
    pick.popProjectionMatrix();
    QVERIFY(pick.getProjectionMatrix().isIdentity());
}

TREL_TEST_GUILESS_MAIN(tst_SupportPick)
#include "tst_supportpick.moc"
