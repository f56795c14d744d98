#pragma once

class QOpenGLShaderProgram;

// What applying a program attribute needs of the traversal that applies it; the render
// traversal implements it.
class TrelShaderProgramTarget
{
public:
    virtual ~TrelShaderProgramTarget() = default;
    virtual void setShaderProgram(QOpenGLShaderProgram *program) = 0;
};

// Context handed to TrelStateAttribute::apply: the traversal applying the state.
class TrelState
{
public:
    explicit TrelState(TrelShaderProgramTarget *traversal = nullptr)
        : m_traversal(traversal)
    {}

    TrelShaderProgramTarget *getTraversal() const { return m_traversal; }
    void setTraversal(TrelShaderProgramTarget *traversal) { m_traversal = traversal; }

private:
    TrelShaderProgramTarget *m_traversal;
};
