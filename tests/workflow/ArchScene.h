#pragma once

// A dental arch with supports and a raft in the window's scene, and the state of the scene an
// undo has to give back, for the tests of undo through the window.

#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportPieceBuilder.h"
#include "support/TrelSupportTreeData.h"
#include "workflow/TrelMainWidget.h"

#include <QTest>

#include <cmath>

namespace ArchScene {
using Node = TrelSupportTreeData;
using NodePtr = QSharedPointer<TrelSupportTreeData>;

// FNV-1a over the bytes of plain values.
struct Digest
{
    quint64 h = 1469598103934665603ull;
    template<typename T>
    void add(const T &v)
    {
        const auto *p = reinterpret_cast<const unsigned char *>(&v);
        for (size_t i = 0; i < sizeof(T); ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    template<typename T>
    void addList(const QList<T> *list)
    {
        add(list ? list->size() : qsizetype(-1));
        if (list)
            for (const T &v : *list)
                add(v);
    }
};

inline TrelModelData *meshOf(TrelModelInstance *instance)
{
    TrelGetModelDataVisitor visitor;
    instance->accept(visitor);
    return visitor.modelData();
}

// A horseshoe of an arch: half an annulus (radii 15 and 25 mm) 8 mm high, closed, its front
// over the tray's centre, in 16 segments.
inline QSharedPointer<TrelModelInstance> addArch(TrelModelInstanceManager *manager)
{
    // n segments round the arch, m rings across its top and bottom, so that a brush finds
    // a patch to raise.
    const int n = 32, m = 6;
    QList<QVector3D> v;
    for (int i = 0; i <= n; ++i) {
        const float a = float(M_PI) * float(i) / float(n);
        for (int j = 0; j <= m; ++j) {
            const float r = 15.0f + 10.0f * float(j) / float(m);
            for (const float z : {0.0f, 8.0f})
                v << QVector3D(r * std::cos(a), r * std::sin(a) - 20.0f, z);
        }
    }
    const auto bottom = [](int i, int j) { return unsigned((i * (m + 1) + j) * 2); };
    const auto top = [](int i, int j) { return unsigned((i * (m + 1) + j) * 2 + 1); };
    QList<unsigned int> f;
    const auto quad
        = [&f](unsigned a, unsigned b, unsigned c, unsigned d) { f << a << b << c << a << c << d; };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            quad(top(i, j), top(i, j + 1), top(i + 1, j + 1), top(i + 1, j));
            quad(bottom(i, j), bottom(i + 1, j), bottom(i + 1, j + 1), bottom(i, j + 1));
        }
        quad(bottom(i, m), bottom(i + 1, m), top(i + 1, m), top(i, m));
        quad(bottom(i, 0), top(i, 0), top(i + 1, 0), bottom(i + 1, 0));
    }
    for (int j = 0; j < m; ++j) {
        quad(bottom(0, j), bottom(0, j + 1), top(0, j + 1), top(0, j));
        quad(bottom(n, j), top(n, j), top(n, j + 1), bottom(n, j + 1));
    }
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(v));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(f));
    data->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(f.size(), QVector2D()));
    TrelMeshPreparation::rebuildArrays(*data);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(data);
    instance->setName(QStringLiteral("arch"));
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = instance;
    manager->addInstanceEntryListWithoutLocation({entry});
    return instance;
}

// Posts in front of the arch with a full raft under their feet, as a generation leaves them.
inline void giveSupports(TrelSupportManager *supports, TrelModelInstance *arch)
{
    QList<NodePtr> nodes;
    for (const QPointF &at : {QPointF(-12, -30), QPointF(0, -30), QPointF(12, -30)}) {
        const QVector3D t(float(at.x()), float(at.y()), 6), h = t - QVector3D(0, 0, 1),
                                                            b(float(at.x()), float(at.y()), 1),
                                                            g(float(at.x()), float(at.y()), 0);
        QList<NodePtr> chain;
        const auto node
            = [](Node::SupportDataType type, QVector3D s, QVector3D e, float r1, float r2) {
                  auto n = NodePtr::create();
                  n->type = type;
                  n->startPoint = s;
                  n->endPoint = e;
                  n->startRadius = r1;
                  n->endRadius = r2;
                  return n;
              };
        chain << node(Node::SUPPORT_TOUCH, t, t, 0.3f, 0.3f)
              << node(Node::SUPPORT_HEAD, t, h, 0.3f, 0.5f)
              << node(Node::SUPPORT_JOINT, h, h, 0.5f, 0.5f)
              << node(Node::SUPPORT_BODY, h, b, 0.5f, 0.5f)
              << node(Node::SUPPORT_FOOT, b, g, 0.5f, 0.5f);
        // Axes and lengths as a generation sets them: a drag and its undo re-place the head
        // along them. Touch and head point from the head's end up to the touch; a joint has
        // no axis and is as long as it is wide.
        for (const NodePtr &n : std::as_const(chain)) {
            n->direction = (n->endPoint - n->startPoint).normalized();
            n->length = (n->endPoint - n->startPoint).length();
        }
        chain[0]->direction = chain[1]->direction = (t - h).normalized();
        chain[0]->length = chain[0]->startRadius;
        chain[2]->direction = QVector3D();
        chain[2]->length = chain[2]->startRadius;
        for (qsizetype k = 1; k < chain.size(); ++k) {
            chain[k]->preNodes.append(chain[k - 1]);
            chain[k - 1]->nextNode = chain[k];
        }
        nodes += chain;
    }
    auto group = QSharedPointer<TrelGroup>::create();
    auto pieces = QSharedPointer<TrelSupportList>::create();
    TrelGeneralSupportFactory1 factory;
    TrelSupportPieceBuilder builder(factory, arch, group, pieces);
    for (const NodePtr &n : std::as_const(nodes))
        builder.build(n);
    TrelSupportPieceBuilder::BaseSettings base;
    base.style = TrelSupportParam::BASE_FULL;
    builder.buildBase(nodes, base);
    supports->internalAddSupportByInstance({{arch, group}}, {{arch, pieces}});
}

// What an undo has to give back, model by model in the scene's order.
struct SceneState
{
    QList<TrelModelInstance *> models;
    quint64 meshes = 0;
    int supports = 0;
    quint64 supportDigest = 0;
    quint64 raft = 0;
    QList<bool> repairMarks;
    int drawnPieces = 0;

    static SceneState of(TrelMainWidget &widget)
    {
        SceneState s;
        TrelSupportManager *supports = widget.getSupportManager();
        Digest mesh, raft;
        quint64 pieceDigests = 0;
        s.models = widget.getModelInstanceManager()->getAllInstances();
        for (TrelModelInstance *model : std::as_const(s.models)) {
            if (const TrelModelData *data = meshOf(model)) {
                mesh.addList(data->getVertexArray());
                mesh.addList(data->getIndexArray());
                mesh.addList(data->getNormalArray());
                mesh.addList(data->getPickedFaceArray());
            }
            mesh.add(model->getPosition());
            mesh.add(model->getAttitude());
            mesh.add(model->getScale());
            s.repairMarks << model->getNeedRepairTopoFlag();
            const QSharedPointer<TrelSupportList> list = supports->getSupportsByInstance(model);
            const QSharedPointer<TrelGroup> group = supports->getAllSupportGroups().value(model);
            s.drawnPieces += group ? int(group->getNumChildren()) : 0;
            for (const QSharedPointer<TrelSupportInstance> &piece : std::as_const(*list)) {
                const NodePtr node = piece ? piece->treeRelation() : NodePtr();
                if (!node)
                    continue;
                if (node->type == Node::SUPPORT_BASE) {
                    raft.add(int(node->baseStyle));
                    raft.addList(&node->points);
                    continue;
                }
                ++s.supports;
                // The order of the list is not shown anywhere: each piece counts alike.
                Digest one;
                one.add(int(node->type));
                one.add(node->startPoint);
                one.add(node->endPoint);
                one.add(piece->getPosition());
                pieceDigests += one.h;
            }
        }
        s.meshes = mesh.h;
        s.supportDigest = pieceDigests;
        s.raft = raft.h;
        return s;
    }
};

inline bool operator==(const SceneState &a, const SceneState &b)
{
    return a.models == b.models && a.meshes == b.meshes && a.supports == b.supports
           && a.supportDigest == b.supportDigest && a.raft == b.raft
           && a.repairMarks == b.repairMarks && a.drawnPieces == b.drawnPieces;
}

inline char *toString(const SceneState &s)
{
    return QTest::toString(QStringLiteral("models %1 mesh %2 supports %3/%4 raft %5 marks %6 "
                                          "drawn %7")
                               .arg(s.models.size())
                               .arg(s.meshes, 0, 16)
                               .arg(s.supports)
                               .arg(s.supportDigest, 0, 16)
                               .arg(s.raft, 0, 16)
                               .arg(s.repairMarks.count(true))
                               .arg(s.drawnPieces));
}

} // namespace ArchScene
