#pragma once

class TrelSupportClickProbe;

#include <QVector3D>

class QOpenGLContext;
class TrelProbeMesh;
class TrelRayProbe;

class TrelModelInstance;
class TrelSupportInstance;
class TrelSupportApply;
class TrelSupportInternalOperations;
class TrelSupportStruts;
struct TrelSupportTreeData;
struct TrelSupportStore;

// One support added with one click in Manual: what fits at the point, found with rays
// rendered in a context of its own (or answered by a ray probe set here), and pushed as one
// undo step. It keeps the click probe's model copy across clicks.
class TrelSupportAdder
{
public:
    TrelSupportAdder(TrelSupportStore &store, TrelSupportClickProbe &clickProbe,
                     TrelSupportStruts &struts, TrelSupportApply &pieceMaker,
                     TrelSupportInternalOperations &operations);
    ~TrelSupportAdder();
    TrelSupportAdder(const TrelSupportAdder &) = delete;
    TrelSupportAdder &operator=(const TrelSupportAdder &) = delete;

    // A probe (not owned) answers the rays instead of a render; null restores it.
    void setRayProbe(TrelRayProbe *probe) { m_rayProbe = probe; }
    void onAddSupport(TrelModelInstance *instance, QVector3D &point, QVector3D &direction,
                      QOpenGLContext *viewContext);
    void calcPositionByPtAndDire(TrelModelInstance *instance, QVector3D origin, QVector3D direction,
                                 float width, float length, float touchSize, bool &invalid,
                                 bool &hit, QVector3D &point, QVector3D &normal);
    void calcPositionByPtAndDire1(TrelModelInstance *instance, QVector3D origin,
                                  QVector3D direction, float width, float length, bool &invalid,
                                  bool &hit, QVector3D &point, QVector3D &normal);
    // The culled copy of the model's triangles the click and strut renders draw; kept for
    // the next click on the same model, so only the first click pays for making it.
    TrelProbeMesh *clickProbeMesh(TrelModelInstance *instance);
    // The foot point on the tray under top, leaning away from the model's centre.
    bool rotateSupport(TrelModelInstance *instance, QVector3D top, QVector3D &trayPoint,
                       float angle);

private:
    TrelSupportStore &m_store;
    TrelSupportClickProbe &m_clickProbe;
    TrelSupportStruts &m_struts;
    TrelSupportApply &m_pieceMaker;
    TrelSupportInternalOperations &m_operations;
    // Not owned; null renders the rays.
    TrelRayProbe *m_rayProbe = nullptr;
};
