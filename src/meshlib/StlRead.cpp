/*
 * Loads an ASCII or binary file into a facet store. stl_open clears the store, probes the bytes
 * behind the header to choose the format, and works out the facet count before allocating. It then
 * goes back to the start of the data and reads one facet at a time, widening the extents as it
 * goes. Because the store is cleared before the file is opened, a failed read does not bring back
 * the earlier contents.
 */
#include "meshlib/LocalesUtils.h"
#include "meshlib/StlFile.h"
#include "meshlib/StlFileHandle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using Slic3r::Internal::FileHandle;
using Slic3r::Internal::openFile;

namespace {

constexpr long kHeaderSize = 84;
constexpr long kBinaryFacetSize = 50;
constexpr long kProbeSize = 128;

long fileSize(FILE *file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    std::rewind(file);
    return size;
}

bool startsWithKeyword(const char *line, const char *keyword)
{
    const size_t length = std::strlen(keyword);
    if (std::strncmp(line, keyword, length) != 0)
        return false;
    // The match above guarantees that this index is within the string, at worst on its terminator.
    // "endloopx" is refused here.
    const char next = line[length];
    // A last line without its line feed ends the file as well as one with it.
    return next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '\0';
}

// Reads the rest of the current line; a line longer than the buffer is consumed whole.
bool readLine(FILE *file, char *buffer, int size)
{
    if (!std::fgets(buffer, size, file))
        return false;
    // A last line without a line feed also comes here; the loop meets the end of the file at once
    // and the line still counts.
    if (!std::strchr(buffer, '\n')) {
        int c;
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
        }
    }
    return true;
}

bool readBinaryFacet(FILE *file, stl_facet &facet)
{
    // Read through a byte buffer because the record is packed: normal at 0, corners at 12, 24 and
    // 36, attribute at 48, 50 bytes in all, while stl_facet may carry padding.
    unsigned char record[kBinaryFacetSize];
    if (std::fread(record, 1, kBinaryFacetSize, file) != size_t(kBinaryFacetSize))
        return false;
    // The file is little-endian, as is every platform this is built for.
    std::memcpy(facet.normal.data(), record, 12);
    for (int i = 0; i < 3; ++i)
        std::memcpy(facet.vertex[i].data(), record + 12 + 12 * i, 12);
    std::memcpy(facet.attribute, record + 48, 2);
    return true;
}

bool parseFloat(const char *token, float &value)
{
    return std::sscanf(token, "%f", &value) == 1;
}

bool readAsciiFacet(FILE *file, stl_facet &facet)
{
    // Stray "solid" and "endsolid" lines between facets are skipped.
    std::fscanf(file, " endsolid%*[^\n]\n");
    // This order takes the "endsolid" and "solid" lines between two bodies in one go. On a "facet"
    // line both calls stop at the first letter, which goes back to the stream.
    std::fscanf(file, " solid%*[^\n]\n");
    // The normal is read as words, so one that is not a number gives a zero normal below instead
    // of failing the facet.
    char tokens[3][32];
    if (std::fscanf(file, " facet normal %31s %31s %31s", tokens[0], tokens[1], tokens[2]) != 3)
        return false;
    // fscanf does not count literals or %n in its result; consumed leaves -1 only when the whole
    // text has matched.
    int consumed = -1;
    std::fscanf(file, " outer loop%n", &consumed);
    if (consumed < 0)
        return false;
    stl_vertex *v = facet.vertex;
    if (std::fscanf(file, " vertex %f %f %f", &v[0].x(), &v[0].y(), &v[0].z()) != 3
        || std::fscanf(file, " vertex %f %f %f", &v[1].x(), &v[1].y(), &v[1].z()) != 3
        || std::fscanf(file, " vertex %f %f %f ", &v[2].x(), &v[2].y(), &v[2].z()) != 3)
        return false;
    char line[2048];
    // The blank ending the last vertex format has already skipped the line break and indentation,
    // so the line begins at its keyword.
    if (!readLine(file, line, sizeof line) || !startsWithKeyword(line, "endloop"))
        return false;
    std::fscanf(file, " ");
    if (!readLine(file, line, sizeof line) || !startsWithKeyword(line, "endfacet"))
        return false;
    float n[3];
    if (parseFloat(tokens[0], n[0]) && parseFloat(tokens[1], n[1]) && parseFloat(tokens[2], n[2]))
        facet.normal = stl_vertex(n[0], n[1], n[2]);
    else
        facet.normal = stl_vertex::Zero();
    facet.attribute[0] = facet.attribute[1] = 0;
    return true;
}

// Facets promised by an ASCII file: lines (or 99-character pieces of longer lines) of more
// than four characters that are not "solid" or "endsolid" lines, plus one, divided by 7.
uint32_t countAsciiFacets(FILE *file)
{
    char line[100];
    // A facet takes seven lines, from "facet" to "endfacet". Starting at 1 allows for one line too
    // few: 13 lines give 14 / 7 = 2 facets, and so do 14 to 19.
    uint64_t count = 1;
    while (std::fgets(line, sizeof line, file)) {
        if (std::strlen(line) > 4 && std::strncmp(line, "solid", 5) != 0
            && std::strncmp(line, "endsolid", 8) != 0)
            ++count;
    }
    return uint32_t(count / 7);
}

void widenExtents(stl_statistics &stats, const stl_facet &facet, bool first)
{
    if (first) {
        // Starting from a real corner keeps the origin out of the extents of a model that lies
        // away from it.
        stats.min = stats.max = facet.vertex[0];
        const stl_vertex d = (facet.vertex[1] - facet.vertex[0]).cwiseAbs();
        // The largest axis extent of the first facet's first edge, such as 4 for an edge (3, -4,
        // 1); later facets do not change it here.
        stats.shortest_edge_extent = std::max(d.x(), std::max(d.y(), d.z()));
    }
    for (const stl_vertex &v : facet.vertex) {
        stats.min = stats.min.cwiseMin(v);
        stats.max = stats.max.cwiseMax(v);
    }
}

} // namespace

bool stl_open(stl_file *stl, const char *path)
{
    // The %f conversions take their decimal mark from the numeric locale, so this object has to
    // live until the last facet is read.
    Slic3r::CNumericLocalesSetter locales;
    stl->clear();

    FileHandle file = openFile(path, "rb");
    if (!file)
        return false;
    const long size = fileSize(file.get());
    unsigned char probe[kProbeSize];
    // The probe needs 84 + 128 = 212 bytes, so a shorter file is refused in either format.
    if (size < 0 || std::fseek(file.get(), kHeaderSize, SEEK_SET) != 0
        || std::fread(probe, 1, kProbeSize, file.get()) != size_t(kProbeSize))
        return false;
    stl_statistics &stats = stl->stats;
    stats.type = std::any_of(probe, probe + kProbeSize, [](unsigned char c) { return c > 127; })
                     ? binary
                     : ascii;
    std::rewind(file.get());

    uint32_t facets = 0;
    if (stats.type == binary) {
        // Beyond the header there must be whole records, at least four of them: 684 bytes give 600
        // / 50 = 12 facets.
        if (size < kHeaderSize + 4 * kBinaryFacetSize
            || (size - kHeaderSize) % kBinaryFacetSize != 0)
            return false;
        facets = uint32_t((size - kHeaderSize) / kBinaryFacetSize);
        unsigned char count[4];
        if (std::fread(stats.header, 1, 80, file.get()) != 80
            || std::fread(count, 1, 4, file.get()) != 4)
            return false;
        stats.header[80] = '\0';
    } else {
        // Reopened in text mode, so that line ends are translated where the platform does so; the
        // assignment closes the binary handle.
        file = openFile(path, "r");
        if (!file)
            return false;
        facets = countAsciiFacets(file.get());
        std::rewind(file.get());
        char line[100];
        if (std::fgets(line, sizeof line, file.get())) {
            // Cutting at 80 characters leaves room for the terminator in the 81-byte header.
            const size_t length = std::min<size_t>(std::strcspn(line, "\n"), 80);
            std::memcpy(stats.header, line, length);
            stats.header[length] = '\0';
        }
    }

    stats.number_of_facets += facets;
    stats.original_number_of_facets = int(stats.number_of_facets);
    // The count has to be set by now, since the allocation takes its size from it.
    stl_allocate(stl);
    std::fseek(file.get(), stats.type == binary ? kHeaderSize : 0, SEEK_SET);

    for (uint32_t i = 0; i < stats.number_of_facets; ++i) {
        stl_facet facet = stl_zero_facet();
        const bool read = stats.type == binary ? readBinaryFacet(file.get(), facet)
                                               : readAsciiFacet(file.get(), facet);
        // A short or malformed record ends the load; the facets read so far stay in the store,
        // followed by zero facets up to the full count.
        if (!read)
            return false;
        stl->facet_start[i] = facet;
        widenExtents(stats, facet, i == 0);
    }
    stats.size = stats.max - stats.min;
    stats.bounding_diagonal = stats.size.norm();
    return true;
}
