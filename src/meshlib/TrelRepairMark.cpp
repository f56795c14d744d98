/*
 * Judges whether scene meshes need repair and writes that verdict to their instance. The census of
 * a mesh counts its edge defects first and searches for crossing triangles second; the mark adds
 * up the censuses of the meshes below an instance and applies the rule for a single census to the
 * sum.
 */
#include "meshlib/TrelRepairMark.h"

#include "meshlib/TrelMeshFinish.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelSceneQueryVisitors.h"

#include <QCoreApplication>

bool trelNeedsRepair(const TrelMeshOpenings &openings)
{
    return openings.triangles == 0 || !openings.clean();
}

bool trelNeedsRepair(const TrelModelData &mesh)
{
    return trelNeedsRepair(trelRepairCensus(mesh));
}

TrelMeshOpenings trelRepairCensus(const TrelModelData &mesh)
{
    TrelMeshOpenings openings = trelFindOpenings(mesh);
    if (openings.triangles > 0 && openings.clean()) {
        const TrelCrossingSearch crossings = trelFindCrossings(mesh);
        openings.selfIntersections = crossings.pairs;
        openings.selfIntersectionPlaces = crossings.places;
        // A search that stopped early keeps the pairs found so far, and the text records that
        // their number is not final.
        if (!crossings.complete)
            openings.unchecked = QCoreApplication::translate(
                "TrelMeshFinish", "Its triangles crowd so that the search for crossing "
                                  "triangles stopped at its bound: it could not be checked.");
    }
    return openings;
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
        const TrelMeshOpenings one = trelRepairCensus(*mesh);
        // The rule sees totals: meshes of 0 and 12 triangles count as 12, so the test for no
        // triangles concerns the instance as a whole.
        sum.triangles += one.triangles;
        sum.openEdges += one.openEdges;
        sum.holes += one.holes;
        sum.nonManifoldEdges += one.nonManifoldEdges;
        sum.misorientedEdges += one.misorientedEdges;
        sum.parts += one.parts;
        sum.partsWithDefects += one.partsWithDefects;
        sum.holeCentres += one.holeCentres;
        sum.holeEdges += one.holeEdges;
        sum.selfIntersections += one.selfIntersections;
        sum.selfIntersectionPlaces += one.selfIntersectionPlaces;
        // One text is enough for the sum, so the first mesh that has one supplies it.
        if (sum.unchecked.isEmpty())
            sum.unchecked = one.unchecked;
    }
    instance.setNeedRepairTopoFlag(trelNeedsRepair(sum));
    return sum;
}
