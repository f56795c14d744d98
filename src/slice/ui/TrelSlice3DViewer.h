#pragma once

#include "slice/TrelSlicePreview.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLWidget>
#include <QPoint>
#include <QSharedPointer>
#include <QVector3D>
#include <QVector4D>

#include <memory>

class TrelClipNode;
class TrelGroup;
class TrelModelInstance;
class TrelOutline;
class TrelRenderSceneVistor;
class TrelSliceLayer;
class TrelSupportInstance;
class TrelTessellator;
class TrelWorldViewTransfrom;
class TrelWorldViewTray;

// The 3D view of the slice preview: the current printer's tray, the layers of a loaded
// file stacked at their heights, the current layer as a plate or filled contours and,
// after slicing, the sliced models and supports cut flat at the current layer. An
// orthographic camera whose frustum height grows with the square of the distance; the
// right button turns, the middle one pans, the wheel zooms about the cursor.
//
// The scene nodes are held by shared pointers; the sliced models and supports are the
// scene's own instances, of which the groups here become one more parent. GUI thread only.
class TrelSlice3DViewer : public QOpenGLWidget, protected QOpenGLFunctions_2_1
{
    Q_OBJECT
public:
    using SupportMap
        = QMap<TrelModelInstance *, QSharedPointer<QList<QSharedPointer<TrelSupportInstance>>>>;

    explicit TrelSlice3DViewer(QWidget *parent = nullptr);
    ~TrelSlice3DViewer() override;

    // Camera start distance and tray of the current printer type.
    void setupViewSetting();
    void setReviewLayerMode(ReviewLayerMode mode);
    ReviewLayerMode reviewLayerMode() const { return m_reviewMode; }

    void setSlicedInst(const QList<QSharedPointer<TrelModelInstance>> &instances);
    void setSlicedSupports(const SupportMap &supports);
    void resetSliceInstAndSupports();
    void resetSliceOutLine();

    // Package pictures in file order with the layer number of each; nothing for lists of
    // different lengths or a stack thinner than 0.01 mm.
    void setRasterLayers(const QList<QImage> &images, const QList<unsigned int> &layerNumbers,
                         float thickness);
    // SLC layers, one vertex and one triangle list per layer.
    void setVectorLayer(const QList<QSharedPointer<QList<QVector3D>>> &vertices,
                        const QList<QSharedPointer<QList<unsigned int>>> &triangles,
                        float thickness);
    void setCurrentLayerHeight(float height);
    void setCurrentLayerImage(const QImage &picture, float height, bool clearStack);
    void setCurrentLayerPolygons(const QList<QList<QVector3D>> &contours, float height,
                                 bool clearStack);
    // The cut that filled contours at this height lie on: just above the cut faces.
    static float contourCutHeight(float height);
    // A new result's first layer, filled contours at this height, is on its way: the models
    // and supports are cut where it will lie and the last result's layer is put away. The
    // window shows the page before the layer comes, and a frame drawn then cost a first
    // preview every triangle of the scene uncut; the layer's own frame finds the cut done.
    void awaitFirstLayer(float height);

    // Draws one frame of each kind of thing the preview shows (the tray, a cut model, a
    // filled layer) into its own framebuffer, hidden or not, and leaves the scene as it
    // was. A software renderer compiles its shaders at their first draw, which made the
    // first preview of a session wait about half a second; done once, while nobody waits.
    void prepareFirstFrame();
    bool firstFramePrepared() const { return m_firstFramePrepared; }

    void setStackHeight(float height) { m_stackHeight = height; }
    float stackHeight() const { return m_stackHeight; }
    void setMiniTray(bool miniTray) { m_miniTray = miniTray; }

    static float cameraDistanceGammaFilter(float distance);
    void updateFrustumWidthAndHeight();
    void manipulateCamera();

    // Read back by the page's tests and the views' checks.
    float cameraDistance() const { return m_distance; }
    void setCameraDistance(float distance);
    float frustumWidth() const { return m_frustumWidth; }
    float frustumHeight() const { return m_frustumHeight; }
    float aspect() const { return m_aspect; }
    QVector4D clipPlane() const;
    const QMap<float, QSharedPointer<TrelSliceLayer>> &stackLayers() const { return m_stackMap; }
    unsigned stackChildCount() const;
    unsigned modelCount() const;
    unsigned supportCount() const;
    TrelSliceLayer *currentLayer() const { return m_currentLayer.data(); }
    TrelWorldViewTransfrom *camera() const { return m_camera.data(); }
    bool glReady() const { return m_glReady; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    bool installStateSets();
    static void fullAreaRectangle(TrelSliceLayer &layer, float z, const QVector3D &area);
    QVector3D buildArea() const;

    float m_distance = 1000.0f;
    float m_previousDistance = 1000.0f;
    float m_frustumWidth = 0.0f;
    float m_frustumHeight = 0.0f;
    // Before the first resize the widget's own size decides; a height of 0 counts as 1.
    float m_aspect = 1.0f;
    QMatrix4x4 m_projection;
    QMatrix4x4 m_view;
    QPoint m_lastPos;
    QPoint m_lastDelta;
    std::unique_ptr<TrelTessellator> m_tessellator;

    QSharedPointer<TrelRenderSceneVistor> m_renderVisitor;
    QSharedPointer<TrelGroup> m_root;
    QSharedPointer<TrelWorldViewTransfrom> m_camera;
    QSharedPointer<TrelWorldViewTray> m_tray;
    QSharedPointer<TrelClipNode> m_clipNode;
    QSharedPointer<TrelGroup> m_modelGroup;
    QSharedPointer<TrelGroup> m_supportGroup;
    QSharedPointer<TrelOutline> m_stackNode;
    QSharedPointer<TrelOutline> m_currentLayerNode;
    QSharedPointer<TrelSliceLayer> m_currentLayer;
    QMap<float, QSharedPointer<TrelSliceLayer>> m_stackMap;

    float m_stackHeight = 1.0f;
    QString m_series;
    ReviewLayerMode m_reviewMode = ReviewSlicedScene;
    bool m_miniTray = false;
    bool m_glReady = false;
    bool m_firstFramePrepared = false;
};
