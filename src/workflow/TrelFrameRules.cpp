/*
 * Holds the button tables and the layout, slide and step arithmetic for a window's floating
 * controls. The tables are built on first use and shared by reference, while the other functions
 * take plain numbers or points and return plain values, so they keep no state between calls.
 * Placement and slides have to agree: the resting positions set by placeFrame are the ones
 * slideRightPanel and slideInfo start from or arrive at. For tool panels, panelBand first narrows
 * the view to the free rows and the placedPanel overload taking a Band then fits the panel into
 * them.
 */
#include "workflow/TrelFrameRules.h"

#include "scene/TrelOperationMode.h"
#include "workflow/TrelToolBarButtons.h"

#include <algorithm>
#include <cmath>

namespace TrelFrameRules {

const QList<ToolButton> &topToolButtons()
{
    // Each row follows the field order of ToolButton, so the two flags are enabled, then
    // checkable. A row of group 0 carries id -1 because it switches no mode; Halvo shows that such
    // a button can still be checkable. The list is a function-local static, so references to it
    // stay valid after the call.
    static const QList<ToolButton> buttons{
        {"TopToolRedo", ":/image/toptool_redo.png", false, false, 0, -1,
         &TrelToolBarButtons::topToolRedo},
        {"TopToolUndo", ":/image/toptool_undo.png", false, false, 0, -1,
         &TrelToolBarButtons::topToolUndo},
        {"TopToolCopy", ":/image/toptool_copy.png", false, true, 1, TrelOperationMode::Copy,
         &TrelToolBarButtons::topToolCopy},
        {"TopToolRepair", ":/image/toptool_repair.png", false, true, 1, TrelOperationMode::Repair,
         &TrelToolBarButtons::topToolRepair},
        {"TopToolOpen", ":/image/toptool_open.png", true, false, 0, -1,
         &TrelToolBarButtons::topToolOpen},
        {"TopToolSave", ":/image/toptool_save.png", false, false, 0, -1,
         &TrelToolBarButtons::topToolSave},
        {"TopToolSaveAs", ":/image/toptool_saveas.png", false, false, 0, -1,
         &TrelToolBarButtons::topToolSaveAs},
        {"TopToolNew", ":/image/toptool_new.png", true, false, 0, -1,
         &TrelToolBarButtons::topToolNew},
        {"TopToolExportSTL", ":/image/toptool_exportstl.png", false, false, 0, -1,
         &TrelToolBarButtons::topToolExportSTL},
        {"LeftToolDentalsort", ":/image/leftTool_Dentalsort.png", false, true, 1,
         TrelOperationMode::DentalArrangement, &TrelToolBarButtons::leftToolDentalsort},
        {"LeftToolText3d", ":/image/lefttool_text.png", false, true, 1, TrelOperationMode::Text,
         &TrelToolBarButtons::leftToolText3d},
        {"LeftToolScanDentalReapair", ":/image/leftTool_ScanDentalReapair.png", false, true, 1,
         TrelOperationMode::ScanToModel, &TrelToolBarButtons::leftToolScanDentalReapair},
        {"LeftToolInlayGeneration", ":/image/toptool_inlay.png", false, true, 1,
         TrelOperationMode::Inlay, &TrelToolBarButtons::leftToolInlayGeneration},
        {"ToolEditor", ":/image/toptool_editer.png", false, true, 1,
         TrelOperationMode::DentalEditor, &TrelToolBarButtons::toolEditor},
        {"Halvo", ":/image/toptool_hollow.png", false, true, 0, -1, &TrelToolBarButtons::halvoBtn},
        {"developtool", ":/image/toptool_hollow.png", false, true, 1,
         TrelOperationMode::DeveloperTool, &TrelToolBarButtons::developTool},
        {"LeftToolBool", ":/image/lefttool_bool.png", false, true, 1,
         TrelOperationMode::HoleDrilling, &TrelToolBarButtons::leftToolBool},
        {"LeftToolSplit", ":/image/lefttool_split.png", false, true, 1, TrelOperationMode::Split,
         &TrelToolBarButtons::leftToolSplit},
        {"LeftToolHollow", ":/image/toptool_hollow.png", false, true, 1, TrelOperationMode::Hollow,
         &TrelToolBarButtons::leftToolHollow},
        {"SliceBtn", ":/image/slicebtn.png", false, true, 1, TrelOperationMode::Slice,
         &TrelToolBarButtons::sliceBtn},
        {"DeleteTrangleFaceBtn", ":/image/deleteTrangleFaces.png", false, true, 1,
         TrelOperationMode::Trimming, &TrelToolBarButtons::deleteTrangleFaceBtn},
    };
    return buttons;
}

const QList<ToolButton> &leftToolButtons()
{
    // LeftToolOnePrint is checkable but belongs to no mode group, and LeftToolLogin is the one row
    // here that starts enabled, so it works before any model is loaded.
    static const QList<ToolButton> buttons{
        {"LeftToolOnePrint", ":/image/lefttool_print.png", false, true, 0, -1,
         &TrelToolBarButtons::leftToolOnePrint},
        {"LeftToolMove", ":/image/lefttool_move.png", false, true, 2, TrelOperationMode::Move,
         &TrelToolBarButtons::leftToolMove},
        {"LeftToolRot", ":/image/lefttool_rot.png", false, true, 2, TrelOperationMode::Rotate,
         &TrelToolBarButtons::leftToolRot},
        {"LeftToolSize", ":/image/lefttool_size.png", false, true, 2, TrelOperationMode::Scale,
         &TrelToolBarButtons::leftToolSize},
        {"LeftToolSupport", ":/image/lefttool_support.png", false, true, 2,
         TrelOperationMode::AutoSupport, &TrelToolBarButtons::leftToolSupport},
        {"LeftToolLogin", ":/image/title_account.png", true, false, 0, -1,
         &TrelToolBarButtons::leftToolLogin},
    };
    return buttons;
}

const QList<QString> &leftSetButtons()
{
    static const QList<QString> names{QStringLiteral("LeftToolOnePrint"),
                                      QStringLiteral("LeftToolMove"), QStringLiteral("LeftToolRot"),
                                      QStringLiteral("LeftToolSize"),
                                      QStringLiteral("LeftToolSupport")};
    return names;
}

const QList<QString> &secondSetButtons()
{
    // The names must match those in the button tables letter for letter, odd spellings included.
    // Several buttons are in neither set, such as undo, redo, open and new, so buttonsSetDown
    // never returns them. LeftToolInlayGeneration is also left out; its state follows the model
    // count through inlayEnabled.
    static const QList<QString> names{
        QStringLiteral("LeftToolHollow"),       QStringLiteral("TopToolCopy"),
        QStringLiteral("TopToolSave"),          QStringLiteral("TopToolSaveAs"),
        QStringLiteral("TopToolExportSTL"),     QStringLiteral("LeftToolText3d"),
        QStringLiteral("LeftToolDentalsort"),   QStringLiteral("LeftToolBool"),
        QStringLiteral("LeftToolSplit"),        QStringLiteral("LeftToolScanDentalReapair"),
        QStringLiteral("TopToolRepair"),        QStringLiteral("ToolEditor"),
        QStringLiteral("DeleteTrangleFaceBtn"), QStringLiteral("SliceBtn"),
        QStringLiteral("developtool")};
    return names;
}

QList<QString> buttonsSetDown(int id)
{
    // An id outside the named modes, -1 for example, falls through to the left set, so the result
    // is never empty.
    if (id == TrelOperationMode::Default)
        return leftSetButtons() + secondSetButtons();
    if (id >= TrelOperationMode::OneClickPrint && id <= TrelOperationMode::SupportEdit)
        return secondSetButtons();
    return leftSetButtons();
}

bool inlayEnabled(bool toolsEnabled, int models)
{
    return toolsEnabled && models >= 2;
}

const QList<QString> &defaultResetButtons()
{
    // This is not simply the two sets joined: it also names LeftToolInlayGeneration and Halvo,
    // which buttonsSetDown never returns.
    static const QList<QString> names{QStringLiteral("LeftToolHollow"),
                                      QStringLiteral("LeftToolBool"),
                                      QStringLiteral("LeftToolSplit"),
                                      QStringLiteral("LeftToolDentalsort"),
                                      QStringLiteral("LeftToolScanDentalReapair"),
                                      QStringLiteral("LeftToolText3d"),
                                      QStringLiteral("LeftToolInlayGeneration"),
                                      QStringLiteral("ToolEditor"),
                                      QStringLiteral("Halvo"),
                                      QStringLiteral("SliceBtn"),
                                      QStringLiteral("DeleteTrangleFaceBtn"),
                                      QStringLiteral("LeftToolMove"),
                                      QStringLiteral("LeftToolRot"),
                                      QStringLiteral("TopToolCopy"),
                                      QStringLiteral("TopToolRepair")};
    return names;
}

// Fills the result in independent groups. A group whose width is zero or less is skipped, its flag
// stays false and its points keep their defaults, so check progressPlaced and viewPlaced before
// using them.
FramePlacement placeFrame(const FrameInput &in)
{
    FramePlacement out;
    const int w = in.width;
    const int h = in.height;
    if (w > 0) {
        out.progressPlaced = true;
        // A width of 1001 with a 400 wide bar gives 500.5 - 200 = 300.5, cut to 300. The cancel
        // button then starts on the bar's last column, 300 + 400 - 1 = 699.
        const int x = int(std::trunc(w * 0.5 - in.progressWidth * 0.5));
        out.progress = QPoint(x, h - 123);
        out.progressCancel = QPoint(x + in.progressWidth - 1, h - 123);
    }
    if (in.viewWidth > 0) {
        out.viewPlaced = true;
        out.rightPanel = QPoint(w - in.rightPanelWidth, (h - 400) / 2);
        // The selector is 83 wide and ends where the panel begins, or at the right edge when the
        // panel is away. With a width of 1200 and a panel of 300 its x is 817 or 1117, the same
        // 300 pixel step that slideRightPanel applies.
        const int sx = in.rightPanelAway ? w - 83 : w - in.rightPanelWidth - 83;
        out.selector = QRect(sx, out.rightPanel.y(), 83, 450);
        out.slider = QRect(16, 80, 30, 300);
        out.rightSwitch = QPoint(70, 160);
        // An absent strip, given as -1, still adds a point, so an index into strips matches the
        // same index in stripHeights.
        for (int stripHeight : in.stripHeights)
            out.strips.append(QPoint(10, (h - stripHeight) / 2));
        out.nextState = QPoint(w - 160, h - 65);
        out.preState = QPoint(42, h - 65);
        // A width of exactly 1024 takes the narrow case, where the button shares the x of
        // nextState and sits 20 pixels lower instead of 40 pixels to its right.
        out.nextPrinterSetting = w > 1024 ? QPoint(w - 120, h - 65) : QPoint(w - 160, h - 45);
        const int ix = (w - in.infoWidth) / 2;
        const int bx = ix + (in.infoWidth - in.infoHandleWidth) / 2;
        // Hidden means one pixel below the bottom edge, which is what slideInfo tests for. Its 66
        // pixel travel leads from h + 1 to the shown position h - 65, so these offsets must change
        // together.
        if (in.infoHidden) {
            out.infoHandle = QPoint(bx, h - 13);
            out.info = QPoint(ix, h + 1);
        } else {
            out.infoHandle = QPoint(bx, h - 78);
            out.info = QPoint(ix, h - 65);
        }
        out.tips = QPoint(75, 10);
        out.stepBar = QPoint((w - in.stepBarWidth) / 2, 30);
    }
    // Outside both checks, so the settings position is valid even when neither flag is set.
    out.settings = QPoint((w - in.settingsWidth) / 2, 120);
    return out;
}

// A panel taller than the view gets a negative y: heights 600 and 700 give -50. The overload with
// a Band corrects that.
QPoint placedPanel(int viewHeight, int panelHeight)
{
    return QPoint(80, (viewHeight - panelHeight) / 2);
}

Band panelBand(int viewHeight, int left, int right, const QList<QRect> &bars)
{
    // Starts from the whole view, which is also the answer when no bar counts. The bottom is
    // exclusive, like viewHeight itself.
    Band band{0, viewHeight};
    for (const QRect &bar : bars) {
        // QRect::right() is the last column inside the bar, hence the strict comparison on that
        // side. For a panel at columns 80 to 380, a bar with x 0 and width 80 ends at column 79
        // and is ignored.
        if (bar.isEmpty() || bar.right() < left || bar.left() >= right)
            continue;
        // The bar's centre decides which end it trims. In a view 600 high, a bar at y 30 with
        // height 40 has bottom() 69 and moves the top to 70; a bar starting at 535 moves the
        // bottom to 535.
        if (bar.center().y() < viewHeight / 2)
            band.top = std::max(band.top, bar.bottom() + 1);
        else
            band.bottom = std::min(band.bottom, bar.top());
    }
    return band;
}

QPoint placedPanel(int viewHeight, int panelHeight, const Band &band)
{
    QPoint at = placedPanel(viewHeight, panelHeight);
    // This test also protects std::clamp below, which requires its low bound not to exceed its
    // high one. With a band of 200 to 600 and a view of 600, a panel 300 high moves from 150 to
    // 200.
    if (panelHeight > band.bottom - band.top)
        at.setY(band.top);
    else
        at.setY(std::clamp(at.y(), band.top, band.bottom - panelHeight));
    return at;
}

RightPanelSlide slideRightPanel(bool away, int viewWidth, int panelWidth, int panelY,
                                QPoint selectorPos)
{
    RightPanelSlide slide;
    const QPoint shown(viewWidth - panelWidth, panelY);
    // One column of the hidden panel stays inside the view. The selector's end is relative to
    // selectorPos, so pass its resting position: a value read in the middle of a slide would carry
    // the offset into the end point.
    const QPoint hidden(viewWidth - 1, panelY);
    slide.panel = away ? Slide{shown, hidden} : Slide{hidden, shown};
    const int dx = away ? panelWidth : -panelWidth;
    slide.selector = Slide{selectorPos, selectorPos + QPoint(dx, 0)};
    return slide;
}

InfoSlide slideInfo(QPoint infoPos, int handleX, int viewHeight)
{
    InfoSlide slide;
    const int iy = infoPos.y();
    // The direction comes from the panel's position alone, and a y equal to viewHeight counts as
    // shown. In a view 800 high, 801 slides up to 735 and 735 slides back to 801. The handle's
    // start is derived from the panel's y, not from where the handle is.
    if (iy > viewHeight) {
        slide.checked = false;
        slide.panel = Slide{infoPos, QPoint(infoPos.x(), iy - 66)};
        slide.handle = Slide{QPoint(handleX, iy - 13), QPoint(handleX, iy - 78)};
    } else {
        slide.checked = true;
        slide.panel = Slide{infoPos, QPoint(infoPos.x(), iy + 66)};
        slide.handle = Slide{QPoint(handleX, iy - 13), QPoint(handleX, iy + 53)};
    }
    return slide;
}

Slide quickPrintSlide(int panelWidth, int buttonY)
{
    // The slide stops at x -10, so the panel's first 10 columns stay beyond the left edge.
    return Slide{QPoint(-panelWidth, buttonY - 10), QPoint(-10, buttonY - 10)};
}

int externalToolX(int buttonX, int buttonWidth, int panelWidth, int widgetWidth)
{
    const int centre = buttonX + 40 + buttonWidth / 2;
    if (centre > widgetWidth)
        return widgetWidth - panelWidth;
    return buttonX + 40 - panelWidth / 2;
}

Slide developerSlide(int buttonX, int buttonY, int panelWidth, int panelHeight)
{
    const int x = buttonX + 40 - panelWidth / 2;
    // Only y changes: with the button at y 50 and a panel 120 high, the slide runs from -70 to 50.
    return Slide{QPoint(x, buttonY - panelHeight), QPoint(x, buttonY)};
}

ClipLabel clipLabel(bool lowerHandle, int value, float thickness, int maximum, QPoint selectorPos,
                    const QRect &sliderGeometry)
{
    ClipLabel label;
    double height;
    if (lowerHandle) {
        // The lower handle's height is cut to whole microns. The added 0.1 keeps a float product
        // just under a whole number, such as 349.99997, from dropping to 349. Value 7 at thickness
        // 0.05 reads 0.350.
        const float micro = float(value) * thickness * 1000.0f;
        height = std::floor(double(micro) + 0.1) * 0.001;
    } else {
        height = double(float(value) * thickness);
    }
    // Set before the range check, so the text is usable even when placed stays false.
    label.text = QString::number(height, 'f', 3) + QLatin1Char('\n') + QString::number(value);
    // A slider without range (nothing selected) has no handle to stand beside.
    if (maximum <= 0)
        return label;
    const float r = float(double(value) / double(maximum));
    const int left = selectorPos.x() + sliderGeometry.x() - 45;
    const int right = selectorPos.x() + sliderGeometry.x() - 6;
    // The slider's maximum is at its top, so the fraction is inverted. With the selector at (817,
    // 250), the slider at (16, 80) and 300 high, and value 50 of 100, top is 150 + 330 - 10 = 470
    // and left is 788. QRect includes both corner points, which makes the label 40 by 30.
    const int top = int(sliderGeometry.height() * (1.0 - double(r)))
                    + (selectorPos.y() + sliderGeometry.y()) - 10;
    label.rect = QRect(QPoint(left, top), QPoint(right, top + 29));
    label.placed = true;
    return label;
}

StepMove nextStep(int step, int type)
{
    StepMove move;
    move.type = type;
    int next;
    // Without a chosen indication the move goes to step 2 as type 0, whatever the current step is.
    if (type == 100) {
        next = 2;
        move.type = 0;
    } else if (unsigned(type) < 2u) {
        // Types 0 and 1 jump from 3 to 5, the others from 2 to 5. A negative type becomes a large
        // unsigned number and so belongs to the others.
        next = step == 3 ? 5 : step + 1;
    } else {
        next = step == 2 ? 5 : step + 1;
    }
    // Step 7 is the last. A refused move hands back the caller's step and type unchanged.
    if (next > 7)
        return StepMove{false, step, type};
    move.moved = true;
    move.step = next;
    return move;
}

StepMove previousStep(int step, int type)
{
    int previous = step - 1;
    // Undoes the jump made by nextStep, so both must agree on the step before 5. Going back from
    // step 1 would give 0 and is refused.
    if (step == 5)
        previous = unsigned(type) < 2u ? 3 : 2;
    if (previous < 1)
        return StepMove{false, step, type};
    return StepMove{true, previous, type};
}

QString thicknessText(double thickness)
{
    // With the 'g' format, 0.05 stays "0.05", but a value of 100 or more would switch to exponent
    // notation.
    return QString::number(thickness, 'g', 2);
}

StripPlacement placePrinterStrip(int viewWidth, int viewHeight, int stripWidth, int stripY)
{
    StripPlacement placement;
    // A strip exactly at viewHeight still counts as shown. In a view 800 high the handle goes to
    // 725, or to 801, just out of sight.
    placement.shown = stripY <= viewHeight;
    placement.handleX = (viewWidth - stripWidth) / 2;
    placement.handleY = placement.shown ? viewHeight - 75 : viewHeight + 1;
    return placement;
}

int fittedSaveAsPixelSize(int saveSize, int saveAsSize, int width, int characters)
{
    // Estimates the text as characters times the pixel size. At size 14, 15 characters need 210,
    // so a width of 175 is 35 short.
    const int over = saveSize * characters - width;
    if (over <= 0 || characters <= 0)
        return saveSize;
    // Equal sizes cut the final result, 14 - 2.33 to 11; unequal sizes cut only the reduction, 14
    // - 2 to 12. The characters test above keeps both divisions from dividing by zero.
    if (saveSize == saveAsSize)
        return int(std::trunc(double(saveSize) - double(over) / double(characters)));
    return saveSize - over / characters;
}

bool usesSmallTray(const QString &indication)
{
    return indication == QLatin1String("Permanent C&B")
           || indication == QLatin1String("Temporary C&B");
}

} // namespace TrelFrameRules
