#pragma once

#include "modelio/TrelProjectSupports.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVector3D>

class QXmlStreamWriter;

// Support chains in project files. A file keeps no pieces and no meshes: one flat
// "support" record per support (a head chain, a support hanging from its body, a
// connection or a little support) and the model's base as "foundation". The reader
// rebuilds chain nodes from the records and the support library builds the pieces again.

// Writes the "supports" element of one model and, when the pieces have a base with at
// least one outline point, the "foundation" element after it.
class TrelSupportChainWriter
{
public:
    explicit TrelSupportChainWriter(QXmlStreamWriter &xml);

    void writeSupports(const TrelSupportChains &chains);

private:
    const TrelSupportChainNode *node(int position) const;
    const TrelSupportChainNode *next(const TrelSupportChainNode *node) const;
    // The node's piece index, -1 without a node.
    static int pieceIndexOf(const TrelSupportChainNode *node);

    void writeHeadRecord(const TrelSupportChainNode &head);
    void writeBodyRecord(const TrelSupportChainNode &body);
    void writeLinkRecord(const TrelSupportChainNode &link, bool little);
    void writeBase(const TrelSupportChainNode &base);

    void writeAttr3D(const char *tag, const QVector3D &value);
    void writeAttr2d(const char *tag, double top, double bottom);
    void writeRadius(double top, double mid, double bottom);
    void writeAttachShape(const QString &top, const QString &mid, const QString &bottom);
    void writeNumberText(const char *tag, int value);
    void writeConnections(int index1, int index2);

    QXmlStreamWriter &m_xml;
    const TrelSupportChains *m_chains = nullptr;
};

// One "support" record as read; fields a record lacks keep these values.
struct TrelSupportRecord
{
    QVector3D topPoint{0.0f, 0.0f, 0.0f};
    QVector3D bottomPoint{0.0f, 0.0f, 0.0f};
    QVector3D topNormal{0.0f, 0.0f, 0.0f};
    QVector3D bottomNormal{0.0f, 0.0f, 0.0f};
    int headType = 5;
    double lengthTop = 0.0;
    double lengthBottom = 0.0;
    double penetrationTop = 0.0;
    double radiusTop = 0.0;
    double radiusMid = 0.0;
    int type = 0;
    // From "attachShape": mid "Body" 1, "Body_Octagon" 2, present but empty 0, else 1;
    // bottom "Foot" 1, "Foot_Octagon" 2, else 0. bottomWord is the bottom word itself.
    int bodyShape = TrelSupportChainNode::SHAPE_PLAIN;
    int footShape = TrelSupportChainNode::SHAPE_IN_BASE;
    QString bottomWord;
    int index = -1;
    int next = -1;
    int index1 = -1;
    int index2 = -1;
};

// One "foundation" element as read.
struct TrelSupportFoundation
{
    bool hasInfo = false;
    int baseKind = 4;
    double thickness = 0.5;
    double diameter = 1.0;
    QList<QVector3D> points;
};

// Rebuilds the chain nodes of one "object" from its records, in the order they come.
class TrelSupportChainReader
{
public:
    // Words of "attachShape".
    static int bodyShapeOf(const QString &mid, bool present);
    static int footShapeOf(const QString &bottom);

    // A new object: no nodes, empty tables.
    void beginObject();
    // A "supports" element: the synthetic index counter starts again.
    void beginSupports();
    void addRecord(const TrelSupportRecord &record);
    void addFoundation(const TrelSupportFoundation &foundation);
    // Links the nodes through the next and connection tables and hands them over in
    // creation order; the reader is empty afterwards.
    QList<TrelSupportChainNode> finishObject();

    qsizetype nodeCount() const { return m_nodes.size(); }

private:
    int append(const TrelSupportChainNode &node);
    void link(int upper, int lower);
    // A node from a to b: direction the unit vector, length the distance.
    static TrelSupportChainNode span(int type, const QVector3D &a, const QVector3D &b);
    bool reaches(int from, int target) const;
    void linkNextTable();
    void linkConnectionTable();

    QList<TrelSupportChainNode> m_nodes;
    QMap<int, int> m_indexTable;             // piece index -> node
    QMap<int, int> m_nextTable;              // piece index -> piece index below
    QMap<int, QList<int>> m_connectionTable; // connection index -> its two body indices
    int m_syntheticIndex = 9999999;
};
