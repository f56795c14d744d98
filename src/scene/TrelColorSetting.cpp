/*
 * Gives the palette its values as red, green and blue from 0 to 255. No fourth argument is passed,
 * so alpha takes QColor's default of 255.
 */
#include "scene/TrelColorSetting.h"

const QColor TrelColorSetting::UNSELECTED_COLOR(97, 155, 168);
const QColor TrelColorSetting::UNSELECTED_HIGHLIGHT_COLOR(134, 190, 205);
const QColor TrelColorSetting::SELECTED_COLOR(0, 163, 224);
const QColor TrelColorSetting::SELECTED_HIGHLIGHT_COLOR(0, 186, 255);
const QColor TrelColorSetting::BEYOND_AREA_COLOR(255, 62, 20);
const QColor TrelColorSetting::BEYOND_AREA_NOSELECT_COLOR(255, 128, 96);
// Holds the same blue as SELECTED_HIGHLIGHT_COLOR but as a separate constant, so changing one
// leaves the other as it was.
const QColor TrelColorSetting::EDIT_SUPPORT_MODE_COLOR(0, 186, 255);
const QColor TrelColorSetting::HOVERED_COLOR(127, 209, 240);
const QColor TrelColorSetting::SUPPORT_GENERAL_UNSELECT_COLOR(82, 196, 26);
const QColor TrelColorSetting::SUPPORT_GENERAL_SELECTED_COLOR(58, 162, 7);
const QColor TrelColorSetting::SUPPORT_MODE_EDIT_UNSELECT_COLOR(52, 148, 6);
const QColor TrelColorSetting::SUPPORT_MODE_EDIT_SELECTED_COLOR(0, 255, 253);
const QColor TrelColorSetting::SUPPORT_MODE_EDIT_HOVERED_COLOR(0, 255, 107);
const QColor TrelColorSetting::SUPPORT_SLICE_MODE_COLOR(4, 133, 207);
const QColor TrelColorSetting::GUMLINE_MODE_EDIT_UNSELECT_COLOR(200, 180, 0);
const QColor TrelColorSetting::GUMLINE_MODE_EDIT_SELECTED_COLOR(250, 250, 0);
