#pragma once

#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"
#include "slice/SliceInfo.h"
#include "slice/TrelLayerFilter.h"
#include "slice/TrelSliceMeshItem.h"

#include <QByteArray>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QVector2D>

#include <atomic>
#include <vector>

class TrelProgressHandler;

// One raw contour piece as the cutter makes it. The cut computes every point in single
// precision, so the points are held as floats: half the memory of a QPolygonF, and
// toPolygons() gives back the very same points in double.
using TrelContourPiece = QList<QVector2D>;
// The pieces of one mesh in one layer.
using TrelContourLayer = QList<TrelContourPiece>;

// The geometric work of one slicing job, without threads or widgets: cuts the
// scene's meshes into per-layer contour pieces, filters every layer and
// estimates time and resin. The slicing worker owns one, copies the job's
// profile and printer into it and runs it on its thread.
//
// A job unwinds by throwing WorkStatus. Cancel is polled once per half-edge
// while the meshes are bucketed and once per layer while the layers are
// filtered, so it takes effect within one half-edge or one layer.
class TrelSliceJob
{
public:
    struct WorkStatus
    {
        int code = 0;
    };
    enum StatusCode {
        NoModel = 2,
        // The profile cannot be sliced (thickness or Z scale not a positive
        // number, or more layers than any printer takes), or a mesh's half-edges
        // do not fit its vertices.
        CannotSlice = 3,
        Canceled = 5,
    };
    static constexpr int maxLayerCount = 100000;

    TrelSliceJob() = default;
    TrelSliceJob(const TrelSliceJob &) = delete;
    TrelSliceJob &operator=(const TrelSliceJob &) = delete;

    // Sets sliceHeight from the top of the scene (mm, before the Z scale): the
    // top times the profile's "offset_z", limited to the printer's z.
    void updateSliceHeight(float sceneTop);

    // Both stages of one job into info, with the two progress captions. A cancel
    // that arrives between the stages ends the job with Canceled, not with a result.
    // The scene is taken, and dropped after the contour stage: moved in, its copies of
    // the meshes are freed before the layers are filtered.
    void run(TrelSliceScene scene, SliceInfo &info, TrelProgressHandler *handler,
             const QString &preprocessCaption = QString(),
             const QString &slicingCaption = QString());

    // Contour stage: fills modelLayers and supportLayers. The meshes are cut side by
    // side; with one mesh alone progress is reported per half-edge, otherwise per mesh.
    void spawnPreprocessLayers(const TrelSliceScene &scene, TrelProgressHandler *handler);
    // Heights of the layer planes (single precision); throws CannotSlice for a
    // thickness that is not a positive number or that gives too many layers.
    std::vector<float> layerPlanes() const;
    // Sorts the half-edges of one mesh into the buckets of the planes they span.
    // @pre the half-edges fit the vertices (TrelSliceMeshItem::isConsistent), as
    // spawnPreprocessLayers checks before it calls this and spawnPolygons.
    void preprocessHalfEdge(std::vector<std::vector<uint32_t>> &buckets,
                            std::vector<HalfEdge> &halfEdges, const QList<QVector3D> &vertices,
                            const std::vector<float> &planes, TrelProgressHandler *handler,
                            int item, int items);
    // Cuts one mesh at every plane from the buckets, which it empties; one piece list
    // per layer.
    void spawnPolygons(QList<TrelContourLayer> &out, std::vector<std::vector<uint32_t>> &buckets,
                       std::vector<HalfEdge> &halfEdges, const QList<QVector3D> &vertices,
                       const std::vector<float> &planes, bool reversed);

    // Post-processing stage: filters every layer into info and sets the estimates. The
    // layers are filtered on every core; an exception of one layer's filtering (a cancel
    // among them) ends the stage with it.
    void postprocessLayers(SliceInfo &info, TrelProgressHandler *handler);
    // Screen size handed to the layer filter, by the mini-tray mode.
    QSize screenSize() const;
    // Estimated print time in seconds of layerCount layers; 0 where the profile
    // makes a time term infinite or undefined.
    static int estimatePrintTime(const SliceParameter &slice, const QString &printerType,
                                 int layerCount);
    // Effective lift speed (mm/s) of the general time formula.
    static double liftSpeed(float riseHeight, float motorSpeed);
    // A cell pattern over the scene's XY bounds; type 0 triangles, 1 diamonds, 2 hexagons.
    QPainterPath generateInfillMesh(float wallWidth, int density, int type) const;
    // A tray point (mm) in screen pixels, scaled by factor.
    QPointF transformToScreen(const QPointF &point, int factor) const;
    // The pieces in double precision, as the layer filter takes them.
    static QList<QPolygonF> toPolygons(const TrelContourLayer &pieces);
    static QByteArray serializePolygonList(const QList<QPolygonF> &polygons);
    static void serializeLayerParameter(const QList<QPolygonF> &polygons,
                                        const SliceParameter &parameter);

    void cancel() { canceled.store(true); }
    void resetEnvironment()
    {
        modelLayers.clear();
        supportLayers.clear();
    }

    Profile profile;
    TrelPrinterProperty printer;
    double sliceHeight = 0.0; // mm; layers are cut below it
    std::atomic<bool> miniTray{false};
    std::atomic<bool> canceled{false};

    TrelLayerFilter layerFilter;
    // Per mesh, per layer: the raw pieces of the contour stage.
    QList<QList<TrelContourLayer>> modelLayers;
    QList<QList<TrelContourLayer>> supportLayers;

private:
    void checkParameters() const;
    QList<QList<TrelContourLayer>> cutItems(const QList<TrelSliceMeshItem> &items,
                                            const std::vector<float> &planes,
                                            TrelProgressHandler *handler, bool models);
    QRectF m_sceneBounds;
};
