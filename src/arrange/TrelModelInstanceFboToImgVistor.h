#pragma once

#include "scenegraph/TrelNodeVistor.h"

#include <QMatrix4x4>
#include <QSharedPointer>
#include <QVector3D>

class QOpenGLShaderProgram;

// Draws models white into the current framebuffer with the basic shader pair: the
// silhouette of the dental arrangement's top views. Only meshes draw; every other node is
// traversed. Needs a current context.
class TrelModelInstanceFboToImgVistor : public TrelNodeVistor
{
public:
    TrelModelInstanceFboToImgVistor();
    ~TrelModelInstanceFboToImgVistor() override;

    bool isLinked() const;
    void setViewMatrix(const QMatrix4x4 &view) { m_view = view; }
    void setProjectionMatrix(const QMatrix4x4 &projection) { m_projection = projection; }
    // The matrix the next mesh is drawn with; apply(TrelModelInstance&) sets it from the
    // instance, a render of a placement copy sets it itself.
    void setModelMatrix(const QMatrix4x4 &model) { m_model = model; }
    void setEyePosAndDirection(QVector3D eye, QVector3D direction)
    {
        m_eye = eye;
        m_direction = direction;
    }

    void apply(TrelModelInstance &node) override;
    void apply(TrelModelData &node) override;

private:
    QMatrix4x4 m_projection;
    QMatrix4x4 m_view;
    QMatrix4x4 m_model;
    QSharedPointer<QOpenGLShaderProgram> m_program;
    QVector3D m_eye;
    QVector3D m_direction;
};
