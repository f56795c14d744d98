/*
 * Reads the text of an OBJ file into one triangle mesh. loadOBJ joins continued lines into
 * statements, and readStatement passes on vertices and faces and skips the rest, so that
 * positions, corner indices and face starts gather in flat member lists. Once the text is read,
 * the largest index is checked and trianglateMesh cuts the faces: quadrilaterals along a diagonal,
 * larger faces by a sweep with ear clipping behind it. A vote over the outermost vertices then
 * decides whether all triangles are turned round. The member lists serve one read and are released
 * when it ends or throws.
 */
#include "modelio/TrelOBJImporter.h"

#include "modelio/TrelModelioLog.h"
#include "modelio/TrelPolygonSweep.h"
#include "modelio/TrelTextWords.h"

#include "scenegraph/TrelGenNormalFunctor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDebug>
#include <QIODevice>
#include <QVector2D>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Progress units: reading the lines is the first 80 %, triangulation the rest.
constexpr qint64 progressUnits = 1000000;
constexpr qint64 readingUnits = 800000;

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The lines of a text, read in large blocks; a line is valid until the next call.
class LineReader : public TrelTextWords::Blocks
{
public:
    using Blocks::Blocks;

    // Refills until the unread part holds a newline or the input has ended. A last line without a
    // newline is still returned, while a newline at the very end adds no empty line.
    bool next(QByteArrayView &line)
    {
        for (;;) {
            const char *data = m_buffer.constData();
            const void *newline = std::memchr(data + m_begin, '\n', size_t(m_end - m_begin));
            if (newline || m_eof) {
                if (!newline && m_begin == m_end)
                    return false;
                const qsizetype stop = newline ? static_cast<const char *>(newline) - data : m_end;
                qsizetype length = stop - m_begin;
                // Lines ending in "\r\n" lose both characters, so the last word carries no stray
                // '\r'.
                if (length > 0 && data[m_begin + length - 1] == '\r')
                    --length;
                line = QByteArrayView(data + m_begin, length);
                m_begin = newline ? stop + 1 : stop;
                ++m_line;
                return true;
            }
            refill();
        }
    }

    qint64 line() const { return m_line; }

private:
    // Lines returned so far, which makes it the number of the current line, counted from 1.
    qint64 m_line = 0;
};

// The words are views into text and are good only as long as its bytes stay in place.
void splitWords(QByteArrayView text, std::vector<QByteArrayView> &words)
{
    words.clear();
    const char *data = text.data();
    const qsizetype size = text.size();
    qsizetype k = 0;
    while (k < size) {
        while (k < size && isBlank(data[k]))
            ++k;
        const qsizetype start = k;
        while (k < size && !isBlank(data[k]))
            ++k;
        if (k > start)
            words.emplace_back(data + start, k - start);
    }
}

// A number as written, a decimal comma allowed ("1,5" is 1.5); not a number: 0.
float parseCoordinate(QByteArrayView word)
{
    char joined[128];
    const qsizetype comma = word.indexOf(',');
    if (comma >= 0) {
        const QByteArrayView whole = word.first(comma);
        QByteArrayView fraction = word.sliced(comma + 1);
        // A second comma ends the number: "1,5,7" reads as 1.5.
        const qsizetype second = fraction.indexOf(',');
        if (second >= 0)
            fraction = fraction.first(second);
        // The 1 is for the point that replaces the comma. A comma number too long for the buffer
        // counts as not a number.
        if (whole.size() + 1 + fraction.size() > qsizetype(sizeof joined))
            return 0.0f;
        std::memcpy(joined, whole.data(), size_t(whole.size()));
        joined[whole.size()] = '.';
        std::memcpy(joined + whole.size() + 1, fraction.data(), size_t(fraction.size()));
        word = QByteArrayView(joined, whole.size() + 1 + fraction.size());
    }
    const TrelTextWords::Number number = TrelTextWords::readNumber(word);
    if (number.error == std::errc::result_out_of_range)
        return std::numeric_limits<float>::infinity(); // refused by the frame's finite check
    if (number.error != std::errc() || !number.whole)
        return 0.0f;
    return number.value;
}

// A zero vector stays zero instead of becoming a division by zero. In triangulateQuad two
// coinciding corners then give a dot product of 0, an angle of a quarter turn.
inline QVector3D unitOrZero(const QVector3D &v)
{
    const float length = v.length();
    return length > 0.0f ? v / length : QVector3D();
}

// Quadrilateral: cut along the diagonal from the first corner whose two angles beside
// the diagonal sum to more than pi (its reflex corner), else from corner 0.
void triangulateQuad(const QList<QVector3D> &p, const unsigned int *q, QList<unsigned int> &out)
{
    int chosen = 0;
    // d is the corner tried, with ea towards the corner before it, eb towards the opposite one and
    // ec towards the one after. In a square both angles are 45 degrees at every corner, so none
    // passes the test and corner 0 stays chosen.
    for (int g = 0; g < 4; ++g) {
        const QVector3D d = p[q[g]];
        const QVector3D ea = unitOrZero(p[q[(g + 3) % 4]] - d);
        const QVector3D eb = unitOrZero(p[q[(g + 2) % 4]] - d);
        const QVector3D ec = unitOrZero(p[q[(g + 1) % 4]] - d);
        // Rounding can carry the dot product of two unit vectors just past 1 or -1, where acos
        // gives no number and the comparison below would miss the corner.
        const float s = std::acos(std::clamp(QVector3D::dotProduct(ea, eb), -1.0f, 1.0f))
                        + std::acos(std::clamp(QVector3D::dotProduct(eb, ec), -1.0f, 1.0f));
        if (s > 3.1415926535f) {
            chosen = g;
            break;
        }
    }
    // Both triangles run in the order of the face, so they keep its winding. With corner 1 chosen
    // they are 1, 2, 3 and 1, 3, 0.
    out << q[chosen] << q[(chosen + 1) % 4] << q[(chosen + 2) % 4];
    out << q[chosen] << q[(chosen + 2) % 4] << q[(chosen + 3) % 4];
}

struct Point2
{
    double u;
    double v;
};

// Writes q as p + alpha * (c - p) + beta * (t - p) and solves for the two factors by dot products,
// which works for either winding. For p (0, 0), c (1, 0), t (0, 1) and q (0.25, 0.25) both factors
// are 0.25, so q is inside.
bool isInsideTriangle(const Point2 &p, const Point2 &c, const Point2 &t, const Point2 &q)
{
    const double ax = c.u - p.u, ay = c.v - p.v;
    const double bx = t.u - p.u, by = t.v - p.v;
    const double wx = q.u - p.u, wy = q.v - p.v;
    const float aa = float(ax * ax + ay * ay);
    const float ab = float(ax * bx + ay * by);
    const float bb = float(bx * bx + by * by);
    const float wa = float(wx * ax + wy * ay);
    const float wb = float(wx * bx + wy * by);
    const float inv = 1.0f / (aa * bb - ab * ab);
    const float alpha = (bb * wa - ab * wb) * inv;
    const float beta = (aa * wb - ab * wa) * inv;
    // A corner on an edge blocks too: an ear whose diagonal runs through a corner (an
    // L-shaped face) would leave the rest of the face folded over itself.
    return alpha >= 0.0f && beta >= 0.0f && alpha + beta <= 1.0f;
}

// The tolerance is absolute, in the units of the file, and is the same for small and large faces.
inline bool isNear(const Point2 &a, const Point2 &b)
{
    return std::abs(a.u - b.u) <= 5e-6 && std::abs(a.v - b.v) <= 5e-6;
}

// Done means that nothing is left to cut, which includes a face too small for a triangle. Unusable
// lets the caller name the line in its error, and Canceled is kept apart so that it is not
// reported as a bad face.
enum class FaceOutcome { Done, Unusable, Canceled };

// Faces that cross themselves are left to ear clipping, whose cost grows with
// the square of the corners, up to this size only.
constexpr int largestEarClippedFace = 1024;

template<typename Cancel>
FaceOutcome clipEars(const std::vector<Point2> &point, const unsigned int *corners, int n,
                     QList<unsigned int> &triangles, Cancel isCanceled);

// Faces of five corners or more: by the sweep in the face's plane; a face that
// touches or crosses itself by ear clipping when small enough. Appends nothing
// unless the face is cut whole.
template<typename Cancel>
FaceOutcome triangulatePolygon(const QList<QVector3D> &positions, const unsigned int *corners,
                               int n, QList<unsigned int> &triangles, Cancel isCanceled)
{
    // A face of one or two corners adds no triangle and does not fail the load.
    if (n < 3)
        return FaceOutcome::Done;
    if (n == 3) {
        triangles << corners[0] << corners[1] << corners[2];
        return FaceOutcome::Done;
    }
    if (n == 4) {
        triangulateQuad(positions, corners, triangles);
        return FaceOutcome::Done;
    }

    // Newell normal, then the plane of its largest component, turned so that the
    // projected polygon runs counter-clockwise.
    QVector3D normal;
    // Summing over all edges gives the right side even when single corners are reflex. The unit
    // square (0,0), (1,0), (1,1), (0,1) at z = 0 sums to (0, 0, 2): twice its area, pointing up.
    for (int k = 0; k < n; ++k) {
        const QVector3D cur = positions[corners[k]];
        const QVector3D next = positions[corners[(k + 1) % n]];
        normal[0] += (cur.y() - next.y()) * (cur.z() + next.z());
        normal[1] += (cur.z() - next.z()) * (cur.x() + next.x());
        normal[2] += (cur.x() - next.x()) * (cur.y() + next.y());
    }
    const float nx = std::abs(normal.x()), ny = std::abs(normal.y()), nz = std::abs(normal.z());
    // Leaving out the axis of the largest component keeps the projection as wide as it can be;
    // another axis could squash the face to a line.
    const int axis = (nx > ny && nx > nz) ? 0 : (ny > nz ? 1 : 2);
    const bool negative = normal[axis] < 0.0f;
    std::vector<Point2> point(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const QVector3D v = positions[corners[k]];
        // The pairs are taken in cyclic order, y z, z x and x y, so a positive component of the
        // normal means a counter-clockwise projection in each case.
        double a, b;
        if (axis == 0) {
            a = v.y();
            b = v.z();
        } else if (axis == 1) {
            a = v.z();
            b = v.x();
        } else {
            a = v.x();
            b = v.y();
        }
        // Swapping the two coordinates mirrors the plane and so reverses a clockwise outline. The
        // corner order is untouched, and the triangles keep the winding of the face.
        point[size_t(k)] = negative ? Point2{b, a} : Point2{a, b};
    }

    // Corners on one line hold no area: any cut gives the same nothing, so a fan keeps
    // every corner.
    if (!(normal.lengthSquared() > 0.0f)) {
        // The negated test also brings a normal that is not a number here. Five corners give the
        // three triangles 0 1 2, 0 2 3 and 0 3 4.
        for (int k = 1; k + 1 < n; ++k)
            triangles << corners[0] << corners[k] << corners[k + 1];
        return FaceOutcome::Done;
    }

    std::vector<TrelPolygonSweep::Point> plane(static_cast<size_t>(n));
    // The sweep gets one loop whose indices are places in this face, 0 to n - 1, not vertex
    // numbers of the mesh.
    std::vector<std::vector<uint32_t>> loop(1);
    loop[0].resize(size_t(n));
    for (int k = 0; k < n; ++k) {
        plane[size_t(k)] = {point[size_t(k)].u, point[size_t(k)].v};
        loop[0][size_t(k)] = uint32_t(k);
    }
    std::vector<uint32_t> cut;
    const TrelPolygonSweep::Result result
        = TrelPolygonSweep::triangulate(plane, loop, cut, [&] { return isCanceled(); });
    if (result == TrelPolygonSweep::Result::Canceled)
        return FaceOutcome::Canceled;
    const bool swept = result == TrelPolygonSweep::Result::Done;
    // Turns places in the face back into vertex numbers. A full cut of 6 corners has 12 entries,
    // that is 4 triangles; fewer means the sweep merged corners.
    const auto takeCut = [&] {
        for (const uint32_t k : cut)
            triangles << corners[k];
        return FaceOutcome::Done;
    };
    // A corner repeated in place makes one triangle fewer; ear clipping keeps every
    // corner where it can, and the sweep's cut, whole all the same, serves otherwise.
    if (swept && (cut.size() == size_t(3 * (n - 2)) || n > largestEarClippedFace))
        return takeCut();
    // Only a face the sweep could not cut gets here at this size, as a large one it did cut has
    // returned just above.
    if (n > largestEarClippedFace)
        return FaceOutcome::Unusable;
    // clipEars appends while it works, so it gets a list of its own; a cut given up half way then
    // leaves triangles as it was.
    QList<unsigned int> clipped;
    const FaceOutcome outcome = clipEars(point, corners, n, clipped, isCanceled);
    if (outcome == FaceOutcome::Done)
        triangles += clipped;
    else if (outcome == FaceOutcome::Unusable && swept)
        return takeCut();
    return outcome;
}

// Walks the ring of remaining corners. A corner is an ear when it turns left and no remaining
// reflex corner lies in the triangle it makes with its two neighbours; the ear is written out,
// unlinked, and the walk goes on. The points must run counter-clockwise. On Unusable or Canceled
// the list may hold part of a cut.
template<typename Cancel>
FaceOutcome clipEars(const std::vector<Point2> &point, const unsigned int *corners, int n,
                     QList<unsigned int> &triangles, Cancel isCanceled)
{
    // The remaining corners as a ring. Only a reflex corner can lie inside an ear.
    std::vector<int> next(static_cast<size_t>(n)), prev(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        next[size_t(k)] = (k + 1) % n;
        prev[size_t(k)] = (k + n - 1) % n;
    }
    std::vector<char> removed(size_t(n), 0);
    // Positive for a left turn: (0, 0), (1, 0), (1, 1) gives 1. It reads the ring as it is now, so
    // the value for a corner can change when a neighbour is clipped.
    const auto turn = [&](int k) {
        const Point2 &pp = point[size_t(prev[size_t(k)])], &cp = point[size_t(k)],
                     &tp = point[size_t(next[size_t(k)])];
        return float(pp.v - cp.v) * float(tp.u - cp.u) - float(pp.u - cp.u) * float(tp.v - cp.v);
    };
    // The reflex corners in a grid of about one per cell, so that an ear is
    // checked against the few corners near it.
    std::vector<int> reflex;
    double lowU = 0, lowV = 0, highU = 0, highV = 0;
    for (int k = 0; k < n; ++k) {
        // A corner on a straight line has turn 0 and is kept with the reflex ones, since it can
        // block an ear as well.
        if (turn(k) > 0.0f)
            continue;
        const Point2 &q = point[size_t(k)];
        if (reflex.empty()) {
            lowU = highU = q.u;
            lowV = highV = q.v;
        }
        lowU = std::min(lowU, q.u);
        highU = std::max(highU, q.u);
        lowV = std::min(lowV, q.v);
        highV = std::max(highV, q.v);
        reflex.push_back(k);
    }
    // Ten reflex corners give a grid of 3 by 3; with none there is a single empty cell.
    const int side = std::max(1, int(std::sqrt(double(reflex.size()))));
    // When the reflex corners share one coordinate the width would be 0, and cellOf would divide
    // by it.
    const double cellU = highU > lowU ? (highU - lowU) / side : 1.0;
    const double cellV = highV > lowV ? (highV - lowV) / side : 1.0;
    // Written so that a coordinate that is no finite number (refused once the file
    // is read) lands in a border cell instead of an undefined conversion.
    const auto cellOf = [&](double x, double low, double cell) {
        // Values outside the box go to the border cells: with 3 cells of width 2 from 0, x = 5
        // falls in cell 2 and x = -4 in cell 0. An ear larger than the box therefore still covers
        // the cells it overlaps.
        const double at = (x - low) / cell;
        return at >= double(side - 1) ? side - 1 : (at >= 1.0 ? int(at) : 0);
    };
    // Row by row, v choosing the row and u the column; the lookup below must use the same order.
    std::vector<std::vector<int>> grid(size_t(side) * size_t(side));
    for (const int k : reflex) {
        const Point2 &q = point[size_t(k)];
        grid[size_t(cellOf(q.v, lowV, cellV)) * size_t(side) + size_t(cellOf(q.u, lowU, cellU))]
            .push_back(k);
    }

    int remaining = n;
    int c = 0;
    int misses = 0; // candidates tried since the last ear
    bool found = true;
    // Work is bounded: a face that would need more is left as it stands after this.
    constexpr qint64 workBudget = qint64(1) << 26;
    qint64 work = 0;
    unsigned steps = 0;
    while (remaining >= 4) {
        // The cancel test is made once in 1024 candidates, as a candidate alone may cost very
        // little.
        if ((++steps & 1023u) == 0 && isCanceled())
            return FaceOutcome::Canceled;
        // Nothing changes between two misses, so once every remaining corner has been tried in
        // vain, a further round would find no ear either.
        if (misses > remaining || work > workBudget) {
            found = false;
            break;
        }
        const int p = prev[size_t(c)];
        const int t = next[size_t(c)];
        // A straight corner is not clipped, as its triangle would have no area; it waits until
        // clipping changes its neighbours.
        bool ear = turn(c) > 0.0f;
        if (ear && !reflex.empty()) {
            const Point2 &pp = point[size_t(p)], &cp = point[size_t(c)], &tp = point[size_t(t)];
            // The cells under the box around the ear hold every reflex corner that could lie
            // inside it.
            const int u0 = cellOf(std::min({pp.u, cp.u, tp.u}), lowU, cellU);
            const int u1 = cellOf(std::max({pp.u, cp.u, tp.u}), lowU, cellU);
            const int v0 = cellOf(std::min({pp.v, cp.v, tp.v}), lowV, cellV);
            const int v1 = cellOf(std::max({pp.v, cp.v, tp.v}), lowV, cellV);
            for (int cv = v0; ear && cv <= v1; ++cv) {
                for (int cu = u0; ear && cu <= u1; ++cu) {
                    for (const int q : grid[size_t(cv) * size_t(side) + size_t(cu)]) {
                        // Counted before the tests below, because skipped entries cost time too
                        // and clipped corners are never taken out of the grid.
                        ++work;
                        // Gone, or convex by now (clipping never makes a corner reflex).
                        if (removed[size_t(q)] || q == c || q == p || q == t || turn(q) > 0.0f)
                            continue;
                        const Point2 &qp = point[size_t(q)];
                        // A corner in the same place as one of the ear's own would count as lying
                        // on its edge and block it for good, as happens where an outline touches
                        // itself.
                        if (isNear(qp, cp) || isNear(qp, tp) || isNear(qp, pp))
                            continue;
                        if (isInsideTriangle(pp, cp, tp, qp)) {
                            ear = false;
                            break;
                        }
                    }
                }
            }
        }
        if (ear) {
            triangles << corners[p] << corners[c] << corners[t];
            // The corner is bridged in both directions. Its own links stay behind but are not
            // followed again, as the walk goes on from t and the grid search skips removed
            // corners.
            removed[size_t(c)] = 1;
            next[size_t(p)] = t;
            prev[size_t(t)] = p;
            --remaining;
            misses = 0;
            c = t;
        } else {
            ++misses;
            c = t;
        }
    }
    if (!found)
        return FaceOutcome::Unusable;
    // Three corners are left. Rising index is still their order round the ring, so the last
    // triangle has the same winding as the others.
    int last[3];
    int taken = 0;
    for (int k = 0; k < n && taken < 3; ++k) {
        if (!removed[size_t(k)])
            last[taken++] = k;
    }
    if (taken == 3)
        triangles << corners[last[0]] << corners[last[1]] << corners[last[2]];
    return FaceOutcome::Done;
}

} // namespace

TrelOBJImporter::TrelOBJImporter()
{
    retranslateText();
}

TrelOBJImporter::~TrelOBJImporter() = default;

// Decided by the ending of the path alone; whether the content fits shows only when it is read.
bool TrelOBJImporter::canRead(const QString &path) const
{
    return hasSuffix(path, QStringLiteral("obj"));
}

void TrelOBJImporter::retranslateText()
{
    m_dataErrorText = QStringLiteral("Data error");
}

// The cut used for loading, without a way to cancel it. When it returns false, nothing has been
// appended to triangles.
bool TrelOBJImporter::triangulateFace(const QList<QVector3D> &positions,
                                      const unsigned int *corners, int cornerCount,
                                      QList<unsigned int> &triangles)
{
    return triangulatePolygon(positions, corners, cornerCount, triangles, [] { return false; })
           == FaceOutcome::Done;
}

void TrelOBJImporter::internalReadFile(QIODevice &device, TrelImportedMesh &mesh)
{
    m_fileSize = device.size();
    // A new list for each read, because the last one was handed over to the mesh it was read for.
    m_vertices = QSharedPointer<QList<QVector3D>>::create();
    m_corners.clear();
    m_faceStarts.clear();
    m_faceLines.clear();
    m_largestIndex = 0;
    m_largestIndexLine = 0;
    m_size = {};
    beginProgress(progressUnits);

    // Swapping with an empty vector gives the memory back, which clear() would not. Resetting
    // m_vertices drops only the importer's hold; a mesh that has taken the list keeps it.
    const auto release = [this] {
        m_vertices.reset();
        std::vector<unsigned int>().swap(m_corners);
        std::vector<qsizetype>().swap(m_faceStarts);
        std::vector<qint64>().swap(m_faceLines);
    };
    try {
        loadOBJ(device);
        if (m_faceStarts.empty())
            fail(QStringLiteral("  ") + m_dataErrorText + QStringLiteral(": it holds no faces."));
        // Must come before the cutting, which looks positions up by these numbers. The number is
        // kept as written, counted from 1, so with 8 vertices 8 is still good and 9 is refused.
        if (m_largestIndex > quint64(m_vertices->size()))
            fail(
                QStringLiteral("  format is wrong at line %1: a face names vertex %2, but the file "
                               "has %3 vertices.")
                    .arg(m_largestIndexLine)
                    .arg(m_largestIndex)
                    .arg(m_vertices->size()));
        auto triangles = QSharedPointer<QList<unsigned int>>::create();
        trianglateMesh(*triangles);
        if (flipNormalsOutside(*triangles)) {
            // Exchanging two corners of a triangle reverses its winding and with it the side its
            // normal points to.
            for (qsizetype k = 0; k + 2 < triangles->size(); k += 3)
                std::swap((*triangles)[k + 1], (*triangles)[k + 2]);
            qCDebug(lcTrelModelio) << "mesh is negetive.........";
        } else {
            qCDebug(lcTrelModelio) << "mesh is positive........";
        }
        // Set only once everything has succeeded, so a read that throws leaves both lists of mesh
        // untouched.
        mesh.vertices = m_vertices;
        mesh.indices = triangles;
    } catch (...) {
        release();
        throw;
    }
    release();
}

void TrelOBJImporter::loadOBJ(QIODevice &device)
{
    LineReader lines(device);
    QByteArray continued; // a statement that goes on over several lines
    qint64 statementLine = 0;
    QByteArrayView line;
    // A device that gives no size leaves the scale at 0: the bar stands still while reading, and
    // nothing is divided by zero.
    const double scale = m_fileSize > 0 ? double(readingUnits) / double(m_fileSize) : 0.0;
    while (lines.next(line)) {
        reportProgress(qint64(scale * double(lines.position())));
        if (isCancelRequested()) {
            qInfo() << "Loading is cancaled.";
            throwCanceled();
        }
        // Cut off before the search for a backslash, so one inside a comment does not continue the
        // line.
        const qsizetype hash = line.indexOf('#');
        if (hash >= 0)
            line = line.first(hash);
        // A lone "\" as the last word continues the statement in the next line.
        qsizetype end = line.size();
        while (end > 0 && isBlank(line[end - 1]))
            --end;
        // The backslash must stand alone: "f 1 2 \" followed by "3 4" is read as one face of four
        // corners, while a backslash at the end of a word stays part of that word.
        const bool goesOn
            = end > 0 && line[end - 1] == '\\' && (end == 1 || isBlank(line[end - 2]));
        if (goesOn || !continued.isEmpty()) {
            // Empty only at the first piece, since each piece adds at least a blank. Errors in a
            // joined statement thus name the line it began on.
            if (continued.isEmpty())
                statementLine = lines.line();
            continued.append(line.first(goesOn ? end - 1 : line.size()));
            continued.append(' ');
            if (goesOn)
                continue;
            // The words are views into continued, so the statement has to be read before the text
            // is cleared.
            readStatement(continued, statementLine);
            continued.clear();
            continue;
        }
        readStatement(line, lines.line());
    }
    // The file ended on a line that was to go on; what was gathered is read as it stands.
    if (!continued.isEmpty())
        readStatement(continued, statementLine);
    // Tested after the loop, where a broken read ends up like the end of the text. Failing here
    // keeps a file read only in part from passing as a smaller model.
    if (lines.hasReadError())
        fail(QStringLiteral("  cannot be read at byte offset %1: %2")
                 .arg(lines.position())
                 .arg(device.errorString()));
}

// Keywords are compared whole and with case, so "vt", "vn" and "g" fall through and are skipped.
// m_words is used again for each statement to save allocations.
void TrelOBJImporter::readStatement(QByteArrayView statement, qint64 line)
{
    splitWords(statement, m_words);
    if (m_words.empty())
        return;
    const QByteArrayView keyword = m_words.front();
    if (keyword == "v")
        readVertex(m_words, line);
    else if (keyword == "f")
        readFace(m_words, line);
}

void TrelOBJImporter::readVertex(const std::vector<QByteArrayView> &words, qint64 line)
{
    // The keyword is one of the words, hence 4. Anything after the third coordinate is ignored.
    if (words.size() < 4)
        fail(QStringLiteral("  format is wrong at line %1: a vertex has %2 of its 3 coordinates.")
                 .arg(line)
                 .arg(words.size() - 1));
    m_vertices->append(
        QVector3D(parseCoordinate(words[1]), parseCoordinate(words[2]), parseCoordinate(words[3])));
    // Checked at every vertex, so an oversized file is refused while it is being read and not
    // after it has filled the memory.
    m_size.vertices = m_vertices->size();
    checkBudget();
}

void TrelOBJImporter::checkBudget()
{
    const QString over = TrelReadBudget::overBudget(m_size);
    if (!over.isEmpty())
        fail(over);
}

void TrelOBJImporter::readFace(const std::vector<QByteArrayView> &words, qint64 line)
{
    // Only the start is stored: a face ends where the next one starts, or at the end of m_corners
    // for the last. A face without corners simply has both at the same place.
    m_faceStarts.push_back(qsizetype(m_corners.size()));
    m_faceLines.push_back(line);
    const qint64 readSoFar = m_vertices->size();
    for (size_t k = 1; k < words.size(); ++k) {
        // Only the position of "v/vt/vn" is used; empty parts are dropped.
        QByteArrayView corner = words[k];
        // From "5/2/7" only "5" is taken.
        qsizetype start = 0;
        while (start < corner.size() && corner[start] == '/')
            ++start;
        qsizetype stop = start;
        while (stop < corner.size() && corner[stop] != '/')
            ++stop;
        const QByteArrayView digits = corner.sliced(start, stop - start);
        const char *begin = digits.data();
        const char *end = begin + digits.size();
        // std::from_chars accepts a minus sign but no plus sign.
        if (begin != end && *begin == '+')
            ++begin;
        qint64 value = 0;
        const auto [rest, error] = std::from_chars(begin, end, value);
        if (digits.isEmpty() || error != std::errc() || rest != end || value == 0)
            fail(QStringLiteral("  format is wrong at line %1: face corner %2 names no vertex.")
                     .arg(line)
                     .arg(TrelTextWords::quoted(corner)));
        qint64 index = 0;
        if (value > 0) {
            // Refused here because m_corners holds unsigned int, and a larger number would wrap
            // round to some other vertex.
            if (value > qint64(std::numeric_limits<unsigned int>::max()))
                fail(QStringLiteral("  format is wrong at line %1: face corner %2 is out of range.")
                         .arg(line)
                         .arg(TrelTextWords::quoted(corner)));
            // Checked once the file has been read, so that every vertex is known.
            if (quint64(value) > m_largestIndex) {
                // With the strict comparison the line kept is the first one that names the largest
                // number.
                m_largestIndex = quint64(value);
                m_largestIndexLine = line;
            }
            index = value - 1;
        } else {
            // Negative numbers count back from the vertices read before this face: with 10 read,
            // -1 is index 9, -10 is index 0 and -11 is refused. They cannot pass the end, so
            // m_largestIndex ignores them.
            index = readSoFar + value;
            if (index < 0)
                fail(QStringLiteral("  format is wrong at line %1: face corner %2 counts back past "
                                    "the first vertex (%3 vertices are read so far).")
                         .arg(line)
                         .arg(TrelTextWords::quoted(corner))
                         .arg(readSoFar));
        }
        m_corners.push_back(unsigned(index));
    }
    // A face of n corners becomes n - 2 triangles.
    m_size.triangles += std::max<qint64>(0, qint64(words.size()) - 3);
    // The number of triangles is known before any face is cut, so a file with too many stops here.
    checkBudget();
}

void TrelOBJImporter::trianglateMesh(QList<unsigned int> &triangles)
{
    const qsizetype faceCount = qsizetype(m_faceStarts.size());
    // Exact for a file of triangles; four-cornered faces need 6 entries for 4 corners, and the
    // list then grows.
    triangles.reserve(qsizetype(m_corners.size()));
    // faceCount is not 0 here, as internalReadFile has already refused a file without faces.
    const double scale = double(progressUnits - readingUnits) / double(faceCount);
    for (qsizetype i = 0; i < faceCount; ++i) {
        reportProgress(readingUnits + qint64(scale * double(i)));
        if (isCancelRequested())
            throwCanceled("task is canceled!");
        const qsizetype start = m_faceStarts[size_t(i)];
        const qsizetype stop
            = i + 1 < faceCount ? m_faceStarts[size_t(i + 1)] : qsizetype(m_corners.size());
        const qsizetype n = stop - start;
        // The cutters use int and add up to n to a place in the face, so half the range of int
        // keeps those sums from overflowing.
        if (n > std::numeric_limits<int>::max() / 2)
            fail(QStringLiteral("  format is wrong: face %1 has too many corners.").arg(i));
        const unsigned int *corners = m_corners.data() + start;
        // The cancel test goes along into the cutting, so one very large face can be stopped as
        // well.
        const FaceOutcome outcome = triangulatePolygon(*m_vertices, corners, int(n), triangles,
                                                       [this] { return isCancelRequested(); });
        if (outcome == FaceOutcome::Canceled)
            throwCanceled("task is canceled!");
        // A face left with a hole would load as a model with a hole, unseen.
        if (outcome == FaceOutcome::Unusable)
            fail(QStringLiteral("  format is wrong at line %1: the face of %2 corners crosses or "
                                "touches itself and cannot be cut into triangles.")
                     .arg(m_faceLines[size_t(i)])
                     .arg(n));
    }
    qCDebug(lcTrelModelio) << " triangleate end.....";
}

// Only answers whether the mesh is inside out; turning the triangles is left to the caller. The
// vertex farthest along a direction must have a normal leaning that way, and the opposite at the
// near end, so normals leaning inward speak for a flip.
bool TrelOBJImporter::flipNormalsOutside(const QList<unsigned int> &triangles) const
{
    const QList<QVector3D> &vertices = *m_vertices;
    if (vertices.isEmpty() || triangles.isEmpty())
        return false;
    // Vertex normals: the sum of the unit normals of the triangles around, normalised.
    std::vector<QVector3D> normals(size_t(vertices.size()));
    for (qsizetype k = 0; k + 2 < triangles.size(); k += 3) {
        const unsigned int a = triangles[k], b = triangles[k + 1], c = triangles[k + 2];
        const QVector3D n = trelTriangleNormal(vertices[a], vertices[b], vertices[c]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (QVector3D &n : normals) {
        const float squared = n.lengthSquared();
        // A sum near zero, as at a vertex no triangle uses, is left alone instead of being divided
        // by almost nothing. It cannot vote below.
        if (std::abs(squared) > 1e-12f && std::abs(squared - 1.0f) > 1e-12f)
            n /= std::sqrt(squared);
    }

    // The three axes and the four diagonals of a cube; with two ends each they can give 14 votes.
    static const QVector3D directions[7]
        = {QVector3D(1, 0, 0).normalized(),  QVector3D(0, 1, 0).normalized(),
           QVector3D(0, 0, 1).normalized(),  QVector3D(1, 1, 1).normalized(),
           QVector3D(-1, 1, 1).normalized(), QVector3D(-1, -1, 1).normalized(),
           QVector3D(1, -1, 1).normalized()};
    // A normal almost at right angles to the direction says little about inside or outside, so it
    // must lean more than 5 degrees the wrong way to count.
    constexpr float sin5Degrees = 0.0871557f;
    int votes = 0;
    for (const QVector3D &d : directions) {
        // Among vertices equally far out the first one is kept, and its normal alone decides for
        // that end.
        qsizetype lowest = 0, highest = 0;
        float low = QVector3D::dotProduct(vertices[0], d);
        float high = low;
        for (qsizetype k = 1; k < vertices.size(); ++k) {
            const float value = QVector3D::dotProduct(vertices[k], d);
            if (value < low) {
                low = value;
                lowest = k;
            }
            if (value > high) {
                high = value;
                highest = k;
            }
        }
        // A normal at an extreme that points back into the mesh.
        if (QVector3D::dotProduct(normals[size_t(lowest)], d) > sin5Degrees)
            ++votes;
        if (QVector3D::dotProduct(normals[size_t(highest)], d) < -sin5Degrees)
            ++votes;
    }
    qCDebug(lcTrelModelio) << "voteCount: " << votes;
    // The division is done in whole numbers and gives 3, so three votes are enough to report the
    // mesh as inside out.
    return votes >= 7 / 2;
}
