/*
 * Draws parts of the scene in colours that identify them and maps colours read back to nodes. A
 * visitor walks the tree: transforms and placed models update its matrices, and a mesh or gizmo
 * reached below them sends these as uniforms and draws. The whole-scene and billboard passes
 * number what they draw and keep each id with its node for the query; the face-colour and
 * trackball passes keep no ids. Program and matrices must be in place before the walk.
 */
#include "render/TrelPickVistors.h"

#include "render/TrelBillBoard.h"
#include "render/TrelPickColor.h"
#include "render/TrelPickDrawable.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelTransform.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

namespace {

// A program that can take uniforms: set, linked and with a context to send them in.
bool usable(const QOpenGLShaderProgram *program)
{
    // Only linking and the context are checked, not that the program is bound, which
    // setUniformValue needs; binding stays with the caller.
    return program && program->isLinked() && QOpenGLContext::currentContext();
}

void drawMesh(TrelModelData &mesh, QOpenGLShaderProgram *program)
{
    TrelRenderInfo info;
    info.setProgram(program);
    mesh.draw(info);
}

// computeLocalToWorldMatrix folds the node into the matrix it is given, so starting from the
// identity leaves the node's transform alone, without its parents.
QMatrix4x4 ownMatrix(const TrelTransform &node)
{
    QMatrix4x4 local;
    node.computeLocalToWorldMatrix(local);
    return local;
}

} // namespace

// --- model stack -------------------------------------------------------------------------

TrelPickMatrixVistor::TrelPickMatrixVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

TrelPickMatrixVistor::~TrelPickMatrixVistor() = default;

void TrelPickMatrixVistor::walkTransform(TrelTransform &node)
{
    traverseByMode(node, m_modelMatrices);
}

void TrelPickMatrixVistor::apply(TrelTransform &node)
{
    walkTransform(node);
}

void TrelPickMatrixVistor::apply(TrelSupportData &) {}

void TrelPickMatrixVistor::apply(TrelGumLineData &) {}

// --- model ids ---------------------------------------------------------------------------

TrelPickedRenderSceneVistor::TrelPickedRenderSceneVistor() = default;

TrelPickedRenderSceneVistor::~TrelPickedRenderSceneVistor() = default;

// The map and the counter go back together, since ids restart at 0 and an old entry would name a
// node of the last pass. The program is dropped too, so nothing is drawn until it is set again.
void TrelPickedRenderSceneVistor::reset()
{
    m_shaderProgram = nullptr;
    clearModelMatrices();
    m_projectionMatrix.setToIdentity();
    m_currentInstance = nullptr;
    m_idInstanceMap.clear();
    m_nextId = 0;
}

void TrelPickedRenderSceneVistor::apply(TrelModelInstance &node)
{
    // Left set on the way out: a mesh after the instance still counts as its own.
    m_currentInstance = &node;
    walkTransform(node);
}

// The id is taken after the check, so a skipped mesh uses none. Two meshes under one model may
// take 0 and 1, both mapped to that model. Id 300 is drawn as red 44, green 1, blue 0 and reads
// back as 44 + 256.
void TrelPickedRenderSceneVistor::apply(TrelModelData &node)
{
    if (!usable(m_shaderProgram))
        return;
    // The view is already at the bottom of this stack, so it is not multiplied in here.
    m_shaderProgram->setUniformValue("modelView", getModelViewMatrix());
    m_shaderProgram->setUniformValue("projection", m_projectionMatrix);
    const quint32 id = m_nextId++;
    m_idInstanceMap.insert(id, m_currentInstance);
    m_shaderProgram->setUniformValue("color", TrelPickColor::idToVector(id));
    drawMesh(node, m_shaderProgram);
}

// Null stands both for an unknown colour and for a mesh met before any placed model. The colour
// must be valid: an invalid QColor has zero components, which is the colour of id 0.
TrelModelInstance *TrelPickedRenderSceneVistor::queryPickedInstance(const QColor &color) const
{
    return m_idInstanceMap.value(TrelPickColor::colorToId(color), nullptr);
}

// A model is listed once per matching colour, so one whose meshes took ids 0 and 1 appears twice
// when both colours are given.
QList<TrelModelInstance *>
TrelPickedRenderSceneVistor::queryPickedInstances(const QList<QColor> &colors) const
{
    QList<TrelModelInstance *> instances;
    for (const QColor &color : colors) {
        const auto it = m_idInstanceMap.constFind(TrelPickColor::colorToId(color));
        // A mesh drawn outside any placed model has an id but no model.
        if (it != m_idInstanceMap.constEnd() && it.value())
            instances.append(it.value());
    }
    return instances;
}

// --- one model's face colours ------------------------------------------------------------

TrelRenderInstancePickedVistor::TrelRenderInstancePickedVistor() = default;

TrelRenderInstancePickedVistor::~TrelRenderInstancePickedVistor() = default;

// The matrix is pushed by hand around the traversal, and the pop gives later siblings their
// parent's matrix back. notraymodel gets the model's own transform, without its parents.
void TrelRenderInstancePickedVistor::apply(TrelModelInstance &node)
{
    if (&node != m_renderedInstance)
        return;
    QMatrix4x4 matrix = getModelMatrix();
    node.computeLocalToWorldMatrix(matrix);
    m_noTrayModelMatrix = ownMatrix(node);
    if (usable(m_program))
        m_program->setUniformValue("notraymodel", m_noTrayModelMatrix);
    pushModelMatrix(matrix);
    traverseByMode(node);
    popModelMatrix();
}

void TrelRenderInstancePickedVistor::apply(TrelModelData &node)
{
    if (!usable(m_program))
        return;
    m_program->setUniformValue("projection", m_projectionMatrix);
    m_program->setUniformValue("modelView", m_viewMatrix * getModelMatrix());
    drawMesh(node, m_program);
}

void TrelRenderInstancePickedVistor::setUniform(const QString &name, bool value)
{
    if (usable(m_program))
        m_program->setUniformValue(name.toLatin1().constData(), GLint(value ? 1 : 0));
}

void TrelRenderInstancePickedVistor::setUniform(const QString &name, const QVector4D &value)
{
    if (usable(m_program))
        m_program->setUniformValue(name.toLatin1().constData(), value);
}

// --- every model's face colours ----------------------------------------------------------

TrelRenderPickFaceVistor::TrelRenderPickFaceVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{
    if (!QOpenGLContext::currentContext())
        return;
    // Held locally until every step has succeeded, so a failed compile or link leaves m_program
    // null and frees the half-built one. Success leaves the program bound.
    auto program = QSharedPointer<QOpenGLShaderProgram>::create();
    if (program->addShaderFromSourceFile(QOpenGLShader::Vertex,
                                         QStringLiteral(":/shader/vshaderPickFace.glsl"))
        && program->addShaderFromSourceFile(QOpenGLShader::Fragment,
                                            QStringLiteral(":/shader/fshaderPickFace.glsl"))
        && program->link() && program->bind())
        m_program = program;
}

TrelRenderPickFaceVistor::~TrelRenderPickFaceVistor() = default;

void TrelRenderPickFaceVistor::apply(TrelModelInstance &node)
{
    // The instance's own matrix: transforms above it do not count.
    m_modelMatrix = ownMatrix(node);
    traverseByMode(node);
}

void TrelRenderPickFaceVistor::apply(TrelModelData &node)
{
    if (!usable(m_program.data()))
        return;
    m_program->setUniformValue("projection", m_projectionMatrix);
    m_program->setUniformValue("modelView", m_viewMatrix * m_modelMatrix);
    drawMesh(node, m_program.data());
}

// --- trackball rings ---------------------------------------------------------------------

TrelPickTrackBallVistor::TrelPickTrackBallVistor() = default;

TrelPickTrackBallVistor::~TrelPickTrackBallVistor() = default;

void TrelPickTrackBallVistor::apply(TrelTrackBall &node)
{
    // The gizmo's class lives in a later library: its accept forwards it to the drawable
    // overload, which draws it while this flag is up.
    m_trackBallPending = true;
    TrelNodeVistor::apply(node);
    m_trackBallPending = false;
}

void TrelPickTrackBallVistor::apply(TrelDrawable &node)
{
    const bool trackBall = m_trackBallPending;
    // Lowered before drawing, so the flag vouches for one drawable only; others go to the base.
    m_trackBallPending = false;
    if (!trackBall) {
        TrelPickMatrixVistor::apply(node);
        return;
    }
    auto *pickable = dynamic_cast<TrelPickDrawable *>(&node);
    if (!pickable || !usable(m_program))
        return;
    m_program->setUniformValue("projection", m_projectionMatrix);
    m_program->setUniformValue("modelView", m_viewMatrix * getModelMatrix());
    pickable->drawForPicked(*m_program);
}

// --- billboards --------------------------------------------------------------------------

TrelPickBillboradVistor::TrelPickBillboradVistor() = default;

TrelPickBillboradVistor::~TrelPickBillboradVistor() = default;

void TrelPickBillboradVistor::apply(TrelBillBoard &node)
{
    if (!usable(m_program))
        return;
    QMatrix4x4 modelView = getModelViewMatrix();
    // The last column of the inverse is where it sends the origin, that is, the eye in the
    // billboard's own space: a modelView that moves by (0, 0, -10) gives (0, 0, 10).
    const QVector3D eye = modelView.inverted().column(3).toVector3D();
    node.computeMatrix(modelView, eye);
    // Nothing in this class sets the counter or the map back, so a second pass needs a new visitor
    // to start from 0.
    const quint32 id = m_nextId++;
    m_idBillboardMap.insert(id, &node);
    m_program->setUniformValue("color", TrelPickColor::idToVector(id));
    m_program->setUniformValue("projection", m_projectionMatrix);
    m_program->setUniformValue("modelView", modelView);
    node.drawForPicked(*m_program);
}

TrelBillBoard *TrelPickBillboradVistor::queryPickedBillboard(const QColor &color) const
{
    return m_idBillboardMap.value(TrelPickColor::colorToId(color), nullptr);
}
