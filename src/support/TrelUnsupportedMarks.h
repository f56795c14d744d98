#pragma once

#include "scenegraph/TrelDrawable.h"

#include <QList>
#include <QOpenGLBuffer>
#include <QSharedPointer>
#include <QVector3D>
#include <QWeakPointer>

#include <functional>

class TrelModelInstance;

// Where the last support generation left sampled overhang points without a support, drawn
// as small red markers so the technician sees where a print can fail. Each model's points
// are kept in its own frame, so they follow the model when it moves; a model that is gone,
// or has no supports any more (cleared, or the generation undone), shows none.
class TrelUnsupportedMarks : public TrelDrawable
{
public:
    using HasSupports = std::function<bool(TrelModelInstance *)>;

    explicit TrelUnsupportedMarks(HasSupports hasSupports = {});
    ~TrelUnsupportedMarks() override;

    // Replaces the model's marks by points given in world coordinates.
    void setPoints(const QSharedPointer<TrelModelInstance> &instance,
                   const QList<QVector3D> &worldPoints);
    void clear();
    // The marks shown now, in world coordinates, model by model in the order they were set.
    QList<QVector3D> shownPoints() const;

    void draw(TrelRenderInfo &renderInfo) override;

    // The marker's half size in millimetres: seen at the whole tray's zoom, small beside
    // the sampling's spacing of a few millimetres.
    static constexpr float markerRadius = 0.6f;

private:
    struct ModelMarks
    {
        QWeakPointer<TrelModelInstance> instance;
        QList<QVector3D> localPoints;
    };

    HasSupports m_hasSupports;
    QList<ModelMarks> m_marks;
    QList<QVector3D> m_uploaded;
    QOpenGLBuffer m_buffer;
};
