#pragma once

#include <QVector3D>

struct TrelHeadTiltRecord;

class TrelModelInstance;
class TrelSupportInstance;
class TrelSupportManager;
struct TrelSupportTreeData;
struct TrelSupportStore;

// The arrow keys' tilt of the selected heads about their touch points, and the replays of
// its undo command. Presses on one selection in a row are one undo step.
class TrelSupportTilt
{
public:
    TrelSupportTilt(TrelSupportManager &manager, TrelSupportStore &store);
    ~TrelSupportTilt();
    TrelSupportTilt(const TrelSupportTilt &) = delete;
    TrelSupportTilt &operator=(const TrelSupportTilt &) = delete;

    void onHeadToLeft();
    void onHeadToUp();
    void onHeadToRigth();
    void onHeadToDown();
    // The replays of a tilt's undo command: forward sets the heads as after the presses and
    // takes the struts out, backward puts both back.
    void onInternalTiltHeads(const TrelHeadTiltRecord &record, bool forward);

private:
    void tiltSelectedHeads(int direction);

    TrelSupportManager &m_manager;
    TrelSupportStore &m_store;
};
