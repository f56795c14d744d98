#pragma once

#include "arrange/TrelArrangeModel.h"

#include <QList>
#include <QSizeF>

#include <functional>

// Nests the footprints of model copies around the tray centre without overlap. The tray is
// W x H mm around the origin; work is in micrometres. A model whose footprint does not fit
// a tray shrunk by the spacing is not nested but moved beyond the tray's +y edge (x, z and
// attitude kept); footprints that fit no empty tray, or that are empty, zero or not finite,
// are left out and keep their pose. Piles after the first lie to the right of the tray, at
// steps of 1.2 tray widths. Positions keep micrometre precision.
class TrelPlaceStrategy
{
public:
    // Called after every nested footprint with the number still to place.
    using ProgressSink = std::function<void(unsigned int)>;
    // Polled between placements (and between the candidates of one); true stops.
    using StopCondition = std::function<bool()>;

    // Inserts the new poses into postures (replacing an entry of the same model, never
    // clearing the map). A stop during packing leaves only the entries of the models too
    // large. True when the nesting made exactly one pile. leftOver, when given, gets the
    // number of models that did not go onto the tray: too large, or in a later pile.
    static bool arrange(const QList<TrelArrangeModel> &models, TrelPostureMap &postures,
                        double spacingMm, bool firstPileOnly, const QSizeF &trayMm,
                        const ProgressSink &progress, const StopCondition &stop,
                        int *leftOver = nullptr);
};
