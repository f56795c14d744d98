/*
 * Draws a subtree several times under different state. An effect defines its techniques on first
 * use, settles on one and hands it the visitor; the technique pushes each pass's state set around
 * one plain traversal of the effect's children. The outline supplies a stencil technique and
 * passes its width and colour down to it, before or after the passes exist.
 */
#include "render/TrelEffect.h"

#include "render/TrelRenderLog.h"
#include "render/TrelRenderSceneVistor.h"
#include "scenegraph/TrelStateAttributes.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QDebug>

TrelTechnique::TrelTechnique() = default;

TrelTechnique::~TrelTechnique() = default;

void TrelTechnique::addPass(const QSharedPointer<TrelStateSet> &pass)
{
    if (pass)
        m_passes.append(pass);
}

void TrelTechnique::traverse(TrelNodeVistor &visitor, TrelEffect &effect)
{
    if (m_passes.isEmpty())
        define_passes();
    TrelRenderSceneVistor *render = visitor.asRenderSceneVistor();
    if (!render) {
        // inheritedTraverse() goes straight to the group's children; calling the effect's own
        // traverse() here could lead back into this technique without end.
        effect.inheritedTraverse(visitor);
        return;
    }
    for (const QSharedPointer<TrelStateSet> &pass : std::as_const(m_passes)) {
        render->pushStateSet(pass.data());
        effect.inheritedTraverse(visitor);
        render->popStateSet();
    }
}

TrelEffect::TrelEffect() = default;

TrelEffect::~TrelEffect() = default;

void TrelEffect::traverse(TrelNodeVistor &visitor)
{
    if (!m_enabled) {
        TrelGroup::traverse(visitor);
        return;
    }
    if (!m_techniquesDefined) {
        // Drops what a failed attempt may have added, since definition is tried again at each
        // traversal until it succeeds. Until then the subtree is not visited at all.
        m_techniques.clear();
        m_techniquesDefined = defineTechniques();
        if (!m_techniquesDefined) {
            qCDebug(lcTrelRender) << "could not define techniques for effect!";
            return;
        }
    }
    // The choice is made once and kept. If validation gives false, true, true, index 1 is taken;
    // if none validates, index 0 is.
    if (m_selectedTechnique == -1) {
        m_selectedTechnique = 0;
        for (int i = 0; i < m_techniques.size(); ++i) {
            if (m_techniques.at(i) && m_techniques.at(i)->validate()) {
                m_selectedTechnique = i;
                break;
            }
        }
    }
    // value() gives a null pointer for an index outside the list, so an effect without techniques
    // falls back to the plain traversal.
    const QSharedPointer<TrelTechnique> technique = m_techniques.value(m_selectedTechnique);
    if (technique)
        technique->traverse(visitor, *this);
    else
        TrelGroup::traverse(visitor);
}

TrelOutline::OutlineTechnique::OutlineTechnique() = default;

TrelOutline::OutlineTechnique::~OutlineTechnique() = default;

void TrelOutline::OutlineTechnique::define_passes()
{
    const unsigned flags = TrelStateAttribute::ON | TrelStateAttribute::OVERRIDE;

    auto first = QSharedPointer<TrelStateSet>::create();
    auto mark = QSharedPointer<TrelStencil>::create();
    mark->setFunction(GL_ALWAYS, 1, ~0u);
    // Only fragments that also pass the depth test write the 1; those hidden behind other geometry
    // leave the stencil as it was.
    mark->setOperation(GL_KEEP, GL_KEEP, GL_REPLACE);
    mark->setWriteMask(~0u);
    first->setAttribute(mark, flags);
    first->setMode(GL_STENCIL_TEST, flags);
    addPass(first);

    auto second = QSharedPointer<TrelStateSet>::create();
    auto outside = QSharedPointer<TrelStencil>::create();
    // Lines are centred on the edges, so their inner half falls on marked pixels and is rejected.
    // The stencil must not already hold 1 around the shape, or the outline is missing there.
    outside->setFunction(GL_NOTEQUAL, 1, ~0u);
    // Outline pixels become 1 as well, so overlapping segments do not draw a pixel twice.
    outside->setOperation(GL_KEEP, GL_KEEP, GL_REPLACE);
    outside->setWriteMask(~0u);
    second->setAttribute(outside, flags);
    second->setMode(GL_STENCIL_TEST, flags);
    second->setAttribute(
        QSharedPointer<PolygonMode>::create(PolygonMode::FRONT_AND_BACK, PolygonMode::LINE), flags);
    // Kept as a member, like the colour uniform, so the setters can change the finished pass; both
    // are null until the passes are defined.
    m_lineWidth = QSharedPointer<LineWidth>::create(m_width);
    second->setAttribute(m_lineWidth, flags);
    m_colorUniform = QSharedPointer<Uniform>::create(QStringLiteral("color"), m_color);
    second->addUniform(m_colorUniform, flags);
    addPass(second);
}

void TrelOutline::OutlineTechnique::setWidth(float width)
{
    m_width = width;
    if (m_lineWidth)
        m_lineWidth->setWidth(width);
}

void TrelOutline::OutlineTechnique::setColor(const QVector4D &color)
{
    m_color = color;
    if (m_colorUniform)
        m_colorUniform->set(color);
}

TrelOutline::TrelOutline() = default;

TrelOutline::~TrelOutline() = default;

void TrelOutline::traverse(TrelNodeVistor &visitor)
{
    TrelGroup::traverse(visitor);
}

bool TrelOutline::defineTechniques()
{
    m_outlineTechnique = QSharedPointer<OutlineTechnique>::create();
    addTechnique(m_outlineTechnique);
    // Hands over values set before the technique existed; define_passes() runs later and reads
    // them from there.
    m_outlineTechnique->setWidth(m_width);
    m_outlineTechnique->setColor(m_color);
    return true;
}

void TrelOutline::setWidth(float width)
{
    m_width = width;
    if (m_outlineTechnique)
        m_outlineTechnique->setWidth(width);
}

void TrelOutline::setColor(const QVector4D &color)
{
    m_color = color;
    if (m_outlineTechnique)
        m_outlineTechnique->setColor(color);
}
