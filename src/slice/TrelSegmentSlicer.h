#pragma once

#include "scenegraph/TrelSegment.h"

#include <QList>
#include <QVector2D>
#include <QVector3D>

#include <deque>

// A contour slicer that assembles the closed outlines of one height from loose 2D
// segments and repairs their usual defects: gaps, near-zero segments, end points
// shared by unrelated segments, segments running back on themselves and figure
// eights. Nothing in the application drives it; the layer pipeline slices without it.
//
// TrelLoop stays at global scope because TrelSegment names it there; the rest sits in
// a namespace of its own, apart from the slice preview's layer classes.

namespace TrelSegmentSlicer {
class TrelSlice;
}

// A chain of linked segments. The loop never owns or deletes a segment: they belong
// to the slice. A copy shares the segments.
class TrelLoop
{
public:
    TrelLoop(TrelSegment *seed, TrelSegmentSlicer::TrelSlice *slice);
    TrelLoop(const TrelLoop &) = default;
    TrelLoop &operator=(const TrelLoop &) = default;

    void ResetOrigin();
    void AttachSegment(TrelSegment *segment);
    // Follows the trailing links from the last segment; returns the segment count.
    int Grow();
    bool SealHole(TrelSegment *last);
    void Simplify();
    bool ThrowoutSmallestSegment();
    int NudgeSharedPoints();
    int CorrectDoubleBacks();
    bool AttemptSplitUp(TrelSegmentSlicer::TrelSlice *slice);

    void formPolygon();
    void formTriStrip();
    void Destroy();
    void RenderTriangles() const;

    TrelSegmentSlicer::TrelSlice *slice = nullptr;
    QList<TrelSegment *> segments;
    TrelSegment *origin = nullptr;
    int numSegments = 0;
    QList<QVector2D> polygon;
    QList<QVector2D> triangles;
    bool renderFlag = false;
    bool complete = false;
    bool sealed = false;

private:
    TrelSegment *findOrigin(TrelSegment *from) const;
    TrelSegment *closeGap(TrelSegment *last);
    void removeSegment(TrelSegment *segment);
    void keepUnmarked();
};

namespace TrelSegmentSlicer {

using ::TrelLoop;

// The segments and loops of one height. Owns every segment in its list, those the
// loop operations add included. Loops live in a deque so that the loop pointers of
// their segments stay valid as loops are added.
class TrelSlice
{
public:
    TrelSlice(double height, int layerIndex);
    ~TrelSlice();
    TrelSlice(const TrelSlice &) = delete;
    TrelSlice &operator=(const TrelSlice &) = delete;

    void AddSegment(TrelSegment *segment);
    void SortSegmentsByX();
    void ConnectSegmentNeighbors();
    // Segments (of the sorted list) whose start x lies within 0.04 of x.
    void GetSegmentsAroundX(QList<TrelSegment *> &out, double x) const;

    // Fixed-function drawing; need a current compatibility context.
    void Render() const;
    void RenderOutlines() const;
    void DebugRender(bool normals, bool links, bool triangles, bool order) const;

    // A crossing of a and b away from their end points.
    static bool TestIntersection(QVector2D &out, const TrelSegment *a, const TrelSegment *b);
    // Swaps the ends of a segment whose normal points to its right.
    static bool CorrectPointOrder(TrelSegment *segment);

    QList<TrelSegment *> segmentList;
    std::deque<TrelLoop> loopList;
    double height = 0.0;
    int layerIndex = 0;
};

struct TrelTriangle3D
{
    QVector3D normal;
    QVector3D vertex[3];

    void UpdateNormalFromGeom();
    // All three vertices coincide.
    bool IsBad() const;
    bool IsOverLap(const TrelTriangle3D *) const { return false; }
};

struct TrelVerticalTriContainer
{
    TrelTriangle3D *triangle = nullptr;
};

} // namespace TrelSegmentSlicer
