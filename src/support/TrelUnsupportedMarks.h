#pragma once

#include "scenegraph/TrelDrawable.h"

#include <QList>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QSharedPointer>
#include <QVector3D>
#include <QWeakPointer>

#include <functional>
#include <optional>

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

    // Replaces the model's marks by points given in world coordinates; past maxPoints an
    // even share of them, spread as they were.
    void setPoints(const QSharedPointer<TrelModelInstance> &instance,
                   const QList<QVector3D> &worldPoints);
    void clear();
    // The marks shown now, in world coordinates, model by model in the order they were set.
    QList<QVector3D> shownPoints() const;
    // The markers' triangles as drawn, built again only when the points, a model's
    // placement or whether it shows its marks changed since the last call.
    const QList<QVector3D> &markerVertices();

    void draw(TrelRenderInfo &renderInfo) override;

    // The marker's half size in millimetres: seen at the whole tray's zoom, small beside
    // the sampling's spacing of a few millimetres.
    static constexpr float markerRadius = 0.6f;
    // Marks kept and drawn at most, over all models: a generation that left a whole model
    // unsupported would otherwise draw hundreds of thousands of markers.
    static constexpr int maxPoints = 2000;

private:
    struct ModelMarks
    {
        QWeakPointer<TrelModelInstance> instance;
        QList<QVector3D> localPoints;
    };

    // Per model, the placement of its markers; none where they do not show.
    using Placement = std::optional<QMatrix4x4>;
    QList<Placement> placements() const;

    HasSupports m_hasSupports;
    QList<ModelMarks> m_marks;
    bool m_changed = true;
    QList<Placement> m_builtFor;
    QList<QVector3D> m_vertices;
    bool m_uploaded = false;
    QOpenGLBuffer m_buffer;
};
