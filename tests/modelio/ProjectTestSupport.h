#pragma once

#include "modelio/TrelDB.h"
#include "modelio/TrelProjectSupports.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector3D>
#include <QXmlStreamReader>

#include <atomic>

// Scenes, support chains and project archives built in the project-file tests.
namespace ProjectTest {

using Node = TrelSupportChainNode;

// An indexed box mesh: 8 vertices, 12 outward triangles.
inline QSharedPointer<TrelModelData> boxMesh(const QVector3D &lo, const QVector3D &hi)
{
    auto vertices
        = QSharedPointer<QList<QVector3D>>::create(QList<QVector3D>{{lo.x(), lo.y(), lo.z()},
                                                                    {hi.x(), lo.y(), lo.z()},
                                                                    {hi.x(), hi.y(), lo.z()},
                                                                    {lo.x(), hi.y(), lo.z()},
                                                                    {lo.x(), lo.y(), hi.z()},
                                                                    {hi.x(), lo.y(), hi.z()},
                                                                    {hi.x(), hi.y(), hi.z()},
                                                                    {lo.x(), hi.y(), hi.z()}});
    auto indices = QSharedPointer<QList<unsigned int>>::create(
        QList<unsigned int>{0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                            1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7});
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(vertices);
    mesh->setIndiceArray(indices);
    return mesh;
}

inline QSharedPointer<TrelModelInstance>
instanceOf(const QSharedPointer<TrelModelData> &mesh, const QVector3D &position,
           const QString &unit = QStringLiteral("millimeter"))
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(position);
    instance->setValueUnit(unit);
    return instance;
}

inline TrelDB::TrelModelInstanceWithSupports record(const QSharedPointer<TrelModelInstance> &i,
                                                    const QString &name,
                                                    bool withSupportList = false)
{
    TrelDB::TrelModelInstanceWithSupports r;
    r._instance = i;
    r._name = name;
    if (withSupportList)
        r._supportInstanceList = QSharedPointer<TrelSupportList>::create();
    return r;
}

inline Node node(int type, const QVector3D &start, float startRadius, const QVector3D &end,
                 float endRadius, const QVector3D &direction, float length, int piece)
{
    Node n;
    n.type = type;
    n.startPoint = start;
    n.startRadius = startRadius;
    n.endPoint = end;
    n.endRadius = endRadius;
    n.direction = direction;
    n.length = length;
    n.pieceIndex = piece;
    return n;
}

// Links upper -> lower as chains do (next down, upper list up).
inline void link(QList<Node> &nodes, int upper, int lower)
{
    nodes[upper].next = lower;
    nodes[lower].upper.append(upper);
}

// One support as the support generation builds it, standing on the tray on a foot:
// touch point, head, joint, body, foot, with these piece indices from firstPiece on.
// Every field a project file carries is chosen so that the reader rebuilds it as it was.
inline void appendFootSupport(TrelSupportChains &chains, const QVector3D &top, int firstPiece,
                              int bodyShape = Node::SHAPE_OCTAGON)
{
    QList<Node> &n = chains.nodes;
    const int at = int(n.size());
    const QVector3D normal(0.0f, 0.0f, 1.0f); // towards the touch point
    const float contact = 0.25f;
    const float headLength = 1.5f;
    const QVector3D headEnd = top - headLength * normal;
    const QVector3D footTop(top.x(), top.y(), 1.0f);
    const QVector3D footEnd(top.x(), top.y(), 0.0f);
    n.append(node(Node::TOUCH, top, contact, {0, 0, 0}, -1.0f, {0, 0, 0}, -1.0f, firstPiece));
    n.append(
        node(Node::HEAD, top, contact * 0.6f, headEnd, 0.4f, normal, headLength, firstPiece + 1));
    n.append(node(Node::JOINT, headEnd, 0.5f, {0, 0, 0}, -1.0f, {0, 0, 0}, -1.0f, firstPiece + 2));
    n.append(node(Node::BODY, headEnd, 0.5f, footTop, -1.0f, {0, 0, -1}, headEnd.z() - 1.0f,
                  firstPiece + 3));
    n.append(node(Node::FOOT, footTop, 0.5f, footEnd, 0.5f, {0, 0, -1}, 1.0f, firstPiece + 4));
    n[at + 3].shape = bodyShape;
    n[at + 4].shape = Node::SHAPE_OCTAGON;
    for (int k = 0; k < 4; ++k)
        link(n, at + k, at + k + 1);
    for (int k = 0; k < 5; ++k)
        chains.pieceNodes.append(at + k);
}

// Records what the project writer and reader ask of the support library. Pieces it
// "builds" are null pointers, one per node that is no base, with indices in node order.
class FakeSupportBridge : public TrelProjectSupportBridge
{
public:
    TrelSupportChains chainsOf(const TrelModelInstance &instance,
                               const TrelSupportList &pieces) const override
    {
        ++chainCalls;
        Q_UNUSED(pieces);
        return chains.value(&instance);
    }

    Supports buildSupports(const QSharedPointer<TrelModelInstance> &instance,
                           const QList<TrelSupportChainNode> &nodes,
                           const std::atomic<bool> *cancelFlag) override
    {
        built.append(nodes);
        builtFor.append(instance.data());
        cancelSeen.append(cancelFlag && cancelFlag->load());
        Supports supports;
        supports.pieces = QSharedPointer<TrelSupportList>::create();
        for (const TrelSupportChainNode &n : nodes) {
            if (n.type != Node::BASE)
                supports.pieces->append(QSharedPointer<TrelSupportInstance>());
        }
        supports.group = QSharedPointer<TrelGroup>::create();
        return supports;
    }

    // The chains as the fake's generation would hand them back for writing: piece
    // indices in node order (bases have none), every node a piece.
    static TrelSupportChains asBuilt(const QList<TrelSupportChainNode> &nodes)
    {
        TrelSupportChains chains;
        chains.nodes = nodes;
        int piece = 0;
        for (int k = 0; k < chains.nodes.size(); ++k) {
            if (chains.nodes[k].type != Node::BASE)
                chains.nodes[k].pieceIndex = piece++;
            chains.pieceNodes.append(k);
        }
        return chains;
    }

    QHash<const TrelModelInstance *, TrelSupportChains> chains;
    mutable int chainCalls = 0;
    QList<QList<TrelSupportChainNode>> built;
    QList<const TrelModelInstance *> builtFor;
    QList<bool> cancelSeen;
};

// The bytes of an archive's first entry, with its name; empty when there is none.
struct Entry
{
    QString name;
    QByteArray data;
    int method = -1;
    int flags = 0;
    int count = 0;
};

inline Entry firstEntry(const QString &archivePath)
{
    Entry entry;
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return entry;
    entry.count = zip.getEntriesCount();
    if (!zip.goToFirstFile())
        return entry;
    QuaZipFileInfo64 info;
    zip.getCurrentFileInfo(&info);
    entry.name = info.name;
    entry.method = info.method;
    entry.flags = info.flags;
    QuaZipFile file(&zip);
    if (file.open(QIODevice::ReadOnly))
        entry.data = file.readAll();
    return entry;
}

// The attributes of every element named name, in document order, each as a name list.
inline QList<QStringList> attributeNames(const QByteArray &xml, const QString &name)
{
    QList<QStringList> lists;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name) {
            QStringList names;
            for (const QXmlStreamAttribute &a : reader.attributes())
                names.append(a.name().toString());
            lists.append(names);
        }
    }
    return lists;
}

// The value of attribute of the n-th element named name.
inline QString attributeOf(const QByteArray &xml, const QString &name, const QString &attribute,
                           int n = 0)
{
    QXmlStreamReader reader(xml);
    int seen = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name
            && seen++ == n)
            return reader.attributes().value(attribute).toString();
    }
    return QString();
}

// The names of the child elements of the n-th element named name, in order.
inline QStringList childNames(const QByteArray &xml, const QString &name, int n = 0)
{
    QXmlStreamReader reader(xml);
    int seen = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name
            && seen++ == n) {
            QStringList children;
            int depth = 0;
            while (!reader.atEnd()) {
                const auto token = reader.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    if (depth == 0)
                        children.append(reader.name().toString());
                    ++depth;
                } else if (token == QXmlStreamReader::EndElement) {
                    if (depth == 0)
                        return children;
                    --depth;
                }
            }
            return children;
        }
    }
    return {};
}

// Node lists compared on what a file carries: the reader gives no piece indices.
inline bool sameChains(QList<Node> a, QList<Node> b)
{
    for (Node &n : a)
        n.pieceIndex = -1;
    for (Node &n : b)
        n.pieceIndex = -1;
    return a == b;
}

inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline int countOf(const QByteArray &xml, const QString &name)
{
    return int(attributeNames(xml, name).size());
}

// Files in dir other than the listed ones (temporary files left behind).
inline QStringList strayFiles(const QString &dir, const QStringList &expected)
{
    QStringList stray;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        if (!expected.contains(name))
            stray.append(name);
    }
    return stray;
}

} // namespace ProjectTest
