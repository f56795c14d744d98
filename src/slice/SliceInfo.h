#pragma once

#include <QList>
#include <QMetaType>
#include <QPolygonF>
#include <QString>

// Result of one slicing job. A plain value: it crosses threads in queued
// signals, and the layer polygons are shared until one copy changes them.
struct SliceInfo
{
    // Some layer below the top one has (almost) no area; set at most once per job.
    bool emptyLayerFound = false;
    // Cutting height of that layer (mm); 0 while emptyLayerFound is false.
    double emptyLayerHeight = 0.0;
    QString sliceName;
    // Estimated print time in whole seconds.
    int printTime = 0;
    // Resin of models and supports, mL.
    float volume = 0.0f;
    int layerCount = 0;
    // Height up to which the scene was sliced, mm.
    float printHeight = 0.0f;
    // Bottom layer first; each layer holds the models' polygons, then the supports',
    // in tray millimetres with the origin at the tray centre.
    QList<QList<QPolygonF>> layers;
};

Q_DECLARE_METATYPE(SliceInfo)

// Whether the result holds nothing a printer would cure: no layer, or not one polygon in
// any (every model off the plate, say). Such a job is never saved or sent.
bool sliceHasNothingToPrint(const SliceInfo &result);

// Registers SliceInfo under the name "SliceInfo" for queued connections.
// Safe to call more than once.
void registerSliceInfoMetaType();
