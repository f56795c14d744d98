#pragma once

// The few colours that code must spell inside a style sheet it builds, written once.
// Macros, not constants, so that a sheet stays one string literal made at compile time
// ("color:" TREL_BRAND_COLOR ";") and reads the same as the literal it replaces.

// The brand blue of titles, action buttons and selection frames.
#define TREL_BRAND_COLOR "#00A3E0"
// Its lighter shade under the pointer and darker one while pressed.
#define TREL_BRAND_HOVER_COLOR "#5CCEF9"
#define TREL_BRAND_PRESSED_COLOR "#0096CF"

// The dark grey of panels and pages, and the lighter grey of their title bars.
#define TREL_PANEL_COLOR "#272931"
#define TREL_HEADER_COLOR "#353945"

// The grey of ordinary text on those panels.
#define TREL_TEXT_COLOR "#A6A6A6"
