#pragma once

#include "arrange/TrelArrangeModel.h"

#include <QImage>
#include <QList>
#include <QVector3D>
#include <QWeakPointer>

#include <functional>
#include <vector>

// Turning dental models on copies of their placement (the scene is never touched): laid on
// the base, turned to the narrowest heading, headed for the flat layouts, and laid flat on
// the thinnest box axis for appliances. A rotation R is composed in tray coordinates: the
// new attitude is R x the old one.
namespace TrelDentalOrientation {

// The top view of a model (100 x 100, one millimetre a pixel, model white on black), or a
// null image when none can be rendered.
using TopView = std::function<QImage(const TrelArrangeModel &)>;
// The end-to-end direction of an arch seen from above, (0, 0, 0) when there is none.
using ArchDirection = std::function<QVector3D(const TrelArrangeModel &)>;

// The optimal oriented box of meshes met before, in mesh coordinates. The box does not
// change as a model turns, and the runs ask for it more than once a model (laid on the
// base, then laid flat), while the box costs more than the rest of a model's orientation.
// Entries follow a mesh only while it lives with the same vertex array; one thread at a
// time.
class BoxCache
{
public:
    QList<QVector3D> corners(const QSharedPointer<const TrelModelData> &mesh, int seed);
    int computed() const { return m_computed; }

private:
    struct Entry
    {
        QWeakPointer<const TrelModelData> mesh;
        const void *vertices = nullptr;
        int seed = -1;
        QList<QVector3D> corners;
    };
    std::vector<Entry> m_entries;
    int m_computed = 0;
};

// The shortest edge of the optimal oriented box of the mesh, in tray coordinates and not
// normalised; false (and out unchanged) for a mesh with fewer than four vertices. seed as
// trelOptimalBoundingBox's; with a cache the box is taken from it.
bool shortestBoxEdge(const TrelArrangeModel &model, QVector3D &out, int seed = -1,
                     BoxCache *cache = nullptr);
// Lays the lowest point of the model on z = 0.
void drop(TrelArrangeModel &model);
float yExtent(const TrelArrangeModel &model);
void turnAboutZ(TrelArrangeModel &model, const QVector3D &towards);

// Turns a frequent face direction near the thinnest box axis straight down; a mesh with
// fewer than four vertices keeps its attitude. The position is kept.
void parseBottom3(TrelArrangeModel &model, int seed = -1, BoxCache *cache = nullptr);
// The heading of the smallest Y extent in 3 degree steps, then the side by the top view.
void boundingBoxMinWidth(TrelArrangeModel &model, const TopView &topView);
// 18 steps of 5 degrees; returns the smallest Y extent met. The net turn is about -26.62.
float dentalModleWidthMinSize(TrelArrangeModel &model);
// The heading of the flat layouts: about +18.38 degrees, +198.38 for a = 1.
void boundingBoxMinArea(TrelArrangeModel &model, int a);
// Lays the model flat on its thinnest box axis with the nearly horizontal faces on the
// lower side, tilts it by angle degrees about the arch direction when |angle| > 0.001,
// and drops it. False when the model has no box (fewer than four vertices): it is left as
// it was.
bool orientFlat(TrelArrangeModel &model, float angle, const ArchDirection &direction, int seed = -1,
                BoxCache *cache = nullptr);

} // namespace TrelDentalOrientation
