/*
 * Builds a form of support settings in code: rows at fixed positions with a label beside an input,
 * then two buttons and two separator lines. The helpers create and name the widgets, setupUi
 * places them and keeps the pointers, and the form's own retranslateUi fills in the texts. The
 * constructor runs setupUi before initUI, which needs the head type combo to exist. The base type
 * combo stays empty until the widget's retranslateUi slot has run.
 */
#include "support/ui/settingssupportui.h"

#include "support/TrelSupportParam.h"
#include "support/ui/TrelSupportStyles.h"
#include "support/ui/TrelSupportUiLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Owns nothing: the form owns the widget through Qt's parent link, and the widget owns its layout.
struct Row
{
    QWidget *widget;
    QHBoxLayout *layout;
};

// The row sits at fixed coordinates, as the form has no layout of its own. A negative spacing
// leaves the style's default gap.
Row makeRow(QWidget *form, const char *widgetName, QRect geometry, const char *layoutName,
            int spacing)
{
    auto *widget = new QWidget(form);
    widget->setObjectName(QLatin1String(widgetName));
    widget->setGeometry(geometry);
    auto *layout = new QHBoxLayout(widget);
    layout->setObjectName(QLatin1String(layoutName));
    if (spacing >= 0)
        layout->setSpacing(spacing);
    layout->setContentsMargins(5, 0, 15, 0);
    return {widget, layout};
}

QLabel *label(const Row &row, const char *name)
{
    auto *l = new QLabel(row.widget);
    l->setObjectName(QLatin1String(name));
    row.layout->addWidget(l);
    return l;
}

// Equal minimum and maximum sizes pin the input to 103 by 30 pixels, whatever the row's layout
// would give it.
template<class Input>
Input *input(const Row &row, const char *name)
{
    auto *w = new Input(row.widget);
    w->setObjectName(QLatin1String(name));
    w->setMinimumSize(103, 30);
    w->setMaximumSize(103, 30);
    w->setStyleSheet(QLatin1String(TrelSupportStyles::FieldNoBorder));
    row.layout->addWidget(w);
    return w;
}

QDoubleSpinBox *spin(const Row &row, const char *name, double minimum, double maximum, double step,
                     double value)
{
    auto *box = input<QDoubleSpinBox>(row, name);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    box->setDecimals(2);
    // The range goes in before the value because setValue clamps to the range in force: a new box
    // spans 0 to 99.99, so a start value of -5 would become 0.
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

QCheckBox *check(const Row &row, const char *name, bool checked)
{
    auto *box = new QCheckBox(row.widget);
    box->setObjectName(QLatin1String(name));
    box->setMinimumWidth(103);
    box->setChecked(checked);
    row.layout->addWidget(box);
    return box;
}

// A line edit one pixel high and filled white serves as a separator, placed outside the rows.
QLineEdit *line(QWidget *form, const char *name, int y)
{
    auto *edit = new QLineEdit(form);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(27, y, 275, 1);
    edit->setStyleSheet(QStringLiteral("background-color: #ffffff;"));
    return edit;
}

} // namespace

// Call once per form: it creates the widgets as descendants of the form, which deletes them.
void Ui_settingssupportui::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("settingssupportui"));
    form->resize(335, 660);
    form->setMinimumHeight(660);

    Row r = makeRow(form, "layoutWidget", {31, 40, 271, 32}, "horizontalLayout_Diameter", 6);
    layoutWidget = r.widget;
    horizontalLayout_Diameter = r.layout;
    label_3 = label(r, "label_3");
    m_Diamete = spin(r, "m_Diamete", 0.5, 5, 0.1, 2);

    r = makeRow(form, "layoutWidget_2", {30, 80, 271, 32}, "horizontalLayout_TouchPointSize", 6);
    layoutWidget_2 = r.widget;
    horizontalLayout_TouchPointSize = r.layout;
    label_8 = label(r, "label_8");
    m_HeadLength = spin(r, "m_HeadLength", 0.5, 15, 0.1, 3);

    r = makeRow(form, "layoutWidget_3", {30, 120, 271, 32}, "horizontalLayout_HeadLength", -1);
    layoutWidget_3 = r.widget;
    horizontalLayout_HeadLength = r.layout;
    label_7 = label(r, "label_7");
    m_TouchPointSize = spin(r, "m_TouchPointSize", 0.2, 3, 0.1, 1);

    r = makeRow(form, "layoutWidget_4", {30, 160, 271, 32}, "horizontalLayout_HeadType", 10);
    layoutWidget_4 = r.widget;
    horizontalLayout_HeadType = r.layout;
    label_HeadType = label(r, "label_HeadType");
    m_HeadType = input<QComboBox>(r, "m_HeadType");

    r = makeRow(form, "layoutWidget_5", {28, 220, 271, 32}, "horizontalLayout_space", 10);
    layoutWidget_5 = r.widget;
    horizontalLayout_space = r.layout;
    label_5 = label(r, "label_5");
    m_Space = spin(r, "m_Space", 0.5, 10, 0.1, 4.8);

    r = makeRow(form, "layoutWidget_6", {30, 280, 271, 32}, "horizontalLayout_BaseType", 10);
    layoutWidget_6 = r.widget;
    horizontalLayout_BaseType = r.layout;
    label_BaseType = label(r, "label_BaseType");
    m_BaseType = input<QComboBox>(r, "m_BaseType");

    r = makeRow(form, "layoutWidget_7", {30, 320, 271, 32}, "horizontalLayout_BaseThickness", -1);
    layoutWidget_7 = r.widget;
    horizontalLayout_BaseThickness = r.layout;
    label_BaseThickness = label(r, "label_BaseThickness");
    m_BaseThickness = spin(r, "m_BaseThickness", 0.5, 2, 0.1, 1);

    r = makeRow(form, "layoutWidget_8", {31, 360, 271, 32}, "horizontalLayout_2", 10);
    layoutWidget_8 = r.widget;
    horizontalLayout_2 = r.layout;
    label_6 = label(r, "label_6");
    m_ModelHeight = spin(r, "m_ModelHeight", -100, 100, 1, 0);
    m_ModelHeight->setWrapping(false);
    m_ModelHeight->setFrame(false);
    m_ModelHeight->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_ModelHeight->setLayoutDirection(Qt::LeftToRight);

    r = makeRow(form, "layoutWidget_9", {30, 410, 329, 31}, "horizontalLayout_Internal", 6);
    // The row is 329 wide from x 30 and so ends at x 359, past the form's width of 335. The right
    // margin of 26 ends its content at x 333.
    r.layout->setContentsMargins(5, 0, 26, 0);
    layoutWidget_9 = r.widget;
    horizontalLayout_Internal = r.layout;
    label_9 = label(r, "label_9");
    label_9->setMinimumWidth(137);
    m_pCBInternalSupport = check(r, "m_pCBInternalSupport", false);

    r = makeRow(form, "layoutWidget_10", {30, 450, 279, 31}, "horizontalLayout_Connection", 6);
    layoutWidget_10 = r.widget;
    horizontalLayout_Connection = r.layout;
    label_BaseThickness_2 = label(r, "label_BaseThickness_2");
    label_BaseThickness_2->setMinimumWidth(145);
    m_connection = check(r, "m_connection", true);
    m_connection->setIconSize(QSize(24, 24));

    r = makeRow(form, "layoutWidget_11", {29, 510, 271, 32}, "horizontalLayout_6", 10);
    layoutWidget_11 = r.widget;
    horizontalLayout_6 = r.layout;
    for (QPushButton **button : {&m_pBtnReset, &m_pBtnSaveSupport}) {
        *button = new QPushButton(r.widget);
        (*button)->setMinimumSize(110, 30);
        (*button)->setMaximumSize(130, 30);
        (*button)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        (*button)->setIconSize(QSize(12, 12));
        (*button)->setStyleSheet(QLatin1String(TrelSupportStyles::Primary));
        r.layout->addWidget(*button);
    }
    m_pBtnReset->setObjectName(QStringLiteral("m_pBtnReset"));
    m_pBtnSaveSupport->setObjectName(QStringLiteral("m_pBtnSaveSupport"));
    m_pBtnSaveSupport->setFlat(false);

    // 206 falls between the head type row, which ends at 192, and the spacing row at 220; 265
    // falls between that row's end at 252 and the base type row at 280.
    lineEdit = line(form, "lineEdit", 206);
    lineEdit_2 = line(form, "lineEdit_2", 265);

    retranslateUi(form);
    // Finds on_m_pBtnSaveSupport_clicked through the button's object name, so it must run after
    // the names are set. Renaming one side alone breaks the link at run time, not at compile time.
    QMetaObject::connectSlotsByName(form);
}

void Ui_settingssupportui::retranslateUi(QWidget *form)
{
    const auto tr
        = [](const char *text) { return QCoreApplication::translate("settingssupportui", text); };
    form->setWindowTitle(tr("Form"));
    label_3->setText(tr("Diameter"));
    label_8->setText(tr("Head Length"));
    label_7->setText(tr("TouchPoint Size"));
    label_HeadType->setText(tr("Head Type"));
    label_5->setText(tr("Spacing"));
    label_BaseType->setText(tr("Base Type"));
    label_BaseThickness->setText(tr("Base Thickness"));
    label_6->setText(tr("Lift Height"));
    label_9->setText(tr("Internal"));
    label_BaseThickness_2->setText(tr("Connection"));
    for (QDoubleSpinBox *box :
         {m_Diamete, m_HeadLength, m_TouchPointSize, m_Space, m_BaseThickness, m_ModelHeight})
        box->setSuffix(tr(" mm"));
    m_ModelHeight->setToolTip(tr("5mm Recommended"));
    m_pCBInternalSupport->setText(QString());
    m_connection->setText(QString());
    // Has to follow setText, which replaces a button's shortcut with the mnemonic of its text,
    // here none.
    m_connection->setShortcut(QKeySequence(tr("Ctrl+S")));
    m_pBtnReset->setText(tr("Reset"));
    m_pBtnSaveSupport->setText(tr("Save"));
}

settingssupportui::settingssupportui(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_settingssupportui>())
{
    m_ui->setupUi(this);
    initUI();
}

settingssupportui::~settingssupportui() = default;

void settingssupportui::initUI()
{
    const QMap<QString, QString> rates = TrelSupportParam::Instance()->supportTouchHeadTouchRate();
    // Shows the map's value and keeps its key as item data. QMap iterates in key order, so index 0
    // is the lowest key. Nothing is cleared first, so a second call would add the entries again.
    for (auto it = rates.cbegin(); it != rates.cend(); ++it)
        m_ui->m_HeadType->addItem(it.value(), it.key());
    m_ui->m_HeadType->setCurrentIndex(0);
}

void settingssupportui::retranslateUi()
{
    // Replaces the minimum height of 660 from setupUi. The lowest row starts at 510 and is 32
    // high, so it ends at 542 and still fits.
    setFixedHeight(550);
    m_ui->retranslateUi(this);
    // Looked up under the translation context QObject, while the form's texts use
    // settingssupportui.
    m_pointName = QObject::tr("Point");
    m_linearName = QObject::tr("Linear");
    m_fullName = QObject::tr("Full");
    setStyleSheet(QStringLiteral("background-color:transparent;"));
    // Emptied so that a repeated call does not double the entries; the selection then falls back
    // to the first one.
    m_ui->m_BaseType->clear();
    qCDebug(lcTrelSupportUi) << "retranslateUiretranslateUiretranslateUi";
    const QStringList names = TrelSupportParam::Instance()->trayStyleStringList();
    // The comparison uses the untranslated names, the display the translated ones. Another name
    // adds no entry, so a combo index equals a list position as long as the list holds just these
    // three.
    for (const QString &name : names) {
        if (name == QLatin1String("Point"))
            m_ui->m_BaseType->addItem(m_pointName);
        else if (name == QLatin1String("Linear"))
            m_ui->m_BaseType->addItem(m_linearName);
        else if (name == QLatin1String("Full"))
            m_ui->m_BaseType->addItem(m_fullName);
    }
}

void settingssupportui::on_m_pBtnSaveSupport_clicked()
{
    emit sig_SaveFinished();
}

#include "moc_settingssupportui.cpp"
