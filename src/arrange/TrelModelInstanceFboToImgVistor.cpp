/*
 * Builds one shader program in the constructor and paints each visited mesh plain white with it.
 * Visiting an instance stores its local-to-world matrix in m_model and goes on to its children;
 * the mesh visit combines that matrix with the view and projection, which must be set beforehand.
 */
#include "arrange/TrelModelInstanceFboToImgVistor.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelRenderInfo.h"

#include <QOpenGLShaderProgram>

TrelModelInstanceFboToImgVistor::TrelModelInstanceFboToImgVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , m_program(QSharedPointer<QOpenGLShaderProgram>::create())
{
    m_program->addShaderFromSourceFile(QOpenGLShader::Vertex,
                                       QStringLiteral(":/shader/vshader.glsl"));
    m_program->addShaderFromSourceFile(QOpenGLShader::Fragment,
                                       QStringLiteral(":/shader/fshader.glsl"));
    if (m_program->link())
        m_program->bind();
}

TrelModelInstanceFboToImgVistor::~TrelModelInstanceFboToImgVistor() = default;

bool TrelModelInstanceFboToImgVistor::isLinked() const
{
    return m_program->isLinked();
}

void TrelModelInstanceFboToImgVistor::apply(TrelModelInstance &node)
{
    QMatrix4x4 matrix;
    node.computeLocalToWorldMatrix(matrix);
    // Has to be set before the descent, since the meshes reached by it are drawn with m_model.
    m_model = matrix;
    traverseByMode(node);
}

void TrelModelInstanceFboToImgVistor::apply(TrelModelData &node)
{
    // After a failed link a mesh is skipped without an error; isLinked() tells the caller.
    if (!m_program->isLinked())
        return;
    m_program->bind();
    m_program->setUniformValue("projection", m_projection);
    m_program->setUniformValue("modelView", m_view * m_model);
    m_program->setUniformValue("color", QVector4D(1.0f, 1.0f, 1.0f, 1.0f));
    TrelRenderInfo info;
    info.setProgram(m_program.data());
    node.draw(info);
}
