#include "settings/TrelProfileEditFormUi.h"

#include "widgets/TrelThemeColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// Every child takes the dialog's colours unless it has its own; a mark with an
// empty style sheet therefore blends into the dialog.
const char *const kDialogStyle
    = "QWidget{color:" TREL_TEXT_COLOR ";background-color:" TREL_PANEL_COLOR ";border:none;}";

const char *const kTitleStyle = "QLabel{font:bold 22px \"Calibri\";color:" TREL_BRAND_COLOR ";"
                                "background-color:" TREL_HEADER_COLOR ";line-height:24px;}";

const char *const kActionStyle
    = "QPushButton{background-color:" TREL_BRAND_COLOR ";color:#FFFFFF;"
      "font:bold 16px \"Calibri\";border-radius:2px;border:none;"
      "text-align:center;}"
      "QPushButton:hover{background-color:" TREL_BRAND_HOVER_COLOR ";}"
      "QPushButton:pressed{background-color:" TREL_BRAND_PRESSED_COLOR ";}"
      "QPushButton:disabled{background-color:#595959;color:" TREL_TEXT_COLOR ";}";

const char *const kShowHideCheckedStyle
    = "QPushButton:checked{background-color:" TREL_BRAND_PRESSED_COLOR
      ";border-style:inset;color:" TREL_TEXT_COLOR ";}";

const char *const kCloseStyle = "QPushButton{background:transparent;"
                                "border-image:url(:/image/msb_close.png);}"
                                "QPushButton:hover{border-image:url(:/image/msb_close_hover.png);}"
                                "QPushButton:pressed{border-image:url(:/image/msb_close.png);}";

const char *const kLogoButtonStyle
    = "QPushButton{background-color:transparent;background-image:url(:image/set.png);"
      "background-position:top right;background-repeat:no-repeat;}"
      "QPushButton:hover{background-image:url(:image/set_blue.png);}"
      "QPushButton:pressed{background-image:url(:image/set_gray.png);}"
      "QPushButton:disabled{background-image:url(:image/set.png);}"
      "QToolTip{color:#ffffff;}";

const char *const kLogoStyle = "QLabel{background-color:#1A1A1A;color:#FFFFFF;"
                               "font:bold 18px \"Calibri\";border-radius:3px;}";

const char *const kValueStyle
    = "QSpinBox,QDoubleSpinBox,QComboBox{background-color:#1A1A1A;color:rgb(166,166,166);"
      "border:none;}"
      "QSpinBox:disabled,QDoubleSpinBox:disabled,QComboBox:disabled{"
      "background-color:rgb(56,56,56);color:rgb(116,116,116);}";

const char *const kRowLabelStyle
    = "QLabel{background-color:" TREL_PANEL_COLOR ";color:rgb(166,166,166);}";

const char *const kTextFieldStyle
    = "QLineEdit{font-size:14px;color:rgb(166,166,166);background-color:#1A1A1A;}";

const char *const kNameFieldStyle = "QLineEdit{font-size:14px;color:rgb(166,166,166);}";

const char *const kPageLabelStyle
    = "QLabel{background-color:rgb(51,51,51);color:rgb(166,166,166);}";

const char *const kPageEditStyle
    = "background-color:rgb(64,64,64);color:rgb(166,166,166);border:none;";

const char *const kTabsStyle
    = "QTabWidget::pane{border:none;}"
      "QTabWidget::tab-bar{alignment:left;}"
      "QTabBar::tab{background:transparent;min-width:30px;min-height:10px;}"
      "QTabBar::tab:selected{border-color:#595959;color:" TREL_TEXT_COLOR ";}"
      "QTabBar::tab:hover{background:" TREL_PANEL_COLOR ";}";

constexpr int kRowLabelX = 20;
constexpr int kRowLabelWidth = 195;
constexpr int kRowHeight = 25;
constexpr int kWideX = 239;
constexpr int kWideWidth = 380;
constexpr int kNormalX = 240;
constexpr int kBurnInX = 500;
constexpr int kColumnWidth = 120;
constexpr int kNormalUnitX = 363;
constexpr int kBurnInUnitX = 620;
constexpr int kNormalMarkX = 220;
constexpr int kBurnInMarkX = 480;
constexpr int kMarkDrop = 5;

template<typename T>
T *placed(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel *rowLabel(QWidget *parent, const char *name, int y, int x = kRowLabelX)
{
    auto *label = placed<QLabel>(parent, name, x, y, kRowLabelWidth, kRowHeight);
    label->setStyleSheet(QLatin1String(kRowLabelStyle));
    return label;
}

QLabel *unitLabel(QWidget *parent, const char *name, int x, int y)
{
    return placed<QLabel>(parent, name, x, y, 60, kRowHeight);
}

QPushButton *mark(QWidget *parent, const char *name, int x, int rowY)
{
    auto *button = placed<QPushButton>(parent, name, x, rowY + kMarkDrop, 16, 16);
    button->setFlat(true);
    return button;
}

QDoubleSpinBox *doubleBox(QWidget *parent, const char *name, int x, int y, int w, double min,
                          double max, double step, double value, int h = kRowHeight)
{
    auto *box = placed<QDoubleSpinBox>(parent, name, x, y, w, h);
    box->setStyleSheet(QLatin1String(kValueStyle));
    box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->setDecimals(3);
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

QSpinBox *intBox(QWidget *parent, const char *name, int x, int y, int w, int min, int max, int step,
                 int value)
{
    auto *box = placed<QSpinBox>(parent, name, x, y, w, kRowHeight);
    box->setStyleSheet(QLatin1String(kValueStyle));
    box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

QLabel *pageLabel(QWidget *page, const char *name, int y)
{
    auto *label = placed<QLabel>(page, name, 20, y, 150, kRowHeight);
    label->setStyleSheet(QLatin1String(kPageLabelStyle));
    return label;
}

} // namespace

QPushButton *TrelEditorLook::actionButton(QWidget *parent, const char *name, int x, int y, int w)
{
    auto *button = placed<QPushButton>(parent, name, x, y, w, 32);
    button->setMinimumSize(65, 32);
    button->setMaximumSize(200, 32);
    button->setStyleSheet(QLatin1String(kActionStyle));
    return button;
}

QPushButton *TrelEditorLook::closeButton(QWidget *parent, int x, int y)
{
    auto *button = placed<QPushButton>(parent, "btn_close", x, y, 16, 16);
    button->setMaximumSize(16, 16);
    button->setFlat(true);
    button->setAutoFillBackground(false);
    button->setStyleSheet(QLatin1String(kCloseStyle));
    return button;
}

using TrelEditorLook::actionButton;

void Ui_TrelProfileEditForm::setupUi(QWidget *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("TrelProfileEditForm"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->resize(700, 670);
    dialog->setStyleSheet(QLatin1String(kDialogStyle));

    ProfileSettings = placed<QLabel>(dialog, "ProfileSettings", -1, 0, 829, 51);
    ProfileSettings->setMargin(10);
    ProfileSettings->setStyleSheet(QLatin1String(kTitleStyle));

    btn_close = TrelEditorLook::closeButton(dialog, 674, 20);

    label_30 = placed<QLabel>(dialog, "label_30", 20, 83, 130, 21);
    label_30->setStyleSheet(QLatin1String(kRowLabelStyle));
    Material = placed<QLineEdit>(dialog, "Material", 239, 84, 225, 25);
    Material->setStyleSheet(QLatin1String(kTextFieldStyle));
    label_32 = placed<QLabel>(dialog, "label_32", 20, 102, 211, 41);
    label_32->setStyleSheet(QLatin1String(kRowLabelStyle));
    Application = placed<QLineEdit>(dialog, "Application", 239, 112, 225, 25);
    Application->setStyleSheet(QLatin1String(kTextFieldStyle));

    logoPath_new = placed<QLabel>(dialog, "logoPath_new", 467, 84, 151, 53);
    logoPath_new->setAlignment(Qt::AlignCenter);
    logoPath_new->setStyleSheet(QLatin1String(kLogoStyle));
    logoPath = placed<QPushButton>(dialog, "logoPath", 592, 74, 30, 30);
    logoPath->setMinimumSize(30, 30);
    logoPath->setMaximumSize(200, 32);
    logoPath->setStyleSheet(QLatin1String(kLogoButtonStyle));

    // Outside the visible area on purpose: only the rename reads it.
    profile_name = placed<QLineEdit>(dialog, "profile_name", -23, 134, 21, 61);
    profile_name->setStyleSheet(QLatin1String(kNameFieldStyle));

    tabs = placed<QTabWidget>(dialog, "tabs", 20, 130, 911, 631);
    tabs->setStyleSheet(QLatin1String(kTabsStyle));
    tabs->setTabPosition(QTabWidget::North);
    tabs->setTabShape(QTabWidget::Rounded);
    tabs->setElideMode(Qt::ElideMiddle);
    tabs->setUsesScrollButtons(false);
    tabs->setMovable(false);
    tab_slice = new QWidget;
    tab_slice->setObjectName(QStringLiteral("tab_slice"));
    tabs->addTab(tab_slice, QString());
    tab_resin = new QWidget;
    tab_resin->setObjectName(QStringLiteral("tab_resin"));
    label_18 = pageLabel(tab_resin, "label_18", 20);
    currency = placed<QLineEdit>(tab_resin, "currency", 200, 20, 200, kRowHeight);
    currency->setStyleSheet(QLatin1String(kPageEditStyle));
    label_19 = pageLabel(tab_resin, "label_19", 60);
    density = placed<QDoubleSpinBox>(tab_resin, "density", 200, 60, 200, kRowHeight);
    density->setStyleSheet(QLatin1String(kPageEditStyle));
    label_20 = pageLabel(tab_resin, "label_20", 100);
    cost = placed<QDoubleSpinBox>(tab_resin, "cost", 200, 100, 200, kRowHeight);
    cost->setStyleSheet(QLatin1String(kPageEditStyle));
    tabs->addTab(tab_resin, QString());
    tab_gcode = new QWidget;
    tab_gcode->setObjectName(QStringLiteral("tab_gcode"));
    label_21 = pageLabel(tab_gcode, "label_21", 20);
    start = placed<QTextEdit>(tab_gcode, "start", 200, 20, 400, 120);
    start->setStyleSheet(QLatin1String(kPageEditStyle));
    label_22 = pageLabel(tab_gcode, "label_22", 160);
    interLayer = placed<QTextEdit>(tab_gcode, "interLayer", 200, 160, 400, 120);
    interLayer->setStyleSheet(QLatin1String(kPageEditStyle));
    label_23 = pageLabel(tab_gcode, "label_23", 300);
    end = placed<QTextEdit>(tab_gcode, "end", 200, 300, 400, 120);
    end->setStyleSheet(QLatin1String(kPageEditStyle));
    tabs->addTab(tab_gcode, QString());

    widget = placed<QWidget>(dialog, "widget", 30, 224, 1241, 691);
    listWidget_profiles = placed<QListWidget>(widget, "listWidget_profiles", 30, 170, 321, 526);
    listWidget_profiles->setFont(QFont(QStringLiteral("Calibri")));
    listWidget_profiles->viewport()->setCursor(Qt::PointingHandCursor);
    listWidget_profiles->setMouseTracking(false);
    listWidget_profiles->setLayoutDirection(Qt::RightToLeft);
    listWidget_profiles->setFrameShape(QFrame::NoFrame);
    listWidget_profiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidget_profiles->setAutoFillBackground(false);

    // The value grid; created after the tab widget, so it lies above it.
    label_2 = rowLabel(dialog, "label_2", 140);
    thickness = doubleBox(dialog, "thickness", kWideX, 140, kWideWidth, 0.01, 0.3, 0.01, 0.1);
    thickness_new = mark(dialog, "thickness_new", kNormalMarkX, 140);
    label_10 = unitLabel(dialog, "label_10", kBurnInUnitX, 140);

    label_3 = rowLabel(dialog, "label_3", 168);
    bottomLayers = intBox(dialog, "bottomLayers", kWideX, 168, kWideWidth, 1, 99, 1, 3);
    bottomLayers_new = mark(dialog, "bottomLayers_new", kNormalMarkX, 168);

    label = rowLabel(dialog, "label", 196);
    transition_layers = intBox(dialog, "transition_layers", kWideX, 196, kWideWidth, 0, 50, 1, 7);
    transition_layers_new = mark(dialog, "transition_layers_new", kNormalMarkX, 196);

    label_31 = placed<QLabel>(dialog, "label_31", kNormalX, 230, 171, kRowHeight);
    label_11 = placed<QLabel>(dialog, "label_11", kBurnInX, 230, 161, kRowHeight);
    comboBox_cool = placed<QComboBox>(dialog, "comboBox_cool", 560, 230, 61, 22);

    const auto pair = [dialog](QDoubleSpinBox *&top, QPushButton *&topMark, QLabel *&topUnit,
                               QDoubleSpinBox *&bottom, QPushButton *&bottomMark,
                               QLabel *&bottomUnit, const char *names[6], int y, double min,
                               double max, double step, int bottomHeight = kRowHeight) {
        top = doubleBox(dialog, names[0], kNormalX, y, kColumnWidth, min, max, step, 0);
        topMark = mark(dialog, names[1], kNormalMarkX, y);
        topUnit = unitLabel(dialog, names[2], kNormalUnitX, y);
        bottom = doubleBox(dialog, names[3], kBurnInX, y, kColumnWidth, min, max, step, 0,
                           bottomHeight);
        bottomMark = mark(dialog, names[4], kBurnInMarkX, y);
        bottomUnit = unitLabel(dialog, names[5], kBurnInUnitX, y);
    };

    label_4 = rowLabel(dialog, "label_4", 260);
    const char *exposure[6] = {"topExposureTime",    "topExposureTime_new",    "label_12",
                               "bottomExposureTime", "bottomExposureTime_new", "label_14"};
    pair(topExposureTime, topExposureTime_new, label_12, bottomExposureTime, bottomExposureTime_new,
         label_14, exposure, 260, 0, 99, 0.1);

    label_5 = rowLabel(dialog, "label_5", 288);
    const char *cooldown[6] = {"topCoolDownTime",    "topCoolDownTime_new",    "label_13",
                               "bottomCoolDownTime", "bottomCoolDownTime_new", "label_15"};
    pair(topCoolDownTime, topCoolDownTime_new, label_13, bottomCoolDownTime, bottomCoolDownTime_new,
         label_15, cooldown, 288, 0, 99, 0.1);

    label_6 = rowLabel(dialog, "label_6", 316);
    topSpeed = intBox(dialog, "topSpeed", kNormalX, 316, kColumnWidth, 10, 150, 10, 50);
    topSpeed_new = mark(dialog, "topSpeed_new", kNormalMarkX, 316);
    label_26 = unitLabel(dialog, "label_26", kNormalUnitX, 316);
    bottomSpeed = intBox(dialog, "bottomSpeed", kBurnInX, 316, kColumnWidth, 10, 150, 10, 20);
    bottomSpeed_new = mark(dialog, "bottomSpeed_new", kBurnInMarkX, 316);
    label_16 = unitLabel(dialog, "label_16", kBurnInUnitX, 316);

    label_7 = rowLabel(dialog, "label_7", 344);
    const char *height[6] = {"topHeight",    "topHeight_new",    "label_27",
                             "bottomHeight", "bottomHeight_new", "label_17"};
    pair(topHeight, topHeight_new, label_27, bottomHeight, bottomHeight_new, label_17, height, 344,
         0, 20, 1, 23);

    label_shrink = rowLabel(dialog, "label_shrink", 372);
    const char *shrinkIn[6]
        = {"shrink", "shrink_new", "label_28", "shrink_bottom", "shrink_bottom_new", "label_24"};
    pair(shrink, shrink_new, label_28, shrink_bottom, shrink_bottom_new, label_24, shrinkIn, 372,
         -1, 1, 0.01);

    label_shrink_out = rowLabel(dialog, "label_shrink_out", 400);
    const char *shrinkOut[6] = {"shrink_out",        "shrink_out_new",        "label_29",
                                "shrink_out_bottom", "shrink_out_bottom_new", "label_25"};
    pair(shrink_out, shrink_out_new, label_29, shrink_out_bottom, shrink_out_bottom_new, label_25,
         shrinkOut, 400, -1, 1, 0.01);

    label_8 = rowLabel(dialog, "label_8", 432);
    checkBox_aa = placed<QCheckBox>(dialog, "checkBox_aa", kNormalX, 432, 31, kRowHeight);
    label_gl = placed<QLabel>(dialog, "label_gl", 280, 432, 120, kRowHeight);
    anti_aliasing_grey_level_new = mark(dialog, "anti_aliasing_grey_level_new", kNormalMarkX, 432);
    anti_aliasing_grey_level = placed<QComboBox>(dialog, "anti_aliasing_grey_level", kBurnInX, 432,
                                                 kColumnWidth, kRowHeight);
    anti_aliasing_grey_level->setMaxCount(9);
    anti_aliasing_grey_level->setStyleSheet(QLatin1String(kValueStyle));

    label_blur = rowLabel(dialog, "label_blur", 460);
    checkBox_blur = placed<QCheckBox>(dialog, "checkBox_blur", kNormalX, 460, 31, kRowHeight);
    label_blur_v = placed<QLabel>(dialog, "label_blur_v", 280, 460, 120, kRowHeight);
    blur_new = mark(dialog, "blur_new", kNormalMarkX, 460);
    blur = placed<QComboBox>(dialog, "blur", kBurnInX, 460, kColumnWidth, kRowHeight);
    blur->setMaxCount(9);
    blur->setStyleSheet(QLatin1String(kValueStyle));

    label_ox = rowLabel(dialog, "label_ox", 495);
    offsetX = doubleBox(dialog, "offsetX", kWideX, 495, kWideWidth, 0.9, 1.1, 0.001, 1.0);
    offsetX_new = mark(dialog, "offsetX_new", kNormalMarkX, 495);
    label_oy = rowLabel(dialog, "label_oy", 523);
    offsetY = doubleBox(dialog, "offsetY", kWideX, 523, kWideWidth, 0.9, 1.1, 0.001, 1.0);
    offsetY_new = mark(dialog, "offsetY_new", kNormalMarkX, 523);
    label_oz = rowLabel(dialog, "label_oz", 551, 21);
    offsetZ = doubleBox(dialog, "offsetZ", 240, 551, kWideWidth, 0.6, 1.1, 0.001, 1.0);
    offsetZ_new = mark(dialog, "offsetZ_new", kNormalMarkX, 551);
    label_9 = rowLabel(dialog, "label_9", 579);
    lightPower = intBox(dialog, "lightPower", kWideX, 579, kWideWidth, 1, 100, 1, 100);
    lightPower_new = mark(dialog, "lightPower_new", kNormalMarkX, 579);

    btn_save = actionButton(dialog, "btn_save", 508, 620, 111);
    btn_ShowHide = actionButton(dialog, "btn_ShowHide", 280, 640, 111);
    btn_ShowHide->setCheckable(true);
    btn_ShowHide->setStyleSheet(QLatin1String(kActionStyle) + QLatin1String(kShowHideCheckedStyle));
    btn_new = actionButton(dialog, "btn_new", 20, 704, 75);
    btn_remove = actionButton(dialog, "btn_remove", 100, 704, 75);
    btn_import = actionButton(dialog, "btn_import", 180, 704, 75);
    btn_export = actionButton(dialog, "btn_export", 260, 704, 75);

    retranslateUi(dialog);
    tabs->setCurrentIndex(0);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_TrelProfileEditForm::retranslateUi(QWidget *dialog)
{
    const auto tr
        = [](const char *text) { return QCoreApplication::translate("TrelProfileEditForm", text); };
    dialog->setWindowTitle(tr("Profile Settings"));
    ProfileSettings->setText(tr("Profile Settings"));
    label_30->setText(tr("Material:"));
    label_32->setText(tr("Application:"));
    tabs->setTabText(tabs->indexOf(tab_slice), QString());
    tabs->setTabText(tabs->indexOf(tab_resin), tr("Resin"));
    label_18->setText(tr("Currency:"));
    label_19->setText(tr("Resin Density:"));
    label_20->setText(tr("Resin Cost:"));
    tabs->setTabText(tabs->indexOf(tab_gcode), tr("Gcode"));
    label_21->setText(tr("Start:"));
    label_22->setText(tr("Interlayer:"));
    label_23->setText(tr("End:"));
    label_31->setText(tr("Normal"));
    label_11->setText(tr("Burn In"));
    label_2->setText(tr("Layer Thickness:"));
    label_10->setText(tr("mm"));
    label_3->setText(tr("Initial Layers:"));
    label->setText(tr("Transition Layers:"));
    label_4->setText(tr("Exposure Time:"));
    label_12->setText(tr("s"));
    label_14->setText(tr("s"));
    label_5->setText(tr("Cool Down Time:"));
    label_13->setText(tr("s"));
    label_15->setText(tr("s"));
    label_6->setText(tr("Motor Speed:"));
    label_26->setText(tr("mm/min"));
    label_16->setText(tr("mm/min"));
    label_7->setText(tr("Rise Height:"));
    label_27->setText(tr("mm"));
    label_17->setText(tr("mm"));
    label_shrink->setText(tr("Internal Compensation:"));
    label_28->setText(tr("mm"));
    label_24->setText(tr("mm"));
    label_shrink_out->setText(tr("External Compensation:"));
    label_29->setText(tr("mm"));
    label_25->setText(tr("mm"));
    label_8->setText(tr("Anti-aliasing:"));
    label_gl->setText(tr("Grey Level:"));
    label_blur->setText(tr("Image Blur:"));
    label_blur_v->setText(tr("Kernel Size:"));
    label_ox->setText(tr("Scale X:"));
    label_oy->setText(tr("Scale Y:"));
    label_oz->setText(tr("Scale Z:"));
    label_9->setText(tr("LED Power:"));
    lightPower->setSuffix(tr("%"));
    btn_save->setText(tr("Save"));
    btn_ShowHide->setText(tr("Hide"));
    btn_new->setText(tr("New"));
    btn_remove->setText(tr("Delete"));
    btn_import->setText(tr("Import"));
    btn_export->setText(tr("Export"));
}
