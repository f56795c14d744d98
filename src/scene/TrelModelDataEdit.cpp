// Face selection, face deletion, fairing, baking and appending of TrelModelData: the
// operations the face tools of the 3D view and the boolean worker call.

#include "scene/TrelModelData.h"

#include "scene/TrelGenFaceArrayFunctor.h"
#include "scene/TrelTriangleCheckFunctor.h"
#include "scenegraph/TrelMeshArrays.h"
#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TriangleFunctor.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QVector2D pickedValue(1.0f, 0.0f);
const QVector2D unpickedValue(0.0f, 0.0f);

template<class T>
void sortUnique(QList<T> &list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

bool isPicked(const QVector2D &value)
{
    return value.x() == 1.0f && value.y() == 0.0f;
}

} // namespace

void TrelModelData::regenerateNormals()
{
    setNormalArray(QSharedPointer<QList<QVector3D>>::create(
        TrelMeshArrays::cornerNormals(m_vertexArray.data(), m_indexArray.data())));
}

void TrelModelData::regenerateColors()
{
    setColorArray(QSharedPointer<QList<QVector4D>>::create(
        TrelMeshArrays::pickColors(m_vertexArray.data(), m_indexArray.data())));
}

void TrelModelData::calcSelectedVertics(QMatrix4x4 m, QImage &mask)
{
    if (!m_vertexArray || !m_indexArray || !m_pickedFaceArray || mask.isNull())
        return;
    const QList<QVector3D> &positions = *m_vertexArray;
    const QList<unsigned int> &indices = *m_indexArray;
    QList<QVector2D> &picked = *m_pickedFaceArray;
    const QRgb black = QColor(Qt::black).rgba();
    const float width = float(mask.width());
    const float height = float(mask.height());
    const qsizetype triangleEnd = qMin(indices.size(), picked.size());

    for (qsizetype k = 0; k + 2 < triangleEnd; k += 3) {
        bool inside = true;
        bool onBlack = false;
        for (qsizetype corner = k; corner < k + 3 && inside; ++corner) {
            const unsigned int vertex = indices[corner];
            if (vertex >= unsigned(positions.size())) {
                inside = false;
                break;
            }
            const QVector3D p = m.map(positions[vertex]);
            const float x = std::ceil(p.x());
            const float y = std::ceil(p.y());
            // Compared as floats first: a far-off corner must not overflow the int cast.
            if (!(x >= 0.0f && x < width && y >= 0.0f && y < height)) {
                inside = false;
                break;
            }
            if (mask.pixel(int(x), int(y)) == black)
                onBlack = true;
        }
        if (!inside || !onBlack)
            continue;
        if (isPicked(picked[k]) && isPicked(picked[k + 1]) && isPicked(picked[k + 2]))
            continue;
        picked[k] = picked[k + 1] = picked[k + 2] = pickedValue;
        m_selectedVertics << unsigned(k) << unsigned(k + 1) << unsigned(k + 2);
    }
    if (!picked.isEmpty())
        sortUnique(m_selectedVertics);
    m_buffersCreated = false;
}

void TrelModelData::setSelectFaceIndexs(QList<int> corners, bool dedupe)
{
    if (!m_pickedFaceArray)
        return;
    if (dedupe)
        sortUnique(corners);
    QList<QVector2D> &picked = *m_pickedFaceArray;
    const auto valid = [&picked](int corner) { return corner >= 0 && corner < picked.size(); };
    QList<unsigned int> collected;
    for (qsizetype i = 0; i + 2 < corners.size(); i += 3) {
        const int a = corners[i], b = corners[i + 1], c = corners[i + 2];
        if (!valid(a) || !valid(b) || !valid(c))
            continue;
        picked[a] = picked[b] = picked[c] = pickedValue;
        collected << unsigned(a) << unsigned(b) << unsigned(c);
    }
    m_selectedVertics += collected;
    sortUnique(m_selectedVertics);
    m_buffersCreated = false;
}

void TrelModelData::setUnSelectFaceIndexs(QList<int> corners)
{
    if (m_pickedFaceArray) {
        QList<QVector2D> &picked = *m_pickedFaceArray;
        const auto valid = [&picked](int corner) { return corner >= 0 && corner < picked.size(); };
        for (qsizetype i = 0; i + 2 < corners.size(); i += 3) {
            const int a = corners[i], b = corners[i + 1], c = corners[i + 2];
            if (valid(a) && valid(b) && valid(c))
                picked[a] = picked[b] = picked[c] = unpickedValue;
        }
    }
    sortUnique(corners);
    for (int corner : std::as_const(corners)) {
        if (corner >= 0)
            m_selectedVertics.removeAll(unsigned(corner));
    }
    m_buffersCreated = false;
}

void TrelModelData::setPickedFaceArrayFromSelect(QSet<unsigned int> &corners)
{
    if (!m_pickedFaceArray || m_pickedFaceArray->size() < corners.size())
        return;
    QList<QVector2D> &picked = *m_pickedFaceArray;
    for (unsigned int corner : std::as_const(corners)) {
        if (corner < unsigned(picked.size()))
            picked[corner] = pickedValue;
    }
    m_buffersCreated = false;
}

void TrelModelData::unSelectedVertics()
{
    // Every change of tool clears the marks of every model; with none set, the buffers
    // stay, since building and uploading them again for a large scene cost more than the
    // work the tool was asked for (under the software renderer most of a second).
    bool changed = !m_selectedVertics.isEmpty();
    m_selectedVertics.clear();
    if (m_pickedFaceArray) {
        const auto picked = std::find_if(m_pickedFaceArray->cbegin(), m_pickedFaceArray->cend(),
                                         [](const QVector2D &v) { return v != unpickedValue; });
        if (picked != m_pickedFaceArray->cend()) {
            std::fill(m_pickedFaceArray->begin(), m_pickedFaceArray->end(), unpickedValue);
            changed = true;
        }
    }
    const auto marked = [](const HalfEdge &e) { return e.visited; };
    if (m_halfEdgeArray
        && std::any_of(m_halfEdgeArray->cbegin(), m_halfEdgeArray->cend(), marked)) {
        for (HalfEdge &e : *getHalfEdgeArray())
            e.visited = false;
    }
    if (changed)
        m_buffersCreated = false;
}

bool TrelModelData::deleteAdgesRetopo()
{
    if (m_selectedVertics.isEmpty() || !m_vertexArray || !m_indexArray)
        return false;

    // Drop the selected triangles; the selection is sorted and whole-triangle.
    const QList<unsigned int> &indices = *m_indexArray;
    const QList<unsigned int> &selected = m_selectedVertics;
    auto kept = QSharedPointer<QList<unsigned int>>::create();
    kept->reserve(indices.size());
    qsizetype s = 0;
    for (qsizetype k = 0; k + 3 <= indices.size(); k += 3) {
        // An entry below k can match no later triangle; left in place it would stop
        // every later match.
        while (s < selected.size() && selected[s] < unsigned(k))
            ++s;
        if (s + 3 <= selected.size() && selected[s] == unsigned(k)) {
            s += 3;
            continue;
        }
        kept->append(indices[k]);
        kept->append(indices[k + 1]);
        kept->append(indices[k + 2]);
    }
    setIndiceArray(kept);
    m_selectedVertics.clear();

    auto checkedIndices = QSharedPointer<QList<unsigned int>>::create();
    auto picked = QSharedPointer<QList<QVector2D>>::create();
    TriangleIndexFunctor<TrelTriangleCheckFunctor> check;
    check.indices = checkedIndices.data();
    check.picked = picked.data();
    accept(check);
    setIndiceArray(checkedIndices);
    setPickedFaceArray(picked);

    correctVertexArray();
    regenerateNormals();
    regenerateColors();

    auto halfEdges = QSharedPointer<std::vector<HalfEdge>>::create();
    auto overlap = QSharedPointer<QMultiMap<unsigned int, unsigned int>>::create();
    {
        TriangleIndexFunctor<TrelTopologyFunctor> topology;
        topology.halfEdges = halfEdges.data();
        topology.overlap = overlap.data();
        halfEdges->reserve(size_t(checkedIndices->size()));
        accept(topology);
    }
    setHalfEdgeArray(halfEdges);
    setOverlapTriangle(overlap);

    TriangleIndexFunctor<TrelGenFaceArrayFunctor> faces;
    faces.faces = QSharedPointer<std::vector<FacetTri>>::create();
    accept(faces);
    setFaceArray(faces.faces);

    dirtyBound();
    m_buffersCreated = false;
    return true;
}

void TrelModelData::changeMatrix(QMatrix4x4 &m)
{
    if (!m_vertexArray)
        return;
    auto moved = QSharedPointer<QList<QVector3D>>::create();
    moved->reserve(m_vertexArray->size());
    for (const QVector3D &v : std::as_const(*m_vertexArray))
        moved->append(m.map(v));
    setVertexArray(moved);
    regenerateNormals();
    regenerateColors();
    m_buffersCreated = false;
}

namespace {

void limitFold(QList<QVector3D> &positions, const QList<unsigned int> &indices,
               const QList<QVector3D> &start)
{
    const qsizetype vertexCount = std::min(positions.size(), start.size());
    std::vector<char> moved(size_t(vertexCount), 0);
    bool any = false;
    for (qsizetype v = 0; v < vertexCount; ++v)
        if (positions[v] != start[v]) {
            moved[size_t(v)] = 1;
            any = true;
        }
    if (!any)
        return;
    // The triangles a moved corner belongs to, with their normals before the step.
    std::vector<qsizetype> touched;
    std::vector<QVector3D> before;
    for (qsizetype k = 0; k + 2 < indices.size(); k += 3) {
        const unsigned int a = indices[k], b = indices[k + 1], c = indices[k + 2];
        if (qsizetype(a) >= vertexCount || qsizetype(b) >= vertexCount
            || qsizetype(c) >= vertexCount)
            continue;
        if (!moved[a] && !moved[b] && !moved[c])
            continue;
        touched.push_back(k);
        before.push_back(QVector3D::crossProduct(start[b] - start[a], start[c] - start[a]));
    }
    const QList<QVector3D> target = positions;
    // A step that turns a triangle by more than 60 degrees, or flattens it, would fold it
    // over its neighbours: a long thin triangle whose near corner is lifted and pulled
    // beside its far ones turns through the faces next to it. Such a step is taken in part,
    // halved until no triangle turns that far, and not at all if none is safe.
    const auto safe = [&] {
        for (size_t i = 0; i < touched.size(); ++i) {
            const qsizetype k = touched[i];
            const QVector3D &a = positions[indices[k]], &b = positions[indices[k + 1]],
                            &c = positions[indices[k + 2]];
            const QVector3D now = QVector3D::crossProduct(b - a, c - a);
            const double was = double(before[i].length()), is = double(now.length());
            if (was <= 0.0)
                continue; // flat before: nothing to keep
            if (is < 0.05 * was || double(QVector3D::dotProduct(now, before[i])) < 0.5 * was * is)
                return false;
        }
        return true;
    };
    for (float share = 1.0f; share >= 1.0f / 64; share /= 2) {
        for (qsizetype v = 0; v < vertexCount; ++v)
            if (moved[size_t(v)])
                positions[v] = start[v] + share * (target[v] - start[v]);
        if (safe())
            return;
    }
    for (qsizetype v = 0; v < vertexCount; ++v)
        if (moved[size_t(v)])
            positions[v] = start[v];
}

} // namespace

bool TrelModelData::fairingInputValid(const QList<int> &region, const QList<int> &rim,
                                      float radius) const
{
    if (!m_vertexArray || !m_indexArray || !m_normalArray || !m_halfEdgeArray)
        return false;
    if (m_fairingCenter < 0 || m_fairingCenter >= m_indexArray->size()
        || m_fairingCenter >= m_normalArray->size())
        return false;
    const unsigned int vertexCount = unsigned(m_vertexArray->size());
    if ((*m_indexArray)[m_fairingCenter] >= vertexCount)
        return false;
    if (!(radius > 0.0f) || !std::isfinite(radius) || region.isEmpty())
        return false;
    const std::vector<HalfEdge> &halfEdges = *m_halfEdgeArray;
    const auto valid = [&](int h) {
        return h >= 0 && size_t(h) < halfEdges.size() && halfEdges[size_t(h)].vertex < vertexCount;
    };
    return std::all_of(region.begin(), region.end(), valid)
           && std::all_of(rim.begin(), rim.end(), valid);
}

bool TrelModelData::surfaceFairingLoop(int, QList<int> region, QList<int> rim, float lift,
                                       float radius)
{
    if (!std::isfinite(lift) || !fairingInputValid(region, rim, radius))
        return false;
    unSelectedVertics();
    setSelectFaceIndexs(region, false);
    // The fairing step ends with fresh normals and stale buffers, as this loop would.
    return selectSurfaceFairing(std::move(region), std::move(rim), lift, radius);
}

bool TrelModelData::selectSurfaceFairing(QList<int> region, QList<int> rim, float lift,
                                         float radius)
{
    if (!std::isfinite(lift) || !fairingInputValid(region, rim, radius))
        return false;
    sortUnique(region);
    sortUnique(rim);

    QList<QVector3D> &positions = *m_vertexArray;
    const std::vector<HalfEdge> &halfEdges = *m_halfEdgeArray;
    const size_t halfEdgeCount = halfEdges.size();
    const unsigned int vertexCount = unsigned(positions.size());

    // Raise the patch along the picked face's normal with a cosine fall-off.
    // The centre is read as it moves, so each half-edge that ends at it raises it in full.
    const unsigned int centreVertex = (*m_indexArray)[m_fairingCenter];
    const QVector3D normal = (*m_normalArray)[m_fairingCenter];
    const double normalLength
        = std::sqrt(double(normal.x()) * normal.x() + double(normal.y()) * normal.y()
                    + double(normal.z()) * normal.z());
    QVector3D lift3;
    if (normalLength > 0.0) {
        lift3 = QVector3D(float(lift * normal.x() / normalLength),
                          float(lift * normal.y() / normalLength),
                          float(lift * normal.z() / normalLength));
    }
    // Only vertices inside the brush move. A walk over long triangles reaches corners far
    // outside it, where the cosine turns negative: its magnitude there raised those corners
    // in full and the averaging then dragged them across, tearing a wall of long triangles.
    const QVector3D brushCentre = positions[centreVertex];
    // Where the step starts, so that it can be taken back in part (below).
    const QList<QVector3D> start = positions;
    std::vector<bool> inside(vertexCount, false);
    const auto within = [&](unsigned int v) {
        return double((positions[v] - brushCentre).length()) < double(radius);
    };
    for (const QList<int> *list : {&region, &rim})
        for (int h : *list) {
            const unsigned int v = halfEdges[size_t(h)].vertex;
            inside[v] = within(v);
        }
    for (int h : std::as_const(region)) {
        const unsigned int v = halfEdges[size_t(h)].vertex;
        if (!inside[v])
            continue;
        const QVector3D p = positions[v];
        const QVector3D centre = positions[centreVertex];
        const double dx = double(centre.x()) - p.x();
        const double dy = double(centre.y()) - p.y();
        const double dz = double(centre.z()) - p.z();
        const float dist = float(std::sqrt(dx * dx + dy * dy + dz * dz));
        const float w = std::cos(float(1.57 * double(dist / radius)));
        if (w > 0.05f)
            positions[v] += 0.1f * w * lift3;
    }

    // Smoothing: each vertex becomes the mean of its ring, walked through the mirrors.
    // The walk ends the whole smoothing at an open border or a broken link, and a
    // walk longer than the half-edge count can only come from inconsistent links.
    const auto smooth = [&](int h) {
        const HalfEdge &start = halfEdges[size_t(h)];
        if (!inside[start.vertex])
            return true;
        const qint32 o = start.mirror;
        if (o < 0 || size_t(o) >= halfEdgeCount || halfEdges[size_t(o)].vertex >= vertexCount)
            return false;
        // A neighbour outside the brush does not pull: over long triangles it lies far off,
        // and the mean would move the vertex by a triangle's length.
        const QVector3D own = positions[start.vertex];
        const auto pull = [&](unsigned int n) { return within(n) ? positions[n] : own; };
        QVector3D sum = pull(halfEdges[size_t(o)].vertex);
        int count = 1;
        size_t e = size_t(o);
        for (size_t steps = 0;; ++steps) {
            if (steps > halfEdgeCount)
                return false;
            const size_t f = halfEdges[e].next;
            if (f >= halfEdgeCount)
                break;
            const size_t g = halfEdges[f].next;
            if (g >= halfEdgeCount)
                return false;
            const qint32 m = halfEdges[g].mirror;
            if (m < 0 || size_t(m) >= halfEdgeCount || halfEdges[size_t(m)].vertex >= vertexCount)
                return false;
            e = size_t(m);
            sum += pull(halfEdges[e].vertex);
            ++count;
            if (e == size_t(o))
                break;
        }
        positions[start.vertex] = sum / float(count);
        return true;
    };
    QList<int> walk = region;
    bool open = true;
    for (int pass = 0; pass < 3 && open; ++pass) {
        walk += rim;
        for (int h : std::as_const(walk)) {
            if (!smooth(h)) {
                open = false;
                break;
            }
        }
    }

    limitFold(*m_vertexArray, *m_indexArray, start);
    regenerateNormals();
    dirtyBound();
    m_buffersCreated = false;
    return true;
}

void TrelModelData::addVertexArray(const QList<QVector3D> *vertices)
{
    if (!m_vertexArray || !vertices)
        return;
    const QList<QVector3D> added = *vertices; // the list may be this mesh's own
    m_vertexArray->append(added);
    dirtyBound();
}

void TrelModelData::addIndiceArray(const QList<unsigned int> *indices)
{
    if (!m_indexArray || !indices)
        return;
    const QList<unsigned int> added = *indices;
    m_indexArray->append(added);
}

void TrelModelData::addPickedFaceArray(const QList<QVector2D> *picked)
{
    if (!m_pickedFaceArray || !picked)
        return;
    const QList<QVector2D> added = *picked;
    m_pickedFaceArray->append(added);
}
