#pragma once

// The operation modes: which tool the user works with. The central widget keeps the
// current one, the tool-button group ids are these numbers, and the 3D view, the support
// manager and the panels test them. They travel as plain ints through the signals and
// slots, so they are int constants rather than an enum class; the numbers are fixed.
namespace TrelOperationMode {

// The initial mode; the view treats a change to it as a change to Move.
inline constexpr int Default = 0;
inline constexpr int OneClickPrint = 1;
inline constexpr int Move = 2;
inline constexpr int Rotate = 3;
inline constexpr int Scale = 4;
inline constexpr int AutoSupport = 5;
inline constexpr int SupportEdit = 6;
inline constexpr int Text = 7;
// No panel and no mouse work of its own.
inline constexpr int Idle = 8;
// The rotation panel's face selection: a clicked face is laid on the tray.
inline constexpr int FaceSelection = 9;
inline constexpr int HoleDrilling = 10;
inline constexpr int Split = 11;
inline constexpr int DentalArrangement = 12;
inline constexpr int ScanToModel = 13;
inline constexpr int Hollow = 14;
inline constexpr int Copy = 15;
inline constexpr int Repair = 16;
inline constexpr int Inlay = 17;
inline constexpr int DentalEditor = 18;
// Select and delete triangles.
inline constexpr int Trimming = 19;
inline constexpr int Slice = 20;
// The external dental tool's panel.
inline constexpr int Halvo = 21;
inline constexpr int DeveloperTool = 22;

} // namespace TrelOperationMode
