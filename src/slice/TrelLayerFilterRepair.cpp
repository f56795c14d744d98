/*
 * Turns loose contour pieces into longer or closed outlines by linking the end of one piece to the
 * nearby start of another. The template repairContours does this for integer and floating
 * contours, with a traits struct supplying the differing limits and checks. It sets closed
 * contours aside, records links between open pieces in RepairLinks, then follows the links and
 * concatenates the points. Both callers pass it the same joinTolerance by reference, and it
 * doubles that value before linking, so a later call searches wider. The changed flag is only
 * cleared here, never set. splitPolygonIntList works the other way, cutting a contour at a spot
 * where it nearly meets itself.
 */
#include "meshlib/Polyline.h"
#include "slice/TrelLayerFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

std::vector<Slic3r::Polyline>
TrelLayerFilter::repairPolygonList(const std::vector<Slic3r::Polyline> &polylines, bool &changed)
{
    // With fewer than two polylines there is nothing to join, so the input goes back as it is and
    // changed keeps the caller's value.
    if (polylines.size() < 2)
        return polylines;
    std::vector<Slic3r::Polyline> closed;
    std::vector<Slic3r::Polyline> open;
    for (const Slic3r::Polyline &p : polylines) {
        // Besides dropping stray points, this keeps front() and back() from being called on an
        // empty polyline.
        if (p.points.size() < 2)
            continue;
        (p.points.front() == p.points.back() ? closed : open).push_back(p);
    }
    if (open.size() <= 1) {
        changed = false;
        closed.insert(closed.end(), open.begin(), open.end());
    }
    return closed;
}

namespace {

float pointDistance(const QPoint &a, const QPoint &b)
{
    // Each coordinate becomes a float before the subtraction, so two distant int values cannot
    // overflow.
    const float dx = float(a.x()) - float(b.x());
    const float dy = float(a.y()) - float(b.y());
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// Only a contour whose own ends lie more than 10000 apart is a candidate for splitting. Uncut
// contours come first in the result and the parts of cut ones follow, so input order is not kept.
QList<QPolygon> TrelLayerFilter::splitPolygonIntList(const QList<QPolygon> &contours)
{
    QList<QPolygon> kept;
    QList<QPolygon> parts;
    for (const QPolygon &contour : contours) {
        const qsizetype n = contour.size();
        // The size test comes first because first() and last() need a point, and because the
        // search below needs two points at least three places apart.
        if (n <= 3 || !(pointDistance(contour.first(), contour.last()) > 10000.0f)) {
            kept.append(contour);
            continue;
        }
        float best = 1e9f;
        qsizetype bestI = -1, bestJ = -1;
        // Tries each pair of points at least three places apart, so the cost grows with the square
        // of the contour's size. The spacing stops plain neighbours from counting as a near
        // meeting.
        for (qsizetype i = 0; i < n; ++i)
            for (qsizetype j = i + 3; j < n; ++j) {
                const float d = pointDistance(contour[i], contour[j]);
                if (d < best) {
                    best = d;
                    bestI = i;
                    bestJ = j;
                }
            }
        if (bestI < 0 || !(best < 1000.0f)) {
            kept.append(contour);
            continue;
        }
        // The middle piece runs from bestI up to but not including bestJ. With bestI 4 and bestJ 9
        // it holds points 4 to 8, and the spacing of three guarantees that it passes the size test
        // below.
        const QPolygon pieces[3] = {contour.mid(0, bestI), contour.mid(bestI, bestJ - bestI),
                                    contour.mid(bestJ, n - 1 - bestJ)};
        for (const QPolygon &piece : pieces)
            if (piece.size() > 2)
                parts.append(piece);
    }
    return kept + parts;
}

namespace {

// The two contour repair routines run the same classification, linking and chain
// stages; these traits hold what differs between integer and floating contours.
struct IntRepairTraits
{
    using Contour = QPolygon;
    static constexpr bool examineOverlaps = false;
    // Each unordered pair is visited once and tried both ways round, so a piece may be recorded as
    // the successor as well as the predecessor.
    static constexpr bool bothDirections = true;
    // A difference is never below zero, so with this band two links into one successor are never
    // both kept by the first stage.
    static constexpr float conflictBand = 0.0f;
    // A contour whose ends lie within this L1 distance counts as closed.
    static constexpr int closeL1 = 99;
    // The limit is compared with a squared distance: a tolerance of 4 gives 4000, a gap of about
    // 63 units.
    static float linkLimit(float tolerance) { return tolerance * 1000.0f; }
};

struct FloatRepairTraits
{
    using Contour = QPolygonF;
    static constexpr bool examineOverlaps = true;
    static constexpr bool bothDirections = false;
    // Two links to one successor this close in squared distance are both kept.
    static constexpr float conflictBand = 0.01f;
    static float linkLimit(float tolerance) { return tolerance; }
};

// Stays squared to spare the root, so whatever it is compared with must be squared too.
template<typename P>
float squaredGap(const P &from, const P &to)
{
    const float dx = float(to.x()) - float(from.x());
    const float dy = float(to.y()) - float(from.y());
    return dx * dx + dy * dy;
}

// Coinciding points give a null vector, whose dot product with any direction is 0. Such a segment
// passes a minDot of -0.01 but fails one of 0.0.
QPointF unitVector(const QPointF &from, const QPointF &to)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    return length > 0.0 ? d / length : QPointF();
}

double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// The floating variant's direction conditions for continuing pred into succ: the
// two pieces must not turn back on each other (dot product above minDot) and the gap
// must not run back along the predecessor's last segment.
bool directionsAgree(const QPolygonF &pred, const QPolygonF &succ, double minDot)
{
    // Needs two points in both pieces, which repairContours ensures by dropping shorter contours
    // beforehand.
    const qsizetype n = pred.size();
    const QPointF lastDir = unitVector(pred[n - 2], pred[n - 1]);
    const QPointF firstDir = unitVector(succ[0], succ[1]);
    if (!(dot(lastDir, firstDir) > minDot))
        return false;
    const QPointF back = unitVector(pred[n - 1], pred[n - 2]);
    const QPointF gap = unitVector(pred[n - 1], succ[0]);
    return dot(back, gap) <= 0.01;
}

// Integer contours are linked by distance alone; this overload lets the shared template make the
// same call for both types.
bool directionsAgree(const QPolygon &, const QPolygon &, double)
{
    return true;
}

// Says that succ is to be appended after pred. Both are indices into the list of open pieces,
// which must not change while links exist, and distance is the squared gap.
struct RepairLink
{
    int pred;
    int succ;
    float distance;
    int stage;
};

class RepairLinks
{
public:
    std::vector<RepairLink> links;

    // Returns the position of the first link into succ that comes from a piece other than except,
    // or -1. The position holds only until the next removal.
    int predecessorOf(int succ, int except) const
    {
        for (qsizetype k = 0; k < qsizetype(links.size()); ++k)
            if (links[k].succ == succ && links[k].pred != except)
                return int(k);
        return -1;
    }
    bool isPredecessor(int piece) const
    {
        return std::any_of(links.begin(), links.end(),
                           [piece](const RepairLink &l) { return l.pred == piece; });
    }
    bool isSuccessor(int piece) const
    {
        return std::any_of(links.begin(), links.end(),
                           [piece](const RepairLink &l) { return l.succ == piece; });
    }
    bool has(int pred, int succ) const
    {
        return std::any_of(links.begin(), links.end(), [pred, succ](const RepairLink &l) {
            return l.pred == pred && l.succ == succ;
        });
    }
    void removeAt(qsizetype k) { links.erase(links.begin() + k); }
};

// Splits open pieces that overlap each other (the slicer can emit a contour twice,
// or two pieces sharing their end points): a piece lying wholly on another goes,
// pieces overlapping at their ends are joined, other overlaps drop the shorter piece.
void resolveOverlaps(QList<QPolygonF> &open, QList<QPolygonF> &joined)
{
    // Only the first, middle and last points are looked up, and these three samples stand for the
    // whole piece. Coordinates are compared one by one because QPointF's own equality is fuzzy.
    const auto samples = [](const QPolygonF &piece, const QPolygonF &other) {
        const auto on = [&other](const QPointF &p) {
            return std::any_of(other.begin(), other.end(),
                               [&p](const QPointF &q) { return p.x() == q.x() && p.y() == q.y(); });
        };
        return std::array<bool, 3>{on(piece.first()), on(piece[piece.size() / 2]),
                                   on(piece.last())};
    };
    const auto indexOfExact = [](const QPolygonF &piece, const QPointF &p) {
        for (qsizetype k = 0; k < piece.size(); ++k)
            if (piece[k].x() == p.x() && piece[k].y() == p.y())
                return k;
        return piece.size();
    };
    std::vector<bool> removed(size_t(open.size()), false);
    for (qsizetype i = 0; i < open.size(); ++i) {
        // A piece that grows by a join stays at index i and is then compared, in its longer form,
        // with the later pieces. The loop ends once piece i itself is removed.
        for (qsizetype j = i + 1; j < open.size() && !removed[size_t(i)]; ++j) {
            if (removed[size_t(j)])
                continue;
            QPolygonF &a = open[i];
            QPolygonF &b = open[j];
            const std::array<bool, 3> aOnB = samples(a, b);
            const std::array<bool, 3> bOnA = samples(b, a);
            // Of two identical pieces the earlier one is removed here, and the later one survives.
            if (aOnB[0] && aOnB[1] && aOnB[2]) {
                removed[size_t(i)] = true;
                continue;
            }
            if (bOnA[0] && bOnA[1] && bOnA[2]) {
                removed[size_t(j)] = true;
                continue;
            }
            const bool aThenB = aOnB[2] && bOnA[0];
            const bool bThenA = bOnA[2] && aOnB[0];
            if (aThenB && bThenA) {
                // Each runs into the other at both ends: together they close.
                joined.append(a.mid(0, indexOfExact(a, b.first())) + b);
                removed[size_t(i)] = removed[size_t(j)] = true;
            } else if (aThenB) {
                // The cut falls just before the shared point, which b brings along itself. With a
                // = p q r s and b = r s t the index is 2, giving p q r s t without repeats.
                a = a.mid(0, indexOfExact(a, b.first())) + b;
                removed[size_t(j)] = true;
            } else if (bThenA) {
                a = b.mid(0, indexOfExact(b, a.first())) + a;
                removed[size_t(j)] = true;
            } else if (aOnB[0] || aOnB[1] || aOnB[2] || bOnA[0] || bOnA[1] || bOnA[2]) {
                // On equal sizes the later piece goes.
                removed[size_t(a.size() < b.size() ? i : j)] = true;
            }
        }
    }
    QList<QPolygonF> kept;
    for (qsizetype i = 0; i < open.size(); ++i)
        if (!removed[size_t(i)] && open[i].size() >= 2)
            kept.append(open[i]);
    open = kept;
}

template<typename Traits, typename Contour = typename Traits::Contour>
QList<Contour> repairContours(const QList<Contour> &contours, bool &changed, float &tolerance,
                              bool singleClearsChanged)
{
    // A lone contour has no partner. The integer caller asks for changed to be cleared here, while
    // the floating one leaves it alone.
    if (contours.size() == 1) {
        if (singleClearsChanged)
            changed = false;
        return contours;
    }
    QList<Contour> closed;
    QList<Contour> open;
    for (const Contour &c : contours) {
        if (c.size() < 2)
            continue;
        if constexpr (std::is_same_v<Contour, QPolygon>) {
            // Ends 60 and 39 apart in x and y sum to 99 and count as closed; 60 and 40 count as
            // open. A closed contour with fewer than four points is dropped, not passed on as
            // open.
            if ((c.first() - c.last()).manhattanLength() <= Traits::closeL1) {
                if (c.size() >= 4)
                    closed.append(c);
                continue;
            }
        } else if (c.first() == c.last()) {
            closed.append(c);
            continue;
        }
        open.append(c);
    }
    QList<Contour> joined;
    if constexpr (Traits::examineOverlaps) {
        if (open.size() >= 2)
            resolveOverlaps(open, joined);
    }
    // Tested after the overlap step because that step may leave one open piece or none. Returning
    // here also leaves the tolerance undoubled.
    if (open.size() <= 1) {
        changed = false;
        return closed + joined + open;
    }

    tolerance *= 2.0f;
    const float limit = Traits::linkLimit(tolerance);
    const int count = int(open.size());
    RepairLinks links;

    // First stage: each piece to its nearest candidate.
    for (int i = 0; i < count; ++i) {
        // Also a ceiling: a squared gap of 1e8 or more is never taken, however far the tolerance
        // has grown.
        float best = 1e8f;
        int bestPred = -1, bestSucc = -1;
        const auto consider = [&](int pred, int succ) {
            if (!directionsAgree(open[pred], open[succ], -0.01))
                return;
            const float d = squaredGap(open[pred].last(), open[succ].first());
            if (d < best) {
                best = d;
                bestPred = pred;
                bestSucc = succ;
            }
        };
        for (int j = Traits::bothDirections ? i + 1 : 0; j < count; ++j) {
            if (j == i)
                continue;
            consider(i, j);
            if constexpr (Traits::bothDirections)
                consider(j, i);
        }
        if (bestPred < 0 || !(best < limit) || links.has(bestPred, bestSucc))
            continue;
        // Another piece may already lead into this successor, and normally the nearer one wins.
        // With floating contours, squared gaps of 0.020 and 0.015 differ by less than 0.01, so
        // both links stay.
        const int other = links.predecessorOf(bestSucc, bestPred);
        if (other >= 0) {
            const float otherDistance = links.links[size_t(other)].distance;
            if (std::abs(best - otherDistance) < Traits::conflictBand) {
                // Both stay: the chain stage ends at such a successor.
            } else if (best < otherDistance) {
                links.removeAt(other);
            } else {
                continue;
            }
        }
        links.links.push_back({bestPred, bestSucc, best, 1});
    }

    // Second stage: the pieces no one continues from, to the nearest piece no one
    // continues into.
    std::vector<int> tails, heads;
    // Gathered only after the first stage has settled, so a piece that lost its link to a nearer
    // rival gets a second chance as a tail.
    for (int i = 0; i < count; ++i) {
        if (!links.isPredecessor(i))
            tails.push_back(i);
        if (!links.isSuccessor(i))
            heads.push_back(i);
    }
    for (int tail : tails) {
        float best = 1e8f;
        int bestHead = -1;
        for (int head : heads) {
            if (head == tail || !directionsAgree(open[tail], open[head], 0.0))
                continue;
            const float d = squaredGap(open[tail].last(), open[head].first());
            if (d < best) {
                best = d;
                bestHead = head;
            }
        }
        if (bestHead < 0 || !(best < limit))
            continue;
        for (qsizetype k = 0; k < qsizetype(links.links.size()); ++k) {
            const RepairLink &l = links.links[size_t(k)];
            // Only second-stage links can be displaced here, when this tail is nearer to the head
            // than the earlier one.
            if (l.stage == 2 && l.succ == bestHead && l.distance > best) {
                links.removeAt(k);
                break;
            }
        }
        links.links.push_back({tail, bestHead, best, 2});
    }

    std::vector<bool> inLink(size_t(count), false);
    for (const RepairLink &l : links.links)
        inLink[size_t(l.pred)] = inLink[size_t(l.succ)] = true;
    QList<Contour> unlinked;
    for (int i = 0; i < count; ++i)
        if (!inLink[size_t(i)])
            unlinked.append(open[i]);

    // Chains. Every step removes at least one link, so building always ends.
    QList<Contour> chains;
    // Starts as the opposite of inLink: unlinked pieces count as emitted already, as they are
    // returned separately and must not be added again at the end.
    std::vector<bool> emitted = inLink;
    std::transform(emitted.begin(), emitted.end(), emitted.begin(), [](bool b) { return !b; });
    while (!links.links.empty()) {
        int start = -1;
        // Starts at a piece nothing leads into, so a chain is not entered halfway; the lowest
        // index makes the choice independent of link order.
        for (const RepairLink &l : links.links)
            if (!links.isSuccessor(l.pred) && (start < 0 || l.pred < start))
                start = l.pred;
        if (start < 0) { // only cycles are left
            start = links.links.front().pred;
            for (const RepairLink &l : links.links)
                start = std::min(start, l.pred);
        }
        Contour chain = open[start];
        emitted[size_t(start)] = true;
        int current = start;
        for (;;) {
            // Positions are collected in rising order, so erasing them from the back leaves the
            // remaining ones valid.
            std::vector<qsizetype> out;
            for (qsizetype k = 0; k < qsizetype(links.links.size()); ++k)
                if (links.links[size_t(k)].pred == current)
                    out.push_back(k);
            if (out.empty())
                break;
            if (out.size() >= 2) {
                // A fork: the chain ends here and the piece's further links are dropped.
                for (auto it = out.rbegin(); it != out.rend(); ++it)
                    links.removeAt(*it);
                break;
            }
            const int next = links.links[size_t(out.front())].succ;
            // While another link still leads into next, the chain stops before it. With links 0 to
            // 2 and 1 to 2, piece 0 ends alone, its link is removed, and the chain from 1 then
            // takes in 2.
            const bool shared = links.predecessorOf(next, current) >= 0;
            links.removeAt(out.front());
            // The emitted test also ends a cycle: for 0 to 1 to 0 the chain holds 0 and 1 and does
            // not add 0 again.
            if (shared || emitted[size_t(next)])
                break;
            chain += open[next];
            emitted[size_t(next)] = true;
            current = next;
        }
        chains.append(chain);
    }
    // Pieces cut off at a fork are kept on their own rather than lost.
    for (int i = 0; i < count; ++i)
        if (!emitted[size_t(i)])
            chains.append(open[i]);
    // The groups are concatenated, so positions in the result do not correspond to positions in
    // the input.
    return closed + joined + unlinked + chains;
}

} // namespace

QList<QPolygon> TrelLayerFilter::repairPolygonIntList(const QList<QPolygon> &contours,
                                                      bool &changed)
{
    return repairContours<IntRepairTraits>(contours, changed, joinTolerance, true);
}

QList<QPolygonF> TrelLayerFilter::repairPolygonList(const QList<QPolygonF> &contours, bool &changed)
{
    return repairContours<FloatRepairTraits>(contours, changed, joinTolerance, false);
}
