/*
 * Hollows the solid regions of a layer into shells, optionally with a lattice inside, or cuts
 * parallel slots through it. Both routes turn the millimetre polygons into integer Clipper paths,
 * run set operations on them and convert back to closed polygons. Hollowing first takes a union to
 * find each solid part with its holes, swaps the contours the union changed, then adds a reversed
 * inset of each part. The only object state read is layerZ, and none is written. Helpers that run
 * Clipper catch its exceptions and go on with an empty result.
 */
#include "slice/TrelClipperConvert.h"
#include "slice/TrelLayerFilter.h"

#include <QSet>
#include <QString>

#include <cmath>

namespace {

constexpr int kHollowScale = 100;

// The layer's polygons as Clipper paths, without their closing repeats. A polygon
// that cannot be converted (non-finite, beyond range) becomes an empty path, so the
// indices still match the layer's.
TrelClipperPaths layerToPaths(const QList<QPolygonF> &layer)
{
    TrelClipperPaths paths;
    paths.reserve(size_t(layer.size()));
    for (const QPolygonF &polygon : layer) {
        ClipperLib::Path path;
        if (polygon.size() < 2 || !trelLayerPolygonToClipper(polygon, true, path))
            path.clear();
        paths.push_back(std::move(path));
    }
    return paths;
}

// Clipper throws on coordinates outside its range; such a layer gives no result.
bool clipperDifference(const TrelClipperPaths &subject, const TrelClipperPaths &clip,
                       ClipperLib::PolyFillType fill, TrelClipperPaths &result)
{
    result.clear();
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(subject, ClipperLib::ptSubject, true);
        clipper.AddPaths(clip, ClipperLib::ptClip, true);
        if (clipper.Execute(ClipperLib::ctDifference, result, fill, fill))
            return true;
    } catch (const std::exception &) {
    }
    // Execute may have left partial output, so a false return comes with an empty result that
    // callers can use without checking.
    result.clear();
    return false;
}

double pointLength(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

} // namespace

// Distance to the segment from s to e, not to the endless line. The signs of two dot products tell
// whether p lies before s, past e or beside the segment. For s (0,0) and e (10,0), p (13,4) is
// past e and gives 5, while p (4,3) gives 30 / 10 = 3.
double TrelLayerFilter::distBetweenPoint2Line(const ClipperLib::IntPoint &p,
                                              const ClipperLib::IntPoint &s,
                                              const ClipperLib::IntPoint &e)
{
    const ClipperLib::cInt sx = p.X - s.X, sy = p.Y - s.Y;
    // A zero-length segment would divide by zero below. comparePaths passes one when b has a
    // single point, since its edge leads back to itself.
    if (s == e)
        return pointLength(double(sx), double(sy));
    const ClipperLib::cInt dx = e.X - s.X, dy = e.Y - s.Y;
    if (dx * sx + dy * sy < 0)
        return pointLength(double(sx), double(sy));
    const ClipperLib::cInt ex = p.X - e.X, ey = p.Y - e.Y;
    if (dx * ex + dy * ey > 0)
        return pointLength(double(ex), double(ey));
    const ClipperLib::cInt cross = sy * dx - sx * dy;
    return std::abs(double(cross)) / pointLength(double(dx), double(dy));
}

// Only the vertices of a are tested, against the edges of b, so swapping the arguments can change
// the answer.
int TrelLayerFilter::comparePaths(const TrelClipperPath &a, const TrelClipperPath &b)
{
    constexpr double onOutline = 1e-5;
    size_t off = 0;
    for (const ClipperLib::IntPoint &p : a) {
        double nearest = 999.0;
        // The modulo adds the edge from the last point back to the first, and the search stops at
        // the first edge close enough. An empty b leaves the start value, so the point counts as
        // off.
        for (size_t k = 0; k < b.size() && !(nearest < onOutline); ++k)
            nearest = std::min(nearest, distBetweenPoint2Line(p, b[k], b[(k + 1) % b.size()]));
        if (nearest > onOutline)
            ++off;
    }
    // An empty a also ends here, because 0 equals 0. A layer polygon that could not be converted
    // therefore never counts as surviving in hollowPolygonList.
    if (off == a.size())
        return -1;
    return off == 0 ? 0 : 1;
}

TrelClipperPaths TrelLayerFilter::Convert2Paths(const QPainterPath &path, int scale)
{
    TrelClipperPaths paths;
    for (const QPolygonF &polygon : path.toSubpathPolygons()) {
        ClipperLib::Path converted;
        converted.reserve(size_t(polygon.size()));
        for (const QPointF &p : polygon) {
            // Truncation goes towards zero: at scale 100, 1.239 becomes 123 and -1.239 becomes
            // -123. The negated test below also rejects NaN, which fails every comparison.
            const double x = std::trunc(p.x() * scale), y = std::trunc(p.y() * scale);
            // A point beyond Clipper's range has no place in a lattice; leave it out.
            if (!(std::abs(x) < 1e15 && std::abs(y) < 1e15))
                continue;
            converted.emplace_back(ClipperLib::cInt(x), ClipperLib::cInt(y));
        }
        paths.push_back(std::move(converted));
    }
    return paths;
}

QList<QPolygonF> TrelLayerFilter::ConvertPaths2VVPts(const TrelClipperPaths &paths, int scale)
{
    QList<QPolygonF> polygons;
    polygons.reserve(qsizetype(paths.size()));
    for (const ClipperLib::Path &path : paths) {
        QPolygonF polygon;
        polygon.reserve(qsizetype(path.size()) + 1);
        for (const ClipperLib::IntPoint &p : path)
            polygon << QPointF(double(p.X) / scale, double(p.Y) / scale);
        // Clipper paths leave out the closing point, so a square of 4 points comes back with 5. An
        // empty path stays an empty polygon, which keeps one output per input.
        if (!polygon.isEmpty() && polygon.first() != polygon.last())
            polygon << polygon.first();
        polygons << polygon;
    }
    return polygons;
}

TrelClipperPaths TrelLayerFilter::corrosion(const TrelClipperPaths &paths, float delta)
{
    TrelClipperPaths result;
    try {
        ClipperLib::ClipperOffset offset(2.0, 0.25);
        offset.AddPaths(paths, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        offset.Execute(result, double(delta));
    } catch (const std::exception &) {
        result.clear();
    }
    // Clipper returns outer boundaries counter-clockwise. Turned round, an inset becomes a
    // clockwise hole in the solid it came from, and the insets around that solid's own holes
    // become counter-clockwise.
    for (ClipperLib::Path &path : result)
        std::reverse(path.begin(), path.end());
    return result;
}

TrelClipperPaths TrelLayerFilter::Fillshape(const TrelClipperPaths &cells,
                                            const TrelClipperPaths &region)
{
    TrelClipperPaths result;
    clipperDifference(region, cells, ClipperLib::pftEvenOdd, result);
    result.insert(result.end(), region.begin(), region.end());
    return result;
}

// With unionAll, overlapping contours of the same direction merge, and a hole stays open only if
// it runs against its outer boundary. Without it, direction is ignored and doubly covered areas
// become holes.
std::vector<PolygonsPart> TrelLayerFilter::splitIntoParts(const TrelClipperPaths &paths,
                                                          bool unionAll) const
{
    std::vector<PolygonsPart> parts;
    ClipperLib::PolyTree tree;
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(paths, ClipperLib::ptSubject, true);
        const ClipperLib::PolyFillType fill
            = unionAll ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd;
        if (!clipper.Execute(ClipperLib::ctUnion, tree, fill, fill))
            return parts;
    } catch (const std::exception &) {
        return parts;
    }
    splitIntoPartsProcessPolyTreenode(&tree, parts);
    return parts;
}

// Expects a node whose children are outer boundaries: the tree root or a hole. An island inside a
// hole becomes a part of its own, stored before the part around it because the recursion runs
// first.
void TrelLayerFilter::splitIntoPartsProcessPolyTreenode(ClipperLib::PolyNode *node,
                                                        std::vector<PolygonsPart> &parts) const
{
    for (ClipperLib::PolyNode *outer : node->Childs) {
        PolygonsPart part{outer->Contour};
        for (ClipperLib::PolyNode *hole : outer->Childs) {
            part.push_back(hole->Contour);
            splitIntoPartsProcessPolyTreenode(hole, parts);
        }
        parts.push_back(std::move(part));
    }
}

QList<QPolygonF> TrelLayerFilter::hollowPolygonList(const QList<QPolygonF> &layer, int wall,
                                                    int pattern, int /*unused*/,
                                                    QPainterPath cells) const
{
    QList<QPolygonF> result = layer;
    const TrelClipperPaths paths = layerToPaths(layer);
    const std::vector<PolygonsPart> parts = splitIntoParts(paths, true);

    size_t partPaths = 0;
    for (const PolygonsPart &part : parts)
        partPaths += part.size();
    // Equal counts are taken to mean that the union changed nothing. Two overlapping squares give
    // 2 paths but 1 part path, so both are replaced by the merged outline.
    if (partPaths != paths.size()) {
        // The union merged or dropped contours: keep those it left as they were and
        // add the merged ones in place of the others.
        QSet<QString> merged;
        // The keys name part and path, such as "0:1". Being a set, it adds a merged outline once
        // even when several old contours touch it.
        QList<qsizetype> gone;
        for (size_t i = 0; i < paths.size(); ++i) {
            bool survives = false;
            for (size_t u = 0; u < parts.size(); ++u)
                for (size_t q = 0; q < parts[u].size(); ++q) {
                    const int compared = comparePaths(paths[i], parts[u][q]);
                    if (compared == 0)
                        survives = true;
                    else if (compared == 1)
                        merged.insert(QString::number(u) + QLatin1Char(':') + QString::number(q));
                }
            if (!survives)
                gone.append(qsizetype(i));
        }
        // Removing from the highest index down keeps the remaining indices valid.
        for (auto it = gone.crbegin(); it != gone.crend(); ++it)
            result.removeAt(*it);
        for (const QString &key : std::as_const(merged)) {
            const QStringList uq = key.split(QLatin1Char(':'));
            result += ConvertPaths2VVPts({parts[uq[0].toULongLong()][uq[1].toULongLong()]},
                                         kHollowScale);
        }
    }

    TrelClipperPaths shiftedCells;
    if (pattern != 0) {
        const float r = (21.0f / float(pattern)) * 0.41f;
        // The shift circles once per 10 units of layerZ. With pattern 21 the radius is 0.65 * 0.41
        // = 0.2665, and layerZ 2.5 gives 90 degrees, so the cells move by that much along y only.
        const double theta = std::fmod(layerZ * 10.0, 100.0) * 3.6 * M_PI / 180.0;
        const float dx = float(0.65 * double(r) * std::cos(theta));
        const float dy = float(0.65 * double(r) * std::sin(theta));
        cells.translate(double(dx), double(dy));
        shiftedCells = Convert2Paths(cells, kHollowScale);
    }

    for (const PolygonsPart &part : parts) {
        if (part.empty())
            continue;
        TrelClipperPaths solid;
        if (part.size() == 1)
            solid = part;
        else
            clipperDifference({part.front()}, TrelClipperPaths(part.begin() + 1, part.end()),
                              ClipperLib::pftNonZero, solid);
        // A wall of 2 insets by 200 units, so a 10 mm square gets a 6 mm inner contour. A region
        // thinner than two walls has no inset left and stays solid.
        const TrelClipperPaths inner = corrosion(solid, -float(kHollowScale) * float(wall));
        // By winding, the shell's inside is 1 - 1 = 0, and the counter-clockwise lattice pieces
        // bring it back to 1 between the cells.
        result += ConvertPaths2VVPts(pattern == 0 ? inner : Fillshape(shiftedCells, inner),
                                     kHollowScale);
    }
    return result;
}

QList<QPolygonF> TrelLayerFilter::createHoleInPolygonList(const QList<QPolygonF> &layer,
                                                          QRectF area, float width, float step)
{
    const TrelClipperPaths subject = layerToPaths(layer);
    TrelClipperPaths slotPaths;
    const double end = area.x() + area.width() - double(step);
    const double bottom = area.y() + area.height();
    const double top = area.y();
    const auto unit = [](double v) { return ClipperLib::cInt(std::trunc(v * kHollowScale)); };
    // A step that does not advance the centre would never end.
    if (std::isfinite(end) && std::isfinite(bottom) && step > 0.0f && std::isfinite(step)
        && std::isfinite(width) && std::abs(end) < 1e12 && std::abs(bottom) < 1e12
        && std::abs(top) < 1e12) {
        // For area.x 0, width 10 and step 2, end is 8 and the centres are 2, 4 and 6. Slots 1 wide
        // then span 1.5 to 2.5 and so on. The even-odd difference relies on slots that do not
        // overlap, so width should not exceed step.
        for (float x = float(area.x() + double(step)); double(x) < end; x += step) {
            const double left = double(x) - double(width) / 2.0;
            const double right = double(x) + double(width) / 2.0;
            slotPaths.push_back({{unit(left), unit(bottom)},
                                 {unit(right), unit(bottom)},
                                 {unit(right), unit(top)},
                                 {unit(left), unit(top)}});
            // At large x a small step is lost in float rounding, as in 16777216 + 1, and the loop
            // would never advance.
            if (float(x + step) == x)
                break;
        }
    }
    TrelClipperPaths cut;
    // With no slots, as when the limits above reject the input, the layer still passes through
    // Clipper and comes back uncut.
    clipperDifference(subject, slotPaths, ClipperLib::pftEvenOdd, cut);
    return ConvertPaths2VVPts(cut, kHollowScale);
}
