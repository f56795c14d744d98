/*
 * Copies triangle meshes into the vertex, index and picked-face lists of a TrelModelData. One
 * route appends to the target's own lists and gives each facet three vertices of its own; another
 * copies a source model, adds the facets with shared corners and hands new lists to the target. An
 * indexed set is taken over as it is, without a matrix.
 */
#include "meshlib/StlFile.h"

#include "scene/TrelModelData.h"

#include <QHashFunctions>
#include <QMatrix4x4>

#include <unordered_map>

namespace {

void appendFacets(const stl_file &stl, const QMatrix4x4 &matrix, QList<QVector3D> &vertices,
                  QList<unsigned int> &indices, QList<QVector2D> &picked)
{
    const qsizetype corners = qsizetype(stl.facet_start.size()) * 3;
    vertices.reserve(vertices.size() + corners);
    indices.reserve(indices.size() + corners);
    picked.reserve(picked.size() + corners);
    for (const stl_facet &facet : stl.facet_start) {
        for (const stl_vertex &v : facet.vertex) {
            // The index is read before the vertex is appended, so it is the position the vertex
            // will get. In a list that already holds 8 vertices the first facet becomes 8, 9, 10.
            indices.append(unsigned(vertices.size()));
            vertices.append(matrix.map(QVector3D(v.x(), v.y(), v.z())));
            // One entry for each vertex keeps this list in step with the vertex list.
            picked.append(QVector2D(0.f, 0.f));
        }
    }
}

// The same with every corner position entered once: a surface added to a
// model is welded as a loaded mesh is.
void appendWeldedFacets(const stl_file &stl, const QMatrix4x4 &matrix, QList<QVector3D> &vertices,
                        QList<unsigned int> &indices, QList<QVector2D> &picked)
{
    struct Key
    {
        float x, y, z;
        // Equality is exact. Zero and minus zero compare equal and Qt hashes them alike, as the
        // map requires; a NaN equals nothing, so such a corner gets a new vertex each time.
        bool operator==(const Key &o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &k) const { return qHashMulti(0, k.x, k.y, k.z); }
    };
    std::unordered_map<Key, unsigned, KeyHash> index;
    // A closed triangle mesh has about half as many corners as facets: a cube has 12 facets and 8
    // corners, and 7 places are reserved. The map grows if that is too few.
    index.reserve(stl.facet_start.size() / 2 + 1);
    indices.reserve(indices.size() + qsizetype(stl.facet_start.size()) * 3);
    for (const stl_facet &facet : stl.facet_start) {
        for (const stl_vertex &v : facet.vertex) {
            // Corners are matched before the matrix is applied, so rounding in the transform
            // cannot separate or merge them.
            const Key key{v.x(), v.y(), v.z()};
            // A new corner takes the next free number, a known one keeps its first. Two facets
            // sharing an edge, added after 8 vertices, yield vertices 8 to 11 and six indices. The
            // map starts empty, so corners are not joined to vertices that were in the list
            // before.
            auto [it, fresh] = index.try_emplace(key, unsigned(vertices.size()));
            if (fresh) {
                vertices.append(matrix.map(QVector3D(v.x(), v.y(), v.z())));
                picked.append(QVector2D(0.f, 0.f));
            }
            indices.append(it->second);
        }
    }
}

} // namespace

// Existing contents of the target are kept and the facets go behind them. If one of the lists is
// missing, nothing is changed.
bool stl_to_trel_model_data(stl_file *stl, TrelModelData &target, const QMatrix4x4 &matrix)
{
    QList<QVector3D> *vertices = target.getVertexArray();
    QList<unsigned int> *indices = target.getIndexArray();
    QList<QVector2D> *picked = target.getPickedFaceArray();
    if (!vertices || !indices || !picked)
        return false;
    appendFacets(*stl, matrix, *vertices, *indices, *picked);
    return true;
}

bool stl_to_trel_model_data2(stl_file *stl, TrelModelData &source, TrelModelData &target,
                             const QMatrix4x4 &matrix)
{
    const QList<QVector3D> *sourceVertices = source.getVertexArray();
    const QList<unsigned int> *sourceIndices = source.getIndexArray();
    const QList<QVector2D> *sourcePicked = source.getPickedFaceArray();
    if (!sourceVertices || !sourceIndices || !sourcePicked)
        return false;
    // QList shares its data until one copy is written to, so the appends below leave the source's
    // lists as they were. The target is set only after all reading is done, so it may be the same
    // object as the source.
    auto vertices = QSharedPointer<QList<QVector3D>>::create(*sourceVertices);
    auto indices = QSharedPointer<QList<unsigned int>>::create(*sourceIndices);
    auto picked = QSharedPointer<QList<QVector2D>>::create(*sourcePicked);
    appendWeldedFacets(*stl, matrix, *vertices, *indices, *picked);
    target.setVertexArray(vertices);
    target.setIndiceArray(indices);
    target.setPickedFaceArray(picked);
    return true;
}

bool its_write_trel_model_from_stlFormat(stl_file *stl, TrelModelData &target,
                                         const QMatrix4x4 &matrix)
{
    return stl_to_trel_model_data(stl, target, matrix);
}

bool its_write_trel_model_from_stlFormat2(stl_file *stl, TrelModelData &source,
                                          TrelModelData &target, const QMatrix4x4 &matrix)
{
    return stl_to_trel_model_data2(stl, source, target, matrix);
}

// Replaces the target's vertices and indices instead of appending. Corners and their order are
// kept, so the index values carry over unchanged.
bool its_write_trel_model(const indexed_triangle_set &its, TrelModelData &target)
{
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    vertices->reserve(qsizetype(its.vertices.size()));
    indices->reserve(qsizetype(its.indices.size()) * 3);
    for (const stl_vertex &v : its.vertices)
        vertices->append(QVector3D(v.x(), v.y(), v.z()));
    for (const stl_triangle_vertex_indices &t : its.indices)
        for (int k = 0; k < 3; ++k)
            indices->append(unsigned(t[k]));
    target.setVertexArray(vertices);
    target.setIndiceArray(indices);
    return true;
}
