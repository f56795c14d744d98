/*
 * Draws scenes in flat id colours into a picking framebuffer, reads pixels back and asks the
 * visitor which object a colour stands for. A pass begins a target with a clear colour, binds a
 * program, gives the visitor its matrices, sends it through the scene and reads the target; the
 * ids are then looked up in the same visitor that issued them. The fixture and two shader programs
 * are shared by the tests, and init() supplies a new root node. Small node and drawable classes at
 * the top enter the visitors through their accept() methods, and some cover the whole view so that
 * an unwanted draw cannot be missed.
 */
#include "../scene/SceneTestMeshes.h"
#include "SceneGLTestSupport.h"
#include "TrelTestMain.h"

#include "render/TrelBillBoard.h"
#include "render/TrelPickColor.h"
#include "render/TrelPickDrawable.h"
#include "render/TrelPickVistors.h"
#include "render/TrelPickingFramebuffer.h"
#include "render/TrelSceneNode.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelNodeVistor.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"
#include "scenegraph/TrelRenderInfo.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QScopeGuard>

using namespace SceneGL;
using namespace SceneTestMeshes;

// Stand-ins for the classes of later libraries, reaching the visitors as those do.
class TrelSupportInstance : public TrelPositionAttitudeTransfrom
{
public:
    // Names the class itself and then the base it may be handled as, which lets a visitor tell a
    // support piece from a plain transform.
    void accept(TrelNodeVistor &visitor) override
    {
        visitor.visit<TrelSupportInstance, TrelTransform>(*this);
    }
};

// Covers the whole view in whatever program it is handed, so any draw of it shows.
class CoverDrawable : public TrelDrawable
{
public:
    void draw(TrelRenderInfo &info) override { cover(info.getProgram()); }
    // Shared by the ordinary draw() and by the track ball's picking draw. It draws nothing without
    // a program or when the program has no active a_position. The caller must have bound the
    // program, since the attribute calls act on the current GL state.
    static void cover(QOpenGLShaderProgram *program)
    {
        if (!program)
            return;
        // Two triangles from -100 to 100, ten times the -10..10 view, so the quad still fills the
        // view after the small moves used here. GL reads the corners from client memory during
        // glDrawArrays, so they must stay in place until then.
        static const GLfloat corners[]
            = {-100, -100, 0, 100, -100, 0, 100, 100, 0, -100, -100, 0, 100, 100, 0, -100, 100, 0};
        const int location = program->attributeLocation("a_position");
        if (location < 0)
            return;
        program->enableAttributeArray(location);
        program->setAttributeArray(location, corners, 3);
        QOpenGLContext::currentContext()->functions()->glDrawArrays(GL_TRIANGLES, 0, 6);
        // Switched off again so that a later draw does not read these corners through the same
        // attribute.
        program->disableAttributeArray(location);
    }
};

// Inherits the covering draw, so a picking pass that failed to skip support data would flood every
// pixel.
class TrelSupportData : public CoverDrawable
{
public:
    void accept(TrelNodeVistor &visitor) override
    {
        visitor.visit<TrelSupportData, TrelDrawable>(*this);
    }
};

// Has two ways to be drawn: draw() for ordinary passes and drawForPicked() for the track ball
// pass. The counter tells which of the passes reached the second.
class TrelTrackBall : public CoverDrawable, public TrelPickDrawable
{
public:
    void accept(TrelNodeVistor &visitor) override
    {
        visitor.visit<TrelTrackBall, TrelDrawable>(*this);
    }
    void drawForPicked(QOpenGLShaderProgram &program) override
    {
        ++pickDraws;
        // Sets the colour itself, so the pass under test decides only whether this is called.
        // Opaque blue reads back as (0, 0, 255).
        program.setUniformValue("color", QVector4D(0, 0, 1, 1));
        cover(&program);
    }
    // Counts calls rather than pixels, so a call that left no visible trace would still be
    // noticed.
    int pickDraws = 0;
};

namespace {

// 100 pixels span 20 scene units, which makes 5 pixels to a unit.
const int size = 100;
// The usual clear colour of the id passes. It must not equal an id in use, or empty space would be
// taken for a model.
const QColor grey(26, 26, 26);
const QColor white(255, 255, 255);

// Widget pixel (from the top) of scene point (x, y) under the camera of the tests.
QPoint pixel(float x, float y)
{
    // Scene y grows upwards and pixel rows grow downwards, hence the reversed y. Point (-7, 0)
    // gives 3 / 20 * 100 = 15 and 10 / 20 * 100 = 50, so pixel (15, 50).
    return QPoint(int((x + 10.0f) / 20.0f * size), int((10.0f - y) / 20.0f * size));
}

// Must keep the same -10..10 bounds that pixel() assumes, or the samples would miss their squares.
QMatrix4x4 projection()
{
    QMatrix4x4 p;
    p.ortho(-10, 10, -10, 10, -200, 200);
    return p;
}

QSharedPointer<TrelModelInstance> model(const QList<QSharedPointer<TrelModelData>> &meshes)
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    for (const auto &mesh : meshes)
        instance->addChild(mesh);
    return instance;
}

// The covering drawable fills the view, so any pass that draws this piece changes all the samples.
QSharedPointer<TrelSupportInstance> supportPiece()
{
    auto piece = QSharedPointer<TrelSupportInstance>::create();
    piece->addChild(QSharedPointer<TrelSupportData>::create());
    return piece;
}

} // namespace

// The colour-id picking passes into a picking target: which model, billboard or ring is
// under a pixel, and which faces of one model remain between the clip planes.
class tst_Picking : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void modelsByColour();
    void rubberBandColours();
    void twoMeshesOneModel();
    void supportsAreNeverIdDrawn();
    void noProgramNoIds();
    void exactColoursWhateverTheSurface();
    void singleInstanceHonoursClipPlanes();
    void faceVisitorOwnProgram();
    void billboards();
    void trackBallRings();

private:
    // One pass of the model id visitor over m_root, cleared to clear.
    QColor pickModel(TrelPickedRenderSceneVistor &visitor, const QPoint &at,
                     const QColor &clear = grey, QList<QColor> *all = nullptr);

    TrelGLFixture m_gl;
    // Draws with one flat colour at a time, for the model, billboard and ring passes.
    QSharedPointer<QOpenGLShaderProgram> m_picked;
    // Gives the faces of a model different colours, for the pass over a single instance.
    QSharedPointer<QOpenGLShaderProgram> m_face;
    QSharedPointer<TrelSceneNode> m_root;
};

void tst_Picking::initTestCase()
{
    QVERIFY2(m_gl.create(size, size), "no OpenGL 2.1 context");
    m_picked = programFromFiles(QStringLiteral(":/shader/vshaderPicked.glsl"),
                                QStringLiteral(":/shader/fshaderPicked.glsl"));
    m_face = programFromFiles(QStringLiteral(":/shader/vshaderPickFace.glsl"),
                              QStringLiteral(":/shader/fshaderPickFace.glsl"));
    QVERIFY(m_picked && m_face);
}

void tst_Picking::cleanupTestCase()
{
    m_root.reset();
    m_picked.reset();
    m_face.reset();
    m_gl.destroy();
}

// Renews the root but not the context. A test that makes another context current must therefore
// give m_gl back, as exactColoursWhateverTheSurface() does.
void tst_Picking::init()
{
    m_root = QSharedPointer<TrelSceneNode>::create();
}

QColor tst_Picking::pickModel(TrelPickedRenderSceneVistor &visitor, const QPoint &at,
                              const QColor &clear, QList<QColor> *all)
{
    TrelPickingFramebuffer target;
    // An invalid colour marks a target that could not begin, distinct from any colour read from a
    // pixel.
    if (!target.begin(QSize(size, size), clear))
        return QColor();
    // The program is bound here, outside the visitor; the visitor gets its own pointer to it from
    // the test, or none where that is what the test is about.
    m_picked->bind();
    visitor.pushProjectionMatrix(projection());
    visitor.pushModelViewMatrix(QMatrix4x4());
    m_root->accept(visitor);
    // Both reads happen before end(), while the target is still the one in use. readColors()
    // returns each colour found in the area once, not one entry per pixel.
    const QColor colour = target.readPixel(at.x(), at.y());
    if (all)
        *all = target.readColors(QRect(0, 0, size, size));
    target.end();
    return colour;
}

void tst_Picking::modelsByColour()
{
    // The squares are added in the order a, b, c, and the ids follow the traversal, so they get 0,
    // 1 and 2.
    auto a = model({square(-9, -2, -5, 2, 0)});
    auto b = model({square(-2, -2, 2, 2, 0)});
    auto c = model({square(5, -2, 9, 2, 0)});
    // Lifts c from y -2..2 to y 2..6, so that (7, 5) hits it and (7, 0) no longer does.
    c->setPosition(QVector3D(0, 4, 0));
    m_root->addChild(a);
    m_root->addChild(b);
    m_root->addChild(c);

    TrelPickedRenderSceneVistor visitor;
    visitor.setShaderProgram(m_picked.data());
    const QColor atA = pickModel(visitor, pixel(-7, 0));
    QCOMPARE(atA, QColor(0, 0, 0)); // the first id is pure black
    QCOMPARE(visitor.queryPickedInstance(atA), a.data());

    const struct
    {
        QPointF at;
        TrelModelInstance *expected;
    } cases[] = {
        {{-7, 0}, a.data()},      {{0, 1}, b.data()},
        {{7, 5}, c.data()},       {{7, 0}, nullptr}, // c was moved away from here
        {{-9.5f, 9.5f}, nullptr},
    };
    for (const auto &row : cases) {
        // A new visitor for each row starts its ids at 0. The count is therefore 3 whichever pixel
        // is read, since ids belong to what is drawn and not to what is hit.
        TrelPickedRenderSceneVistor pass;
        pass.setShaderProgram(m_picked.data());
        const QColor colour = pickModel(pass, pixel(float(row.at.x()), float(row.at.y())));
        QCOMPARE(pass.queryPickedInstance(colour), row.expected);
        QCOMPARE(pass.getNextId(), 3u);
    }
    // The cleared background decodes to an id that was never issued.
    QVERIFY(!visitor.queryPickedInstance(grey));
    QVERIFY(!visitor.queryPickedInstance(white));

    // Forgets the program, the table of ids and the counter together. Black found model a before
    // the reset and finds nothing after it.
    visitor.reset();
    QVERIFY(!visitor.getShaderProgram());
    QVERIFY(!visitor.queryPickedInstance(QColor(0, 0, 0)));
    QCOMPARE(visitor.getNextId(), 0u);
}

void tst_Picking::rubberBandColours()
{
    auto a = model({square(-9, -2, -5, 2, 0)});
    auto b = model({square(5, -2, 9, 2, 0)});
    m_root->addChild(a);
    m_root->addChild(b);
    TrelPickedRenderSceneVistor visitor;
    visitor.setShaderProgram(m_picked.data());
    QList<QColor> colours;
    // The single pixel does not matter here; what counts is the list of colours over the whole
    // view. White is the clear colour, as in a rubber band selection over an empty background.
    pickModel(visitor, QPoint(0, 0), white, &colours);
    QCOMPARE(colours.size(), 3); // white and two ids
    const QList<TrelModelInstance *> found = visitor.queryPickedInstances(colours);
    QCOMPARE(found.size(), 2);
    QVERIFY(found.contains(a.data()) && found.contains(b.data()));
    // In the order given; a colour twice yields its model twice; unknown ones are skipped.
    const QColor ofB = TrelPickColor::idToColor(1);
    QCOMPARE(visitor.queryPickedInstances({ofB, white, TrelPickColor::idToColor(0), ofB}),
             (QList<TrelModelInstance *>{b.data(), a.data(), b.data()}));
}

void tst_Picking::twoMeshesOneModel()
{
    auto two = model({square(-9, -2, -5, 2, 0), square(5, -2, 9, 2, 0)});
    m_root->addChild(two);
    TrelPickedRenderSceneVistor visitor;
    visitor.setShaderProgram(m_picked.data());
    QList<QColor> colours;
    const QColor left = pickModel(visitor, pixel(-7, 0), grey, &colours);
    // Ids are counted by mesh, not by model: the two squares take 0 and 1, and both lead back to
    // the one instance.
    QCOMPARE(visitor.getNextId(), 2u);
    QCOMPARE(visitor.queryPickedInstance(left), two.data());
    QCOMPARE(visitor.queryPickedInstance(TrelPickColor::idToColor(1)), two.data());
    // Background and two ids. One colour for both meshes would give 2 here.
    QCOMPARE(colours.size(), 3);
    QVERIFY(colours.contains(TrelPickColor::idToColor(0)));
    QVERIFY(colours.contains(TrelPickColor::idToColor(1)));
}

void tst_Picking::supportsAreNeverIdDrawn()
{
    auto a = model({square(-9, -2, -5, 2, 0)});
    // A piece under the model, and a support group of its own beside it.
    a->addChild(supportPiece());
    auto group = QSharedPointer<TrelGroup>::create();
    group->addChild(supportPiece());
    m_root->addChild(a);
    m_root->addChild(group);

    TrelPickedRenderSceneVistor visitor;
    visitor.setShaderProgram(m_picked.data());
    QList<QColor> colours;
    const QColor beside = pickModel(visitor, pixel(5, 5), grey, &colours);
    QVERIFY(!visitor.queryPickedInstance(beside));
    // Only the model's own mesh took an id; neither the piece below it nor the separate group used
    // one up.
    QCOMPARE(visitor.getNextId(), 1u);
    QCOMPARE(visitor.queryPickedInstance(TrelPickColor::idToColor(0)), a.data());
    QCOMPARE(colours.size(), 2); // the model and the background, nothing else

    // The other id passes skip them too.
    TrelRenderInstancePickedVistor single;
    // The chosen model has a support piece among its own children, so skipping the other models is
    // not enough: the piece has to be skipped inside the chosen one.
    single.setRenderedInstance(a.data());
    single.setProgram(m_face.data());
    TrelPickingFramebuffer target;
    QVERIFY(target.begin(QSize(size, size), white));
    m_face->bind();
    single.setProjectionMatrix(projection());
    m_root->accept(single);
    // The model's square ends at x = -5 and y = 2, so at (5, 5) nothing but a support could have
    // changed the white.
    QCOMPARE(target.readPixel(pixel(5, 5).x(), pixel(5, 5).y()), white);
}

void tst_Picking::noProgramNoIds()
{
    // Fills nearly the whole view, so that a draw without a program would show in the colours and
    // the counter.
    m_root->addChild(model({square(-9, -9, 9, 9, 0)}));
    TrelPickedRenderSceneVistor visitor;
    QList<QColor> colours;
    const QColor colour = pickModel(visitor, pixel(0, 0), grey, &colours);
    QCOMPARE(colour, grey);
    // Exactly one colour in the whole view means that not a single pixel was drawn.
    QCOMPARE(colours, QList<QColor>{grey});
    QCOMPARE(visitor.getNextId(), 0u);
    QVERIFY(!visitor.queryPickedInstance(QColor(0, 0, 0)));

    // A program that failed to link counts as none.
    QOpenGLShaderProgram unlinked;
    visitor.setShaderProgram(&unlinked);
    pickModel(visitor, pixel(0, 0));
    QCOMPARE(visitor.getNextId(), 0u);

    TrelRenderInstancePickedVistor single;
    // The cast relies on child 0 being the model added at the top of this test.
    single.setRenderedInstance(static_cast<TrelModelInstance *>(m_root->getChild(0).data()));
    TrelPickingFramebuffer target;
    QVERIFY(target.begin(QSize(size, size), white));
    // Clip planes give the root something to hand over, which takes the traversal through the path
    // that would need a program.
    m_root->setUpClipPlane(QVector4D(0, 0, -1, 5));
    m_root->accept(single); // the root hands its planes to a visitor without a program
    QCOMPARE(target.readPixel(50, 50), white);
}

void tst_Picking::exactColoursWhateverTheSurface()
{
    // A multisampled surface with blending and dithering on, as the view may leave it.
    TrelGLFixture gl;
    // Runs on an early return from a failed check as well, because later tests expect m_gl to be
    // current. Objects declared after the guard are destroyed before it runs, so the program and
    // the models still have their context then.
    const auto restore = qScopeGuard([&] {
        gl.destroy();
        m_gl.makeCurrent();
    });
    QVERIFY(gl.create(size, size, 4));
    auto program = programFromFiles(QStringLiteral(":/shader/vshaderPicked.glsl"),
                                    QStringLiteral(":/shader/fshaderPicked.glsl"));
    QVERIFY(program);
    QOpenGLFunctions *f = gl.context()->functions();
    // These settings would alter written colours: blending mixes ids, and dithering may shift a
    // channel by a step. They are switched on so that begin() has something to turn off and end()
    // something to bring back.
    f->glEnable(GL_BLEND);
    f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    f->glEnable(GL_DITHER);
    f->glEnable(GL_MULTISAMPLE);
    // Differs from the target in origin and size, so drawing into the target with this viewport
    // would be noticed.
    f->glViewport(3, 4, 50, 60);

    // Many thin slanted models: every edge pixel would mix two ids if anything blended.
    auto root = QSharedPointer<TrelGroup>::create();
    QList<QSharedPointer<TrelModelInstance>> models;
    for (int i = 0; i < 12; ++i) {
        // The lower edge is 0.8 units or 4 pixels wide, and the triangle narrows to a point as it
        // rises, so much of it is edge pixels.
        auto m = model({makeMesh({{-9, -9, 0}, {-8.2f, -9, 0}, {9, 9, 0}}, {0, 1, 2})});
        // Steps of 1.3 units place the slivers from -6 to 8.3, with gaps that are smaller than the
        // triangles are long.
        m->setPosition(QVector3D(float(i) * 1.3f - 6.0f, 0, 0));
        models.append(m);
        root->addChild(m);
    }
    TrelPickedRenderSceneVistor visitor;
    visitor.setShaderProgram(program.data());
    TrelPickingFramebuffer target;
    QVERIFY(target.begin(QSize(size, size), grey));
    QVERIFY(!f->glIsEnabled(GL_BLEND));
    QVERIFY(!f->glIsEnabled(GL_DITHER));
    program->bind();
    visitor.pushProjectionMatrix(projection());
    root->accept(visitor);
    const QList<QColor> colours = target.readColors(QRect(0, 0, size, size));
    // The colours have been copied out by now. Ending the target here lets the checks below
    // compare the surface's state with what it was before begin().
    target.end();

    QCOMPARE(visitor.getNextId(), 12u);
    int found = 0;
    for (const QColor &c : colours) {
        if (c == grey)
            continue;
        // A colour that belongs to no model would be a blend of two ids or of an id and the
        // background.
        QVERIFY2(visitor.queryPickedInstance(c), qPrintable(c.name()));
        ++found;
    }
    // The list holds each colour once, so 12 means that every model is seen and no extra colour
    // slipped in.
    QCOMPARE(found, 12);

    // What the target found is back.
    QVERIFY(f->glIsEnabled(GL_BLEND));
    QVERIFY(f->glIsEnabled(GL_DITHER));
    QVERIFY(f->glIsEnabled(GL_MULTISAMPLE));
    // Depth testing was not enabled above, so it must be off again whatever the target used in
    // between.
    QVERIFY(!f->glIsEnabled(GL_DEPTH_TEST));
    GLint viewport[4];
    f->glGetIntegerv(GL_VIEWPORT, viewport);
    // GL returns x, y, width and height, so entry 2 is the width of 50 set above.
    QCOMPARE(viewport[2], 50);
    GLint bound = 0;
    f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    QCOMPARE(GLuint(bound), gl.fbo()->handle());
    // The GL objects are dropped explicitly before the guard at the top destroys their context.
    root.reset();
    models.clear();
    program.reset();
}

void tst_Picking::singleInstanceHonoursClipPlanes()
{
    // A slope rising with x: z = x + 5 over x in [-5, 5].
    auto slope
        = model({makeMesh({{-5, -3, 0}, {5, -3, 10}, {5, 3, 10}, {-5, 3, 0}}, {0, 1, 2, 0, 2, 3})});
    // Lies away from the slope, in the upper right corner, and serves to show that an instance
    // that was not chosen leaves no trace.
    auto other = model({square(6, 6, 9, 9, 0)});
    m_root->addChild(slope);
    m_root->addChild(other);
    m_root->setUpClipPlane(QVector4D(0, 0, -1, 7));   // keeps z <= 7
    m_root->setDownClipPlane(QVector4D(0, 0, 1, -3)); // keeps z >= 3

    // Draws one chosen instance with the clip display on or off and returns what was seen. Each
    // call has a new visitor and target, but the face program stays the same, so plane values left
    // in it by an earlier call could still be found by the next.
    const auto run = [&](TrelModelInstance *chosen, bool clip) -> QImage {
        m_root->setShowClipEnable(clip);
        TrelRenderInstancePickedVistor visitor;
        visitor.setRenderedInstance(chosen);
        visitor.setProgram(m_face.data());
        visitor.setProjectionMatrix(projection());
        TrelPickingFramebuffer target;
        target.begin(QSize(size, size), white);
        m_face->bind();
        m_root->accept(visitor);
        // Reads just the middle row, 100 pixels instead of 10000, and repeats each value down its
        // column. Row 50 is scene y = 0, the row that all later samples ask for; the image says
        // nothing about other heights.
        QImage image(size, size, QImage::Format_RGB32);
        for (int x = 0; x < size; ++x) {
            const QColor c = target.readPixel(x, size / 2);
            for (int y = 0; y < size; ++y)
                image.setPixelColor(x, y, c);
        }
        return image;
    };
    const auto face
        = [](const QImage &image, float x) { return image.pixelColor(pixel(x, 0)) != white; };

    TrelRenderInstancePickedVistor probe;
    // The cast helper must find the visitor itself, so that code holding the general visitor type
    // can reach this one.
    QCOMPARE(probe.asRenderSceneInstancePickedVistor(), &probe);
    QImage cut = run(slope.data(), true);
    QVERIFY(face(cut, 0.0f));   // z = 5
    QVERIFY(face(cut, -1.5f));  // z = 3.5
    QVERIFY(!face(cut, -3.0f)); // z = 2
    QVERIFY(!face(cut, 3.0f));  // z = 8
    // The faces keep their own colours: two triangles, ids 0 and 1.
    const QColor c = cut.pixelColor(pixel(0, 0));
    // The edge shared by the triangles runs from (-5, -3) to (5, 3) through this very point, so
    // either face may own the pixel.
    QVERIFY(c == QColor(0, 0, 0) || c == QColor(1, 0, 0));

    // With the clip display off the planes of the pass before do not linger.
    QImage whole = run(slope.data(), false);
    // At x = -4 the height is 1 and at x = 4 it is 9. Both lie outside the 3..7 that the planes
    // allow, so they appear only if the planes are really off.
    QVERIFY(face(whole, -4.0f) && face(whole, 4.0f));

    // Only the chosen model is drawn.
    QImage onlyOther = run(other.data(), false);
    // The slope would cover x = 0 if it were drawn along with the chosen model.
    QVERIFY(!face(onlyOther, 0.0f));
}

void tst_Picking::faceVisitorOwnProgram()
{
    auto a = model({square(-9, -2, -5, 2, 0)});
    // Moves the square from x -9..-5 to -8..-4, so that the node's position has a visible effect.
    a->setPosition(QVector3D(1, 0, 0));
    m_root->addChild(a);
    TrelPickingFramebuffer target;
    QVERIFY(target.begin(QSize(size, size), white));
    TrelRenderPickFaceVistor visitor;
    // No program was set by the test and none is bound here: the visitor brings its own.
    QVERIFY(visitor.getProgram());
    visitor.setProjectionMatrix(projection());
    m_root->setShowClipEnable(false);
    m_root->accept(visitor);
    // x = -4.5 is covered only after the move and x = -8.5 only before it, so the two samples
    // prove that the position was applied.
    QVERIFY(target.readPixel(pixel(-4.5f, 0).x(), pixel(-4.5f, 0).y()) != white);
    QCOMPARE(target.readPixel(pixel(-8.5f, 0).x(), pixel(-8.5f, 0).y()), white);
}

void tst_Picking::billboards()
{
    auto move = QSharedPointer<TrelBillBoard>::create();
    auto scale = QSharedPointer<TrelBillBoard>::create();
    auto hidden = QSharedPointer<TrelBillBoard>::create();
    // The three boards are set up alike, so the one later switched off differs in that respect and
    // in its place only.
    for (const auto &b : {move, scale, hidden}) {
        b->setRadius(2);
        b->setHasSelectedInstance(true);
        b->setVisible(true);
    }
    move->setPivotPoint(QVector3D(-5, 0, 0));
    scale->setPivotPoint(QVector3D(5, 0, 0));
    hidden->setPivotPoint(QVector3D(0, 5, 0));
    // Overrides the board's own visible flag, which stays true.
    hidden->setGloabalVisible(false);
    auto holder = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    holder->addChild(move);
    holder->addChild(scale);
    holder->addChild(hidden);
    m_root->addChild(holder);

    // Runs a whole pass for a single point. The colour is decoded by the visitor that issued it,
    // and the pointer returned stays valid because the test holds the boards.
    const auto pick = [&](const QPointF &at, const QMatrix4x4 &view) {
        TrelPickBillboradVistor visitor;
        visitor.setProgram(m_picked.data());
        visitor.setProjectionMatrix(projection());
        visitor.setViewMatrix(view);
        TrelPickingFramebuffer target;
        target.begin(QSize(size, size), grey);
        m_picked->bind();
        m_root->accept(visitor);
        const QPoint p = pixel(float(at.x()), float(at.y()));
        return visitor.queryPickedBillboard(target.readPixel(p.x(), p.y()));
    };
    // Picked before ever being drawn: the lists are uploaded by the picking draw.
    QVERIFY(move->getVerticesChanged());
    QCOMPARE(pick({-5, 0}, QMatrix4x4()), move.data());
    QVERIFY(!move->getVerticesChanged());
    QCOMPARE(pick({5, 1.5}, QMatrix4x4()), scale.data());
    QVERIFY(!pick({0, 5}, QMatrix4x4()));
    // With radius 2 the boards reach from -7 to -3 and from 3 to 7, so the origin lies between
    // them.
    QVERIFY(!pick({0, 0}, QMatrix4x4()));

    // Seen from an odd angle the quads still face the screen: same place, same size.
    QMatrix4x4 turned;
    turned.rotate(70, 1, 0, 0);
    turned.rotate(30, 0, 0, 1);
    // The pivot goes through the view like any point: (-5, 0, 0) turns to about (-4.33, -0.86) on
    // screen, and the quad is expected to be centred there.
    const QVector3D eyeMove = turned.map(QVector3D(-5, 0, 0));
    QCOMPARE(pick({eyeMove.x(), eyeMove.y()}, turned), move.data());
    // An offset of 1.8 on both axes is about 2.55 from the centre. That is outside a circle of
    // radius 2 but inside a square reaching 2 each way, so it tests the corner of an upright quad.
    QCOMPARE(pick({eyeMove.x() + 1.8, eyeMove.y() - 1.8}, turned), move.data());

    // The board keeps its place and its visible flag, but without a selected instance it is not
    // offered for picking.
    move->setHasSelectedInstance(false);
    QVERIFY(!pick({-5, 0}, QMatrix4x4()));
}

void tst_Picking::trackBallRings()
{
    auto ball = QSharedPointer<TrelTrackBall>::create();
    // Would turn the view another colour if this pass drew ordinary drawables; it is alone in the
    // scene for the first run.
    auto plain = QSharedPointer<CoverDrawable>::create();
    auto holder = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    holder->addChild(plain);
    m_root->addChild(holder);

    const auto run = [&](QOpenGLShaderProgram *program) {
        TrelPickTrackBallVistor visitor;
        visitor.setProgram(program);
        visitor.setProjectionMatrix(projection());
        TrelPickingFramebuffer target;
        target.begin(QSize(size, size), grey);
        // Bound even when the visitor is given no program, so a draw in that case would be
        // possible and the grey result is the visitor's own decision.
        m_picked->bind();
        m_root->accept(visitor);
        return target.readPixel(50, 50);
    };
    QCOMPARE(run(m_picked.data()), grey); // other drawables are not drawn
    holder->addChild(ball);
    QCOMPARE(run(m_picked.data()), QColor(0, 0, 255));
    QCOMPARE(ball->pickDraws, 1);
    QCOMPARE(run(nullptr), grey);
    // Still 1: without a program the ball is not asked to draw at all, which the grey pixel alone
    // could not show.
    QCOMPARE(ball->pickDraws, 1);
}

TREL_TEST_GUI_MAIN(tst_Picking)
#include "tst_picking_gl.moc"
