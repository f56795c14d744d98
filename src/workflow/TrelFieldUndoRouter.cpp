/*
 * Decides, for each Ctrl+Z or Ctrl+Y pressed in a text or spin box field, whether the field or the
 * scene takes the key. An application-wide event filter remembers the field's text as a baseline
 * on focus and after each change of the undo stack's index, and compares the text with it when a
 * key comes. Returning false passes the event on; returning true keeps it from the field.
 */
#include "workflow/TrelFieldUndoRouter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QUndoStack>

namespace {

enum class Key { None, Undo, Redo };

// The window's own keys (Ctrl+Shift+Z mirrors along z, so only the plain pairs count).
Key keyOf(const QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers
        = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The test is for equality, so Ctrl+Alt+Z is left alone too; keypad and Meta bits were masked
    // out above.
    if (modifiers != Qt::ControlModifier)
        return Key::None;
    if (key->key() == Qt::Key_Z)
        return Key::Undo;
    if (key->key() == Qt::Key_Y)
        return Key::Redo;
    return Key::None;
}

} // namespace

TrelFieldUndoRouter::TrelFieldUndoRouter(QWidget *window, QUndoStack *stack,
                                         std::function<void()> undo, std::function<void()> redo)
    : QObject(window)
    , m_window(window)
    , m_undo(std::move(undo))
    , m_redo(std::move(redo))
{
    if (stack)
        connect(stack, &QUndoStack::indexChanged, this, [this] { takeBaseline(); });
    qApp->installEventFilter(this);
}

TrelFieldUndoRouter::~TrelFieldUndoRouter()
{
    qApp->removeEventFilter(this);
}

QLineEdit *TrelFieldUndoRouter::fieldOf(QObject *focus)
{
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return line;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
        return spin->findChild<QLineEdit *>();
    return nullptr;
}

void TrelFieldUndoRouter::takeBaseline()
{
    m_field = fieldOf(QApplication::focusWidget());
    m_baseline = m_field ? m_field->text() : QString();
}

bool TrelFieldUndoRouter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn) {
        if (fieldOf(watched) && watched == QApplication::focusWidget())
            takeBaseline();
        return false;
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    QWidget *focus = QApplication::focusWidget();
    QLineEdit *field = fieldOf(focus);
    if (!field || watched != focus || !m_window || focus->window() != m_window->window())
        return false;
    const Key key = keyOf(event);
    if (key == Key::None)
        return false;
    if (field != m_field)
        takeBaseline();
    // With a baseline of 5 and 57 typed, Ctrl+Z belongs to the field; once the text is 5 again,
    // the next Ctrl+Z goes to the scene, even if the field still has steps of its own.
    const bool ownText
        = !field->isReadOnly() && field->text() != m_baseline
          && (key == Key::Undo ? field->isUndoAvailable() : field->isRedoAvailable());
    if (ownText)
        return false;
    // The key is the window's: kept from the field, and from the menu's shortcut too, so
    // that the scene's step is taken once.
    event->accept();
    // Qt sends a ShortcutOverride before the KeyPress of the same stroke; both are consumed, but
    // the step runs on the second alone.
    if (type == QEvent::KeyPress) {
        const std::function<void()> &step = key == Key::Undo ? m_undo : m_redo;
        if (step)
            step();
    }
    return true;
}

#include "moc_TrelFieldUndoRouter.cpp"
