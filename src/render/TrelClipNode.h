#pragma once

#include "scenegraph/TrelGroup.h"

#include <QSharedPointer>
#include <QVector4D>

class TrelStateSet;

// A group whose subtree the render pass cuts with one plane ("u_clipPlane"); the slice
// preview shows the models up to the current layer with it. A plane of four exact zeros
// cuts nothing. The lit program of the subtree discards the plane's negative side, and the
// model and support meshes drawn with it leave out the triangles that lie wholly there.
class TrelClipNode : public TrelGroup
{
public:
    TrelClipNode();
    ~TrelClipNode() override;

    void traverse(TrelNodeVistor &visitor) override;

    void setClipPlane(const QVector4D &plane) { m_clipPlane = plane; }
    QVector4D getClipPlane() const { return m_clipPlane; }
    QSharedPointer<TrelStateSet> getClipStateSet() const { return m_clipStateSet; }

private:
    QVector4D m_clipPlane;
    QSharedPointer<TrelStateSet> m_clipStateSet;
};
