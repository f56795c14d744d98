#include "meshfix/TrelHalfEdgeRepair.h"

#include "meshlib/TrelMeshFinish.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelTriangleCheckFunctor.h"
#include "scenegraph/TrelBigBuffer.h"
#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TrelHalfEdgeBuilder.h"
#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelProgressHandler.h"
#include "scenegraph/TriangleFunctor.h"

#include <QCoreApplication>
#include <QSet>
#include <QVector2D>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace {

QString trHalfEdgeRepair(const char *text, int n = -1)
{
    return QCoreApplication::translate("TrelModelRepair", text, nullptr, n);
}

bool finitePoint(const QVector3D &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

void report(TrelProgressHandler *handler, float value)
{
    if (handler)
        handler->updateProgress(value);
}

// Points by grid cell, for the searches that compare positions within a small tolerance:
// a point within the cell size of another lies in one of the 27 cells around it. Filled
// once (insert, then build) into flat arrays: the items sorted by cell, and an
// open-addressed table from a cell to its run of items.
class PointGrid
{
public:
    explicit PointGrid(double cell = 1)
        : m_cell(cell)
    {}

    void insert(const QVector3D &p, int item)
    {
        if (finitePoint(p))
            m_items.push_back({key(cellOf(p.x()), cellOf(p.y()), cellOf(p.z())), item});
    }

    void build()
    {
        std::sort(m_items.begin(), m_items.end(), [](const Item &a, const Item &b) {
            return a.cell != b.cell ? a.cell < b.cell : a.item < b.item;
        });
        size_t size = 16;
        while (size < 2 * m_items.size())
            size *= 2;
        m_slots.assign(size, Slot{});
        m_mask = size - 1;
        for (size_t i = 0; i < m_items.size();) {
            size_t end = i + 1;
            while (end < m_items.size() && m_items[end].cell == m_items[i].cell)
                ++end;
            size_t at = slotOf(m_items[i].cell);
            while (m_slots[at].end != 0)
                at = (at + 1) & m_mask;
            m_slots[at] = Slot{m_items[i].cell, quint32(i), quint32(end)};
            i = end;
        }
    }

    // Calls visit for every item inserted near p, cell by cell.
    template<typename Visit>
    void near(const QVector3D &p, Visit visit) const
    {
        if (!finitePoint(p) || m_slots.empty())
            return;
        const qint64 x = cellOf(p.x()), y = cellOf(p.y()), z = cellOf(p.z());
        for (qint64 dx = -1; dx <= 1; ++dx)
            for (qint64 dy = -1; dy <= 1; ++dy)
                for (qint64 dz = -1; dz <= 1; ++dz) {
                    const quint64 k = key(x + dx, y + dy, z + dz);
                    for (size_t at = slotOf(k); m_slots[at].end != 0; at = (at + 1) & m_mask) {
                        if (m_slots[at].cell != k)
                            continue;
                        for (quint32 i = m_slots[at].begin; i < m_slots[at].end; ++i)
                            visit(m_items[i].item);
                        break;
                    }
                }
    }

private:
    qint64 cellOf(float v) const
    {
        const double c = std::floor(double(v) / m_cell);
        // Far-away points share the outermost cells; the exact test still decides.
        return qint64(std::clamp(c, -1e15, 1e15));
    }
    static quint64 key(qint64 x, qint64 y, qint64 z)
    {
        quint64 h = quint64(x) * 0x9E3779B97F4A7C15ull;
        h ^= quint64(y) + 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= quint64(z) + 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return h;
    }

    struct Item
    {
        quint64 cell;
        int item;
    };
    struct Slot
    {
        quint64 cell = 0;
        quint32 begin = 0;
        quint32 end = 0; // 0: an empty slot (a run is never empty)
    };
    size_t slotOf(quint64 k) const
    {
        return size_t((k ^ (k >> 29)) * 0xBF58476D1CE4E5B9ull >> 7) & m_mask;
    }

    double m_cell;
    // Cells that collide in the key only cost extra candidates.
    std::vector<Item> m_items;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// Lists up to this long are searched in order; longer ones through a grid.
constexpr int smallList = 32;

} // namespace

TrelHalfEdgeRepair::TrelHalfEdgeRepair(int maxHoleEdges)
    : m_maxHoleEdges(maxHoleEdges)
{}

unsigned TrelHalfEdgeRepair::next(unsigned h) const
{
    return (*m_mesh->getHalfEdgeArray())[h].next;
}

unsigned TrelHalfEdgeRepair::vertexOf(unsigned h) const
{
    return (*m_mesh->getHalfEdgeArray())[h].vertex;
}

QVector3D TrelHalfEdgeRepair::position(unsigned h) const
{
    return m_mesh->getVertexArray()->at(vertexOf(h));
}

bool TrelHalfEdgeRepair::marked(unsigned h) const
{
    return (*m_mesh->getHalfEdgeArray())[h].visited;
}

void TrelHalfEdgeRepair::setMark(unsigned h, bool on)
{
    (*m_mesh->getHalfEdgeArray())[h].visited = on;
}

void TrelHalfEdgeRepair::addRemoval(unsigned triangle)
{
    if (m_inRemoval.size() <= triangle)
        m_inRemoval.resize(size_t(triangle) + 1, 0);
    if (m_inRemoval[triangle])
        return;
    m_inRemoval[triangle] = 1;
    removal.append(triangle);
}

TrelOutcome TrelHalfEdgeRepair::setMesh(TrelModelData &mesh)
{
    const auto refuse = [](const QString &text) { return TrelOutcome::failure(text); };
    QList<QVector3D> *vertices = mesh.getVertexArray();
    QList<unsigned int> *indices = mesh.getIndexArray();
    if (!vertices || !indices)
        return refuse(trHalfEdgeRepair("The mesh has no triangles."));
    if (indices->size() % 3 != 0)
        return refuse(
            trHalfEdgeRepair("The number of triangle corners is not a multiple of three."));
    const unsigned vertexCount = unsigned(vertices->size());
    if (std::any_of(indices->cbegin(), indices->cend(),
                    [vertexCount](unsigned v) { return v >= vertexCount; }))
        return refuse(trHalfEdgeRepair("A triangle names a vertex that does not exist."));
    if (!std::all_of(vertices->cbegin(), vertices->cend(), finitePoint))
        return refuse(trHalfEdgeRepair("A vertex has coordinates that are not numbers."));

    m_mesh = &mesh;
    parts.clear();
    openEdges.clear();
    holes.clear();
    removal.clear();
    m_inRemoval.clear();
    mirrors.clear();
    vertexSets.clear();
    holesLeftOpen = 0;

    // Every later step trusts the half-edges as names of the index slots.
    const auto consistent = [&mesh, indices] {
        const std::vector<HalfEdge> *halfEdges = mesh.getHalfEdgeArray();
        if (!halfEdges || halfEdges->size() != size_t(indices->size()))
            return false;
        const size_t n = halfEdges->size();
        for (size_t h = 0; h < n; ++h) {
            const HalfEdge &e = (*halfEdges)[h];
            const size_t base = h - h % 3;
            if (e.vertex != indices->at(qsizetype(h)) || e.next != base + (h % 3 + 1) % 3
                || e.mirror < -1 || (e.mirror >= 0 && size_t(e.mirror) >= n))
                return false;
        }
        if (const QMultiMap<unsigned, unsigned> *overlap = mesh.getOverlapTriangle()) {
            for (auto it = overlap->cbegin(); it != overlap->cend(); ++it)
                if (it.key() >= n || it.value() >= n)
                    return false;
        }
        return true;
    };
    if (!consistent()) {
        TriangleIndexFunctor<TrelTriangleCheckFunctor> check;
        auto kept = QSharedPointer<QList<unsigned int>>::create();
        auto picked = QSharedPointer<QList<QVector2D>>::create();
        check.indices = kept.data();
        check.picked = picked.data();
        mesh.accept(check);
        if (kept->size() != indices->size()) {
            mesh.setIndiceArray(kept);
            mesh.setPickedFaceArray(picked);
            TrelMeshPreparation::normals(mesh);
        }
        TrelMeshPreparation::topology(mesh);
        TrelMeshPreparation::faces(mesh);
    }
    if (!mesh.getOverlapTriangle())
        mesh.setOverlapTriangle(QSharedPointer<QMultiMap<unsigned int, unsigned int>>::create());
    return TrelOutcome::success();
}

bool TrelHalfEdgeRepair::mayBeBeyondRepair() const
{
    // An edge used by one triangle is a half-edge without a partner, and every half-edge
    // that starts its direction (not a repeat in the overlap map) has at most one partner:
    // at most `unpaired` open edges, at least half the first half-edges many edges.
    const std::vector<HalfEdge> &halfEdges = *m_mesh->getHalfEdgeArray();
    const qsizetype unpaired = std::count_if(halfEdges.begin(), halfEdges.end(),
                                             [](const HalfEdge &e) { return e.mirror < 0; });
    const QMultiMap<unsigned int, unsigned int> *overlap = m_mesh->getOverlapTriangle();
    const qsizetype firsts = qsizetype(halfEdges.size()) - (overlap ? overlap->size() : 0);
    const qsizetype edges = (firsts + 1) / 2;
    // A hole has an open edge at least.
    return unpaired >= TrelOpenEdgeShare::hopelessHoles
           && unpaired * 100 >= edges * TrelOpenEdgeShare::hopelessPercent;
}

void TrelHalfEdgeRepair::SplitMesh2Parts(TrelProgressHandler *handler)
{
    parts.clear();
    std::vector<HalfEdge> &halfEdges = *m_mesh->getHalfEdgeArray();
    for (HalfEdge &e : halfEdges)
        e.visited = false;
    const size_t n = halfEdges.size();
    const HalfEdge *edge = halfEdges.data();
    // The walk marks whole triangles: one byte a triangle, apart from the half-edges, keeps
    // its marks in the cache; the half-edges' own marks stay clear, as the step leaves them.
    std::vector<char> seen(n / 3 + 1, 0);
    const auto seenAt = [&seen](unsigned h) -> char & { return seen[h / 3]; };
    qsizetype finished = 0;
    int lastPercent = 0;
    // The half-edges in finished parts and the current one that make the next percent.
    const auto reportAt
        = [n](int percent) { return qsizetype((quint64(percent) * quint64(n) + 99) / 100); };
    qsizetype nextReport = reportAt(1);
    std::deque<unsigned> queue;
    for (unsigned i = 0; i < n; ++i) {
        if (seenAt(i))
            continue;
        seenAt(i) = 1;
        QList<unsigned int> part;
        // Room for the rest of the mesh: pages the part does not fill are never touched, and
        // growing the list step by step would copy the largest part several times.
        part.reserve(qsizetype(n) - finished);
        queue.push_back(i);
        while (!queue.empty()) {
            const unsigned h = queue.front();
            queue.pop_front();
            const unsigned corners[3] = {h, edge[h].next, edge[edge[h].next].next};
            for (unsigned x : corners)
                part.append(x);
            for (unsigned x : corners) {
                const qint32 p = edge[x].mirror;
                if (p >= 0 && !seenAt(unsigned(p))) {
                    seenAt(unsigned(p)) = 1;
                    queue.push_back(unsigned(p));
                }
            }
            if (finished + part.size() >= nextReport) {
                const int percent = int(double(finished + part.size()) * 100.0 / double(n));
                if (percent > lastPercent) {
                    lastPercent = percent;
                    report(handler, float(percent) * 0.2f / 100.0f);
                }
                nextReport = reportAt(lastPercent + 1);
            }
        }
        finished += part.size();
        parts.append(part);
    }
}

bool TrelHalfEdgeRepair::sameTriangle(unsigned a, unsigned b) const
{
    const unsigned first[3] = {vertexOf(a), vertexOf(next(a)), vertexOf(next(next(a)))};
    const unsigned second[3] = {vertexOf(b), vertexOf(next(b)), vertexOf(next(next(b)))};
    for (int r = 0; r < 3; ++r) {
        if (second[0] == first[r] && second[1] == first[(r + 1) % 3]
            && second[2] == first[(r + 2) % 3])
            return true;
    }
    return false;
}

void TrelHalfEdgeRepair::RemoveDoubleTri()
{
    m_overlap = *m_mesh->getOverlapTriangle();
    const QList<unsigned int> keys = m_overlap.uniqueKeys();
    for (unsigned key : keys) {
        QList<unsigned int> list{key};
        list += m_overlap.values(key);
        for (qsizetype j = 0; j < list.size(); ++j) {
            for (qsizetype l = j + 1; l < list.size(); ++l) {
                if (!sameTriangle(list[j], list[l]))
                    continue;
                addRemoval(list[l] / 3);
                setMark(list[l], true);
                m_overlap.remove(key, list[l]);
            }
        }
    }
}

void TrelHalfEdgeRepair::FixFlippedTri()
{
    std::unordered_set<unsigned> grouped;
    for (auto it = m_overlap.cbegin(); it != m_overlap.cend(); ++it) {
        grouped.insert(it.key());
        grouped.insert(it.value());
    }
    const std::vector<HalfEdge> &halfEdges = *m_mesh->getHalfEdgeArray();
    const QList<unsigned int> keys = m_overlap.uniqueKeys();
    for (unsigned key : keys) {
        QList<unsigned int> list{key};
        list += m_overlap.values(key);
        for (unsigned a : list) {
            if (marked(a))
                continue;
            const unsigned b = next(a), c = next(b);
            if (!grouped.count(b) || !grouped.count(c))
                continue;
            if (halfEdges[a].mirror >= 0 || halfEdges[b].mirror >= 0 || halfEdges[c].mirror >= 0)
                continue;
            addRemoval(a / 3);
            setMark(a, true);
            if (a == key)
                m_overlap.remove(key);
            else
                m_overlap.remove(key, a);
        }
    }
    m_overlap.clear();
}

void TrelHalfEdgeRepair::CheckNoPair()
{
    openEdges.clear();
    std::vector<HalfEdge> &halfEdges = *m_mesh->getHalfEdgeArray();
    qsizetype open = 0;
    for (QList<unsigned int> &part : parts) {
        QList<unsigned int> list;
        for (unsigned h : std::as_const(part)) {
            if (!halfEdges[h].visited && halfEdges[h].mirror == -1)
                list.append(h);
        }
        part = QList<unsigned int>(); // read once: it goes while the lists come
        if (list.size() > 1) {
            open += list.size();
            openEdges.append(list);
        }
    }
    parts.clear();
    // The part lists are as large as the half-edges' numbers: what they held goes back
    // before the next steps take pages of their own.
    TrelParallel::releaseFreeMemory();
    // The hole fills add no more triangles than there are open edges. Their half-edges'
    // room is asked for now, while the mesh's other arrays are still shared with the
    // scene: growing the array later would hold two copies beside the new lists.
    halfEdges.reserve(halfEdges.size() + size_t(3 * open));
}

bool TrelHalfEdgeRepair::nearbyPair(unsigned a, unsigned b, float tolerance) const
{
    const QVector3D endA = position(a), startA = startPosition(a);
    const QVector3D endB = position(b), startB = startPosition(b);
    return (endA - startB).length() < tolerance && (endB - startA).length() < tolerance;
}

bool TrelHalfEdgeRepair::RepaireNearby(int a, int b, float tolerance)
{
    if (!nearbyPair(unsigned(a), unsigned(b), tolerance))
        return false;
    const auto weld = [this](unsigned u, unsigned v) {
        if (u == v)
            return;
        vertexSets.makeSet(int(u));
        vertexSets.makeSet(int(v));
        vertexSets.doUnion(int(u), int(v));
    };
    weld(vertexOf(unsigned(a)), vertexOf(next(next(unsigned(b)))));
    weld(vertexOf(unsigned(b)), vertexOf(next(next(unsigned(a)))));
    std::vector<HalfEdge> &halfEdges = *m_mesh->getHalfEdgeArray();
    halfEdges[size_t(a)].mirror = b;
    halfEdges[size_t(b)].mirror = a;
    return true;
}

void TrelHalfEdgeRepair::CheckNearby(TrelProgressHandler *handler)
{
    float tolerance = 1e-5f;
    // The rounds' tolerances, the last the largest: one grid of each long list, in cells
    // of the last, serves every round (the exact test decides), and each list keeps its
    // order with its paired edges marked until the rounds end.
    float largest = tolerance;
    for (int round = 1; round < 6; ++round)
        largest += 1e-5f;
    std::vector<PointGrid> grids(size_t(openEdges.size()));
    std::vector<std::vector<char>> aliveIn(size_t(openEdges.size()));
    for (qsizetype i = 0; i < openEdges.size(); ++i) {
        const QList<unsigned int> &list = openEdges[i];
        aliveIn[size_t(i)].assign(size_t(list.size()), 1);
        if (list.size() <= smallList)
            continue;
        PointGrid &grid = grids[size_t(i)];
        grid = PointGrid(double(largest) * 1.01);
        for (int l = 0; l < int(list.size()); ++l)
            grid.insert(startPosition(list[l]), l);
        grid.build();
    }
    for (int round = 0; round < 6; ++round) {
        report(handler, 0.2f + (float(round) / 6.0f) * 0.2f);
        for (qsizetype i = 0; i < openEdges.size(); ++i) {
            const QList<unsigned int> &list = openEdges[i];
            // The first later edge that pairs with the edge at f, in list order: later
            // edges are looked up by their start near f's end.
            const int n = int(list.size());
            std::vector<char> &alive = aliveIn[size_t(i)];
            const bool small = n <= smallList;
            const PointGrid &grid = grids[size_t(i)];
            for (int f = 0; f < n; ++f) {
                if (!alive[size_t(f)])
                    continue;
                int best = std::numeric_limits<int>::max();
                const auto consider = [&](int l) {
                    if (l > f && l < best && alive[size_t(l)]
                        && nearbyPair(list[f], list[l], tolerance))
                        best = l;
                };
                if (small)
                    for (int l = f + 1; l < n && best == std::numeric_limits<int>::max(); ++l)
                        consider(l);
                else
                    grid.near(position(list[f]), consider);
                if (best == std::numeric_limits<int>::max())
                    continue;
                RepaireNearby(int(list[f]), int(list[best]), tolerance);
                alive[size_t(f)] = 0;
                alive[size_t(best)] = 0;
            }
        }
        tolerance += 1e-5f;
    }
    for (qsizetype i = 0; i < openEdges.size(); ++i) {
        QList<unsigned int> &list = openEdges[i];
        const std::vector<char> &alive = aliveIn[size_t(i)];
        qsizetype out = 0;
        for (qsizetype l = 0; l < list.size(); ++l)
            if (alive[size_t(l)])
                list[out++] = list[l];
        list.resize(out);
    }

    // Every welded vertex takes its set's root: one table of roots by vertex and one pass
    // over the half-edges, rather than an index of half-edges by vertex.
    const std::map<int, TrelUnionFind::Node *> elements = vertexSets.getIdToElement();
    if (elements.empty())
        return;
    std::vector<HalfEdge> &halfEdges = *m_mesh->getHalfEdgeArray();
    const size_t vertexCount = size_t(m_mesh->getVertexArray()->size());
    constexpr unsigned keep = std::numeric_limits<unsigned>::max();
    std::vector<unsigned> rootOf(vertexCount, keep);
    bool welded = false;
    for (const auto &[element, node] : elements) {
        Q_UNUSED(node);
        const int root = vertexSets.find(element);
        if (root != element && size_t(element) < vertexCount) {
            rootOf[size_t(element)] = unsigned(root);
            welded = true;
        }
    }
    if (!welded)
        return;
    QList<unsigned int> &indices = *m_mesh->getIndexArray();
    unsigned int *corner = indices.data(); // the list's own copy, once, not per write
    const size_t corners = size_t(indices.size());
    const size_t n = halfEdges.size();
    constexpr size_t block = size_t(1) << 16;
    TrelParallel::forEach(int((n + block - 1) / block), [&](int b) {
        const size_t end = std::min(n, size_t(b + 1) * block);
        for (size_t h = size_t(b) * block; h < end; ++h) {
            const unsigned root = rootOf[halfEdges[h].vertex];
            if (root == keep)
                continue;
            halfEdges[h].vertex = root;
            if (h < corners)
                corner[h] = root;
        }
    });
}

void TrelHalfEdgeRepair::dropTriangles()
{
    if (removal.isEmpty())
        return;
    QList<unsigned int> &indices = *m_mesh->getIndexArray();
    const qsizetype triangles = indices.size() / 3;
    std::vector<char> drop(size_t(triangles), 0);
    for (unsigned t : std::as_const(removal))
        if (qsizetype(t) < triangles)
            drop[t] = 1;

    // Per-corner arrays of the index list's length lose the same corners, each with room
    // for the hole fills (no more triangles than open edges). A list the scene still shares
    // is written once into a new one: compacting it in place would first copy it, and the
    // fills would copy it again to grow it. A list of the repair's own (the index list once
    // welded) is compacted where it lies, so that no new pages are taken for it.
    qsizetype open = 0;
    for (const QList<unsigned int> &list : std::as_const(openEdges))
        open += list.size();
    const qsizetype kept = 3 * (triangles - std::count(drop.begin(), drop.end(), char(1)));
    const auto compactCorners = [&](auto *list) {
        if (!list || list->size() != indices.size())
            return;
        using List = std::remove_reference_t<decltype(*list)>;
        const auto move = [&](const auto *from, auto *to) {
            qsizetype out = 0;
            for (qsizetype t = 0; t < triangles; ++t)
                if (!drop[size_t(t)]) {
                    if (to + out != from + 3 * t)
                        std::copy(from + 3 * t, from + 3 * t + 3, to + out);
                    out += 3;
                }
        };
        if (list->isDetached()) {
            auto *at = list->data();
            move(at, at);
            list->resize(kept);
            list->reserve(kept + 3 * open);
            return;
        }
        List fresh;
        fresh.reserve(kept + 3 * open);
        fresh.resize(kept);
        move(list->constData(), fresh.data());
        *list = std::move(fresh);
    };
    compactCorners(m_mesh->getNormalArray());
    compactCorners(m_mesh->getPickedFaceArray());
    compactCorners(m_mesh->getColorArray());
    if (std::vector<FacetTri> *faces = m_mesh->getFaceArray();
        faces && faces->size() == size_t(triangles)) {
        size_t out = 0;
        for (size_t t = 0; t < faces->size(); ++t)
            if (!drop[t])
                (*faces)[out++] = (*faces)[t];
        faces->resize(out);
    }
    if (origins.size() == size_t(triangles)) {
        size_t out = 0;
        for (size_t t = 0; t < origins.size(); ++t)
            if (!drop[t])
                origins[out++] = origins[t];
        origins.resize(out);
    }
    compactCorners(&indices);
    removal.clear();
    m_inRemoval.clear();
}

bool TrelHalfEdgeRepair::isAdjacent(int a, int b, float tolerance) const
{
    return (position(unsigned(a)) - startPosition(unsigned(b))).length() < tolerance;
}

float TrelHalfEdgeRepair::computeDistance(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length();
}

namespace {

float heronArea(const QVector3D &a, const QVector3D &b, const QVector3D &c)
{
    const float ac = (a - c).length();
    const float ab = (a - b).length();
    const float cb = (c - b).length();
    const float s = (ac + ab + cb) / 2.0f;
    // Rounding can make the product of a flat triangle slightly negative.
    return std::sqrt(std::max(0.0f, s * (s - ac) * (s - ab) * (s - cb)));
}

} // namespace

float TrelHalfEdgeRepair::computeArea(int i, int j, int k) const
{
    return heronArea(position(unsigned(i)), position(unsigned(j)), position(unsigned(k)));
}

void TrelHalfEdgeRepair::identifyHoles(TrelProgressHandler *handler)
{
    for (const QList<unsigned int> &list : std::as_const(openEdges)) {
        // E as a list with removals: items by original position, alive or taken. A later
        // edge that starts where b ends is found through the grid of start points.
        const int n = int(list.size());
        std::vector<char> alive(size_t(n), 1);
        const bool small = n <= smallList;
        PointGrid grid(double(chainTolerance) * 1.01);
        if (!small) {
            for (int l = 0; l < n; ++l)
                grid.insert(startPosition(list[l]), l);
            grid.build();
        }
        int front = 0;
        while (front < n) {
            report(handler, 0.4f);
            QList<unsigned int> hole{list[front]};
            unsigned b = list[front];
            for (;;) {
                int found = std::numeric_limits<int>::max();
                const auto consider = [&](int l) {
                    if (l != front && l < found && alive[size_t(l)]
                        && isAdjacent(int(b), int(list[l]), chainTolerance))
                        found = l;
                };
                if (small)
                    for (int l = front + 1; l < n && found == std::numeric_limits<int>::max(); ++l)
                        consider(l);
                else
                    grid.near(position(b), consider);
                if (found == std::numeric_limits<int>::max())
                    break;
                hole.prepend(list[found]);
                b = list[found];
                alive[size_t(found)] = 0;
            }
            alive[size_t(front)] = 0;
            holes.append(hole);
            while (front < n && !alive[size_t(front)])
                ++front;
        }
    }
}

void TrelHalfEdgeRepair::addToMesh(int hole, const std::vector<std::vector<int>> &split, int a,
                                   int c, std::vector<std::array<unsigned int, 3>> &triangles) const
{
    if (c - a < 2)
        return;
    const int m = split[size_t(a)][size_t(c)];
    if (m < 0)
        return;
    const QList<unsigned int> &h = holes.at(hole);
    triangles.push_back({vertexOf(h[a]), vertexOf(h[m]), vertexOf(h[c])});
    addToMesh(hole, split, a, m, triangles);
    addToMesh(hole, split, m, c, triangles);
}

unsigned TrelHalfEdgeRepair::appendTriangle(unsigned p, unsigned q, unsigned r)
{
    QList<unsigned int> &indices = *m_mesh->getIndexArray();
    const QList<QVector3D> &vertices = *m_mesh->getVertexArray();
    QList<QVector3D> *normals = m_mesh->getNormalArray();
    QList<QVector2D> *picked = m_mesh->getPickedFaceArray();
    std::vector<HalfEdge> &halfEdges = *m_mesh->getHalfEdgeArray();

    // Arrays that were in step with the index list stay so.
    const bool normalsInStep = normals && normals->size() == indices.size();
    const bool pickedInStep = picked && picked->size() == indices.size();
    if (!origins.empty() && origins.size() == size_t(indices.size() / 3))
        origins.push_back(newTriangle);
    indices << p << q << r;
    if (normalsInStep) {
        const QVector3D n = trelTriangleNormal(vertices[p], vertices[q], vertices[r]);
        *normals << n << n << n;
    }
    if (pickedInStep)
        *picked << QVector2D() << QVector2D() << QVector2D();
    const unsigned s = unsigned(halfEdges.size());
    if (std::vector<FacetTri> *faces = m_mesh->getFaceArray())
        faces->push_back(FacetTri{s});
    halfEdges.push_back(HalfEdge{p, -1, s + 1, false});
    halfEdges.push_back(HalfEdge{q, -1, s + 2, false});
    halfEdges.push_back(HalfEdge{r, -1, s, false});
    return s;
}

void TrelHalfEdgeRepair::trianglulateHoles(TrelProgressHandler *handler)
{
    const int holeCount = int(holes.size());
    // Room for every triangle the fills may add, asked for once: growing the arrays
    // triangle by triangle doubles them, each time a copy of the whole mesh.
    qsizetype added = 0;
    for (const QList<unsigned int> &hole : std::as_const(holes))
        if (hole.size() >= 3 && hole.size() <= m_maxHoleEdges)
            added += hole.size() - 2;
    if (added > 0) {
        QList<unsigned int> &indices = *m_mesh->getIndexArray();
        const qsizetype corners = indices.size();
        if (QList<QVector3D> *normals = m_mesh->getNormalArray();
            normals && normals->size() == corners)
            normals->reserve(corners + 3 * added);
        if (QList<QVector2D> *picked = m_mesh->getPickedFaceArray();
            picked && picked->size() == corners)
            picked->reserve(corners + 3 * added);
        indices.reserve(corners + 3 * added);
        std::vector<HalfEdge> &halfEdges = *m_mesh->getHalfEdgeArray();
        halfEdges.reserve(halfEdges.size() + size_t(3 * added));
        if (std::vector<FacetTri> *faces = m_mesh->getFaceArray())
            faces->reserve(faces->size() + size_t(added));
    }
    // The search for a hole's least patch costs time with the cube of its length: holes
    // of a few hundred edges each, by the thousand (a mesh riddled with holes that touch),
    // would take hours. Past this many steps in all, the holes left stay open and are
    // counted with those over the cap; a repaired scan spends a small part of it.
    constexpr double fillSteps = 4e8;
    double spent = 0;
    for (int i = 0; i < holeCount; ++i) {
        if (m_cancel && m_cancel->load())
            return;
        report(handler, 0.7f + (float(i) / float(holeCount)) * 0.3f);
        const QList<unsigned int> &hole = holes.at(i);
        const int n = int(hole.size());
        if (n < 3)
            continue;
        const double steps = double(n) * double(n) * double(n) / 6.0;
        if (n > m_maxHoleEdges || spent + steps > fillSteps) {
            ++holesLeftOpen;
            continue;
        }
        spent += steps;
        std::vector<QVector3D> corner;
        corner.resize(size_t(n));
        for (int k = 0; k < n; ++k)
            corner[size_t(k)] = position(hole[k]);
        std::vector<std::vector<float>> weight(size_t(n), std::vector<float>(size_t(n), 0.0f));
        std::vector<std::vector<int>> split(size_t(n), std::vector<int>(size_t(n), -1));
        for (int gap = 2; gap < n; ++gap) {
            for (int a = 0; a + gap < n; ++a) {
                const int c = a + gap;
                float best = std::numeric_limits<float>::max();
                int at = -1;
                for (int m = a + 1; m < c; ++m) {
                    const float sum
                        = weight[size_t(a)][size_t(m)] + weight[size_t(m)][size_t(c)]
                          + heronArea(corner[size_t(a)], corner[size_t(m)], corner[size_t(c)]);
                    if (sum < best) {
                        best = sum;
                        at = m;
                    }
                }
                weight[size_t(a)][size_t(c)] = best;
                split[size_t(a)][size_t(c)] = at;
            }
        }
        std::vector<std::array<unsigned int, 3>> triangles;
        addToMesh(i, split, 0, n - 1, triangles);

        std::map<std::pair<unsigned, unsigned>, unsigned> edges;
        for (unsigned h : hole)
            edges[{vertexOf(next(next(h))), vertexOf(h)}] = h;

        const QList<QVector3D> &vertices = *m_mesh->getVertexArray();
        for (const std::array<unsigned int, 3> &t : triangles) {
            const unsigned p = t[0], q = t[1], r = t[2];
            if (p == q || q == r || p == r)
                continue;
            const QVector3D &P = vertices[p], &Q = vertices[q], &R = vertices[r];
            if (double((P - Q).length()) < 1e-5 || double((Q - R).length()) < 1e-5
                || double((P - R).length()) < 1e-5)
                continue;
            const unsigned s = appendTriangle(p, q, r);
            std::vector<HalfEdge> &halfEdges = *m_mesh->getHalfEdgeArray();
            for (unsigned e = s; e < s + 3; ++e) {
                const std::pair<unsigned, unsigned> key{
                    halfEdges[halfEdges[halfEdges[e].next].next].vertex, halfEdges[e].vertex};
                // An edge the same way as one already there: the rest stay open.
                if (edges.count(key))
                    break;
                edges[key] = e;
                const auto reverse = edges.find({key.second, key.first});
                if (reverse != edges.end()) {
                    const unsigned f = reverse->second;
                    halfEdges[e].mirror = qint32(f);
                    halfEdges[f].mirror = qint32(e);
                    edges.erase(reverse);
                    edges.erase(key);
                }
            }
        }
    }
}

void TrelHalfEdgeRepair::FillHoles(TrelProgressHandler *handler)
{
    identifyHoles(handler);
    trianglulateHoles(handler);
}

bool TrelHalfEdgeRepair::refine(unsigned h0, unsigned h1, unsigned h2)
{
    const std::vector<HalfEdge> &halfEdges = *m_mesh->getHalfEdgeArray();
    const unsigned corners[3] = {h0, h1, h2};
    for (unsigned h : corners)
        if (h >= halfEdges.size())
            return false;
    const QVector3D B = position(h0), D = position(h1), F = position(h2);
    const QVector3D C((B.x() + D.x() + F.x()) / 3.0f, (B.y() + D.y() + F.y()) / 3.0f,
                      (B.z() + D.z() + F.z()) / 3.0f);

    // Mean length of the edges met walking around the corner's vertex.
    const auto localLength = [this, &halfEdges](unsigned h) {
        float sum = (position(h) - startPosition(h)).length();
        int count = 1;
        unsigned x = next(h);
        for (size_t guard = 0; guard <= halfEdges.size(); ++guard) {
            const qint32 y = halfEdges[x].mirror;
            if (y < 0 || unsigned(y) == h)
                break;
            sum += (position(unsigned(y)) - startPosition(unsigned(y))).length();
            ++count;
            x = next(unsigned(y));
        }
        return sum / float(count);
    };
    const float sigma[3] = {localLength(h0), localLength(h1), localLength(h2)};
    const float sigmaC = (sigma[1] + sigma[2] + sigma[0]) / 3.0f;
    const QVector3D at[3] = {B, D, F};
    bool split = false;
    for (int k = 0; k < 3 && !split; ++k) {
        const float L = 1.4142135f * (C - at[k]).length();
        split = sigma[k] < L && sigmaC < L;
    }
    if (!split)
        return false;

    const unsigned b = vertexOf(h0), d = vertexOf(h1), f = vertexOf(h2);
    QList<QVector3D> &vertices = *m_mesh->getVertexArray();
    const unsigned H = unsigned(vertices.size());
    vertices.append(C);
    removeTriangle(int(h0), int(h1), int(h2));

    QList<unsigned int> &indices = *m_mesh->getIndexArray();
    QList<QVector3D> *normals = m_mesh->getNormalArray();
    const bool normalsInStep = normals && normals->size() == indices.size();
    const unsigned added[3][3] = {{b, H, f}, {d, H, b}, {f, H, d}};
    for (const auto &t : added) {
        indices << t[0] << t[1] << t[2];
        const QVector3D n = trelTriangleNormal(vertices[t[0]], vertices[t[1]], vertices[t[2]]);
        if (normalsInStep)
            *normals << n << n << n;
    }

    std::vector<HalfEdge> &edges = *m_mesh->getHalfEdgeArray();
    std::vector<FacetTri> *faces = m_mesh->getFaceArray();
    const auto push = [&edges](unsigned vertex, unsigned nextEdge) {
        edges.push_back(HalfEdge{vertex, -1, nextEdge, false});
        return unsigned(edges.size() - 1);
    };
    const unsigned first = push(f, h0);
    const unsigned second = push(H, first);
    edges[h0].next = second;
    if (faces)
        faces->push_back(FacetTri{h0});
    const unsigned third = push(b, h1);
    const unsigned fourth = push(H, third);
    edges[h1].next = fourth;
    if (faces)
        faces->push_back(FacetTri{h1});
    const unsigned fifth = push(d, h2);
    const unsigned sixth = push(H, fifth);
    edges[h2].next = sixth;
    if (faces)
        faces->push_back(FacetTri{h2});
    const auto pairUp = [&edges](unsigned x, unsigned y) {
        edges[x].mirror = qint32(y);
        edges[y].mirror = qint32(x);
    };
    pairUp(first, sixth);
    pairUp(second, third);
    pairUp(fourth, fifth);
    return true;
}

void TrelHalfEdgeRepair::removeTriangle(int h0, int h1, int h2)
{
    QList<unsigned int> &indices = *m_mesh->getIndexArray();
    const unsigned want[3]
        = {vertexOf(unsigned(h0)), vertexOf(unsigned(h1)), vertexOf(unsigned(h2))};
    for (qsizetype t = 0; 3 * t + 2 < indices.size(); ++t) {
        if (indices[3 * t] != want[0] || indices[3 * t + 1] != want[1]
            || indices[3 * t + 2] != want[2])
            continue;
        QList<QVector3D> *normals = m_mesh->getNormalArray();
        if (normals && normals->size() == indices.size())
            normals->remove(3 * t, 3);
        QList<QVector2D> *picked = m_mesh->getPickedFaceArray();
        if (picked && picked->size() == indices.size())
            picked->remove(3 * t, 3);
        indices.remove(3 * t, 3);
        if (std::vector<FacetTri> *faces = m_mesh->getFaceArray();
            faces && size_t(t) < faces->size())
            faces->erase(faces->begin() + t);
        return;
    }
}

QVector3D TrelHalfEdgeRepair::circumcenter3d(const QVector3D &a, const QVector3D &b,
                                             const QVector3D &c)
{
    std::fputs(" Warning: IEEE floating points used: Define -DEXACT in makefile \n", stdout);
    const QVector3D u = b - a, v = c - a;
    const QVector3D uv = QVector3D::crossProduct(u, v);
    const QVector3D numerator
        = QVector3D::crossProduct(u.lengthSquared() * v - v.lengthSquared() * u, uv);
    return numerator * 0.5f / uv.lengthSquared();
}

bool TrelHalfEdgeRepair::rebuildTopology()
{
    const QList<unsigned int> *indices = m_mesh->getIndexArray();
    if (origins.empty()) {
        const QList<QVector3D> *normals = m_mesh->getNormalArray();
        if (!normals || normals->size() != indices->size())
            TrelMeshPreparation::normals(*m_mesh);
        QList<QVector2D> *picked = m_mesh->getPickedFaceArray();
        if (!picked || picked->size() != indices->size())
            m_mesh->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(indices->size()));
    }
    // Faces and colours go before the new ones are built, so that the two are never held
    // at once. The half-edges and the overlap map are built into the working ones, whose
    // pages the steps have touched already and whose room covers the fills.
    m_mesh->setFaceArray({});
    m_mesh->setColorArray({});
    if (!m_mesh->getHalfEdgeArray())
        m_mesh->setHalfEdgeArray(QSharedPointer<std::vector<HalfEdge>>::create());
    if (!m_mesh->getOverlapTriangle())
        m_mesh->setOverlapTriangle(QSharedPointer<QMultiMap<unsigned int, unsigned int>>::create());
    QMultiMap<unsigned int, unsigned int> &overlap = *m_mesh->getOverlapTriangle();
    overlap.clear(); // the builder adds to the map
    bool unpaired = false;
    if (mirrors.size() == size_t(indices->size())) {
        // Paired by the last stage: every edge has two triangles turned alike, so there is
        // nothing for the overlap map.
        if (buildHalfEdges) {
            halfEdgesFromMirrors(*indices, mirrors, *m_mesh->getHalfEdgeArray());
            std::vector<std::uint32_t>().swap(mirrors);
        } else {
            m_mesh->setHalfEdgeArray({});
        }
    } else {
        std::vector<std::uint32_t>().swap(mirrors);
        TrelHalfEdgeBuilder::build(*indices, *m_mesh->getHalfEdgeArray(), &overlap);
        unpaired = TrelMeshPreparation::hasOpenEdge(*m_mesh);
    }
    if (buildPickColors)
        TrelMeshPreparation::colors(*m_mesh);
    TrelMeshPreparation::faces(*m_mesh);
    return unpaired;
}

namespace {

// Half-edge h of an index list paired as its mirrors tell, made as it is read: a list
// filled from these is written once, where sizing it first had every half-edge written
// twice, once on one core.
class MirroredHalfEdge
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = HalfEdge;
    using difference_type = std::ptrdiff_t;
    using pointer = const HalfEdge *;
    using reference = HalfEdge;

    MirroredHalfEdge(const unsigned *corner, const std::uint32_t *mirror, size_t h)
        : m_corner(corner)
        , m_mirror(mirror)
        , m_h(h)
    {}
    HalfEdge operator*() const
    {
        return HalfEdge{m_corner[m_h], qint32(m_mirror[m_h]),
                        quint32(m_h - m_h % 3 + (m_h % 3 + 1) % 3), false};
    }
    HalfEdge operator[](difference_type k) const { return *(*this + k); }
    MirroredHalfEdge &operator++()
    {
        ++m_h;
        return *this;
    }
    MirroredHalfEdge operator++(int)
    {
        MirroredHalfEdge before = *this;
        ++m_h;
        return before;
    }
    MirroredHalfEdge &operator--()
    {
        --m_h;
        return *this;
    }
    MirroredHalfEdge &operator+=(difference_type k)
    {
        m_h = size_t(difference_type(m_h) + k);
        return *this;
    }
    MirroredHalfEdge operator+(difference_type k) const
    {
        MirroredHalfEdge moved = *this;
        return moved += k;
    }
    difference_type operator-(const MirroredHalfEdge &other) const
    {
        return difference_type(m_h) - difference_type(other.m_h);
    }
    bool operator==(const MirroredHalfEdge &other) const { return m_h == other.m_h; }
    bool operator!=(const MirroredHalfEdge &other) const { return m_h != other.m_h; }
    bool operator<(const MirroredHalfEdge &other) const { return m_h < other.m_h; }

private:
    const unsigned *m_corner;
    const std::uint32_t *m_mirror;
    size_t m_h;
};

} // namespace

void TrelHalfEdgeRepair::halfEdgesFromMirrors(const QList<unsigned int> &indices,
                                              const std::vector<std::uint32_t> &mirrors,
                                              std::vector<HalfEdge> &halfEdges)
{
    const size_t n = mirrors.size();
    halfEdges.clear();
    halfEdges.reserve(n);
    // Huge pages: small ones took a fault each, costing the swap more than the writing.
    trelAdviseHugePages(halfEdges.data(), n * sizeof(HalfEdge));
    // The kernel clears the fresh pages on every core first; the list is then written on
    // this one, in one pass.
    trelTouchPagesSideBySide(halfEdges.data(), n * sizeof(HalfEdge));
    const unsigned *corner = indices.constData();
    halfEdges.assign(MirroredHalfEdge(corner, mirrors.data(), 0),
                     MirroredHalfEdge(corner, mirrors.data(), n));
}

TrelHalfEdgeRepair::Outcome TrelHalfEdgeRepair::run(TrelModelData &mesh,
                                                    TrelProgressHandler *handler,
                                                    const std::atomic<bool> *cancel)
{
    Outcome outcome;
    m_cancel = cancel;
    // Triangles with a repeated corner are dropped when the half-edges are rebuilt, which
    // would leave the caller's per-corner arrays out of step with the origins.
    const qsizetype trianglesGiven = mesh.getIndexArray() ? mesh.getIndexArray()->size() / 3 : 0;

    if (TrelOutcome read = setMesh(mesh); !read) {
        static_cast<TrelOutcome &>(outcome) = std::move(read);
        return outcome;
    }
    const auto stop = [cancel, &outcome] {
        if (!(cancel && cancel->load()))
            return false;
        outcome.status = TrelResultStatus::Cancelled;
        return true;
    };
    // Before the mesh is touched: a mesh too open to close is refused as it stands. Its
    // half-edges bound the census from above, so that a mesh far from the limit (nearly
    // every one) skips the census's own edge table.
    const TrelOpenEdgeShare share
        = mayBeBeyondRepair() ? trelMeasureOpenEdges(mesh, cancel) : TrelOpenEdgeShare();
    if (share.cancelled) {
        outcome.status = TrelResultStatus::Cancelled;
        return outcome;
    }

    if (share.beyondRepair()) {
        outcome.message = share.message();
        outcome.finish.refused = true;
        outcome.left.triangles = int(share.triangles);
        outcome.left.openEdges = int(share.openEdges);
        outcome.left.holes = int(share.holes);
        return outcome;
    }
    // The pick colours and faces are built anew at the end; carrying them through the
    // steps would copy and compact them for nothing.
    mesh.setColorArray({});
    mesh.setFaceArray({});
    origins.clear();
    if (!keepCornerArrays && mesh.getIndexArray()->size() == trianglesGiven * 3) {
        // The normals and picked marks stay the caller's: each triangle's origin tells
        // how to fit them, a fraction of their size.
        mesh.setNormalArray({});
        mesh.setPickedFaceArray({});
        origins.resize(size_t(trianglesGiven));
        std::iota(origins.begin(), origins.end(), 0u);
    }
    SplitMesh2Parts(handler);
    if (stop())
        return outcome;
    RemoveDoubleTri();
    FixFlippedTri();
    CheckNoPair();
    if (stop())

        return outcome;
    // Where the mesh was defective, for the last stage's search for crossing triangles.
    TrelMeshFinishOptions finish;
    finish.cancel = cancel;
    finish.origins = origins.empty() ? nullptr : &origins;
    for (const QList<unsigned int> &list : std::as_const(openEdges))
        for (const unsigned h : list)
            finish.around.push_back(position(h));
    for (const unsigned t : std::as_const(removal))
        finish.around.push_back(position(3 * t));
    CheckNearby(handler);
    if (stop())
        return outcome;
    dropTriangles();
    identifyHoles(handler);
    if (stop())
        return outcome;
    const qsizetype cornersBeforeFill = mesh.getIndexArray()->size();
    trianglulateHoles(handler);
    holes.clear();
    if (stop())
        return outcome;
    {
        const QList<unsigned int> &indices = *mesh.getIndexArray();
        const QList<QVector3D> &vertices = *mesh.getVertexArray();
        for (qsizetype c = cornersBeforeFill; c < indices.size(); ++c)
            finish.around.push_back(vertices[indices[c]]);
    }
    // The last stage reads the index list alone, and the half-edges are built anew from its
    // result: they go before its own arrays come, rather than beside them at the peak. Its
    // edge table pairs the half-edges of a closed result, so that they are not paired again.
    if (std::vector<HalfEdge> *halfEdges = mesh.getHalfEdgeArray())
        std::vector<HalfEdge>().swap(*halfEdges);
    finish.mirrors = &mirrors;
    outcome.finish = trelFinishRepair(mesh, finish);
    // What the last stage freed stays with the allocator otherwise, and the half-edges and
    // the scene's swap would take fresh pages beside it.
    TrelParallel::releaseFreeMemory();
    if (outcome.finish.cancelled) {
        outcome.status = TrelResultStatus::Cancelled;
        return outcome;
    }
    const bool unpaired = rebuildTopology();
    outcome.left = unpaired ? trelFindOpenings(mesh) : trelFindOpeningsOfPaired(mesh);
    outcome.left.selfIntersections = outcome.finish.selfIntersections;
    outcome.left.selfIntersectionPlaces = outcome.finish.selfIntersectionPlaces;
    outcome.open = unpaired || !outcome.left.clean();
    openEdges.clear();
    outcome.holesLeftOpen = holesLeftOpen;
    outcome.status = TrelResultStatus::Ok;
    mesh.setBuffersCreated(false);
    return outcome;
}
