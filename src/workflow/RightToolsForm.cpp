/*
 * Builds the panel's widgets at fixed pixel positions and gives them their captions. The helpers
 * at the top each create a named, placed and styled widget; setupUi combines them and stores the
 * results in public members, which the panel reads directly. Inside the scroll area the sections
 * are stacked by hand-computed coordinates, so changing one height means moving what follows.
 * setupUi ends with retranslateUi and then the by-name connection, and both need the widgets in
 * place.
 */
#include "workflow/RightToolsForm.h"

#include "network/ui/TrelMachineComboBox.h"
#include "widgets/TrelThemeColors.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const char kHeaderStyle[]
    = "QPushButton{background-color:rgb(72, 72, 72);color:rgb(209, 209, 209);"
      "font:bold 18px \"Calibri\";text-align:left;border:0px;border-radius:5px;}";
// White on a blue dark enough for it (5.3:1).
const char kModelListHeaderStyle[]
    = "background-color:#00739e;color:#ffffff;font:bold 18px \"Calibri\";border:0px;"
      "border-radius:5px;";
// TREL_BRAND_COLOR has to be a string literal, since it is joined to its neighbours here. Without
// the disabled rule a button that cannot be pressed would keep the brand colour.
const char kActionStyle[]
    = "QPushButton{background-color:" TREL_BRAND_COLOR ";color:white;font:bold 16px \"Calibri\";"
      "border-radius:5px;}"
      "QPushButton:disabled{background-color:rgb(128, 128, 128);color:rgb(200, 200, 200);}";
// The drop-down list is a view of its own and needs the second rule; the first one colours the
// closed box.
const char kComboStyle[]
    = "QComboBox{background-color:rgb(64, 64, 64);color:rgb(166, 166, 166);border-radius:3px;}"
      "QComboBox QAbstractItemView{background-color:rgb(64, 64, 64);color:rgb(166, 166, 166);}";
const char kEditStyle[]
    = "QPushButton{background-color:rgb(64, 64, 64);color:rgb(166, 166, 166);border-radius:3px;}";
const char kLabelStyle[] = "color:rgb(166, 166, 166);";
// Hover and selection repeat the list's background, which hides Qt's highlight; a selected row is
// marked by its row widget instead, through setItemSelected.
const char kListStyle[]
    = "QListWidget{background-color:rgb(39,41,49);color:rgb(166, 166, 166);border:0px;}"
      "QListWidget::item:hover{background-color:rgb(39,41,49);}"
      "QListWidget::item:selected{background-color:rgb(39,41,49);}";

// A free function has no class context, so the panel's is named here. Under another context the
// lookup would miss the panel's translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("RightTools", text);
}

// The position is relative to parent, which also owns the widget. Without a style the widget gets
// no sheet of its own and shows what it inherits.
template<class W>
W *make(QWidget *parent, const char *name, int x, int y, int w, int h, const char *style = nullptr)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    if (style)
        widget->setStyleSheet(QLatin1String(style));
    return widget;
}

QPushButton *header(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *button = make<QPushButton>(parent, name, x, y, w, h);
    button->setCheckable(true);
    button->setLayoutDirection(Qt::RightToLeft);
    button->setStyleSheet(QLatin1String(kHeaderStyle));
    return button;
}

// A section header that folds its section: the arrow shows whether it is open.
QPushButton *foldingHeader(QWidget *parent, const char *name, int y)
{
    QIcon icon;
    // The button is checkable, so Qt picks the picture by itself: the Off file while unchecked,
    // the On file while checked.
    icon.addFile(QStringLiteral(":/image/noshowadvance.png"), QSize(20, 20), QIcon::Normal,
                 QIcon::Off);
    icon.addFile(QStringLiteral(":/image/down.png"), QSize(20, 20), QIcon::Normal, QIcon::On);
    auto *button = header(parent, name, 6, y, 359, 36);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    return button;
}

} // namespace

void Ui_RightTools::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("RightTools"));
    form->resize(280, 450);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    form->setSizePolicy(policy);
    form->setMinimumWidth(270);
    form->setMaximumWidth(358);
    // These declarations have no selector, so they reach the descendants too; a child's own sheet
    // overrides what it sets itself.
    form->setStyleSheet(
        QStringLiteral("background-color: rgb(39, 41, 49);\nborder:1px;\nborder-radius:5px;"));

    verticalLayout_2 = new QVBoxLayout(form);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 20);

    scrollArea = new QScrollArea(form);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFixedWidth(270);
    scrollArea->setMaximumHeight(430);
    scrollArea->setWidgetResizable(false);
    scrollArea->setLineWidth(1);
    scrollArea->setStyleSheet(QStringLiteral(
        "QScrollBar::up-arrow:vertical\n{\n    border: 0;\n    background-color: red;\n}\n"));

    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    // With widgetResizable off the contents keep this size, and the scroll area shows only what
    // lies inside 270 x 400. The folding headers start at y 401, so they stay out of reach unless
    // the contents are made taller.
    scrollAreaWidgetContents->setGeometry(0, 0, 270, 400);
    scrollAreaWidgetContents->setStyleSheet(QStringLiteral("border: 0px;"));
    QWidget *contents = scrollAreaWidgetContents;

    modellist = make<QLabel>(contents, "modellist", 10, 10, 251, 31, kModelListHeaderStyle);

    pushButton_modellist = header(contents, "pushButton_modellist", 219, 10, 36, 36);
    pushButton_modellist->setMinimumWidth(36);
    pushButton_modellist->setMaximumWidth(253);

    widget_modelList = make<QWidget>(contents, "widget_modelList", 1, 36, 280, 380);
    widget_modelList->setMinimumSize(280, 100);
    widget_modelList->setMaximumSize(300, 380);
    verticalLayout_3 = new QVBoxLayout(widget_modelList);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    // The bottom margin takes 30 of the area's 380 pixels, which leaves the list at most 350,
    // although its own maximum is 430.
    verticalLayout_3->setContentsMargins(0, 0, 0, 30);
    listWidget = new QListWidget(widget_modelList);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setMinimumSize(270, 100);
    listWidget->setMaximumSize(339, 430);
    QFont listFont;
    listFont.setPointSize(9);
    listWidget->setFont(listFont);
    listWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listWidget->setAutoScrollMargin(30);
    listWidget->setResizeMode(QListView::Adjust);
    listWidget->setStyleSheet(QLatin1String(kListStyle));
    verticalLayout_3->addWidget(listWidget);

    pushButton_printers = foldingHeader(contents, "pushButton_printers", 401);

    // Each section starts where the one above ends: the header at 401 is 36 high, which gives 437
    // here; 150 more give 587 for the profiles header, and another 36 give 623 for the profiles
    // area.
    widget_printers = make<QWidget>(contents, "widget_printers", 1, 437, 364, 150);
    widget_printers->setStyleSheet(QStringLiteral("background-color:rgb(51, 51, 51);"));
    label = make<QLabel>(widget_printers, "label", 10, 10, 61, 30, kLabelStyle);
    comboBox_deviceType
        = make<QComboBox>(widget_printers, "comboBox_deviceType", 95, 10, 210, 30, kComboStyle);
    label_Printers = make<QLabel>(widget_printers, "label_Printers", 10, 50, 61, 30, kLabelStyle);
    comboBox_printers = make<TrelMachineComboBox>(widget_printers, "comboBox_printers", 95, 50, 210,
                                                  30, kComboStyle);
    comboBox_printers->setCurrentIndex(-1);
    pushButton_editmachine
        = make<QPushButton>(widget_printers, "pushButton_editmachine", 311, 50, 37, 30, kEditStyle);

    pushButton_profiles = foldingHeader(contents, "pushButton_profiles", 587);
    QFont profilesFont(QStringLiteral("Calibri"));
    profilesFont.setWeight(QFont::Bold);
    pushButton_profiles->setFont(profilesFont);

    widget_profiles = make<QWidget>(contents, "widget_profiles", 1, 623, 364, 1024);
    widget_profiles->setMinimumHeight(1024);
    label_3 = make<QLabel>(widget_profiles, "label_3", 10, 10, 81, 30, kLabelStyle);
    comboBox_company
        = make<QComboBox>(widget_profiles, "comboBox_company", 95, 10, 210, 30, kComboStyle);
    pushButton_company_edit = make<QPushButton>(widget_profiles, "pushButton_company_edit", 311, 10,
                                                37, 30, kEditStyle);
    label_2 = make<QLabel>(widget_profiles, "label_2", 10, 50, 61, 30, kLabelStyle);
    comboBox_profile
        = make<QComboBox>(widget_profiles, "comboBox_profile", 95, 50, 210, 30, kComboStyle);
    pushButton_profile_edit = make<QPushButton>(widget_profiles, "pushButton_profile_edit", 311, 50,
                                                37, 30, kEditStyle);
    pushButton_slice = make<QPushButton>(widget_profiles, "pushButton_slice", 10, 100, 337, 30);
    pushButton_saveSlice
        = make<QPushButton>(widget_profiles, "pushButton_saveSlice", 10, 140, 337, 30);
    pushButton_send_slice
        = make<QPushButton>(widget_profiles, "pushButton_send_slice", 10, 180, 337, 30);
    pushButton_return = make<QPushButton>(widget_profiles, "pushButton_return", 10, 220, 337, 30);
    // The four buttons were made without a style and get the shared one here.
    for (QPushButton *button :
         {pushButton_slice, pushButton_saveSlice, pushButton_send_slice, pushButton_return})
        button->setStyleSheet(QLatin1String(kActionStyle));
    label_rlt = make<QLabel>(widget_profiles, "label_rlt", 10, 280, 337, 500);
    label_rlt->setMaximumSize(500, 500);
    label_rlt->setFrameShape(QFrame::NoFrame);
    label_rlt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_rlt->setStyleSheet(
        QStringLiteral("background-color:rgb(51, 51, 51);color:rgb(166, 166, 166);"));
    // Set once: a language change must not wipe a shown result.
    label_rlt->setText(QStringLiteral("<html><head/><body><p><br/></p></body></html>"));

    // Makes the contents, created without a parent, and the widgets on them descendants of form.
    // connectSlotsByName searches only descendants, so this must come before it.
    scrollArea->setWidget(scrollAreaWidgetContents);
    verticalLayout->addWidget(scrollArea);
    verticalLayout_2->addLayout(verticalLayout);

    retranslateUi(form);
    // Slots are matched at run time by on_, object name and signal name. Code with a renamed
    // widget therefore still compiles but loses the connection.
    QMetaObject::connectSlotsByName(form);
}

// Can be repeated for each language change, but not before setupUi has filled the members. The
// combo boxes' entries are left alone.
void Ui_RightTools::retranslateUi(QWidget *form)
{
    form->setWindowTitle(tr("Form"));
    // The blanks are added after translation and their number is fixed: the English caption grows
    // from 11 to 50 characters, and a longer translation gives a longer caption.
    const QString modelListText = tr(" Model List") + QString(39, QLatin1Char(' '));
    modellist->setText(modelListText);
    pushButton_modellist->setText(modelListText);
    pushButton_printers->setText(tr(" Printers") + QString(42, QLatin1Char(' ')));
    label->setText(tr("Type"));
    label_Printers->setText(tr("Printer"));
    pushButton_editmachine->setText(QString());
    pushButton_profiles->setText(tr(" Profiles") + QString(42, QLatin1Char(' ')));
    label_3->setText(tr("Manufacturer"));
    pushButton_company_edit->setText(QString());
    label_2->setText(tr("Profile"));
    pushButton_profile_edit->setText(QString());
    pushButton_slice->setText(tr("Slice"));
    pushButton_saveSlice->setText(tr("Save"));
    pushButton_send_slice->setText(tr("Send"));
    pushButton_return->setText(tr("Back"));
}
