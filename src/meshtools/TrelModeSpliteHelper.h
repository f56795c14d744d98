#pragma once

#include "meshtools/TrelModelSpliteData.h"
#include "modelio/TrelModelInfo.h"
#include "scene/TrelInstancePointer.h"
#include "scenegraph/TrelBoundingBoxf.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQuaternion>
#include <QSharedPointer>
#include <QString>
#include <QVector3D>

#include <functional>

class TrelModelData;
class TrelModelDataToOffFormat;
class TrelModelInstance;
class TrelModelInstanceManager;
class QThread;
class TrelNode;
class TrelWorldView;

// What the split helper needs of its panel, which lives on the GUI thread: the helper calls
// it there.
class TrelSpliteDepthRange
{
public:
    virtual ~TrelSpliteDepthRange() = default;
    virtual void setDepthRange(float lowest, float highest) = 0;
};

// The engine of the split tool: one cutting plane (a point and a normal in world
// millimetres), the models the next cut applies to, a keep mask (1 the part behind the
// normal, 2 the part in front, 3 both) and the translucent square that shows the plane.
// A run cuts every model with the worker's plane cut and has the parts replace the models
// in one undo step.
//
// One per process (GetInstance), moved to a tool thread of its own; the view places the
// plane from the GUI thread while the panel's queued slots and the runs work on the
// helper's thread. The plane values and the model list sit under one mutex; the preview
// node, the panel's range and the information box are changed on the GUI thread only.
class TrelModeSpliteHelper : public QObject
{
    Q_OBJECT

public:
    static TrelModeSpliteHelper *GetInstance();

    // The panel as its depth range and its lifetime; the connections of its signals are
    // made beside it (meshtools/ui).
    void setSpliteWidget(QObject *panel, TrelSpliteDepthRange *range);
    void setWorldView(TrelWorldView *view);
    // The scene the runs read and remove from; the process-wide one when not set.
    void setModelInstanceManager(TrelModelInstanceManager *manager);
    // Back to home from the tool thread it was lent to, before that thread ends, so that a
    // later owner can move it again. A run waiting for the scene's thread gives that up.
    void returnTo(QThread *home);
    // The one-click chain's cancel, for its base and label (see
    // TrelModelDataToOffFormat::cancel); any thread.
    void cancel();
    void clearCancel();

    // The preview's node, for the view's scene.
    QSharedPointer<TrelNode> previewNode() const;
    const TrelModelSpliteData &planeData() const { return m_planeData; }

    // The plane state, read under the lock.
    QVector3D planePoint() const;
    QVector3D planeNormal() const;
    QQuaternion previewAttitude() const;
    QVector3D previewScale() const;
    bool isPreviewVisible() const;
    int keepMask() const;
    QList<TrelModelInstance *> instances() const;

    // The view's placement.
    void SetInstance(QList<TrelModelInstance *> instances);
    void SetPosition(QVector3D &position);
    void SetScale(QVector3D &scale);
    void SetDepth(float depth);
    void setRotate(QVector3D normal);
    void setRotate(int axis, float angle);
    void SetSplitePlaneVisible(bool show, TrelBoundingBoxf box);
    void viewShowAfterSplite(bool unused);
    TrelBoundingBoxf getCurrentInstancesBoundingBox() const;

    // The parts of one model, non-empty ones only; empty when the cut failed.
    QList<QSharedPointer<TrelModelData>> executeSplit(TrelModelInstance *instance);

    // The 11 characters of the one-click run's QR label.
    static const char *const labelText;

    // Stand-ins for the worker's honeycomb base and QR label, for tests while those
    // sources are not built.
    using BaseSource = std::function<QList<QSharedPointer<TrelModelData>>(TrelModelInstance *)>;
    using LabelSource = std::function<QSharedPointer<TrelModelData>(const QString &)>;
    void setUnionSourcesForTest(BaseSource base, LabelSource label);

public slots:
    void retranslateUi();
    void slot_attadio_changed(int axis, float angle);
    void slot_depth_changed(float depth);
    void slot_x_changed(float x);
    void slot_y_changed(float y);
    void slot_top_checkbox_stateChanged(bool checked);
    void slot_bottom_checkbox_stateChanged(bool checked);
    void slot_splitBtn_clicked();
    void setInitRotate();
    void slot_init();
    void hidePlane();
    void Splite();
    void spliteFixHeight(QList<TrelModelInstance *> inses, float thickness);
    void UnionSplite(TrelModelInstance *instance, QList<bool> checklist, float thickness,
                     float diam, QList<QVector3D> list);
    void Splite1(TrelModelInstance *instance);

signals:
    void sig_update();
    void sig_splite(TrelModelInstance *instance);
    void sig_spliteView_hide();
    void sig_DeleteSpliteSelectInstances(QList<TrelModelInstance *> instances);
    void spliteFinish(bool ok);
    void cannotSplit();
    void BoolOperateModelFinished(TrelModelInfo modelInfo, bool keepOriCoord = true);
    // The parts and the models they replace, with those models' supports, as one undo step.
    void BoolOperateModelReplacing(TrelModelInfo modelInfo, QList<TrelModelInstance *> replaced);
    // The one-click run's base could not be made; the GUI says so.
    void addBaseFailed();
    // The one-click run has ended, whatever its outcome: the dental chain is over.
    void unionSpliteEnded();
    void sig_unionDigHole(TrelModelInstance *instance, QList<bool> checklist, float a, float b,
                          QList<QVector3D> points);

private:
    TrelModeSpliteHelper();
    ~TrelModeSpliteHelper() override;

    enum class Move { Depth, X, Y };
    void movePlane(Move move, float value);
    // The preview state into its nodes, on the GUI thread.
    void syncPreview();
    void applyPreview();
    void setPreviewVisibleLocked(bool visible);
    void postDepthRange(const TrelBoundingBoxf &box);
    TrelBoundingBoxf boxOfLocked(const QList<TrelModelInstance *> &instances) const;
    // Cuts every model; false at the first with no part, with nothing kept.
    bool cutAll(const QList<TrelModelInstance *> &instances,
                QList<QSharedPointer<TrelModelData>> &parts, QList<TrelModelInstance *> &cut);
    QList<TrelModelInstance *>
    handOver(const QList<QSharedPointer<TrelModelData>> &parts, const QVector3D &position,
             const QStringList &names, const QList<TrelModelInstance *> &replaced,
             bool removeIntersecting = true,
             const std::function<void(const QList<TrelModelInstance *> &)> &beforeAnnounce = {});
    void failRun();
    TrelModelInstanceManager *manager() const;
    QString sourceNameOf(TrelModelInstance *instance, bool entryPath) const;
    void orientPiece(TrelModelInstance *piece, const QList<QVector3D> &points);
    void unionSpliteRun(TrelModelInstance *instance, QList<bool> checklist, float thickness,
                        float diam, QList<QVector3D> list);

    mutable QMutex m_mutex;
    float m_angleX = 0;
    float m_angleY = 0;
    float m_angleZ = 0;
    QVector3D m_planePoint;
    QVector3D m_previewScale{1, 1, 1};
    QVector3D m_planeNormal{0, 0, -1};
    QQuaternion m_attitude;
    bool m_previewVisible = false;
    int m_keepMask = 3;
    TrelModelSpliteData m_planeData;
    QList<TrelModelInstance *> m_instances;
    TrelWorldView *m_worldView = nullptr;
    TrelModelDataToOffFormat *m_worker = nullptr;
    QPointer<QObject> m_panel;
    TrelSpliteDepthRange *m_depthRange = nullptr;
    TrelModelInstanceManager *m_manager = nullptr;
    bool m_fitPending = false;
    QString m_caption;
    BaseSource m_baseSource;
    LabelSource m_labelSource;
};
