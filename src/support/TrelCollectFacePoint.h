#pragma once

#include "scenegraph/TrelBoundingBoxf.h"
#include "scenegraph/TrelNodeVistor.h"
#include "support/TouchPoint.h"
#include "support/TrelSupportFace.h"
#include "support/TrelSupportParam.h"

#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QObject>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QString>

#include <atomic>
#include <vector>

class QImage;
struct FacetTri;
struct HalfEdge;

// Puts support points on the down-facing surfaces of a model at the support spacing: the
// down-facing faces are gathered into a mesh of their own, rendered from below at 9 pixels
// a millimetre in face-ID colours, and each image is sampled by calcImagePoint. With
// internal supports on, the faces a pass reached are removed and the rest rendered again,
// so that faces hidden above lower ones get points too.
//
// Runs in the generation's thread with its context current. Draws only its own gathered
// mesh, never the model's. Face keys are face numbers; the gathered mesh's colours are
// made from the keys, so an image pixel always names a face of the map.
class TrelCollectFacePoint : public TrelNodeVistor, public QObject
{
public:
    // Ends sampling early; thrown with 0 and caught inside apply(TrelModelInstance&).
    struct WorkStatus
    {
        int code = 0;
    };

    TrelCollectFacePoint();
    ~TrelCollectFacePoint() override;

    void setTouchPointVec(QList<QSharedPointer<TouchPoint>> &points) { m_touchPoints = points; }
    // From any thread.
    void setCancelWork(bool cancel) { m_cancel.store(cancel); }
    bool isCancelled() const { return m_cancel.load(); }
    // The run's copy of the parameters; a fresh collector takes the current ones.
    void setParameters(const TrelSupportParam::Values &values) { m_params = values; }
    const TrelSupportParam::Values &parameters() const { return m_params; }

    void reset() override {}
    // The sampling. Returns normally when cancelled, with the points made so far.
    void apply(TrelModelInstance &instance) override;
    // Takes the mesh's arrays and inverted flag.
    void apply(TrelModelData &mesh) override;

    QList<QSharedPointer<TouchPoint>> touchPoints() const { return m_touchPoints; }

    // Samples one rendered pass on a 0.2 mm lattice: every sample is traced back onto its
    // face, samples facing down by at least angle are kept and thinned to the one nearest
    // each spacing cell's centre, appended as touch points; usedFaces gets the keys of the
    // faces the samples reached, once each. Extra low points for the indications
    // "Surgical Guide", "Direct Aligner" and "Splint".
    virtual void calcImagePoint(QImage &image, int pixelsPerMm, float spacing, QRect &rect,
                                QList<unsigned int> &usedFaces, float angle);
    // Makes the gathered mesh anew from the faces left in the map, in key order, and puts
    // it in place of mesh under collected.
    void updateFaceIndex(QSharedPointer<TrelModelData> &mesh,
                         QSharedPointer<TrelModelInstance> &collected, TrelModelInstance &instance);

    // Swaps the second and third index of every listed face of mesh. Nothing calls it.
    static void changeVertexSequence(TrelModelData &mesh, const QList<unsigned int> &faces);

    // The camera of the face image for a model's world box: from 15 mm below it, looking up,
    // one pixel a ninth of a millimetre; an empty size when the box has no width or depth.
    static void sampleCamera(const TrelBoundingBoxf &bounds, QMatrix4x4 &view,
                             QMatrix4x4 &projection, QSize &size);

    // The indication; only the sampling reads it.
    QString modelTypeName;

    int passCount() const { return m_passes; }

protected:
    std::vector<FacetTri> *m_faceArray = nullptr;
    std::vector<HalfEdge> *m_halfEdgeArray = nullptr;
    QList<QVector3D> *m_normalArray = nullptr;
    QList<QVector3D> *m_vertexArray = nullptr;
    QList<unsigned int> *m_indexArray = nullptr;
    QList<QVector4D> *m_colorArray = nullptr;
    bool m_inverted = false;
    QMap<int, TrelSupportSpace::Face> m_faceMap;
    QList<QSharedPointer<TouchPoint>> m_touchPoints;
    QMatrix4x4 m_localToWorld;
    QMatrix4x4 m_projection;
    QMatrix4x4 m_view;
    TrelBoundingBoxf m_bounds;
    TrelModelInstance *m_instance = nullptr;

private:
    QSharedPointer<TrelModelData> gather(bool &any);
    void checkCancel() const;

    std::atomic<bool> m_cancel{false};
    TrelSupportParam::Values m_params;
    int m_passes = 0;
};
