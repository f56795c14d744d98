#pragma once

#include "scenegraph/TrelMatrixStack.h"
#include "scenegraph/TrelNodeVistor.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QMatrix4x4>

class QOpenGLShaderProgram;

// Draws every support piece it reaches in a flat colour of its own and maps read-back
// colours to the pieces. Mesh n of the pass is drawn as (n & 0xff, (n >> 8) & 0xff,
// (n >> 16) & 0xff); bases are never drawn, and while supports are shown see-through only
// touch points are, unless ignore-alpha is set. The caller binds the program (uniforms
// "modelView", "projection", "color"), pushes the view matrix and lets the root accept the
// visitor with its context current. Programs and pieces are not owned. GUI thread only.
class TrelPickSupportsVistor : public TrelNodeVistor
{
public:
    TrelPickSupportsVistor();
    ~TrelPickSupportsVistor() override;

    void setPProgram(QOpenGLShaderProgram *program) { m_program = program; }
    QOpenGLShaderProgram *pProgram() const { return m_program; }
    void setIgnoreAlpha(bool ignore) { m_ignoreAlpha = ignore; }
    void setTransparency(float transparency) { m_transparency = transparency; }

    // One projection, not a stack.
    void pushProjectionMatrix(const QMatrix4x4 &matrix) { m_projection = matrix; }
    void popProjectionMatrix() { m_projection.setToIdentity(); }
    QMatrix4x4 getProjectionMatrix() const { return m_projection; }
    void pushModelViewMatrix(const QMatrix4x4 &matrix) { m_modelViewStack.push(matrix); }
    void popModelViewMatrix() { m_modelViewStack.pop(); }
    // The top of the stack, the identity when it is empty.
    QMatrix4x4 getModelViewMatrix() const { return m_modelViewStack.top(); }

    // Program, stack, id map and next id back to their start.
    void reset() override;

    // The piece drawn in the colour's 8-bit red, green and blue, or null.
    TrelSupportInstance *queryPickedSupport(const QColor &color) const;
    // The pieces of the colours that map to one, in colour order.
    QList<TrelSupportInstance *> queryPickedSupports(const QList<QColor> &colors) const;

    static QColor colorOfId(quint32 id);
    static quint32 idOfColor(const QColor &color);

    using TrelNodeVistor::apply;
    void apply(TrelTransform &node) override;
    void apply(TrelSupportInstance &node) override;
    void apply(TrelSupportData &node) override;

private:
    QOpenGLShaderProgram *m_program = nullptr;
    TrelMatrixStack m_modelViewStack;
    QMatrix4x4 m_projection;
    QMap<unsigned int, TrelSupportInstance *> m_idMap;
    TrelSupportInstance *m_currentPiece = nullptr;
    quint32 m_nextId = 0;
    float m_transparency = 1.0f;
    bool m_ignoreAlpha = false;
};

// Draws one chosen piece with the per-triangle pick colours of its mesh, so that the
// triangle under the mouse can be read back. The program (uniforms "modelView",
// "projection"; the mesh colour passed through) must be bound and set before the root
// accepts the visitor. Not owned. GUI thread only.
class TrelRendOneSupportPickVistor : public TrelNodeVistor
{
public:
    TrelRendOneSupportPickVistor();
    ~TrelRendOneSupportPickVistor() override;

    void setProjectionMatrix(const QMatrix4x4 &matrix) { m_projection = matrix; }
    void setViewMatrix(const QMatrix4x4 &matrix) { m_view = matrix; }
    void setRenderedSupportInstance(TrelSupportInstance *piece) { m_renderedPiece = piece; }
    void setProgram(QOpenGLShaderProgram *program) { m_program = program; }
    void pushModelMatrix(const QMatrix4x4 &matrix) { m_modelStack.push(matrix); }
    void popModelMatrix() { m_modelStack.pop(); }
    QMatrix4x4 getModelMatrix() const { return m_modelStack.top(); }

    using TrelNodeVistor::apply;
    void apply(TrelTransform &node) override;
    void apply(TrelSupportInstance &node) override;
    void apply(TrelSupportData &node) override;

private:
    QMatrix4x4 m_projection;
    QMatrix4x4 m_view;
    TrelMatrixStack m_modelStack;
    TrelSupportInstance *m_renderedPiece = nullptr;
    QOpenGLShaderProgram *m_program = nullptr;
};
