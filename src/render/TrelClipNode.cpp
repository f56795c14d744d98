/*
 * Wraps the traversal of a subtree in a clip state set and a cut plane, both popped in reverse
 * order afterwards so that siblings are not cut.
 */
#include "render/TrelClipNode.h"

#include "render/TrelRenderSceneVistor.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

TrelClipNode::TrelClipNode()
    : m_clipStateSet(QSharedPointer<TrelStateSet>::create())
{}

TrelClipNode::~TrelClipNode() = default;

void TrelClipNode::traverse(TrelNodeVistor &visitor)
{
    TrelRenderSceneVistor *render = visitor.asRenderSceneVistor();
    if (!render || m_clipPlane == QVector4D(0, 0, 0, 0)) {
        TrelGroup::traverse(visitor);
        return;
    }
    // Made anew from the current plane at each cutting traversal, so a plane set in between takes
    // effect at the next one.
    m_clipStateSet->addUniform(
        QSharedPointer<Uniform>::create(QStringLiteral("u_clipPlane"), m_clipPlane),
        TrelStateAttribute::ON);
    render->pushStateSet(m_clipStateSet.data());
    render->pushCutPlane(m_clipPlane);
    TrelGroup::traverse(visitor);
    render->popCutPlane();
    render->popStateSet();
}
