/*
 * Sends the render visitor through small scenes whose drawables log the GL state and uniform
 * values in force at their own draw, so the tests compare logs more often than pixels. The visitor
 * merges state sets on the way down, applies the differences before a draw and returns to the
 * defaults at the end of a frame. Probes may change GL state after logging, which reveals whether
 * the visitor calls GL again or relies on what it last set. Visitor and log outlive a single
 * frame: frame() empties the log, and init() resets the visitor's switches and supplies a new
 * root. Entries in the log follow the order of traversal.
 */
#include "../scene/SceneTestMeshes.h"
#include "SceneGLTestSupport.h"
#include "TrelTestMain.h"

#include "render/TrelBuildArea.h"
#include "render/TrelRenderSceneVistor.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelSupportPieceQuery.h"
#include "scenegraph/TrelDrawable.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"
#include "scenegraph/TrelStateAttributes.h"

#include <QMap>

#include <functional>

using namespace SceneGL;

// Stand-ins for the support pieces and gum lines of later libraries, wired as their
// accept is documented: the chain of bases down to TrelTransform.
class TrelSupportInstance : public TrelPositionAttitudeTransfrom, public TrelSupportPieceQuery
{
public:
    explicit TrelSupportInstance(int kind)
        : m_kind(kind)
    {}
    void accept(TrelNodeVistor &visitor) override
    {
        visitor.visit<TrelSupportInstance, TrelTransform>(*this);
    }
    // Keeps the value so that a test can tell whether the visitor reached the piece.
    void setColorAlpha(float alpha) override { m_alpha = alpha; }
    int getSupportDataType() const override { return m_kind; }
    float alpha() const { return m_alpha; }

private:
    int m_kind;
    // No fade uses a negative alpha, so -1 means that setColorAlpha() was never called.
    float m_alpha = -1.0f;
};

class TrelTouchSupportInstance : public TrelSupportInstance
{
public:
    TrelTouchSupportInstance()
        : TrelSupportInstance(TrelSupportPieceQuery::TOUCH_POINT)
    {}
    void accept(TrelNodeVistor &visitor) override
    {
        // Names TrelSupportInstance between itself and TrelTransform, so a visitor that does not
        // know touch pieces can still treat this one as a support.
        visitor.visit<TrelTouchSupportInstance, TrelSupportInstance, TrelTransform>(*this);
    }
};

class TrelGumLineInstance : public TrelTransform
{
public:
    void accept(TrelNodeVistor &visitor) override
    {
        visitor.visit<TrelGumLineInstance, TrelTransform>(*this);
    }
    // Shifts by 7 along z and uses no stored position, which makes the shift easy to find in a
    // logged matrix.
    void computeLocalToWorldMatrix(QMatrix4x4 &matrix) const override { matrix.translate(0, 0, 7); }
};

namespace {

// Everything a probe drawable saw when the pass drew it.
struct Seen
{
    // Values by uniform name. Integers and booleans are stored as floats too, so one type serves
    // all; a uniform that the program does not have is absent, not zero.
    QMap<QString, QList<float>> uniforms;
    bool blend = false;
    bool cullFace = false;
    float lineWidth = 0.0f;
    int activeTexture = 0;
};

// A drawable that records the GL state and the program's uniforms at its draw, and may
// then disturb the state behind the pass's back.
class ProbeDrawable : public TrelDrawable
{
public:
    explicit ProbeDrawable(QList<Seen> *log, std::function<void()> after = {})
        : m_log(log)
        , m_after(std::move(after))
    {}

    // Logs first and runs the disturbance afterwards, so a probe never sees its own change but the
    // next one may. It expects a current context and a program, both of which the visitor must
    // have ensured before calling.
    void draw(TrelRenderInfo &info) override
    {
        QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
        QOpenGLShaderProgram *program = info.getProgram();
        Seen seen;
        seen.blend = f->glIsEnabled(GL_BLEND);
        seen.cullFace = f->glIsEnabled(GL_CULL_FACE);
        f->glGetFloatv(GL_LINE_WIDTH, &seen.lineWidth);
        f->glGetIntegerv(GL_ACTIVE_TEXTURE, &seen.activeTexture);
        // The size is the number of floats that glGetUniformfv will write, so it must agree with
        // the type in the shaders: 3 for a vec3, 16 for a mat4. The flag selects the integer
        // query, which is used here for single values only.
        const struct
        {
            const char *name;
            int size;
            bool integer;
        } uniforms[] = {
            {"probe", 1, false},
            {"material.transparent", 1, false},
            {"labelSupportArea", 1, true},
            {"select", 1, true},
            {"mirror", 1, true},
            {"z", 1, true},
            {"x", 1, false},
            {"y", 1, false},
            {"beyondcolor", 3, false},
            {"beyondWithNoSelectColor", 3, false},
            {"clipcolorplane", 4, false},
            {"proj", 16, false},
            {"view", 16, false},
            {"model", 16, false},
            {"notraymodel", 16, false},
            {"projection", 16, false},
            {"modelView", 16, false},
        };
        for (const auto &u : uniforms) {
            const int location = program->uniformLocation(u.name);
            // GL gives -1 for a name that is unknown or was optimised away, and there is nothing
            // to read then.
            if (location < 0)
                continue;
            QList<float> values(u.size);
            if (u.integer) {
                GLint value = 0;
                f->glGetUniformiv(program->programId(), location, &value);
                values[0] = float(value);
            } else {
                f->glGetUniformfv(program->programId(), location, values.data());
            }
            seen.uniforms.insert(QString::fromLatin1(u.name), values);
        }
        m_log->append(seen);
        if (m_after)
            m_after();
    }

private:
    // Not owned: the list must outlive the drawable.
    QList<Seen> *m_log;
    std::function<void()> m_after;
};

// Counts how often a texture attribute (or its default clone) is applied and on which unit.
class CountingTexture : public TrelStateAttribute
{
public:
    explicit CountingTexture(QList<int> *applies)
        : m_applies(applies)
    {}
    // The visitor gets its default for a texture from here. The clone writes to the static list,
    // so applying the default can be told from applying the attribute itself. The caller receives
    // a newly allocated object.
    TrelStateAttribute *cloneType() const override
    {
        return new CountingTexture(&m_defaultApplies);
    }
    Type getType() const override { return TEXTURE; }
    void apply(TrelState &) const override
    {
        GLint unit = 0;
        QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        // Turns the GL constant into a unit number, so GL_TEXTURE2 is logged as 2.
        m_applies->append(unit - GL_TEXTURE0);
    }
    // Shared by all clones because the test never holds one itself; init() empties it between
    // tests.
    static QList<int> m_defaultApplies;

private:
    QList<int> *m_applies;
};
QList<int> CountingTexture::m_defaultApplies;

// Keeps every probed uniform active, so that its value can be read back.
const char *probeVertex = R"(
#version 120
attribute vec3 a_position;
uniform mat4 proj;
uniform mat4 view;
uniform mat4 model;
uniform mat4 notraymodel;
uniform mat4 projection;
uniform mat4 modelView;
varying float v_matrices;
void main()
{
    vec4 p = vec4(a_position, 1.0);
    gl_Position = projection * modelView * p;
    v_matrices = (proj * view * model * notraymodel * p).x;
}
)";
// Every uniform takes part in the sum, since a linker may drop an unused one and its location
// would then be -1. The colour has no meaning of its own.
const char *probeFragment = R"(
#version 120
struct Material { float transparent; };
uniform Material material;
uniform float probe;
uniform bool labelSupportArea;
uniform bool select;
uniform bool mirror;
uniform int z;
uniform float x;
uniform float y;
uniform vec3 beyondcolor;
uniform vec3 beyondWithNoSelectColor;
uniform vec4 clipcolorplane;
varying float v_matrices;
void main()
{
    float sum = probe + material.transparent + float(labelSupportArea) + float(select)
                + float(mirror) + float(z) + x + y + beyondcolor.r + beyondcolor.g + beyondcolor.b
                + beyondWithNoSelectColor.r + beyondWithNoSelectColor.g + beyondWithNoSelectColor.b
                + dot(clipcolorplane, vec4(1.0)) + v_matrices;
    gl_FragColor = vec4(fract(sum), 0.0, 0.0, 1.0);
}
)";

// Copies the 16 values in Qt's column order, which is also how GL returns a mat4, so the two lists
// can be compared directly.
QList<float> matrixValues(const QMatrix4x4 &m)
{
    return QList<float>(m.constData(), m.constData() + 16);
}

} // namespace

class tst_RenderSceneVistor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void modePushRule_data();
    void modePushRule();
    void uniformPushRule_data();
    void uniformPushRule();
    void modesSwitchOnlyOnChange();
    void attributeDefaultsApplyOutsideTheirSubtree();
    void textureAttributesApplyOnlyOnChange();
    void fixedUniformsOfAModel();
    void fixedUniformsWithoutModelOrCamera();
    void mirrorUniform_data();
    void mirrorUniform();
    void withoutProgramNothingIsDrawn();
    void withoutContextNothingReachesGL();
    void supportPiecesFadeTouchPointsStayOpaque();
    void whiteLineHidesSupportsOnly();
    void gumLineMovesModelViewOnly();
    void clearAllStateSetRestoresDefaults();

private:
    // The probes log into m_seen, in the order in which the visitor draws them.
    QSharedPointer<ProbeDrawable> probe(std::function<void()> after = {})
    {
        return QSharedPointer<ProbeDrawable>::create(&m_seen, std::move(after));
    }
    QImage frame(const QMatrix4x4 &view = QMatrix4x4())
    {
        // Emptied first, so the log describes one frame even in tests that draw several.
        m_seen.clear();
        return renderFrame(m_gl, m_visitor, *m_root, view);
    }

    TrelGLFixture m_gl;
    QSharedPointer<QOpenGLShaderProgram> m_program;
    QSharedPointer<TrelGroup> m_root;
    // The same visitor serves all tests, as it would serve one frame after another, so anything it
    // failed to clear would show in the next test.
    TrelRenderSceneVistor m_visitor;
    QList<Seen> m_seen;
};

void tst_RenderSceneVistor::initTestCase()
{
    QVERIFY2(m_gl.create(32, 32), "no OpenGL 2.1 context");
    m_visitor.initFunctionsProc();
    m_program = programFromSource(probeVertex, probeFragment);
    QVERIFY(m_program);
}

void tst_RenderSceneVistor::cleanupTestCase()
{
    m_root.reset();
    m_program.reset();
    m_gl.destroy();
}

void tst_RenderSceneVistor::init()
{
    m_root = QSharedPointer<TrelGroup>::create();
    setProgram(*m_root->getOrCreateStateSet(), m_program);
    m_seen.clear();
    CountingTexture::m_defaultApplies.clear();
    // Two tests change these switches, and the visitor outlives them.
    m_visitor.setWhiteLine(false);
    m_visitor.setSupportColorAlpha(1.0f);
}

void tst_RenderSceneVistor::modePushRule_data()
{
    // In the values below 1 means on, 2 is override and 4 is protected, added together: 3 is on
    // with override, 2 is off with override. The 8 is a mark of this test for a parent that does
    // not mention the mode.
    QTest::addColumn<unsigned>("parent");
    QTest::addColumn<unsigned>("child");
    QTest::addColumn<bool>("blend");

    QTest::newRow("override beats a plain off") << 3u << 0u << true;
    // The child's 4 has no on bit, so it is a protected off. The parent's override would win
    // against a plain value but not against this one.
    QTest::newRow("protected off beats override") << 3u << 4u << false;
    QTest::newRow("plain on yields to the child") << 1u << 0u << false;
    QTest::newRow("override off beats a plain on") << 2u << 1u << false;
    QTest::newRow("child alone") << 8u << 1u << true;
}

void tst_RenderSceneVistor::modePushRule()
{
    QFETCH(unsigned, parent);
    QFETCH(unsigned, child);
    QFETCH(bool, blend);

    auto group = QSharedPointer<TrelGroup>::create();
    if (parent != 8u)
        group->getOrCreateStateSet()->setMode(GL_BLEND, parent);
    auto drawable = probe();
    // The child's value sits on the drawable's own state set, one level below the group, so the
    // visitor has to merge the two before this draw.
    drawable->getOrCreateStateSet()->setMode(GL_BLEND, child);
    group->addChild(drawable);
    m_root->addChild(group);
    frame();
    QCOMPARE(m_seen.size(), 1);
    QCOMPARE(m_seen.first().blend, blend);
}

void tst_RenderSceneVistor::uniformPushRule_data()
{
    QTest::addColumn<unsigned>("parentFlags");
    QTest::addColumn<unsigned>("childFlags");
    QTest::addColumn<float>("seen");

    // The group sets 1 and the inner group 2, so the value seen names the winner. Flag 2 is
    // override and 4 is protected, as for the modes.
    QTest::newRow("override from above") << 2u << 1u << 1.0f;
    QTest::newRow("protected below") << 2u << 4u << 2.0f;
    QTest::newRow("plain above") << 1u << 1u << 2.0f;
}

void tst_RenderSceneVistor::uniformPushRule()
{
    QFETCH(unsigned, parentFlags);
    QFETCH(unsigned, childFlags);
    QFETCH(float, seen);

    auto group = QSharedPointer<TrelGroup>::create();
    addUniform(*group->getOrCreateStateSet(), "probe", 1.0f, parentFlags);
    auto inner = QSharedPointer<TrelGroup>::create();
    addUniform(*inner->getOrCreateStateSet(), "probe", 2.0f, childFlags);
    inner->addChild(probe());
    group->addChild(inner);
    // After the subtree the group's own value is in force again.
    group->addChild(probe());
    m_root->addChild(group);
    frame();
    QCOMPARE(m_seen.size(), 2);
    QCOMPARE(m_seen.at(0).uniforms.value(QStringLiteral("probe")).value(0), seen);
    // The probe after the inner group must read 1 in all rows. Where the inner 2 had won, the
    // visitor has to send the 1 again.
    QCOMPARE(m_seen.at(1).uniforms.value(QStringLiteral("probe")).value(0), 1.0f);
}

void tst_RenderSceneVistor::modesSwitchOnlyOnChange()
{
    // The first drawable switches blending off behind the pass's back: the second, which
    // wants it on as well, gets no new glEnable. The third does not mention it and gets
    // it switched off; the fourth wants it again and gets it back.
    auto withBlend = [] {
        // A new set for each drawable, so the visitor cannot spot the equal mode by comparing
        // pointers.
        auto set = QSharedPointer<TrelStateSet>::create();
        set->setMode(GL_BLEND, 1);
        return set;
    };
    auto first = probe([] { QOpenGLContext::currentContext()->functions()->glDisable(GL_BLEND); });
    first->setStateSet(withBlend());
    // Switches blending on behind the visitor's back. Without this it would already be off from
    // the first probe, and the third could not show that the visitor itself disabled it.
    auto second = probe([] { QOpenGLContext::currentContext()->functions()->glEnable(GL_BLEND); });
    second->setStateSet(withBlend());
    auto third = probe();
    auto fourth = probe();
    fourth->setStateSet(withBlend());
    m_root->addChild(first);
    m_root->addChild(second);
    m_root->addChild(third);
    m_root->addChild(fourth);
    frame();
    QCOMPARE(m_seen.size(), 4);
    QCOMPARE(m_seen.at(0).blend, true);
    // Off although the set asks for on: the visitor compared with the value it last applied, not
    // with GL. Code that changes GL state inside a draw must therefore put it back.
    QCOMPARE(m_seen.at(1).blend, false);
    QCOMPARE(m_seen.at(2).blend, false);
    QCOMPARE(m_seen.at(3).blend, true);
}

void tst_RenderSceneVistor::attributeDefaultsApplyOutsideTheirSubtree()
{
    // Before the kind is first in force nothing resets it; after that every drawable
    // outside the subtree gets its default.
    auto before = probe();
    auto inside = probe();
    inside->getOrCreateStateSet()->setAttribute(QSharedPointer<LineWidth>::create(5.0f));
    auto after = probe();
    m_root->addChild(before);
    m_root->addChild(inside);
    m_root->addChild(after);
    // Set directly in GL, where the visitor does not know of it. The first probe must still see 3,
    // while the third sees the default of 1 and not this value.
    m_gl.context()->functions()->glLineWidth(3.0f);
    frame();
    QCOMPARE(m_seen.size(), 3);
    QCOMPARE(m_seen.at(0).lineWidth, 3.0f);
    QCOMPARE(m_seen.at(1).lineWidth, 5.0f);
    QCOMPARE(m_seen.at(2).lineWidth, 1.0f);
}

void tst_RenderSceneVistor::textureAttributesApplyOnlyOnChange()
{
    QList<int> applies;
    auto textured = QSharedPointer<TrelGroup>::create();
    textured->getOrCreateStateSet()->setTextureAttribute(
        2, QSharedPointer<CountingTexture>::create(&applies));
    // The first draw moves the active unit behind the pass's back: the second draw, with the
    // same texture in force, must neither apply it again nor switch the unit back.
    textured->addChild(
        probe([] { QOpenGLContext::currentContext()->functions()->glActiveTexture(GL_TEXTURE5); }));
    textured->addChild(probe());
    m_root->addChild(textured);
    m_root->addChild(probe());
    frame();
    // One entry for two draws, and the entry is 2, so the unit was made active before the texture
    // was applied.
    QCOMPARE(applies, QList<int>{2});
    QCOMPARE(m_seen.size(), 3);
    QCOMPARE(m_seen.at(1).activeTexture, int(GL_TEXTURE5));
    // Outside the group the kind's default is applied, once.
    QCOMPARE(CountingTexture::m_defaultApplies.size(), 1);
    // The context is shared with later tests, so the active unit is put back to the first.
    m_gl.context()->functions()->glActiveTexture(GL_TEXTURE0);
}

void tst_RenderSceneVistor::fixedUniformsOfAModel()
{
    // The expected uniforms follow from these numbers: z is the full 150, while x and y are half
    // of 120 and 70, so 60 and 35.
    TrelBuildArea::set(120, 70, 150);
    auto model = QSharedPointer<TrelModelInstance>::create();
    model->setPosition(QVector3D(3, 4, 5));
    model->setSelectFlag(true);
    model->setClipColorPlane(QVector4D(0, 0, 1, 2));
    auto drawable = probe();
    // A state-set uniform of a fixed name is overwritten by the fixed value.
    addUniform(*drawable->getOrCreateStateSet(), "select", false);
    model->addChild(drawable);
    auto group = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    // Gives the model a parent that moves too, so the two matrix uniforms must differ: "model"
    // gets x = 10 + 3 = 13 and "notraymodel" keeps the model's own 3.
    group->setPosition(QVector3D(10, 0, 0));
    group->addChild(model);
    m_root->addChild(group);
    // Drawn after the model, outside it: sees the model's flags and matrix still.
    m_root->addChild(probe());

    QMatrix4x4 view;
    view.translate(0, 0, -50);
    frame(view);
    QCOMPARE(m_seen.size(), 2);
    const Seen &seen = m_seen.first();
    QMatrix4x4 local;
    local.translate(3, 4, 5);
    QMatrix4x4 projection;
    projection.ortho(-10, 10, -10, 10, -200, 200);
    // Just the model's own transform, without the group above it.
    QCOMPARE(seen.uniforms.value(QStringLiteral("notraymodel")), matrixValues(local));
    QCOMPARE(seen.uniforms.value(QStringLiteral("model")),
             matrixValues(QMatrix4x4(1, 0, 0, 13, 0, 1, 0, 4, 0, 0, 1, 5, 0, 0, 0, 1)));
    // This constructor takes its values row by row, so the last column is the translation. The z
    // part is the view's -50 plus the model's 5.
    QCOMPARE(seen.uniforms.value(QStringLiteral("modelView")),
             matrixValues(QMatrix4x4(1, 0, 0, 13, 0, 1, 0, 4, 0, 0, 1, -45, 0, 0, 0, 1)));
    QCOMPARE(seen.uniforms.value(QStringLiteral("view")), matrixValues(view));
    QCOMPARE(seen.uniforms.value(QStringLiteral("proj")), matrixValues(projection));
    QCOMPARE(seen.uniforms.value(QStringLiteral("projection")), matrixValues(projection));
    QCOMPARE(seen.uniforms.value(QStringLiteral("z")), QList<float>{150});
    QCOMPARE(seen.uniforms.value(QStringLiteral("x")), QList<float>{60});
    QCOMPARE(seen.uniforms.value(QStringLiteral("y")), QList<float>{35});
    QCOMPARE(seen.uniforms.value(QStringLiteral("select")), QList<float>{1});
    QCOMPARE(seen.uniforms.value(QStringLiteral("clipcolorplane")), (QList<float>{0, 0, 1, 2}));
    QCOMPARE(seen.uniforms.value(QStringLiteral("beyondcolor")),
             (QList<float>{1.0f, 62.0f / 255.0f, 20.0f / 255.0f}));
    QCOMPARE(seen.uniforms.value(QStringLiteral("beyondWithNoSelectColor")),
             (QList<float>{1.0f, 128.0f / 255.0f, 96.0f / 255.0f}));

    const Seen &outside = m_seen.at(1);
    // The model's flags and its own matrix are left as they were when the traversal leaves the
    // model, while "model" and "modelView" follow the node being drawn and are back to identity
    // and plain view.
    QCOMPARE(outside.uniforms.value(QStringLiteral("select")), QList<float>{1});
    QCOMPARE(outside.uniforms.value(QStringLiteral("notraymodel")), matrixValues(local));
    QCOMPARE(outside.uniforms.value(QStringLiteral("model")), matrixValues(QMatrix4x4()));
    QCOMPARE(outside.uniforms.value(QStringLiteral("modelView")), matrixValues(view));
}

void tst_RenderSceneVistor::fixedUniformsWithoutModelOrCamera()
{
    m_root->addChild(probe());
    m_seen.clear();
    // Does by hand what a frame needs, reset before the traversal and ClearAllStateSet after it,
    // but sets no camera. The matrices must then fall back to identity instead of reading an empty
    // stack.
    m_visitor.reset();
    m_root->accept(m_visitor);
    m_visitor.ClearAllStateSet();
    QCOMPARE(m_seen.size(), 1);
    QCOMPARE(m_seen.first().uniforms.value(QStringLiteral("model")), matrixValues(QMatrix4x4()));
    QCOMPARE(m_seen.first().uniforms.value(QStringLiteral("modelView")),
             matrixValues(QMatrix4x4()));
    QCOMPARE(m_seen.first().uniforms.value(QStringLiteral("mirror")), QList<float>{0});
}

void tst_RenderSceneVistor::mirrorUniform_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<float>("mirror");
    for (int flags = 0; flags < 8; ++flags) {
        // True for an odd number of set bits. Flags 3 has two and gives 0, flags 7 has three and
        // gives 1: two reflections cancel as far as the handedness of the triangles goes.
        const bool odd = flags == 1 || flags == 2 || flags == 4 || flags == 7;
        QTest::addRow("flags %d", flags) << flags << (odd ? 1.0f : 0.0f);
    }
}

void tst_RenderSceneVistor::mirrorUniform()
{
    QFETCH(int, flags);
    QFETCH(float, mirror);
    auto model = QSharedPointer<TrelModelInstance>::create();
    model->setMirrorFlag(flags);
    model->addChild(probe());
    m_root->addChild(model);
    frame();
    QCOMPARE(m_seen.first().uniforms.value(QStringLiteral("mirror")), QList<float>{mirror});
}

void tst_RenderSceneVistor::withoutProgramNothingIsDrawn()
{
    // Stands apart from m_root, whose state set would supply a program.
    auto bare = QSharedPointer<TrelGroup>::create();
    bare->addChild(probe());
    // A real mesh beside the probe, so that the black pixel also rules out drawing with some
    // program left bound.
    bare->addChild(SceneTestMeshes::square(-5, -5, 5, 5, 0));
    const QImage image = renderFrame(m_gl, m_visitor, *bare);
    QVERIFY(m_seen.isEmpty());
    QCOMPARE(pixelAt(image, 0, 0), QColor(0, 0, 0));
    QVERIFY(!m_visitor.getShaderProgram());
}

void tst_RenderSceneVistor::withoutContextNothingReachesGL()
{
    auto mesh = SceneTestMeshes::square(-5, -5, 5, 5, 0);
    // Face culling is off by default, so finding it on afterwards would mean that the visitor had
    // called GL.
    m_root->getStateSet()->setMode(GL_CULL_FACE, 1);
    m_root->addChild(probe());
    m_root->addChild(mesh);
    // Released after the scene is built, so just the traversal runs without a context. It still
    // has to keep its own stacks in balance, which the last check looks at.
    m_gl.context()->doneCurrent();
    m_visitor.reset();
    m_root->accept(m_visitor);
    m_visitor.ClearAllStateSet();
    // GL state can be read only with the context back, and the framebuffer is bound again for the
    // tests that follow.
    QVERIFY(m_gl.makeCurrent());
    QVERIFY(m_gl.fbo()->bind());
    QVERIFY(m_seen.isEmpty());
    QVERIFY(!mesh->getBuffersCreated());
    QVERIFY(!m_gl.context()->functions()->glIsEnabled(GL_CULL_FACE));
    QVERIFY(m_visitor.getStateSetStack().isEmpty());
}

void tst_RenderSceneVistor::supportPiecesFadeTouchPointsStayOpaque()
{
    m_visitor.setSupportColorAlpha(0.3f);
    // An OVERRIDE from above does not reach the pieces' PROTECTED transparency.
    addUniform(*m_root->getStateSet(), "material.transparent", 0.5f, TrelStateAttribute::OVERRIDE);
    // Set for the whole scene, to show that the pieces get their own false while the model keeps
    // the true.
    addUniform(*m_root->getStateSet(), "labelSupportArea", true);

    auto touch = QSharedPointer<TrelTouchSupportInstance>::create();
    touch->getOrCreateStateSet();
    touch->setPosition(QVector3D(1, 2, 3));
    touch->addChild(probe());
    // A kind other than the two touch point kinds, which makes it fade like the piece without
    // support data.
    auto body = QSharedPointer<TrelSupportInstance>::create(4);
    body->getOrCreateStateSet();
    body->addChild(probe());
    auto internalTouch
        = QSharedPointer<TrelSupportInstance>::create(TrelSupportPieceQuery::INTERNAL_TOUCH_POINT);
    internalTouch->getOrCreateStateSet();
    internalTouch->addChild(probe());
    auto noData
        = QSharedPointer<TrelSupportInstance>::create(TrelSupportPieceQuery::NO_SUPPORT_DATA);
    noData->getOrCreateStateSet();
    noData->addChild(probe());
    auto model = QSharedPointer<TrelModelInstance>::create();
    model->addChild(probe());
    for (const QSharedPointer<TrelNode> &node :
         QList<QSharedPointer<TrelNode>>{touch, body, internalTouch, noData, model})
        m_root->addChild(node);

    frame();
    // The log follows the list above: touch 0, body 1, internal touch 2, no data 3 and the model
    // 4.
    QCOMPARE(m_seen.size(), 5);
    const QString transparent = QStringLiteral("material.transparent");
    QCOMPARE(m_seen.at(0).uniforms.value(transparent), QList<float>{1.0f});
    QCOMPARE(m_seen.at(1).uniforms.value(transparent), QList<float>{0.3f});
    QCOMPARE(m_seen.at(2).uniforms.value(transparent), QList<float>{1.0f});
    QCOMPARE(m_seen.at(3).uniforms.value(transparent), QList<float>{0.3f});
    // The root's override does reach the model, which has no protected value of its own.
    QCOMPARE(m_seen.at(4).uniforms.value(transparent), QList<float>{0.5f});
    QCOMPARE(m_seen.at(0).uniforms.value(QStringLiteral("labelSupportArea")), QList<float>{0});
    QCOMPARE(m_seen.at(4).uniforms.value(QStringLiteral("labelSupportArea")), QList<float>{1});
    // Touch points are told the alpha as well, although their transparency uniform stays at 1.
    QCOMPARE(touch->alpha(), 0.3f);
    QCOMPARE(body->alpha(), 0.3f);
    QMatrix4x4 local;
    local.translate(1, 2, 3);
    QCOMPARE(m_seen.at(0).uniforms.value(QStringLiteral("notraymodel")), matrixValues(local));
    QCOMPARE(m_seen.at(0).uniforms.value(QStringLiteral("model")), matrixValues(local));

    // Frame after frame the pieces keep one uniform of each name.
    frame();
    // The pieces' state sets live on between frames, so the visitor must replace its uniforms and
    // not append them; two frames of appending would give 4.
    QCOMPARE(touch->getStateSet()->getUniformList().size(), 2);
}

void tst_RenderSceneVistor::whiteLineHidesSupportsOnly()
{
    auto piece = QSharedPointer<TrelTouchSupportInstance>::create();
    piece->getOrCreateStateSet();
    piece->addChild(probe());
    auto model = QSharedPointer<TrelModelInstance>::create();
    model->addChild(probe());
    m_root->addChild(piece);
    m_root->addChild(model);
    m_visitor.setWhiteLine(true);
    frame();
    QCOMPARE(m_seen.size(), 1);
    // The hidden piece is left entirely alone: no alpha was passed to it, and its state set got no
    // uniforms.
    QCOMPARE(piece->alpha(), -1.0f);
    QVERIFY(piece->getStateSet()->getUniformList().isEmpty());
}

void tst_RenderSceneVistor::gumLineMovesModelViewOnly()
{
    auto gumLine = QSharedPointer<TrelGumLineInstance>::create();
    gumLine->addChild(probe());
    m_root->addChild(gumLine);
    frame();
    QCOMPARE(m_seen.size(), 1);
    QMatrix4x4 moved;
    moved.translate(0, 0, 7);
    // The view is identity here, so the shift of 7 from the gum line is all there is in the
    // matrix.
    QCOMPARE(m_seen.first().uniforms.value(QStringLiteral("modelView")), matrixValues(moved));
    // The "model" uniform stays at identity, so a shader that places vertices with it does not see
    // the gum line's shift.
    QCOMPARE(m_seen.first().uniforms.value(QStringLiteral("model")), matrixValues(QMatrix4x4()));
}

void tst_RenderSceneVistor::clearAllStateSetRestoresDefaults()
{
    auto drawable = probe();
    drawable->getOrCreateStateSet()->setMode(GL_CULL_FACE, 1);
    drawable->getOrCreateStateSet()->setAttribute(QSharedPointer<LineWidth>::create(4.0f));
    m_root->addChild(drawable);
    frame();
    QOpenGLFunctions *f = m_gl.context()->functions();
    // The frame is over, so GL itself is asked: the mode and the width of 4 set for the drawable
    // must not leak into what is drawn next.
    QVERIFY(!f->glIsEnabled(GL_CULL_FACE));
    GLfloat width = 0;
    f->glGetFloatv(GL_LINE_WIDTH, &width);
    QCOMPARE(width, 1.0f);
    QVERIFY(m_visitor.getStateSetStack().isEmpty());
    // value() gives an empty entry for a mode that is not listed, so this holds whether the
    // visitor drops the entry or only empties its stack.
    QVERIFY(m_visitor.getModeStacks().value(GL_CULL_FACE).values.isEmpty());
}

TREL_TEST_GUI_MAIN(tst_RenderSceneVistor)
#include "tst_renderscenevistor_gl.moc"
