/*
 * Builds the Supports side panel and carries requests between its three pages and two observers.
 * Page signals reach the slots wired in connectPages(); dimension edits go on to
 * m_supportObserver, removals and height changes to m_modelObserver. In the other direction, the
 * selection and movement callbacks put the model height into the general page and a selected
 * support's values into TrelSupportParam. initUI() has to create the pages before anything is
 * connected or animated, and m_generalCurrent tells the resize code whether the general or the
 * edit page sets the layout.
 */
#include "support/ui/TrelSupportUIContainer.h"

#include "scene/TrelModifyObservers.h"
#include "scene/TrelOperationMode.h"
#include "support/TrelSupportParam.h"
#include "support/ui/TrelEditSupportUI.h"
#include "support/ui/TrelGeneralSupportUI.h"
#include "support/ui/settingssupportui.h"
#include "widgets/TrelThemeColors.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QUrl>

#include <algorithm>

#include <utility>

namespace {

// The help page of support editing: a value of the deployment; empty opens nothing.
const char kHelpAddressKey[] = "Deployment/URL_SUPPORT_EDITSUPPORT";

// The theme's scroll bar (8 px) and a gap before it.
constexpr int kScrollBarRoom = 12;

// Creates a scroll area holding a placeholder widget, which it also hands back through content.
// The area owns that widget and deletes it as soon as another one is set, so the returned pointer
// is valid only until placePage() runs on this area.
QScrollArea *scrollArea(QWidget *form, const char *name, QRect geometry, const char *contentName,
                        QWidget **content)
{
    auto *area = new QScrollArea(form);
    area->setObjectName(QLatin1String(name));
    area->setGeometry(geometry);
    area->setAutoFillBackground(true);
    area->setStyleSheet(QStringLiteral("margin:0;\nborder:0;\npadding:0;"));
    // The content keeps its own size, so an area smaller than its page scrolls instead of
    // squeezing the page.
    area->setWidgetResizable(false);
    *content = new QWidget;
    (*content)->setObjectName(QLatin1String(contentName));
    (*content)->setGeometry(0, 0, 120, 80);
    area->setWidget(*content);
    return area;
}

// Calls the operation on an observer that is set.
template<class... Params, class... Args>
void relay(ISupportModifyObserver *observer, void (ISupportModifyObserver::*operation)(Params...),
           Args &&...args)
{
    // Params is deduced from the member pointer and Args from the call, so a float variable can be
    // forwarded to a by-value parameter without the two deductions clashing. With a null observer
    // the request is dropped.
    if (observer)
        (observer->*operation)(std::forward<Args>(args)...);
}

// Places a page in its scroll area, which the page then sizes.
void placePage(QScrollArea *area, QWidget *page, const char *style)
{
    // The area takes ownership of the page and deletes the placeholder that scrollArea() put
    // there.
    area->setWidget(page);
    // initUI() makes each area 25 px narrower than its page, so a horizontal bar shown as needed
    // would appear permanently.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QLatin1String(style));
    area->setFrameShape(QFrame::NoFrame);
}

} // namespace

void Ui_TrelSupportUIContainer::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("TrelSupportUIContainer"));
    form->resize(369, 600);
    title_label = new QLabel(form);
    title_label->setObjectName(QStringLiteral("title_label"));
    title_label->setGeometry(40, 30, 211, 31);
    title_label->setEnabled(false);
    title_label->setStyleSheet(QStringLiteral("background-color:" TREL_PANEL_COLOR ""));
    settingInfo = new QPushButton(form);
    settingInfo->setObjectName(QStringLiteral("settingInfo"));
    settingInfo->setGeometry(280, 30, 20, 20);
    settingInfo->setFixedSize(20, 20);
    scrollArea_support = scrollArea(form, "scrollArea_support", {120, 110, 120, 80},
                                    "scrollAreaWidgetContents", &scrollAreaWidgetContents);
    scrollArea_edit = scrollArea(form, "scrollArea_edit", {120, 230, 120, 80},
                                 "scrollAreaWidgetContents_2", &scrollAreaWidgetContents_2);
    title_label_2 = new QLabel(form);
    title_label_2->setObjectName(QStringLiteral("title_label_2"));
    // Same rectangle as title_label, so the two headings would overlap if both were visible;
    // initUI() and onEndEidtSupport() hide this one.
    title_label_2->setGeometry(40, 30, 211, 31);
    title_label_2->setEnabled(false);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);
    font.setItalic(false);
    title_label_2->setFont(font);
    title_label_2->setStyleSheet(QStringLiteral("font: bold 16px ;\n  color:" TREL_BRAND_COLOR
                                                ";\n  font-style:normal;\n"
                                                "background-color:" TREL_PANEL_COLOR ""));
    scrollArea_settings
        = scrollArea(form, "scrollArea_settings", {0, 0, 120, 80},
                     "scrollAreaWidgetContents_settings", &scrollAreaWidgetContents_settings);
    retranslateUi(form);
    // Matches children by object name, so it must run after settingInfo exists and is named. It
    // connects that button's clicked() to on_settingInfo_clicked(); renaming either one breaks the
    // link without a compile error.
    QMetaObject::connectSlotsByName(form);
}

void Ui_TrelSupportUIContainer::retranslateUi(QWidget *form)
{
    // The first argument is the translation context; translations filed under another name would
    // not be found.
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("TrelSupportUIContainer", text);
    };
    form->setWindowTitle(tr("Form"));
    title_label->setText(tr("Supports"));
    settingInfo->setText(QString());
    settingInfo->setToolTip(tr("Refer to the help of Edit Supports"));
    title_label_2->setText(tr("Edit Supports"));
}

// The form comes first because initUI() places the pages into scroll areas that setupUi() creates.
TrelSupportUIContainer::TrelSupportUIContainer(QWidget *parent)
    : TrelFrameWidget(parent)
    , m_ui(std::make_unique<Ui_TrelSupportUIContainer>())
{
    m_ui->setupUi(this);
    m_generalCurrent = true;
    initUI();
}

// Both pages are still alive in this body, because QWidget deletes its children only afterwards.
// Unregistering here keeps the parameters from calling pages that are gone.
TrelSupportUIContainer::~TrelSupportUIContainer()
{
    // The pages are parameter delegates; the parameters outlive them.
    TrelSupportParam::Instance()->unRegisterParamDelegate(m_general);
    TrelSupportParam::Instance()->unRegisterParamDelegate(m_edit);
}

// Creates the pages, fits each scroll area to its page's initial size, then registers, connects
// and prepares the animations. It is meant to run once, from the constructor: a second call would
// build new pages and new connections.
void TrelSupportUIContainer::initUI()
{
    m_ui->title_label_2->hide();
    m_general = new TrelGeneralSupportUI;
    m_ui->settingInfo->hide();

    // The size is taken before the page grows by 100 px below. A page of 369 by 600 gives an area
    // of 344 by 590, a page height of 700 and a panel width of 369; later code reads the grown
    // height from m_general->height().
    const QSize g = m_general->size();
    placePage(m_ui->scrollArea_support, m_general, "QScrollArea {background-color:transparent;}");
    m_ui->scrollArea_support->setGeometry(5, 60, g.width() - 25, g.height() - 10);
    m_general->setFixedHeight(g.height() + 100);
    setFixedWidth(g.width());

    const char *pageStyle = "QScrollArea {background-color:transparent;margin-left:2px}";
    m_edit = new TrelEditSupportUI;
    const QSize e = m_edit->size();
    placePage(m_ui->scrollArea_edit, m_edit, pageStyle);
    m_ui->scrollArea_edit->viewport()->setStyleSheet(
        QStringLiteral("background-color:transparent;"));
    m_ui->scrollArea_edit->setGeometry(10, 60, e.width() - 25, e.height() + 10);
    m_ui->scrollArea_edit->hide();

    m_settings = new settingssupportui;
    const QSize s = m_settings->size();
    placePage(m_ui->scrollArea_settings, m_settings, pageStyle);
    m_ui->scrollArea_settings->viewport()->setStyleSheet(
        QStringLiteral("background-color:transparent;"));
    m_ui->scrollArea_settings->setGeometry(10, 40, s.width() - 25, s.height() + 10);
    m_ui->scrollArea_settings->hide();

    // Signal and slot both belong to this object, so code holding the panel can report a new
    // window height by emitting the signal.
    connect(this, &TrelSupportUIContainer::mainWidgetSizeChanged, this,
            &TrelSupportUIContainer::onMainWidgetSizeChanged);

    // The destructor unregisters the same two pages, so a page added here needs a matching line
    // there.
    TrelSupportParam *params = TrelSupportParam::Instance();
    params->clearRegisterParamDelegate();
    params->registerParamDelegate(m_general);
    params->registerParamDelegate(m_edit);

    connectPages();

    // A page's position is relative to the viewport of its scroll area, so the page slides inside
    // the area while the area stays put. At a duration of 1 ms the slide is in effect a jump to
    // the end position.
    m_generalAnimation = new QPropertyAnimation(m_general, "pos", this);
    m_generalAnimation->setDuration(1);
    m_editAnimation = new QPropertyAnimation(m_edit, "pos", this);
    m_editAnimation->setDuration(1);
}

// Edit page signals come first, then those of the general and settings pages, and last the links
// that bypass the slots of this class.
void TrelSupportUIContainer::connectPages()
{
    using C = TrelSupportUIContainer;
    using E = TrelEditSupportUI;
    using G = TrelGeneralSupportUI;
    connect(m_edit, &E::sig_startEditTouchPoint, this, &C::onStartEditSupportTouchPoint);
    connect(m_edit, &E::sig_touchPointSupportChanging, this, &C::onEditTouchPointSize);
    connect(m_edit, &E::sig_endEditTouchPoint, this, &C::onEndEidtSupportTouchPoint);
    connect(m_edit, &E::sig_startEditSupportHeadLength, this, &C::onStartEditSupportHeadLength);
    connect(m_edit, &E::sig_supportHeadLengthChanging, this, &C::onEditHeadLength);
    connect(m_edit, &E::sig_endEditSupportHeadLength, this, &C::onEndEidtSupportHeadLength);
    connect(m_edit, &E::sig_startEditSupportBodyRadius, this, &C::onStartEditSupportBodyRadius);
    connect(m_edit, &E::sig_supportBodyRadiusChanging, this, &C::onEditSupportBodyRadius);
    connect(m_edit, &E::sig_endEditSupportBodyRadius, this, &C::onEndEditSupportBodyRadius);
    connect(m_edit, &E::sig_editTouchHeadRate, this, &C::onEditSupportTouchHeadRate);
    connect(m_edit, &E::sig_editCustomerGenetateChange, this, &C::onEditCustomerGenerateChanged);
    connect(m_edit, &E::sig_ChangeEditMode, this, &C::onEditModeChanged);
    // The two pages' sig_removeAllSupport differ in scope: this one asks for all supports, the
    // general page's for those on the selected model.
    connect(m_edit, &E::sig_removeAllSupport, this, &C::onRemoveAllSupports);
    connect(m_edit, &E::sig_EditFinished, this, &C::onEndEidtSupport);

    connect(m_general, &G::sig_updateSupportBase, this, &C::onUpdateSupportFoot);
    connect(m_general, &G::sig_removeAllSupport, this, &C::onRemoveAllSupportsOnSelectedModel);
    connect(m_general, &G::sig_modelHeightChanged, this, &C::onModelHeightChanged);
    connect(m_general, &G::sig_startSettingsSupport, this, &C::onStartSettingsSupport);
    connect(m_general, &G::sig_startEditSupport, this, &C::onStartEditSupport);
    connect(m_general, &G::sig_EditFinished, this, &C::onEndEidtSupport);
    // Saving the settings takes the same way back as the end of editing, so it also switches the
    // operation mode and relays applyEditSupport.
    connect(m_settings, &settingssupportui::sig_SaveFinished, this, &C::onEndEidtSupport);

    // Each page refreshes the other after an edit. The refresh itself must not emit
    // sig_editedParam, or the pages would call each other without end.
    connect(m_general, &G::sig_editedParam, m_edit, &E::updateUIParam);
    connect(m_edit, &E::sig_editedParam, m_general, &G::updateUIParam);
    connect(m_general, &G::sig_startGenerateSupport, this, &C::sig_startGenerateSupport);
    connect(this, &C::generalViewBtnEnable, m_general, &G::setGeneralViewBtnEnabled);
}

void TrelSupportUIContainer::retranslateUi()
{
    m_edit->retranslateUi();
    m_general->retranslateUi();
    m_settings->retranslateUi();
    m_ui->retranslateUi(this);
}

// Touch point, head length and body radius edits each arrive as start, changing and end. The slots
// pass every step on and remember nothing, so the order is entirely up to the edit page.
void TrelSupportUIContainer::onStartEditSupportTouchPoint()
{
    relay(m_supportObserver, &ISupportModifyObserver::beginEditTouchPointSize);
}

void TrelSupportUIContainer::onEditTouchPointSize(float size)
{
    relay(m_supportObserver, &ISupportModifyObserver::editTouchPointSizeChanging, size);
}

void TrelSupportUIContainer::onEndEidtSupportTouchPoint()
{
    relay(m_supportObserver, &ISupportModifyObserver::endEditTouchPointSize);
}

void TrelSupportUIContainer::onStartEditSupportHeadLength()
{
    relay(m_supportObserver, &ISupportModifyObserver::beginEditSupportHeadLength);
}

void TrelSupportUIContainer::onEditHeadLength(float length)
{
    relay(m_supportObserver, &ISupportModifyObserver::editSupportHeadLengthChanging, length);
}

void TrelSupportUIContainer::onEndEidtSupportHeadLength()
{
    relay(m_supportObserver, &ISupportModifyObserver::endEditSupportHeadLength);
}

void TrelSupportUIContainer::onStartEditSupportBodyRadius()
{
    relay(m_supportObserver, &ISupportModifyObserver::beginEditSupportBodyRadius);
}

void TrelSupportUIContainer::onEditSupportBodyRadius(float radius)
{
    relay(m_supportObserver, &ISupportModifyObserver::editSupportBodyRadiusChanging, radius);
}

void TrelSupportUIContainer::onEndEditSupportBodyRadius()
{
    relay(m_supportObserver, &ISupportModifyObserver::endEditSupportBodyRadius);
}

void TrelSupportUIContainer::onEditSupportTouchHeadRate(float touchRadius, float rate)
{
    relay(m_supportObserver, &ISupportModifyObserver::editSupportTouchAndHeadRate, touchRadius,
          rate);
}

void TrelSupportUIContainer::onEditCustomerGenerateChanged()
{
    relay(m_supportObserver, &ISupportModifyObserver::editCustomerGenerateChanged);
}

void TrelSupportUIContainer::onEditModeChanged(QString mode)
{
    relay(m_supportObserver, &ISupportModifyObserver::changeEditMode, mode);
}

void TrelSupportUIContainer::onUpdateSupportFoot()
{
    relay(m_supportObserver, &ISupportModifyObserver::applyEditSupport);
}

// Removal goes to m_modelObserver, while the dimension edits above go to m_supportObserver.
void TrelSupportUIContainer::onRemoveAllSupports()
{
    relay(m_modelObserver, &ISupportModifyObserver::onRemoveAllSupports);
}

void TrelSupportUIContainer::onRemoveAllSupportsOnSelectedModel()
{
    relay(m_modelObserver, &ISupportModifyObserver::onRemoveAllSupportsOnSelectedModel);
}

// The page gets the height after the observer has run, so the requested value is the last one
// written even if the observer's work led to a callback that set the field.
void TrelSupportUIContainer::onModelHeightChanged(float height)
{
    relay(m_modelObserver, &ISupportModifyObserver::updateModelHeight, height);
    m_general->setModelHeight(height);
}

// m_generalCurrent stays true here, so a resize still lays out the general page behind the
// settings. sig_SaveFinished leads back through onEndEidtSupport().
void TrelSupportUIContainer::onStartSettingsSupport()
{
    m_ui->scrollArea_support->hide();
    m_ui->scrollArea_settings->show();
}

void TrelSupportUIContainer::onStartEditSupport()
{
    emit changeOperationMode(TrelOperationMode::SupportEdit);
    // Before the first end of editing the animations hold no values and move nothing.
    for (QPropertyAnimation *animation : {m_generalAnimation, m_editAnimation}) {
        if (animation->endValue().isValid())
            animation->start();
    }
    // Cleared before updateWidgetSize() goes out, so a resize made in response already takes the
    // edit branch.
    m_generalCurrent = false;
    m_ui->title_label->show();
    emit updateWidgetSize();
}

// Common way back to the general page, from editing as well as from the settings. It sets page
// visibility and m_generalCurrent before emitting anything, so receivers find the panel already
// switched over.
void TrelSupportUIContainer::onEndEidtSupport()
{
    m_ui->scrollArea_support->show();
    m_ui->scrollArea_edit->hide();
    m_ui->scrollArea_settings->hide();
    m_generalCurrent = true;
    m_ui->settingInfo->hide();
    m_ui->title_label->show();
    m_ui->title_label_2->hide();
    // Directly connected receivers have handled the mode change by the time the observer is asked
    // to apply the edits.
    emit changeOperationMode(TrelOperationMode::AutoSupport);
    relay(m_supportObserver, &ISupportModifyObserver::applyEditSupport);
    // Both ends are set anew from the current widths, so the result does not depend on where the
    // pages stood. The edit page moves right by its own width; a general page 369 px wide comes in
    // from x = -369 to 0.
    m_editAnimation->setStartValue(QPoint(0, 0));
    m_editAnimation->setEndValue(QPoint(m_edit->width(), 0));
    m_generalAnimation->setStartValue(QPoint(-m_general->width(), 0));
    m_generalAnimation->setEndValue(QPoint(0, 0));
    // Full layout: a page 700 px high gives a panel of 775. The room in the window is not
    // considered here; onMainWidgetSizeChanged() does that.
    m_ui->scrollArea_support->setFixedHeight(m_general->height());
    setFixedHeight(m_ui->scrollArea_support->height() + 75);
    setFixedWidth(m_general->width());
    m_generalAnimation->start();
    m_editAnimation->start();
    emit updateWidgetSize();
}

void TrelSupportUIContainer::onEndSupport()
{
    emit changeOperationMode(TrelOperationMode::Default);
}

// Fits the panel into a window of the given height. Take a general page 700 px high and y() = 0,
// so that full is 775. A height of 600 leaves a room of 550, hence a scrolling area of 475 in a
// panel of 550. A height of 900 leaves 850, hence the whole page in a panel of 775.
void TrelSupportUIContainer::onMainWidgetSizeChanged(int height)
{
    const int avail = height - y();
    // Whenever the full height does not fit the room, the page scrolls inside the room;
    // a container taller than the room would cover what lies below it.
    const int room = std::max(0, avail - 50);
    const int full = m_general->height() + 75;
    // The page's own width, and while it scrolls the room of the theme's scroll bar beside
    // it: taken from the page, the bar would cover the page's right-hand buttons.
    const int pageWidth = m_general->width() - 25;
    if (m_generalCurrent) {
        if (room < full) {
            // For a page 369 px wide this is 344 + 12 = 356, which from x = 5 still ends inside
            // the panel.
            m_ui->scrollArea_support->setFixedWidth(pageWidth + kScrollBarRoom);
            // 125 is the 50 px kept free below the panel plus the 75 px by which the panel exceeds
            // its area in the full layout.
            m_ui->scrollArea_support->setFixedHeight(std::max(0, avail - 125));
            setFixedHeight(room);
            return;
        }
    } else if (avail <= 336) {
        // This branch does not return, so the panel height is still set below. An avail of 300
        // gives an edit area of 170 px.
        m_ui->scrollArea_edit->setFixedHeight(std::max(0, avail - 130));
    }
    m_ui->scrollArea_support->setFixedWidth(pageWidth);
    m_ui->scrollArea_support->setFixedHeight(m_general->height());
    // With the general page current, room is at least full at this point, so the minimum matters
    // only while editing: an avail of 300 limits the panel to 250.
    setFixedHeight(std::min(full, room));
}

void TrelSupportUIContainer::updatePrinterInfo(QString first, QString second, QString third,
                                               QString fourth)
{
    m_ui->scrollArea_settings->hide();
    // The list is replaced, not extended, so it holds these four entries in this order, empty ones
    // included. It is set before the refresh that follows.
    m_general->printerInfo = {first, second, third, fourth};
    m_general->updateUIFormParam();
}

void TrelSupportUIContainer::on_settingInfo_clicked()
{
    // A default QSettings uses the application's organization and application names, so those must
    // be set before this lookup can find the value. Trimming makes an address of blanks count as
    // empty.
    const QString address = QSettings().value(QLatin1String(kHelpAddressKey)).toString().trimmed();
    if (address.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl(address));
}

// Enabling the panel does not enable children that were disabled on their own, so the two title
// labels stay disabled.
void TrelSupportUIContainer::onHaveModel()
{
    setEnabled(true);
}

void TrelSupportUIContainer::onNotHaveModel()
{
    setEnabled(false);
}

void TrelSupportUIContainer::onSelectedModel(const NotifySelectModelArgs &args)
{
    m_general->changeEnable(true);
    // The height is written first and the mixed mark last, so that the mark is what remains in the
    // field when the lifts differ.
    m_general->setModelHeight(args.position.z());
    if (args.liftsDiffer)
        m_general->showMixedModelHeight();
}

void TrelSupportUIContainer::onDeselectedModel()
{
    m_general->changeEnable(false);
    m_general->updateUIFormParam();
}

void TrelSupportUIContainer::onMovedModel(const QVector3D &position)
{
    m_general->setModelHeight(position.z());
}

// Acts only on true; on false the height from onMovedModel() stays. The mark therefore has to
// arrive after that call, which writes a plain height.
void TrelSupportUIContainer::onMovedModelLifts(bool liftsDiffer)
{
    if (liftsDiffer)
        m_general->showMixedModelHeight();
}

void TrelSupportUIContainer::onSelectedOneWholeSupports(const NotifySelectedSupportArgs &args)
{
    TrelSupportParam *params = TrelSupportParam::Instance();
    // Passing false stores a value without notifying. The notification waits for the fourth value,
    // so the pages do not refresh from a mix of old and new ones.
    params->setSupportTouchPointRadius(args.touchPointRadius, false);
    params->setSupportBodyRadius(args.bodyRadius, false);
    params->setSupportHeadLength(args.headLength, false);
    // The one notifying setter tells both pages.
    params->setSupportTouchHeadTouchRate(args.touchHeadRate, true);
}

#include "moc_TrelSupportUIContainer.cpp"
