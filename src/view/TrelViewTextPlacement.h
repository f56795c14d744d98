#pragma once

class QMouseEvent;
class QPoint;
class TrelWorldView;
class TrelWorldViewPrivate;

// The text tool's input (mode 7): the letters follow the surface under the mouse, and a click
// hands them with the model under them to the merge. The view makes it at the mode's first
// event and drops it when the mode ends; whether the letters could be laid lives here.
class TrelViewTextPlacement
{
public:
    TrelViewTextPlacement(TrelWorldView &view, TrelWorldViewPrivate &d);
    TrelViewTextPlacement(const TrelViewTextPlacement &) = delete;
    TrelViewTextPlacement &operator=(const TrelViewTextPlacement &) = delete;

    void hover(QMouseEvent *event);
    void press(QMouseEvent *event);
    // The preview of the letters on the surface under a widget point, and their placement
    // on the model there.
    void show(const QPoint &pos);
    void place(const QPoint &pos);

private:
    TrelWorldView &_view;
    TrelWorldViewPrivate &_d;
    // Whether the letters could be laid along the surface at the last preview.
    bool _textLaid = false;
};
