#pragma once

// The few colours that code must spell inside a style sheet it builds, written once.
// Macros, not constants, so that a sheet stays one string literal made at compile time
// ("color:" TREL_BRAND_COLOR ";") and reads the same as the literal it replaces.

// The brand blue of titles, action buttons and selection frames.
#define TREL_BRAND_COLOR "#00A3E0"
