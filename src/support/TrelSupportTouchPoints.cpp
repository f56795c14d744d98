/*
 * Thins two sets of touch points against those already accepted in m_touchPoints. The lowest
 * points are grouped into clusters, and one point of each cluster competes by height with accepted
 * neighbours; face points too close to an accepted point are dropped. Both filters first discard
 * null and non-finite points, then work with list indices, using the grid for a rough search and
 * an exact distance test after it. filterLowestPoints empties m_lowestPoints and rewrites
 * m_touchPoints, while filterAllPoint only reads m_touchPoints, so it sees just the points
 * accepted before it runs.
 */
#include "support/TrelCreateSupportStrategy.h"

#include "scenegraph/TrelFinite.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

// The thinning of the touch points. Both rules are quadratic when written as scans of
// lists; here a hash grid finds the near points and a Fenwick tree the middle one of those
// left, for the results of the scans in near-linear time.

namespace {

// Finds candidates only: a visited point may lie almost two cells away, so callers test the
// distance themselves. Nothing is taken out of the grid again; callers skip dead entries by flags
// of their own. The cell must be positive and no smaller than the search radius.
class TouchPointGrid
{
public:
    explicit TouchPointGrid(float cell)
        : m_cell(cell)
    {}

    void insert(const QVector3D &p, int index) { m_cells[keyOf(p)].push_back(index); }

    // Indices filed in the 27 cells around p (one cell covers the search radius).
    template<class Visit>
    void forNear(const QVector3D &p, Visit visit) const
    {
        // Points come cell by cell, not in list order, so a caller whose result depends on the
        // order has to sort the indices.
        const qint64 cx = coordinate(p.x()), cy = coordinate(p.y()), cz = coordinate(p.z());
        for (qint64 dz = -1; dz <= 1; ++dz)
            for (qint64 dy = -1; dy <= 1; ++dy)
                for (qint64 dx = -1; dx <= 1; ++dx) {
                    const auto it = m_cells.constFind(Key{cx + dx, cy + dy, cz + dz});
                    if (it == m_cells.cend())
                        continue;
                    for (int i : *it)
                        visit(i);
                }
    }

private:
    struct Key
    {
        qint64 x, y, z;
        bool operator==(const Key &o) const { return x == o.x && y == o.y && z == o.z; }
    };
    friend size_t qHash(const Key &k, size_t seed = 0) { return qHashMulti(seed, k.x, k.y, k.z); }
    // Rounding down keeps the cells equally wide across zero: with a cell of 2, -0.5 falls in cell
    // -1 and 0.5 in cell 0, where truncation would put both in 0. The value must be finite, as NaN
    // has no defined integer conversion.
    qint64 coordinate(float v) const { return qint64(std::floor(double(v) / m_cell)); }
    Key keyOf(const QVector3D &p) const
    {
        return Key{coordinate(p.x()), coordinate(p.y()), coordinate(p.z())};
    }

    double m_cell;
    QHash<Key, std::vector<int>> m_cells;
};

// Which of n places are still taken; the k-th taken one in O(log n).
class AliveIndex
{
public:
    // Builds the tree in linear time by passing each node's sum on to its parent. For n = 4 the
    // entries 1 to 4 become 1, 2, 1, 4.
    explicit AliveIndex(int n)
        : m_tree(size_t(n) + 1, 0)
        , m_count(n)
    {
        for (int i = 1; i <= n; ++i) {
            m_tree[size_t(i)] += 1;
            const int parent = i + (i & -i);
            if (parent <= n)
                m_tree[size_t(parent)] += m_tree[size_t(i)];
        }
        m_alive.assign(size_t(n), true);
    }
    int count() const { return m_count; }
    bool alive(int i) const { return m_alive[size_t(i)]; }
    void remove(int i)
    {
        // Removing a place twice must not lower the count and the sums again.
        if (!m_alive[size_t(i)])
            return;
        m_alive[size_t(i)] = false;
        --m_count;
        // Places are 0-based and the tree is 1-based, hence the i + 1.
        for (int j = i + 1; j < int(m_tree.size()); j += j & -j)
            --m_tree[size_t(j)];
    }
    // 0-based k among those alive.
    int kth(int k) const
    {
        // Needs 0 <= k < count(). Starting from the largest power of two that fits, it skips each
        // block holding no more than k taken places and lowers k by that number. With places 0, 2
        // and 3 of four taken, kth(1) skips the first two places, which hold one, and returns 2.
        int position = 0;
        int step = 1;
        while (step * 2 < int(m_tree.size()))
            step *= 2;
        for (; step > 0; step /= 2) {
            const int next = position + step;
            if (next < int(m_tree.size()) && m_tree[size_t(next)] <= k) {
                position = next;
                k -= m_tree[size_t(next)];
            }
        }
        return position; // 1-based position + 1 - 1
    }

private:
    std::vector<int> m_tree;
    std::vector<bool> m_alive;
    int m_count;
};

} // namespace

void TrelCreateSupportStrategy::filterLowestPoints()
{
    const float r = m_params.supportBodyRadius;
    TouchPointList points;
    for (const QSharedPointer<TouchPoint> &p : m_lowestPoints) {
        if (p && trelIsFinite(p->getTouchPoint()) && trelIsFinite(p->getNormal()))
            points.append(p);
    }
    m_lowestPoints.clear();
    const int n = int(points.size());

    // Clusters: the middle one of those left is the seed; every point left within 2 r
    // joins it, in list order.
    const float join = 2.0f * r;
    TouchPointGrid grid(join);
    for (int i = 0; i < n; ++i)
        grid.insert(points[i]->getTouchPoint(), i);
    AliveIndex left(n);
    std::vector<std::vector<int>> clusters;
    std::vector<int> members;
    while (left.count() > 0) {
        // With five points left this is the third of them, with four left also the third.
        const int seed = left.kth(left.count() / 2);
        // Removed before the search, or the seed would find itself at distance zero and be listed
        // twice.
        left.remove(seed);
        const QVector3D s = points[seed]->getTouchPoint();
        members.clear();
        grid.forNear(s, [&](int i) {
            // Measured to the seed alone, so two members of one cluster can be nearly 4 r apart.
            if (left.alive(i) && points[i]->getTouchPoint().distanceToPoint(s) < join)
                members.push_back(i);
        });
        // Back to list order, which settles ties in height in the choice below.
        std::sort(members.begin(), members.end());
        std::vector<int> cluster{seed};
        for (int i : members) {
            left.remove(i);
            cluster.push_back(i);
        }
        clusters.push_back(std::move(cluster));
    }

    // Choice: the lowest of each cluster against the accepted points nearer than 1.3 r,
    // by whole-millimetre height.
    const float compete = 1.3f * r;
    std::vector<QSharedPointer<TouchPoint>> accepted(m_touchPoints.cbegin(), m_touchPoints.cend());
    // Runs parallel to accepted. Losers are only flagged, because erasing them would shift the
    // indices filed in acceptedGrid.
    std::vector<bool> kept(accepted.size(), true);
    TouchPointGrid acceptedGrid(compete);
    QSet<TouchPoint *> acceptedSet;
    for (int i = 0; i < int(accepted.size()); ++i) {
        acceptedGrid.insert(accepted[size_t(i)]->getTouchPoint(), i);
        acceptedSet.insert(accepted[size_t(i)].data());
    }
    std::vector<int> near;
    for (const std::vector<int> &cluster : clusters) {
        // The seed comes first and the comparison is strict, so it wins a tie for the lowest, and
        // it stands when no point of the cluster is below 1000.
        int candidate = cluster.front();
        float lowest = 1000.0f;
        for (int i : cluster) {
            if (points[i]->getTouchPoint().z() < lowest) {
                lowest = points[i]->getTouchPoint().z();
                candidate = i;
            }
        }
        const QSharedPointer<TouchPoint> &c = points[candidate];
        // A point accepted earlier must not compete again: it would meet itself in the grid and
        // could push out its neighbours on the way.
        if (acceptedSet.contains(c.data()))
            continue;
        const QVector3D cp = c->getTouchPoint();
        near.clear();
        acceptedGrid.forNear(cp, [&](int i) {
            if (kept[size_t(i)]
                && accepted[size_t(i)]->getTouchPoint().distanceToPoint(cp) < compete)
                near.push_back(i);
        });
        // The order matters, since the loop stops at the first accepted point that beats the
        // candidate, and those flagged before it stay out.
        std::sort(near.begin(), near.end());
        bool dropped = false;
        for (int i : near) {
            // Heights are cut to whole numbers and an equal one favours the accepted point: 5.9
            // against a candidate at 5.1 drops the candidate, while 4.9 against 5.1 gives way to
            // it.
            if (int(accepted[size_t(i)]->getTouchPoint().z()) >= int(cp.z())) {
                dropped = true;
                break;
            }
            kept[size_t(i)] = false;
        }
        if (dropped)
            continue;
        // The index is the place the next line fills; the grid, the list, the flags and the set
        // must grow together.
        acceptedGrid.insert(cp, int(accepted.size()));
        accepted.push_back(c);
        kept.push_back(true);
        acceptedSet.insert(c.data());
    }
    m_touchPoints.clear();
    for (size_t i = 0; i < accepted.size(); ++i) {
        if (kept[i])
            m_touchPoints.append(accepted[i]);
    }
}

void TrelCreateSupportStrategy::filterAllPoint(TouchPointList &facePoints)
{
    const float t = m_params.supportTouchPointRadius;
    // The smaller distance rules: a touch radius of 0.2 with a spacing of 3 gives 0.42.
    const float s = std::min(2.1f * t, m_params.supportPointSpace);
    // Points at or below this height are kept however near an accepted point they lie.
    const float h = m_params.modelLiftHeight + t;
    TouchPointList finite;
    for (const QSharedPointer<TouchPoint> &p : facePoints) {
        if (p && trelIsFinite(p->getTouchPoint()) && trelIsFinite(p->getNormal()))
            finite.append(p);
    }
    facePoints = finite;
    TouchPointGrid grid(s);
    for (int i = 0; i < int(facePoints.size()); ++i)
        grid.insert(facePoints[i]->getTouchPoint(), i);
    // Flags instead of erasing, so that the indices in the grid stay valid through the loop.
    std::vector<bool> removed(size_t(facePoints.size()), false);
    for (const QSharedPointer<TouchPoint> &accepted : std::as_const(m_touchPoints)) {
        const QVector3D a = accepted->getTouchPoint();
        grid.forNear(a, [&](int i) {
            const QVector3D p = facePoints[i]->getTouchPoint();
            if (p.z() > h && p.distanceToPoint(a) < s)
                removed[size_t(i)] = true;
        });
        // A cancel thrown here leaves facePoints rid of its unusable points but not yet thinned.
        throwIfCanceled();
    }
    TouchPointList left;
    for (int i = 0; i < int(facePoints.size()); ++i) {
        if (!removed[size_t(i)])
            left.append(facePoints[i]);
    }
    facePoints = left;
}
