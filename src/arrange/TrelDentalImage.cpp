/*
 * Turns the top view of a model into a class and a heading, or into a line direction, with plain
 * pixel loops. The classification path is toGray, dilate, thin, then parsePrintType, in that
 * order, because thinning compares with exactly 255 and the end point rules need a line one pixel
 * wide. parsePrintType gets end points, extent and apex from analyseSkeleton and asks turnAngleOf
 * for the heading of an arch. boneLineDirection is a second way in and does its own thinning.
 * Nothing is kept here between calls; the running counts sit in the caller's TrelDentalClassState.
 */
#include "arrange/TrelDentalImage.h"

#include "arrange/TrelArrangeLog.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.1415926535;
// The skeleton grid of the classification; images up to this size are supported.
constexpr int kGridSize = 100;

// Reads 8-bit pixels; anything outside reads as background.
class GreyPixels
{
public:
    explicit GreyPixels(const QImage &image)
        : m_image(image)
    {}
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    int at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
            return 0;
        return m_image.constScanLine(y)[x];
    }

private:
    // Held by reference: the image has to outlive the reader, and later changes to its pixels show
    // through.
    const QImage &m_image;
};

bool isEightBit(const QImage &image)
{
    // Both formats store one byte per pixel, so a scan line reads directly as grey values; for an
    // indexed image the index counts, not its palette colour.
    return image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Grayscale8;
}

// The white neighbours of (x, y) in the order north, north-east, ... north-west.
std::array<int, 8> neighbours(const GreyPixels &pixels, int x, int y)
{
    // The order has to stay a closed ring: thin counts the changes from one entry to the next,
    // wrapping from the last to the first, and picks the four straight neighbours by index 0, 2, 4
    // and 6.
    return {pixels.at(x, y - 1) == 255 ? 1 : 0, pixels.at(x + 1, y - 1) == 255 ? 1 : 0,
            pixels.at(x + 1, y) == 255 ? 1 : 0, pixels.at(x + 1, y + 1) == 255 ? 1 : 0,
            pixels.at(x, y + 1) == 255 ? 1 : 0, pixels.at(x - 1, y + 1) == 255 ? 1 : 0,
            pixels.at(x - 1, y) == 255 ? 1 : 0, pixels.at(x - 1, y - 1) == 255 ? 1 : 0};
}

int whiteNeighbours(const GreyPixels &pixels, int x, int y)
{
    const std::array<int, 8> p = neighbours(pixels, x, y);
    int count = 0;
    for (int v : p)
        count += v;
    return count;
}

// End points of the skeleton, rows and columns 1 ... size - 2, in scan order.
QList<QVector2D> endPointsOf(const GreyPixels &pixels)
{
    // Same end rule as analyseSkeleton, one white neighbour, but without its spur removal.
    QList<QVector2D> ends;
    for (int y = 1; y < pixels.height() - 1; ++y)
        for (int x = 1; x < pixels.width() - 1; ++x)
            if (pixels.at(x, y) == 255 && whiteNeighbours(pixels, x, y) == 1)
                ends.append(QVector2D(float(x), float(y)));
    return ends;
}

class SkeletonGrid
{
public:
    SkeletonGrid()
        : m_cells(size_t(kGridSize * kGridSize), 0)
    {}
    void set(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < kGridSize && y < kGridSize)
            m_cells[size_t(y * kGridSize + x)] = 255;
    }
    bool isSet(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < kGridSize && y < kGridSize
               && m_cells[size_t(y * kGridSize + x)] == 255;
    }

private:
    std::vector<int> m_cells;
};

// How many of the eight half-sides of the 21 x 21 square around (X, Y) the skeleton
// crosses; the middle cell of a side belongs to both of its halves.
int halfSidesHit(const SkeletonGrid &grid, int X, int Y)
{
    int hits = 0;
    for (int side : {-10, 10}) {
        for (int sense : {-1, 1}) {
            bool column = false;
            bool row = false;
            // The offsets stop at 9, so the four corner cells, 10 away in both directions, belong
            // to no half-side.
            for (int s = 0; s <= 9; ++s) {
                column = column || grid.isSet(X + side, Y + sense * s);
                row = row || grid.isSet(X + sense * s, Y + side);
            }
            hits += (column ? 1 : 0) + (row ? 1 : 0);
        }
    }
    return hits;
}

// Walks from the middle of the line between the ends along its perpendicular, to both sides in
// turn, and returns the first skeleton pixel met. Ends (20, 30) and (80, 30) give the middle (50,
// 30), h = 30 and an upright search reaching 60 pixels up and down.
QPoint apexOf(const SkeletonGrid &grid, QVector2D e0, QVector2D e1)
{
    const double dx = double(e0.x()) - double(e1.x());
    const double dy = double(e0.y()) - double(e1.y());
    // The two ends must differ, or this divides zero by zero; two pixels found by one scan do.
    const double theta = std::acos(dx / std::sqrt(dx * dx + dy * dy));
    const double thetaDeg = theta * kDegreesPerRadian;
    double nx = 0.0;
    double ny = 0.0;
    // Both branches give the same normal, (sin theta, cos theta). It is perpendicular to the line
    // only while e0 is not below e1, which the scan order of the end points ensures.
    if (thetaDeg >= 90.0) {
        const double phi = (thetaDeg - 90.0) * 3.14 / 180.0;
        nx = std::cos(phi);
        ny = -std::sin(phi);
    } else {
        const double phi = (90.0 - thetaDeg) * 3.14 / 180.0;
        nx = std::cos(phi);
        ny = std::sin(phi);
    }
    const double mx = (double(e0.x()) + double(e1.x())) / 2.0;
    const double my = (double(e0.y()) + double(e1.y())) / 2.0;
    const int h = int(std::floor(std::hypot(mx - double(e0.x()), my - double(e0.y()))));
    for (int k = 0; k <= 2 * h; ++k) {
        for (int sense : {1, -1}) {
            const int x = int(std::floor(mx + sense * k * nx));
            const int y = int(std::floor(my + sense * k * ny));
            if (grid.isSet(x, y))
                return QPoint(x, y);
        }
    }
    // Nothing met on the search line: the middle itself stands in for the apex.
    return QPoint(int(std::floor(mx)), int(std::floor(my)));
}

// Rule 1's angle: the ends on the +Y half go to -Y.
float turnTowardsMinusY(float alpha)
{
    // For example -45 becomes 135, while 180 becomes 540, which is the same half turn; callers
    // have to accept angles beyond 360.
    return alpha >= -90.0f && alpha <= 0.0f ? alpha + 180.0f : alpha + 360.0f;
}

} // namespace

QImage TrelDentalImage::toGray(const QImage &source)
{
    QImage grey(source.size(), QImage::Format_Indexed8);
    QList<QRgb> palette;
    palette.reserve(256);
    for (int i = 0; i < 256; ++i)
        palette.append(qRgb(i, i, i));
    grey.setColorTable(palette);
    if (source.isNull())
        return grey;
    if (isEightBit(source)) {
        // Copied row by row, since the two images may pad their scan lines differently.
        for (int y = 0; y < source.height(); ++y)
            std::copy_n(source.constScanLine(y), source.width(), grey.scanLine(y));
        return grey;
    }
    // A framebuffer read back may come in an RGBA byte order, which would otherwise leave
    // the result unset.
    const QImage colour
        = (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
           || source.format() == QImage::Format_ARGB32_Premultiplied)
              ? source
              : source.convertToFormat(QImage::Format_RGB32);
    // The weights add up to 32, so white stays exactly 255 after the shift (255 * 32 >> 5), which
    // the later comparisons with 255 rely on.
    for (int y = 0; y < colour.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(colour.constScanLine(y));
        uchar *out = grey.scanLine(y);
        for (int x = 0; x < colour.width(); ++x)
            out[x] = uchar((11 * qRed(in[x]) + 16 * qGreen(in[x]) + 5 * qBlue(in[x])) >> 5);
    }
    return grey;
}

void TrelDentalImage::dilate(QImage &image)
{
    if (!isEightBit(image))
        image = toGray(image);
    // The edge test reads this untouched copy; on the image being painted, fresh white would count
    // as model and the growth would run on across the picture.
    const QImage copy = image.copy();
    const GreyPixels before(copy);
    const int height = std::min(image.height(), kGridSize);
    // The margin of 3 keeps both the window and the painted block inside the image, which the raw
    // scan line writes below depend on.
    for (int y = 3; y <= height - 4; ++y) {
        for (int x = 3; x <= image.width() - 4; ++x) {
            if (before.at(x, y) == 0)
                continue;
            bool edge = false;
            for (int wy = y - 3; wy <= y + 3 && !edge; ++wy)
                for (int wx = x - 3; wx <= x + 3 && !edge; ++wx)
                    edge = before.at(wx, wy) == 0;
            if (!edge)
                continue;
            // A lone white pixel at (10, 10) paints columns and rows 7 to 12, so the region grows
            // by 3 towards the top left and by 2 towards the bottom right.
            for (int by = y - 3; by <= y + 2; ++by)
                std::fill_n(image.scanLine(by) + (x - 3), 6, uchar(255));
        }
    }
}

void TrelDentalImage::thin(QImage &image)
{
    if (!isEightBit(image))
        image = toGray(image);
    const int w = image.width();
    const int h = image.height();
    QList<QPoint> removed;
    // The two kinds of pass alternate and peel opposite sides, which keeps the line near the
    // middle of the region. The loop ends at the first pass of either kind that removes nothing.
    for (int pass = 0;; pass = 1 - pass) {
        removed.clear();
        const GreyPixels pixels(image);
        for (int y = 1; y < h - 1; ++y) {
            for (int x = 1; x < w - 1; ++x) {
                if (pixels.at(x, y) != 255)
                    continue;
                const std::array<int, 8> p = neighbours(pixels, x, y);
                // p[0] = P2 (north) ... p[7] = P9 (north-west).
                int b = 0;
                // Counts the changes from black to white around the ring. Exactly one means that
                // the white neighbours form a single run, so that taking the pixel away does not
                // cut the line.
                int a = 0;
                for (int i = 0; i < 8; ++i) {
                    b += p[size_t(i)];
                    if (p[size_t(i)] == 0 && p[size_t((i + 1) % 8)] == 1)
                        ++a;
                }
                // One neighbour marks a line end, which has to survive for the end point search;
                // seven or eight mean the pixel is still inside the region.
                if (b < 2 || b > 6 || a != 1)
                    continue;
                const int p2 = p[0], p4 = p[2], p6 = p[4], p8 = p[6];
                // Pass 0 takes south and east edges and north-west corners, pass 1 the opposite
                // ones.
                const bool keep = pass == 0 ? (p2 * p4 * p6 != 0 || p4 * p6 * p8 != 0)
                                            : (p2 * p4 * p8 != 0 || p2 * p6 * p8 != 0);
                if (!keep)
                    removed.append(QPoint(x, y));
            }
        }
        if (removed.isEmpty())
            return;
        // Cleared after the whole scan, so that every decision of a pass rests on the same
        // picture. Clearing at once could eat a two pixel wide line away completely.
        for (const QPoint &p : std::as_const(removed))
            image.scanLine(p.y())[p.x()] = 0;
    }
}

TrelSkeletonInfo TrelDentalImage::analyseSkeleton(const QImage &skeleton)
{
    const QImage grey = isEightBit(skeleton) ? skeleton : toGray(skeleton);
    const GreyPixels pixels(grey);
    TrelSkeletonInfo info;
    SkeletonGrid grid;
    bool first = true;
    for (int y = 1; y < pixels.height() - 1; ++y) {
        for (int x = 1; x < pixels.width() - 1; ++x) {
            if (pixels.at(x, y) != 255)
                continue;
            grid.set(x, y);
            if (first) {
                info.minX = info.maxX = x;
                info.minY = y;
                first = false;
            } else {
                info.minX = std::min(info.minX, x);
                info.maxX = std::max(info.maxX, x);
                info.maxY = std::max(info.maxY, y);
            }
            if (whiteNeighbours(pixels, x, y) == 1)
                info.endPoints.append(QVector2D(float(x), float(y)));
        }
    }
    // Short side branches end near the main line: an end whose skeleton leaves its
    // square on two or more half-sides is not an end of the arch.
    if (info.endPoints.size() > 2) {
        // Needs the finished grid, hence a loop of its own after the scan. The index stays put
        // after a removal, because the next end moves into its place.
        for (qsizetype i = 0; i < info.endPoints.size();) {
            const QVector2D e = info.endPoints.at(i);
            if (halfSidesHit(grid, int(std::floor(e.x())), int(std::floor(e.y()))) >= 2)
                info.endPoints.removeAt(i);
            else
                ++i;
        }
    }
    if (info.endPoints.size() == 2)
        info.apex = apexOf(grid, info.endPoints.at(0), info.endPoints.at(1));
    // Compares neighbours in scan order. Ends at (10, 10), (13, 12) and (60, 20) hold one close
    // pair, so three ends count as two.
    int close = 0;
    for (qsizetype i = 0; i + 1 < info.endPoints.size(); ++i) {
        const QVector2D d = info.endPoints.at(i) - info.endPoints.at(i + 1);
        if (std::abs(d.x()) < 5.0f && std::abs(d.y()) < 5.0f)
            ++close;
    }
    info.mergedCount = int(info.endPoints.size()) - close;
    return info;
}

float TrelDentalImage::turnAngleOf(QVector2D e0, QVector2D e1, int width, int height)
{
    const float c = float(width / 2);
    const float cy = float(height / 2);
    const float x0 = e0.x(), y0 = e0.y(), x1 = e1.x(), y1 = e1.y();
    // In float, as the rules compare with 180 exactly: a pair of ends on one row gives
    // exactly 180 here, where double would give a hair more (3.1415926535 is short of pi).
    const float alpha = std::atan2(y0 - y1, x0 - x1) * 180.0f / 3.1415926535f;
    // The rules are tried in order and the first match wins. On a 64 x 64 image, ends (20, 10) and
    // (44, 10) give alpha 180 and the result 540, a half turn.
    if (y0 < c && y1 < c)
        return turnTowardsMinusY(alpha);
    // With ends in scan order the result lies between -90 and 90. Ends (20, 40) and (44, 40) give
    // alpha 180 and so no turn at all.
    if (y0 > c && y1 > c) {
        if (alpha >= -180.0f && alpha <= -90.0f)
            return alpha + 180.0f;
        if (alpha == 180.0f)
            return 0.0f;
        return alpha;
    }
    // Ends (50, 20) and (50, 44) on a 64 x 64 image give -90 here; the same pair mirrored to the
    // left half gets 90 from the next rule.
    if (x0 > c && x1 > c)
        return alpha;
    if (x0 < c && x1 < c)
        return alpha + 180.0f;
    // What is left has no half to itself, so the mean row of the ends decides; a mean exactly on
    // the centre row gets 0.
    const float middle = (y0 + y1) / 2.0f;
    if (cy > middle)
        return turnTowardsMinusY(alpha);
    if (middle > cy)
        return alpha >= -180.0f && alpha <= -90.0f ? alpha + 180.0f : alpha;
    return 0.0f;
}

bool TrelDentalImage::parsePrintType(const QImage &skeleton, TrelDentalClassState &state)
{
    const TrelSkeletonInfo info = analyseSkeleton(skeleton);
    const int c = skeleton.width() / 2;
    const int cy = skeleton.height() / 2;
    if (info.mergedCount > 2) {
        state.currentType = OtherModel;
        ++state.manyEndsCount;
        return true;
    }
    if (info.mergedCount < 2) {
        state.currentType = OtherModel;
        ++state.fewEndsCount;
        return true;
    }
    // The merged count is at most the number of end points, so a count of 2 guarantees that both
    // reads are in range.
    const QVector2D e0 = info.endPoints.at(0);
    const QVector2D e1 = info.endPoints.at(1);
    const QVector2D apex(float(info.apex.x()), float(info.apex.y()));
    const QVector2D a = e0 - apex;
    const QVector2D b = e1 - apex;
    // Not a number when the apex is an end itself, and then not wider than the limit.
    const double angle
        = std::acos(double(QVector2D::dotProduct(a, b)) / (double(a.length()) * double(b.length())))
          * kDegreesPerRadian;
    const bool aroundCentre = info.minX < c && c < info.maxX && info.minY < cy && cy < info.maxY;
    // On a 64 x 64 image, ends (16, 48) and (48, 48) with the apex at (32, 16) open by about 53
    // degrees and pass as an arch. With the apex at (32, 40) they open by about 127 degrees and
    // count as another model.
    if (angle > 100.0 || !aroundCentre) {
        state.currentType = OtherModel;
        ++state.fewEndsCount;
        return true;
    }
    state.currentType = CtypeModel;
    ++state.archCount;
    // Written for arches only: after another model, turnAngle still holds the value of an earlier
    // arch, so check the class before using it.
    state.turnAngle = turnAngleOf(e0, e1, skeleton.width(), skeleton.height());
    return false;
}

QVector3D TrelDentalImage::boneLineDirection(QImage &image)
{
    thin(image);
    const QList<QVector2D> ends = endPointsOf(GreyPixels(image));
    if (ends.size() < 2)
        return QVector3D();
    const float c = float(image.height()) * 0.5f;
    // Moves the origin to the image centre and flips the rows to +Y up. Scan order then means that
    // a is at least as high as b, which the case order below relies on.
    const QVector2D a(ends.at(0).x() - c, c - ends.at(0).y());
    const QVector2D b(ends.at(1).x() - c, c - ends.at(1).y());
    QVector3D direction = QVector3D(a.x() - b.x(), a.y() - b.y(), 0.0f).normalized();
    const float slope = direction.y() / direction.x();
    const float intercept = a.y() - a.x() * slope;
    // Where the line cuts the x axis: a = (10, 10) and b = (-20, -30) give 2.5. It can be infinite
    // or not a number for level and upright lines, but those are settled by the other tests before
    // it matters.
    const float crossing = -intercept / slope;
    bool keep = true;
    int quadrant = 0;
    // Both ends above the axis come first, then both on or below it; the last two cases are lines
    // that cross it, split by the side of the lower end.
    if (b.y() > 0.0f) {
        quadrant = 1;
        keep = b.x() >= 0.0f;
    } else if (a.y() <= 0.0f) {
        quadrant = 2;
        keep = a.x() > 0.0f;
    } else if (b.x() > 0.0f) {
        quadrant = 3;
        keep = a.x() > 0.0f || crossing > 0.0f;
    } else {
        quadrant = 4;
        keep = a.x() > 0.0f && crossing >= 0.0f;
    }
    if (!keep)
        direction = -direction;
    qCDebug(lcTrelArrange) << "TrelDentalImage: bone line case" << quadrant << "direction"
                           << direction;
    return direction;
}
