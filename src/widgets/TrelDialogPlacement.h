#pragma once

class QWidget;

// Where every dialog and message box opens: centred over the window it belongs to (its
// parent's window, else the modal dialog or the window in front, else the main window),
// kept on the screen, raised above that window.
namespace TrelDialogPlacement {

// The window a parentless dialog belongs to: the modal dialog in front, the active
// window, else the largest visible top-level window; null when there is none.
QWidget *ownerFor(QWidget *parent);

// Moves dialog, a top-level widget, so that it is centred over owner's window.
void centreOver(QWidget *dialog, QWidget *owner);

// Centres the dialog over its owner, then shows and raises it.
void showOver(QWidget *dialog, QWidget *owner = nullptr);

} // namespace TrelDialogPlacement
