/*
 * Gives the scene's nodes their shader programs, drawing modes and colour uniforms. buildStateSets
 * makes the programs first and returns false before it changes a node if one is missing; otherwise
 * it fills the state sets node by node. Small helpers write the shared groups of values, such as
 * blending, lights and hover colours, into the set they are handed. The lasso, brush and rubber
 * band have functions of their own, which take the picking program from the shared private data
 * and so have to run after it is stored there.
 */
#include "render/TrelBillBoard.h"
#include "render/TrelBox.h"
#include "render/TrelDragRect.h"
#include "render/TrelSceneNode.h"
#include "render/TrelShaderStates.h"
#include "render/TrelViewTrayIndicator.h"
#include "scene/TrelColorSetting.h"
#include "scenegraph/Texture2D.h"
#include "scenegraph/TrelHemispheroidIndicator.h"
#include "scenegraph/TrelNormalIndicator.h"
#include "scenegraph/TrelProgram.h"
#include "scenegraph/TrelStateAttributes.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"
#include "view/TrelDragPolygon.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QDebug>
#include <QOpenGLShaderProgram>

namespace {

// Failure comes back as a null pointer, which buildStateSets tests for.
QSharedPointer<QOpenGLShaderProgram> makeProgram(const char *vertex, const char *fragment)
{
    return TrelShaderStates::makeProgram("TrelWorldView", vertex, fragment);
}

using TrelShaderStates::addUniform;

// Scales the channels to 0 to 1 and drops alpha, which the material carries separately as
// "material.transparent". QColor(255, 128, 0) becomes about (1, 0.502, 0).
QVector3D statesRgb(const QColor &c)
{
    return QVector3D(float(c.redF()), float(c.greenF()), float(c.blueF()));
}

using TrelShaderStates::setProgram;

// Mixes by the alpha of what is drawn: a blue of 0.9 at alpha 0.5 over a background of 0.1 gives
// 0.5 * 0.9 + 0.5 * 0.1 = 0.5.
void enableBlend(TrelStateSet &set)
{
    set.setMode(GL_BLEND, TrelStateAttribute::ON);
    set.setAttribute(QSharedPointer<BlendFunc>::create(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), 0);
}

enum class LightSet { Container, ThreeView, DigHole };

// The kinds differ in their ambient and diffuse colours and in the back material, which ThreeView
// does not get. Specular, shininess and the light are the same for the three, so a change there
// shows in the view and in the snapshots alike.
void addLightUniforms(TrelStateSet &set, LightSet kind)
{
    const unsigned ON = TrelStateAttribute::ON, OVERRIDE = TrelStateAttribute::OVERRIDE;
    addUniform(set, "viewPos", QVector3D(0, 0, 1000));
    const QVector3D unselected = statesRgb(TrelColorSetting::UNSELECTED_COLOR);
    const QVector3D selected = statesRgb(TrelColorSetting::SELECTED_COLOR);
    const QVector3D grey(0.2f, 0.2f, 0.2f);
    switch (kind) {
    case LightSet::Container:
        addUniform(set, "material.ambient", unselected);
        addUniform(set, "material.diffuse", unselected);
        break;
    case LightSet::ThreeView:
        // spawnViewImage hangs the scene's own models under this node. OVERRIDE asks for these
        // colours in place of the ones the models bring along.
        addUniform(set, "material.ambient", selected, OVERRIDE);
        addUniform(set, "material.diffuse", selected, OVERRIDE);
        break;
    case LightSet::DigHole:
        addUniform(set, "material.ambient", grey);
        addUniform(set, "material.diffuse", unselected);
        break;
    }
    addUniform(set, "material.specular", grey);
    addUniform(set, "material.shininess", 16.0f);
    addUniform(set, "material.transparent", 1.0f);
    if (kind != LightSet::ThreeView) {
        addUniform(set, "backMaterial.ambient", QVector3D(0.223529f, 0.568627f, 0.737255f),
                   OVERRIDE);
        addUniform(set, "backMaterial.diffuse", QVector3D(0.392157f, 0.392157f, 0.392157f),
                   OVERRIDE);
    }
    addUniform(set, "light.ambient", QVector3D(0.5f, 0.5f, 0.5f), ON);
    addUniform(set, "light.diffuse", QVector3D(1, 1, 1));
    addUniform(set, "light.specular", QVector3D(1, 1, 1));
    addUniform(set, "light.position", QVector3D(1000, 1000, 1000));
}

// Replaces the two main material colours and nothing else; program and lights are not set here and
// have to come from elsewhere.
void addHoverColour(TrelStateSet &set, const QColor &colour)
{
    addUniform(set, "material.ambient", statesRgb(colour), TrelStateAttribute::PROTECTED);
    addUniform(set, "material.diffuse", statesRgb(colour), TrelStateAttribute::PROTECTED);
}

} // namespace

bool TrelWorldView::buildStateSets()
{
    // The nodes and the hover state sets must exist already, as they are used without a test, and
    // an OpenGL context must be current for the shaders to be built.
    TrelWorldViewPrivate &d = *_d;
    const auto basic = makeProgram(":/shader/vshader.glsl", ":/shader/fshader.glsl");
    const auto light = makeProgram(":/shader/vshaderLight.glsl", ":/shader/fshaderLight.glsl");
    const auto texture
        = makeProgram(":/shader/vshaderTexture.glsl", ":/shader/fshaderTexture.glsl");
    const auto picked = makeProgram(":/shader/vshaderPicked.glsl", ":/shader/fshaderPicked.glsl");
    // Stored before the test below, so after a false return either picking program may be null;
    // saveFboImg checks its own for that.
    d._pickProgram = picked;
    d._pickFaceProgram
        = makeProgram(":/shader/vshaderPickFace.glsl", ":/shader/fshaderPickFace.glsl");
    if (!basic || !light || !texture || !picked || !d._pickFaceProgram)
        return false;

    TrelStateSet &root = *d._root->getOrCreateStateSet();
    root.setMode(GL_DEPTH_TEST, TrelStateAttribute::ON);
    root.setMode(GL_MULTISAMPLE, TrelStateAttribute::ON);
    // The bounding box, normal indicator and hemispheroid below get a "color" but no program of
    // their own here.
    setProgram(root, basic);

    TrelStateSet &container = *d._sceneNode->getOrCreateStateSet();
    enableBlend(container);
    // The circle texture is optional; without it the container simply gets no texture attribute.
    if (_texCircle)
        container.setTextureAttribute(0, _texCircle);
    setProgram(container, light);
    addLightUniforms(container, LightSet::Container);

    TrelStateSet &threeView = *d._threeViewNode->getOrCreateStateSet();
    // spawnViewImage visits this node directly rather than through the root, so the modes set on
    // the root have to be repeated here.
    threeView.setMode(GL_DEPTH_TEST, TrelStateAttribute::ON);
    threeView.setMode(GL_MULTISAMPLE, TrelStateAttribute::ON);
    setProgram(threeView, light);
    addLightUniforms(threeView, LightSet::ThreeView);

    // These three read _pickProgram and must stay below the lines that store it.
    initDragRectStateSet();
    initDragPolygonStateSet();
    initLensPolygonStateSet();

    TrelStateSet &box = *d._boundingBox->getOrCreateStateSet();
    box.setAttribute(QSharedPointer<LineWidth>::create(1.5f));
    // Pulls the lines slightly towards the viewer, so they do not flicker where they coincide with
    // a surface. The offset works on polygons drawn as lines, hence the mode that follows.
    box.setAttribute(QSharedPointer<PolygonOffset>::create(-1.0f, -1.0f));
    box.setMode(GL_POLYGON_OFFSET_LINE, TrelStateAttribute::ON);
    addUniform(box, "color", QVector4D(0.61f, 0.82f, 0.98f, 1.0f));

    TrelStateSet &normal = *d._normalIndicator->getOrCreateStateSet();
    normal.setAttribute(QSharedPointer<LineWidth>::create(2.0f));
    addUniform(normal, "color", QVector4D(1.0f, 0.5f, 0.0f, 1.0f));
    addUniform(*d._hemispheroidIndicator->getOrCreateStateSet(), "color",
               QVector4D(1.0f, 0.5f, 0.0f, 1.0f));

    addHoverColour(*d._hoveredInstanceStateSet, TrelColorSetting::SELECTED_COLOR);

    // The casts give the three different node types one common type, which the list needs. The
    // sampler value 0 is the texture unit to read, not a texture's name.
    for (TrelNode *node : {static_cast<TrelNode *>(d._trayIndicator.data()),
                           static_cast<TrelNode *>(d._moveIndicator.data()),
                           static_cast<TrelNode *>(d._scaleIndicator.data())}) {
        TrelStateSet &set = *node->getOrCreateStateSet();
        setProgram(set, texture);
        addUniform(set, "texture", 0);
    }

    addHoverColour(*d._hoveredSupportInstanceStateSet,
                   TrelColorSetting::SUPPORT_MODE_EDIT_HOVERED_COLOR);
    addHoverColour(*d._tempSupportInstanceStateSet,
                   TrelColorSetting::SUPPORT_MODE_EDIT_UNSELECT_COLOR);

    // The hole node stands apart from the container and so gets its own blending, program and
    // lights, with a darker ambient colour.
    TrelStateSet &digHole = *d._digHoleNode->getOrCreateStateSet();
    enableBlend(digHole);
    setProgram(digHole, light);
    addLightUniforms(digHole, LightSet::DigHole);
    return true;
}

void TrelWorldView::initDragPolygonStateSet()
{
    // Borrows the picking program because it fills a shape with one "color" and needs no lights.
    // Alpha 0.5 lets the model show through the lasso.
    TrelStateSet &lasso = *_d->_dragPolygon->getOrCreateStateSet();
    enableBlend(lasso);
    setProgram(lasso, _d->_pickProgram);
    addUniform(lasso, "color", QVector4D(0.2f, 0.71f, 0.3f, 0.5f));
}

void TrelWorldView::initLensPolygonStateSet()
{
    // Set up as the lasso is, but in dark grey, so the brush circle can be told from a green
    // lasso.
    TrelStateSet &brush = *_d->_lensPolygon->getOrCreateStateSet();
    enableBlend(brush);
    setProgram(brush, _d->_pickProgram);
    addUniform(brush, "color", QVector4D(0.2f, 0.2f, 0.2f, 0.5f));
}

void TrelWorldView::initDragRectStateSet()
{
    // The model band and the support band both draw with this see-through blue.
    TrelStateSet &band = *_d->_dragRect->getOrCreateStateSet();
    // Without blending the alpha of 0.5 would have no effect, and the band would hide the models
    // being selected.
    enableBlend(band);
    setProgram(band, _d->_pickProgram);
    addUniform(band, "color", QVector4D(0.2f, 0.71f, 0.9f, 0.5f));
}
