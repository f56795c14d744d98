#pragma once

#include "printer/TrelPrinterTypeUpdater.h"
#include "render/TrelViewUpdaterDelegates.h"
#include "scenegraph/TrelCameraDistanceDelegate.h"

#include <QList>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLWidget>
#include <QPoint>
#include <QSharedPointer>
#include <QVector3D>

#include <functional>

class QTimer;
class Texture2D;
class TrelModelInstance;
class TrelModelInstanceManager;
class TrelWorldViewPrivate;

// The one interactive OpenGL view of the build tray and the scene. Its state lives in the
// private data behind _d; the camera maths is in TrelViewCamera.
class TrelWorldView : public QOpenGLWidget,
                      protected QOpenGLFunctions_2_1,
                      public TrelPrinterTypeUpdater,
                      public TrelRepaintDelegate,
                      public TrelCameraDistanceDelegate
{
    Q_OBJECT
public:
    enum CylinderAxis { X_AXIS = 0, Y_AXIS = 1, Z_AXIS = 2, NONE_AXIS = 3 };

    explicit TrelWorldView(QWidget *parent = nullptr);
    ~TrelWorldView() override;

    TrelModelInstanceManager *getModelInstanceManager() const;

    void resetDeviceType();
    void updateType(const QString &type) override;
    void scheduleRepaint() override { update(); }

    // Camera (zoom, turn, pan, presets).
    void setCameraDistance(float distance);
    void updateCameraDist(float distance) override;
    static float cameraDistanceGammaFilter(float distance);
    void updateFrustumWidthAndHeight();
    void TopView();
    void FrontView();
    void RightView();
    void LeftView();
    void BottomView();
    void doAnimation(const QVector3D &angles, double duration, const QVector3D &position);
    void ResetCamera();
    QMatrix4x4 obtainWorldViewTrayMVPWMatrix() const;
    bool isRotatePan(QMouseEvent *event) const;
    bool isTranslatePan(QMouseEvent *event) const;
    void handleRotatePan();
    void handleTranslatePan();
    void setShowLittleTrayLine(bool show);
    void setBoundingBoxShow(bool show);

    // The animation clock in milliseconds; the elapsed timer unless a test sets one.
    void setClock(std::function<qint64()> clock);
    bool openGLFailed() const { return m_glFailed; }
    TrelWorldViewPrivate *privateData() const { return _d; }

    // Build volume in whole millimetres, read by the render pass (TrelBuildArea).
    static int &_build_area_width;
    static int &_build_area_height;
    static int &_build_area_z;
    static QSharedPointer<Texture2D> _texCircle;

signals:
    void contextConstructed();
    void errorAboutOpenGL();
    void rightBtnClicked(QPoint);
    void hasSelectedInstance(bool, bool);
    void setUIstate();
    void setPlanePos(float);
    void setPlanePos2(QVector3D);
    void clipBtnEnable(bool);
    void haveReferencePlane(bool);
    void sig_ActivatePlaneAdjustbtn(bool);
    void sig_defaultOperateState();
    void sig_OpenglContext();

public slots:
    void onSliderDownPlaneChanged(int value);
    void onSliderUpPlaneChanged(int value);
    void onCollectInfo() {}
    void onCollectOverview() {}
    void setThickness(float thickness);
    void needUpdate() { update(); }
    void setManipulator(bool shown);
    void onSetMiniTray(int minitray);

private slots:
    void onUpdateTick();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void onSelectionChanged(bool hasSelected);
    bool buildStateSets();

    TrelWorldViewPrivate *_d;
    // Left clicks are honoured from the start: the work-flow only re-enables it after jobs.
    bool _leftButtonEnabled = true;
    bool _manipulatorMode = true;
    bool _manipulatorShown = true;
    bool _defaultModeRequested = false;
    QPoint *_fontClickState = nullptr;
    float _scanBaseHeight = 0.0f;
    int _referencePlaneIndex = 0;
    bool _clipPlaneSet = false;
    bool _deleteEdgeTriangles = true;
    bool _adjustReferencePlane = true;
    int _selectTriangleFaceType = 1;
    float _holeDiameter = 0.0f;
    float _wallThickness = 0.0f;
    QList<QVector3D> *_referencePoints = nullptr;
    QList<bool> *_chainOptions = nullptr;
    float _planeHeight = 0.0f;
    bool _selectFacePending = false;
    TrelModelInstance *_gumLineInstance = nullptr;
    void *_offFormat = nullptr; // the mesh-processing worker arrives with the in-view repair
    float _brushDiameter = 5.0f;
    float _levelInTriangle = 1.0f;
    int _miniTray = 0;
    bool m_glFailed = false;
};
