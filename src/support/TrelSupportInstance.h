#pragma once

#include "scene/TrelSupportPieceQuery.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"
#include "support/TrelSupportTreeData.h"

#include <QSharedPointer>

class TrelModelInstance;
class TrelSupportData;

// One support piece in the scene: a position-attitude transform whose only child is the
// piece's mesh, built from one chain node. The piece owns its node; the owning model
// instance is a plain, non-owning link.
//
// Meshes of touch points, joints, bodies and feet are shared by many pieces, possibly built
// in two threads at once; the parent links of a mesh are therefore only changed under one
// process-wide lock, by the piece operations that attach and detach meshes.
class TrelSupportInstance : public TrelPositionAttitudeTransfrom, public TrelSupportPieceQuery
{
public:
    TrelSupportInstance();
    ~TrelSupportInstance() override;
    TrelSupportInstance(const TrelSupportInstance &) = delete;
    TrelSupportInstance &operator=(const TrelSupportInstance &) = delete;

    void accept(TrelNodeVistor &visitor) override;

    QSharedPointer<TrelSupportTreeData> treeRelation() const { return m_treeRelation; }
    void setTreeRelation(QSharedPointer<TrelSupportTreeData> node)
    {
        m_treeRelation = std::move(node);
    }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    TrelModelInstance *instance() const { return m_instance; }
    void setInstance(TrelModelInstance *instance) { m_instance = instance; }
    float getColorAlpha() const { return m_colorAlpha; }
    void setColorAlpha(float alpha) override { m_colorAlpha = alpha; }
    bool isInEdit() const { return m_inEdit; }
    void setInEdit(bool inEdit) { m_inEdit = inEdit; }

    // Type of the chain node; SUPPORT_NONE without one.
    int getSupportDataType() const override;
    // Predicates on the chain node's type; false for a piece without a chain node.
    bool isSupportTouch() const;
    bool isSupportBodyOrLittle() const;
    bool isLittleSupport() const;
    bool isSupportBodyOrConn() const;
    bool isSupportUporDown() const;

    // The mesh child, or null.
    QSharedPointer<TrelSupportData> meshChild() const;

protected:
    // Makes mesh the only child (none for null).
    void setMeshChild(const QSharedPointer<TrelSupportData> &mesh);

    // |a - b| in double precision, as float.
    static float distance(const QVector3D &a, const QVector3D &b);
    // The shortest-arc turn of +Z onto d; the identity when the length is zero.
    static QQuaternion rotationOnto(const QVector3D &d, float length);

private:
    TrelModelInstance *m_instance = nullptr;
    QSharedPointer<TrelSupportTreeData> m_treeRelation;
    int m_index = -1;
    bool m_inEdit = false;
    float m_colorAlpha = 1.0f;
};
