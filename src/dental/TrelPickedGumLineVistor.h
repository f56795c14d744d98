#pragma once

#include "render/TrelRenderSceneVistor.h"
#include "scenegraph/TrelMatrixStack.h"
#include "scenegraph/TrelNodeVistor.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QMatrix4x4>

class QOpenGLShaderProgram;
class TrelGumLineInstance;
class TrelStateSet;

// Colour-id picking of gum lines: every gum line is drawn as a line strip in the colour of
// a running number (0, 1, 2, ... in traversal order, red + 256 green + 65536 blue), and
// the visitor answers which line a read-back colour stands for. Nothing else is drawn.
// Serves one pass, with the caller's pick program bound and its framebuffer current;
// reset() prepares it for another.
class TrelPickedGumLineVistor : public TrelNodeVistor
{
public:
    TrelPickedGumLineVistor();
    ~TrelPickedGumLineVistor() override;

    void reset() override;

    using TrelNodeVistor::apply;
    void apply(TrelTransform &node) override;
    void apply(TrelGumLineInstance &node) override;
    void apply(TrelGumLineData &node) override;

    void setShaderProgram(QOpenGLShaderProgram *program);
    QOpenGLShaderProgram *getShaderProgram() const { return m_program; }

    void pushProjectionMatrix(const QMatrix4x4 &matrix) { m_projection = matrix; }
    void popProjectionMatrix() { m_projection.setToIdentity(); }
    void pushModelViewMatrix(const QMatrix4x4 &matrix) { m_modelView.push(matrix); }
    void popModelViewMatrix() { m_modelView.pop(); }
    QMatrix4x4 getModelViewMatrix() const { return m_modelView.top(); }

    TrelGumLineInstance *queryPickedInstance(const QColor &color) const;
    QList<TrelGumLineInstance *> queryPickedInstances(const QList<QColor> &colors) const;

    // The state stacks, kept by the render traversal's own rules.
    void pushStateSet(const TrelStateSet *stateSet) { m_stacks.pushStateSet(stateSet); }
    void popStateSet() { m_stacks.popStateSet(); }
    void applyState() { m_stacks.applyState(); }
    const TrelRenderSceneVistor &stateStacks() const { return m_stacks; }

private:
    TrelRenderSceneVistor m_stacks;
    QOpenGLShaderProgram *m_program = nullptr;
    TrelMatrixStack m_modelView;
    QMatrix4x4 m_projection;
    TrelGumLineInstance *m_currentLine = nullptr;
    QMap<quint32, TrelGumLineInstance *> m_ids;
    quint32 m_nextId = 0;
};
