/*
 * Walks the scene graph for two picking passes. Transform nodes hand a matrix stack to the
 * traversal, piece nodes decide whether their subtree is entered, and mesh nodes set the uniforms
 * and draw. In the first visitor a piece leaves itself in m_currentPiece for the meshes below it,
 * which fill the id map that the queries read after the pass.
 */
#include "support/TrelSupportPickVistors.h"

#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelTransform.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportInstance.h"

#include <QOpenGLShaderProgram>
#include <QVector4D>

TrelPickSupportsVistor::TrelPickSupportsVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

TrelPickSupportsVistor::~TrelPickSupportsVistor() = default;

void TrelPickSupportsVistor::reset()
{
    // The program and the view matrix have to be set again before the next pass. The projection
    // and the see-through settings are kept.
    m_program = nullptr;
    m_modelViewStack.clear();
    m_idMap.clear();
    m_nextId = 0;
}

QColor TrelPickSupportsVistor::colorOfId(quint32 id)
{
    // Id 70000 becomes red 112, green 17, blue 1, and idOfColor() returns 112 + 256 * 17 + 65536 =
    // 70000. Only 24 bits fit, so ids from 16777216 on would repeat colours.
    return QColor(int(id & 0xff), int((id >> 8) & 0xff), int((id >> 16) & 0xff), 255);
}

quint32 TrelPickSupportsVistor::idOfColor(const QColor &color)
{
    return quint32(color.red()) + 256u * quint32(color.green()) + 65536u * quint32(color.blue());
}

TrelSupportInstance *TrelPickSupportsVistor::queryPickedSupport(const QColor &color) const
{
    return m_idMap.value(idOfColor(color), nullptr);
}

QList<TrelSupportInstance *>
TrelPickSupportsVistor::queryPickedSupports(const QList<QColor> &colors) const
{
    QList<TrelSupportInstance *> pieces;
    for (const QColor &color : colors) {
        // Looked up with constFind() so that colours of no piece are skipped. A piece hit by
        // several colours is listed once for each.
        const auto it = m_idMap.constFind(idOfColor(color));
        if (it != m_idMap.cend())
            pieces.append(it.value());
    }
    return pieces;
}

void TrelPickSupportsVistor::apply(TrelTransform &node)
{
    traverseByMode(node, m_modelViewStack);
}

void TrelPickSupportsVistor::apply(TrelSupportInstance &node)
{
    const int type = node.getSupportDataType();
    if (type == TrelSupportTreeData::SUPPORT_BASE)
        return;
    // See-through supports can only be grabbed by their touch points. A piece without a
    // chain node counts as no touch point.
    if (!m_ignoreAlpha && m_transparency < 0.999f && !node.isSupportTouch())
        return;
    // Saved and put back so that meshes following a nested piece still count for the outer one.
    TrelSupportInstance *const outer = m_currentPiece;
    m_currentPiece = &node;
    traverseByMode(node, m_modelViewStack);
    m_currentPiece = outer;
}

void TrelPickSupportsVistor::apply(TrelSupportData &node)
{
    // A mesh outside any piece has nothing to be picked as.
    if (!m_program || !m_currentPiece)
        return;
    m_program->setUniformValue("modelView", getModelViewMatrix());
    m_program->setUniformValue("projection", m_projection);
    // Ids count meshes, not pieces: a piece with three meshes takes three ids, all mapped to it.
    const quint32 id = m_nextId++;
    m_idMap.insert(id, m_currentPiece);
    m_program->setUniformValue("color", QVector4D(float(id & 0xff) / 255.0f,
                                                  float((id >> 8) & 0xff) / 255.0f,
                                                  float((id >> 16) & 0xff) / 255.0f, 1.0f));
    TrelRenderInfo info;
    info.setProgram(m_program);
    node.draw(info);
}

TrelRendOneSupportPickVistor::TrelRendOneSupportPickVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

TrelRendOneSupportPickVistor::~TrelRendOneSupportPickVistor() = default;

void TrelRendOneSupportPickVistor::apply(TrelTransform &node)
{
    traverseByMode(node, m_modelStack);
}

void TrelRendOneSupportPickVistor::apply(TrelSupportInstance &node)
{
    // Any other piece ends the walk for its whole subtree, and with no piece chosen none is
    // entered.
    if (&node == m_renderedPiece)
        traverseByMode(node, m_modelStack);
}

void TrelRendOneSupportPickVistor::apply(TrelSupportData &node)
{
    if (!m_program)
        return;
    m_program->setUniformValue("projection", m_projection);
    // This stack holds model matrices only, so the view is multiplied in here for each mesh.
    m_program->setUniformValue("modelView", m_view * getModelMatrix());
    TrelRenderInfo info;
    info.setProgram(m_program);
    node.draw(info);
}
