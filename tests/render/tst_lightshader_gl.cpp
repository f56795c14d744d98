#include "../scene/SceneTestMeshes.h"
#include "SceneGLTestSupport.h"
#include "TrelTestMain.h"

#include "render/TrelBuildArea.h"
#include "scene/TrelColorSetting.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"

using namespace SceneGL;
using namespace SceneTestMeshes;

namespace {

const QColor modelColour = TrelColorSetting::UNSELECTED_COLOR;
const QColor backColour(57, 145, 188);

} // namespace

// The lighting shader pair as the render pass drives it: model colour, the colours beyond
// the build volume and on the tray, picked faces, the colour-clip plane and the two clip
// planes. The light passes the ambient colour through, so pixels show the chosen colour.
class tst_LightShader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void colours_data();
    void colours();
    void clipPlanesDiscard_data();
    void clipPlanesDiscard();
    void overhangLabelling();
    void mirroredSlicePreview_data();
    void mirroredSlicePreview();
    void mirroredModelInTheView_data();
    void mirroredModelInTheView();

private:
    QSharedPointer<TrelModelInstance> addModel(const QSharedPointer<TrelModelData> &mesh);

    TrelGLFixture m_gl;
    QSharedPointer<QOpenGLShaderProgram> m_light;
    QSharedPointer<QOpenGLShaderProgram> m_slice;
    QSharedPointer<TrelGroup> m_root;
    TrelRenderSceneVistor m_visitor;
};

void tst_LightShader::initTestCase()
{
    QVERIFY2(m_gl.create(80, 80), "no OpenGL 2.1 context");
    m_visitor.initFunctionsProc();
    m_light = programFromFiles(QStringLiteral(":/shader/vshaderLight.glsl"),
                               QStringLiteral(":/shader/fshaderLight.glsl"));
    QVERIFY(m_light);
    m_slice = programFromFiles(QStringLiteral(":/shader/vshaderLightSlice.glsl"),
                               QStringLiteral(":/shader/fshaderLightSlice.glsl"));
    QVERIFY(m_slice);
}

void tst_LightShader::cleanupTestCase()
{
    m_root.reset();
    m_light.reset();
    m_slice.reset();
    m_gl.destroy();
}

void tst_LightShader::init()
{
    // Build volume 8 x 8 x 100: x and y beyond +-4 lie outside.
    TrelBuildArea::set(8, 8, 100);
    m_root = QSharedPointer<TrelGroup>::create();
    TrelStateSet &set = *m_root->getOrCreateStateSet();
    setProgram(set, m_light);
    addFlatLight(set);
    addMaterial(set, "material", rgb(modelColour));
    addMaterial(set, "backMaterial", rgb(backColour), TrelStateAttribute::OVERRIDE);
    addUniform(set, "u_clipPlane", QVector4D());
    addUniform(set, "d_clipPlane", QVector4D());
    addUniform(set, "labelSupportArea", false);
}

QSharedPointer<TrelModelInstance>
tst_LightShader::addModel(const QSharedPointer<TrelModelData> &mesh)
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    m_root->addChild(instance);
    return instance;
}

void tst_LightShader::colours_data()
{
    QTest::addColumn<float>("z");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QVector4D>("colourPlane");
    QTest::addColumn<QColor>("centre");
    QTest::addColumn<QColor>("rim");
    QTest::addColumn<QColor>("left");

    const QColor beyond = TrelColorSetting::BEYOND_AREA_NOSELECT_COLOR;
    const QColor beyondSelected = TrelColorSetting::BEYOND_AREA_COLOR;
    // The square spans x and y in [-6, 6]; its rim at |x| > 4 lies beyond the volume.
    QTest::newRow("inside the volume")
        << 5.0f << false << false << QVector4D() << modelColour << beyond << modelColour;
    QTest::newRow("selected beyond")
        << 5.0f << true << false << QVector4D() << modelColour << beyondSelected << modelColour;
    QTest::newRow("above the volume")
        << 150.0f << false << false << QVector4D() << beyond << beyond << beyond;
    QTest::newRow("below the tray")
        << -1.0f << false << false << QVector4D() << beyond << beyond << beyond;
    QTest::newRow("touching the tray")
        << 0.001f << false << false << QVector4D() << green << green << green;
    QTest::newRow("a hair below the tray")
        << -0.000005f << false << false << QVector4D() << green << green << green;
    // Picking marks come last: they turn the ambient red beyond the volume too.
    QTest::newRow("picked face") << 5.0f << false << true << QVector4D() << red << red << red;
    // Ambient turns red where dot((1, 0, 0), P) > 0.5: the right half.
    QTest::newRow("colour-clip plane") << 5.0f << false << false << QVector4D(1, 0, 0, 0.5f)
                                       << modelColour << beyond << modelColour;
}

void tst_LightShader::colours()
{
    QFETCH(float, z);
    QFETCH(bool, selected);
    QFETCH(bool, picked);
    QFETCH(QVector4D, colourPlane);
    QFETCH(QColor, centre);
    QFETCH(QColor, rim);
    QFETCH(QColor, left);

    auto mesh = square(-6, -6, 6, 6, 0);
    if (picked)
        std::fill(mesh->getPickedFaceArray()->begin(), mesh->getPickedFaceArray()->end(),
                  QVector2D(1, 0));
    auto model = addModel(mesh);
    model->setPosition(QVector3D(0, 0, z));
    model->setSelectFlag(selected);
    model->setClipColorPlane(colourPlane);

    const QImage image = renderFrame(m_gl, m_visitor, *m_root);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 0, 0), centre);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 5, 0), rim);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, -3, 0), left);
    if (!colourPlane.isNull())
        SCENEGL_COMPARE_COLOUR(pixelAt(image, 2, 0), red);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 8, 8), black);
}

void tst_LightShader::clipPlanesDiscard_data()
{
    QTest::addColumn<QVector4D>("up");
    QTest::addColumn<QVector4D>("down");
    QTest::addColumn<bool>("shown");

    // The model lies at z = 5.
    QTest::newRow("below the upper plane") << QVector4D(0, 0, -1, 6) << QVector4D() << true;
    QTest::newRow("above the upper plane") << QVector4D(0, 0, -1, 4) << QVector4D() << false;
    QTest::newRow("above the lower plane") << QVector4D() << QVector4D(0, 0, 1, -4) << true;
    QTest::newRow("below the lower plane") << QVector4D() << QVector4D(0, 0, 1, -6) << false;
}

void tst_LightShader::clipPlanesDiscard()
{
    QFETCH(QVector4D, up);
    QFETCH(QVector4D, down);
    QFETCH(bool, shown);

    addUniform(*m_root->getStateSet(), "u_clipPlane", up);
    addUniform(*m_root->getStateSet(), "d_clipPlane", down);
    addModel(square(-2, -2, 2, 2, 0))->setPosition(QVector3D(0, 0, 5));
    const QImage image = renderFrame(m_gl, m_visitor, *m_root);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 0, 0), shown ? modelColour : black);
}

void tst_LightShader::overhangLabelling()
{
    // A face turned straight down, seen from above through its back: marked dark blue
    // while labelling is on; grey models are never marked.
    auto mesh = square(-2, -2, 2, 2, 0);
    mesh->invert();
    addModel(mesh)->setPosition(QVector3D(0, 0, 5));
    SCENEGL_COMPARE_COLOUR(pixelAt(renderFrame(m_gl, m_visitor, *m_root), 0, 0), backColour);

    addUniform(*m_root->getStateSet(), "labelSupportArea", true);
    SCENEGL_COMPARE_COLOUR(pixelAt(renderFrame(m_gl, m_visitor, *m_root), 0, 0), QColor(0, 0, 178));

    addMaterial(*m_root->getStateSet(), "material", QVector3D(0.5f, 0.5f, 0.5f));
    SCENEGL_COMPARE_COLOUR(pixelAt(renderFrame(m_gl, m_visitor, *m_root), 0, 0), backColour);
}

void tst_LightShader::mirroredSlicePreview_data()
{
    QTest::addColumn<int>("mirror");
    QTest::addColumn<bool>("outside");

    // The square faces +z, towards the camera. Mirroring z turns its outside away; x and y
    // only turn its winding on screen, which the "mirror" uniform corrects.
    QTest::newRow("none") << 0 << true;
    QTest::newRow("x") << 1 << true;
    QTest::newRow("y") << 2 << true;
    QTest::newRow("x and y") << 3 << true;
    QTest::newRow("z") << 4 << false;
    QTest::newRow("x and z") << 5 << false;
    QTest::newRow("y and z") << 6 << false;
    QTest::newRow("all three") << 7 << false;
}

void tst_LightShader::mirroredSlicePreview()
{
    QFETCH(int, mirror);
    QFETCH(bool, outside);

    m_root = QSharedPointer<TrelGroup>::create();
    TrelStateSet &set = *m_root->getOrCreateStateSet();
    setProgram(set, m_slice);
    addFlatLight(set);
    addMaterial(set, "frontMaterial", QVector3D(1, 0, 0));
    addMaterial(set, "backMaterial", QVector3D(0, 0, 1));
    addUniform(set, "u_clipPlane", QVector4D());
    auto model = addModel(square(-2, -2, 2, 2, 1));
    model->setMirrorFlag(mirror);

    const QImage image = renderFrame(m_gl, m_visitor, *m_root);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 0, 0), outside ? red : QColor(0, 0, 255));
}

void tst_LightShader::mirroredModelInTheView_data()
{
    mirroredSlicePreview_data();
}

// The view's lighting pass takes the same correction: a model mirrored in x shows its
// outside lit in the model's colour, not in the dark of its inside.
void tst_LightShader::mirroredModelInTheView()
{
    QFETCH(int, mirror);
    QFETCH(bool, outside);

    auto model = addModel(square(-2, -2, 2, 2, 0));
    model->setPosition(QVector3D(0, 0, 5));
    model->setMirrorFlag(mirror);

    const QImage image = renderFrame(m_gl, m_visitor, *m_root);
    SCENEGL_COMPARE_COLOUR(pixelAt(image, 0, 0), outside ? modelColour : backColour);
}

TREL_TEST_GUI_MAIN(tst_LightShader)
#include "tst_lightshader_gl.moc"
