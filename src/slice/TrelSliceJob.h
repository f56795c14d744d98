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
#include <functional>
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
// while the meshes are bucketed, once per plane while they are cut and once per
// layer while the layers are filtered.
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
    // The scene is taken, and dropped after the contour stage: moved in, its hold on
    // the meshes' arrays is let go before the layers are filtered.
    void run(TrelSliceScene scene, SliceInfo &info, TrelProgressHandler *handler,
             const QString &preprocessCaption = QString(),
             const QString &slicingCaption = QString());

    // Contour stage: fills modelLayers and supportLayers. The large meshes are cut one
    // after the other, each on every core (its half-edges sorted into the planes' buckets
    // in chunks, then its planes cut side by side), with progress per chunk and per run of
    // planes; the small ones side by side, each on one thread, with progress per mesh. The
    // half-edges are only read: the cut keeps its marks apart. Moved in, each mesh's vertices and
    // half-edges are freed as soon as it is cut, when nothing else holds them.
    void spawnPreprocessLayers(const TrelSliceScene &scene, TrelProgressHandler *handler);
    void spawnPreprocessLayers(TrelSliceScene &&scene, TrelProgressHandler *handler);
    // Heights of the layer planes (single precision); throws CannotSlice for a
    // thickness that is not a positive number or that gives too many layers.
    std::vector<float> layerPlanes() const;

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
    QList<QList<TrelContourLayer>> cutItems(QList<TrelSliceMeshItem> &items,
                                            const std::vector<float> &planes,
                                            TrelProgressHandler *handler, bool models);
    struct MeshCut;
    // The meshes, one piece list per plane each, into their cut lists, side by side on
    // `threads` threads (0 every core; 1 the calling thread alone, then handler must be
    // null when it may not be called from there), with progress from `from` to `to`.
    // cutDone(mesh) is called on the thread that cut the mesh's last run. @pre the
    // half-edges fit the vertices (TrelSliceMeshItem::isConsistent).
    void cutMeshes(std::vector<MeshCut> &meshes, const std::vector<float> &planes,
                   TrelProgressHandler *handler, float from, float to, int threads,
                   const std::function<void(MeshCut &)> &cutDone);
    // A mesh's cut lists, the first three layers given the largest of their outlines.
    static QList<TrelContourLayer> takeLayers(MeshCut &mesh);
    // Half-edges by plane: plane k's are edges[starts[k]] up to edges[starts[k + 1]], in
    // ascending order.
    struct PlaneBuckets
    {
        std::vector<uint32_t> starts;
        std::vector<uint32_t> edges;
        size_t planes() const { return starts.empty() ? 0 : starts.size() - 1; }
    };
    // Sorts the half-edges [begin, end) into the buckets of the planes they span.
    void bucketHalfEdges(PlaneBuckets &buckets, const std::vector<HalfEdge> &halfEdges,
                         const QList<QVector3D> &vertices, const std::vector<float> &planes,
                         size_t begin, size_t end) const;
    QRectF m_sceneBounds;
};
