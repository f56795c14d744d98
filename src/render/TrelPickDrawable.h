#pragma once

class QOpenGLShaderProgram;

// A gizmo that draws itself into a picking target with the flat-colour program, which the
// picking pass has bound and given its matrices (the trackball, the billboard handles).
class TrelPickDrawable
{
public:
    virtual ~TrelPickDrawable() = default;
    virtual void drawForPicked(QOpenGLShaderProgram &program) = 0;
};
