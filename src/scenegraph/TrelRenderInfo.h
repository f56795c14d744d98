#pragma once

#include <QMatrix4x4>
#include <QVector4D>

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

    // Set while the program discards the negative side of a plane in tray coordinates
    // (toTray maps the drawable's positions there): a drawable may leave out what lies
    // wholly on that side.
    struct Cut
    {
        QVector4D plane;
        QMatrix4x4 toTray;
    };
    void setCut(const QVector4D &plane, const QMatrix4x4 &toTray)
    {
        m_cut = Cut{plane, toTray};
        m_hasCut = true;
    }
    void clearCut() { m_hasCut = false; }
    const Cut *cut() const { return m_hasCut ? &m_cut : nullptr; }

private:
    QOpenGLShaderProgram *m_program = nullptr;
    TrelRenderSceneVistor *m_renderVistor = nullptr;
    Cut m_cut;
    bool m_hasCut = false;
};
