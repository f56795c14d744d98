#pragma once

#include "dental/TrelGumLineManager.h"
#include "render/TrelCylinder.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelGeometryUtils.h"
#include "view/TrelViewManipulateDrag.h"
#include "view/TrelViewSupportEditInput.h"
#include "view/TrelViewTextPlacement.h"
#include "view/TrelWorldView.h"

#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QQuaternion>
#include <QRect>
#include <QSharedPointer>
#include <QVector3D>
#include <QWeakPointer>

#include <functional>
#include <memory>

class BasicAnimationManager;
class QOpenGLShaderProgram;
class TrelAnimation;
class TrelBillBoard;
class TrelBox;
class TrelDragPolygon;
class TrelDragRect;
class TrelPickingFramebuffer;
class TrelTrackBall;
class TrelDrawBoundingBoxUpdater;
class TrelGroup;
class TrelHemispheroidIndicator;
class TrelModelInstanceManager;
class TrelNormalIndicator;
class TrelPointIndicator;
class TrelPositionAttitudeTransfrom;
class TrelRenderSceneVistor;
class TrelSceneNode;
class TrelStateSet;
class TrelSupportInstance;
class TrelSupportManager;
class TrelUpdateVisitor;
class TrelViewRotateCenterUpdater;
class TrelViewTrayIndicator;
class TrelWorldViewTransfrom;
class TrelWorldViewTray;
class TrelWorldViewTrayCollisioner;
class TrackBallUpdater;
class WorldViewDrawCallBack;
class TrelBoolOperationHelper;
class TrelModeSpliteHelper;
class TrelText3dModelInstance;

// Everything the view's Parts share; only the view reaches it.
class TrelWorldViewPrivate
{
public:
    TrelWorldViewPrivate();
    ~TrelWorldViewPrivate();

    // What support editing reads when the mode has no input yet: nothing hovered or edited.
    const TrelViewSupportEditInput &supportEditInput() const;
    // The trackball ring grabbed by the left press, none without a manipulation drag.
    TrelWorldView::CylinderAxis pickedRing() const
    {
        return _manipulateDrag ? _manipulateDrag->pickedRing() : TrelWorldView::NONE_AXIS;
    }
    // A hovered model that left the scene is let go of, with its saved look.
    void forgetGoneHoveredInstance();

    // Interaction state.
    bool _leftButtonDown = false;
    bool _rightButtonDown = false;
    bool _leftDragged = false;
    bool _mousePressed = false;
    bool _gumLineDragging = false;
    bool _rayHitsModel = false;
    // The move, rotate or scale of the latest left press, until its release.
    std::unique_ptr<TrelViewManipulateDrag> _manipulateDrag;
    // The text tool's input, while the view is in that mode.
    std::unique_ptr<TrelViewTextPlacement> _textPlacement;
    // Support editing's hover and drags, while the view is in that mode.
    std::unique_ptr<TrelViewSupportEditInput> _supportEditInput;
    bool _altKeyDown = false;
    QPoint _lastMousePos, _currentMousePos, _pressPos, _movePos, _moveDelta, _rightPressPos;
    QPoint _lastLeftDragPos, _leftDragDelta;
    bool _rubberBandActive = false;
    QRect _rubberBandRect;
    QVector3D _buildArea;
    QVector3D _hoverPoint, _hoverNormal;
    int _hoverTriangle = -1;
    QMatrix4x4 _projectionMatrix;
    QMatrix4x4 _viewMatrix;
    QQuaternion _cameraInverseRotation;
    TrelModelInstance *_pickedInstance = nullptr;
    TrelModelInstance *_hoveredInstance = nullptr;
    TrelModelInstance *_hoveredModelData = nullptr;
    TrelBillBoard *_hoveredBillboard = nullptr;

    // Scene nodes and helpers, in construction order.
    QSharedPointer<TrelSceneNode> _sceneNode;
    QSharedPointer<TrelGroup> _root;
    QSharedPointer<TrelSceneNode> _digHoleNode;
    QSharedPointer<TrelWorldViewTransfrom> _camera;
    QSharedPointer<TrelPositionAttitudeTransfrom> _trackBallTransform;
    QSharedPointer<TrelPositionAttitudeTransfrom> _normalIndicatorTransform;
    QSharedPointer<TrelPositionAttitudeTransfrom> _pointIndicatorTransform;
    QSharedPointer<TrelPositionAttitudeTransfrom> _hemispheroidIndicatorTransform;
    QSharedPointer<TrelWorldViewTray> _tray;
    QSharedPointer<TrelViewTrayIndicator> _trayIndicator;
    QSharedPointer<TrelNormalIndicator> _normalIndicator;
    QSharedPointer<TrelPointIndicator> _pointIndicator;
    QSharedPointer<TrelHemispheroidIndicator> _hemispheroidIndicator;
    QSharedPointer<TrelBox> _boundingBox;
    QSharedPointer<TrelBillBoard> _moveIndicator;
    QSharedPointer<TrelBillBoard> _scaleIndicator;
    QSharedPointer<TrelDragRect> _dragRect;
    // The lasso outline (under the root) and the brush circle (under the camera).
    QSharedPointer<TrelDragPolygon> _dragPolygon;
    QSharedPointer<TrelDragPolygon> _lensPolygon;
    QSharedPointer<TrelTrackBall> _trackBall;
    QSharedPointer<TrelGroup> _threeViewNode;
    QSharedPointer<TrackBallUpdater> _trackBallUpdater;
    QSharedPointer<WorldViewDrawCallBack> _requestDrawCallBack;
    QSharedPointer<TrelWorldViewTrayCollisioner> _trayCollisioner;
    QSharedPointer<TrelDrawBoundingBoxUpdater> _boundingBoxUpdater;
    QSharedPointer<TrelViewRotateCenterUpdater> _rotateCenterUpdater;
    QSharedPointer<TrelRenderSceneVistor> _renderVisitor;
    QSharedPointer<TrelUpdateVisitor> _updateVisitor;
    QSharedPointer<QOpenGLShaderProgram> _pickProgram;
    QSharedPointer<QOpenGLShaderProgram> _pickFaceProgram;
    QSharedPointer<TrelStateSet> _hoveredInstanceStateSet, _hoveredSupportInstanceStateSet;
    QSharedPointer<TrelStateSet> _savedInstanceStateSet;
    QSharedPointer<TrelStateSet> _tempSupportInstanceStateSet;
    TrelModelInstanceManager *_instanceManager = nullptr;
    TrelSupportManager *_supportManager = nullptr;
    QSharedPointer<TrelGumLineManager> _gumLineManager;

    // Numbers and switches.
    TrelCylinder _trackBallCylinder{QVector3D(0, 0, 0), 25.0f, 30.0f};
    float _initialCameraDistance = 1.0f;
    float _cameraDistance = 1.0f;
    float _storedCameraDistance = 1.0f;
    float _frustumWidth = 1.0f, _frustumHeight = 1.0f;
    float _aspect = 1.0f;
    float _normalIndicatorScale = 3.0f;
    float _hemispheroidIndicatorScale = 5.0f;
    float _bannerMaxDistance = 450.0f;
    int _operationMode = TrelOperationMode::Move; // the start runs as a change to Default does
    float _thickness = 0.1f;
    bool _canReclickRepairScan = true;
    bool _canAddText = true;
    bool _digHoleEnabled = true;
    bool _splitEnabled = true;
    // The three picked points were dragged onto one line: the cut waits for a plane.
    bool _threePointRefused = false;
    TrelWorldView::CylinderAxis _hoveredRing = TrelWorldView::NONE_AXIS;
    int _pickedBillboard = 2;
    QTimer *_tickTimer = nullptr;
    QElapsedTimer _elapsedTimer;
    std::function<qint64()> _clock; // the elapsed timer unless a test sets one
    double _simulationTime = 0.0;
    QSharedPointer<BasicAnimationManager> _animationManager;
    QSharedPointer<TrelAnimation> _currentAnimation;
    // The text preview: its letters follow the mouse in the text mode.
    QSharedPointer<TrelText3dModelInstance> _text3d;
    // One picking target, kept while the view's size stays the same.
    std::unique_ptr<TrelPickingFramebuffer> _pickTarget;
};
