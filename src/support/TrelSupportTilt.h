#pragma once

#include <QVector3D>

struct TrelHeadTiltRecord;

class TrelModelInstance;
class TrelSupportInstance;
class TrelSupportEditing;
class TrelSupportListener;
class TrelSupportSizes;
struct TrelSupportTreeData;
struct TrelSupportStore;

// The arrow keys' tilt of the selected heads about their touch points, and the replays of
// its undo command. Presses on one selection in a row are one undo step.
class TrelSupportTilt
{
public:
    TrelSupportTilt(TrelSupportStore &store, TrelSupportListener &listener, TrelSupportSizes &sizes,
                    TrelSupportEditing &editing);
    ~TrelSupportTilt();
    TrelSupportTilt(const TrelSupportTilt &) = delete;
    TrelSupportTilt &operator=(const TrelSupportTilt &) = delete;

    enum Direction { Up = 0, Down = 1, Left = 2, Right = 3 };
    // The axis to turn a head of direction v about for key d; left as it was when a tested
    // component of v is not a number.
    static void getRotateAxis(Direction d, QVector3D &axis, QVector3D v);

    void onHeadToLeft();
    void onHeadToUp();
    void onHeadToRigth();
    void onHeadToDown();
    // The replays of a tilt's undo command: forward sets the heads as after the presses and
    // takes the struts out, backward puts both back.
    void onInternalTiltHeads(const TrelHeadTiltRecord &record, bool forward);

private:
    void tiltSelectedHeads(int direction);

    TrelSupportStore &m_store;
    TrelSupportListener &m_listener;
    TrelSupportSizes &m_sizes;
    TrelSupportEditing &m_editing;
};
