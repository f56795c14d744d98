#include "meshlib/TrelRepairMark.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelSceneQueryVisitors.h"

bool trelNeedsRepair(const TrelMeshOpenings &openings)
{
    return openings.triangles == 0 || !openings.clean();
}

bool trelNeedsRepair(const TrelModelData &mesh)
{
    return trelNeedsRepair(trelFindOpenings(mesh));
}

TrelMeshOpenings trelMarkRepairNeed(TrelModelInstance &instance)
{
    TrelCollectSceneInfoVistor visitor;
    instance.accept(visitor);
    TrelMeshOpenings sum;
    const auto meshes = visitor.getSceneInfo().keys();
    for (const TrelModelData *mesh : meshes) {
        if (!mesh)
            continue;
        const TrelMeshOpenings one = trelFindOpenings(*mesh);
        sum.triangles += one.triangles;
        sum.openEdges += one.openEdges;
        sum.holes += one.holes;
        sum.nonManifoldEdges += one.nonManifoldEdges;
        sum.misorientedEdges += one.misorientedEdges;
        sum.parts += one.parts;
        sum.partsWithDefects += one.partsWithDefects;
        sum.holeCentres += one.holeCentres;
        sum.holeEdges += one.holeEdges;
    }
    instance.setNeedRepairTopoFlag(trelNeedsRepair(sum));
    return sum;
}
