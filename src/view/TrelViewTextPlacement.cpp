#include "view/TrelViewTextPlacement.h"

#include "labels/TrelText3dModelInstance.h"
#include "scene/TrelConstants.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "view/TrelViewInputRules.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QMouseEvent>

#include <algorithm>

using TrelViewInputRules::roundedPosition;

namespace {

bool isTextModel(const TrelModelInstance *instance)
{
    const QString &name = instance->getName();
    return name == QLatin1String(Trel::NodeName::FontModel)
           || name == QLatin1String(Trel::NodeName::Letter);
}

} // namespace

TrelViewTextPlacement::TrelViewTextPlacement(TrelWorldView &view, TrelWorldViewPrivate &d)
    : _view(view)
    , _d(d)
{}

void TrelViewTextPlacement::hover(QMouseEvent *event)
{
    if (!_d._text3d)
        return;
    if (_d._canAddText)
        show(roundedPosition(event->position()));
    else
        _d._text3d->isShowFont(true);
}

void TrelViewTextPlacement::show(const QPoint &pos)
{
    if (_d._operationMode != TrelOperationMode::Text || !_d._text3d)
        return;
    _view.makeCurrent();
    TrelModelInstance *instance = nullptr;
    QList<QVector3D> points, normals;
    QVector3D first;
    int walked = 0;
    _d._rayHitsModel
        = _view.getLineModelIntersectionData(pos, &instance, points, normals, first, walked);
    TrelText3dModelInstance &text = *_d._text3d;
    // Letters without their font have no mesh (the path is logged where they are made):
    // nothing to lay on the surface.
    const auto &letters = text.previewInstances();
    const bool drawable = std::any_of(letters.begin(), letters.end(), [](const auto &letter) {
        return TrelText3dModelInstance::letterWidth(*letter) > 0.0f;
    });
    _textLaid = false;
    if (!_d._rayHitsModel || !drawable) {
        text.isShowFont(false);
        _view.update();
        return;
    }
    const QVector3D direction = points.size() >= 2 ? points.at(1) - points.at(0) : QVector3D();
    const bool laid = walked == 1 ? text.calcIntersectCurve(points, normals)
                                  : text.calcIntersectCurve2(points, normals);
    _textLaid = laid;
    if (!laid)
        return;
    text.isShowFont(true);
    text.setTextNormal(normals, direction);
    text.setTextPos(points);
    _view.update();
}

void TrelViewTextPlacement::place(const QPoint &pos)
{
    if (!_d._text3d || _d._text3d->getLetterCount() == 0 || !_d._canAddText)
        return;
    _view.makeCurrent();
    TrelModelInstance *target = nullptr;
    QVector3D hit, normal;
    _d._rayHitsModel = _view.getLineModelIntersection(pos, &target, hit, normal);
    if (!_d._rayHitsModel || !target)
        return;
    const bool onLabel = isTextModel(target);
    if (onLabel) {
        // The letters, shown or earlier ones, lie on the model they label.
        TrelModelInstance *const text = target;
        text->setNodeMask(0);
        target = _view.getInstanceByScreen(pos);
        text->setNodeMask(1);
        if (!target || isTextModel(target))
            return;
    }
    // The walk along the surface has a fixed number of steps; a text longer than the curve
    // it found would only fail at the end of the merge, long after the click. A click on an
    // earlier label keeps the placement the letters have.
    if (!_textLaid && !onLabel) {
        emit _view.textLabelDoesNotFit();
        return;
    }
    emit _view.text3DUnionModel(_d._text3d->getFontPosAttiScale(), target,
                                _d._text3d->getLetterNames());
    _d._canAddText = false;
}

void TrelViewTextPlacement::press(QMouseEvent *event)
{
    _view.dotSelectInstance(event);
    if (!_d._pickedInstance)
        return;
    const QPoint p = roundedPosition(event->position());
    show(p);
    _view.storeFontClick(p);
    place(p);
}
