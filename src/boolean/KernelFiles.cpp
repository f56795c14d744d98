/*
 * Loads and saves kernel meshes, choosing the format by the file's extension. The binary reader
 * goes through IfsReader, which settles the byte order on the leading "IFS" string and bounds each
 * length and count by the bytes left; the text reader bounds its counts by the file size. Both
 * readers check triangle indices against the vertices already read, so vertices must come first.
 * They fill the caller's mesh as they go, so after a failure it may be partly overwritten. The
 * writers truncate the target on opening, so a failed write does not keep the old file.
 */
#include "boolean/KernelFiles.h"

#include <cstring>
#include <fstream>

namespace trelbool {
namespace Files {

namespace {

// Reads 4-byte values, byte-reversed when the file was written in the other
// order; knows how many bytes are left, so that no count from the file can
// size a list beyond what the file holds.
class IfsReader
{
public:
    explicit IfsReader(std::ifstream &in)
        : m_in(in)
    {
        m_in.seekg(0, std::ios::end);
        m_size = std::uint64_t(m_in.tellg());
        m_in.seekg(0, std::ios::beg);
    }

    bool swap = false;

    std::uint64_t remaining()
    {
        // tellg() gives -1 on a failed stream; that counts as nothing left, so the size checks
        // refuse any positive length or count.
        const std::streamoff pos = m_in.tellg();
        return pos < 0 ? 0 : m_size - std::uint64_t(pos);
    }

    bool readRaw(void *out)
    {
        // The value goes through a byte buffer, so out is untouched when fewer than 4 bytes
        // remain, and one routine serves integers and floats. With swap set, the bytes 00 00 00 04
        // become 04 00 00 00.
        unsigned char b[4];
        if (!m_in.read(reinterpret_cast<char *>(b), 4))
            return false;
        if (swap) {
            std::swap(b[0], b[3]);
            std::swap(b[1], b[2]);
        }
        std::memcpy(out, b, 4);
        return true;
    }
    bool readU32(std::uint32_t &v) { return readRaw(&v); }
    bool readF32(float &v) { return readRaw(&v); }
    bool readI32(std::int32_t &v) { return readRaw(&v); }

    // A string is a 4-byte length followed by that many bytes, the closing zero included: "IFS"
    // takes 4 + 4 bytes. The length is checked before the buffer is made. The text ends at the
    // first zero byte, or at the full length if there is none.
    bool readString(std::string &text)
    {
        std::uint32_t length = 0;
        if (!readU32(length) || length > remaining())
            return false;
        std::string bytes(length, '\0');
        if (length && !m_in.read(&bytes[0], length))
            return false;
        text = bytes.substr(0, bytes.find('\0'));
        return true;
    }

    // Compares the next string with expected without consuming it.
    bool checkString(const char *expected)
    {
        const std::streampos pos = m_in.tellg();
        std::string text;
        const bool ok = readString(text) && text == expected;
        // A failed or short read leaves error bits that would make seekg fail, so they are cleared
        // before going back.
        m_in.clear();
        m_in.seekg(pos);
        return ok;
    }

private:
    std::ifstream &m_in;
    std::uint64_t m_size = 0;
};

bool writeU32(std::ofstream &out, std::uint32_t v)
{
    return bool(out.write(reinterpret_cast<const char *>(&v), 4));
}

bool writeString(std::ofstream &out, const char *text)
{
    // The closing zero is counted and written, as readString expects: "VERTICES" has length 9.
    const std::uint32_t length = std::uint32_t(std::strlen(text) + 1);
    return writeU32(out, length) && out.write(text, length);
}

std::string extension(const std::string &path)
{
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

// Takes 64 bits so that an index from either format arrives unnarrowed. The sign is tested first,
// because -1 cast to unsigned would be huge.
bool validIndex(std::int64_t i, std::size_t count)
{
    return i >= 0 && std::uint64_t(i) < count;
}

} // namespace

int readTriMesh(const std::string &path, FileMesh *mesh)
{
    const std::string ext = extension(path);
    if (ext == ".ifs")
        return readIFS(path, mesh);
    if (ext == ".off")
        return readOFF(path, mesh);
    return 1;
}

int writeTriMesh(const std::string &path, const FileMesh *mesh)
{
    const std::string ext = extension(path);
    if (ext == ".ifs")
        return writeIFS(path, mesh);
    if (ext == ".off")
        return writeOFF(path, mesh);
    return 1;
}

int readIFS(const std::string &path, FileMesh *mesh)
{
    if (!mesh)
        return 1;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 1;
    IfsReader r(in);
    // In the other byte order the length 4 reads as 67108864, so the first try fails. checkString
    // has gone back to the start, and the second try reads the same bytes reversed; from then on
    // swap applies to the whole file.
    if (!r.checkString("IFS")) {
        r.swap = true;
        if (!r.checkString("IFS"))
            return 1;
    }
    std::string text;
    float version = 0.0f;
    if (!r.readString(text) || !r.readF32(version))
        return 1;
    // The literals are floats on purpose: the float nearest 1.1 is not equal to the double 1.1.
    if (version != 1.0f && version != 1.1f)
        return 1;
    if (!r.readString(text)) // model name
        return 1;

    std::uint32_t count = 0;
    // checkString only peeks, so readString must follow to step over the heading before the count.
    if (!r.checkString("VERTICES") || !r.readString(text) || !r.readU32(count))
        return 1;
    // Three 4-byte floats per vertex. The product is taken in 64 bits: 400000000 vertices need
    // 4800000000 bytes, which would wrap in 32 bits and pass the test.
    if (std::uint64_t(count) * 12 > r.remaining())
        return 1;
    mesh->vertices.resize(count);
    for (FileVertex &v : mesh->vertices) {
        float x, y, z;
        if (!r.readF32(x) || !r.readF32(y) || !r.readF32(z))
            return 1;
        v.position = Vec3d(x, y, z);
    }

    if (!r.checkString("TRIANGLES") || !r.readString(text) || !r.readU32(count))
        return 1;
    if (std::uint64_t(count) * 12 > r.remaining())
        return 1;
    mesh->triangles.resize(count);
    const std::size_t nVerts = mesh->vertices.size();
    for (FileTriangle &t : mesh->triangles) {
        if (!r.readI32(t.a) || !r.readI32(t.b) || !r.readI32(t.c))
            return 1;
        if (!validIndex(t.a, nVerts) || !validIndex(t.b, nVerts) || !validIndex(t.c, nVerts))
            return 1;
    }
    return 0;
}

int writeIFS(const std::string &path, const FileMesh *mesh)
{
    if (!mesh)
        return 1;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return 1;
    const float version = 1.0f;
    // Each step runs only if the one before succeeded. Numbers go out in this machine's byte
    // order, which readIFS detects from the first string.
    bool ok = writeString(out, "IFS") && out.write(reinterpret_cast<const char *>(&version), 4)
              && writeString(out, "no_name") && writeString(out, "VERTICES")
              && writeU32(out, std::uint32_t(mesh->vertices.size()));
    for (std::size_t i = 0; ok && i < mesh->vertices.size(); ++i) {
        const Vec3d &p = mesh->vertices[i].position;
        // Coordinates are stored as 32-bit floats, so a double does not in general come back
        // exactly.
        const float xyz[3] = {float(p.x), float(p.y), float(p.z)};
        ok = bool(out.write(reinterpret_cast<const char *>(xyz), sizeof xyz));
    }
    ok = ok && writeString(out, "TRIANGLES")
         && writeU32(out, std::uint32_t(mesh->triangles.size()));
    for (std::size_t i = 0; ok && i < mesh->triangles.size(); ++i) {
        const FileTriangle &t = mesh->triangles[i];
        const std::int32_t abc[3] = {t.a, t.b, t.c};
        ok = bool(out.write(reinterpret_cast<const char *>(abc), sizeof abc));
    }
    // Buffered bytes may fail only when they reach the disk, so the flush comes before the state
    // is read for the result.
    out.flush();
    return ok && out ? 0 : 1;
}

int readOFF(const std::string &path, FileMesh *mesh)
{
    if (!mesh)
        return 1;
    std::ifstream in(path);
    if (!in)
        return 1;
    in.seekg(0, std::ios::end);
    const std::int64_t fileSize = std::int64_t(in.tellg());
    in.seekg(0, std::ios::beg);

    std::string word;
    if (!(in >> word) || word != "OFF")
        return 1;
    // Signed, so that a negative count is seen and refused. The size test below first bounds each
    // count by the file size, which keeps its product small. One vertex and one triangle need 3 +
    // 4 numbers, so 14 characters less the last separator: 13 at least. The edge count is not used
    // further.
    long long nVerts = 0, nFaces = 0, nEdges = 0;
    if (!(in >> nVerts >> nFaces >> nEdges) || nVerts < 0 || nFaces < 0 || nEdges < 0)
        return 1;
    // Every number takes at least one character and one separator.
    if (nVerts > fileSize || nFaces > fileSize || 2 * (3 * nVerts + 4 * nFaces) > fileSize + 1)
        return 1;

    mesh->vertices.resize(std::size_t(nVerts));
    mesh->triangles.resize(std::size_t(nFaces));
    for (FileVertex &v : mesh->vertices)
        if (!(in >> v.position.x >> v.position.y >> v.position.z))
            return 1;
    if (nFaces == 0)
        return 0;
    for (FileTriangle &t : mesh->triangles) {
        // Read wide and narrowed only after the range check: 4294967296 cast to 32 bits first
        // would become 0 and pass as a valid index. A face that does not have three corners fails
        // the whole read.
        long long corners = 0, a = 0, b = 0, c = 0;
        if (!(in >> corners) || corners != 3)
            return 1;
        if (!(in >> a >> b >> c))
            return 1;
        const std::size_t n = mesh->vertices.size();
        if (!validIndex(a, n) || !validIndex(b, n) || !validIndex(c, n))
            return 1;
        t.a = std::int32_t(a);
        t.b = std::int32_t(b);
        t.c = std::int32_t(c);
    }
    return 0;
}

int writeOFF(const std::string &path, const FileMesh *mesh)
{
    if (!mesh)
        return 1;
    std::ofstream out(path, std::ios::trunc);
    if (!out)
        return 1;
    out << "OFF"
        << "\n";
    // Edges are not counted; readOFF accepts any edge count that is not negative.
    out << mesh->vertices.size() << " " << mesh->triangles.size() << " "
        << "0"
        << "\n";
    for (const FileVertex &v : mesh->vertices)
        out << v.position.x << " " << v.position.y << " " << v.position.z << "\n";
    for (const FileTriangle &t : mesh->triangles)
        out << "3 " << t.a << " " << t.b << " " << t.c << "\n";
    out.flush();
    return out ? 0 : 1;
}

} // namespace Files
} // namespace trelbool
