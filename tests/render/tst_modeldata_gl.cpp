/*
 * Renders small square meshes into the fixture's framebuffer and reads pixels back, so that a mesh
 * is judged by the colours it leaves and by its buffers-created flag. One GL fixture, one shader
 * program and one visitor serve the whole run, while init() gives each test a new root group that
 * carries the program. A test hangs meshes under that root, calls frame() and samples the image,
 * often changing the mesh and drawing again. A frame needs the fixture's context current and its
 * framebuffer bound, so init() renews both before each test.
 */
#include "../scene/SceneTestMeshes.h"
#include "SceneGLTestSupport.h"
#include "TrelTestMain.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"

#include <QSet>
#include <QThread>

using namespace SceneGL;
using namespace SceneTestMeshes;

namespace {

// Shows which inputs reached the vertex stage: red = picked, green = normal z,
// blue = colour alpha.
const char *meshVertex = R"(
#version 120
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec4 a_color;
attribute vec2 a_picked;
uniform mat4 projection;
uniform mat4 modelView;
varying vec3 v_seen;
void main()
{
    gl_Position = projection * modelView * vec4(a_position, 1.0);
    v_seen = vec3(a_picked.x, a_normal.z, a_color.a);
}
)";
// Passes the three inputs on unchanged, so each colour channel of a pixel can be read back as one
// vertex input.
const char *meshFragment = R"(
#version 120
varying vec3 v_seen;
void main()
{
    gl_FragColor = vec4(v_seen, 1.0);
}
)";

// Picked 0, normal z 1 and alpha 1 give no red with full green and blue; a missing normal or
// colour would darken its own channel.
const QColor drawn(0, 255, 255);
const QColor drawnPicked(255, 255, 255);
// Differs from both drawn colours in green and blue, so a black sample means no square covered
// that pixel.
const QColor background(0, 0, 0);

// Collects buffer names by asking glIsBuffer about 1 to 511, since GL has no call that lists them.
// A name of 512 or more would go unseen, and the answer concerns the share group of the context
// that is current. Tests subtract two such sets to find the buffers one upload made.
QSet<GLuint> liveBuffers(QOpenGLFunctions *f)
{
    QSet<GLuint> ids;
    for (GLuint id = 1; id < 512; ++id) {
        if (f->glIsBuffer(id))
            ids.insert(id);
    }
    return ids;
}

} // namespace

// Drawing a mesh from its lazily uploaded buffers: what is drawn, what is refused, and the
// lifetime of the GL buffers across copies, contexts and threads.
class tst_ModelDataGL : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void drawsWithAndWithoutPickedArray();
    void refusesIncompleteArrays_data();
    void refusesIncompleteArrays();
    void replacedArraysKeepTheUploadedCount();
    void copyKeepsItsPictureWhenSourceUploadsAgain();
    void updateVertexSequenceRewritesPositions();
    void nothingWithoutProgramOrContext();
    void buffersReleasedWithLastHolderEvenOnAWorker();
    void drawsInAnotherShareGroup();

private:
    QImage frame() { return renderFrame(m_gl, m_visitor, *m_root); }

    TrelGLFixture m_gl;
    QSharedPointer<QOpenGLShaderProgram> m_program;
    QSharedPointer<TrelGroup> m_root;
    TrelRenderSceneVistor m_visitor;
};

void tst_ModelDataGL::initTestCase()
{
    QVERIFY2(m_gl.create(40, 40), "no OpenGL 2.1 context");
    // Follows create() because shaders can be compiled and linked only while a context is current.
    m_visitor.initFunctionsProc();
    m_program = programFromSource(meshVertex, meshFragment);
    QVERIFY(m_program);
}

void tst_ModelDataGL::cleanupTestCase()
{
    // The scene and the program go before the fixture, while the context that their GL objects
    // belong to still exists.
    m_root.reset();
    m_program.reset();
    m_gl.destroy();
}

void tst_ModelDataGL::init()
{
    // A test may end with no context current, as nothingWithoutProgramOrContext() does, so the
    // context and the framebuffer are both taken up again here. This also comes before the old
    // root is replaced, so that meshes of the previous test are dropped with a context current.
    QVERIFY(m_gl.makeCurrent());
    QVERIFY(m_gl.fbo()->bind());
    m_root = QSharedPointer<TrelGroup>::create();
    setProgram(*m_root->getOrCreateStateSet(), m_program);
}

void tst_ModelDataGL::drawsWithAndWithoutPickedArray()
{
    auto picked = square(-8, -2, -4, 2, 0);
    // The shader shows the x part of this array as red, so 1 in every entry turns the square from
    // cyan to white.
    std::fill(picked->getPickedFaceArray()->begin(), picked->getPickedFaceArray()->end(),
              QVector2D(1, 0));
    // The last argument leaves out the picked array, which must read as 0 in the shader and not as
    // a refusal to draw.
    auto plain = square(4, -2, 8, 2, 0, false);
    m_root->addChild(picked);
    m_root->addChild(plain);
    const QImage image = frame();
    SCENEGL_COMPARE_COLOUR(pixelAt(image, -6, 0), drawnPicked);
    // Drawn right after a mesh with picks, the plain one must not read that mesh's array.
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 6, 0), drawn);
    // The squares end at x = -4 and begin again at x = 4, so the middle shows that neither spread
    // beyond its corners.
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 0, 0), background);
    QVERIFY(picked->getBuffersCreated());
    QVERIFY(plain->getBuffersCreated());
}

// Each row names one kind of damage, and refusesIncompleteArrays() turns the word into the change.
// A word that the test does not know would leave the square intact, and the background check would
// then fail.
void tst_ModelDataGL::refusesIncompleteArrays_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("no normals") << QStringLiteral("normals");
    QTest::newRow("no colours") << QStringLiteral("colours");
    QTest::newRow("short normals") << QStringLiteral("short normals");
    QTest::newRow("short colours") << QStringLiteral("short colours");
    QTest::newRow("short picked") << QStringLiteral("short picked");
    QTest::newRow("index past the vertices") << QStringLiteral("index");
    QTest::newRow("part of a triangle") << QStringLiteral("partial");
    QTest::newRow("no indices") << QStringLiteral("indices");
    QTest::newRow("no vertices") << QStringLiteral("vertices");
}

void tst_ModelDataGL::refusesIncompleteArrays()
{
    QFETCH(QString, fault);
    auto mesh = square(-5, -5, 5, 5, 0);
    // A null array stands for one that was never set. The short rows keep one entry fewer than the
    // four vertices. Index 4 is the first value past vertices 0 to 3, and the extra 0 leaves a
    // lone corner after the last whole triangle.
    if (fault == QLatin1String("normals"))
        mesh->setNormalArray({});
    else if (fault == QLatin1String("colours"))
        mesh->setColorArray({});
    else if (fault == QLatin1String("short normals"))
        mesh->getNormalArray()->removeLast();
    else if (fault == QLatin1String("short colours"))
        mesh->getColorArray()->resize(3);
    else if (fault == QLatin1String("short picked"))
        mesh->getPickedFaceArray()->removeLast();
    else if (fault == QLatin1String("index"))
        (*mesh->getIndexArray())[4] = 4;
    else if (fault == QLatin1String("partial"))
        *mesh->getIndexArray() << 0u;
    else if (fault == QLatin1String("indices"))
        mesh->setIndiceArray({});
    else if (fault == QLatin1String("vertices"))
        mesh->setVertexArray({});
    m_root->addChild(mesh);
    const QImage image = frame();
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 0, 0), background);
    // The refusal has to come before any upload: a mesh that is not drawn must not claim to have
    // buffers either.
    QVERIFY(!mesh->getBuffersCreated());
}

void tst_ModelDataGL::replacedArraysKeepTheUploadedCount()
{
    auto mesh = square(-5, -5, 5, 5, 0);
    m_root->addChild(mesh);
    const QImage first = frame();
    // Arrays replaced without marking the buffers stale: the GPU copy is drawn as it was,
    // with its own corner count, never the new list's (a longer list would be read past the
    // buffers' end, a shorter one drops triangles).
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 2}));
    // Empty normals would be refused if the arrays were checked again, so an unchanged picture
    // shows that the draw relies on the uploaded buffers alone.
    mesh->setNormalArray(QSharedPointer<QList<QVector3D>>::create());
    QCOMPARE(frame(), first);
    // The two points lie on opposite sides of the square's diagonal from lower left to upper
    // right, so losing either triangle would show.
    SCENEGL_COMPARE_COLOUR(pixelAt(first, 3, -3), drawn);
    SCENEGL_COMPARE_COLOUR(pixelAt(first, -3, 3), drawn);
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(30000, 0u));
    QCOMPARE(frame(), first);
}

void tst_ModelDataGL::copyKeepsItsPictureWhenSourceUploadsAgain()
{
    auto source = square(-8, -8, -2, -2, 0);
    m_root->addChild(source);
    frame();
    auto copy = QSharedPointer<TrelModelData>::create(*source);
    // The copy takes part in the source's buffers at once, without a draw of its own.
    QVERIFY(copy->getBuffersCreated());

    QMatrix4x4 move;
    move.translate(10, 10, 0);
    // Moves the square from -8..-2 to 2..8 on both axes and makes the source's buffers stale, so
    // that its next draw uploads again.
    source->changeMatrix(move);
    m_root->addChild(copy);
    frame(); // the source uploads its moved square

    // With the source gone, only the copy can colour a pixel. Had the source written into the
    // shared buffers, the copy would now appear at (5, 5) and not at (-5, -5).
    m_root->removeChild(source);
    const QImage image = frame();
    SCENEGL_COMPARE_COLOUR(pixelAt(image, -5, -5), drawn);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 5, 5), background);
}

void tst_ModelDataGL::updateVertexSequenceRewritesPositions()
{
    auto mesh = square(-8, -2, -4, 2, 0);
    m_root->addChild(mesh);
    frame();
    // Changes the array in place, from x -8..-4 to 4..8. The GPU still holds the old positions
    // until updateVertexSequence() is called.
    for (QVector3D &v : *mesh->getVertexArray())
        v += QVector3D(12, 0, 0);
    mesh->updateVertexSequence();
    // The flag stays set because the positions were rewritten in the existing buffers, not put off
    // to the next draw.
    QVERIFY(mesh->getBuffersCreated());
    QImage image = frame();
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 6, 0), drawn);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, -6, 0), background);

    // Buffers still shared with a copy are not written; the mesh uploads its own instead.
    TrelModelData copy(*mesh);
    mesh->updateVertexSequence();
    QVERIFY(!mesh->getBuffersCreated());
}

void tst_ModelDataGL::nothingWithoutProgramOrContext()
{
    auto mesh = square(-5, -5, 5, 5, 0);
    // A context is current here, so the missing program is the one reason left for drawing
    // nothing.
    TrelRenderInfo noProgram;
    mesh->draw(noProgram);
    QVERIFY(!mesh->getBuffersCreated());

    TrelRenderInfo info;
    info.setProgram(m_program.data());
    // The reverse case: the program is given but no context is current, so neither a draw nor a
    // vertex update may reach GL. The test ends in this state and init() recovers from it.
    m_gl.context()->doneCurrent();
    mesh->draw(info);
    mesh->updateVertexSequence();
    QVERIFY(!mesh->getBuffersCreated());
}

void tst_ModelDataGL::buffersReleasedWithLastHolderEvenOnAWorker()
{
    QOpenGLFunctions *f = m_gl.context()->functions();
    // Taken before the mesh uploads, so that the difference afterwards holds just the buffers of
    // this mesh.
    const QSet<GLuint> before = liveBuffers(f);
    auto mesh = square(-5, -5, 5, 5, 0);
    m_root->addChild(mesh);
    frame();
    const QSet<GLuint> created = liveBuffers(f) - before;
    QCOMPARE(created.size(), 4);

    auto copy = QSharedPointer<TrelModelData>::create(*mesh);
    m_root->removeChild(mesh);
    // Both the root's reference and this one must go, or the copy would not be the last holder
    // when the worker drops it.
    mesh.reset();
    QCOMPARE(liveBuffers(f) & created, created); // the copy still holds them

    // The last holder goes on a thread without a context: no GL there, and the buffers
    // are released when the view's context is next made current.
    m_gl.context()->doneCurrent();
    // Starts as true so that the check below fails if the worker's code never runs.
    bool workerHadContext = true;
    // The lambda works on this function's variables by reference, so the test must wait for the
    // thread before it leaves or reads them.
    QThread *worker = QThread::create([&copy, &workerHadContext] {
        workerHadContext = QOpenGLContext::currentContext() != nullptr;
        copy.reset();
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    QVERIFY(!workerHadContext);
    QVERIFY(!copy);

    QVERIFY(m_gl.makeCurrent());
    // None of the names may still be a buffer once the context is current again; a release that
    // was lost on the worker would leave them here.
    QVERIFY((liveBuffers(f) & created).isEmpty());
}

void tst_ModelDataGL::drawsInAnotherShareGroup()
{
    auto mesh = square(-5, -5, 5, 5, 0);
    m_root->addChild(mesh);
    SCENEGL_COMPARE_COLOUR(pixelAt(frame(), 0, 0), drawn);

    TrelGLFixture other;
    QVERIFY(other.create(40, 40));
    // Buffer names are valid only within one share group, so without this the second draw would
    // prove nothing about separate uploads.
    QVERIFY(other.context()->shareGroup() != m_gl.context()->shareGroup());
    TrelRenderSceneVistor otherVisitor;
    otherVisitor.initFunctionsProc();
    auto otherProgram = programFromSource(meshVertex, meshFragment);
    QVERIFY(otherProgram);
    auto otherRoot = QSharedPointer<TrelGroup>::create();
    setProgram(*otherRoot->getOrCreateStateSet(), otherProgram);
    otherRoot->addChild(mesh);
    // The mesh already has buffers from the first group. It must upload again for this context
    // instead of binding names that mean nothing here.
    SCENEGL_COMPARE_COLOUR(pixelAt(renderFrame(other, otherVisitor, *otherRoot), 0, 0), drawn);
    // The second root and program go while their context still exists; the mesh lives on because
    // m_root holds it too.
    otherRoot.reset();
    otherProgram.reset();
    other.destroy();

    QVERIFY(m_gl.makeCurrent());
    QVERIFY(m_gl.fbo()->bind());
    // Back in the first group the mesh must still draw, although the other context and what it
    // held are gone.
    SCENEGL_COMPARE_COLOUR(pixelAt(frame(), 0, 0), drawn);
}

// The test class is declared in this source file, so the moc output has to be included here, after
// the class.
TREL_TEST_GUI_MAIN(tst_ModelDataGL)
#include "tst_modeldata_gl.moc"
