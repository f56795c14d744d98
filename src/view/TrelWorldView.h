#pragma once

#include "labels/TrelFontProperty.h"
#include "labels/TrelText3dModelInstance.h"
#include "printer/TrelPrinterTypeUpdater.h"
#include "render/TrelCylinderAxis.h"
#include "render/TrelViewUpdaterDelegates.h"
#include "scenegraph/TrelCameraDistanceDelegate.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMatrix4x4>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLWidget>
#include <QPoint>
#include <QSharedPointer>
#include <QVector3D>

#include <functional>

class QKeyEvent;
class QThread;
class TrelDragPolygon;
class TrelModelData;
class QTimer;
class Texture2D;
class TrelBillBoard;
class TrelDragRect;
class TrelGumLineInstance;
class TrelGumLineManager;
class TrelModelDataToOffFormat;
class TrelModelInstance;
class TrelModelInstanceManager;
class TrelSupportInstance;
class TrelSupportManager;
class TrelViewManipulateDrag;
class TrelViewSupportEditInput;
class TrelViewTextPlacement;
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
    using CylinderAxis = TrelCylinderAxis;
    static constexpr CylinderAxis X_AXIS = TrelCylinderAxes::X_AXIS;
    static constexpr CylinderAxis Y_AXIS = TrelCylinderAxes::Y_AXIS;
    static constexpr CylinderAxis Z_AXIS = TrelCylinderAxes::Z_AXIS;
    static constexpr CylinderAxis NONE_AXIS = TrelCylinderAxes::NONE_AXIS;

    explicit TrelWorldView(QWidget *parent = nullptr);
    ~TrelWorldView() override;

    TrelModelInstanceManager *getModelInstanceManager() const;
    // The view's own mesh-processing worker, on the GUI thread.
    TrelModelDataToOffFormat *meshProcessingWorker() const { return _offFormat; }
    // The dental editor's hole fill runs on a thread of the view's own, one at a time.
    bool holeFillRunning() const { return _holeFillRunning; }
    TrelSupportManager *getSupportManager() const;
    TrelGumLineManager *getGumLineManager() const;
    // A node another part of the window draws over the scene with the plain colour program
    // (its own "color" uniform), in world coordinates; never picked.
    void addOverlay(const QSharedPointer<TrelNode> &node);
    // The mode set last; a change to 0 (and the start) runs and stores mode 2.
    int operationMode() const;
    bool isDefaultModeRequested() const { return _defaultModeRequested; }
    void setLeftButtonEnabled(bool enabled) { _leftButtonEnabled = enabled; }
    bool isLeftButtonEnabled() const { return _leftButtonEnabled; }
    // Whether Delete in scan-to-model mode deletes marked triangles rather than models; set
    // by the scan-to-model panel.
    bool deleteEdgeTriangles() const { return _deleteEdgeTriangles; }

    // What lies under a widget pixel (y down), by colour-id picking; the context must be
    // current.
    TrelModelInstance *getInstanceByScreen(QPoint pos);
    TrelBillBoard *getBillboardByScreen(const QPoint &pos);
    CylinderAxis getCylinderByScreen(const QPoint &pos);
    TrelSupportInstance *getSupportByScreen(QPoint pos, bool ignoreTransparency);

    // Click and rubber-band selection.
    void dotSelectInstance(QMouseEvent *event);
    void calculateRectBound();
    QList<TrelModelInstance *> boxSelectInstances(QMouseEvent *event);

    // The surface point, world normal (unit length) and triangle under a widget pixel. The
    // picked node is stored first, so it is set even when the result is false.
    bool getLineModelIntersection(const QPoint &pos, TrelModelInstance **instance, QVector3D &hit,
                                  QVector3D &normal, unsigned int &triangle);
    bool getLineModelIntersection(const QPoint &pos, TrelModelInstance **instance, QVector3D &hit,
                                  QVector3D &normal);
    bool getLineModelIntersectionData(const QPoint &pos, TrelModelInstance **instance,
                                      QList<QVector3D> &points, QList<QVector3D> &normals,
                                      QVector3D &first, int &walked);
    bool getLineSupportIntersection(const QPoint &pos, TrelSupportInstance **piece, QVector3D &hit,
                                    QVector3D &normal, bool ignoreTransparency);

    // Support editing: the tray point under the mouse (or the view line's point nearest to
    // the origin off the plate), the pieces inside the rubber band, the angle half of the
    // hover rule, and a click pick of a piece.
    QVector3D computeLineAndPlaneIntersectionSupport(QMouseEvent *event);
    QList<TrelSupportInstance *> boxSelectSupportInstances(QMouseEvent *event);
    bool canAddSupport(QVector3D &normal);
    void dotSelectSupportInstance(QMouseEvent *event);

    // The event's pixel with y up, as the projectors take it, and the tray point under it
    // (seen edge-on or from below, the nearest point of the view line).
    QPoint windowPoint(QMouseEvent *event) const;
    QVector3D computeLineAndPlaneIntersectionModel(QMouseEvent *event);
    // The move and scale handles show with the gizmo.
    void setHandlesVisible(bool visible);

    // The rubber band's rectangle from the press to the mouse, rebuilt and marked active;
    // the model and the support bands draw it.
    TrelDragRect &buildDragRect();

    // Hover colours and the indicators' zoom scale.
    void instanceRecoverWithHighlight(TrelModelInstance &instance);
    void instanceRecoverWithNoHighlight(TrelModelInstance &instance);
    void updateNormalIndicatorScale();
    void updateHemispheroidIndicatorScale();

    // Picked points of the three-point tools (gum lines).
    void dotSelectPointInSelectedGumLine(QMouseEvent *event);
    void clearGumLinePoint();
    TrelGumLineInstance *getPointInGumLineByScreen(QPoint pos);
    QList<TrelGumLineInstance *> boxSelectGumlines(QMouseEvent *event);
    void onDentalModeReleased(QMouseEvent *event);

    // The text preview under a widget point and its placement on the model there.
    void addText3dToShow(const QPoint &pos);
    void addText3dToModle(const QPoint &pos);
    // The latest click point of the text tool.
    void storeFontClick(const QPoint &pos);

    // Off-screen pictures of the scene from fixed viewpoints, independent of the camera.
    enum ViewType { ViewFront = 0, ViewTop = 1, ViewSide = 2, ViewPerspective = 3 };
    static constexpr int kSnapshotWidth = 640;
    static constexpr int kSnapshotHeight = 480;
    QImage spawnViewImage(ViewType type);
    // The triangle codes of one instance over the widget's size.
    void saveFboImg(QImage &img, TrelModelInstance *instance);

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
    // Frames of the scene drawn since the view was made (the benches and tests count them).
    int framesDrawn() const { return m_framesDrawn; }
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
    void labelDigHolePos(TrelModelInstance *instance);
    // Hand-offs of the in-view tools.
    void BoolSplite1();
    void BoolDigHole(TrelModelInstance *instance);
    void setSpliteBntDisable();
    // A click asked for a label the surface walk under it cannot carry: refused before any
    // merge starts.
    void textLabelDoesNotFit();
    void text3DUnionModel(QList<trelFontMatrixProperty> *placement, TrelModelInstance *target,
                          QStringList letters);
    void ChangeFontProperty(TrelFontProperty property);
    // Face marks deleted: the listed models' repair marks follow their flags.
    void refreshNeedRepair(QList<TrelModelInstance *> instancelist);
    // The editor's fill could not close the hole soundly: one line per model, saying why.
    void holeFillLeftDefects(QStringList lines);
    // Scan to model: the jobs a click or the panel's Repair starts, the panel's controls.
    void scanDentalModelReapair(TrelModelInstance *instance, float z, float basehight,
                                QVector3D norm, QVector3D point);
    void scanDentalModelListReapair(QList<TrelModelInstance *> instances, float z, float basehight,
                                    QVector3D norm, QVector3D point);
    // Queued to the worker's thread: the lists travel as copies.
    void unionScanRepairHollowSpiliteDigHole(TrelModelInstance *instance, float z, float basehight,
                                             float thicknees, float diam, QList<QVector3D> list,
                                             QList<bool> checklist, QVector3D norm, QVector3D pt);
    void setScanDentalBntDisable(bool visible);
    void setPlaneNormalAndPoint(QVector3D normal, QVector3D point);

public slots:
    void onOperationModeChanged(int mode);
    void boolOperationModel(bool);
    // Face marks: type 0 unmarks the selected models, any other value every model.
    void unSelectModelTrangleFace(int type = 0);
    // Deletes the marked triangles of the selected models (trimming's Delete, the Delete
    // key in modes 19 and 13).
    void deleteSelectModelTrangleFace();
    void onSelectTrangleFaceType(int type) { _selectTriangleFaceType = type; }
    void onDeleteSelectTrangleFace() { deleteSelectModelTrangleFace(); }
    void OnSetSelectAreaDiam(float diam) { _brushDiameter = diam; }
    void OnSetIfSelectFace(bool check) { _selectFacePending = check; }
    void OnLevelModelInTriangle(float level = 1.0f);
    // One brush step at the event's position.
    void drawSelectModelRecursion(QMouseEvent *event);
    // Marks, in every selected model, the triangles with a corner on a black pixel of the
    // mask (of the view's size; another size is refused).
    void drawSelectModel(QImage &img);
    // The visible-faces lasso: its mask is never filled, so it marks nothing.
    void drawSelectModel();
    void calcThreePointSelectArea(QList<int> &indexlist, TrelModelData *data, QMatrix4x4 invertmat);
    void eraseSelectModelRecursion(QMouseEvent *) {}
    void leftButtonPressAndMoveSelectFace() {}
    void selectAreaFromInstance(TrelModelData *data, int index, QVector3D point, float distance);
    // Scan to model and its reference plane.
    void onWigetButtonClickRepairScan(double z, double baseHeight, QVector3D norm, QVector3D point);
    void onCanReclickReapairScanDentalModel(bool unused);
    void onClickScanDentalModel(QPoint) {}
    void OnRepairModelWithHole();
    void onReferencePlaneSet(int index);
    void onAdjustReferencePlane(bool adjust) { _adjustReferencePlane = adjust; }
    void onAffirmAdjustReferencePlane();
    void onChangeHelperPlanePosiztion(float z);
    void onSetBaseHeight(float basehight) { _scanBaseHeight = basehight; }
    void onSetAllValue(float zpos, float baseheight, float thickness, float diam,
                       QList<bool> checklist);
    void onSliderDownPlaneChanged(int value);
    void onSliderUpPlaneChanged(int value);
    void onCollectInfo() {}
    void onCollectOverview() {}
    void setThickness(float thickness);
    void needUpdate() { update(); }
    void setManipulator(bool shown);
    void onSetMiniTray(int minitray);
    void onDeleteEdgeTrangleFace(bool on) { _deleteEdgeTriangles = on; }
    // A change of the manager's edit mode forgets the piece being edited.
    void onSupportEditModeChanged(QString mode);
    void onWhiteLineHeightChanged(double height);
    // The in-view tools' switches and hand-offs.
    void onSpliteModle(bool enabled);
    void onDigHoleModle(bool enabled);
    void onWigetButtonClickBoolSplite(float unused);
    void onWigetButtonClickBoolDigHole(QVector3D unused);
    void onCanAddTextToModel(bool enabled);
    void onFontModeClickLTN(QPoint pos);
    void onChangeFontProperty(TrelFontProperty property);
    void onClipPlaneSet(bool on);
    void onHelperPlaneHide(bool hide);
    void savePerspectivImage(QString unused);

private slots:
    void onUpdateTick();
    void onHoleFillFinished();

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
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resetSupportInstanceAttribute(TrelSupportInstance *piece);

private:
    // Routing of the mouse and keys by operation mode.
    void handleLBtnPressed(QMouseEvent *event);
    void handleRBtnPressed(QMouseEvent *event);
    void handleMBtnPressed(QMouseEvent *) {}
    void handleLBtnDragged(QMouseEvent *event);
    void handleHoverMoved(QMouseEvent *event);
    void handleLBtnReleased(QMouseEvent *event);
    void handleRBtnReleased(QMouseEvent *event);
    void handleMBtnReleased(QMouseEvent *) {}
    bool isLBtnDragged(QMouseEvent *event) const;
    bool isHoverMoved(QMouseEvent *event) const;
    bool isOperationMode() const;
    bool isSelectBoxMode() const;
    void rubberBandStep();
    void brushStroke(QMouseEvent *event);

    void onDefaultModePushed(QMouseEvent *event);
    void onSupportAutoModePushed(QMouseEvent *event) { onDefaultModePushed(event); }
    void onOnePrintModePushed(QMouseEvent *event) { onDefaultModePushed(event); }
    void onBoolModePushed(QMouseEvent *event) { onDefaultModePushed(event); }
    void onRepairModelPushed(QMouseEvent *event) { onDefaultModePushed(event); }
    void onDefaultModeReleased(QMouseEvent *event);
    void onSupportAutoModeReleased(QMouseEvent *event) { onDefaultModeReleased(event); }
    void onOnePrintModeReleased(QMouseEvent *event) { onDefaultModeReleased(event); }
    void onHollowReleaseed(QMouseEvent *event) { onDefaultModeReleased(event); }
    void onDuplicateReleaseed(QMouseEvent *event) { onDefaultModeReleased(event); }
    void onRepairModelReleased(QMouseEvent *event) { onDefaultModeReleased(event); }
    void onBoolModeDragged(QMouseEvent *) {}
    void onBoolModeReleased(QMouseEvent *event);
    void releaseSelection(bool testPicked);

    // Move, rotate and scale by mouse.
    void onMoveModePushed(QMouseEvent *event);
    void onRotateModePushed(QMouseEvent *event);
    void onScaleModePushed(QMouseEvent *event);
    void onMoveModeDragged(QMouseEvent *event);
    void onRotateModeDragged(QMouseEvent *event);
    void onScaleModeDragged(QMouseEvent *event);
    void onMoveModeReleased(QMouseEvent *event);
    void onRotateModeReleased(QMouseEvent *event);
    void onScaleModeReleased(QMouseEvent *event);
    // The drag of the latest press, made fresh by a press (or by a drag that had none).
    TrelViewManipulateDrag &manipulateDrag(bool fresh = false);
    bool pushTrackballCylinder(QMouseEvent *event);
    bool pushBillboard(QMouseEvent *event);
    void dragTrackballCylinder(QMouseEvent *event);
    void dragBillboard(QMouseEvent *event);
    void dragScaleIndicator(QMouseEvent *event);
    QVector3D computeLineAndCylinderIntersection(QMouseEvent *event);
    TrelModelInstance *getModelDataForBoolOperation(const QPoint &pos);

    // Support editing (mode 6): hover, press, drag and release in the edit style of the
    // support parameters, read on every event.
    void onSupportEditModePressed(QMouseEvent *event);
    void onSupportEditModeDragging(QMouseEvent *event);
    void onSupportEditModeReleased(QMouseEvent *event);
    // The input of the mode, made at its first event, and its end with the mode.
    TrelViewSupportEditInput &supportEditInput();
    void endSupportEditInput();
    // Pieces taken out by Delete or undo are let go of.
    void forgetGoneSupports();

    // Face tools (modes 9, 18, 19): laying a face on the tray, the brush and the lasso.
    void selectFace(QMouseEvent *event);
    void onSelectModeTranglesMoveCircle(QMouseEvent *event);
    void onSelectModeTranglesDragged(QMouseEvent *event);
    void onSelectModeTranglesDraggedRelease(QMouseEvent *event);
    // The release of modes 18 and 19 with the brush.
    void onBrushReleased();
    void endBumpStroke();
    void onLensModeRelease();
    void onSelectFaceModePushed(QMouseEvent *event) { selectFace(event); }
    void onSelectFaceModeReleased(QMouseEvent *) {}
    void onSelectTriangleArea(QMouseEvent *event);
    bool getSelectTrangleFaceAndFairing(const QPoint &pos, TrelModelInstance *instance,
                                        QList<int> &marked, QList<int> &border, float &radius,
                                        bool fair);
    void Variable_range(TrelModelData *data, QVector3D centre, unsigned int halfEdge,
                        QList<int> &marked, QList<int> &border, int &counter, float &radius);
    // One cast serves the brush circle and the brush step of one event.
    struct BrushCast
    {
        bool hit = false;
        TrelModelInstance *instance = nullptr;
        QVector3D point, normal;
        unsigned int triangle = 0;
        QPoint pos;
    };
    BrushCast castBrush(QMouseEvent *event);
    void placeBrushCircle(const BrushCast &cast);
    void brushStep(const BrushCast &cast);
    // The region grown from triangle k of the instance's mesh, marked (and raised by fair).
    bool markBrushRegion(TrelModelInstance *instance, quint64 triangle, QList<int> &marked,
                         QList<int> &border, float &radius, bool fair);
    // The triangle code under a widget pixel with only instance drawn; invalid when no
    // pass ran.
    QColor triangleCodeUnder(const QPoint &pos, TrelModelInstance *instance);
    // Scan to model (mode 13): press, drag and release, and the jobs they start.
    void onReapairScanDentalModel(QMouseEvent *event);
    void onScanDentalRepairDragged(QMouseEvent *event);
    void onDentalModeScanReleased(QMouseEvent *event);
    void TriangulateRefineAndFairHole(const QPoint &pos);
    void scanRepairHollowSpiliteDigHole(const QPoint &pos);
    // The steps of the reference plane once its third point stands, the side chosen by a
    // release, and the levelling of a scan by the points.
    void placeReferencePlane(TrelModelInstance *instance);
    void chooseClipSide(const QPoint &pos, TrelModelInstance *instance);
    void levelByReferencePlane(TrelModelInstance *instance, const QVector3D &normal);
    bool referencePlaneRefused(const QVector3D &third);

    // Split (mode 11, and the plane hover of mode 13), drilling (10) and text (7).
    void onSpliteModeHoverMoved(QMouseEvent *event);
    void onSpliteModePushed(QMouseEvent *event);
    void onSpliteModeDragged(QMouseEvent *event);
    void onSpliteModeReleased(QMouseEvent *event);
    void onDigholeCubeMove(QMouseEvent *event);
    void onFontModePushed(QMouseEvent *event);
    // The text tool's input, made at the mode's first event.
    TrelViewTextPlacement &textPlacement();
    void onFontModeReleased(QMouseEvent *) { releaseSelection(true); }
    void onFontDeleteModePushed(QMouseEvent *) {}
    void onFontDeleteModeReleased(QMouseEvent *) {}
    // The hovers of the tool modes, one each.
    void hoverDrill(QMouseEvent *event);
    void hoverSplit(QMouseEvent *event);
    void hoverScanToModel(QMouseEvent *event);
    // The green point marker of the three-point tools under the mouse.
    void hoverPointMarker(const QPoint &pos);
    // The cut plane through the three picked points; false, with nothing changed, when they
    // span no plane.
    bool applyThreePointPlane(bool dragging);

    // Keys.
    void onKeyPressDirectionKey(int key);
    void onKeyPressAlt_Growing();
    void onKeyReleaseAlt_Growing();
    void onKeyPressDelete();
    void onKeyPressEsc();

    // Hover of the gizmo modes and of face selection.
    void restoreFaceHoverStateSet();
    void hoverInstanceRingAndBillboard(const QPoint &pos);
    void hoverFaceNormal(const QPoint &pos);

    void onSelectionChanged(bool hasSelected);
    bool buildStateSets();
    void initDragRectStateSet();
    void initDragPolygonStateSet();
    void initLensPolygonStateSet();

    TrelWorldViewPrivate *_d;
    // Left clicks are honoured from the start: the work-flow only re-enables it after jobs.
    bool _leftButtonEnabled = true;
    bool _manipulatorMode = true;
    bool _manipulatorShown = true;
    bool _defaultModeRequested = true; // the start runs as a change to mode 0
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
    // The view's own mesh-processing worker: made with the view, never moved to another
    // thread; the in-view repair calls it directly.
    TrelModelDataToOffFormat *_offFormat = nullptr;
    // The hole fill blocks for seconds on a scan: it gets a worker and a thread of its own,
    // made at its first use.
    TrelModelDataToOffFormat *_holeFillWorker = nullptr;
    QThread *_holeFillThread = nullptr;
    bool _holeFillRunning = false;
    // A bump stroke of the dental editor is one model edit from press to release.
    bool _bumpStrokeOpen = false;
    float _brushDiameter = 5.0f;
    float _levelInTriangle = 1.0f;
    int _miniTray = 0;
    bool m_glFailed = false;
    int m_framesDrawn = 0;
};
