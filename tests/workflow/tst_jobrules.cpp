/*
 * Checks three rules of TrelJobRules that need no window: a key with modifiers to an action, a
 * rotation matrix to a quaternion, and a chosen file name to the name written. Each rule has a
 * table of rows and a short test that makes one call per row. The quaternion test takes its
 * expected value from Qt's own conversion, while the other two compare with literals in the table.
 * No state passes between the rows.
 */
#include "TrelTestMain.h"
#include "workflow/TrelJobRules.h"

#include <QtMath>

using TrelJobRules::HotKey;
// QTest::addColumn and QFETCH carry values through QVariant, so HotKey must be declared as a
// metatype, outside any namespace and before its first use in the table.
Q_DECLARE_METATYPE(HotKey)

// The key table, the rotation-to-quaternion rule and the STL target name, without a widget.
class tst_JobRules : public QObject
{
    Q_OBJECT
private slots:
    void keyTable_data();
    void keyTable();
    void quaternion_data();
    void quaternion();
    void stlName_data();
    void stlName();
};

void tst_JobRules::keyTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<HotKey>("action");
    // Qt Test checks each value against the type of its column, so the modifiers are kept as int
    // and the key enums are cast. An uncast enum would not match an int column.
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    const int alt = Qt::AltModifier;
    QTest::newRow("Ctrl+A selects all") << int(Qt::Key_A) << ctrl << HotKey::SelectAll;
    QTest::newRow("Ctrl+Shift+A deselects")
        << int(Qt::Key_A) << (ctrl | shift) << HotKey::DeselectAll;
    // An extra modifier turns this shortcut off instead of being ignored. The tool keys further
    // down are looser: M moves with no modifier, with Shift and with Ctrl.
    QTest::newRow("Ctrl+Alt+A: neither") << int(Qt::Key_A) << (ctrl | alt) << HotKey::None;
    QTest::newRow("A alone: nothing") << int(Qt::Key_A) << 0 << HotKey::None;
    QTest::newRow("Ctrl+L left view") << int(Qt::Key_L) << ctrl << HotKey::LeftView;
    // R has two meanings: Ctrl alone picks the view, while plain R and Ctrl+Alt+R pick the tool.
    // The order of these checks in the rule matters.
    QTest::newRow("Ctrl+R right view, not the rotate tool")
        << int(Qt::Key_R) << ctrl << HotKey::RightView;
    QTest::newRow("Ctrl+T top view") << int(Qt::Key_T) << ctrl << HotKey::TopView;
    QTest::newRow("Ctrl+P home view") << int(Qt::Key_P) << ctrl << HotKey::HomeView;
    QTest::newRow("Ctrl+B front view") << int(Qt::Key_B) << ctrl << HotKey::FrontView;
    QTest::newRow("Ctrl+D copies") << int(Qt::Key_D) << ctrl << HotKey::Copy;
    QTest::newRow("Ctrl+Shift+X mirrors x") << int(Qt::Key_X) << (ctrl | shift) << HotKey::MirrorX;
    QTest::newRow("Ctrl+X: nothing") << int(Qt::Key_X) << ctrl << HotKey::None;
    QTest::newRow("Ctrl+Shift+Y mirrors y") << int(Qt::Key_Y) << (ctrl | shift) << HotKey::MirrorY;
    QTest::newRow("Ctrl+Shift+Z mirrors z") << int(Qt::Key_Z) << (ctrl | shift) << HotKey::MirrorZ;
    QTest::newRow("Ctrl+Shift+S saves as") << int(Qt::Key_S) << (ctrl | shift) << HotKey::SaveAs;
    QTest::newRow("Ctrl+S saves") << int(Qt::Key_S) << ctrl << HotKey::Save;
    QTest::newRow("Shift+S: the size tool") << int(Qt::Key_S) << shift << HotKey::SizeTool;
    QTest::newRow("Ctrl+N new project") << int(Qt::Key_N) << ctrl << HotKey::NewProject;
    QTest::newRow("Ctrl+Q cancels") << int(Qt::Key_Q) << ctrl << HotKey::CancelAll;
    QTest::newRow("Ctrl+O opens") << int(Qt::Key_O) << ctrl << HotKey::Open;
    QTest::newRow("Shift+O: quick print") << int(Qt::Key_O) << shift << HotKey::QuickPrintTool;
    QTest::newRow("Ctrl+Y redoes") << int(Qt::Key_Y) << ctrl << HotKey::Redo;
    QTest::newRow("Ctrl+Z undoes") << int(Qt::Key_Z) << ctrl << HotKey::Undo;
    QTest::newRow("Ctrl+E exports") << int(Qt::Key_E) << ctrl << HotKey::ExportStl;
    QTest::newRow("E: nothing") << int(Qt::Key_E) << 0 << HotKey::None;
    QTest::newRow("Shift+E: nothing") << int(Qt::Key_E) << shift << HotKey::None;
    QTest::newRow("M moves") << int(Qt::Key_M) << 0 << HotKey::MoveTool;
    QTest::newRow("Shift+M moves") << int(Qt::Key_M) << shift << HotKey::MoveTool;
    QTest::newRow("Ctrl+M moves") << int(Qt::Key_M) << ctrl << HotKey::MoveTool;
    QTest::newRow("R rotates") << int(Qt::Key_R) << 0 << HotKey::RotateTool;
    QTest::newRow("Ctrl+Alt+R rotates") << int(Qt::Key_R) << (ctrl | alt) << HotKey::RotateTool;
    QTest::newRow("G supports") << int(Qt::Key_G) << 0 << HotKey::SupportTool;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << HotKey::Delete;
    // Keypad keys arrive with KeypadModifier set, so Delete must not require empty modifiers.
    QTest::newRow("Delete on the keypad")
        << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << HotKey::Delete;
    QTest::newRow("F1: nothing") << int(Qt::Key_F1) << 0 << HotKey::None;
}

void tst_JobRules::keyTable()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(HotKey, action);
    QCOMPARE(TrelJobRules::hotKeyFor(key, Qt::KeyboardModifiers(modifiers)), action);
}

void tst_JobRules::quaternion_data()
{
    QTest::addColumn<QVector3D>("axis");
    QTest::addColumn<float>("angle");
    // The trace of a rotation is 1 + 2 cos(angle): 3 at 0 degrees, about 2.73 at 30 and -1 at 180.
    // At 180 the scalar part is zero, so dividing by it fails and the largest diagonal element
    // must be used.
    QTest::newRow("identity: the trace branch") << QVector3D(0, 0, 1) << 0.0f;
    QTest::newRow("a small turn: the trace branch") << QVector3D(1, 2, 3) << 30.0f;
    QTest::newRow("180 about x: the m00 branch") << QVector3D(1, 0, 0) << 180.0f;
    QTest::newRow("180 about y: the m11 branch") << QVector3D(0, 1, 0) << 180.0f;
    QTest::newRow("180 about z: the m22 branch") << QVector3D(0, 0, 1) << 180.0f;
    // The trace is about -0.97. m00 and m11 tie at about 0.008 and m22 is about -0.98, so either
    // of the first two may be chosen.
    QTest::newRow("170 about a slant: a diagonal branch") << QVector3D(1, 1, 0) << 170.0f;
}

void tst_JobRules::quaternion()
{
    QFETCH(QVector3D, axis);
    QFETCH(float, angle);
    QMatrix4x4 m;
    // rotate() normalizes the axis, so (1, 2, 3) can be passed as it is.
    m.rotate(angle, axis);
    const QQuaternion q = TrelJobRules::rotationToQuaternion(m);
    const QQuaternion expected = QQuaternion::fromRotationMatrix(m.toGenericMatrix<3, 3>());
    // Up to sign: q and -q are the same rotation.
    const float same = std::abs(QQuaternion::dotProduct(q, expected));
    QVERIFY2(
        qAbs(same - 1.0f) < 1e-5f,
        qPrintable(QStringLiteral("%1 %2 %3 %4").arg(q.scalar()).arg(q.x()).arg(q.y()).arg(q.z())));
    // The dot product alone is not enough: a quaternion of length 2 at 60 degrees from the
    // expected one also gives 1.
    QVERIFY(qAbs(q.length() - 1.0f) < 1e-5f);
}

void tst_JobRules::stlName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("without a suffix") << "/tmp/case1"
                                      << "/tmp/case1.stl";
    QTest::newRow("with .stl") << "/tmp/case1.stl"
                               << "/tmp/case1.stl";
    // The suffix is recognized in either case and the user's spelling is kept.
    QTest::newRow("with .STL") << "/tmp/case1.STL"
                               << "/tmp/case1.STL";
    QTest::newRow("another suffix") << "/tmp/case1.obj"
                                    << "/tmp/case1.obj.stl";
    // Only a suffix of the last path part counts; the dot in v1.2 must not be taken for one.
    QTest::newRow("a dot in the folder") << "/tmp/v1.2/arch"
                                         << "/tmp/v1.2/arch.stl";
}

void tst_JobRules::stlName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QCOMPARE(TrelJobRules::stlTargetName(chosen), written);
}

TREL_TEST_GUILESS_MAIN(tst_JobRules)
#include "tst_jobrules.moc"
