/*
 * Draws each visible line in a colour made from its id and records which line the id belongs to,
 * so that colours read back can be turned into lines. The program and matrices must be set before
 * the traversal, and queries must come before reset, which empties the id table.
 */
#include "dental/TrelPickedGumLineVistor.h"

#include "dental/TrelGumLineInstance.h"
#include "render/TrelPickColor.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelStateAttributes.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/TrelTransform.h"

#include <QOpenGLShaderProgram>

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
    // The state stacks must work on the same program as the drawing, so both are changed together.
    m_stacks.setShaderProgram(program);
}

TrelGumLineInstance *TrelPickedGumLineVistor::queryPickedInstance(const QColor &color) const
{
    // A colour whose id was not given out in this pass, such as background, yields null.
    return m_ids.value(TrelPickColor::colorToId(color), nullptr);
}

QList<TrelGumLineInstance *>
TrelPickedGumLineVistor::queryPickedInstances(const QList<QColor> &colors) const
{
    QList<TrelGumLineInstance *> lines;
    for (const QColor &color : colors) {
        const auto it = m_ids.constFind(TrelPickColor::colorToId(color));
        // Unknown colours are skipped, while a colour listed twice gives its line twice.
        if (it != m_ids.cend())
            lines.append(it.value());
    }
    return lines;
}

void TrelPickedGumLineVistor::apply(TrelTransform &node)
{
    traverseByMode(node, m_modelView);
}

void TrelPickedGumLineVistor::apply(TrelGumLineInstance &node)
{
    // Must be set before the children are visited: the data node takes the id, but the table maps
    // it to this line.
    m_currentLine = &node;
    traverseByMode(node, m_modelView);
}

void TrelPickedGumLineVistor::apply(TrelGumLineData &node)
{
    // A hidden line takes no id: it is neither drawn nor pickable.
    if (!m_program || !node.isDrawAble())
        return;
    m_program->setUniformValue("modelView", m_modelView.top());
    m_program->setUniformValue("projection", m_projection);

    // Ids count visible data nodes only: if the second of three lines is hidden, the third gets id
    // 1.
    const quint32 id = m_nextId++;
    m_ids.insert(id, m_currentLine);

    auto lineWidth = QSharedPointer<LineWidth>::create(1.0f);
    lineWidth->setWidth(3.0f);
    node.getOrCreateStateSet()->setAttribute(lineWidth,
                                             TrelStateAttribute::ON | TrelStateAttribute::OVERRIDE);

    m_program->setUniformValue("color", TrelPickColor::idToVector(id));
    TrelRenderInfo info;
    info.setProgram(m_program);
    node.draw_(info);
}
