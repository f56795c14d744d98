#pragma once

#include "scenegraph/TrelMatrixStack.h"
#include "scenegraph/TrelNodeVistor.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelState.h"
#include "scenegraph/TrelStateAttribute.h"
#include "scenegraph/TrelStateSet.h"

#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVector4D>

class QOpenGLContext;
class QOpenGLShaderProgram;
class Uniform;

// Draws a scene tree with OpenGL. Walking down it stacks every state set met, one stack
// per mode, attribute key, texture-unit attribute key and uniform name, and multiplies the
// transforms into a model and a model-view stack; at each drawable it applies the state in
// force, sets the fixed matrix, build-area, colour and flag uniforms on the current program
// and draws. An inherited OVERRIDE entry stays in force over a subtree unless the deeper
// entry is PROTECTED.
//
// Frame protocol of an owner, with its context current: initFunctionsProc() once; per frame
// reset(), pushProjectionMatrix(p), pushModelViewMatrix(v), pushViewMatrix(v), root accept,
// popModelViewMatrix(), popProjectionMatrix(), ClearAllStateSet(). The program comes from a
// TrelProgram attribute in the state sets. Without a current context nothing reaches GL:
// state is still pushed and popped, nothing is applied or drawn.
//
// Stack entries point into the state sets pushed; a state set must not change between its
// push and its pop. GUI thread only.
class TrelRenderSceneVistor : public TrelNodeVistor,
                              public QOpenGLFunctions,
                              public TrelShaderProgramTarget
{
public:
    struct ModeStack
    {
        bool lastApplied = false;
        bool globalDefault = false;
        QList<unsigned> values;
    };
    using AttributePair = QPair<const TrelStateAttribute *, unsigned>;
    struct AttributeStack
    {
        const TrelStateAttribute *lastApplied = nullptr;
        QSharedPointer<TrelStateAttribute> globalDefault;
        QList<AttributePair> attributes;
    };
    using ModeMap = QMap<unsigned, ModeStack>;
    using AttributeMap = QMap<TrelStateAttribute::TypeMemberPair, AttributeStack>;
    using TextureAttributeMapList = QList<AttributeMap>;
    using UniformPair = QPair<const Uniform *, unsigned>;
    using UniformMap = QMap<QString, QList<UniformPair>>;

    TrelRenderSceneVistor();
    ~TrelRenderSceneVistor() override;

    TrelRenderSceneVistor *asRenderSceneVistor() override { return this; }
    void reset() override;

    using TrelNodeVistor::apply;
    void apply(TrelNode &node) override;
    void apply(TrelGroup &node) override;
    void apply(TrelTransform &node) override;
    void apply(TrelModelInstance &node) override;
    void apply(TrelDrawable &node) override;
    // Support pieces and gum lines come from later libraries; their accept forwards to the
    // transform overload, which the two overloads below mark so it treats them as such.
    void apply(TrelSupportInstance &node) override;
    void apply(TrelGumLineInstance &node) override;

    void initFunctionsProc();

    void pushProjectionMatrix(const QMatrix4x4 &matrix) { m_projectionMatrix = matrix; }
    void popProjectionMatrix() { m_projectionMatrix.setToIdentity(); }
    void pushViewMatrix(const QMatrix4x4 &matrix) { m_viewMatrix = matrix; }
    void popViewMatrix() { m_viewMatrix.setToIdentity(); }
    void pushModelViewMatrix(const QMatrix4x4 &matrix) { m_modelViewMatrices.push(matrix); }
    void popModelViewMatrix() { m_modelViewMatrices.pop(); }
    void pushModelMatrix(const QMatrix4x4 &matrix) { m_modelMatrices.push(matrix); }
    void popModelMatrix() { m_modelMatrices.pop(); }
    QMatrix4x4 getModelViewMatrix() const { return m_modelViewMatrices.top(); }
    QMatrix4x4 getModelMatrix() const { return m_modelMatrices.top(); }
    QMatrix4x4 getProjectionMatrix() const { return m_projectionMatrix; }
    QMatrix4x4 getViewMatrix() const { return m_viewMatrix; }
    QMatrix4x4 getNoTrayModelMatrix() const { return m_noTrayModelMatrix; }
    TrelModelInstance *getCurrentInstance() const { return m_currentInstance; }

    void setGlobalMatrix(const QMatrix4x4 &matrix) { m_globalMatrix = matrix; }
    QMatrix4x4 getGlobalMatrix() const { return m_globalMatrix; }
    void setShaderProgram(QOpenGLShaderProgram *program) override { m_shaderProgram = program; }
    QOpenGLShaderProgram *getShaderProgram() const { return m_shaderProgram; }

    void setSupportColorAlpha(float alpha) { m_supportColorAlpha = alpha; }
    float getSupportColorAlpha() const { return m_supportColorAlpha; }
    void setWhiteLine(bool whiteLine) { m_whiteLine = whiteLine; }
    bool getWhiteLine() const { return m_whiteLine; }
    // A plane (tray coordinates) whose negative side the programs of the subtree walked
    // meanwhile discard; the drawables are told it, with their tray matrix, so that they
    // may leave out what lies wholly there. Pushed and popped around that subtree.
    void pushCutPlane(const QVector4D &plane) { m_cutPlanes.append(plane); }
    void popCutPlane() { m_cutPlanes.removeLast(); }

    // State stacks; drawables that draw in several passes call these from draw().
    void pushStateSet(const TrelStateSet *stateSet);
    void popStateSet();
    void pushStateSet(const QSharedPointer<TrelStateSet> &stateSet)
    {
        pushStateSet(stateSet.data());
    }
    void pushAttributeList(AttributeMap &stacks, const TrelStateSet::AttributeList &attributes);
    void popAttributeList(AttributeMap &stacks, const TrelStateSet::AttributeList &attributes);
    void applyState();
    void ClearAllStateSet();

    void applyModeMap();
    void applyAttributeMap();
    void applyAttributeMapOnTexUnit(unsigned unit, AttributeMap &stacks);
    void applyUniformMap();
    void applyMode(unsigned capability, bool enabled, ModeStack &stack);
    void setActiveTextureUnit(unsigned unit);
    void applyAttributeOnTexUnit(unsigned unit, const TrelStateAttribute *attribute,
                                 AttributeStack &stack);
    void applyGlobalDefaultAttributeOnTexUnit(unsigned unit, AttributeStack &stack);

    // Read-only views of the stacks, for the passes derived from this one.
    const QList<const TrelStateSet *> &getStateSetStack() const { return m_stateSetStack; }
    const ModeMap &getModeStacks() const { return m_modeStacks; }
    const AttributeMap &getAttributeStacks() const { return m_attributeStacks; }
    const TextureAttributeMapList &getTextureAttributeStacks() const
    {
        return m_textureAttributeStacks;
    }
    const UniformMap &getUniformStacks() const { return m_uniformStacks; }
    unsigned getActiveTextureUnit() const { return m_activeTextureUnit; }

protected:
    // The transforms of later libraries, once apply(TrelTransform&) has been reached.
    virtual void applySupportPiece(TrelTransform &piece);
    virtual void applyGumLine(TrelTransform &gumLine);
    void setFixedUniforms();
    // True with a context current; resolves the GL functions for it when it changed.
    bool glReady();

private:
    enum class PendingKind { None, SupportPiece, GumLine };

    void walkTransform(TrelTransform &node, bool setNoTrayMatrix, bool touchModelStack);

    QList<const TrelStateSet *> m_stateSetStack;
    ModeMap m_modeStacks;
    AttributeMap m_attributeStacks;
    UniformMap m_uniformStacks;
    TextureAttributeMapList m_textureAttributeStacks;
    QMatrix4x4 m_globalMatrix;
    QMatrix4x4 m_projectionMatrix;
    QMatrix4x4 m_viewMatrix;
    QMatrix4x4 m_noTrayModelMatrix;
    TrelModelInstance *m_currentInstance = nullptr;
    TrelMatrixStack m_modelViewMatrices;
    TrelMatrixStack m_modelMatrices;
    QOpenGLShaderProgram *m_shaderProgram = nullptr;
    TrelState m_state;
    TrelRenderInfo m_renderInfo;
    unsigned m_activeTextureUnit = 0;
    float m_supportColorAlpha = 1.0f;
    bool m_whiteLine = false;
    bool m_selectFlag = false;
    QVector4D m_clipColorPlane;
    QList<QVector4D> m_cutPlanes;

    PendingKind m_pending = PendingKind::None;
    QOpenGLContext *m_functionsContext = nullptr;
};
