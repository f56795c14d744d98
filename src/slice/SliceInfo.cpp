/*
 * Registers the slicing result for queued signals and tells whether it contains anything
 * printable.
 */
#include "slice/SliceInfo.h"

void registerSliceInfoMetaType()
{
    qRegisterMetaType<SliceInfo>("SliceInfo");
}

bool sliceHasNothingToPrint(const SliceInfo &result)
{
    // Fewer than three points enclose no area, so layers made up of such polygons count as empty.
    for (const QList<QPolygonF> &layer : result.layers)
        for (const QPolygonF &polygon : layer)
            if (polygon.size() >= 3)
                return false;
    return true;
}
