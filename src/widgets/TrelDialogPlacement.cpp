/*
 * Chooses the window a dialog belongs to and places the dialog over its middle, kept within a
 * screen. showOver() settles the size first, then has centreOver() work out the position, and
 * shows the dialog last, so that it appears already in place.
 */
#include "widgets/TrelDialogPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace TrelDialogPlacement {

QWidget *ownerFor(QWidget *parent)
{
    if (parent)
        return parent->window();
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    QWidget *largest = nullptr;
    int area = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Starting from 0 leaves out windows without area; if none remains the result is null, and
        // centreOver() falls back to the primary screen.
        const int a = widget->width() * widget->height();
        if (widget->isVisible() && !widget->isMinimized() && a > area) {
            largest = widget;
            area = a;
        }
    }
    return largest;
}

void centreOver(QWidget *dialog, QWidget *owner)
{
    if (!dialog)
        return;
    QWidget *window = owner ? owner->window() : ownerFor(nullptr);
    // The search can return the dialog itself, which cannot serve as its own reference.
    if (window == dialog)
        window = nullptr;
    const QSize size = dialog->size().isValid() && !dialog->size().isEmpty() ? dialog->size()
                                                                             : dialog->sizeHint();
    QRect area;
    QScreen *screen = nullptr;
    if (window && window->isVisible()) {
        area = window->frameGeometry();
        screen = window->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (area.isEmpty() && screen)
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(area.center());
    // A dialog larger than what it belongs to still starts on the screen, title bar first.
    if (screen) {
        const QRect room = screen->availableGeometry();
        // The left bound is applied last and so wins: with a room 1920 wide starting at 0 and a
        // dialog 2000 wide, the inner value is at most -81 and the result is 0.
        placed.moveLeft(
            std::max(room.left(), std::min(placed.left(), room.right() - size.width())));
        placed.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() - size.height())));
    }
    dialog->move(placed.topLeft());
}

void showOver(QWidget *dialog, QWidget *owner)
{
    if (!dialog)
        return;
    // Polishing applies style settings that can change the size hint, so it comes before
    // measuring.
    dialog->ensurePolished();
    if (dialog->size().isEmpty() || !dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    centreOver(dialog, owner ? owner : ownerFor(dialog->parentWidget()));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace TrelDialogPlacement
