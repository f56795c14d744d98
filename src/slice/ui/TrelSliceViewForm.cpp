/*
 * Builds the slice preview page's widgets, layouts, style sheets and texts. setupUi lays out one
 * row from left to right: a slot for the views, a column with the 3D check box and the layer
 * slider, and the information panel. It then sets the texts through retranslateUi and connects the
 * page's slots by object name. Widgets are kept in members, so retranslateUi can run again later,
 * but only after setupUi has created them.
 */
#include "slice/ui/TrelSliceViewForm.h"

#include "widgets/TrelThemeColors.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Has no selector, so it applies to the widget it is set on and to that widget's children.
const char kLineEditStyle[] = "background-color:#1a1a1a;\ncolor:white;\nborder-radius:5px;";

// extra goes at the end of the base rule and must be complete declarations, each closed by a
// semicolon. Being last, it overrides what precedes it: "text-align:left;" wins over the
// "text-align:center;" above. An empty string leaves the base rule as it is.
QString buttonStyle(const QString &extra)
{
    // The colour macros must expand to string literals, since they are joined by literal
    // concatenation. The order of the state rules matters: a pressed button is usually hovered as
    // well, and of equally specific rules the last one wins.
    return QStringLiteral(
               "QPushButton{background-color:" TREL_BRAND_COLOR
               ";color:#FFFFFF;font:bold 16px \"Calibri\";"
               "text-align:center;border-radius:2px;border:none;%1}"
               "QPushButton:hover{background-color:" TREL_BRAND_HOVER_COLOR ";color:#FFFFFF;}"
               "QPushButton:pressed{background-color:" TREL_BRAND_PRESSED_COLOR ";color:#FFFFFF;}"
               "QPushButton:disabled{background-color:#595959;color:" TREL_TEXT_COLOR ";}")
        .arg(extra);
}

// The caller still has to place the button in a layout. The name is more than a label:
// connectSlotsByName matches it against the page's on_<name>_<signal> slots.
QPushButton *wideButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(299, 30);
    button->setMaximumWidth(280);
    button->setStyleSheet(buttonStyle(QString()));
    return button;
}

} // namespace

// Call once per page: a second call would create a second set of widgets and overwrite the member
// pointers to the first.
void Ui_TrelSliceView::setupUi(QWidget *page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("TrelSliceView"));
    page->resize(958, 757);
    page->setStyleSheet(QStringLiteral("background-color:" TREL_PANEL_COLOR ""));

    horizontalLayout = new QHBoxLayout(page);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(2);
    // Read before the margins are replaced, so the bottom keeps the layout's default while the
    // other three sides get fixed values.
    const int bottom = horizontalLayout->contentsMargins().bottom();
    horizontalLayout->setContentsMargins(9, 30, 10, bottom);

    // Nothing is added to it here; it only reserves the leftmost place in the row.
    horizontalLayout_view = new QHBoxLayout();
    horizontalLayout_view->setObjectName(QStringLiteral("horizontalLayout_view"));
    horizontalLayout_view->setContentsMargins(10, 10, 10, 10);
    horizontalLayout->addLayout(horizontalLayout_view);

    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(15);
    verticalLayout->setContentsMargins(35, 10, 0, 0);
    checkBox_show3D = new QCheckBox(page);
    checkBox_show3D->setObjectName(QStringLiteral("checkBox_show3D"));
    checkBox_show3D->setMaximumWidth(180);
    verticalLayout->addWidget(checkBox_show3D);
    verticalSlider = new QSlider(page);
    verticalSlider->setObjectName(QStringLiteral("verticalSlider"));
    verticalSlider->setOrientation(Qt::Vertical);
    // With tracking on, valueChanged fires throughout a drag, not only on release.
    verticalSlider->setTracking(true);
    // The handle is wider than the groove, hence the negative margin: 6px of groove plus 4px on
    // each side gives the 14px handle.
    verticalSlider->setStyleSheet(QStringLiteral(
        "QSlider{background:transparent;}"
        // The groove is drawn, so the slider can be found before it is first dragged.
        "QSlider::groove:vertical{width:6px;border-radius:3px;background:rgb(58, 62, 72);}"
        "QSlider::sub-page:vertical{background:transparent;}"
        "QSlider::add-page:vertical{background:rgb(87, 97, 106);}"
        "QSlider::handle:vertical{width:14px;height:14px;margin:0px -4px;border-radius:7px;"
        "image:url(:/image/stacked_selected.png);}"));
    verticalLayout->addWidget(verticalSlider);
    horizontalLayout->addLayout(verticalLayout);

    sliceInfo_view = new QWidget(page);
    sliceInfo_view->setObjectName(QStringLiteral("sliceInfo_view"));
    sliceInfo_view->setFixedWidth(300);
    sliceInfo_view->setMaximumHeight(970);
    sliceInfo_view->setStyleSheet(QStringLiteral("background-color:" TREL_PANEL_COLOR ""));
    verticalLayout_2 = new QVBoxLayout(sliceInfo_view);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(1, 1, 1, 0);

    // This spacer in row 0 and the one in row 8 both expand vertically, so spare height goes above
    // and below the controls instead of between them.
    gridLayout->addItem(new QSpacerItem(228, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 0,
                        1, 1, 2);

    label = new QLabel(sliceInfo_view);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumSize(290, 300);
    label->setMaximumSize(300, 500);
    gridLayout->addWidget(label, 1, 0, 1, 3);

    label_2 = new QLabel(sliceInfo_view);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setMinimumSize(110, 30);
    label_2->setMaximumWidth(90);
    gridLayout->addWidget(label_2, 2, 0);
    // A line edit despite its name. It is read-only, so code can set the text but the user cannot
    // type in it.
    label_printerName = new QLineEdit(sliceInfo_view);
    label_printerName->setObjectName(QStringLiteral("label_printerName"));
    label_printerName->setReadOnly(true);
    label_printerName->setMinimumHeight(30);
    label_printerName->setStyleSheet(QString::fromLatin1(kLineEditStyle));
    gridLayout->addWidget(label_printerName, 2, 1);
    pushButton = new QPushButton(sliceInfo_view);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setFixedSize(30, 30);
    // The added declarations replace the centred text with left-aligned text, indented by 10px of
    // the button's 30px width.
    pushButton->setStyleSheet(buttonStyle(QStringLiteral("text-align:left;padding-left:10px;")));
    gridLayout->addWidget(pushButton, 2, 2);

    label_3 = new QLabel(sliceInfo_view);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setMinimumSize(80, 30);
    gridLayout->addWidget(label_3, 4, 0);
    lineEdit_taskname = new QLineEdit(sliceInfo_view);
    lineEdit_taskname->setObjectName(QStringLiteral("lineEdit_taskname"));
    lineEdit_taskname->setMinimumSize(180, 30);
    lineEdit_taskname->setMaximumSize(165, 30);
    lineEdit_taskname->setStyleSheet(QString::fromLatin1(kLineEditStyle));
    gridLayout->addWidget(lineEdit_taskname, 4, 1, 1, 2);

    // The names passed here must stay in step with the page's slots, such as
    // on_sliceSaveBtn_clicked. Renaming only one side still compiles, but the button no longer
    // reaches its slot.
    sliceSaveBtn = wideButton(sliceInfo_view, "sliceSaveBtn");
    gridLayout->addWidget(sliceSaveBtn, 5, 0, 1, 3);
    sliceSendBtn = wideButton(sliceInfo_view, "sliceSendBtn");
    gridLayout->addWidget(sliceSendBtn, 6, 0, 1, 3);
    backMainViewBtn = wideButton(sliceInfo_view, "backMainViewBtn");
    gridLayout->addWidget(backMainViewBtn, 7, 0, 1, 3);

    gridLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 8,
                        0);
    verticalLayout_2->addLayout(gridLayout);
    horizontalLayout->addWidget(sliceInfo_view);

    retranslateUi(page);
    // Has to come after the widgets are created and named, because it searches the page's existing
    // children.
    QMetaObject::connectSlotsByName(page);
}

// Replaces the text of label too, so anything else shown there must be set again afterwards. The
// printer name and task name fields are not touched and keep their contents.
void Ui_TrelSliceView::retranslateUi(QWidget *page)
{
    page->setWindowTitle(tr("Form"));
    checkBox_show3D->setText(tr("3D Viewer"));
    label->setText(tr("TextLabel"));
    label_2->setText(tr("Printer"));
    pushButton->setText(tr("..."));
    pushButton->setToolTip(tr("Edit Settings"));
    label_3->setText(tr("Task Name"));
    sliceSaveBtn->setText(tr("SAVE"));
    sliceSendBtn->setText(tr("SEND"));
    backMainViewBtn->setText(tr("BACK"));
}
