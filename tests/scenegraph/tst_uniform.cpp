/*
 * Checks that a Uniform holds its value under the type it was given, and that applying a
 * TrelProgram hands its shader to the state's target. The uniform tests read the type id back from
 * the stored value. The program tests put a RecordingTarget behind a TrelState, so the effect of
 * apply shows in the target's pointer and call count without any drawing.
 */
#include "TrelTestMain.h"
#include "scenegraph/TrelProgram.h"
#include "scenegraph/TrelState.h"
#include "scenegraph/Uniform.h"

#include <QOpenGLShaderProgram>

namespace {
// The count tells "not called" from "called with the same pointer", which the pointer alone
// cannot.
class RecordingTarget : public TrelShaderProgramTarget
{
public:
    void setShaderProgram(QOpenGLShaderProgram *program) override
    {
        current = program;
        ++calls;
    }
    QOpenGLShaderProgram *current = nullptr;
    int calls = 0;
};
} // namespace

class tst_Uniform : public QObject
{
    Q_OBJECT
private slots:
    void constructorsKeepTheirType_data();
    void constructorsKeepTheirType();
    void setChangesTheType();
    void programWithoutShaderLeavesCurrent();
    void programBecomesCurrentEvenUnbound();
};

void tst_Uniform::constructorsKeepTheirType_data()
{
    QTest::addColumn<QSharedPointer<Uniform>>("uniform");
    QTest::addColumn<int>("typeId");
    // The generic lambda keeps the argument's static type, so 0.5f and 0.5 reach the constructor
    // as float and double and must come back as such.
    auto make = [](auto value) {
        return QSharedPointer<Uniform>::create(QStringLiteral("material.transparent"), value);
    };
    QTest::newRow("float") << make(0.5f) << int(QMetaType::Float);
    QTest::newRow("double") << make(0.5) << int(QMetaType::Double);
    QTest::newRow("int") << make(3) << int(QMetaType::Int);
    QTest::newRow("bool") << make(true) << int(QMetaType::Bool);
    QTest::newRow("vec2") << make(QVector2D(1, 2)) << int(QMetaType::QVector2D);
    QTest::newRow("vec3") << make(QVector3D(1, 2, 3)) << int(QMetaType::QVector3D);
    QTest::newRow("vec4") << make(QVector4D(1, 2, 3, 4)) << int(QMetaType::QVector4D);
    QTest::newRow("mat4") << make(QMatrix4x4()) << int(QMetaType::QMatrix4x4);
}

void tst_Uniform::constructorsKeepTheirType()
{
    QFETCH(QSharedPointer<Uniform>, uniform);
    QFETCH(int, typeId);
    QCOMPARE(uniform->getName(), QStringLiteral("material.transparent"));
    QCOMPARE(uniform->getValue().typeId(), typeId);
}

void tst_Uniform::setChangesTheType()
{
    Uniform uniform(QStringLiteral("alpha"), 1.0f);
    uniform.set(QVector4D(0, 0, 1, 0));
    QCOMPARE(uniform.getValue().typeId(), int(QMetaType::QVector4D));
    QCOMPARE(uniform.getValue().value<QVector4D>(), QVector4D(0, 0, 1, 0));
    // Going from a vector to a bool shows that a uniform is not bound to the type of its first
    // value.
    uniform.set(false);
    QCOMPARE(uniform.getValue().typeId(), int(QMetaType::Bool));
    QCOMPARE(uniform.getName(), QStringLiteral("alpha"));
}

void tst_Uniform::programWithoutShaderLeavesCurrent()
{
    RecordingTarget target;
    QOpenGLShaderProgram previous;
    // Set directly, not through setShaderProgram, so that calls stays 0 and a null written by
    // apply would show.
    target.current = &previous;
    TrelState state(&target);

    TrelProgram program;
    QCOMPARE(int(program.getType()), 37);
    program.apply(state);
    QCOMPARE(target.current, &previous);
    QCOMPARE(target.calls, 0);

    // The caller owns the clone. The cast is unchecked and relies on cloneType returning a
    // TrelProgram.
    std::unique_ptr<TrelStateAttribute> clone(program.cloneType());
    QVERIFY(!static_cast<TrelProgram *>(clone.get())->getShaderProgram());
}

void tst_Uniform::programBecomesCurrentEvenUnbound()
{
    RecordingTarget target;
    TrelState state(&target);
    auto shader = QSharedPointer<QOpenGLShaderProgram>::create();
    TrelProgram program(shader);
    // Not linked and no context: bind fails, the traversal still takes it as current.
    program.apply(state);
    QCOMPARE(target.current, shader.data());
    QCOMPARE(target.calls, 1);

    // This state has no target; the check is that apply returns without using one.
    TrelState detached;
    program.apply(detached);
}

TREL_TEST_GUI_MAIN(tst_Uniform)
#include "tst_uniform.moc"
