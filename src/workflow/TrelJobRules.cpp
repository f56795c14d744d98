/*
 * Turns raw input into decisions without keeping state: a key press into an action, a matrix into
 * a quaternion, and an export's name and source into what to write and which mode follows. Key
 * lookup walks a constant table from the top, so row order is part of its behaviour. The functions
 * don't depend on one another and can be called in any order.
 */
#include "workflow/TrelJobRules.h"

#include <cmath>
#include <iterator>

namespace TrelJobRules {

namespace {

// When anyModifiers is true, the modifiers field is not looked at.
struct KeyRow
{
    int key;
    Qt::KeyboardModifiers modifiers;
    bool anyModifiers;
    HotKey action;
};

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Tried in order; the first match wins, so Ctrl+S saves while Shift+S toggles the size tool.
const KeyRow keyTable[] = {
    {Qt::Key_A, ctrl, false, HotKey::SelectAll},
    {Qt::Key_L, ctrl, false, HotKey::LeftView},
    {Qt::Key_R, ctrl, false, HotKey::RightView},
    {Qt::Key_T, ctrl, false, HotKey::TopView},
    {Qt::Key_P, ctrl, false, HotKey::HomeView},
    {Qt::Key_B, ctrl, false, HotKey::FrontView},
    {Qt::Key_A, ctrlShift, false, HotKey::DeselectAll},
    {Qt::Key_D, ctrl, false, HotKey::Copy},
    {Qt::Key_X, ctrlShift, false, HotKey::MirrorX},
    {Qt::Key_Y, ctrlShift, false, HotKey::MirrorY},
    {Qt::Key_Z, ctrlShift, false, HotKey::MirrorZ},
    {Qt::Key_S, ctrlShift, false, HotKey::SaveAs},
    {Qt::Key_N, ctrl, false, HotKey::NewProject},
    {Qt::Key_Q, ctrl, false, HotKey::CancelAll},
    {Qt::Key_S, ctrl, false, HotKey::Save},
    {Qt::Key_O, ctrl, false, HotKey::Open},
    {Qt::Key_Y, ctrl, false, HotKey::Redo},
    {Qt::Key_Z, ctrl, false, HotKey::Undo},
    {Qt::Key_E, ctrl, false, HotKey::ExportStl},
    {Qt::Key_M, {}, true, HotKey::MoveTool},
    {Qt::Key_O, {}, true, HotKey::QuickPrintTool},
    {Qt::Key_R, {}, true, HotKey::RotateTool},
    {Qt::Key_S, {}, true, HotKey::SizeTool},
    {Qt::Key_G, {}, true, HotKey::SupportTool},
    {Qt::Key_Delete, {}, true, HotKey::Delete},
};

} // namespace

// The Ctrl rows for O, R and S must stay above the plain letter rows, or Ctrl+O would pick the
// quick print tool. Ctrl+Shift+R matches no exact row and so falls to the rotate tool.
HotKey hotKeyFor(int key, Qt::KeyboardModifiers modifiers)
{
    for (const KeyRow &row : keyTable)
        if (row.key == key && (row.anyModifiers || row.modifiers == modifiers))
            return row.action;
    return HotKey::None;
}

// Choosing the largest term keeps the divisor s away from zero. A half turn about z has the
// diagonal -1, -1, 1 and trace -1, so the last branch gives s = 4, z = 1 and w = 0. Nothing is
// normalised, so scale in m leads to a quaternion that is not of unit length.
QQuaternion rotationToQuaternion(const QMatrix4x4 &m)
{
    const float m00 = m(0, 0), m01 = m(0, 1), m02 = m(0, 2);
    const float m10 = m(1, 0), m11 = m(1, 1), m12 = m(1, 2);
    const float m20 = m(2, 0), m21 = m(2, 1), m22 = m(2, 2);
    const float t = m00 + m11 + m22;
    float w, x, y, z;
    if (t > 0.0f) {
        const float s = 2.0f * std::sqrt(t + 1.0f);
        w = s / 4.0f;
        x = (m21 - m12) / s;
        y = (m02 - m20) / s;
        z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        w = (m21 - m12) / s;
        x = s / 4.0f;
        y = (m01 + m10) / s;
        z = (m02 + m20) / s;
    } else if (m11 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        w = (m02 - m20) / s;
        x = (m01 + m10) / s;
        y = s / 4.0f;
        z = (m12 + m21) / s;
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        w = (m10 - m01) / s;
        x = (m02 + m20) / s;
        y = (m12 + m21) / s;
        z = s / 4.0f;
    }
    return QQuaternion(w, x, y, z);
}

QString stlTargetName(const QString &chosen)
{
    // "Part.STL" stays as it is, while "part.obj" becomes "part.obj.stl".
    if (chosen.endsWith(QLatin1String(".stl"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QLatin1String(".stl");
}

// Source kinds other than 0 and 1 keep the current mode.
int loadedFileModeAfterExport(int sourceKind, int currentMode)
{
    if (sourceKind == 1)
        return 1;
    if (sourceKind == 0)
        return 3;
    return currentMode;
}

} // namespace TrelJobRules
