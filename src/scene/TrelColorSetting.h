/*
 * Declares the colors as static constants, read through the class name without an object. Each is
 * defined once in the matching source file, so changing a value there does not recompile the code
 * that includes this header, while adding a color needs both a declaration and a definition.
 */
#pragma once

#include <QColor>

// The shared palette of models, supports and gum lines; all opaque.
class TrelColorSetting
{
public:
    static const QColor UNSELECTED_COLOR;
    static const QColor UNSELECTED_HIGHLIGHT_COLOR;
    static const QColor SELECTED_COLOR;
    static const QColor SELECTED_HIGHLIGHT_COLOR;
    static const QColor BEYOND_AREA_COLOR;
    static const QColor BEYOND_AREA_NOSELECT_COLOR;
    static const QColor EDIT_SUPPORT_MODE_COLOR;
    static const QColor HOVERED_COLOR;
    static const QColor SUPPORT_GENERAL_UNSELECT_COLOR;
    static const QColor SUPPORT_GENERAL_SELECTED_COLOR;
    static const QColor SUPPORT_MODE_EDIT_UNSELECT_COLOR;
    static const QColor SUPPORT_MODE_EDIT_SELECTED_COLOR;
    static const QColor SUPPORT_MODE_EDIT_HOVERED_COLOR;
    static const QColor SUPPORT_SLICE_MODE_COLOR;
    static const QColor GUMLINE_MODE_EDIT_UNSELECT_COLOR;
    static const QColor GUMLINE_MODE_EDIT_SELECTED_COLOR;
};
