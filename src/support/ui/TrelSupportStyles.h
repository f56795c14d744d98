/*
 * Provides Qt style sheets as compile-time character arrays, joined from adjacent string literals
 * and the theme's colour macros. Each macro used here must therefore expand to a string literal,
 * or the array no longer compiles.
 */
#pragma once

#include "widgets/TrelThemeColors.h"

// Looks of the Supports pages' buttons and fields.
namespace TrelSupportStyles {

inline constexpr char Primary[] = "QPushButton{background-color:" TREL_BRAND_COLOR
                                  ";border:none;color:#ffffff;font:bold 16px \"Calibri\";"
                                  "border-radius:2px;}"
                                  "QPushButton:hover{background-color:" TREL_BRAND_HOVER_COLOR ";}"
                                  "QPushButton:pressed{background-color:rgb(109,109,109);}"
                                  "QPushButton:disabled{background-color:gray;color:#595959;}";

// For rules of equal weight Qt lets the later one win, so a button that is hovered, checked and
// pressed at once takes the pressed background.
inline constexpr char Apply[]
    = "QPushButton{background-color:" TREL_BRAND_COLOR
      ";border:0px outset;color:#ffffff;font:bold 16px "
      "\"Calibri\";"
      "border-radius:2px;}"
      "QPushButton:hover{background-color:" TREL_BRAND_HOVER_COLOR ";}"
      "QPushButton:checked{background-color:" TREL_BRAND_PRESSED_COLOR
      ";border-style:inset;color:" TREL_TEXT_COLOR ";}"
      "QPushButton:pressed{background-color:rgb(55,200,255);border-style:inset;color:#595959;}"
      "QPushButton:disabled{background-color:gray;}";

// Once disabled, an open preset gets the brand fill without a border, the same fill as
// PresetChosen.
inline constexpr char PresetOpen[]
    = "QPushButton{background-color:" TREL_PANEL_COLOR ";border:1px groove " TREL_BRAND_COLOR
      ";color:#ffffff;"
      "font:bold 16px \"Calibri\";border-radius:2px;}"
      "QPushButton:hover{background-color:" TREL_BRAND_HOVER_COLOR ";border:none;}"
      "QPushButton:pressed{background-color:rgb(109,109,109);}"
      "QPushButton:disabled{background-color:" TREL_BRAND_COLOR ";border:none;}";

// Without hover, pressed or disabled rules, the chosen preset keeps one look in those states.
inline constexpr char PresetChosen[] = "QPushButton{background-color:" TREL_BRAND_COLOR
                                       ";border:none;color:#ffffff;font:bold 16px \"Calibri\";"
                                       "border-radius:2px;}";

inline constexpr char GroupTitle[] = "QGroupBox{color:#A6B7CD;font:16px \"Calibri\";}";
// Has no selector, so it applies to the widget it is set on and to that widget's children.
inline constexpr char Field[] = "color: " TREL_TEXT_COLOR ";\nbackground-color: #1a1a1a;";
inline constexpr char FieldNoBorder[]
    = "color:" TREL_TEXT_COLOR ";background-color:#1a1a1a;border:none;";

// The selector limits the colour to spin boxes.
inline constexpr char LiftLow[] = "QDoubleSpinBox{background-color:rgb(255, 255, 127);}";
inline constexpr char LiftOk[] = "QDoubleSpinBox{background-color:rgb(255, 255, 255);}";

} // namespace TrelSupportStyles
