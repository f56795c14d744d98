#pragma once

#include "support/TrelSupportParam.h"

#include <QList>
#include <QSharedPointer>

class TrelGroup;
class TrelModelInstance;
class TrelSupportFactory;
class TrelSupportInstance;
struct TrelSupportTreeData;

// Turns chain nodes into support pieces under one group, listed in building order with
// matching indices; touch pieces go to the front of the group. Generation and project
// reading both build through it, so the two give the same pieces from the same nodes.
class TrelSupportPieceBuilder
{
public:
    using Node = QSharedPointer<TrelSupportTreeData>;
    using PieceList = QList<QSharedPointer<TrelSupportInstance>>;

    // Base settings: the style, the radius and the plate height.
    struct BaseSettings
    {
        TrelSupportParam::BaseStyle style = TrelSupportParam::BASE_LINEAR;
        float radius = TrelSupportParam::defaultBodyRadius;
        float height = TrelSupportParam::defaultFootHeight + 0.001f;
    };

    // Pieces go into group and pieces (both kept by the caller); instance is not owned.
    TrelSupportPieceBuilder(TrelSupportFactory &factory, TrelModelInstance *instance,
                            QSharedPointer<TrelGroup> group, QSharedPointer<PieceList> pieces);

    // Hand edits build by other rules: touch points and head starts take the given radii
    // (the current parameters), every piece goes to the end of the group, and indices count
    // on from indexBase. Without a model, pieces get neither a model nor an index.
    void useEditingRules(float touchRadius, float headStartRadius, int indexBase);
    // The piece or pieces of one node (a little support: three, and two new end nodes).
    void build(const Node &node);
    // Style 1: feet keep their shape, no base. Other styles: feet stand in one base made
    // under all of them, none without feet.
    void buildBase(const QList<Node> &nodes, const BaseSettings &settings);
    // The settings a saved base node holds; false without one.
    static bool storedBase(const QList<Node> &nodes, BaseSettings &settings);

private:
    void keep(const QSharedPointer<TrelSupportInstance> &piece, const Node &node,
              bool inFront = false);

    TrelSupportFactory &m_factory;
    TrelModelInstance *m_instance;
    QSharedPointer<TrelGroup> m_group;
    QSharedPointer<PieceList> m_pieces;
    bool m_editing = false;
    float m_touchRadius = 0.0f;
    float m_headStartRadius = 0.0f;
    int m_indexBase = 0;
};
