#pragma once

#include "scene/FacetTri.h"
#include "scenegraph/HalfEdge.h"
#include "scenegraph/TrelBoundingBoxf.h"
#include "scenegraph/TrelNodeVistor.h"

#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QSharedPointer>
#include <QVector3D>

#include <vector>

// Passes that collect something from the scene or change it: built on the stack for one
// pass and read right after it; reset() makes one ready for another pass.

// Every mesh met under a placed model, with the models that show it in traversal order.
class TrelCollectSceneInfoVistor : public TrelNodeVistor
{
public:
    using SceneInfo = QMap<TrelModelData *, QList<TrelModelInstance *>>;

    TrelCollectSceneInfoVistor();

    void reset() override;
    using TrelNodeVistor::apply;
    void apply(TrelModelInstance &instance) override;
    void apply(TrelModelData &modelData) override;

    const SceneInfo &getSceneInfo() const { return m_sceneInfo; }

private:
    SceneInfo m_sceneInfo;
    TrelModelInstance *m_currentInstance = nullptr;
};

// The last mesh below the node it is sent over, or null.
class TrelCollectModelVisitor : public TrelNodeVistor
{
public:
    TrelCollectModelVisitor();

    using TrelNodeVistor::apply;
    void apply(TrelModelData &modelData) override;

    TrelModelData *getModelData() const { return m_modelData; }

private:
    TrelModelData *m_modelData = nullptr;
};

// Union of the boxes of every placed model met, in the frame it is sent over; the empty
// box when there is none. Does not enter the models.
class TrelComputeInstanceBoundVistor : public TrelNodeVistor
{
public:
    TrelComputeInstanceBoundVistor();

    void reset() override;
    using TrelNodeVistor::apply;
    void apply(TrelModelInstance &instance) override;

    TrelBoundingBoxf getBoundingBox() const { return m_boundingBox; }

private:
    TrelBoundingBoxf m_boundingBox;
};

// Lays every placed model met on the tray: its lowest point moves to z = 0. A model with
// an empty box is left where it is.
class TrelFloorInstanceVistor : public TrelNodeVistor
{
public:
    TrelFloorInstanceVistor();

    using TrelNodeVistor::apply;
    void apply(TrelModelInstance &instance) override;
};

// The geometry of one placed model in scene coordinates, by its own placement only. Under
// an odd number of mirrored axes every triangle's winding is reversed so that it still
// faces out. Normals go through the inverse transpose and are normalised, so they stay
// perpendicular under a non-uniform scale. The indices are not offset: one visitor serves
// one model with one mesh. Its users read and set the fields directly.
class TrelModelWorldCoordVisitor : public TrelNodeVistor
{
public:
    TrelModelWorldCoordVisitor();

    using TrelNodeVistor::apply;
    void apply(TrelModelInstance &instance) override;
    void apply(TrelModelData &modelData) override;

    QSharedPointer<QList<QVector3D>> vertices;
    QSharedPointer<QList<unsigned int>> indices;
    QSharedPointer<QList<QVector3D>> normals;
    QSharedPointer<std::vector<FacetTri>> faces;
    QSharedPointer<std::vector<HalfEdge>> halfEdges;
    QMatrix4x4 matrix;
    int mirrorFlag = 0;
};

// Exact box of a mesh under matrix; visits only the node it is sent to.
class TrelIntanceBoundingBoxVisitor : public TrelNodeVistor
{
public:
    TrelIntanceBoundingBoxVisitor();

    using TrelNodeVistor::apply;
    void apply(TrelModelInstance &instance) override;
    void apply(TrelModelData &modelData) override;

    TrelBoundingBoxf getBoundingBox() const { return boundingBox; }

    QMatrix4x4 matrix;
    TrelBoundingBoxf boundingBox;
};
