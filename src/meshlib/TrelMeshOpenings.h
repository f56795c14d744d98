#pragma once

#include <QList>
#include <QString>
#include <QVector3D>

class TrelModelData;

// What keeps a mesh from being a closed, consistently turned surface, read from its index
// list alone (not from half-edges a repair may have left behind). An edge is the pair of
// vertex numbers of two neighbouring corners, taken without direction:
// - used by one triangle: an open edge; open edges that meet at vertices form one hole;
// - used by two triangles running the same way along it: a wrongly turned edge;
// - used by three or more triangles: a non-manifold edge.
// A non-manifold edge is not also counted open, though the half-edge topology leaves some
// of its half-edges without a partner.
struct TrelMeshOpenings
{
    int triangles = 0;
    int openEdges = 0;
    int holes = 0;
    int nonManifoldEdges = 0;
    int misorientedEdges = 0;
    // Connected parts (triangles sharing a vertex), and those with an edge of the above.
    int parts = 0;
    int partsWithDefects = 0;
    // Centre of each hole (the mean of its corners), the longest hole first.
    QList<QVector3D> holeCentres;
    QList<int> holeEdges;
    // Crossing or degenerate triangle pairs, which the index list cannot show: a repair
    // that searched for them fills these in, with the centres of the first few pairs.
    int selfIntersections = 0;
    QList<QVector3D> selfIntersectionPlaces;
    // Vertices where parts of the surface touch at a corner only (the triangles around them
    // make more than one fan), which no edge shows: a repair that looked fills this in.
    int pinchedVertices = 0;
    // Why that search could not finish (its bounds, coordinates that are no numbers), for
    // the user: a mesh it could not check is not taken for clean.
    QString unchecked;

    bool clean() const
    {
        return openEdges == 0 && nonManifoldEdges == 0 && misorientedEdges == 0
               && selfIntersections == 0 && pinchedVertices == 0 && unchecked.isEmpty();
    }

    // For the user, in the context "TrelMeshOpenings": what is left and where, for
    // instance "2 holes (36 open edges), the largest at (1.2, -3.0, 4.5); 4 non-manifold
    // edges; in 1 of 3 parts". Empty for a clean mesh.
    QString describe() const;
};

// Vertex numbers past the vertex array and index counts not a multiple of three are
// skipped: the census never reads out of range.
TrelMeshOpenings trelFindOpenings(const TrelModelData &mesh);

// The census of a mesh whose half-edges, built from its index list, all have a partner:
// such a mesh has no open, crowded or wrongly turned edge, so only its triangles and parts
// are counted, without the census's edge table; the same result as trelFindOpenings.
TrelMeshOpenings trelFindOpeningsOfPaired(const TrelModelData &mesh);
