/*
 * Builds the About box's widget tree in code and fills in its translated texts. setupUi stacks a
 * top bar, a logo row, a name and version row, two centred labels and a button row in one vertical
 * layout, then calls retranslateUi and connects the dialog's slots. The widgets and layouts end up
 * in the dialog's object tree, which deletes them, so the pointers kept in the form own nothing.
 * setupUi has to run before retranslateUi, which uses those pointers unchecked.
 */
#include "shell/AboutUsUIForm.h"

#include "widgets/TrelThemeColors.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Equals the (39, 41, 49) brush in AboutUsUI::paintEvent; change both together or the painted
// background and the palette will differ.
const QColor background(0x27, 0x29, 0x31);

QFont calibri(int pointSize, bool bold)
{
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

void Ui_AboutTrelDialog::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("AboutTrelDialog"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->resize(480, 332);
    // The width cannot grow past 480, which the fixed positions in the top bar rely on; the height
    // may grow by 30 pixels.
    dialog->setMaximumSize(480, 362);
    QPalette palette = dialog->palette();
    // All three groups are set so that the background stays the same when the window loses focus
    // or is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
            palette.setBrush(group, role, background);
    }
    dialog->setPalette(palette);
    // The colour macro has to expand to a string literal, because the compiler joins it with its
    // neighbours into one style sheet.
    dialog->setStyleSheet(QStringLiteral("background-color:" TREL_PANEL_COLOR ";"));

    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setContentsMargins(0, 0, 0, 2);

    m_pWidgetupAboutus = new QWidget(dialog);
    m_pWidgetupAboutus->setObjectName(QStringLiteral("m_pWidgetupAboutus"));
    m_pWidgetupAboutus->setMinimumHeight(41);
    m_pWidgetupAboutus->setMaximumHeight(46);
    m_pWidgetupAboutus->setStyleSheet(QStringLiteral("background-color:" TREL_PANEL_COLOR ";"));
    m_pBtnAboutusClose = new QPushButton(m_pWidgetupAboutus);
    m_pBtnAboutusClose->setObjectName(QStringLiteral("m_pBtnAboutusClose"));
    // The top bar has no layout, so its children are placed by hand. The button ends at 450 + 15 =
    // 465, which leaves 15 pixels at the right edge of a 480-pixel dialog, and the title ends at
    // 10 + 371 = 381, clear of the button.
    m_pBtnAboutusClose->setGeometry(450, 10, 15, 15);
    m_pBtnAboutusClose->setFixedSize(15, 15);
    m_pBtnAboutusClose->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/image/msb_close.png);}"
                       "QPushButton:hover{border-image:url(:/image/msb_close_hover.png);}"
                       "QPushButton:pressed{border-image:url(:/image/msb_close.png);}"));
    title_label = new QLabel(m_pWidgetupAboutus);
    title_label->setObjectName(QStringLiteral("title_label"));
    title_label->setGeometry(10, 0, 371, 41);
    title_label->setMinimumHeight(26);
    title_label->setFont(calibri(14, true));
    title_label->setStyleSheet(
        QStringLiteral("color:" TREL_BRAND_COLOR ";background-color:" TREL_PANEL_COLOR ";"));
    title_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalLayout->addWidget(m_pWidgetupAboutus);

    // Takes up spare height above the logo, so a taller dialog does not have to stretch the rows
    // below.
    verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

    widget_2 = new QWidget(dialog);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    auto *logoRow = new QHBoxLayout(widget_2);
    // Equal expanding spacers on both sides keep the logo centred; the name row uses the same
    // arrangement.
    logoRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pAboutusLogo = new QLabel(widget_2);
    m_pAboutusLogo->setObjectName(QStringLiteral("m_pAboutusLogo"));
    m_pAboutusLogo->setMinimumSize(250, 75);
    m_pAboutusLogo->setMaximumSize(360, 103);
    logoRow->addWidget(m_pAboutusLogo);
    logoRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addWidget(widget_2);

    m_pWidgetCompanyInfo = new QWidget(dialog);
    m_pWidgetCompanyInfo->setObjectName(QStringLiteral("m_pWidgetCompanyInfo"));
    m_pWidgetCompanyInfo->setStyleSheet(QStringLiteral("background-color:" TREL_PANEL_COLOR ";"));
    auto *info = new QVBoxLayout(m_pWidgetCompanyInfo);
    // Created without a parent; addLayout below hands it to the info column.
    auto *nameRow = new QHBoxLayout;
    nameRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label = new QLabel(m_pWidgetCompanyInfo);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(calibri(10, true));
    label->setStyleSheet(QStringLiteral("color:" TREL_TEXT_COLOR ";"));
    nameRow->addWidget(label);
    m_pLabelSoftVersion = new QLabel(m_pWidgetCompanyInfo);
    m_pLabelSoftVersion->setObjectName(QStringLiteral("m_pLabelSoftVersion"));
    // The minimum size reserves room for the version while the label is still empty.
    m_pLabelSoftVersion->setMinimumSize(60, 19);
    m_pLabelSoftVersion->setFont(calibri(10, true));
    m_pLabelSoftVersion->setStyleSheet(QStringLiteral("color:" TREL_TEXT_COLOR ";"));
    nameRow->addWidget(m_pLabelSoftVersion);
    nameRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    info->addLayout(nameRow);
    info->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed));
    verticalLayout->addWidget(m_pWidgetCompanyInfo);

    m_pAboutusRight = new QLabel(dialog);
    m_pAboutusRight->setObjectName(QStringLiteral("m_pAboutusRight"));
    m_pAboutusRight->setFont(calibri(10, true));
    m_pAboutusRight->setStyleSheet(QStringLiteral("color:" TREL_TEXT_COLOR ";"));
    m_pAboutusRight->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(m_pAboutusRight);

    m_pAboutusContactus = new QLabel(dialog);
    m_pAboutusContactus->setObjectName(QStringLiteral("m_pAboutusContactus"));
    m_pAboutusContactus->setStyleSheet(QStringLiteral("color:" TREL_TEXT_COLOR ";"));
    m_pAboutusContactus->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(m_pAboutusContactus);

    m_pwidgetAboutUIUnder = new QWidget(dialog);
    m_pwidgetAboutUIUnder->setObjectName(QStringLiteral("m_pwidgetAboutUIUnder"));
    m_pwidgetAboutUIUnder->setStyleSheet(QStringLiteral("background-color:" TREL_PANEL_COLOR ";"));
    auto *buttons = new QHBoxLayout(m_pwidgetAboutUIUnder);
    // A single spacer on the left pushes OK to the right edge.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    About_OK = new QPushButton(m_pwidgetAboutUIUnder);
    About_OK->setObjectName(QStringLiteral("About_OK"));
    About_OK->setMinimumSize(100, 30);
    About_OK->setFont(calibri(13, false));
    About_OK->setStyleSheet(
        QStringLiteral("QPushButton{color:#ffffff;background-color:rgb(0, 170, 255);border:0px;}"));
    buttons->addWidget(About_OK);
    verticalLayout->addWidget(m_pwidgetAboutUIUnder);

    // Runs last because it writes to labels created above.
    retranslateUi(dialog);
    // Matches slots named on_<object name>_<signal> with the dialog's children, so the object
    // names must already be set. Renaming About_OK or m_pBtnAboutusClose without its slot would
    // silently leave that button doing nothing.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_AboutTrelDialog::retranslateUi(QDialog *dialog)
{
    // The context and the English text together form the lookup key, so changing either one here
    // loses the existing translation until the translation files follow.
    dialog->setWindowTitle(QCoreApplication::translate("AboutTrelDialog", "About TREL Dental"));
    title_label->setText(QCoreApplication::translate("AboutTrelDialog", "About TREL Dental"));
    label->setText(QCoreApplication::translate("AboutTrelDialog", "TREL Dental"));
    m_pLabelSoftVersion->setText(QString());
    m_pAboutusRight->setText(QCoreApplication::translate(
        "AboutTrelDialog", "Copyright \u00a9 2020-2026 Trel Dental.\nAll rights reserved."));
    About_OK->setText(QCoreApplication::translate("AboutTrelDialog", "OK"));
}
