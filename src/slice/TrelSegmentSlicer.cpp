/*
 * Joins loose 2D segments of one height into closed outlines and repairs them. Segments enter
 * through AddSegment, are sorted by SortSegmentsByX and linked by ConnectSegmentNeighbors; a
 * TrelLoop built on a seed then collects its chain with Grow, after which the repair methods and
 * formPolygon can work on it. Loops and slice share the same segment objects, so the links, the
 * loop pointer and the marked flag on a segment are common state. Linking belongs before the
 * repairs, because these append segments and move start points, which breaks the sorted order that
 * the neighbour search needs.
 */
#include "slice/TrelSegmentSlicer.h"

#include "scenegraph/TrelGeometryPredicates.h"
#include "slice/TrelSliceLog.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>

#include <algorithm>
#include <cmath>

using TrelSegmentSlicer::TrelSlice;

namespace {

// Gives null when no context is current; the drawing methods then return without drawing.
QOpenGLFunctions_1_1 *segmentSlicerGl()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (context == nullptr)
        return nullptr;
    return QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context);
}

// A segment with a non-finite end passes every range test of the shared predicate;
// splitting a loop through such a crossing would spread NaN into its outline.
bool finiteCrossing(QVector2D &crossing, const TrelSegment *a, const TrelSegment *b)
{
    return SegmentIntersection(crossing, a->start, a->end, b->start, b->end)
           && std::isfinite(crossing.x()) && std::isfinite(crossing.y());
}

float segmentLength(const TrelSegment *s)
{
    return Distance2D(s->start, s->end);
}

// QVector2D's normalisation, with the squared length in double precision.
QVector2D normalisedHalf(const QVector2D &v)
{
    const double lengthSquared = double(v.x()) * v.x() + double(v.y()) * v.y();
    // A vector that is already of unit length or almost zero comes back unchanged, so there is no
    // division by zero. Otherwise (0.5, 0.5), with squared length 0.5, becomes about (0.707,
    // 0.707).
    if (std::fabs(lengthSquared - 1.0) <= 1e-12 || lengthSquared <= 1e-12)
        return v;
    const double length = std::sqrt(lengthSquared);
    return QVector2D(float(v.x() / length), float(v.y() / length));
}

} // namespace

// The seed may be any segment of a chain: the loop starts at the chain's head, so that Grow
// reaches all of an open chain. A null seed leaves an empty loop, for which Grow returns 0.
TrelLoop::TrelLoop(TrelSegment *seed, TrelSlice *owner)
    : slice(owner)
{
    if (seed == nullptr)
        return;
    origin = findOrigin(seed);
    AttachSegment(origin);
}

// Walks the leading links back to the head of an open chain. In a closed ring the walk comes round
// to its starting segment and returns that one.
TrelSegment *TrelLoop::findOrigin(TrelSegment *from) const
{
    // Bounded by the slice's segment count: broken links must not hang the walk.
    qsizetype steps = slice != nullptr ? slice->segmentList.size() + 1 : 1 << 20;
    TrelSegment *current = from;
    while (current->leading != nullptr && steps-- > 0) {
        current = current->leading;
        if (current == from)
            return from;
    }
    return current;
}

void TrelLoop::ResetOrigin()
{
    if (origin != nullptr)
        origin = findOrigin(origin);
}

// Sets only membership, not links. The segment points to this very object, so a copied loop has to
// redirect its segments, as AttemptSplitUp does for the stored lobe.
void TrelLoop::AttachSegment(TrelSegment *segment)
{
    segments.append(segment);
    ++numSegments;
    segment->loop = this;
}

// Bridges the gap with a straight segment from last back to origin and links it on both sides into
// a ring. The new segment goes to the slice first, which owns it; slice and origin must not be
// null.
TrelSegment *TrelLoop::closeGap(TrelSegment *last)
{
    auto *closing = new TrelSegment(last->end, origin->start);
    slice->AddSegment(closing);
    AttachSegment(closing);
    last->trailing = closing;
    closing->leading = last;
    closing->trailing = origin;
    origin->leading = closing;
    return closing;
}

// Ends in one of four ways: an open end is bridged (complete and sealed), the chain returns to
// origin (complete only), it runs into its own middle, or it meets another loop's segment; the
// last two leave the flags alone. The closing segment counts too: an open chain of three returns
// 4.
int TrelLoop::Grow()
{
    if (segments.isEmpty())
        return numSegments;
    for (;;) {
        TrelSegment *last = segments.last();
        TrelSegment *next = last->trailing;
        if (next == nullptr) {
            closeGap(last);
            complete = true;
            sealed = true;
            return numSegments;
        }
        // This test has to come before the one for a foreign loop, since a segment of this loop
        // also has a non-null loop pointer.
        if (next->loop == this) {
            if (next == origin)
                complete = true;
            else
                qCDebug(lcTrelSlice).noquote().nospace()
                    << "Loop Crossover at " << numSegments << " segments, Check Neighbor code!";
            return numSegments;
        }
        if (next->loop != nullptr) {
            qCDebug(lcTrelSlice).noquote().nospace()
                << "De-Rail Detected at " << numSegments << " segments, Check Neighbor code!";
            return numSegments;
        }
        AttachSegment(next);
    }
}

bool TrelLoop::SealHole(TrelSegment *last)
{
    closeGap(last);
    return true;
}

// Unlinks s and closes the hole by moving one neighbour's end point. The segment stays in the
// segments list, which callers are iterating at that moment, so they must mark it and call
// keepUnmarked afterwards. The slice still owns it.
void TrelLoop::removeSegment(TrelSegment *s)
{
    TrelSegment *previous = s->leading;
    TrelSegment *next = s->trailing;
    if (previous != nullptr)
        previous->trailing = next;
    if (next != nullptr)
        next->leading = previous;
    // With a neighbour on one side only, there is no hole to close and the chain just gets
    // shorter.
    if (previous != nullptr && next != nullptr) {
        // Stretch the neighbour that runs more nearly the removed segment's way.
        if (QVector2D::dotProduct(previous->normal, s->normal)
            > QVector2D::dotProduct(next->normal, s->normal)) {
            previous->end = next->start;
            previous->FormNormal();
        } else {
            next->start = previous->end;
            next->FormNormal();
        }
    }
    if (origin == s)
        origin = next != nullptr ? next : previous;
    s->leading = nullptr;
    s->trailing = nullptr;
    s->loop = nullptr;
}

// Second half of each removal: drops the marked segments, clears their marks for the next pass and
// brings numSegments back in step with the list. If origin was dropped, the first remaining
// segment takes its place.
void TrelLoop::keepUnmarked()
{
    QList<TrelSegment *> kept;
    for (TrelSegment *s : std::as_const(segments)) {
        if (s->marked)
            s->marked = false;
        else
            kept.append(s);
    }
    segments = kept;
    numSegments = int(segments.size());
    if (origin != nullptr && !segments.contains(origin))
        origin = segments.isEmpty() ? nullptr : segments.first();
}

void TrelLoop::Simplify()
{
    if (numSegments < 4)
        return;
    // At least three segments stay: fewer enclose nothing.
    const int maxRemoved = numSegments - 3;
    int removed = 0;
    for (TrelSegment *s : std::as_const(segments)) {
        // The length is taken at this moment, so a segment stretched by an earlier removal is
        // judged by its new length.
        if (removed < maxRemoved && segmentLength(s) <= 0.001f) {
            removeSegment(s);
            s->marked = true;
            ++removed;
        }
    }
    keepUnmarked();
}

// Removes one segment per call, the first of equally short ones. Repeated calls shrink a loop down
// to three segments, where the result becomes false.
bool TrelLoop::ThrowoutSmallestSegment()
{
    if (numSegments <= 3)
        return false;
    float smallest = 1000000.0f;
    TrelSegment *found = nullptr;
    for (TrelSegment *s : std::as_const(segments)) {
        const float length = segmentLength(s);
        if (length < smallest) {
            smallest = length;
            found = s;
        }
    }
    if (found == nullptr)
        return false;
    removeSegment(found);
    found->marked = true;
    keepUnmarked();
    return true;
}

// Separates corners of the loop that meet at one point without being neighbours. The corner after
// i is first snapped exactly onto the other, then moved about 0.002, beyond the 0.001 that counts
// as shared, so that the same pair is normally not found again.
int TrelLoop::NudgeSharedPoints()
{
    int nudges = 0;
    for (TrelSegment *i : std::as_const(segments)) {
        for (TrelSegment *j : std::as_const(segments)) {
            if (i == j || j == i->trailing || j == i->leading)
                continue;
            TrelSegment *next = i->trailing;
            if (next == nullptr || j->trailing == nullptr
                || !IsZero(Distance2D(i->end, j->end), 0.001f))
                continue;
            i->end = j->end;
            next->start = i->end;
            i->FormNormal();
            next->FormNormal();
            const QVector2D c = i->normal;
            const QVector2D d = next->normal;
            const QVector2D e = normalisedHalf((c + d) * 0.5f);
            // The cross product of the two normals tells which way the corner turns, and its sign
            // picks the side to move to. Normals (1, 0) and (0, 1) give l = 1 and a shift of about
            // (0.0014, 0.0014); in swapped order l is -1 and the shift is reversed. On a nearly
            // straight corner the sign means little, so the other corner's normals give the
            // direction.
            const float l = c.x() * d.y() - c.y() * d.x();
            if (std::abs(l) < 0.001f)
                i->end += (j->normal + j->trailing->normal) * 0.5f * 0.002f;
            else
                i->end += (l > 0.0f ? e : -e) * 0.002f;
            next->start = i->end;
            i->FormNormal();
            next->FormNormal();
            ++nudges;
        }
    }
    return nudges;
}

// Merges a segment with a successor that runs back over it, within about 2.6 degrees of exactly
// opposite. From (0,0)-(5,0) followed by (5,0)-(2,0) remains (0,0)-(2,0).
int TrelLoop::CorrectDoubleBacks()
{
    if (numSegments < 4)
        return 0;
    int corrections = 0;
    qsizetype k = 0;
    while (k < segments.size()) {
        TrelSegment *s = segments[k];
        TrelSegment *t = s->trailing;
        // Merged segments stay in the list until the scan ends, hence the tests for marks. A ring
        // of two merges into one segment linked to itself, which t != s catches.
        if (!s->marked && t != nullptr && t != s && !t->marked
            && QVector2D::dotProduct(s->normal, t->normal) < -0.999f) {
            s->end = t->end;
            s->FormNormal();
            s->trailing = t->trailing;
            if (t->trailing != nullptr)
                t->trailing->leading = s;
            t->leading = nullptr;
            t->trailing = nullptr;
            t->loop = nullptr;
            t->marked = true;
            if (origin == t)
                origin = s;
            ++corrections;
            // The merged segment has a new end and perhaps a new direction, so segments already
            // passed are examined again. Each merge marks one more segment, which bounds the
            // restarts.
            k = 1;
            continue;
        }
        ++k;
    }
    if (corrections > 0)
        keepUnmarked();
    return corrections;
}

// Cuts a figure eight at its first crossing into two rings and returns true; call it again until
// it returns false to resolve further crossings. Adding the lobe to the deque keeps references to
// loops valid but invalidates iterators, so a caller must not be in an iterator loop over target's
// loopList.
bool TrelLoop::AttemptSplitUp(TrelSlice *target)
{
    for (TrelSegment *i : std::as_const(segments)) {
        for (TrelSegment *j : std::as_const(segments)) {
            if (j == i || j == i->trailing || j == i->leading
                || SegmentsAffiliated(i, j, 1.1920929e-7f))
                continue;
            QVector2D crossing;
            if (!finiteCrossing(crossing, i, j))
                continue;

            // For i = (0,0)-(2,2) and j = (2,0)-(0,2) the crossing is (1,1): a becomes (1,1)-(2,2)
            // and b (2,0)-(1,1), while i and j shrink to (0,0)-(1,1) and (1,1)-(0,2). Both must be
            // built before i and j are shortened, as they take the old end points. This loop then
            // runs from i to j, the lobe from b to a.
            auto *a = new TrelSegment(crossing, i->end);
            auto *b = new TrelSegment(j->start, crossing);
            TrelSegment *afterI = i->trailing;
            TrelSegment *beforeJ = j->leading;
            a->leading = b;
            b->trailing = a;
            a->trailing = afterI;
            b->leading = beforeJ;
            if (afterI != nullptr)
                afterI->leading = a;
            if (beforeJ != nullptr)
                beforeJ->trailing = b;
            i->end = crossing;
            j->start = crossing;
            i->FormNormal();
            j->FormNormal();
            i->trailing = j;
            j->leading = i;
            target->AddSegment(a);
            target->AddSegment(b);
            AttachSegment(a);
            AttachSegment(b);

            // The lobe through a leaves this loop.
            TrelSegment *walk = a;
            qsizetype steps = segments.size();
            do {
                // Grow stops at a segment that belongs to another loop, so the lobe can only
                // collect these once they are released.
                walk->loop = nullptr;
                walk->marked = true;
                walk = walk->trailing;
            } while (walk != nullptr && walk != a && steps-- > 0);
            keepUnmarked();
            if (origin != nullptr && origin->loop != this)
                origin = i;

            TrelLoop lobe(a->trailing, target);
            lobe.Grow();
            // Fewer than three segments enclose nothing; they remain in the slice without a loop.
            if (lobe.numSegments < 3) {
                for (TrelSegment *s : std::as_const(lobe.segments))
                    s->loop = nullptr;
            } else {
                target->loopList.push_back(lobe);
                // The copy is the loop that stays: its segments point to it.
                TrelLoop &stored = target->loopList.back();
                for (TrelSegment *s : std::as_const(stored.segments))
                    s->loop = &stored;
            }
            return true;
        }
    }
    return false;
}

// Takes the start point of each segment, so a ring of four gives four points. It follows the links
// rather than the list, whose order no longer matches the outline after a split.
void TrelLoop::formPolygon()
{
    polygon.clear();
    if (segments.isEmpty())
        return;
    // An open chain ends the walk at its end or after as many steps as there are segments.
    const qsizetype limit = std::max<qsizetype>(numSegments, segments.size());
    TrelSegment *first = segments.first();
    TrelSegment *s = first;
    qsizetype steps = 0;
    do {
        polygon.append(s->start);
        s = s->trailing;
    } while (s != nullptr && s != first && ++steps < limit);
}

void TrelLoop::formTriStrip()
{
    triangles.clear();
}

void TrelLoop::Destroy()
{
    for (TrelSegment *s : std::as_const(segments))
        s->loop = nullptr;
    segments.clear();
    numSegments = 0;
}

void TrelLoop::RenderTriangles() const
{
    QOpenGLFunctions_1_1 *gl = segmentSlicerGl();
    if (gl == nullptr)
        return;
    gl->glBegin(GL_TRIANGLES);
    // Rounds down to whole triangles: 7 points draw 6.
    const qsizetype usable = triangles.size() / 3 * 3;
    for (qsizetype k = 0; k < usable; ++k)
        gl->glVertex3f(triangles[k].x(), triangles[k].y(), 0.0f);
    gl->glEnd();
}

namespace TrelSegmentSlicer {

TrelSlice::TrelSlice(double sliceHeight, int sliceLayerIndex)
    : height(sliceHeight)
    , layerIndex(sliceLayerIndex)
{}

TrelSlice::~TrelSlice()
{
    loopList.clear();
    qDeleteAll(segmentList);
}

// Takes ownership: the destructor deletes the segment, so it must come from new. Appending can
// break the sorted order.
void TrelSlice::AddSegment(TrelSegment *segment)
{
    segmentList.append(segment);
}

void TrelSlice::SortSegmentsByX()
{
    std::stable_sort(segmentList.begin(), segmentList.end(), &TrelSegment::lessthanX);
}

// Needs the list sorted by start x, because it finds the lower bound by binary search. For x = 10
// it returns starts from 9.96 to 10.04.
void TrelSlice::GetSegmentsAroundX(QList<TrelSegment *> &out, double x) const
{
    out.clear();
    const double low = x - 0.04;
    const double high = x + 0.04;
    auto it = std::lower_bound(
        segmentList.cbegin(), segmentList.cend(), low,
        [](const TrelSegment *s, double value) { return double(s->start.x()) < value; });
    for (; it != segmentList.cend() && double((*it)->start.x()) <= high; ++it)
        out.append(*it);
}

// Links each open end to the nearest free start within 0.03; the search window of 0.04 is wider,
// so no such start is missed. With starts 0.01 and 0.02 away, the first is taken. Ends without a
// partner stay open for Grow to bridge.
void TrelSlice::ConnectSegmentNeighbors()
{
    QList<TrelSegment *> around;
    for (TrelSegment *s : std::as_const(segmentList)) {
        if (s->trailing != nullptr)
            continue;
        GetSegmentsAroundX(around, double(s->end.x()));
        float nearest = 100000.0f;
        TrelSegment *best = nullptr;
        for (TrelSegment *candidate : std::as_const(around)) {
            if (candidate == s || candidate->leading != nullptr)
                continue;
            const float distance = Distance2D(s->end, candidate->start);
            if (IsZero(distance, 0.03f) && distance < nearest) {
                nearest = distance;
                best = candidate;
            }
        }
        if (best == nullptr)
            continue;
        s->trailing = best;
        best->leading = s;
        // The end moves onto the start, not the reverse: moving a start would upset the sort order
        // while the pass still searches by it.
        s->end = best->start;
        s->FormNormal();
    }
}

void TrelSlice::Render() const
{
    QOpenGLFunctions_1_1 *gl = segmentSlicerGl();
    if (gl == nullptr)
        return;
    // With blending enabled by the caller, colours add up. A colour byte of 1 then counts coverage
    // in an 8-bit target: three overlapping loops without renderFlag give green 3, and loops with
    // it count in red.
    gl->glBlendFunc(GL_ONE, GL_ONE);
    for (const TrelLoop &loop : loopList) {
        if (loop.renderFlag)
            gl->glColor3ub(1, 0, 0);
        else
            gl->glColor3ub(0, 1, 0);
        loop.RenderTriangles();
    }
}

void TrelSlice::RenderOutlines() const
{
    QOpenGLFunctions_1_1 *gl = segmentSlicerGl();
    if (gl == nullptr)
        return;
    gl->glBegin(GL_LINES);
    // Draws the whole list, including segments that the repairs have taken out of their loops.
    for (const TrelSegment *s : segmentList) {
        gl->glVertex2f(s->start.x(), s->start.y());
        gl->glVertex2f(s->end.x(), s->end.y());
    }
    gl->glEnd();
}

void TrelSlice::DebugRender(bool normals, bool links, bool triangles, bool order) const
{
    QOpenGLFunctions_1_1 *gl = segmentSlicerGl();
    if (gl == nullptr)
        return;
    gl->glBlendFunc(GL_ONE, GL_ONE);
    const float loopCount = float(loopList.size());
    int loopIndex = 0;
    for (const TrelLoop &loop : loopList) {
        if (triangles) {
            if (loop.renderFlag)
                gl->glColor3b(100, 0, 0);
            else
                gl->glColor3b(0, 100, 0);
            loop.RenderTriangles();
        }
        for (const TrelSegment *s : loop.segments) {
            const QVector2D middle = (s->start + s->end) * 0.5f;
            if (normals) {
                gl->glColor3f(0.0f, 0.0f, 1.0f);
                gl->glBegin(GL_LINES);
                gl->glVertex2f(middle.x(), middle.y());
                gl->glVertex2f(middle.x() + s->normal.x(), middle.y() + s->normal.y());
                gl->glEnd();
                gl->glColor3f(1.0f, 1.0f, 1.0f);
            }
            if (links && s->trailing != nullptr) {
                const QVector2D next = (s->trailing->start + s->trailing->end) * 0.5f;
                gl->glColor3f(1.0f, 1.0f, 0.0f);
                gl->glBegin(GL_LINES);
                gl->glVertex2f(middle.x(), middle.y());
                gl->glVertex2f(next.x(), next.y());
                gl->glEnd();
                gl->glColor3f(1.0f, 1.0f, 1.0f);
            }
            if (order) {
                // Red rises with the loop's position: four loops get 0, 0.25, 0.5 and 0.75.
                gl->glColor3f(float(loopIndex) / loopCount, 0.0f, 1.0f);
                gl->glBegin(GL_LINES);
                gl->glVertex2f(s->start.x(), s->start.y());
                gl->glVertex2f(s->end.x(), s->end.y());
                gl->glEnd();
            }
        }
        ++loopIndex;
    }
}

// Use out only when the result is true. The end points are compared with each other, not with the
// crossing, so segments that merely join are rejected, while an end touching the other's middle is
// not filtered out here.
bool TrelSlice::TestIntersection(QVector2D &out, const TrelSegment *a, const TrelSegment *b)
{
    if (!finiteCrossing(out, a, b))
        return false;
    const auto near
        = [](const QVector2D &p, const QVector2D &q) { return IsZero(Distance2D(p, q), 0.001f); };
    return !(near(a->end, b->start) || near(a->start, b->end) || near(a->start, b->start)
             || near(a->end, b->end));
}

// For (0,0)-(2,0) with normal (0,1), k is 1 and nothing changes; with normal (0,-1), k is -1 and
// the ends swap. A k of zero swaps as well. The normal and the links stay as they are and the
// start moves, so this belongs before sorting and linking.
bool TrelSlice::CorrectPointOrder(TrelSegment *segment)
{
    const QVector2D middle = (segment->start + segment->end) * 0.5f;
    const QVector2D toStart = segment->start - middle;
    const float k = toStart.y() * segment->normal.x() - toStart.x() * segment->normal.y();
    if (k > 0.0f)
        return false;
    std::swap(segment->start, segment->end);
    return true;
}

// Follows the vertex order: (0,0,0), (2,0,0), (0,2,0) has the cross product (0,0,4) and gets the
// normal (0,0,1). A triangle with almost no area keeps its tiny cross product, which avoids a
// division by zero.
void TrelTriangle3D::UpdateNormalFromGeom()
{
    const QVector3D n = QVector3D::crossProduct(vertex[1] - vertex[0], vertex[2] - vertex[0]);
    const double lengthSquared
        = double(n.x()) * n.x() + double(n.y()) * n.y() + double(n.z()) * n.z();
    if (std::fabs(lengthSquared - 1.0) <= 1e-12 || lengthSquared <= 1e-12) {
        normal = n;
        return;
    }
    const double length = std::sqrt(lengthSquared);
    normal = QVector3D(float(n.x() / length), float(n.y() / length), float(n.z() / length));
}

// Measures the diagonal of the bounding box, so three distinct points on one line do not count as
// bad.
bool TrelTriangle3D::IsBad() const
{
    QVector3D low = vertex[0];
    QVector3D high = vertex[0];
    for (const QVector3D &v : vertex) {
        low = QVector3D(std::min(low.x(), v.x()), std::min(low.y(), v.y()),
                        std::min(low.z(), v.z()));
        high = QVector3D(std::max(high.x(), v.x()), std::max(high.y(), v.y()),
                         std::max(high.z(), v.z()));
    }
    return Distance3D(low, high) <= 1.1920929e-7f;
}

} // namespace TrelSegmentSlicer
