// Text labels in the view: the letters follow the surface under the mouse, and a click
// hands them with the model under them to the merge.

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

void TrelWorldView::hoverText(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    if (!d._text3d)
        return;
    if (d._canAddText)
        addText3dToShow(roundedPosition(event->position()));
    else
        d._text3d->isShowFont(true);
}

void TrelWorldView::addText3dToShow(const QPoint &pos)
{
    TrelWorldViewPrivate &d = *_d;
    if (d._operationMode != TrelOperationMode::Text || !d._text3d)
        return;
    makeCurrent();
    TrelModelInstance *instance = nullptr;
    QList<QVector3D> points, normals;
    QVector3D first;
    int walked = 0;
    d._rayHitsModel = getLineModelIntersectionData(pos, &instance, points, normals, first, walked);
    TrelText3dModelInstance &text = *d._text3d;
    // Letters without their font have no mesh (the path is logged where they are made):
    // nothing to lay on the surface.
    const auto &letters = text.previewInstances();
    const bool drawable = std::any_of(letters.begin(), letters.end(), [](const auto &letter) {
        return TrelText3dModelInstance::letterWidth(*letter) > 0.0f;
    });
    _textLaid = false;
    if (!d._rayHitsModel || !drawable) {
        text.isShowFont(false);
        update();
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
    update();
}

void TrelWorldView::addText3dToModle(const QPoint &pos)
{
    TrelWorldViewPrivate &d = *_d;
    if (!d._text3d || d._text3d->getLetterCount() == 0 || !d._canAddText)
        return;
    makeCurrent();
    TrelModelInstance *target = nullptr;
    QVector3D hit, normal;
    d._rayHitsModel = getLineModelIntersection(pos, &target, hit, normal);
    if (!d._rayHitsModel || !target)
        return;
    const bool onLabel = isTextModel(target);
    if (onLabel) {
        // The letters, shown or earlier ones, lie on the model they label.
        TrelModelInstance *const text = target;
        text->setNodeMask(0);
        target = getInstanceByScreen(pos);
        text->setNodeMask(1);
        if (!target || isTextModel(target))
            return;
    }
    // The walk along the surface has a fixed number of steps; a text longer than the curve
    // it found would only fail at the end of the merge, long after the click. A click on an
    // earlier label keeps the placement the letters have.
    if (!_textLaid && !onLabel) {
        emit textLabelDoesNotFit();
        return;
    }
    emit text3DUnionModel(d._text3d->getFontPosAttiScale(), target, d._text3d->getLetterNames());
    d._canAddText = false;
}

void TrelWorldView::onFontModePushed(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    dotSelectInstance(event);
    if (!d._pickedInstance)
        return;
    const QPoint p = roundedPosition(event->position());
    addText3dToShow(p);
    *_fontClickState = p;
    addText3dToModle(p);
}

void TrelWorldView::onFontModeClickLTN(QPoint pos)
{
    addText3dToShow(pos);
    *_fontClickState = pos;
    if (_d->_text3d && _d->_text3d->getLetterCount() > 0)
        addText3dToModle(pos);
}

void TrelWorldView::onCanAddTextToModel(bool enabled)
{
    _d->_canAddText = enabled;
    update();
}

void TrelWorldView::onChangeFontProperty(TrelFontProperty property)
{
    if (TrelText3dModelInstance *text = _d->_text3d.data()) {
        text->setFontProperty(property);
        text->showFontInstance();
        text->isShowFont(false);
    }
    emit ChangeFontProperty(property);
}
