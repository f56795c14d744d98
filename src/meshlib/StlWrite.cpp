/*
 * Writes meshes to text and binary formats and prints facets, links and statistics for diagnosis.
 * Each function that takes a path opens the file itself and returns false if that fails; the
 * others print to standard output or to a stream the caller owns. Facet stores are written corner
 * by corner, indexed sets as a vertex list followed by the triangles that refer to it. Nothing
 * here changes the mesh.
 */
#include "meshlib/LocalesUtils.h"
#include "meshlib/StlFile.h"
#include "meshlib/StlFileHandle.h"

#include <cstring>

using Slic3r::Internal::FileHandle;
using Slic3r::Internal::openFile;

// The label is printed on the first and the last line and must be a valid string, unlike in
// stl_write_binary, where it may be null.
bool stl_write_ascii(stl_file *stl, const char *path, const char *label)
{
    FileHandle file = openFile(path, "w");
    if (!file)
        return false;
    FILE *fp = file.get();
    std::fprintf(fp, "solid  %s\n", label);
    for (const stl_facet &f : stl->facet_start) {
        // Eight decimals in exponent form give nine significant digits, enough to read back the
        // same float. The blank in the format holds the place of a minus sign, so columns line up.
        std::fprintf(fp, "  facet normal % .8E % .8E % .8E\n", f.normal.x(), f.normal.y(),
                     f.normal.z());
        std::fprintf(fp, "    outer loop\n");
        for (const stl_vertex &v : f.vertex)
            std::fprintf(fp, "      vertex % .8E % .8E % .8E\n", v.x(), v.y(), v.z());
        std::fprintf(fp, "    endloop\n");
        std::fprintf(fp, "  endfacet\n");
    }
    std::fprintf(fp, "endsolid  %s\n", label);
    return true;
}

bool its_write_stl(stl_file *stl, const char *path)
{
    return stl_write_ascii(stl, path, "");
}

// The layout is fixed: an 80-byte header, a 4-byte count and 50 bytes for each facet, so 12 facets
// make 684 bytes.
bool stl_write_binary(stl_file *stl, const char *path, const char *label)
{
    FileHandle file = openFile(path, "wb");
    if (!file)
        return false;
    // The zeros fill whatever the label leaves free; with no label the whole header is zero.
    char header[80] = {};
    // A longer label is cut at 80 characters.
    if (label)
        std::memcpy(header, label, strnlen(label, sizeof header));
    std::fwrite(header, 1, sizeof header, file.get());
    // Readers rely on this number to know how many records follow, so it has to equal the length
    // of the facet list.
    const uint32_t count = stl->stats.number_of_facets;
    std::fwrite(&count, 4, 1, file.get());
    for (const stl_facet &f : stl->facet_start) {
        // The normal lies at byte 0, the corners at 12, 24 and 36 and the attribute at 48. The
        // record is put together by hand because a struct holding floats is padded to a multiple
        // of four, which would make it 52 bytes.
        unsigned char record[50];
        std::memcpy(record, f.normal.data(), 12);
        for (int i = 0; i < 3; ++i)
            std::memcpy(record + 12 + 12 * i, f.vertex[i].data(), 12);
        std::memcpy(record + 48, f.attribute, 2);
        std::fwrite(record, 1, sizeof record, file.get());
    }
    return true;
}

bool its_write_off(const indexed_triangle_set &its, const char *path)
{
    // The %f format follows the numeric locale, and a decimal comma would spoil the file. The
    // setter lives until the function returns and so covers every number written.
    Slic3r::CNumericLocalesSetter locales;
    FileHandle file = openFile(path, "w");
    if (!file)
        return false;
    FILE *fp = file.get();
    std::fprintf(fp, "OFF\n");
    // The third number is the edge count, which OFF readers ignore, so 0 will do.
    std::fprintf(fp, "%d %d 0\n", int(its.vertices.size()), int(its.indices.size()));
    for (const stl_vertex &v : its.vertices)
        std::fprintf(fp, "\t%f %f %f\n", v.x(), v.y(), v.z());
    // Each face starts with its number of corners. The indices count from 0, as they do in the
    // set.
    for (const stl_triangle_vertex_indices &t : its.indices)
        std::fprintf(fp, "\t3 %d %d %d\n", t[0], t[1], t[2]);
    return true;
}

bool its_write_obj(const indexed_triangle_set &its, const char *path)
{
    Slic3r::CNumericLocalesSetter locales;
    FileHandle file = openFile(path, "w");
    if (!file)
        return false;
    for (const stl_vertex &v : its.vertices)
        std::fprintf(file.get(), "v %f %f %f\n", v.x(), v.y(), v.z());
    // OBJ counts vertices from 1, so triangle 0, 1, 2 is written as 1 2 3.
    for (const stl_triangle_vertex_indices &t : its.indices)
        std::fprintf(file.get(), "f %d %d %d\n", t[0] + 1, t[1] + 1, t[2] + 1);
    return true;
}

// Writes a tree of nested nodes in which each opening brace has its closing line further down. The
// coordinate node has to come before the face set, which refers to its points by number.
bool its_write_vrml(const indexed_triangle_set &its, const char *path)
{
    Slic3r::CNumericLocalesSetter locales;
    FileHandle file = openFile(path, "w");
    if (!file)
        return false;
    FILE *fp = file.get();
    std::fprintf(fp, "#VRML V1.0 ascii\n\n");
    std::fprintf(fp, "Separator {\n");
    std::fprintf(fp, "\tDEF STLShape ShapeHints {\n");
    std::fprintf(fp, "\t\tvertexOrdering COUNTERCLOCKWISE\n");
    std::fprintf(fp, "\t\tfaceType CONVEX\n");
    std::fprintf(fp, "\t\tshapeType SOLID\n");
    std::fprintf(fp, "\t\tcreaseAngle 0.0\n");
    std::fprintf(fp, "\t}\n");
    std::fprintf(fp, "\tDEF STLModel Separator {\n");
    std::fprintf(fp, "\t\tDEF STLColor Material {\n");
    std::fprintf(fp, "\t\t\temissiveColor 0.700000 0.700000 0.000000\n");
    std::fprintf(fp, "\t\t}\n");
    std::fprintf(fp, "\t\tDEF STLVertices Coordinate3 {\n");
    std::fprintf(fp, "\t\t\tpoint [\n");
    // An empty list still closes its bracket, so the file stays well formed.
    if (its.vertices.empty())
        std::fprintf(fp, "\t\t\t\t]\n");
    // Entries are separated by commas, and the last one carries the closing bracket instead. Both
    // formats take the same three values.
    for (size_t i = 0; i < its.vertices.size(); ++i) {
        const stl_vertex &v = its.vertices[i];
        std::fprintf(fp,
                     i + 1 < its.vertices.size() ? "\t\t\t\t%f %f %f,\n" : "\t\t\t\t%f %f %f]\n",
                     v.x(), v.y(), v.z());
    }
    std::fprintf(fp, "\t\t}\n");
    std::fprintf(fp, "\t\tDEF STLTriangles IndexedFaceSet {\n");
    std::fprintf(fp, "\t\t\tcoordIndex [\n");
    if (its.indices.empty())
        std::fprintf(fp, "\t\t\t\t]\n");
    // The -1 ends each face, since an IndexedFaceSet allows faces with any number of corners. The
    // last triangle closes the list, as with the points.
    for (size_t i = 0; i < its.indices.size(); ++i) {
        const stl_triangle_vertex_indices &t = its.indices[i];
        std::fprintf(fp,
                     i + 1 < its.indices.size() ? "\t\t\t\t%d, %d, %d, -1,\n"
                                                : "\t\t\t\t%d, %d, %d, -1]\n",
                     t[0], t[1], t[2]);
    }
    std::fprintf(fp, "\t\t}\n");
    std::fprintf(fp, "\t}\n");
    std::fprintf(fp, "}\n");
    return true;
}

// DXF consists of pairs of lines, a group code and then its value. The label is the value of a
// comment, code 999, so a line break inside it would put all following pairs out of step.
bool stl_write_dxf(stl_file *stl, const char *path, const char *label)
{
    FileHandle file = openFile(path, "w");
    if (!file)
        return false;
    FILE *fp = file.get();
    std::fprintf(fp, "999\n%s\n", label);
    std::fprintf(fp, "0\nSECTION\n2\nHEADER\n0\nENDSEC\n");
    // Defines a single layer named 0, the one each face below names under code 8.
    std::fprintf(fp, "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n    0\nLAYER\n2\n0\n70\n0\n"
                     "62\n7\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n");
    std::fprintf(fp, "0\nSECTION\n2\nBLOCKS\n0\nENDSEC\n");
    std::fprintf(fp, "0\nSECTION\n2\nENTITIES\n");
    for (const stl_facet &f : stl->facet_start) {
        std::fprintf(fp, "0\n3DFACE\n8\n0\n");
        const stl_vertex *v = f.vertex;
        std::fprintf(fp, "10\n%f\n20\n%f\n30\n%f\n", v[0].x(), v[0].y(), v[0].z());
        std::fprintf(fp, "11\n%f\n21\n%f\n31\n%f\n", v[1].x(), v[1].y(), v[1].z());
        std::fprintf(fp, "12\n%f\n22\n%f\n32\n%f\n", v[2].x(), v[2].y(), v[2].z());
        // A 3DFACE has four corners, so a triangle gives its third one twice. The codes 10 to 13
        // hold the x values of the corners, 20 to 23 the y values and 30 to 33 the z values.
        std::fprintf(fp, "13\n%f\n23\n%f\n33\n%f\n", v[2].x(), v[2].y(), v[2].z());
    }
    std::fprintf(fp, "0\nENDSEC\n0\nEOF\n");
    return true;
}

bool stl_write_quad_object(stl_file *stl, const char *path)
{
    FileHandle file = openFile(path, "w");
    if (!file)
        return false;
    std::fprintf(file.get(), "CQUAD\n");
    for (const stl_facet &f : stl->facet_start) {
        // The format knows only four-sided faces, so the last corner is repeated. After the
        // position comes a colour, the same opaque black for each corner.
        for (int corner : {0, 1, 2, 2}) {
            const stl_vertex &v = f.vertex[corner];
            std::fprintf(file.get(), "%f %f %f    %1.1f %1.1f %1.1f 1\n", v.x(), v.y(), v.z(), 0.0,
                         0.0, 0.0);
        }
    }
    return true;
}

// Writes one line for each facet: its index, then a pair for each edge with the neighbour and the
// opposite corner. A pair 12,4 means facet 12 lies across, its corner 1 is off the edge and it
// winds the other way; a neighbour of -1 marks an open edge.
bool stl_print_neighbors(stl_file *stl, const char *path)
{
    FileHandle file = openFile(path, "w");
    if (!file)
        return false;
    for (size_t i = 0; i < stl->neighbors_start.size(); ++i) {
        const stl_neighbors &n = stl->neighbors_start[i];
        std::fprintf(file.get(), "%d, %d,%d, %d,%d, %d,%d\n", int(i), n.adjacent[0],
                     int(n.opposite_vertex[0]), n.adjacent[1], int(n.opposite_vertex[1]),
                     n.adjacent[2], int(n.opposite_vertex[2]));
    }
    return true;
}

// The facet must exist and vertex must lie between 0 and 2; neither is checked. The line shows the
// corner number first, then the facet.
void stl_write_vertex(stl_file *stl, int facet, int vertex)
{
    const stl_vertex &v = stl->facet_start[size_t(facet)].vertex[vertex];
    std::printf("  vertex %d/%d % .8E % .8E % .8E\n", vertex, facet, v.x(), v.y(), v.z());
}

// stl_verify_neighbors_1 calls this for both facets of an edge whose ends differ.
void stl_write_facet(stl_file *stl, const char *label, int facet)
{
    std::printf("facet (%d)/ %s\n", facet, label);
    for (int j = 0; j < 3; ++j)
        stl_write_vertex(stl, facet, j);
}

// Lists the three neighbours first and then the three opposite corners, while stl_print_neighbors
// writes them in pairs.
void stl_write_neighbor(stl_file *stl, int facet)
{
    const stl_neighbors &n = stl->neighbors_start[size_t(facet)];
    std::printf("Neighbors %d: %d, %d, %d ;  %d, %d, %d\n", facet, n.adjacent[0], n.adjacent[1],
                n.adjacent[2], int(n.opposite_vertex[0]), int(n.opposite_vertex[1]),
                int(n.opposite_vertex[2]));
}

// Only prints what the statistics hold, so values such as the volume are those of the last step
// that computed them. The stream stays open for the caller.
void stl_stats_out(stl_file *stl, FILE *file, const char *input_file)
{
    const stl_statistics &s = stl->stats;
    std::fprintf(file, "\n================= Results produced by ADMesh version unknown "
                       "================\n");
    std::fprintf(file, "Input file         : %s\n", input_file);
    std::fprintf(file, s.type == ascii ? "File type          : ASCII STL file\n"
                                       : "File type          : Binary STL file\n");
    std::fprintf(file, "Header             : %s\n", s.header);
    std::fprintf(file, "============== Size ==============\n");
    std::fprintf(file, "Min X = % f, Max X = % f\n", s.min.x(), s.max.x());
    std::fprintf(file, "Min Y = % f, Max Y = % f\n", s.min.y(), s.max.y());
    std::fprintf(file, "Min Z = % f, Max Z = % f\n", s.min.z(), s.max.z());
    std::fprintf(file, "========= Facet Status ========== Original ============ Final ====\n");
    const int facets = int(s.number_of_facets);
    std::fprintf(file, "Number of facets                 : %5d               %5d\n",
                 s.original_number_of_facets, facets);
    // The first column shows what stl_repair saved after its exact check, the second is worked out
    // from the present counters. As these are cumulative, facets with exactly two links are the
    // second counter less the third.
    std::fprintf(file, "Facets with 1 disconnected edge  : %5d               %5d\n",
                 s.facets_with_1_disconnected_edge,
                 s.facets_with_2_connected_edges - s.facets_with_3_connected_edges);
    std::fprintf(file, "Facets with 2 disconnected edges : %5d               %5d\n",
                 s.facets_with_2_disconnected_edges,
                 s.facets_with_1_connected_edge - s.facets_with_2_connected_edges);
    std::fprintf(file, "Facets with 3 disconnected edges : %5d               %5d\n",
                 s.facets_with_3_disconnected_edges, facets - s.facets_with_1_connected_edge);
    // Counts facets with at least one open edge. The original value is the sum of the three saved
    // groups; the final one is all facets less those with three links, so 10 facets of which 6 are
    // fully linked give 4.
    std::fprintf(file, "Total disconnected facets        : %5d               %5d\n",
                 s.facets_with_1_disconnected_edge + s.facets_with_2_disconnected_edges
                     + s.facets_with_3_disconnected_edges,
                 facets - s.facets_with_3_connected_edges);
    std::fprintf(file, "=== Processing Statistics ===     ===== Other Statistics =====\n");
    std::fprintf(file, "Number of parts       : %5d        Volume   : %f\n", s.number_of_parts,
                 s.volume);
    std::fprintf(file, "Degenerate facets     : %5d\n", s.degenerate_facets);
    std::fprintf(file, "Edges fixed           : %5d\n", s.edges_fixed);
    std::fprintf(file, "Facets removed        : %5d\n", s.facets_removed);
    std::fprintf(file, "Facets added          : %5d\n", s.facets_added);
    std::fprintf(file, "Facets reversed       : %5d\n", s.facets_reversed);
    std::fprintf(file, "Backwards edges       : %5d\n", s.backwards_edges);
    std::fprintf(file, "Normals fixed         : %5d\n", s.normals_fixed);
}
