#pragma once

#include "arrange/TrelArrangeModel.h"
#include "arrange/TrelDentalImage.h"

#include <QList>
#include <QVector2D>
#include <QVector3D>

#include <utility>

// The dental flat and standing layouts on placement copies of the models: flat in rows from
// the back-left corner of the tray with similar arches nested in pairs, or standing on edge
// in one or two lines, optionally tilted. The tray's centre is the origin; W and D are its
// width (X) and depth (Y). Models are 6 mm apart. Nothing checks that they stay on the tray.
namespace TrelDentalLayout {

enum Layoutstyle {
    OneColumn = 0,
    OneRow = 1,
    TwoColumns = 2,
    TwoRows = 3,
    TwoColumnsLong = 4,
};

// (index into the models, key), largest key first.
using SortedPairs = QList<std::pair<int, float>>;

// Puts the back-left corner (min x, max y) of the model's box on P, at height 0.
void placeAt(TrelArrangeModel &model, QVector2D P);
bool compboundingboxWidth(const std::pair<int, float> &a, const std::pair<int, float> &b);
// Keys are the box depths, + 200 for an arch when the run also has other models.
SortedPairs DentalModleCtypeSort(const QList<TrelArrangeModel> &models,
                                 const QList<PrintType> &types, const TrelDentalClassState &state);
void DentalModleCLayPosSet(TrelArrangeModel &model, int mode, QVector2D P);
void CalcDentalCModleLayPos(QList<TrelArrangeModel> &models, const SortedPairs &sorted, float W,
                            float D);
void CalcDentalMixModleLayPos(QList<TrelArrangeModel> &models, const SortedPairs &sorted,
                              int archCount, float W, float D);
QVector3D CalcAllDentalModleCombinBoundingBox(const QList<TrelArrangeModel> &models,
                                              const SortedPairs &sorted, float W, float D);
void centerModle(QList<TrelArrangeModel> &models, const QVector3D &offset);
// The flat layout of a scene without arches: the models, in the headings the run gave
// them, nested 6 mm apart around the tray centre as the tray nesting does. The rows of
// CalcDentalMixModleLayPos string such models along the back edge, wrap once onto the
// middle line and centre the row by an offset that leaves the last ones off the tray.
// Returns how many did not fit on the tray (left beside it).
int nestFlat(QList<TrelArrangeModel> &models, float W, float D);

// Stands every model up (a quarter turn about +X) and picks the style; total is the sum of
// the thicknesses, 6 mm each added.
Layoutstyle calcTotalThick(QList<TrelArrangeModel> &models, float W, float D, float &total);
void DentalModleLayoutStand(QList<TrelArrangeModel> &models, const QList<PrintType> &types,
                            Layoutstyle style, float tilt, float total, float W, float D);
// -tilt degrees about tray Y (axis 1) or X (axis 0).
void allModelRotate(QList<TrelArrangeModel> &models, float tilt, int axis);
QVector3D CalcAllDentalModleCombinBoundingStandBox(const QList<TrelArrangeModel> &models, float D);

} // namespace TrelDentalLayout
