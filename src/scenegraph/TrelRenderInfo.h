#pragma once

class QOpenGLShaderProgram;
class TrelRenderSceneVistor;

// What a render pass hands a drawable: the program to draw with and the pass itself,
// for drawables that push state of their own. Neither pointer is owned.
class TrelRenderInfo
{
public:
    TrelRenderInfo() = default;

    void setProgram(QOpenGLShaderProgram *program) { m_program = program; }
    QOpenGLShaderProgram *getProgram() const { return m_program; }
    void setRenderVistor(TrelRenderSceneVistor *renderVistor) { m_renderVistor = renderVistor; }
    TrelRenderSceneVistor *getRenderVistor() const { return m_renderVistor; }

private:
    QOpenGLShaderProgram *m_program = nullptr;
    TrelRenderSceneVistor *m_renderVistor = nullptr;
};
