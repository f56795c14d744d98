/*
 * Builds the widget tree of the settings page by hand and sets its texts. setupUi() makes a scroll
 * area with five blocks stacked in a layout; inside a block the children sit at fixed pixel
 * positions, placed by the small make helpers below. Each helper gives its widget an object name,
 * since the last step of setupUi() pairs the page's slots with the widgets by those names. The Qt
 * parents own the widgets, so nothing is deleted here. retranslateUi() runs once from setupUi()
 * and can run again whenever the language changes.
 */
#include "settings/TrelPrintSettingForm.h"

#include "widgets/TrelThemeColors.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Written without a selector, so it reaches the block's children too; a child's own style sheet
// wins where both set the same property.
const char *const kBlockStyle
    = "background-color:#1A1A1A;color:rgb(166,166,166);border:none;text-align:left;";
// The colour macros have to be string literals: the compiler joins them with the text on either
// side, which it could not do with a pointer or a QString.
const char *const kHeaderStyle = "background-color:" TREL_HEADER_COLOR
                                 ";color:white;font-weight:bold;text-align:center;border:none;";
const char *const kCaptionStyle
    = "background-color:" TREL_HEADER_COLOR ";background-image:url(:/image/setting_left_icon.png);"
      "background-position:top left;background-repeat:no-repeat;color:white;font-weight:bold;"
      "font-size:18px;border:none;border-bottom:1px solid " TREL_BRAND_COLOR ";";
const char *const kSettingsButtonStyle
    = "background-color:" TREL_BRAND_COLOR ";color:white;border:none;";

// No layout inside the block reports a size for its absolutely placed children, so minHeight has
// to leave room for the lowest of them. The width can stretch from 1024 to 1600 pixels.
QWidget *makeBlock(QWidget *parent, const char *name, int minHeight)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QLatin1String(name));
    block->setMinimumSize(1024, minHeight);
    block->setMaximumWidth(1600);
    block->setStyleSheet(QLatin1String(kBlockStyle));
    return block;
}

// x and y count from the parent block's corner. No layout manages the label, so it keeps this
// place and size when the block grows.
QLabel *makeLabel(QWidget *parent, const char *name, int x, int y, int w, int h, const char *style)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(x, y, w, h);
    label->setStyleSheet(QLatin1String(style));
    return label;
}

QPushButton *makeButton(QWidget *parent, const char *name, int x, int y, int w, int h,
                        const QString &style)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, y, w, h);
    button->setStyleSheet(style);
    return button;
}

// arg() fills all the %1 markers at once: for "import" the button shows import.png,
// import_hover.png under the mouse, and import_pressed.png while pressed or disabled. The pressed
// rule stands after the hover rule because the later of two equal rules wins, and a pressed button
// is usually hovered as well.
QString imageButtonStyle(const QString &image)
{
    return QStringLiteral(
               "QPushButton{background-image:url(:/image/%1.png);background-repeat:no-repeat;"
               "background-color:" TREL_HEADER_COLOR
               ";padding-left:8px;color:#9399A8;font:bold 16px \"Calibri\";"
               "text-align:center;border:none;}"
               "QPushButton:hover{background-image:url(:/image/%1_hover.png);color:#4D4D4D;}"
               "QPushButton:pressed{background-image:url(:/image/"
               "%1_pressed.png);color:" TREL_BRAND_COLOR ";}"
               "QPushButton:disabled{background-image:url(:/image/"
               "%1_pressed.png);color:" TREL_BRAND_COLOR ";}")
        .arg(image);
}

QListWidget *makeList(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(x, y, w, h);
    list->setStyleSheet(QStringLiteral("background-color:#1A1A1A;"));
    return list;
}

} // namespace

// Runs once per page, since it makes a new set of widgets. The order inside a block matters: later
// siblings are drawn on top, so the caption and the buttons must be made after the header bar
// whose strip they share.
void Ui_TrelPrintSetting::setupUi(QFrame *page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("TrelPrintSetting"));
    page->resize(1030, 920);
    page->setMinimumSize(0, 0);

    verticalLayout = new QVBoxLayout(page);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    scrollAreaPrintSetting = new QScrollArea(page);
    scrollAreaPrintSetting->setObjectName(QStringLiteral("scrollAreaPrintSetting"));
    scrollAreaPrintSetting->setMinimumWidth(1012);
    scrollAreaPrintSetting->setMaximumWidth(1600);
    scrollAreaPrintSetting->setFrameShape(QFrame::NoFrame);
    scrollAreaPrintSetting->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollAreaPrintSetting->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The contents widget keeps its own size instead of being fitted to the viewport.
    scrollAreaPrintSetting->setWidgetResizable(false);

    scrollAreaWidgetContents_3 = new QWidget();
    scrollAreaWidgetContents_3->setObjectName(QStringLiteral("scrollAreaWidgetContents_3"));
    scrollAreaWidgetContents_3->setGeometry(0, 0, 1005, 1000);
    scrollAreaWidgetContents_3->setMaximumWidth(1600);
    verticalLayout_2 = new QVBoxLayout(scrollAreaWidgetContents_3);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    const QString settingsStyle = QLatin1String(kSettingsButtonStyle);

    widget_printer_type = makeBlock(scrollAreaWidgetContents_3, "widget_printer_type", 160);
    printer_type_line
        = makeLabel(widget_printer_type, "printer_type_line", 0, 0, 1000, 34, kHeaderStyle);
    printer_type_left_blue
        = makeLabel(widget_printer_type, "printer_type_left_blue", 0, 0, 228, 33, kCaptionStyle);
    listWidget_printer_type
        = makeList(widget_printer_type, "listWidget_printer_type", 0, 36, 1100, 131);

    widget_printers = makeBlock(scrollAreaWidgetContents_3, "widget_printers", 173);
    pushButton
        = makeButton(widget_printers, "pushButton", 0, 0, 1000, 34, QLatin1String(kHeaderStyle));
    printer_left_blue
        = makeLabel(widget_printers, "printer_left_blue", 0, 0, 228, 33, kCaptionStyle);
    pushButton_editmachine
        = makeButton(widget_printers, "pushButton_editmachine", 740, 0, 100, 30, settingsStyle);
    pushButton_Search_Printer = makeButton(widget_printers, "pushButton_Search_Printer", 905, 0,
                                           120, 34, imageButtonStyle(QStringLiteral("Search")));
    listWidget_printer = makeList(widget_printers, "listWidget_printer", 0, 39, 1100, 131);

    widget_model_type = makeBlock(scrollAreaWidgetContents_3, "widget_model_type", 280);
    label = makeLabel(widget_model_type, "label", 0, 0, 1000, 34, kHeaderStyle);
    label_3 = makeLabel(widget_model_type, "label_3", 0, 0, 228, 33, kCaptionStyle);
    listWidget_model_type = makeList(widget_model_type, "listWidget_model_type", 0, 39, 1100, 240);

    widget_manufacturer = makeBlock(scrollAreaWidgetContents_3, "widget_manufacturer", 173);
    pushButton_2 = makeButton(widget_manufacturer, "pushButton_2", 0, 0, 1000, 34,
                              QLatin1String(kHeaderStyle));
    label_5 = makeLabel(widget_manufacturer, "label_5", 0, 0, 228, 33, kCaptionStyle);
    pushButton_Manufacturer = makeButton(widget_manufacturer, "pushButton_Manufacturer", 720, 2,
                                         100, 30, settingsStyle);
    pushButton_Import_Manufacturer
        = makeButton(widget_manufacturer, "pushButton_Import_Manufacturer", 895, 0, 120, 34,
                     imageButtonStyle(QStringLiteral("import")));
    listWidget_Manufacturer
        = makeList(widget_manufacturer, "listWidget_Manufacturer", 0, 39, 1100, 131);

    widget_profile = makeBlock(scrollAreaWidgetContents_3, "widget_profile", 173);
    pushButton_3
        = makeButton(widget_profile, "pushButton_3", 0, 0, 1000, 34, QLatin1String(kHeaderStyle));
    profile_blue = makeLabel(widget_profile, "profile_blue", 0, 0, 228, 33, kCaptionStyle);
    pushButton_profile_edit
        = makeButton(widget_profile, "pushButton_profile_edit", 720, 1, 100, 30, settingsStyle);
    pushButton_Import_Profile = makeButton(widget_profile, "pushButton_Import_Profile", 895, 0, 120,
                                           34, imageButtonStyle(QStringLiteral("import")));
    listWidget_profile = makeList(widget_profile, "listWidget_profile", 0, 39, 1100, 130);

    // The gap after each of the first four blocks, in pixels: 10, 10, 28 after the indication
    // block, then 10. No gap follows the profile block.
    const int spacers[] = {10, 10, 28, 10};
    QWidget *blocks[] = {widget_printer_type, widget_printers, widget_model_type,
                         widget_manufacturer, widget_profile};
    for (int i = 0; i < 5; ++i) {
        verticalLayout_2->addWidget(blocks[i]);
        if (i < 4)
            verticalLayout_2->addItem(
                new QSpacerItem(20, spacers[i], QSizePolicy::Minimum, QSizePolicy::Expanding));
    }

    // The contents widget was made without a parent; the scroll area owns it from here on. Its
    // layout has to be set before this call, or the contents would not show.
    scrollAreaPrintSetting->setWidget(scrollAreaWidgetContents_3);
    verticalLayout->addWidget(scrollAreaPrintSetting);

    // Comes after the last widget is made, because retranslateUi() uses the pointers unchecked.
    retranslateUi(page);
    // Pairs slots such as on_pushButton_Search_Printer_clicked with the child of that object name.
    // Renaming an object therefore drops its connection without a compile error, and an earlier
    // call would miss the children not yet made.
    QMetaObject::connectSlotsByName(page);
}

void Ui_TrelPrintSetting::retranslateUi(QFrame *page)
{
    // Texts are looked up under the context TrelPrintSetting. The leading blank of a caption
    // belongs to the lookup key, so a translation entry without it is not found.
    auto tr
        = [](const char *text) { return QCoreApplication::translate("TrelPrintSetting", text); };
    page->setWindowTitle(tr("Frame"));
    printer_type_left_blue->setText(tr(" Printer Type"));
    printer_left_blue->setText(tr(" Printer"));
    pushButton_editmachine->setText(tr("Settings"));
    pushButton_Search_Printer->setText(tr("Search"));
    label_3->setText(tr(" Indication"));
    label_5->setText(tr(" Material Manufacturer"));
    pushButton_Manufacturer->setText(tr("Settings"));
    pushButton_Import_Manufacturer->setText(tr("Import"));
    profile_blue->setText(tr(" Profile"));
    pushButton_profile_edit->setText(tr("Settings"));
    pushButton_Import_Profile->setText(tr("Import"));
}
