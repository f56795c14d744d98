#pragma once

#include "scene/SelectedModelSupportChangedDelegate.h"

#include <QList>
#include <QSharedPointer>
#include <QVector3D>

#include <atomic>

class TrelGroup;
class TrelModelInstance;

// One node of a support chain as a project file sees it: the fields of a support-chain
// node that project files carry, with links given as positions in the node list they
// belong to (-1 for none). The support library turns its own chain nodes into these and
// back; project files never see its classes.
struct TrelSupportChainNode
{
    enum Type {
        NONE = 0,
        TOUCH = 1,
        HEAD = 2,
        JOINT = 3,
        BODY = 4,
        FOOT = 5,
        LOWER_JOINT = 6,
        LOWER_HEAD = 7,
        INTERNAL_TOUCH = 8,
        CONNECTION = 9,
        LITTLE = 10,
        BASE = 11,
    };
    enum Shape { SHAPE_IN_BASE = 0, SHAPE_PLAIN = 1, SHAPE_OCTAGON = 2 };

    int type = NONE;
    QVector3D startPoint{0.0f, 0.0f, 0.0f};
    float startRadius = -1.0f;
    QVector3D endPoint{0.0f, 0.0f, 0.0f};
    float endRadius = -1.0f;
    QVector3D direction{0.0f, 0.0f, 0.0f};
    float length = -1.0f;
    int shape = SHAPE_PLAIN;
    int baseKind = 1;
    // The nodes directly above; the node directly below.
    QList<int> upper;
    int next = -1;
    // Base only: its outline points.
    QList<QVector3D> points;
    // Support index of the piece built from the node (its position in the model's piece
    // list when it was generated); -1 when no piece was built from it.
    int pieceIndex = -1;
    // Connection only: the two bodies it joins. Body only: the connections attached to it.
    QList<int> connectionEnds;
    QList<int> connections;

    bool operator==(const TrelSupportChainNode &other) const;
    bool operator!=(const TrelSupportChainNode &other) const { return !(*this == other); }
};

// The chains of one model's support pieces.
struct TrelSupportChains
{
    QList<TrelSupportChainNode> nodes;
    // For every piece, in the order of the piece list, the position of its node in nodes;
    // -1 for a piece without a node.
    QList<int> pieceNodes;
};

// What project files need of the support library, which implements it: the writer asks
// for the chains of a model's pieces, the reader hands over the nodes it rebuilt and gets
// pieces back. Both run on worker threads (the writer's and the loader's) while the user
// interface is locked; neither call keeps the arguments.
class TrelProjectSupportBridge
{
public:
    struct Supports
    {
        QSharedPointer<TrelSupportList> pieces;
        QSharedPointer<TrelGroup> group; // holds the pieces
    };

    virtual ~TrelProjectSupportBridge() = default;

    // The chains of the pieces of instance, in the list's order.
    virtual TrelSupportChains chainsOf(const TrelModelInstance &instance,
                                       const TrelSupportList &pieces) const = 0;

    // Builds the pieces of instance from nodes (in creation order, linked; a base node
    // carries its own settings) and the group that holds them. Stops early, with what it
    // has, once cancelFlag (may be null) is set. Pieces without a node kind of their own
    // are not built; an empty result means no piece.
    virtual Supports buildSupports(const QSharedPointer<TrelModelInstance> &instance,
                                   const QList<TrelSupportChainNode> &nodes,
                                   const std::atomic<bool> *cancelFlag)
        = 0;

    // The process-wide bridge, installed once at start-up by the support library's owner;
    // null until then. Writers and readers without a bridge of their own use it.
    static void install(TrelProjectSupportBridge *bridge) { s_installed.store(bridge); }
    static TrelProjectSupportBridge *installed() { return s_installed.load(); }

private:
    static inline std::atomic<TrelProjectSupportBridge *> s_installed{nullptr};
};
