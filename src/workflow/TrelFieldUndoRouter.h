#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;
class QUndoStack;
class QWidget;

// Ctrl+Z and Ctrl+Y in a text or number field of the window. A field takes them for its
// own text only while its text differs from what it held when it got the focus or when
// the scene last took or gave back a step; otherwise (a field that Cut or Generate left
// the focus in, or one only looked at) the keys undo and redo the scene, as everywhere
// else in the window. Installed on the application for one window.
class TrelFieldUndoRouter : public QObject
{
    Q_OBJECT

public:
    // undo and redo run the scene's steps; window is the one whose fields are routed.
    TrelFieldUndoRouter(QWidget *window, QUndoStack *stack, std::function<void()> undo,
                        std::function<void()> redo);
    ~TrelFieldUndoRouter() override;

    // The line edit behind a focused field (a line edit, or a spin box's), or null.
    static QLineEdit *fieldOf(QObject *focus);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeBaseline();

    QPointer<QWidget> m_window;
    std::function<void()> m_undo;
    std::function<void()> m_redo;
    QPointer<QLineEdit> m_field;
    QString m_baseline;
};
