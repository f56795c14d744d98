#include "dental/TrelPickedGumLineVistor.h"

#include "dental/TrelGumLineInstance.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelStateAttributes.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/TrelTransform.h"

#include <QOpenGLShaderProgram>
#include <QVector4D>

TrelPickedGumLineVistor::TrelPickedGumLineVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

TrelPickedGumLineVistor::~TrelPickedGumLineVistor() = default;

void TrelPickedGumLineVistor::reset()
{
    setShaderProgram(nullptr);
    m_modelView.clear();
    m_projection.setToIdentity();
    m_currentLine = nullptr;
    m_ids.clear();
    m_nextId = 0;
}

void TrelPickedGumLineVistor::setShaderProgram(QOpenGLShaderProgram *program)
{
    m_program = program;
    m_stacks.setShaderProgram(program);
}

unsigned TrelPickedGumLineVistor::idOfColor(const QColor &color)
{
    return unsigned(color.red()) + 256u * unsigned(color.green()) + 65536u * unsigned(color.blue());
}

QColor TrelPickedGumLineVistor::colorOfId(unsigned id)
{
    return QColor(int(id & 0xFF), int((id >> 8) & 0xFF), int((id >> 16) & 0xFF), 255);
}

TrelGumLineInstance *TrelPickedGumLineVistor::queryPickedInstance(const QColor &color) const
{
    return m_ids.value(idOfColor(color), nullptr);
}

QList<TrelGumLineInstance *>
TrelPickedGumLineVistor::queryPickedInstances(const QList<QColor> &colors) const
{
    QList<TrelGumLineInstance *> lines;
    for (const QColor &color : colors) {
        const auto it = m_ids.constFind(idOfColor(color));
        if (it != m_ids.cend())
            lines.append(it.value());
    }
    return lines;
}

void TrelPickedGumLineVistor::applyTransform(TrelTransform &node)
{
    QMatrix4x4 modelView = m_modelView.top();
    node.computeLocalToWorldMatrix(modelView);
    m_modelView.push(modelView);
    traverseByMode(node);
    m_modelView.pop();
}

void TrelPickedGumLineVistor::apply(TrelTransform &node)
{
    applyTransform(node);
}

void TrelPickedGumLineVistor::apply(TrelGumLineInstance &node)
{
    m_currentLine = &node;
    applyTransform(node);
}

void TrelPickedGumLineVistor::apply(TrelGumLineData &node)
{
    // A hidden line takes no id: it is neither drawn nor pickable.
    if (!m_program || !node.isDrawAble())
        return;
    m_program->setUniformValue("modelView", m_modelView.top());
    m_program->setUniformValue("projection", m_projection);

    const unsigned id = m_nextId++;
    const QColor color = colorOfId(id);
    m_ids.insert(id, m_currentLine);

    auto lineWidth = QSharedPointer<LineWidth>::create(1.0f);
    lineWidth->setWidth(3.0f);
    node.getOrCreateStateSet()->setAttribute(lineWidth,
                                             TrelStateAttribute::ON | TrelStateAttribute::OVERRIDE);

    m_program->setUniformValue("color",
                               QVector4D(float(color.red()) / 255.0f, float(color.green()) / 255.0f,
                                         float(color.blue()) / 255.0f, 1.0f));
    TrelRenderInfo info;
    info.setProgram(m_program);
    node.draw_(info);
}
