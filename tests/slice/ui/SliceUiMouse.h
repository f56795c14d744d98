#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace SliceUiTest {

// One mouse event sent straight to w, with the buttons held after it.
inline void mouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                  Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace SliceUiTest
