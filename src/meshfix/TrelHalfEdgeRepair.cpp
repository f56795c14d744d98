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
// a point within the tolerance of another lies in a cell that the box about it meets. Filled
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

    // Calls visit for every item inserted in the cells that the box of half-width radius
    // about p meets, cell by cell.
    template<typename Visit>
    void near(const QVector3D &p, double radius, Visit visit) const
    {
        if (!finitePoint(p) || m_slots.empty())
            return;
        qint64 low[3], high[3];
        for (int a = 0; a < 3; ++a) {
            low[a] = cellOf(double(p[a]) - radius);
            high[a] = cellOf(double(p[a]) + radius);
        }
        for (qint64 x = low[0]; x <= high[0]; ++x)
            for (qint64 y = low[1]; y <= high[1]; ++y)
                for (qint64 z = low[2]; z <= high[2]; ++z) {
                    const quint64 k = key(x, y, z);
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
    qint64 cellOf(double v) const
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

// The directed edges of one hole and its patch by their two corners, as a sorted array:
// most holes are a few edges long, and a node each cost more than the search.
class EdgeTable
{
public:
    using Key = std::pair<unsigned, unsigned>;

    void clear() { m_items.clear(); }
    void set(const Key &key, unsigned h)
    {
        const auto at = lower(key);
        if (at != m_items.end() && at->first == key)
            at->second = h;
        else
            m_items.insert(at, {key, h});
    }
    const unsigned *find(const Key &key) const
    {
        const auto at = std::lower_bound(m_items.begin(), m_items.end(), key, before);
        return at != m_items.end() && at->first == key ? &at->second : nullptr;
    }
    void erase(const Key &key)
    {
        const auto at = lower(key);
        if (at != m_items.end() && at->first == key)
            m_items.erase(at);
    }

private:
    using Item = std::pair<Key, unsigned>;
    static bool before(const Item &item, const Key &key) { return item.first < key; }
    std::vector<Item>::iterator lower(const Key &key)
    {
        return std::lower_bound(m_items.begin(), m_items.end(), key, before);
    }
    std::vector<Item> m_items;
};

// Lists up to this long are searched in order; longer ones through a grid.
constexpr int smallList = 32;
// Open edges searched or read on one thread at a time.
constexpr int searchBlock = 2048;

} // namespace

TrelHalfEdgeRepair::TrelHalfEdgeRepair(int maxHoleEdges)
    : m_maxHoleEdges(maxHoleEdges)
{}

namespace {

constexpr unsigned noRoot = std::numeric_limits<unsigned>::max();
constexpr size_t passBlock = size_t(1) << 16;

// body(from, to) over [0, n) in blocks, side by side.
template<typename Body>
void inBlocks(size_t n, Body body)
{
    TrelParallel::forEach(int((n + passBlock - 1) / passBlock), [&](int b) {
        body(size_t(b) * passBlock, std::min(n, size_t(b + 1) * passBlock));
    });
}

} // namespace

unsigned TrelHalfEdgeRepair::next(unsigned h) const
{
    return edge(h).next;
}

unsigned TrelHalfEdgeRepair::vertexOf(unsigned h) const
{
    const unsigned v = edge(h).vertex;
    // Only shared half-edges keep their vertex through a weld; the rest are written.
    if (!m_rootOf.empty() && h < m_baseSize && m_rootOf[v] != noRoot)
        return m_rootOf[v];
    return v;
}

qint32 TrelHalfEdgeRepair::mirrorOf(unsigned h) const
{
    if (!m_mirrorChanged.empty() && !m_own && h < m_baseSize) {
        const auto changed = m_mirrorChanged.find(h);
        if (changed != m_mirrorChanged.end())
            return changed->second;
    }
    return edge(h).mirror;
}

void TrelHalfEdgeRepair::setMirror(unsigned h, qint32 mirror)
{
    m_unpairedAtValid = false;
    if (m_own)
        (*m_own)[h].mirror = mirror;
    else if (h >= m_baseSize)
        m_added[h - m_baseSize].mirror = mirror;
    else
        m_mirrorChanged[h] = mirror;
}

std::vector<HalfEdge> &TrelHalfEdgeRepair::ownHalfEdges()
{
    if (m_own)
        return *m_own;
    auto own = QSharedPointer<std::vector<HalfEdge>>::create();
    const size_t n = halfEdgeCount();
    own->reserve(n);
    for (unsigned h = 0; h < n; ++h)
        own->push_back(halfEdge(h));
    releaseHalfEdges();
    m_mesh->setHalfEdgeArray(own);
    m_own = m_mesh->getHalfEdgeArray();
    return *m_own;
}

void TrelHalfEdgeRepair::releaseHalfEdges()
{
    m_share.reset();
    m_base = nullptr;
    m_baseSize = 0;
    std::unordered_map<unsigned, qint32>().swap(m_mirrorChanged);
    std::vector<HalfEdge>().swap(m_added);
    std::vector<unsigned>().swap(m_rootOf);
    m_own = nullptr;
    m_unpairedAtValid = false;
}

QVector3D TrelHalfEdgeRepair::position(unsigned h) const
{
    return m_mesh->getVertexArray()->at(vertexOf(h));
}

bool TrelHalfEdgeRepair::marked(unsigned h) const
{
    return h < m_marks.size() && m_marks[h];
}

void TrelHalfEdgeRepair::setMark(unsigned h, bool on)
{
    if (m_marks.size() <= h) {
        if (!on)
            return;
        m_marks.resize(std::max(halfEdgeCount(), size_t(h) + 1), false);
    }
    m_marks[h] = on;
}

void TrelHalfEdgeRepair::addRemoval(unsigned triangle)
{
    if (m_inRemoval.size() <= triangle)
        m_inRemoval.resize(std::max(halfEdgeCount() / 3, size_t(triangle) + 1), false);
    if (m_inRemoval[triangle])
        return;
    m_inRemoval[triangle] = true;
    removal.append(triangle);
}

TrelOutcome TrelHalfEdgeRepair::setMesh(TrelModelData &mesh)
{
    const auto refuse = [](const QString &text) { return TrelOutcome::failure(text); };
    // Taken in any case: a share given for another mesh is not kept.
    std::shared_ptr<const std::vector<HalfEdge>> shared = std::move(sharedHalfEdges);
    sharedHalfEdges.reset();
    const QList<QVector3D> *vertices = std::as_const(mesh).getVertexArray();
    const QList<unsigned int> *indices = std::as_const(mesh).getIndexArray();
    if (!vertices || !indices)
        return refuse(trHalfEdgeRepair("The mesh has no triangles."));
    if (indices->size() % 3 != 0)
        return refuse(
            trHalfEdgeRepair("The number of triangle corners is not a multiple of three."));
    const unsigned vertexCount = unsigned(vertices->size());
    std::atomic<bool> pastTheEnd{false}, notANumber{false};
    const unsigned *corner = indices->constData();
    inBlocks(size_t(indices->size()), [&](size_t from, size_t to) {
        if (std::any_of(corner + from, corner + to,
                        [vertexCount](unsigned v) { return v >= vertexCount; }))
            pastTheEnd.store(true, std::memory_order_relaxed);
    });
    if (pastTheEnd.load())
        return refuse(trHalfEdgeRepair("A triangle names a vertex that does not exist."));
    const QVector3D *point = vertices->constData();
    inBlocks(size_t(vertices->size()), [&](size_t from, size_t to) {
        if (!std::all_of(point + from, point + to, finitePoint))
            notANumber.store(true, std::memory_order_relaxed);
    });
    if (notANumber.load())
        return refuse(trHalfEdgeRepair("A vertex has coordinates that are not numbers."));

    m_mesh = &mesh;
    releaseHalfEdges();
    std::vector<bool>().swap(m_marks);
    std::vector<size_t>().swap(m_unpairedAt);
    m_unpairedAtValid = false;
    parts.clear();
    openEdges.clear();
    holes.clear();
    removal.clear();
    m_inRemoval.clear();
    mirrors.clear();
    vertexSets.clear();
    holesLeftOpen = 0;

    // Every later step trusts the half-edges as names of the index slots. Counted on the
    // way: the half-edges without a partner.
    const std::vector<HalfEdge> *given = std::as_const(mesh).getHalfEdgeArray();
    if (!given)
        given = shared.get();
    else
        shared.reset();
    const auto consistent
        = [&mesh, indices](const std::vector<HalfEdge> *halfEdges, qsizetype &unpaired) {
              if (!halfEdges || halfEdges->size() != size_t(indices->size()))
                  return false;
              const size_t n = halfEdges->size();
              const HalfEdge *edges = halfEdges->data();
              const unsigned *corner = indices->constData();
              std::atomic<bool> bad{false};
              std::atomic<qsizetype> open{0};
              inBlocks(n, [&](size_t from, size_t to) {
                  qsizetype here = 0;
                  for (size_t h = from; h < to; ++h) {
                      const HalfEdge &e = edges[h];
                      const size_t base = h - h % 3;
                      if (e.vertex != corner[h] || e.next != base + (h % 3 + 1) % 3 || e.mirror < -1
                          || (e.mirror >= 0 && size_t(e.mirror) >= n)) {
                          bad.store(true, std::memory_order_relaxed);
                          return;
                      }
                      here += e.mirror < 0 ? 1 : 0;
                  }
                  open.fetch_add(here, std::memory_order_relaxed);
              });
              if (bad.load())
                  return false;
              if (const QMultiMap<unsigned, unsigned> *overlap = mesh.getOverlapTriangle()) {
                  for (auto it = overlap->cbegin(); it != overlap->cend(); ++it)
                      if (it.key() >= n || it.value() >= n)
                          return false;
              }
              unpaired = open.load();
              return true;
          };
    if (consistent(given, m_unpaired)) {
        if (shared) {
            m_share = std::move(shared);
            m_base = m_share->data();
            m_baseSize = m_share->size();
        } else {
            m_own = mesh.getHalfEdgeArray();
        }
    } else {
        shared.reset();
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
        m_own = mesh.getHalfEdgeArray();
        m_unpaired = std::count_if(m_own->begin(), m_own->end(),
                                   [](const HalfEdge &e) { return e.mirror < 0; });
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
    const qsizetype unpaired = m_unpaired;
    const QMultiMap<unsigned int, unsigned int> *overlap = m_mesh->getOverlapTriangle();
    const qsizetype firsts = qsizetype(halfEdgeCount()) - (overlap ? overlap->size() : 0);
    const qsizetype edges = (firsts + 1) / 2;
    // A hole has an open edge at least.
    return unpaired >= TrelOpenEdgeShare::hopelessHoles
           && unpaired * 100 >= edges * TrelOpenEdgeShare::hopelessPercent;
}

void TrelHalfEdgeRepair::SplitMesh2Parts(TrelProgressHandler *handler)
{
    parts.clear();
    m_unpairedAt.clear();
    // The steps' marks start clear; the half-edges' own are not the steps' to write.
    std::vector<bool>().swap(m_marks);
    const size_t n = halfEdgeCount();
    // Every half-edge lands in one part: the runs fill the array once, in walk order. Its
    // pages are cleared beforehand on every core, rather than one by one in the walk (in
    // small pages: huge ones, once freed, stay with the process at the later peak).
    parts.halfEdges.reserve(n);
    trelTouchPagesSideBySide(parts.halfEdges.data(), n * sizeof(unsigned));
    // The walk marks whole triangles: one byte a triangle, apart from the half-edges.
    std::vector<char> seen(n / 3 + 1, 0);
    const auto seenAt = [&seen](unsigned h) -> char & { return seen[h / 3]; };
    int lastPercent = 0;
    // The half-edges in finished parts and the current one that make the next percent.
    const auto reportAt
        = [n](int percent) { return size_t((quint64(percent) * quint64(n) + 99) / 100); };
    size_t nextReport = reportAt(1);
    std::deque<unsigned> queue;
    std::vector<unsigned> &out = parts.halfEdges;
    const auto walk = [&](auto nextOf, auto mirrorAt, auto fetch) {
        for (unsigned i = 0; i < n; ++i) {
            if (seenAt(i))
                continue;
            seenAt(i) = 1;
            queue.push_back(i);
            while (!queue.empty()) {
                const unsigned h = queue.front();
                queue.pop_front();
                const unsigned b = nextOf(h);
                const unsigned corners[3] = {h, b, nextOf(b)};
                for (unsigned x : corners) {
                    out.push_back(x);
                    const qint32 p = mirrorAt(x);
                    if (p == -1)
                        m_unpairedAt.push_back(out.size() - 1);
                    if (p >= 0 && !seenAt(unsigned(p))) {
                        seenAt(unsigned(p)) = 1;
                        queue.push_back(unsigned(p));
                        fetch(unsigned(p));
                    }
                }
                if (out.size() >= nextReport) {
                    const int percent = int(double(out.size()) * 100.0 / double(n));
                    if (percent > lastPercent) {
                        lastPercent = percent;
                        report(handler, float(percent) * 0.2f / 100.0f);
                    }
                    nextReport = reportAt(lastPercent + 1);
                }
            }
            parts.ends.push_back(out.size());
        }
    };
    // Half-edges read in place where nothing of them changed, the common case.
    const HalfEdge *plain = m_own                                        ? m_own->data()
                            : m_added.empty() && m_mirrorChanged.empty() ? m_base
                                                                         : nullptr;
    // A triangle queued is read when the walk's front reaches it: its half-edges are
    // fetched meanwhile, the walk's time being mostly waits for memory.
    if (plain)
        walk([plain](unsigned h) { return plain[h].next; },
             [plain](unsigned h) { return plain[h].mirror; },
             [plain](unsigned h) {
                 // A triangle's three half-edges may straddle two cache lines.
                 __builtin_prefetch(plain + (h - h % 3));
                 __builtin_prefetch(plain + (h - h % 3) + 2);
             });
    else
        walk([this](unsigned h) { return next(h); }, [this](unsigned h) { return mirrorOf(h); },
             [](unsigned) {});
    // The mesh's own half-edges may be written by anyone meanwhile; shared ones change
    // only through setMirror.
    m_unpairedAtValid = !m_own;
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
            if (mirrorOf(a) >= 0 || mirrorOf(b) >= 0 || mirrorOf(c) >= 0)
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
    qsizetype open = 0;
    const HalfEdge *plain = m_own                                        ? m_own->data()
                            : m_added.empty() && m_mirrorChanged.empty() ? m_base
                                                                         : nullptr;
    const bool anyMarks = !m_marks.empty();
    const std::vector<unsigned int> &walked = parts.halfEdges;
    std::vector<std::vector<size_t>> openAt;
    if (m_unpairedAtValid) {
        // No partner changed since the walk, which noted where it met the open ones.
        openAt.emplace_back();
        for (const size_t at : m_unpairedAt)
            if (!(anyMarks && marked(walked[at])))
                openAt.back().push_back(at);
    } else {
        // The parts' half-edges are read side by side: each block lists where its open
        // ones lie, in order, and the lists are cut into the parts' runs afterwards.
        openAt.resize((walked.size() + passBlock - 1) / passBlock);
        inBlocks(walked.size(), [&](size_t from, size_t to) {
            std::vector<size_t> &found = openAt[from / passBlock];
            for (size_t at = from; at < to; ++at) {
                const unsigned h = walked[at];
                if ((plain ? plain[h].mirror : mirrorOf(h)) == -1 && !(anyMarks && marked(h)))
                    found.push_back(at);
            }
        });
    }
    std::vector<size_t>().swap(m_unpairedAt);
    m_unpairedAtValid = false;
    qsizetype part = 0;
    QList<unsigned int> list;
    const auto endPart = [&] {
        if (list.size() > 1) {
            open += list.size();
            openEdges.append(list);
        }
        list = QList<unsigned int>();
        ++part;
    };
    for (const std::vector<size_t> &found : openAt)
        for (const size_t at : found) {
            while (at >= parts.end(part))
                endPart();
            list.append(walked[at]);
        }
    if (part < parts.size())
        endPart();
    parts.clear();
    // The parts are as large as the half-edges' numbers: what they held goes back before
    // the next steps take pages of their own.
    TrelParallel::releaseFreeMemory();
    // The hole fills add no more triangles than there are open edges. Their half-edges'
    // room is asked for now, while the mesh's other arrays are still shared with the
    // scene: growing the array later would hold two copies beside the new lists.
    if (m_own) {
        m_own->reserve(m_own->size() + size_t(3 * open));
    } else {
        m_added.reserve(m_added.size() + size_t(3 * open));
        // The partners that change are those of open edges.
        m_mirrorChanged.reserve(m_mirrorChanged.size() + size_t(open));
    }
}

TrelHalfEdgeRepair::EdgeEnds TrelHalfEdgeRepair::endsOf(const QList<unsigned int> &list) const
{
    EdgeEnds ends;
    const int n = int(list.size());
    ends.start.resize(size_t(n));
    ends.end.resize(size_t(n));
    const auto read = [&](int from, int to) {
        for (int k = from; k < to; ++k) {
            ends.start[size_t(k)] = startPosition(list[k]);
            ends.end[size_t(k)] = position(list[k]);
        }
    };
    // Each read waits for memory (open edges lie anywhere): long lists are read side by side.
    if (n <= searchBlock)
        read(0, n);
    else
        TrelParallel::forEach((n + searchBlock - 1) / searchBlock, [&](int b) {
            read(b * searchBlock, std::min(n, (b + 1) * searchBlock));
        });
    return ends;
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
    setMirror(unsigned(a), b);
    setMirror(unsigned(b), a);
    return true;
}

void TrelHalfEdgeRepair::CheckNearby(TrelProgressHandler *handler)
{
    float tolerance = 1e-5f;
    // The rounds' tolerances, the last the largest. Positions do not change in the rounds,
    // so each list's pairs within the largest are found once, and each round tests only
    // those (the exact test decides): an edge far from every other costs one search, not
    // six. Each list keeps its order with its paired edges marked until the rounds end.
    float largest = tolerance;
    for (int round = 1; round < 6; ++round)
        largest += 1e-5f;
    struct Candidates
    {
        std::vector<int> start; // edge f's later edges are at [start[f], start[f + 1])
        std::vector<int> later;
        // The edges' ends, read once: an open edge's half-edge and corners lie anywhere.
        EdgeEnds ends;
        bool pair(int f, int l, float within) const // as nearbyPair
        {
            return (ends.end[size_t(f)] - ends.start[size_t(l)]).length() < within
                   && (ends.end[size_t(l)] - ends.start[size_t(f)]).length() < within;
        }
    };
    std::vector<Candidates> candidatesIn(size_t(openEdges.size()));
    std::vector<std::vector<char>> aliveIn(size_t(openEdges.size()));
    for (qsizetype i = 0; i < openEdges.size(); ++i) {
        const QList<unsigned int> &list = openEdges[i];
        const int n = int(list.size());
        aliveIn[size_t(i)].assign(size_t(n), 1);
        Candidates &candidates = candidatesIn[size_t(i)];
        candidates.start.reserve(size_t(n) + 1);
        candidates.ends = endsOf(list);
        const EdgeEnds &ends = candidates.ends;
        const auto pairs
            = [&candidates](int f, int l, float within) { return candidates.pair(f, l, within); };
        if (n <= smallList) {
            for (int f = 0; f < n; ++f) {
                candidates.start.push_back(int(candidates.later.size()));
                for (int l = f + 1; l < n; ++l)
                    if (pairs(f, l, largest))
                        candidates.later.push_back(l);
            }
        } else {
            // Later edges are looked up by their start near f's end.
            const double radius = 1.25 * double(largest);
            PointGrid grid(4 * radius);
            for (int l = 0; l < n; ++l)
                grid.insert(ends.start[size_t(l)], l);
            grid.build();
            // Searched side by side, each block of edges into a list of its own, in order.
            const int blocks = (n + searchBlock - 1) / searchBlock;
            std::vector<std::vector<std::pair<int, int>>> found(static_cast<size_t>(blocks));
            TrelParallel::forEach(blocks, [&](int b) {
                std::vector<std::pair<int, int>> &here = found[size_t(b)];
                for (int f = b * searchBlock; f < std::min(n, (b + 1) * searchBlock); ++f) {
                    const size_t first = here.size();
                    grid.near(ends.end[size_t(f)], radius, [&](int l) {
                        if (l > f && pairs(f, l, largest))
                            here.emplace_back(f, l);
                    });
                    std::sort(here.begin() + qsizetype(first), here.end());
                }
            });
            int f = 0;
            for (const std::vector<std::pair<int, int>> &here : found)
                for (const auto &[from, l] : here) {
                    while (f <= from) {
                        candidates.start.push_back(int(candidates.later.size()));
                        ++f;
                    }
                    candidates.later.push_back(l);
                }
            while (f < n) {
                candidates.start.push_back(int(candidates.later.size()));
                ++f;
            }
        }
        candidates.start.push_back(int(candidates.later.size()));
    }
    for (int round = 0; round < 6; ++round) {
        report(handler, 0.2f + (float(round) / 6.0f) * 0.2f);
        for (qsizetype i = 0; i < openEdges.size(); ++i) {
            const QList<unsigned int> &list = openEdges[i];
            const Candidates &candidates = candidatesIn[size_t(i)];
            std::vector<char> &alive = aliveIn[size_t(i)];
            // The first later edge that pairs with the edge at f, in list order.
            for (int f = 0; f < int(list.size()); ++f) {
                if (!alive[size_t(f)])
                    continue;
                for (int c = candidates.start[size_t(f)]; c < candidates.start[size_t(f) + 1];
                     ++c) {
                    const int l = candidates.later[size_t(c)];
                    if (!alive[size_t(l)] || !candidates.pair(f, l, tolerance))
                        continue;
                    RepaireNearby(int(list[f]), int(list[l]), tolerance);
                    alive[size_t(f)] = 0;
                    alive[size_t(l)] = 0;
                    break;
                }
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
    // over the corners, rather than an index of corners by vertex.
    const std::map<int, TrelUnionFind::Node *> elements = vertexSets.getIdToElement();
    if (elements.empty())
        return;
    const size_t vertexCount = size_t(m_mesh->getVertexArray()->size());
    std::vector<unsigned> rootOf(vertexCount, noRoot);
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
    inBlocks(size_t(indices.size()), [&](size_t from, size_t to) {
        for (size_t c = from; c < to; ++c)
            if (const unsigned root = rootOf[corner[c]]; root != noRoot)
                corner[c] = root;
    });
    const auto rewrite = [&rootOf](HalfEdge *edges, size_t n) {
        inBlocks(n, [&](size_t from, size_t to) {
            for (size_t h = from; h < to; ++h)
                if (const unsigned root = rootOf[edges[h].vertex]; root != noRoot)
                    edges[h].vertex = root;
        });
    };
    if (m_own) {
        rewrite(m_own->data(), m_own->size());
        return;
    }
    // The shared half-edges keep their vertices: each one's root is looked up instead,
    // from a table that follows every weld so far.
    rewrite(m_added.data(), m_added.size());
    if (m_rootOf.empty()) {
        m_rootOf = std::move(rootOf);
        return;
    }
    for (size_t v = 0; v < vertexCount; ++v) {
        const unsigned now = m_rootOf[v] == noRoot ? unsigned(v) : m_rootOf[v];
        if (rootOf[now] != noRoot)
            m_rootOf[v] = rootOf[now];
    }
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
    // The kept triangles of each block, for copies side by side.
    std::vector<size_t> keptIn((size_t(triangles) + passBlock - 1) / passBlock, 0);
    inBlocks(size_t(triangles), [&](size_t from, size_t to) {
        keptIn[from / passBlock] = to - from
                                   - size_t(std::count(drop.begin() + qsizetype(from),
                                                       drop.begin() + qsizetype(to), char(1)));
    });
    const qsizetype kept = 3 * qsizetype(std::accumulate(keptIn.begin(), keptIn.end(), size_t(0)));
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
        // The new list's pages are cleared by the kernel on every core, in huge pages
        // where it grants them, and the triangles are copied side by side: block b's
        // kept corners start where those of the blocks before it end.
        List fresh;
        fresh.reserve(kept + 3 * open);
        using T = std::remove_reference_t<decltype(fresh[0])>;
        trelAdviseHugePages(fresh.constData(), size_t(fresh.capacity()) * sizeof(T));
        trelTouchPagesSideBySide(fresh.data(), size_t(kept) * sizeof(T));
        fresh.resize(kept);
        const size_t blocks = (size_t(triangles) + passBlock - 1) / passBlock;
        std::vector<size_t> start(blocks + 1, 0);
        for (size_t b = 0; b < blocks; ++b)
            start[b + 1] = start[b] + keptIn[b];
        const T *from = list->constData();
        T *to = fresh.data();
        TrelParallel::forEach(int(blocks), [&](int b) {
            T *out = to + 3 * start[size_t(b)];
            const size_t end = std::min(size_t(triangles), (size_t(b) + 1) * passBlock);
            for (size_t t = size_t(b) * passBlock; t < end; ++t)
                if (!drop[t]) {
                    std::copy(from + 3 * t, from + 3 * t + 3, out);
                    out += 3;
                }
        });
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
        // The edges' ends, read once: an open edge's half-edge and corners lie anywhere.
        const EdgeEnds ends = endsOf(list);
        const double radius = 1.25 * double(chainTolerance);
        PointGrid grid(4 * radius);
        if (!small) {
            for (int l = 0; l < n; ++l)
                grid.insert(ends.start[size_t(l)], l);
            grid.build();
        }
        int front = 0;
        while (front < n) {
            report(handler, 0.4f);
            QList<unsigned int> hole{list[front]};
            int b = front; // as isAdjacent(list[b], list[l], chainTolerance)
            for (;;) {
                int found = std::numeric_limits<int>::max();
                const QVector3D &end = ends.end[size_t(b)];
                const auto consider = [&](int l) {
                    if (l != front && l < found && alive[size_t(l)]
                        && (end - ends.start[size_t(l)]).length() < chainTolerance)
                        found = l;
                };
                if (small)
                    for (int l = front + 1; l < n && found == std::numeric_limits<int>::max(); ++l)
                        consider(l);
                else
                    grid.near(end, radius, consider);
                if (found == std::numeric_limits<int>::max())
                    break;
                hole.prepend(list[found]);
                b = found;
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
    const unsigned s = unsigned(halfEdgeCount());
    if (std::vector<FacetTri> *faces = m_mesh->getFaceArray())
        faces->push_back(FacetTri{s});
    std::vector<HalfEdge> &halfEdges = m_own ? *m_own : m_added;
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
        std::vector<HalfEdge> &halfEdges = m_own ? *m_own : m_added;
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
    // Each hole's tables, patch and edges, in room that the holes before it left: most
    // holes are a few edges long, and allocating for each cost more than filling it.
    std::vector<QVector3D> corner;
    std::vector<std::vector<float>> weight;
    std::vector<std::vector<int>> split;
    std::vector<std::array<unsigned int, 3>> triangles;
    EdgeTable edges;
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
        corner.resize(size_t(n));
        for (int k = 0; k < n; ++k)
            corner[size_t(k)] = position(hole[k]);
        if (weight.size() < size_t(n)) {
            weight.resize(size_t(n));
            split.resize(size_t(n));
        }
        for (size_t a = 0; a < size_t(n); ++a) {
            if (weight[a].size() < size_t(n)) {
                weight[a].resize(size_t(n));
                split[a].resize(size_t(n));
            }
            std::fill_n(weight[a].begin(), n, 0.0f);
            std::fill_n(split[a].begin(), n, -1);
        }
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
        triangles.clear();
        addToMesh(i, split, 0, n - 1, triangles);

        edges.clear();
        for (unsigned h : hole)
            edges.set({vertexOf(next(next(h))), vertexOf(h)}, h);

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
            for (unsigned e = s; e < s + 3; ++e) {
                const EdgeTable::Key key{vertexOf(next(next(e))), vertexOf(e)};
                // An edge the same way as one already there: the rest stay open.
                if (edges.find(key))
                    break;
                edges.set(key, e);
                const EdgeTable::Key back{key.second, key.first};
                if (const unsigned *reverse = edges.find(back)) {
                    const unsigned f = *reverse;
                    setMirror(e, qint32(f));
                    setMirror(f, qint32(e));
                    edges.erase(back);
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
    const size_t halfEdgesNow = halfEdgeCount();
    const unsigned corners[3] = {h0, h1, h2};
    for (unsigned h : corners)
        if (h >= halfEdgesNow)
            return false;
    const QVector3D B = position(h0), D = position(h1), F = position(h2);
    const QVector3D C((B.x() + D.x() + F.x()) / 3.0f, (B.y() + D.y() + F.y()) / 3.0f,
                      (B.z() + D.z() + F.z()) / 3.0f);

    // Mean length of the edges met walking around the corner's vertex.
    const auto localLength = [this, halfEdgesNow](unsigned h) {
        float sum = (position(h) - startPosition(h)).length();
        int count = 1;
        unsigned x = next(h);
        for (size_t guard = 0; guard <= halfEdgesNow; ++guard) {
            const qint32 y = mirrorOf(x);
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

    // The split changes which half-edge follows which: the mesh takes its own half-edges.
    std::vector<HalfEdge> &edges = ownHalfEdges();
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
    if (m_own)
        std::vector<HalfEdge>().swap(*m_own);
    releaseHalfEdges();
    std::vector<bool>().swap(m_marks);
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
    outcome.left.unchecked = trelFinishLeftMessage(outcome.finish);
    outcome.open = unpaired || !outcome.left.clean();
    openEdges.clear();
    outcome.holesLeftOpen = holesLeftOpen;
    outcome.status = TrelResultStatus::Ok;
    mesh.setBuffersCreated(false);
    return outcome;
}
