// Text labels in the view (mode 7). Their input lives in TrelViewTextPlacement, which the
// view makes at the mode's first event and drops when the mode ends.

#include "labels/TrelText3dModelInstance.h"
#include "scene/TrelConstants.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "view/TrelViewInputRules.h"
#include "view/TrelViewTextPlacement.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QMouseEvent>

// Hands text mode events to a placement object that is created on first use and shared by the
// later calls. Preview and final placement are separate steps on that object, and a click performs
// the second only if the label has letters.
TrelViewTextPlacement &TrelWorldView::textPlacement()
{
    TrelWorldViewPrivate &d = *_d;
    if (!d._textPlacement)
        d._textPlacement = std::make_unique<TrelViewTextPlacement>(*this, d);
    return *d._textPlacement;
}

void TrelWorldView::storeFontClick(const QPoint &pos)
{
    *_fontClickState = pos;
}

void TrelWorldView::addText3dToShow(const QPoint &pos)
{
    textPlacement().show(pos);
}

void TrelWorldView::addText3dToModle(const QPoint &pos)
{
    textPlacement().place(pos);
}

void TrelWorldView::onFontModePushed(QMouseEvent *event)
{
    textPlacement().press(event);
}

void TrelWorldView::onFontModeClickLTN(QPoint pos)
{
    // The preview comes first, and the label is looked at only afterwards. A null label or one
    // without letters is never placed, though the click position is still stored.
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
    // Without a label there is nothing to restyle, but the signal below is still emitted so that
    // listeners learn of the new property.
    if (TrelText3dModelInstance *text = _d->_text3d.data()) {
        text->setFontProperty(property);
        text->showFontInstance();
        text->isShowFont(false);
    }
    emit ChangeFontProperty(property);
}
