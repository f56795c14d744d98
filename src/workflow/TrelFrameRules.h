#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QPushButton;
struct TrelToolBarButtons;

// The arithmetic behind the central widget's floating controls and its steps, apart from
// the widgets so that it can be checked without a window. Every "/ 2" truncates toward
// zero by itself.
namespace TrelFrameRules {

// One tool button of the tool bars: object name, picture, state at start, the group it
// switches a mode in (group 0 none, 1 the top group, 2 the left group) and the member of
// the central widget's buttons it is kept in.
struct ToolButton
{
    const char *name;
    const char *image;
    bool enabled;
    bool checkable;
    int group;
    int id;
    QPushButton *TrelToolBarButtons::*member;
};
const QList<ToolButton> &topToolButtons();
const QList<ToolButton> &leftToolButtons();

// The twenty model tool buttons, switched together: the left set (the first five) and the
// second set (the other fifteen).
const QList<QString> &leftSetButtons();
const QList<QString> &secondSetButtons();
// Which buttons btnSetDown touches for an id: all twenty for 0, the second set for 1 to 6,
// the left set for every other id.
QList<QString> buttonsSetDown(int id);
// The inlay subtracts one model from another: its button needs the tool buttons on and at
// least two models in the scene.
bool inlayEnabled(bool toolsEnabled, int models);
// The fifteen buttons the default-state reset unchecks.
const QList<QString> &defaultResetButtons();

// Sizes the frame layout reads; a strip or panel height of -1 is an absent widget.
struct FrameInput
{
    int width = 0;
    int height = 0;
    int viewWidth = 0;
    int progressWidth = 400;
    int rightPanelWidth = 0;
    bool rightPanelAway = false;
    QList<int> stripHeights;
    int infoWidth = 0;
    int infoHandleWidth = 0;
    bool infoHidden = true;
    int stepBarWidth = 0;
    int settingsWidth = 0;
};

struct FramePlacement
{
    bool progressPlaced = false;
    QPoint progress;
    QPoint progressCancel;
    bool viewPlaced = false;
    QPoint rightPanel;
    QRect selector;
    QRect slider;
    QPoint rightSwitch;
    QList<QPoint> strips;
    QPoint nextState;
    QPoint preState;
    QPoint nextPrinterSetting;
    QPoint info;
    QPoint infoHandle;
    QPoint tips;
    QPoint stepBar;
    QPoint settings;
};
FramePlacement placeFrame(const FrameInput &input);

// A tool panel shown by its mode: x 80, centred in the view's height.
QPoint placedPanel(int viewHeight, int panelHeight);
// The rows of the view a tool panel keeps to: below the bars in the upper half and above
// those in the lower half, counting only bars that share the panel's columns [left, right).
struct Band
{
    int top = 0;
    int bottom = 0;
};
Band panelBand(int viewHeight, int left, int right, const QList<QRect> &bars);
// Placed by the rule above, then moved into the band where it would cross a bar; a panel
// taller than the band starts at the band's top, under the step bar.
QPoint placedPanel(int viewHeight, int panelHeight, const Band &band);

// The slides, as start and end points.
struct Slide
{
    QPoint from;
    QPoint to;
};
struct RightPanelSlide
{
    Slide panel;
    Slide selector;
};
RightPanelSlide slideRightPanel(bool away, int viewWidth, int panelWidth, int panelY,
                                QPoint selectorPos);
struct InfoSlide
{
    bool checked = false; // the handle's state afterwards: checked means slid below the view
    Slide panel;
    Slide handle;
};
InfoSlide slideInfo(QPoint infoPos, int handleX, int viewHeight);
// The quick print panel slides in from the left edge beside its button.
Slide quickPrintSlide(int panelWidth, int buttonY);
// The external tool panel under its button, kept inside the widget's right edge.
int externalToolX(int buttonX, int buttonWidth, int panelWidth, int widgetWidth);
// The developer panel drops from above its button.
Slide developerSlide(int buttonX, int buttonY, int panelWidth, int panelHeight);

// The clip label beside the slider handle just moved: the height in mm and the layer.
struct ClipLabel
{
    bool placed = false;
    QString text;
    QRect rect;
};
ClipLabel clipLabel(bool lowerHandle, int value, float thickness, int maximum, QPoint selectorPos,
                    const QRect &sliderGeometry);

// The step after NEXT and before BACK for a work-flow type; a type below 2 (compared
// unsigned) has the design step, 100 means no indication chosen yet.
struct StepMove
{
    bool moved = false;
    int step = 0;
    int type = 0;
};
StepMove nextStep(int step, int type);
StepMove previousStep(int step, int type);

// The printer summary's thickness: two significant digits, no trailing zeros.
QString thicknessText(double thickness);

// Where the printer strip's handle goes when the strip's slide ends, given the view's size,
// the strip's width and its vertical position.
struct StripPlacement
{
    bool shown = false;
    int handleX = 0;
    int handleY = 0;
};
StripPlacement placePrinterStrip(int viewWidth, int viewHeight, int stripWidth, int stripY);

// The pixel size that lets "Save Project As" fit: from the shown pixel sizes of the save and
// save-as buttons' fonts, the save-as button's width and its text's length.
int fittedSaveAsPixelSize(int saveSize, int saveAsSize, int width, int characters);

// The small tray: only the two crown-and-bridge indications, spelt exactly.
bool usesSmallTray(const QString &indication);

} // namespace TrelFrameRules
