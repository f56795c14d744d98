// libnest2d runs its tasks on oneTBB, whose headers name functions emit(): they come
// before any Qt header defines that away.
#include <tbb/parallel_for.h>

#include "arrange/TrelPlaceStrategy.h"

#include "arrange/TrelGenerateNFP.h"

#include <libnest2d/libnest2d.hpp>

#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

namespace bgi = boost::geometry::index;
using libnest2d::Box;
using libnest2d::Item;
using libnest2d::PolygonImpl;
using Point = libnest2d::PointImpl;
using Coord = libnest2d::Coord;
namespace sl = libnest2d::shapelike;

using Placer = libnest2d::NfpPlacer;
using Nester = libnest2d::_Nester<Placer, libnest2d::FirstFitSelection>;
using ItemGroup = libnest2d::_ItemGroup<PolygonImpl>;
using Pile = libnest2d::nfp::Shapes<PolygonImpl>;
using SpatialElement = std::pair<Box, unsigned>;
using SpatialIndex = bgi::rtree<SpatialElement, bgi::rstar<16, 4>>;

// Items whose area is more than this share of the tray's count as big.
constexpr double kBigItemShare = 0.02;
// How far (mm) the outline nested may stand outside a model's footprint: a twentieth of a
// millimetre leaves the tray as full while an arch's hundreds of corners come down to tens.
constexpr double kOutlineTolerance = 0.05;

Box boundingBox(const Box &a, const Box &b)
{
    return Box(Point(std::min(a.minCorner().X, b.minCorner().X),
                     std::min(a.minCorner().Y, b.minCorner().Y)),
               Point(std::max(a.maxCorner().X, b.maxCorner().X),
                     std::max(a.maxCorner().Y, b.maxCorner().Y)));
}

// The sum is taken in double, so large coordinates cannot overflow Coord. The cast cuts towards
// zero: a span from -3 to 0 has its centre at -1.
Point truncatedCentre(const Box &box)
{
    return Point(Coord((double(box.minCorner().X) + double(box.maxCorner().X)) * 0.5),
                 Coord((double(box.minCorner().Y) + double(box.maxCorner().Y)) * 0.5));
}

double distance(const Point &a, const Point &b)
{
    return std::hypot(double(a.X - b.X), double(a.Y - b.Y));
}

// Takes open and closed rings: a 10 x 10 square given as four points sums to 30 in the loop and
// gets its closing edge of 10 afterwards; with the first point repeated, the loop alone gives 40.
// Empty and one-point paths have length 0.
double perimeter(const PolygonImpl &polygon)
{
    const ClipperLib::Path &path = polygon.Contour;
    double length = 0.0;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        length += distance(path[i], path[i + 1]);
    if (path.size() > 1 && !(path.front() == path.back()))
        length += distance(path.back(), path.front());
    return length;
}

// The nester with its own objective: the pile is kept compact around its centre, big items
// first, small ones filling in near the big ones, and equal items side by side.
class AutoArranger
{
public:
    // m_norm is the side of a square with the tray's area; dividing by it turns distances into
    // shares of the tray, so scores do not depend on the tray's size. It is computed from
    // m_binArea, so the declaration order of the two matters.
    AutoArranger(const Box &bin, Coord distance, const TrelPlaceStrategy::ProgressSink &progress,
                 const TrelPlaceStrategy::StopCondition &stop)
        : m_bin(bin)
        , m_binArea(double(bin.maxCorner().X - bin.minCorner().X)
                    * double(bin.maxCorner().Y - bin.minCorner().Y))
        , m_norm(std::sqrt(m_binArea))
        , m_nester(bin, distance)
    {
        Placer::Config config;
        config.rotations = {0.0};
        config.alignment = Placer::Config::Alignment::CENTER;
        config.starting_point = Placer::Config::Alignment::CENTER;
        config.accuracy = 0.65f;
        config.explore_holes = false;
        // Candidates may then be scored on several threads, so objective() and the members it
        // calls are const and only read the shared state.
        config.parallel = true;
        config.before_packing
            = [this](const Pile &merged, const ItemGroup &placed, const ItemGroup &remaining) {
                  beforePacking(merged, placed, remaining);
              };
        config.object_function = [this](const Item &item) { return objective(item); };
        m_nester.configure(config);
        if (progress)
            m_nester.progressIndicator(progress);
        if (stop)
            m_nester.stopCondition(stop);
    }
    // The hooks given to the nester hold this object's address, so a copy would call back into the
    // object it was copied from.
    AutoArranger(const AutoArranger &) = delete;
    AutoArranger &operator=(const AutoArranger &) = delete;

    const libnest2d::PackGroup &pack(std::vector<Item> &items)
    {
        // The nester inflates every item by half the distance for the packing and takes
        // the inflation back afterwards.
        m_nester.execute(items.begin(), items.end());
        return m_nester.lastResult();
    }

private:
    // On a 200 x 100 mm tray an item is big above 400 mm².
    bool isBig(double area) const { return area / m_binArea > kBigItemShare; }

    // Captures the pile that the next item's candidates are scored against. Both indices are
    // rebuilt from scratch, because the number in each entry is a position in m_placed and is only
    // valid together with that same group.
    void beforePacking(const Pile &merged, const ItemGroup &placed, const ItemGroup &remaining)
    {
        m_merged = merged;
        m_placed = placed;
        m_remaining = remaining;
        m_pileBox = sl::boundingBox(merged);
        m_bigIndex.clear();
        m_allIndex.clear();
        for (unsigned i = 0; i < m_placed.size(); ++i) {
            const Item &item = m_placed[i].get();
            const Box box = item.boundingBox();
            if (isBig(item.area())) {
                // The first big item starts the box and later ones widen it. The test has to come
                // before the insert, while the index is still empty for the first.
                m_bigBox = m_bigIndex.empty() ? box : boundingBox(m_bigBox, box);
                m_bigIndex.insert({box, i});
            }
            m_allIndex.insert({box, i});
        }
    }

    // Lower is better. The score is made of shares of the tray, while the overshoot is squared in
    // µm: a pile box 100 µm too wide adds 10000, so positions that keep the pile within the tray's
    // size win.
    double objective(const Item &item) const
    {
        const auto [score, full] = objfunc(item);
        const double miss = std::max(0.0, double(full.width()) - double(m_bin.width()))
                            + std::max(0.0, double(full.height()) - double(m_bin.height()));
        return score + miss * miss;
    }

    // The score of the candidate and the box of pile and candidate.
    std::pair<double, Box> objfunc(const Item &item) const
    {
        const Box itemBox = item.boundingBox();
        return {score(item, itemBox), boundingBox(m_pileBox, itemBox)};
    }

    // Three cases, tried in this order: a small item is only pulled towards the middle of the big
    // items' box once there is one; the last item is judged by the outline of the finished pile;
    // the rest by nearness, density and alignment.
    double score(const Item &item, const Box &itemBox) const
    {
        const Box full = boundingBox(m_pileBox, itemBox);
        const double area = item.area();
        const bool big = isBig(area);
        if (!big && !m_bigIndex.empty()) {
            return distance(truncatedCentre(itemBox), truncatedCentre(m_bigBox)) / m_norm;
        }
        const Point pileCentre = truncatedCentre(full);
        const Point itemCentre = truncatedCentre(itemBox);
        // The nearest of the four corners and the centre counts, so a long item may reach the
        // pile's centre with one end instead of its middle.
        const double nearest
            = std::min({distance(itemBox.minCorner(), pileCentre),
                        distance(itemBox.maxCorner(), pileCentre), distance(itemCentre, pileCentre),
                        distance(Point(itemBox.minCorner().X, itemBox.maxCorner().Y), pileCentre),
                        distance(Point(itemBox.maxCorner().X, itemBox.minCorner().Y), pileCentre)});
        if (m_remaining.empty()) {
            // Copied because m_merged is shared between the scoring threads. The perimeters of the
            // hull and of the box count half each.
            Pile pile = m_merged;
            pile.emplace_back(item.transformedShape());
            const double circ = perimeter(sl::convexHull(pile)) / m_norm;
            const double boxCirc = 2.0 * (double(full.width()) + double(full.height())) / m_norm;
            return 0.5 * circ + 0.5 * boxCirc;
        }
        const double dist
            = 0.8 * nearest / m_norm + 0.2 * distance(itemCentre, truncatedCentre(m_bin)) / m_norm;
        // The geometric mean of both sides' shares: 1 when the pile's box is as large as the tray,
        // 0.5 at a quarter of its area.
        const double density
            = std::sqrt((double(full.width()) / m_norm) * (double(full.height()) / m_norm));
        // A big item is compared with big ones only. A small one gets here only while no big item
        // is placed.
        std::vector<SpatialElement> neighbours;
        (big ? m_bigIndex : m_allIndex)
            .query(bgi::intersects(itemBox), std::back_inserter(neighbours));
        if (neighbours.empty())
            return 0.5 * dist + 0.5 * density;
        double alignment = 1.0;
        for (const SpatialElement &neighbour : neighbours) {
            const double neighbourArea = m_placed[neighbour.second].get().area();
            // Equal area stands for an equal item. Two 10 x 10 squares side by side fill their 20
            // x 10 box and give 0; corner to corner they fill half of 20 x 20 and give 0.5.
            // Without an equal neighbour alignment stays 1 and adds its full 0.2.
            if (std::abs(1.0 - neighbourArea / area) < 1e-6) {
                const Box both = boundingBox(neighbour.first, itemBox);
                const double bothArea = double(both.width()) * double(both.height());
                alignment = std::min(alignment, 1.0 - (area + neighbourArea) / bothArea);
            }
        }
        return 0.4 * dist + 0.4 * density + 0.2 * alignment;
    }

    const Box m_bin;
    const double m_binArea;
    const double m_norm;
    Nester m_nester;
    // Set by the hook before each item, read by the candidates' threads.
    Pile m_merged;
    ItemGroup m_placed;
    ItemGroup m_remaining;
    Box m_pileBox;
    SpatialIndex m_bigIndex;
    SpatialIndex m_allIndex;
    // The bounds of the big items' index.
    Box m_bigBox;
};

// The footprint in µm, clockwise as the clipper backend wants it; empty when it cannot be
// nested (too few points, not finite, beyond the integer range, no area).
ClipperLib::Path itemContour(const QList<QPointF> &footprint)
{
    ClipperLib::Path path;
    if (footprint.size() < 4)
        return path;
    // The largest coordinate whose µm value fits qint32, about 2147483.6 mm. The test comes before
    // the cast, since converting a double outside the range is undefined. One bad point discards
    // the whole footprint.
    constexpr double limit = double(std::numeric_limits<qint32>::max()) / 1000.0;
    for (auto it = footprint.crbegin(); it != footprint.crend(); ++it) {
        if (!std::isfinite(it->x()) || !std::isfinite(it->y()) || std::abs(it->x()) >= limit
            || std::abs(it->y()) >= limit)
            return {};
        // floor rounds the same way on both sides of zero: 1.2345 mm becomes 1234, -1.2345 mm
        // becomes -1235.
        path.emplace_back(ClipperLib::cInt(qint32(std::floor(it->x() * 1000.0))),
                          ClipperLib::cInt(qint32(std::floor(it->y() * 1000.0))));
    }
    if (ClipperLib::Area(path) == 0.0)
        return {};
    return path;
}

} // namespace

bool TrelPlaceStrategy::arrange(const QList<TrelArrangeModel> &models, TrelPostureMap &postures,
                                double spacingMm, bool firstPileOnly, const QSizeF &trayMm,
                                const ProgressSink &progress, const StopCondition &stop,
                                int *leftOver)
{
    int left = 0;
    if (leftOver)
        *leftOver = 0;
    const double w = trayMm.width();
    const double h = trayMm.height();
    const Box bin(Point(Coord(-w / 2 * 1000), Coord(-h / 2 * 1000)),
                  Point(Coord(w / 2 * 1000), Coord(h / 2 * 1000)));
    // Only the far corner moves in, as only width and height are compared: a 200 x 100 mm tray
    // with 5 mm spacing gives 195 x 95. A spacing larger than the tray makes a side negative, and
    // then every footprint counts as too large.
    const Box fit(bin.minCorner(),
                  Point(Coord((w / 2 - spacingMm) * 1000), Coord((h / 2 - spacingMm) * 1000)));

    std::vector<Item> items;
    // For each item the index of its model; needed because skipped models make the two lists
    // differ.
    std::vector<int> owners;
    items.reserve(size_t(models.size()));
    for (int i = 0; i < models.size(); ++i) {
        const TrelArrangeModel &model = models[i];
        const QList<QPointF> footprint = TrelGenerateNFP::generateProjectPath(model);
        const ClipperLib::Path exact = itemContour(footprint);
        if (exact.empty())
            continue;
        // Too large is judged on the footprint itself, the nesting works on its coarse outline.
        auto overFit = [&fit](const ClipperLib::Path &path) {
            const Box box = sl::boundingBox(PolygonImpl(path));
            return std::max(0.0, double(box.width()) - double(fit.width()))
                   + std::max(0.0, double(box.height()) - double(fit.height()));
        };
        if (overFit(exact) > 0.0 || fit.width() < 0 || fit.height() < 0) {
            const TrelBoundingBoxf scene = model.boundingBox();
            const double depth = double(scene.yMax() - scene.yMin());
            // The new y adds half the tray, half the model and a gap of 1 mm: 50 + 60 + 1 = 111
            // for a model 120 mm deep on a tray 100 mm deep.
            postures.insert(
                model.instance,
                {QVector3D(model.position.x(), float(h / 2 + depth / 2 + 1), model.position.z()),
                 model.attitude});
            ++left;
            continue;
        }
        // A model within a hair of the tray keeps its exact footprint, which still fits.
        ClipperLib::Path contour
            = itemContour(TrelGenerateNFP::coarseOutline(footprint, kOutlineTolerance));
        if (contour.empty() || overFit(contour) > 0.0)
            contour = exact;
        Item item(std::move(contour));
        item.translation(Point(Coord(std::trunc(double(model.position.x()))) * 1000,
                               Coord(std::trunc(double(model.position.y()))) * 1000));
        items.push_back(std::move(item));
        owners.push_back(i);
    }
    // Written here and again after the packing, so that each way out reports the models left over
    // so far.
    if (leftOver)
        *leftOver = left;
    if (items.empty())
        return false;

    const auto arranger
        = std::make_unique<AutoArranger>(bin, Coord(std::trunc(spacingMm * 1000)), progress, stop);
    // The piles refer to the elements of items, and the group itself belongs to the nester: items
    // must not grow from here on, and the arranger must outlive the loop below. The address of a
    // placed item also gives its index in owners.
    const libnest2d::PackGroup &piles = arranger->pack(items);
    if (piles.empty() || (stop && stop()))
        return false;

    // On a 200 mm tray the second pile is shifted by 240 mm, the third by 480 mm.
    const Coord step = Coord(std::trunc(1.2 * double(bin.maxCorner().X - bin.minCorner().X)));
    const size_t applied = firstPileOnly ? 1 : piles.size();
    for (size_t k = 1; k < piles.size(); ++k)
        left += int(piles[k].size());
    if (leftOver)
        *leftOver = left;
    for (size_t k = 0; k < applied; ++k) {
        const double offset = double(Coord(k) * step);
        for (const std::reference_wrapper<Item> &placed : piles[k]) {
            const Item &item = placed.get();
            const TrelArrangeModel &model = models[owners[size_t(&item - items.data())]];
            const Point t = item.translation();
            // Footprints are tried unturned only; a turn would come before the attitude.
            QQuaternion attitude = model.attitude;
            if (double(item.rotation()) != 0.0)
                attitude = QQuaternion::fromAxisAndAngle(
                               QVector3D(0, 0, 1), float(double(item.rotation()) * 180.0 / M_PI))
                           * attitude;
            postures.insert(model.instance,
                            {QVector3D(float((double(t.X) + offset) / 1000.0),
                                       float(double(t.Y) / 1000.0), model.position.z()),
                             attitude});
        }
    }
    // Models too large do not turn this false; only leftOver and their parked poses tell of them.
    return piles.size() == 1;
}
