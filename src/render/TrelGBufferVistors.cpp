/*
 * Adapts the render pass to deferred shading. The fill variant mirrors the owner's model matrices
 * so that it can put them back after a reset. The other two replace the handling of a drawable:
 * push its state set, apply the state, draw with the resulting program, pop. The decal variant
 * also feeds the shader from the model-view stack.
 */
#include "render/TrelGBufferVistors.h"

#include "scenegraph/TrelDrawable.h"

#include <QOpenGLShaderProgram>

TrelRenderInstsGBuffVistor::TrelRenderInstsGBuffVistor() = default;

TrelRenderInstsGBuffVistor::~TrelRenderInstsGBuffVistor() = default;

void TrelRenderInstsGBuffVistor::pushModelMatrix(const QMatrix4x4 &matrix)
{
    m_keptModelMatrices.append(matrix);
    TrelRenderSceneVistor::pushModelMatrix(matrix);
}

void TrelRenderInstsGBuffVistor::popModelMatrix()
{
    // removeLast() must not be called on an empty list; the base stack is popped either way.
    if (!m_keptModelMatrices.isEmpty())
        m_keptModelMatrices.removeLast();
    TrelRenderSceneVistor::popModelMatrix();
}

void TrelRenderInstsGBuffVistor::reset()
{
    TrelRenderSceneVistor::reset();
    // Oldest first, so the last matrix pushed ends on top again. The base method is called because
    // this class's own would append to the list being walked.
    for (const QMatrix4x4 &matrix : std::as_const(m_keptModelMatrices))
        TrelRenderSceneVistor::pushModelMatrix(matrix);
}

TrelRenderDecalVistor::TrelRenderDecalVistor()
{
    m_info.setRenderVistor(this);
}

TrelRenderDecalVistor::~TrelRenderDecalVistor() = default;

QMatrix4x4 TrelRenderDecalVistor::takeModelView()
{
    // Copied before the pop, which removes the entry.
    const QMatrix4x4 matrix = getModelViewMatrix();
    popModelViewMatrix();
    return matrix;
}

void TrelRenderDecalVistor::apply(TrelDrawable &node)
{
    const QSharedPointer<TrelStateSet> stateSet = node.getStateSet();
    if (stateSet)
        pushStateSet(stateSet.data());
    applyState();

    QOpenGLShaderProgram *program = getShaderProgram();
    // Taken before the program is checked, so a drawable that cannot be drawn still uses up its
    // four and the next one finds its own. With eight matrices pushed for two drawables, the first
    // takes the upper four. Separate statements fix the order of the pops.
    const QMatrix4x4 invDecalVP = takeModelView();
    const QMatrix4x4 projView = takeModelView();
    const QMatrix4x4 decalVP = takeModelView();
    const QMatrix4x4 invProjView = takeModelView();
    if (program && glReady()) {
        program->setUniformValue("aspectRatio", m_aspectRatio);
        program->setUniformValue("decalSize", m_decalSize);
        program->setUniformValue("invDecalVP", invDecalVP);
        program->setUniformValue("projView", projView);
        program->setUniformValue("decalVP", decalVP);
        program->setUniformValue("invProjView", invProjView);
        m_info.setProgram(program);
        node.draw(m_info);
    }
    if (stateSet)
        popStateSet();
}

TrelRenderInstsUseGBuffVistor::TrelRenderInstsUseGBuffVistor()
{
    m_info.setRenderVistor(this);
}

TrelRenderInstsUseGBuffVistor::~TrelRenderInstsUseGBuffVistor() = default;

void TrelRenderInstsUseGBuffVistor::apply(TrelDrawable &node)
{
    const QSharedPointer<TrelStateSet> stateSet = node.getStateSet();
    if (stateSet)
        pushStateSet(stateSet.data());
    // Runs after the drawable's state set is pushed and before the program is fetched, so that set
    // can decide which program is used.
    applyState();
    QOpenGLShaderProgram *program = getShaderProgram();
    if (program && glReady()) {
        m_info.setProgram(program);
        node.draw(m_info);
    }
    if (stateSet)
        popStateSet();
}
