#pragma once

#include "scene/TrelInstancePointer.h"

#include <QMatrix4x4>
#include <QObject>
#include <QQuaternion>
#include <QSharedPointer>
#include <QVector3D>

class TrelBoolModel;
class TrelModelInstance;
class TrelPositionAttitudeTransfrom;

// The cut-plane preview: the 10 mm square of the resources under a transform of its own,
// drawn as a half-transparent dark surface. Hidden at the origin until placed.
class TrelModelSpliteData
{
public:
    TrelModelSpliteData();
    ~TrelModelSpliteData();

    // Shows or hides the square, always blended.
    void SetModeVisible(bool visible);
    bool isModeVisible() const;
    void SetPosition(QVector3D &position);
    void SetScale(QVector3D &scale);
    void setAttitude(QQuaternion &attitude);
    QQuaternion getAttitude() const;
    void GetTransformMatrix(QMatrix4x4 &matrix);

    QSharedPointer<TrelPositionAttitudeTransfrom> transform() const { return m_transform; }
    QSharedPointer<TrelBoolModel> drawable() const { return m_drawable; }

private:
    QSharedPointer<TrelBoolModel> m_drawable;
    QSharedPointer<TrelPositionAttitudeTransfrom> m_transform;
};

// Offered beside the split tool; it cuts nothing.
class TrelModeQieFen : public QObject
{
    Q_OBJECT

public:
    TrelModeQieFen();
    void QieFen(QVector3D &normal, QVector3D &point, TrelModelInstance &instance);
};
