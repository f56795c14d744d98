#include "slice/TrelLayerFilter.h"

#include "slice/TrelClipperConvert.h"
#include "slice/TrelPolygonArea.h"

#include <QHash>
#include <QRectF>
#include <QVector2D>

#include <algorithm>
#include <cmath>
#include <set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Clipper works on 0.01 mm.
constexpr double kClipperScale = 100.0;
// Beyond this (in 0.01 mm) a contour is nowhere near a tray; it is left to the
// tray clip instead of being handed to Clipper, whose integer range it could leave.
constexpr double kMaxClipperCoordinate = 1e15;
// No compensation distance is larger than a tray.
constexpr float kMaxCompensationMm = 1000.0f;
constexpr double kClosedTolerance = 1e-5;

double l1Distance(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}

bool isClosedContour(const QPolygonF &contour)
{
    return contour.size() >= 3 && l1Distance(contour.first(), contour.last()) < kClosedTolerance;
}

bool isFinite(const QPolygonF &contour)
{
    for (const QPointF &p : contour)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    return true;
}

// Shoelace sum with wrap-around; products in double, running sum in single precision.
float shoelaceSum(const QPolygonF &contour)
{
    const qsizetype n = contour.size();
    float sum = 0.0f;
    // The wrap without a remainder per point, which cost more than the sum.
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &a = contour.at(i);
        const QPointF &b = contour.at(i + 1 < n ? i + 1 : 0);
        sum = float(double(sum) + (a.x() * b.y() - a.y() * b.x()));
    }
    return sum;
}

// Qt's fuzzy comparison of two floats: relative, so an exact 0 equals only 0.
bool fuzzyEqual(double a, double b)
{
    const float fa = float(a);
    const float fb = float(b);
    return std::abs(fa - fb) * 100000.f <= std::min(std::abs(fa), std::abs(fb));
}

QVector2D normalised(const QVector2D &v)
{
    const double lengthSquared = double(v.x()) * v.x() + double(v.y()) * v.y();
    if (std::abs(lengthSquared - 1.0) < 1e-12)
        return v;
    if (std::abs(lengthSquared) < 1e-12)
        return QVector2D();
    const double length = std::sqrt(lengthSquared);
    return QVector2D(float(v.x() / length), float(v.y() / length));
}

float turnAt(const QPointF &a, const QPointF &b, const QPointF &c)
{
    const QPointF d1 = b - a;
    const QPointF d2 = c - b;
    const float x1 = float(d1.x()), y1 = float(d1.y());
    const float x2 = float(d2.x()), y2 = float(d2.y());
    return x1 * y2 - y1 * x2;
}

QPainterPath pathOf(const QList<QPolygonF> &contours)
{
    QPainterPath path;
    // Non-zero, as the layer images are filled: overlapping contours of one layer
    // unite instead of cancelling.
    path.setFillRule(Qt::WindingFill);
    for (const QPolygonF &contour : contours)
        path.addPolygon(contour);
    return path;
}

QList<QPolygonF> clipToRect(const QList<QPolygonF> &contours, const QRectF &rect)
{
    const QPainterPath path = pathOf(contours);
    if (rect.contains(path.boundingRect()))
        return contours;
    QPainterPath window;
    window.addRect(rect);
    return path.intersected(window).toSubpathPolygons();
}

struct Link
{
    int predecessor;
    int successor;
};

// Below this many points the offset costs little, and a contour is offset as it is.
constexpr size_t kSimplifiedFrom = 100;

// A long contour whose points lie closer together than the pixels (in Clipper units)
// carries detail that no image shows: it loses the points that lie within a quarter pixel
// of the outline through the others (Douglas-Peucker, anchored at the first point and the
// one farthest from it). The offset's union, whose cost grows faster than the points, is
// then about ten times cheaper on a full-resolution scan. Coarser and shorter contours are
// left as they are.
void simplifyDenseClosedPath(ClipperLib::Path &path, double pixel)
{
    const size_t n = path.size();
    if (n < kSimplifiedFrom || !(pixel > 0.0))
        return;
    double perimeter = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint &a = path[i];
        const ClipperLib::IntPoint &b = path[i + 1 < n ? i + 1 : 0];
        const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
        perimeter += std::sqrt(dx * dx + dy * dy);
    }
    if (perimeter >= pixel * double(n))
        return;

    // The points in double, the first again at the end. Clipper's coordinates stay below
    // 2^53 here, so their differences come out as they do in integers.
    std::vector<double> xs(n + 1), ys(n + 1), distances(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) {
        xs[i] = double(path[i].X);
        ys[i] = double(path[i].Y);
    }
    xs[n] = xs[0];
    ys[n] = ys[0];
    // The squared distances of the points in (first, last) from the segment between the
    // two, into distances.
    const auto measure = [&](size_t first, size_t last) {
        const double ax = xs[first], ay = ys[first];
        const double dx = xs[last] - ax, dy = ys[last] - ay;
        const double length = dx * dx + dy * dy;
        const double *x = xs.data(), *y = ys.data();
        double *d = distances.data();
        if (length > 0.0) {
            size_t i = first + 1;
#if defined(__SSE2__)
            // Two points at a time, each lane rounded as the single point below is.
            const __m128d vax = _mm_set1_pd(ax), vay = _mm_set1_pd(ay);
            const __m128d vdx = _mm_set1_pd(dx), vdy = _mm_set1_pd(dy);
            const __m128d vlength = _mm_set1_pd(length);
            const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
            for (; i + 2 <= last; i += 2) {
                __m128d px = _mm_sub_pd(_mm_loadu_pd(x + i), vax);
                __m128d py = _mm_sub_pd(_mm_loadu_pd(y + i), vay);
                __m128d t
                    = _mm_div_pd(_mm_add_pd(_mm_mul_pd(px, vdx), _mm_mul_pd(py, vdy)), vlength);
                // max(0, t) is t < 0 ? 0 : t, min(1, t) is 1 < t ? 1 : t.
                t = _mm_min_pd(one, _mm_max_pd(zero, t));
                px = _mm_sub_pd(px, _mm_mul_pd(t, vdx));
                py = _mm_sub_pd(py, _mm_mul_pd(t, vdy));
                _mm_storeu_pd(d + i, _mm_add_pd(_mm_mul_pd(px, px), _mm_mul_pd(py, py)));
            }
#endif
            for (; i < last; ++i) {
                double px = x[i] - ax, py = y[i] - ay;
                double t = (px * dx + py * dy) / length;
                t = t < 0.0 ? 0.0 : t;
                t = 1.0 < t ? 1.0 : t;
                px -= t * dx;
                py -= t * dy;
                d[i] = px * px + py * py;
            }
        } else {
            for (size_t i = first + 1; i < last; ++i) {
                const double px = x[i] - ax, py = y[i] - ay;
                d[i] = px * px + py * py;
            }
        }
    };
    // The first of the points in (first, last) farthest from their segment, when farther
    // than `above`; otherwise first.
    const auto farthestOf = [&](size_t first, size_t last, double above) {
        measure(first, last);
        size_t worst = first;
        double worstDistance = above;
        for (size_t i = first + 1; i < last; ++i) {
            if (distances[i] > worstDistance) {
                worstDistance = distances[i];
                worst = i;
            }
        }
        return worst;
    };

    // The point farthest from the first: path[n - 1] and no further, as the segment from
    // the first to itself.
    measure(0, n);
    size_t far = 0;
    double farthest = -1.0;
    for (size_t i = 1; i < n; ++i) {
        if (distances[i] > farthest) {
            farthest = distances[i];
            far = i;
        }
    }
    const double limit = 0.0625 * pixel * pixel;
    std::vector<uint8_t> keep(n + 1, 0);
    keep[0] = keep[far] = keep[n] = 1;
    std::vector<std::pair<size_t, size_t>> spans{{0, far}, {far, n}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        const size_t worst = farthestOf(first, last, limit);
        if (worst == first)
            continue;
        keep[worst] = 1;
        spans.emplace_back(first, worst);
        spans.emplace_back(worst, last);
    }
    if (std::count(keep.begin(), keep.begin() + std::ptrdiff_t(n), uint8_t(1)) < 3)
        return;
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
        if (keep[i])
            path[kept++] = path[i];
    path.resize(kept);
}

} // namespace

bool trelLayerPolygonToClipper(const QPolygonF &polygon, bool dropLast, ClipperLib::Path &path)
{
    const qsizetype count = dropLast ? polygon.size() - 1 : polygon.size();
    path.clear();
    path.reserve(size_t(std::max<qsizetype>(count, 0)));
    for (qsizetype i = 0; i < count; ++i) {
        const double x = std::floor(polygon[i].x() * kClipperScale);
        const double y = std::floor(polygon[i].y() * kClipperScale);
        if (!(std::abs(x) < kMaxClipperCoordinate && std::abs(y) < kMaxClipperCoordinate))
            return false;
        path.emplace_back(ClipperLib::cInt(x), ClipperLib::cInt(y));
    }
    return true;
}

QList<QPolygonF> TrelLayerFilter::filterLayer(const QList<QPolygonF> &contours,
                                              bool joinOpenContours, double, int, int, int,
                                              QPainterPath, int layerIndex)
{
    joinTolerance = 1e-5f;
    QList<QPolygonF> result;
    if (!joinOpenContours) {
        result = filterPolygonList(contours, layerIndex);
    } else {
        QList<QPolygonF> open;
        for (const QPolygonF &contour : contours) {
            if (contour.isEmpty())
                continue;
            if (isClosedContour(contour))
                result.append(contour);
            else
                open.append(contour);
        }
        this->joinOpenContours(open, result);
        result = filterPolygonList(result, layerIndex);
    }
    result = scissorToTray(result);
    computePolygonArea(result);
    return result;
}

// Links end points that meet within a tolerance that grows from 1e-5 to 4.05 mm;
// ambiguous links are dropped, so pieces join only where their continuation is unique.
void TrelLayerFilter::joinOpenContours(QList<QPolygonF> open, QList<QPolygonF> &result)
{
    while (!open.isEmpty()) {
        if (joinTolerance > 5.0f || open.size() == 1) {
            result.append(open);
            return;
        }
        const double tolerance = joinTolerance;
        const int count = int(open.size());
        QList<Link> links;
        QHash<int, int> predecessorCount;
        QHash<int, int> successorCount;
        for (int i = 0; i + 1 < count; ++i) {
            bool predecessorFound = false;
            bool successorFound = false;
            for (int j = i + 1; j < count; ++j) {
                if (!predecessorFound
                    && l1Distance(open.at(j).last(), open.at(i).first()) < tolerance) {
                    predecessorFound = true;
                    links.append({j, i});
                    ++predecessorCount[j];
                    ++successorCount[i];
                }
                if (!successorFound
                    && l1Distance(open.at(i).last(), open.at(j).first()) < tolerance) {
                    successorFound = true;
                    links.append({i, j});
                    ++predecessorCount[i];
                    ++successorCount[j];
                }
            }
        }
        for (qsizetype k = links.size() - 1; k >= 0; --k) {
            if (predecessorCount.value(links.at(k).predecessor) > 1
                || successorCount.value(links.at(k).successor) > 1)
                links.removeAt(k);
        }

        QList<bool> linked(count, false);
        for (const Link &link : std::as_const(links))
            linked[link.predecessor] = linked[link.successor] = true;

        // Every remaining contour has at most one predecessor and one successor,
        // so the chains are simple paths or cycles.
        QList<QList<int>> chains;
        QList<int> chain;
        int head = -1;
        int tail = -1;
        const auto takeLink = [&](qsizetype k) {
            links.removeAt(k);
            if (links.isEmpty()) {
                chains.append(chain);
                chain.clear();
            }
        };
        while (!links.isEmpty()) {
            bool grown = false;
            for (qsizetype k = 0; k < links.size(); ++k) {
                if (links.at(k).predecessor == tail) {
                    tail = links.at(k).successor;
                    chain.append(tail);
                    takeLink(k);
                    grown = true;
                    break;
                }
            }
            if (!links.isEmpty()) {
                for (qsizetype k = 0; k < links.size(); ++k) {
                    if (links.at(k).successor == head) {
                        head = links.at(k).predecessor;
                        chain.prepend(head);
                        takeLink(k);
                        grown = true;
                        break;
                    }
                }
            }
            if (!grown && !links.isEmpty()) {
                if (!chain.isEmpty())
                    chains.append(chain);
                head = links.first().predecessor;
                tail = links.first().successor;
                chain = {head, tail};
                takeLink(0);
            }
        }

        QList<QPolygonF> next;
        for (const QList<int> &members : std::as_const(chains)) {
            QPolygonF joined;
            const bool cycle = members.first() == members.last();
            const qsizetype used = cycle ? members.size() - 1 : members.size();
            for (qsizetype k = 0; k < used; ++k)
                joined += open.at(members.at(k));
            if (cycle)
                result.append(joined);
            else if (joined.size() >= 3 && isClosedContour(joined))
                result.append(joined);
            else
                next.append(joined);
        }
        if (chains.isEmpty()) {
            next = open;
        } else {
            for (int i = 0; i < count; ++i)
                if (!linked.at(i))
                    next.append(open.at(i));
        }
        open = next;
        if (!open.isEmpty()) {
            if (joinTolerance < 0.03f)
                joinTolerance *= 10.0f;
            else if (joinTolerance < 1.0f)
                joinTolerance *= 3.0f;
            else
                joinTolerance *= 1.5f;
        }
    }
}

QList<QPolygonF> TrelLayerFilter::filterPolygonList(const QList<QPolygonF> &contours,
                                                    int layerIndex)
{
    QList<QPolygonF> result;
    for (const QPolygonF &contour : contours) {
        if (contour.size() < 3 || !isFinite(contour))
            continue;
        if (!(std::abs(shoelaceSum(contour) * 0.5f) > 1e-5f))
            continue;
        result.append(filterLayerPolygon(contour, layerIndex));
    }
    return result;
}

QList<QPolygonF> TrelLayerFilter::filterLayerPolygon(const QPolygonF &contour, int layerIndex)
{
    const QPolygonF cleaned = scaleTransform.map(filterRedundancePoint(filterSamePoint(contour)));
    if (supportPass)
        return {cleaned};

    const auto isSet = [](float value) { return std::abs(value) > 1e-5f; };
    const bool normalSet = isSet(shrinkIn) || isSet(shrinkOut);
    const bool bottomSet = isSet(shrinkInBottom) || isSet(shrinkOutBottom);
    const bool early = layerIndex <= bottomLayers + transitionLayers;
    bool compensate = false;
    if (!normalSet)
        compensate = bottomSet && early;
    else if (bottomSet)
        compensate = true;
    else
        compensate = !early || transitionLayers > 0;
    if (!compensate)
        return {cleaned};
    return corrosionLayerPolygon(cleaned, layerIndex);
}

QList<QPolygonF> TrelLayerFilter::scissorToTray(const QList<QPolygonF> &contours) const
{
    const float width = float(pixelSize * screenWidth * 0.001);
    const float height = float(pixelSize * screenHeight * 0.001);
    return clipToRect(contours, QRectF(-width * 0.5, -height * 0.5, width, height));
}

void TrelLayerFilter::computePolygonArea(const QList<QPolygonF> &contours)
{
    totalArea += ComputePolygonArea(pathOf(contours));
}

bool TrelLayerFilter::checkPolygonPolygon(const QPolygonF &contour)
{
    return contour.size() >= 3 && std::abs(shoelaceSum(contour) * 0.5f) > 1e-5f;
}

QPolygonF TrelLayerFilter::filterSamePoint(const QPolygonF &contour)
{
    QPolygonF result;
    if (contour.isEmpty())
        return result;
    result.reserve(contour.size());
    result.append(contour.first());
    for (qsizetype i = 1; i < contour.size(); ++i) {
        const QPointF &p = contour.at(i);
        const QPointF &kept = result.last();
        if (!(fuzzyEqual(p.x(), kept.x()) && fuzzyEqual(p.y(), kept.y())))
            result.append(p);
    }
    return result;
}

QPolygonF TrelLayerFilter::filterRedundancePoint(const QPolygonF &contour)
{
    const qsizetype n = contour.size();
    if (n < 3)
        return contour;
    QPolygonF result;
    result.reserve(n);
    result.append(contour.first());
    const auto direction = [&](qsizetype from) {
        const QPointF &p = contour.at(from);
        const QPointF &q = contour.at(from + 1);
        return normalised(QVector2D(float(q.x() - p.x()), float(q.y() - p.y())));
    };
    // The direction out of one point is the one into the next: each is normalised once.
    QVector2D a = direction(0);
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const QVector2D b = direction(i);
        if (std::abs(a.x() * b.y() - a.y() * b.x()) >= 1e-5f)
            result.append(contour.at(i));
        a = b;
    }
    result.append(contour.last());
    return result;
}

void Judge_Direction(const QList<QPointF> &points, double &direction)
{
    const qsizetype n = points.size();
    qsizetype minX = 0, maxX = 0, minY = 0, maxY = 0;
    // The extremes' values kept beside their indices, not read again for every point.
    double lowX = n > 0 ? points.at(0).x() : 0.0, highX = lowX;
    double lowY = n > 0 ? points.at(0).y() : 0.0, highY = lowY;
    for (qsizetype i = 1; i < n; ++i) {
        const QPointF &p = points.at(i);
        if (p.x() < lowX) {
            minX = i;
            lowX = p.x();
        } else if (p.x() > highX) {
            maxX = i;
            highX = p.x();
        }
        if (p.y() < lowY) {
            minY = i;
            lowY = p.y();
        } else if (p.y() > highY) {
            maxY = i;
            highY = p.y();
        }
    }
    const std::set<qsizetype> extremes{minX, maxX, minY, maxY};
    if (extremes.size() == 1) {
        direction = 1.0;
        return;
    }
    auto it = extremes.cbegin();
    float turn = 0.0f;
    if (extremes.size() == 2) {
        const qsizetype d = *it;
        const QPointF &previous = d == 0 ? points.at(n - 2) : points.at(d - 1);
        turn = turnAt(previous, points.at(d), points.at(d + 1));
    } else {
        const qsizetype i1 = *it++;
        const qsizetype i2 = *it++;
        const qsizetype i3 = *it;
        turn = turnAt(points.at(i1), points.at(i2), points.at(i3));
    }
    direction = turn > 0.0f ? 1.0 : -1.0;
}

QList<QPolygonF> TrelLayerFilter::corrosionLayerPolygon(const QPolygonF &contour,
                                                        int layerIndex) const
{
    const int c = layerIndex;
    const int b = bottomLayers;
    const int t = transitionLayers;
    // Bottom value on the bottom layers, equal steps over the transition layers,
    // then the normal value.
    const auto distanceFor = [&](float bottom, float normal) {
        if (c < b)
            return bottom;
        if (c < b + t)
            return bottom - float(c - b + 1) * ((bottom - normal) / float(t + 1));
        return normal;
    };
    double direction = 1.0;
    Judge_Direction(contour, direction);
    const double pixelMm = pixelSize * 0.001;
    if (direction < 0.0)
        return corrosion(contour, distanceFor(shrinkInBottom, shrinkIn), true, pixelMm);
    return corrosion(contour, -distanceFor(shrinkOutBottom, shrinkOut), false, pixelMm);
}

QList<QPolygonF> TrelLayerFilter::corrosion(QPolygonF contour, float delta, bool reverse,
                                            double pixelMm)
{
    if (contour.size() <= 2)
        return {contour};
    if (!std::isfinite(delta))
        delta = 0.0f;
    delta = std::clamp(delta, -kMaxCompensationMm, kMaxCompensationMm);

    ClipperLib::Path path;
    if (!trelLayerPolygonToClipper(contour, false, path))
        return {contour};
    simplifyDenseClosedPath(path, pixelMm * kClipperScale);

    ClipperLib::Paths offset;
    try {
        ClipperLib::ClipperOffset clipperOffset(2.0, 0.25);
        clipperOffset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        clipperOffset.Execute(offset, double(delta * float(kClipperScale)));
    } catch (const std::exception &) {
        // Clipper refuses coordinates outside its range; leave the contour to the tray clip.
        return {contour};
    }

    QList<QPolygonF> result;
    result.reserve(qsizetype(offset.size()));
    for (const ClipperLib::Path &p : offset) {
        QPolygonF polygon;
        polygon.reserve(qsizetype(p.size()) + 1);
        for (const ClipperLib::IntPoint &q : p) {
            const QPointF point(double(q.X) / kClipperScale, double(q.Y) / kClipperScale);
            if (reverse)
                polygon.prepend(point);
            else
                polygon.append(point);
        }
        if (!polygon.isEmpty() && polygon.first() != polygon.last())
            polygon.append(polygon.first());
        result.append(polygon);
    }
    return result;
}

QList<QPolygonF> TrelLayerFilter::transformToScreen(const QList<QPolygonF> &layer) const
{
    // Without a pixel pitch there is no screen to map onto.
    if (pixelSize <= 0)
        return {};
    const double scale = 1000.0 / pixelSize;
    const double tx = double(float(pixelSize * screenWidth * 0.001)) * 0.5;
    const double ty = double(float(pixelSize * screenHeight * 0.001)) * 0.5;
    QTransform transform;
    transform.scale(scale, scale);
    transform.translate(tx, ty);
    QList<QPolygonF> result;
    result.reserve(layer.size());
    for (const QPolygonF &polygon : layer)
        result.append(transform.map(polygon));
    return result;
}

QList<QPolygonF> TrelLayerFilter::scissorToScreen(const QList<QPolygonF> &layer) const
{
    return clipToRect(layer, QRectF(0, 0, screenWidth, screenHeight));
}
