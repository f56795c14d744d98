#pragma once

#include <QMatrix4x4>
#include <QQuaternion>
#include <QString>

#include <Qt>

// The central widget's decisions about keys, rotations and export names, kept apart from
// the widget so that they can be checked without one.
namespace TrelJobRules {

// What a key press asks for, in the order the key table tries its rows.
enum class HotKey {
    None,
    SelectAll,
    LeftView,
    RightView,
    TopView,
    HomeView,
    FrontView,
    DeselectAll,
    Copy,
    MirrorX,
    MirrorY,
    MirrorZ,
    SaveAs,
    NewProject,
    CancelAll,
    Save,
    Open,
    Redo,
    Undo,
    ExportStl,
    MoveTool,
    QuickPrintTool,
    RotateTool,
    SizeTool,
    SupportTool,
    Delete,
};

// The first row of the key table that matches: the Ctrl rows want exactly their modifiers,
// the tool letters and Delete take any.
HotKey hotKeyFor(int key, Qt::KeyboardModifiers modifiers);

// The rotation part of m as a quaternion (w, x, y, z), computed in single precision by the
// largest of the trace and the three diagonal elements.
QQuaternion rotationToQuaternion(const QMatrix4x4 &m);

// The STL target as written: a name without the ".stl" suffix (any letter case) gets it.
QString stlTargetName(const QString &chosen);

// The loaded-file mode after a finished package export, given the preview's source kind and
// the mode before; unchanged for a loaded package.
int loadedFileModeAfterExport(int sourceKind, int currentMode);

} // namespace TrelJobRules
