#pragma once

#include "scenegraph/TrelMatrixStack.h"
#include "scenegraph/TrelNodeVistor.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QSharedPointer>
#include <QString>
#include <QVector4D>

class QOpenGLShaderProgram;
class TrelBillBoard;

// The colour-id picking passes. The owner binds a picking target (TrelPickingFramebuffer),
// binds the program, sets it and the matrices on a fresh visitor, lets the tree accept it,
// reads back and queries the same visitor. Ids live for one pass; the maps hold plain
// pointers, valid while the scene is unchanged. Programs are not owned (except the one
// TrelRenderPickFaceVistor builds), and a visitor without a linked program draws nothing.
//
// Support pieces and gum lines arrive as transforms (their matrices are pushed) and their
// meshes as plain drawables, which no pass draws.

// Base of the passes that keep a model stack: every transform folds its matrix into the
// top and follows the traversal mode.
class TrelPickMatrixVistor : public TrelNodeVistor
{
public:
    TrelPickMatrixVistor();
    ~TrelPickMatrixVistor() override;

    using TrelNodeVistor::apply;
    void apply(TrelTransform &node) override;
    // Never id-drawn, whatever they draw in the render pass.
    void apply(TrelSupportData &node) override;
    void apply(TrelGumLineData &node) override;

    void pushModelMatrix(const QMatrix4x4 &matrix) { m_modelMatrices.push(matrix); }
    void popModelMatrix() { m_modelMatrices.pop(); }
    // The top; the identity when the stack is empty.
    QMatrix4x4 getModelMatrix() const { return m_modelMatrices.top(); }

protected:
    void walkTransform(TrelTransform &node);
    void clearModelMatrices() { m_modelMatrices.clear(); }

private:
    TrelMatrixStack m_modelMatrices;
};

// Every model mesh in the colour of its own id; ids of all meshes under one placed model
// map to that model.
class TrelPickedRenderSceneVistor : public TrelPickMatrixVistor
{
public:
    TrelPickedRenderSceneVistor();
    ~TrelPickedRenderSceneVistor() override;

    void reset() override;
    using TrelPickMatrixVistor::apply;
    void apply(TrelModelInstance &node) override;
    void apply(TrelModelData &node) override;

    void setShaderProgram(QOpenGLShaderProgram *program) { m_shaderProgram = program; }
    QOpenGLShaderProgram *getShaderProgram() const { return m_shaderProgram; }
    // One slot, not a stack.
    void pushProjectionMatrix(const QMatrix4x4 &matrix) { m_projectionMatrix = matrix; }
    void popProjectionMatrix() { m_projectionMatrix.setToIdentity(); }
    // The model-view stack (the base's model stack); the view's matrix goes first.
    void pushModelViewMatrix(const QMatrix4x4 &matrix) { pushModelMatrix(matrix); }
    void popModelViewMatrix() { popModelMatrix(); }
    QMatrix4x4 getModelViewMatrix() const { return getModelMatrix(); }

    TrelModelInstance *queryPickedInstance(const QColor &color) const;
    // In the order of the colours; colours of no issued id are skipped.
    QList<TrelModelInstance *> queryPickedInstances(const QList<QColor> &colors) const;
    quint32 getNextId() const { return m_nextId; }

private:
    QOpenGLShaderProgram *m_shaderProgram = nullptr;
    QMatrix4x4 m_projectionMatrix;
    TrelModelInstance *m_currentInstance = nullptr;
    QMap<quint32, TrelModelInstance *> m_idInstanceMap;
    quint32 m_nextId = 0;
};

// The meshes of one chosen placed model with their face colours and the scene's clip
// planes; every other placed model is skipped with its subtree.
class TrelRenderInstancePickedVistor : public TrelPickMatrixVistor
{
public:
    TrelRenderInstancePickedVistor();
    ~TrelRenderInstancePickedVistor() override;

    TrelRenderInstancePickedVistor *asRenderSceneInstancePickedVistor() override { return this; }
    using TrelPickMatrixVistor::apply;
    void apply(TrelModelInstance &node) override;
    void apply(TrelModelData &node) override;

    void setProjectionMatrix(const QMatrix4x4 &matrix) { m_projectionMatrix = matrix; }
    void setViewMatrix(const QMatrix4x4 &matrix) { m_viewMatrix = matrix; }
    QMatrix4x4 getViewMatrix() const { return m_viewMatrix; }
    void setRenderedInstance(TrelModelInstance *instance) { m_renderedInstance = instance; }
    TrelModelInstance *getRenderedInstance() const { return m_renderedInstance; }
    void setProgram(QOpenGLShaderProgram *program) { m_program = program; }
    QOpenGLShaderProgram *getProgram() const { return m_program; }
    QMatrix4x4 getNoTrayModelMatrix() const { return m_noTrayModelMatrix; }

    // Set on the program at once (the program must be bound); nothing without one.
    void setUniform(const QString &name, bool value);
    void setUniform(const QString &name, const QVector4D &value);

private:
    QMatrix4x4 m_projectionMatrix;
    QMatrix4x4 m_viewMatrix;
    QMatrix4x4 m_noTrayModelMatrix;
    QOpenGLShaderProgram *m_program = nullptr;
    TrelModelInstance *m_renderedInstance = nullptr;
};

// Every placed model's meshes with their face colours, with a program of its own built
// from the face-colour pair (needs a current context at construction).
class TrelRenderPickFaceVistor : public TrelNodeVistor
{
public:
    TrelRenderPickFaceVistor();
    ~TrelRenderPickFaceVistor() override;

    using TrelNodeVistor::apply;
    void apply(TrelModelInstance &node) override;
    void apply(TrelModelData &node) override;

    void setProjectionMatrix(const QMatrix4x4 &matrix) { m_projectionMatrix = matrix; }
    void setViewMatrix(const QMatrix4x4 &matrix) { m_viewMatrix = matrix; }
    // Null when the program could not be built.
    QOpenGLShaderProgram *getProgram() const { return m_program.data(); }

private:
    QMatrix4x4 m_projectionMatrix;
    QMatrix4x4 m_viewMatrix;
    QMatrix4x4 m_modelMatrix;
    QSharedPointer<QOpenGLShaderProgram> m_program;
};

// The trackball gizmo's rings in their fixed colours. The gizmo implements
// TrelPickDrawable; its accept names TrelDrawable as its base.
class TrelPickTrackBallVistor : public TrelPickMatrixVistor
{
public:
    TrelPickTrackBallVistor();
    ~TrelPickTrackBallVistor() override;

    using TrelPickMatrixVistor::apply;
    void apply(TrelTrackBall &node) override;
    void apply(TrelDrawable &node) override;

    void setProgram(QOpenGLShaderProgram *program) { m_program = program; }
    QOpenGLShaderProgram *getProgram() const { return m_program; }
    void setProjectionMatrix(const QMatrix4x4 &matrix) { m_projectionMatrix = matrix; }
    void setViewMatrix(const QMatrix4x4 &matrix) { m_viewMatrix = matrix; }

private:
    QOpenGLShaderProgram *m_program = nullptr;
    QMatrix4x4 m_projectionMatrix;
    QMatrix4x4 m_viewMatrix;
    bool m_trackBallPending = false;
};

// Every billboard in the colour of its own id, turned to face the screen.
class TrelPickBillboradVistor : public TrelPickMatrixVistor
{
public:
    TrelPickBillboradVistor();
    ~TrelPickBillboradVistor() override;

    using TrelPickMatrixVistor::apply;
    void apply(TrelBillBoard &node) override;

    void setProgram(QOpenGLShaderProgram *program) { m_program = program; }
    QOpenGLShaderProgram *getProgram() const { return m_program; }
    void setProjectionMatrix(const QMatrix4x4 &matrix) { m_projectionMatrix = matrix; }
    void setViewMatrix(const QMatrix4x4 &matrix) { m_viewMatrix = matrix; }
    // View times the top of the model stack.
    QMatrix4x4 getModelViewMatrix() const { return m_viewMatrix * getModelMatrix(); }

    TrelBillBoard *queryPickedBillboard(const QColor &color) const;

private:
    QOpenGLShaderProgram *m_program = nullptr;
    QMatrix4x4 m_projectionMatrix;
    QMatrix4x4 m_viewMatrix;
    QMap<quint32, TrelBillBoard *> m_idBillboardMap;
    quint32 m_nextId = 0;
};
