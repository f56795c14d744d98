/*
 * Shows and edits the print profiles of one printer, indication and manufacturer, and writes the
 * edits through the shared property manager. updateContents() opens a target: it reads the
 * profiles into m_profileList and rebuilds a hidden list, whose click signal leads to
 * showProfilePara(). The target members, such as m_printerType and m_profileName, must be set
 * before that call. curProfile holds the profile last shown, newProfile what was last gathered
 * from the widgets, and comparing them decides whether to offer a save. After a successful write
 * the profiles are read again before receivers are told, so that they meet the stored state.
 */
#include "settings/TrelProfileEditForm.h"

#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileExchange.h"
#include "printer/TrelXmlText.h"
#include "scene/Singleton.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelDirectory.h"
#include "settings/TrelProfileEditFormUi.h"
#include "settings/TrelSettingsTiles.h"
#include "widgets/TrelMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Set by the constructor from the singleton. Free functions such as storeReason() use it too, so
// none of them may run before a form exists.
TrelPrinterPropertyManager *g_propertyManager = nullptr;

// The name the store holds for an item, kept apart from its text, which an
// in-place edit changes before it is checked.
constexpr int kStoredProfileNameRole = Qt::UserRole + 1;

// Not passed through tr(), so the base of a new profile's name is the same in every language.
const char *const kNewProfileName = "New Profile";

// The built-in printers' own serial numbers: their record is the built-in one.
const char *const kVirtualSerials[] = {
    "trel3dkovavirtualprinter",
    "trel3dcrest2plusvirtualprinter",
    "trel3dcrest2hplusvirtualprinter",
    "trel3dkovahvirtualprinter",
};

// The comparison is exact and minds upper and lower case.
bool isVirtualSerial(const QString &sn)
{
    return std::any_of(std::begin(kVirtualSerials), std::end(kVirtualSerials),
                       [&](const char *virtualSn) { return sn == QLatin1String(virtualSn); });
}

// Setting an empty style sheet takes the picture off again; that is how markAgainst() and
// hideDiffIcon() clear a mark without hiding the button.
const char *const kMarkStyle = "QPushButton{border-image:url(:/image/profile_diff_icon.png);}"
                               "QToolTip{background-color: #ffffff; color:#484848;}";

// The compensation pairs are taken as unset beyond this in either direction.
constexpr double kCompensationLimit = 3.0;

bool compensationOutOfRange(double inner, double outer)
{
    const auto out = [](double v) { return v < -kCompensationLimit || v > kCompensationLimit; };
    return out(inner) || out(outer);
}

// The profile's values as the widgets show them: the compensation rule and the
// cool-down point's fallback applied.
SliceParameter shownValues(const SliceParameter &stored)
{
    SliceParameter shown = stored;
    if (compensationOutOfRange(shown.shrink_in, shown.shrink_out))
        shown.shrink_in = shown.shrink_out = 0.0;
    if (compensationOutOfRange(shown.shrink_in_bottom, shown.shrink_out_bottom))
        shown.shrink_in_bottom = shown.shrink_out_bottom = 0.0;
    // The cool-down box has rows 0 to 3. Any other value would leave it without a current row, so
    // the first row is taken.
    if (shown.cooldown_point < 0 || shown.cooldown_point > 3)
        shown.cooldown_point = 0;
    return shown;
}

// A stored value never changes by being shown: the box's range grows to hold
// it, so that neither the change test nor a later save sees a clamped value.
void fit(QDoubleSpinBox *box, double min, double max, double value)
{
    // The range is only ever widened: a stored 0.5 in a box of 0.01 to 0.3 gives 0.01 to 0.5. A
    // NaN or an infinity cannot serve as a bound, so the plain range stays.
    if (std::isfinite(value))
        box->setRange(std::min(min, value), std::max(max, value));
    else
        box->setRange(min, max);
    // setValue() clamps to the range in force, so it has to follow setRange().
    box->setValue(value);
}

void fit(QSpinBox *box, int min, int max, int value)
{
    box->setRange(std::min(min, value), std::max(max, value));
    box->setValue(value);
}

// The integer part of a stored float; values no box can hold are bounded first.
int truncated(float value)
{
    // Casting a NaN or an infinity to int is undefined, so both read as 0, and the clamp below
    // keeps huge values inside int. 65.9 gives 65 and -2.7 gives -2.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -1.0e9f, 1.0e9f));
}

// Rounds to the nearest millisecond: a product of 2299.9999 gives 2300, where a plain cast would
// give 2299.
int secondsToMs(double seconds)
{
    return static_cast<int>(std::floor(seconds * 1000.0 + 0.5));
}

// The 'g' format drops trailing zeros: material "Resin", thickness 0.05 and application "Fast"
// give Resin_0.05_Fast, and without an application the name is Resin_0.05.
QString derivedProfileName(const QString &material, double thickness, const QString &application)
{
    QString name = material + QLatin1Char('_') + QString::number(thickness, 'g', 6);
    if (!application.isEmpty())
        name += QLatin1Char('_') + application;
    return name;
}

// Turns a stored time into tooltip text in seconds: 2500 gives 2.5.
QString seconds(int ms)
{
    return QString::number(ms * 0.001, 'g', 6);
}

QString general(double value, int digits = 6)
{
    return QString::number(value, 'g', digits);
}

// Only the two sizes the blur box offers have a text; for any other size a mark's tooltip is
// empty.
QString kernelText(int blur)
{
    if (blur == 3)
        return QStringLiteral("3");
    if (blur == 5)
        return QStringLiteral("5");
    return QString();
}

// One row of the table in restoreRanges(): a box, not owned, and the limits it has before a
// profile widens them.
struct DoubleRange
{
    QDoubleSpinBox *box;
    double min;
    double max;
};

struct IntRange
{
    QSpinBox *box;
    int min;
    int max;
};

} // namespace

// Filled by retranslateText(), at construction, on a language change and before an import. The
// message boxes read from here when they are opened.
struct TrelProfileEditForm::Texts
{
    QString confirm, saveQuestion, save, cancel, warning, ok, invalidName, lastProfile,
        defaultProfile, open, otherManufacturer, replaceTitle, sameNames, replace, skip, settings,
        unchecked;
    // Besides the dialog's own list: what an import tells beyond its questions.
    QString noProfile, skipped, alreadyPresent, notWritten;
};

TrelProfileEditForm::TrelProfileEditForm(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_TrelProfileEditForm>())
    , m_texts(std::make_unique<Texts>())
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    ui->setupUi(this);
    retranslateText();
    // Has to come before initWidget(): filling the combo boxes there moves their current row, and
    // the slots for that ask the manager whether the profile is built in.
    g_propertyManager = Singleton<TrelPrinterPropertyManager>::getInstance();
    initWidget();
}

// Defined here, where Texts and the form class are complete types, as their smart pointers need
// for deleting them.
TrelProfileEditForm::~TrelProfileEditForm() = default;

void TrelProfileEditForm::initWidget()
{
    // Hidden but still in use: rebuildList() fills the list and emits its click signal to show a
    // profile.
    ui->listWidget_profiles->hide();
    ui->btn_new->hide();
    ui->btn_remove->hide();
    ui->btn_import->hide();
    ui->btn_export->hide();
    ui->btn_ShowHide->hide();
    ui->tab_gcode->hide();
    ui->tab_resin->hide();

    m_shownIcon = QIcon(QStringLiteral(":/image/icon_information_open_b.png"));
    m_hiddenIcon = QIcon(QStringLiteral(":/image/icon_information_open.png"));

    m_renameItem = nullptr;
    // Starts as true so that the first click does not ask about unsaved changes.
    m_listRebuilt = true;

    ui->tab_resin->setEnabled(false);
    ui->tab_gcode->setEnabled(false);

    // renameItems() walks the rows by index while it changes item texts; with sorting on, a
    // renamed item could move during that walk.
    ui->listWidget_profiles->setSortingEnabled(false);
    setFocusPolicy(Qt::ClickFocus);
    setWindowModality(Qt::ApplicationModal);

    // The delegate reports the end of an edit whether the text was accepted or dropped, so
    // editFinishSlot() has to compare the names to tell the two apart.
    connect(ui->listWidget_profiles->itemDelegate(),
            SIGNAL(closeEditor(QWidget *, QAbstractItemDelegate::EndEditHint)), this,
            SLOT(editFinishSlot()));
    connect(ui->listWidget_profiles, SIGNAL(itemClicked(QListWidgetItem *)), this,
            SLOT(onItemClickedSlot(QListWidgetItem *)));
    ui->listWidget_profiles->setSelectionMode(QAbstractItemView::SingleSelection);

    // Row and level are the same number, which lets the other methods read and set the level
    // through the current index.
    for (int level = 0; level <= 8; ++level)
        ui->anti_aliasing_grey_level->addItem(QString::number(level), level);

    // The size is read back from the item's text through toInt(), not from its data, so the texts
    // have to stay plain numbers.
    ui->blur->addItem(QStringLiteral("3"), 1);
    ui->blur->addItem(QStringLiteral("5"), 2);
    ui->blur->setCurrentIndex(1);
    ui->blur->hide();
    ui->label_blur_v->hide();

    // Translated once: the items keep the language the dialog was built in.
    ui->comboBox_cool->addItem(tr("Before Light"), 0);
    ui->comboBox_cool->addItem(tr("After Light"), 1);
    ui->comboBox_cool->addItem(tr("Both"), 2);
    ui->comboBox_cool->addItem(tr("Before Down"), 3);
    // The row number is what gets stored as cooldown_point: reordering the entries would change
    // the meaning of the profiles already saved.
    ui->comboBox_cool->setCurrentIndex(0);
    ui->comboBox_cool->hide();

    ui->tabs->setTabEnabled(1, false);
    ui->tabs->setTabEnabled(2, false);

    // What is typed here goes into the printer files, which cannot hold every character.
    for (QLineEdit *field : {ui->Material, ui->Application, ui->profile_name})
        field->setValidator(new TrelXmlTextValidator(field));
}

void TrelProfileEditForm::retranslateText()
{
    // The callers fill %u and %n through replace() and %1 through arg(), so each translation has
    // to keep the marker of its text.
    Texts &t = *m_texts;
    t.confirm = tr("Confirm");
    t.saveQuestion = tr("Do you want to save the changes?");
    t.save = tr("Save");
    t.cancel = tr("Cancel");
    t.warning = tr("Warning");
    t.ok = tr("OK");
    t.invalidName = tr("The profile name is not valid.");
    t.lastProfile = tr("The profile cannot be deleted. At least one profile is required.");
    t.defaultProfile = tr("The default profile cannot be deleted!");
    t.open = tr("Open");
    t.otherManufacturer = tr("The imported profile's Manufacturer is %u. Are you sure you want to "
                             "import it and switch to %u?");
    t.replaceTitle = tr("Replace or Skip Files");
    t.sameNames = tr("The destination has %n files with the same names");
    t.replace = tr("Replace");
    t.skip = tr("Skip");
    t.settings = tr("Settings");
    t.unchecked = tr("Unchecked");
    t.noProfile = tr("The file holds no profile that can be imported.");
    t.skipped = tr("Profiles of the file left out, since they have no name or an unusable "
                   "value: %1");
    t.alreadyPresent = tr("The Manufacturer %1 already exists; nothing was imported.");
    t.notWritten = tr("The profile could not be written to the printer file.");
}

QStringList TrelProfileEditForm::messageTexts() const
{
    // The texts go out by position, in the order Texts declares them; the four that belong to an
    // import are left out.
    const Texts &t = *m_texts;
    return {t.confirm,     t.saveQuestion,      t.save,
            t.cancel,      t.warning,           t.ok,
            t.invalidName, t.lastProfile,       t.defaultProfile,
            t.open,        t.otherManufacturer, t.replaceTitle,
            t.sameNames,   t.replace,           t.skip,
            t.settings,    t.unchecked};
}

void TrelProfileEditForm::retranslateUi()
{
    retranslateText();
    ui->retranslateUi(this);
}

// ---------------------------------------------------------------------------
// Opening.

void TrelProfileEditForm::updateContents()
{
    // The speed limits depend on the printer type: 100 to 1000 for exactly "KOVA D", 100 to 1500
    // for other types that start with "KOVA", and 10 to 150 for the rest.
    int maximum = 150;
    int minimum = 10;
    if (m_printerType.startsWith(QLatin1String("KOVA"))
        && m_printerType != QLatin1String("KOVA D")) {
        maximum = 1500;
        minimum = 100;
    } else if (m_printerType.startsWith(QLatin1String("KOVA D"))) {
        maximum = 1000;
        minimum = 100;
    }
    // Remembered because restoreRanges() and showProfilePara() set the limits of the speed boxes
    // again.
    m_speedMin = minimum;
    m_speedMax = maximum;
    for (QSpinBox *box : {ui->topSpeed, ui->bottomSpeed}) {
        box->setMaximum(maximum);
        box->setMinimum(minimum);
        // The arrows move by the smallest speed allowed, so by 10 or by 100.
        box->setSingleStep(minimum);
    }
    restoreRanges();

    // This default record is what ensureUserDevice() adds for a printer type the user's store does
    // not know yet. The profiles are read after it and before initProfileItem(), which builds the
    // list from m_profileList.
    m_printerProperty = g_propertyManager->getFirstPrinterPropertyFromDefaultMemory(m_printerType);
    updateCurrentProfiles();
    initProfileItem();
}

// The ranges of the form; a profile shown earlier may have widened them.
void TrelProfileEditForm::restoreRanges()
{
    // showProfilePara() passes the same limits to fit(), so a limit changed here has to be changed
    // there as well.
    const DoubleRange doubles[] = {
        {ui->thickness, 0.01, 0.3},      {ui->topExposureTime, 0, 99},
        {ui->bottomExposureTime, 0, 99}, {ui->topCoolDownTime, 0, 99},
        {ui->bottomCoolDownTime, 0, 99}, {ui->topHeight, 0, 20},
        {ui->bottomHeight, 0, 20},       {ui->shrink, -1, 1},
        {ui->shrink_out, -1, 1},         {ui->shrink_bottom, -1, 1},
        {ui->shrink_out_bottom, -1, 1},  {ui->offsetX, 0.9, 1.1},
        {ui->offsetY, 0.9, 1.1},         {ui->offsetZ, 0.6, 1.1},
    };
    for (const DoubleRange &r : doubles)
        r.box->setRange(r.min, r.max);
    const IntRange ints[] = {
        {ui->bottomLayers, 1, 99},
        {ui->transition_layers, 0, 50},
        {ui->lightPower, 1, 100},
        {ui->topSpeed, m_speedMin, m_speedMax},
        {ui->bottomSpeed, m_speedMin, m_speedMax},
    };
    for (const IntRange &r : ints)
        r.box->setRange(r.min, r.max);
}

void TrelProfileEditForm::updateCurrentProfiles()
{
    // Cleared before the early return, so that a printer type missing in the user's memory leaves
    // an empty list instead of the profiles of the previous target.
    m_profileList.clear();
    g_propertyManager->ReadUserProfiles(m_printerType, m_printerSn, m_modelType, m_company);
    if (!g_propertyManager->containsPrinterTypeInUserMemory(m_printerType))
        return;
    const TrelPrinterProperty printer = g_propertyManager->getPrinterPropertyFromUserMemoryNew(
        m_printerType, m_printerSn, m_modelType, m_company);
    for (const Profile &profile : printer.profiles) {
        // Keeps the profiles that carry the current indication. This is a containment test, since
        // one profile can belong to several indications.
        if (profile.modelType.contains(m_modelType))
            m_profileList.append(profile);
    }
}

void TrelProfileEditForm::initProfileItem()
{
    rebuildList(m_profileName, false);
}

// Makes the items anew from m_profileList and shows the profile named shown. Returns its item, or
// null when no profile has that name; the fields then keep what they held. With makeCurrent the
// item also becomes the current one, which on_btn_ShowHide_clicked() relies on.
QListWidgetItem *TrelProfileEditForm::rebuildList(const QString &shown, bool makeCurrent)
{
    if (m_profileList.isEmpty())
        ui->tabs->hide();
    ui->btn_export->setEnabled(!m_profileList.isEmpty());
    ui->btn_remove->setEnabled(!m_profileList.isEmpty());

    // The reference profiles for the difference marks. They are fetched before the click emitted
    // below, which already compares against them.
    m_serverProfiles
        = g_propertyManager
              ->getPrinterPropertyFromServerMemory(m_printerType, m_printerSn, m_company)
              .profiles;
    // clear() deletes the items, so the pointers to them are dropped first. The flag keeps the
    // click emitted below from asking about unsaved changes.
    m_listRebuilt = true;
    m_renameItem = nullptr;
    m_deleteItem = nullptr;

    QListWidget *list = ui->listWidget_profiles;
    list->clear();
    QListWidgetItem *chosen = nullptr;
    for (const Profile &profile : std::as_const(m_profileList)) {
        auto *item = new QListWidgetItem(profile.visiable ? m_shownIcon : m_hiddenIcon,
                                         profile.name, list);
        item->setData(kStoredProfileNameRole, profile.name);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (profile.name == shown)
            chosen = item;
    }
    if (chosen) {
        // Emitting the list's own signal takes the path of a real click: onItemClickedSlot() shows
        // the profile and binds the item for deletion before this line returns.
        emit list->itemClicked(chosen);
        if (makeCurrent)
            list->setCurrentItem(chosen);
        chosen->setSelected(true);
    }
    return chosen;
}

void TrelProfileEditForm::onItemClickedSlot(QListWidgetItem *item)
{
    if (!item)
        return;
    ui->tabs->show();
    // curProfile is still the profile shown before this click. No question comes up when the same
    // profile is clicked again or when the list has just been rebuilt.
    if (!m_listRebuilt && item->text() != curProfile.name)
        askToSaveChanges();
    showProfilePara(item);
    m_listRebuilt = false;
    // Without this, each click would add one more connection, and a single press of the button
    // would run the deletion several times.
    disconnect(ui->btn_remove, nullptr, nullptr, nullptr);
    m_deleteItem = item;
    connect(ui->btn_remove, &QPushButton::pressed, this, &TrelProfileEditForm::deleteBoundItem);
}

void TrelProfileEditForm::on_btn_cancel_clicked()
{
    // Before any profile was shown there are no stored values to return to.
    if (curProfile.name.isEmpty())
        return;
    // showProfilePara() finds its profile by an item's text, so an item outside the list is
    // enough. The profile is taken from m_profileList again, which drops the edits in the boxes.
    QListWidgetItem detached(curProfile.visiable ? m_shownIcon : m_hiddenIcon, curProfile.name);
    detached.setTextAlignment(Qt::AlignHCenter | Qt::AlignAbsolute);
    showProfilePara(&detached);
}

void TrelProfileEditForm::on_btn_close_clicked()
{
    // Puts the stored values back before hiding, so that no unsaved edit waits in the boxes when
    // the window is shown again.
    on_btn_cancel_clicked();
    hide();
}

// ---------------------------------------------------------------------------
// Showing a profile.

void TrelProfileEditForm::showLogo()
{
    // Without a logo the label is left to showProfilePara(), which writes the material's name into
    // it.
    if (m_curComboxProfileLogoPath.isEmpty())
        return;
    const QString path = profileLogoPath(m_curComboxProfileLogoPath);
    const QImage image(path);
    // Stretched to 110 by 50 whatever its proportions. A file that cannot be read gives a null
    // image, and the label is then empty.
    ui->logoPath_new->setPixmap(
        QPixmap::fromImage(image.scaled(110, 50, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// Copies the profile named by the item into curProfile and fills the widgets from it. When
// m_profileList has no such name, curProfile stays as it is and its values are shown again. The
// item is used only for its text and its editable flag, so it need not belong to the list.
void TrelProfileEditForm::showProfilePara(QListWidgetItem *item)
{
    if (!item)
        return;
    showLogo();
    ui->logoPath->setToolTip(m_texts->settings);

    const QString name = item->text();
    for (const Profile &profile : std::as_const(m_profileList)) {
        if (profile.name != name)
            continue;
        curProfile = profile;
        ui->Material->setText(curProfile.material);
        ui->Application->setText(curProfile.application);
        if (m_curComboxProfileLogoPath.isEmpty()) {
            ui->logoPath_new->setWordWrap(true);
            ui->logoPath_new->setText(curProfile.material);
        }
        const bool builtIn = g_propertyManager->containsProfileInDefaultMemory(
            m_printerType, m_printerSn, curProfile.name, defaultProfile);
        if (builtIn)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        else
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        setProfileEnabled(!builtIn);
        // A built-in profile's name is made of these: typing in them must not
        // offer a Save that would replace the maker's profile.
        ui->Material->setReadOnly(builtIn);
        ui->Application->setReadOnly(builtIn);
        // Outside the lock of setProfileEnabled(): a built-in profile can still be hidden or
        // shown.
        ui->btn_ShowHide->setEnabled(true);
        break;
    }

    const SliceParameter shown = shownValues(curProfile.slice);
    // Cleared before comparing, because a profile without a reference of its name gets no call of
    // markAgainst() and would keep the marks of the profile shown before.
    hideDiffIcon();
    if (!curProfile.visiable_new) {
        for (const Profile &reference : std::as_const(m_serverProfiles)) {
            if (reference.name == curProfile.name)
                markAgainst(reference, shown, false);
        }
    }

    restoreRanges();
    fit(ui->thickness, 0.01, 0.3, shown.thickness);
    fit(ui->bottomLayers, 1, 99, shown.bottom_layers);
    fit(ui->transition_layers, 0, 50, shown.transition_layers);
    // Times are stored in milliseconds and edited in seconds: a stored 2500 is shown as 2.5.
    fit(ui->topExposureTime, 0, 99, shown.exposure * 0.001);
    fit(ui->bottomExposureTime, 0, 99, shown.exposure_bottom * 0.001);
    fit(ui->topCoolDownTime, 0, 99, shown.cooldown * 0.001);
    fit(ui->bottomCoolDownTime, 0, 99, shown.cooldown_bottom * 0.001);
    ui->comboBox_cool->setCurrentIndex(shown.cooldown_point);
    // The speed boxes hold whole numbers, so a stored 65.9 is shown as 65.
    fit(ui->topSpeed, m_speedMin, m_speedMax, truncated(shown.speed));
    fit(ui->bottomSpeed, m_speedMin, m_speedMax, truncated(shown.speed_bottom));
    fit(ui->topHeight, 0, 20, shown.height);
    fit(ui->bottomHeight, 0, 20, shown.height_bottom);
    // Emitted even when the box already has the state, so the grey-level
    // choice follows it in every case.
    emit ui->checkBox_aa->toggled(shown.anti_aliasing_level != 0);
    ui->anti_aliasing_grey_level->setCurrentIndex(shown.anti_aliasing_grey_level);
    const bool blurOn = shown.check_blur == 1;
    ui->checkBox_blur->setChecked(blurOn);
    ui->blur->setVisible(blurOn);
    ui->label_blur_v->setVisible(blurOn);
    // Size 5 is row 1; every other size, 0 included, selects row 0.
    ui->blur->setCurrentIndex(shown.blur == 5 ? 1 : 0);
    fit(ui->shrink, -1, 1, shown.shrink_in);
    fit(ui->shrink_out, -1, 1, shown.shrink_out);
    fit(ui->shrink_bottom, -1, 1, shown.shrink_in_bottom);
    fit(ui->shrink_out_bottom, -1, 1, shown.shrink_out_bottom);
    fit(ui->offsetX, 0.9, 1.1, shown.offset_x);
    fit(ui->offsetY, 0.9, 1.1, shown.offset_y);
    fit(ui->offsetZ, 0.6, 1.1, shown.offset_z);
    fit(ui->lightPower, 1, 100, shown.led_power);

    // curProfile takes over the compensation as shown. If a stored 9 shown as 0 stayed 9 here,
    // profileParaIsChanged() would report a change that nobody made.
    curProfile.slice.shrink_in = shown.shrink_in;
    curProfile.slice.shrink_out = shown.shrink_out;
    curProfile.slice.shrink_in_bottom = shown.shrink_in_bottom;
    curProfile.slice.shrink_out_bottom = shown.shrink_out_bottom;

    // The button is checked while the profile is hidden, and its text names what the next press
    // does.
    if (curProfile.visiable) {
        ui->btn_ShowHide->setText(QStringLiteral("Hide"));
        ui->btn_ShowHide->setChecked(false);
    } else {
        ui->btn_ShowHide->setText(QStringLiteral("Show"));
        ui->btn_ShowHide->setChecked(true);
    }
    // Has to stay last: filling the boxes above runs their change slots, which switch Save on.
    ui->btn_save->setEnabled(false);
}

// Puts a mark beside each parameter in which the reference differs from the values shown, with the
// reference's value as the tooltip. translated only chooses the wording for a box the reference
// leaves unticked.
void TrelProfileEditForm::markAgainst(const Profile &reference, const SliceParameter &shown,
                                      bool translated)
{
    serverProfile = reference;
    const SliceParameter &r = reference.slice;
    const auto mark = [](QPushButton *button, bool differs, const QString &tooltip) {
        if (differs) {
            button->setStyleSheet(QLatin1String(kMarkStyle));
            button->setToolTip(tooltip);
        } else {
            button->setStyleSheet(QString());
        }
    };
    // The comparison is exact, while the tooltip is rounded: here to three significant digits, for
    // the other decimals to six.
    mark(ui->thickness_new, r.thickness != shown.thickness, general(r.thickness, 3));
    mark(ui->bottomLayers_new, r.bottom_layers != shown.bottom_layers,
         QString::number(r.bottom_layers));
    mark(ui->transition_layers_new, r.transition_layers != shown.transition_layers,
         QString::number(r.transition_layers));
    mark(ui->topExposureTime_new, r.exposure != shown.exposure, seconds(r.exposure));
    mark(ui->bottomExposureTime_new, r.exposure_bottom != shown.exposure_bottom,
         seconds(r.exposure_bottom));
    mark(ui->topCoolDownTime_new, r.cooldown != shown.cooldown, seconds(r.cooldown));
    mark(ui->bottomCoolDownTime_new, r.cooldown_bottom != shown.cooldown_bottom,
         seconds(r.cooldown_bottom));
    mark(ui->topSpeed_new, r.speed != shown.speed, general(r.speed));
    mark(ui->bottomSpeed_new, r.speed_bottom != shown.speed_bottom, general(r.speed_bottom));
    mark(ui->topHeight_new, r.height != shown.height, general(r.height));
    mark(ui->bottomHeight_new, r.height_bottom != shown.height_bottom, general(r.height_bottom));
    mark(ui->shrink_new, r.shrink_in != shown.shrink_in, general(r.shrink_in));
    mark(ui->shrink_out_new, r.shrink_out != shown.shrink_out, general(r.shrink_out));
    mark(ui->shrink_bottom_new, r.shrink_in_bottom != shown.shrink_in_bottom,
         general(r.shrink_in_bottom));
    mark(ui->shrink_out_bottom_new, r.shrink_out_bottom != shown.shrink_out_bottom,
         general(r.shrink_out_bottom));
    mark(ui->offsetX_new, r.offset_x != shown.offset_x, general(r.offset_x));
    mark(ui->offsetY_new, r.offset_y != shown.offset_y, general(r.offset_y));
    mark(ui->offsetZ_new, r.offset_z != shown.offset_z, general(r.offset_z));
    mark(ui->lightPower_new, r.led_power != shown.led_power, QString::number(r.led_power));

    const QString unchecked = translated ? m_texts->unchecked : QStringLiteral("Unchecked");
    // When both sides agree on anti-aliasing, the grey levels count only if it is on. When they
    // differ, the tooltip tells the reference's side: the word for unchecked if the reference has
    // it off, otherwise its grey level, such as 4.
    if (r.anti_aliasing_level == shown.anti_aliasing_level) {
        mark(ui->anti_aliasing_grey_level_new, false, QString());
        if (shown.anti_aliasing_level == 1
            && r.anti_aliasing_grey_level != shown.anti_aliasing_grey_level)
            mark(ui->anti_aliasing_grey_level_new, true,
                 QString::number(r.anti_aliasing_grey_level));
    } else {
        mark(ui->anti_aliasing_grey_level_new, true,
             r.anti_aliasing_level <= 0 ? unchecked : QString::number(r.anti_aliasing_grey_level));
    }

    // The same two steps as for anti-aliasing: the kernel sizes are compared only when both sides
    // have blur on.
    if (r.check_blur == shown.check_blur) {
        mark(ui->blur_new, false, QString());
        if (shown.check_blur == 1 && r.blur != shown.blur)
            mark(ui->blur_new, true, kernelText(r.blur));
    } else {
        mark(ui->blur_new, true, r.check_blur <= 0 ? unchecked : kernelText(r.blur));
    }
}

void TrelProfileEditForm::hideDiffIcon()
{
    // Has to name each button that markAgainst() can mark; one left out would keep its mark when a
    // profile without a reference is shown.
    QPushButton *const marks[] = {
        ui->thickness_new,
        ui->bottomLayers_new,
        ui->transition_layers_new,
        ui->topExposureTime_new,
        ui->bottomExposureTime_new,
        ui->topCoolDownTime_new,
        ui->bottomCoolDownTime_new,
        ui->topSpeed_new,
        ui->bottomSpeed_new,
        ui->topHeight_new,
        ui->bottomHeight_new,
        ui->shrink_new,
        ui->shrink_out_new,
        ui->shrink_bottom_new,
        ui->shrink_out_bottom_new,
        ui->offsetX_new,
        ui->offsetY_new,
        ui->offsetZ_new,
        ui->lightPower_new,
        ui->anti_aliasing_grey_level_new,
        ui->blur_new,
    };
    for (QPushButton *mark : marks)
        mark->setStyleSheet(QString());
}

void TrelProfileEditForm::showProfileParaDiff()
{
    if (m_serverProfiles.isEmpty())
        return;
    // Compares the values of curProfile, not unsaved edits in the boxes. Unlike showProfilePara(),
    // this marks the differences without looking at visiable_new, and leaves the boxes alone.
    const SliceParameter shown = shownValues(curProfile.slice);
    for (const Profile &reference : std::as_const(m_serverProfiles)) {
        if (reference.name == curProfile.name)
            markAgainst(reference, shown, true);
    }
}

// ---------------------------------------------------------------------------
// Change tracking.

bool TrelProfileEditForm::profileParaIsChanged()
{
    // Gathers the boxes into newProfile on the way to its answer, and on_btn_save_clicked() calls
    // it for that effect alone. Before any profile was shown it gathers nothing and returns false.
    // Material and Application are not gathered here; the callers that store the profile add them.
    if (curProfile.name.isEmpty())
        return false;
    SliceParameter &s = newProfile.slice;
    s.thickness = ui->thickness->value();
    s.bottom_layers = ui->bottomLayers->value();
    s.transition_layers = ui->transition_layers->value();
    s.exposure = secondsToMs(ui->topExposureTime->value());
    s.exposure_bottom = secondsToMs(ui->bottomExposureTime->value());
    s.cooldown = secondsToMs(ui->topCoolDownTime->value());
    s.cooldown_bottom = secondsToMs(ui->bottomCoolDownTime->value());
    s.cooldown_point = ui->comboBox_cool->currentIndex();
    s.speed = static_cast<float>(ui->topSpeed->value());
    s.speed_bottom = static_cast<float>(ui->bottomSpeed->value());
    s.height = static_cast<float>(ui->topHeight->value());
    s.height_bottom = static_cast<float>(ui->bottomHeight->value());
    s.anti_aliasing_level = ui->checkBox_aa->isChecked() ? 1 : 0;
    s.anti_aliasing_grey_level = ui->anti_aliasing_grey_level->currentIndex();
    s.check_blur = ui->checkBox_blur->isChecked() ? 1 : 0;
    s.blur = ui->checkBox_blur->isChecked() ? ui->blur->currentText().toInt() : 0;
    s.shrink_in = ui->shrink->value();
    s.shrink_out = ui->shrink_out->value();
    s.shrink_in_bottom = ui->shrink_bottom->value();
    s.shrink_out_bottom = ui->shrink_out_bottom->value();
    s.offset_x = static_cast<float>(ui->offsetX->value());
    s.offset_y = static_cast<float>(ui->offsetY->value());
    s.offset_z = static_cast<float>(ui->offsetZ->value());
    s.led_power = ui->lightPower->value();
    // No box gathered here edits these three, so they are copied over and cannot count as a
    // change.
    newProfile.name = curProfile.name;
    newProfile.visiable = curProfile.visiable;
    newProfile.visiable_new = curProfile.visiable_new;
    return !TrelPrinterPropertyManager::CompareProfiles(newProfile, curProfile);
}

// ---------------------------------------------------------------------------
// Writing the shown profile.

void TrelProfileEditForm::warnRefused(const TrelOutcome &refused)
{
    warn(refused.message.isEmpty() ? m_texts->notWritten : refused.message);
}

// errorBefore is lastError() as read before the write. An unchanged text is taken for the reason
// of an earlier failure, and the general message is shown instead.
void TrelProfileEditForm::warnStoreRefused(const QString &errorBefore)
{
    const QString reason = g_propertyManager->lastError();
    warn(reason.isEmpty() || reason == errorBefore ? m_texts->notWritten : reason);
}

void TrelProfileEditForm::warn(const QString &text)
{
    TrelMessageBox::warning(parentWidget(), QPoint(), m_texts->warning, text, m_texts->ok);
}

// Offers to store the edits before another profile takes over the boxes. Nothing is asked when
// nothing changed. After a declined question or a refused write the edits exist only in the boxes,
// and the caller goes on regardless.
void TrelProfileEditForm::askToSaveChanges()
{
    if (!profileParaIsChanged())
        return;
    const Texts &t = *m_texts;
    if (TrelMessageBox::choise(parentWidget(), QPoint(), t.confirm, t.saveQuestion, t.save,
                               t.cancel)
        != TrelMessageYes)
        return;
    newProfile.material = ui->Material->text();
    newProfile.application = ui->Application->text();
    const TrelResult<QString> stored = g_propertyManager->updateProfileInUserProperty(
        m_printerType, m_printerSn, curProfile.name, newProfile, m_company);
    if (!stored) {
        warnRefused(stored);
        return;
    }
    // The store answers with the name it used. If m_profileName kept the old one, later writes
    // would address a profile that no longer goes by that name.
    if (m_profileName == curProfile.name)
        m_profileName = stored.value;
    updateCurrentProfiles();
    emit editProfileFinished(stored.value);
}

void TrelProfileEditForm::on_btn_save_clicked()
{
    // The answer is not needed: the call fills newProfile from the boxes.
    profileParaIsChanged();
    SliceParameter &s = newProfile.slice;
    // s refers into newProfile, so these four lines replace the times just gathered with ones
    // converted by the rule of secondsToStoredMs().
    s.exposure = secondsToStoredMs(ui->topExposureTime->value());
    s.exposure_bottom = secondsToStoredMs(ui->bottomExposureTime->value());
    s.cooldown = secondsToStoredMs(ui->topCoolDownTime->value());
    s.cooldown_bottom = secondsToStoredMs(ui->bottomCoolDownTime->value());
    newProfile.material = ui->Material->text();
    newProfile.application = ui->Application->text();
    // A save names the profile after its values: changing the thickness from 0.05 to 0.1 asks the
    // store to turn Resin_0.05 into Resin_0.1.
    newProfile.name = derivedProfileName(newProfile.material, s.thickness, newProfile.application);
    // Saving a hidden profile makes it visible again.
    newProfile.visiable = true;

    // Copied, because curProfile is replaced below while the old name is still needed to find the
    // list item and to compare with m_profileName.
    const QString oldName = curProfile.name;
    const TrelResult<QString> updated = g_propertyManager->updateProfileInUserProperty(
        m_printerType, m_printerSn, oldName, newProfile, m_company);
    if (!updated) {
        warnRefused(updated);
        return;
    }
    const QString &stored = updated.value;

    // The store may have raised a taken name: what it stored is what the
    // receivers and every later write of this opening address.
    newProfile.name = stored;
    // Starts from curProfile so that what this dialog does not gather, such as the logo path, is
    // carried along.
    Profile saved = curProfile;
    saved.name = stored;
    saved.material = newProfile.material;
    saved.application = newProfile.application;
    saved.slice = newProfile.slice;
    saved.visiable = true;
    curProfile = saved;
    if (m_profileName == oldName)
        m_profileName = stored;

    updateCurrentProfiles();
    // Renames in place instead of rebuilding the list, which keeps the selection and the pointer
    // bound for deletion valid.
    renameItems(oldName, stored);

    emit editProfileFinished(curProfile.name);
    ui->btn_save->setEnabled(false);
    emit sig_SaveProfile(curProfile);
}

void TrelProfileEditForm::on_profile_name_editingFinished()
{
    // A copy is needed: renameStoredProfile() takes the old name by reference and still uses it
    // after changing m_profileName.
    const QString oldName = m_profileName;
    // Blanks around the typed name do not count. If only they differ, nothing is written and the
    // field goes back to the stored name.
    const QString newName = ui->profile_name->text().trimmed();
    if (newName == oldName || !renameStoredProfile(oldName, newName))
        ui->profile_name->setText(oldName);
}

// Serves both the name field and the edit inside the list. On true, the store, m_profileName,
// curProfile and the list items agree on the new name. On false the user has been warned, and the
// caller has to put the old text back.
bool TrelProfileEditForm::renameStoredProfile(const QString &oldName, const QString &newName)
{
    // One name per manufacturer's list: the store refuses a name any other
    // profile of the list holds, whatever its indications.
    const TrelOutcome renamed = newName.isEmpty() || TrelXmlText::firstRefused(newName) >= 0
                                    ? TrelOutcome::failure(QString())
                                    : storeRenameProfile(oldName, newName);
    // An empty message means that the name itself was refused, either by the test above or by the
    // store without a reason of its own.
    if (!renamed) {
        warn(renamed.message.isEmpty() ? m_texts->invalidName : renamed.message);
        return false;
    }
    if (m_profileName == oldName)
        m_profileName = newName;
    if (curProfile.name == oldName)
        curProfile.name = newName;
    updateCurrentProfiles();
    renameItems(oldName, newName);
    emit editProfileFinished(newName);
    return true;
}

// Looks items up by the stored name, since the text of the one edited in place is already the new
// name.
void TrelProfileEditForm::renameItems(const QString &oldName, const QString &newName)
{
    for (int i = 0; i < ui->listWidget_profiles->count(); ++i) {
        QListWidgetItem *item = ui->listWidget_profiles->item(i);
        if (item->data(kStoredProfileNameRole).toString() == oldName) {
            item->setData(kStoredProfileNameRole, newName);
            item->setText(newName);
        }
    }
}

void TrelProfileEditForm::on_logoPath_clicked()
{
    const QStringList chosen = TrelDialogs::getOpenFileNames(
        this, m_texts->open, QString(), tr("Config file (*.jpg *.png *.jpeg)"));
    // Only the first chosen file is used. A cancelled dialog gives an empty list, and the empty
    // file name then ends the slot.
    const QString source = chosen.isEmpty() ? QString() : chosen.first();
    const QFileInfo sourceInfo(source);
    if (sourceInfo.fileName().isEmpty())
        return;
    const QString folder = CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("SETTING_DIR"))
                           + QStringLiteral("/profile");
    QDir().mkpath(folder);

    // Another picture of the same file name gets a free name of its own, so
    // that neither profile shows the other's picture.
    const auto sameBytes = [](const QString &a, const QString &b) {
        // Both files are read whole. One that cannot be opened counts as different, so its name is
        // never shared.
        QFile fa(a), fb(b);
        return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly)
               && fa.readAll() == fb.readAll();
    };
    QString fileName = sourceInfo.fileName();
    // If logo.png is taken by another picture, logo_1.png is tried, then logo_2.png, until a name
    // is free or already holds the same bytes. In the latter case the existing copy is used and
    // nothing is copied.
    for (int n = 1; QFileInfo::exists(folder + QLatin1Char('/') + fileName)
                    && !sameBytes(source, folder + QLatin1Char('/') + fileName);
         ++n) {
        const QString suffix = sourceInfo.suffix();
        fileName = sourceInfo.completeBaseName() + QStringLiteral("_%1").arg(n)
                   + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    }
    const QString target = folder + QLatin1Char('/') + fileName;
    if (!QFileInfo::exists(target))
        QFile::copy(source, target);

    const QString errorBefore = g_propertyManager->lastError();
    const bool written = g_propertyManager
                             ->updateProfileLogoPath_v2(m_printerType, m_printerSn, m_modelType,
                                                        m_company, m_profileName, fileName)
                             .ok();
    // The store writes nothing when the profile already has this logo.
    updateCurrentProfiles();
    const bool stored
        = std::any_of(m_profileList.cbegin(), m_profileList.cend(), [&](const Profile &p) {
              return p.name == m_profileName && p.logoPath == fileName;
          });
    // Either a reported write or the logo found in the profiles just read again counts as success,
    // so choosing the same logo twice gives no warning.
    if (!written && !stored) {
        warnStoreRefused(errorBefore);
        return;
    }
    curProfile.logoPath = fileName;
    QImage image(target);
    if (image.width() != 100)
        image = image.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ui->logoPath_new->setPixmap(QPixmap::fromImage(image));
    emit editProfileFinished(m_profileName);
}

// Also runs when the cursor merely moves and when showProfilePara() sets the text, so an enabled
// Save button is no proof of a change.
void TrelProfileEditForm::on_Material_cursorPositionChanged(int, int)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_Application_cursorPositionChanged(int, int)
{
    enableSaveUnlessBuiltIn();
}

// The common end of the edit slots. It only ever switches Save on; switching it off is left to
// showProfilePara() and to a successful save.
void TrelProfileEditForm::enableSaveUnlessBuiltIn()
{
    if (!g_propertyManager->containsProfileInDefaultMemory(m_printerType, m_printerSn,
                                                           curProfile.name, defaultProfile))
        ui->btn_save->setEnabled(true);
}

// Rounds the milliseconds to tenths by their second decimal, then cuts the tenths off. 2299.96 has
// the second decimal 6, so 22999 tenths become 23000 and the result is 2300. 2299.5 gives 2299,
// where secondsToMs() would give 2300.
int TrelProfileEditForm::secondsToStoredMs(double seconds)
{
    const float v = static_cast<float>(seconds * 1000.0);
    const qint64 d = static_cast<qint64>(v * 100.0f) % 10;
    const qint64 t = static_cast<qint64>(v * 10.0f);
    const qint64 r = d > 4 ? t + 1 : t;
    return static_cast<int>(r / 10);
}

// Rounds to one decimal by looking at the second one: 1.26 gives 1.3 and 1.24 gives 1.2.
float TrelProfileEditForm::Get1fromfloat(const float &value)
{
    const quint32 d = static_cast<quint32>(static_cast<qint64>(value * 100.0f)) % 10u;
    const int t = static_cast<int>(value * 10.0f);
    return d > 4 ? static_cast<float>(t + 1) / 10.0f : static_cast<float>(t) / 10.0f;
}

// Locks or frees what a built-in profile does not let the user change. Save is in the table too,
// but showProfilePara() switches it off at its end in either case.
void TrelProfileEditForm::setProfileEnabled(bool enabled)
{
    QWidget *const widgets[] = {
        ui->thickness,
        ui->topExposureTime,
        ui->bottomExposureTime,
        ui->topCoolDownTime,
        ui->bottomCoolDownTime,
        ui->topSpeed,
        ui->bottomSpeed,
        ui->topHeight,
        ui->bottomHeight,
        ui->checkBox_aa,
        ui->anti_aliasing_grey_level,
        ui->lightPower,
        ui->bottomLayers,
        // A built-in profile's transition layers are as locked as its other values.
        ui->transition_layers,
        ui->btn_remove,
        ui->btn_export,
        ui->btn_save,
        ui->shrink,
        ui->checkBox_blur,
        ui->blur,
        ui->offsetX,
        ui->offsetY,
        ui->offsetZ,
        ui->shrink_out,
        ui->shrink_bottom,
        ui->shrink_out_bottom,
    };
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

// showProfilePara() emits the signal by hand, so the box may not have the state yet and is set
// here. That cannot loop, as setChecked() emits nothing when the state is already right. Save is
// not enabled here but in on_checkBox_aa_clicked().
void TrelProfileEditForm::on_checkBox_aa_toggled(bool checked)
{
    ui->anti_aliasing_grey_level->setVisible(checked);
    ui->checkBox_aa->setChecked(checked);
    ui->label_gl->setVisible(checked);
}

// Runs for a click as well as for setChecked() in showProfilePara(), which switches Save off again
// afterwards.
void TrelProfileEditForm::on_checkBox_blur_toggled(bool checked)
{
    ui->checkBox_blur->setChecked(checked);
    ui->blur->setVisible(checked);
    ui->label_blur_v->setVisible(checked);
    enableSaveUnlessBuiltIn();
}

// clicked comes from the user and not from setChecked(), so showing a profile does not count as an
// edit of this box.
void TrelProfileEditForm::on_checkBox_aa_clicked()
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_anti_aliasing_grey_level_currentIndexChanged(int)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_blur_currentIndexChanged(int)
{
    enableSaveUnlessBuiltIn();
}

// This slot and the value slots after it ignore their argument: which box changed does not matter,
// since a save gathers them all.
void TrelProfileEditForm::on_thickness_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_topExposureTime_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_bottomExposureTime_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_topCoolDownTime_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_bottomCoolDownTime_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_topHeight_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_bottomHeight_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_shrink_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_shrink_out_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_shrink_bottom_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_shrink_out_bottom_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_offsetX_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_offsetY_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_offsetZ_valueChanged(double)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_topSpeed_valueChanged(int)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_bottomSpeed_valueChanged(int)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_bottomLayers_valueChanged(int)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_transition_layers_valueChanged(int)
{
    enableSaveUnlessBuiltIn();
}

void TrelProfileEditForm::on_lightPower_valueChanged(int)
{
    enableSaveUnlessBuiltIn();
}

// ---------------------------------------------------------------------------
// The list actions. The window hides the list and its buttons; the actions
// still run through their slots.

void TrelProfileEditForm::deleteBoundItem()
{
    // Works on the item bound by the last click, not on the selection. A rebuilt list without a
    // shown profile leaves none bound, and then nothing happens.
    QListWidget *list = ui->listWidget_profiles;
    QListWidgetItem *item = m_deleteItem;
    if (!item || list->count() == 0)
        return;
    // The list holds the profiles of the current indication only, so it is this indication that
    // keeps at least one.
    if (list->count() == 1) {
        warn(m_texts->lastProfile);
        return;
    }
    list->clearSelection();
    // curProfile was set from the bound item by the click that bound it, so testing its name tests
    // the item.
    if (g_propertyManager->containsProfileInDefaultMemory(m_printerType, m_printerSn,
                                                          curProfile.name, defaultProfile)) {
        warn(m_texts->defaultProfile);
        return;
    }
    const QString name = item->data(kStoredProfileNameRole).toString();
    const TrelOutcome deleted = storeDeleteProfile(name);
    if (!deleted) {
        warn(deleted.message);
        return;
    }
    emit editProfileFinished(name);
    // storeDeleteProfile() has read m_profileList again, so this is the last of the profiles that
    // remain, or empty if there are none.
    const QString last = m_profileList.isEmpty() ? QString() : m_profileList.last().name;
    // The name field and the logo address m_profileName: it must name a stored profile.
    if (m_profileName == name)
        m_profileName = last;
    // Deletes all the old items, so item must not be used after this.
    rebuildList(last, false);
}

// Makes sure that the user's memory knows the printer type before a profile is added. The default
// record goes in first and the manufacturer's profiles are cleared after it, in that order, so
// that the record's own profiles do not stay behind as the user's.
void TrelProfileEditForm::ensureUserDevice()
{
    if (g_propertyManager->containsPrinterTypeInUserMemory(m_printerType))
        return;
    // False also when the Device is there already; a file problem shows in the write after.
    (void)g_propertyManager->addDevice2UserProperty(m_printerProperty);
    g_propertyManager->clearProfileInUserMemory(m_printerType, m_company);
}

void TrelProfileEditForm::on_btn_new_clicked()
{
    ui->tabs->show();
    // Asked here because the click that rebuildList() emits at the end skips the question.
    askToSaveChanges();
    ui->listWidget_profiles->clearSelection();

    Profile created;
    g_propertyManager->getFirstProfileInDefault(m_printerType, created);
    // The template carries no indications of its own; the new profile belongs
    // to the indication it is made in, so that the list shows it.
    if (!created.modelType.contains(m_modelType))
        created.modelType = m_modelType;
    created.visiable = true;
    created.name = g_propertyManager->getNewValidProfileName(m_printerType, m_printerSn,
                                                             QLatin1String(kNewProfileName));

    // Chooses the record the profile is added to. A built-in printer uses the default record. Any
    // other printer uses its own record when the user's memory knows the type; otherwise the type
    // is added first and the default record serves.
    TrelPrinterProperty record = m_printerProperty;
    if (!isVirtualSerial(m_printerSn)) {
        if (g_propertyManager->containsPrinterTypeInUserMemory(m_printerType))
            record
                = g_propertyManager->getPrinterPropertyFromUserMemory(m_printerType, m_printerSn);
        else
            ensureUserDevice();
    }
    // The store returns the name it used, and that name, not the proposed one, is announced and
    // shown.
    const TrelResult<QString> added = storeAddProfile(record, created);
    if (!added) {
        warn(added.message);
        return;
    }
    emit editProfileFinished(added.value);
    rebuildList(added.value, true);
}

void TrelProfileEditForm::on_btn_import_clicked()
{
    // Takes the texts in the current language before the dialogs below show them.
    retranslateText();
    askToSaveChanges();
    const QString path = TrelExchangeFiles::askImportPath(this, m_texts->open, QString(),
                                                          TrelExchangeFiles::Kind::Profiles);
    if (path.isEmpty())
        return;
    ui->listWidget_profiles->clearSelection();
    QList<Profile> profiles;
    const TrelImportResult read = g_propertyManager->importProfile(
        path, profiles, m_printerType, m_printerSn, m_company, QString(), QString());
    const Texts &t = *m_texts;
    // The kind tells how far the reading went. Profiles that were only read still have to be
    // stored, a merged file is already in the store, and for clashing names or another
    // manufacturer the user is asked before importCompany() runs.
    switch (read.kind) {
    // A file for another indication is not refused: its profiles are stored as well, but the list
    // shows only those that carry the current indication.
    case TrelImportResult::ProfilesRead:
    case TrelImportResult::IndicationMismatch:
        importProfiles(profiles, read);
        return;
    case TrelImportResult::Merged:
        // A file of the manufacturer shown, without clashing names: merged at
        // once, without a question naming a manufacturer.
        ui->tabs->show();
        importManufacturer(QString(), QString());
        noteSkipped(read);
        return;
    // The first button replaces the profiles of the same names, the second skips them. Any other
    // answer imports nothing.
    case TrelImportResult::Clashes: {
        ui->tabs->show();
        const int answer = TrelMessageBox::choise(
            parentWidget(), QPoint(), t.replaceTitle,
            QString(t.sameNames).replace(QLatin1String("%n"), QString::number(read.clashes)),
            t.replace, t.skip);
        if (answer == TrelMessageYes)
            importManufacturer(path, QLatin1String(TrelExchangeFiles::ModeReplace));
        else if (answer == TrelMessageCancel)
            importManufacturer(path, QLatin1String(TrelExchangeFiles::ModeSkip));
        return;
    }
    case TrelImportResult::OtherManufacturer:
        ui->tabs->show();
        if (TrelMessageBox::choise(
                parentWidget(), QPoint(), t.confirm,
                QString(t.otherManufacturer).replace(QLatin1String("%u"), read.name), t.save,
                t.cancel)
            == TrelMessageYes)
            importManufacturer(path, QLatin1String(TrelExchangeFiles::ModeDefault));
        return;
    case TrelImportResult::AlreadyPresent:
        warn(t.alreadyPresent.arg(read.name));
        return;
    case TrelImportResult::Failed:
        break;
    }
    warn(read.message.isEmpty() ? t.noProfile : read.message);
}

// Takes the list by value because the names are changed before storing. An empty list ends with a
// warning that also tells how many entries were left out and why.
void TrelProfileEditForm::importProfiles(QList<Profile> profiles, const TrelImportResult &read)
{
    if (profiles.isEmpty()) {
        QString text = m_texts->noProfile;
        if (read.skipped > 0)
            text += QLatin1Char('\n') + m_texts->skipped.arg(read.skipped)
                    + TrelExchangeFiles::problemLines(read.problems);
        warn(text);
        return;
    }
    ensureUserDevice();
    QStringList stored;
    for (Profile &profile : profiles) {
        // Asked inside the loop, after the earlier profiles are stored, so that two profiles of
        // one file with the same name do not collide.
        profile.name
            = g_propertyManager->getNewValidProfileName(m_printerType, m_printerSn, profile.name);
        const TrelResult<QString> added = storeAddProfile(m_printerProperty, profile);
        if (!added) {
            warn(added.message);
            // The first refusal ends the import. The profiles stored before it stay and are still
            // announced and shown below.
            break;
        }
        stored.append(added.value);
    }
    if (stored.isEmpty())
        return;
    // One signal for the whole import, carrying the first stored name.
    emit editProfileFinished(stored.first());
    // The last imported profile that the indication lists ends up shown.
    QString shown = m_profileName;
    for (const Profile &profile : std::as_const(m_profileList)) {
        if (stored.contains(profile.name))
            shown = profile.name;
    }
    rebuildList(shown, false);
    // Has to follow rebuildList(), which makes all items anew with left-aligned text. Centring
    // sets the imported ones apart.
    for (int i = 0; i < ui->listWidget_profiles->count(); ++i) {
        QListWidgetItem *item = ui->listWidget_profiles->item(i);
        if (stored.contains(item->data(kStoredProfileNameRole).toString()))
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignAbsolute);
    }
    noteSkipped(read);
}

// An empty path: the store has merged the file already.
void TrelProfileEditForm::importManufacturer(const QString &path, const QString &mode)
{
    if (!path.isEmpty()) {
        const TrelImportResult merged = g_propertyManager->importCompany(
            path, m_printerType, m_printerSn, QString(), m_company, mode);
        if (merged.kind == TrelImportResult::AlreadyPresent) {
            warn(m_texts->alreadyPresent.arg(merged.name));
            return;
        }
        // Anything but a merge ends here, without reading again and without telling the receivers.
        if (merged.kind != TrelImportResult::Merged) {
            warn(merged.message.isEmpty() ? m_texts->notWritten : merged.message);
            return;
        }
        noteSkipped(merged);
    }
    // The printers are read first and the profiles after them, so that m_profileList is built from
    // the merged state before the signal and the new list use it.
    g_propertyManager->ReadUserPrinters();
    updateCurrentProfiles();
    emit editProfileFinishedNew(QString());
    initProfileItem();
}

// Says nothing when nothing was left out and no problem was noted. problemLines() is made to be
// appended to a sentence; standing alone, its first character, the separator, is cut off.
void TrelProfileEditForm::noteSkipped(const TrelImportResult &read)
{
    if (read.skipped > 0)
        warn(m_texts->skipped.arg(read.skipped) + TrelExchangeFiles::problemLines(read.problems));
    else if (!read.problems.isEmpty())
        warn(TrelExchangeFiles::problemLines(read.problems).mid(1));
}

void TrelProfileEditForm::on_btn_export_clicked()
{
    const QString path = TrelExchangeFiles::askExportPath(this, m_texts->save, curProfile.name,
                                                          TrelExchangeFiles::Kind::Profiles);
    if (path.isEmpty())
        return;
    // The suggested file name comes from the profile shown, but what is written is the selected
    // item's profile. Without a selection nothing is written.
    const QList<QListWidgetItem *> selected = ui->listWidget_profiles->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->data(kStoredProfileNameRole).toString();
    for (const Profile &profile : std::as_const(m_profileList)) {
        if (profile.name != name)
            continue;
        const TrelOutcome written = storeExport(path, profile);
        if (!written)
            warn(written.message);
        return;
    }
}

void TrelProfileEditForm::on_listWidget_profiles_itemDoubleClicked(QListWidgetItem *item)
{
    // Remembered for editFinishSlot(), which uses the item once and clears it.
    m_renameItem = item;
}

void TrelProfileEditForm::editFinishSlot()
{
    // The edit key opens the editor without a double click: the item being
    // edited is then the current one.
    QListWidgetItem *item = m_renameItem ? m_renameItem : ui->listWidget_profiles->currentItem();
    m_renameItem = nullptr;
    if (!item)
        return;
    const QString oldName = item->data(kStoredProfileNameRole).toString();
    const QString newName = item->text().trimmed();
    // An edit that was dropped, or that only added blanks, leaves the name equal and writes
    // nothing. Both that case and a refused name put the stored text back.
    if (newName == oldName || !renameStoredProfile(oldName, newName))
        item->setText(oldName);
}

void TrelProfileEditForm::on_btn_ShowHide_clicked(bool checked)
{
    QListWidgetItem *item = ui->listWidget_profiles->currentItem();
    // The button has flipped before this slot runs, so a failure has to turn it back. The blocker
    // keeps that from sending signals as if the user had pressed it.
    const auto undo = [this, checked] {
        const QSignalBlocker blocker(ui->btn_ShowHide);
        ui->btn_ShowHide->setChecked(!checked);
    };
    if (!item) {
        undo();
        return;
    }
    // Checked means hidden, the same reading as in showProfilePara().
    const bool visible = !checked;
    const TrelOutcome written = storeVisibility(curProfile.name, visible);
    if (!written) {
        undo();
        warn(written.message);
        return;
    }
    item->setIcon(visible ? m_shownIcon : m_hiddenIcon);
    // Not translated, as the button has always shown them.
    ui->btn_ShowHide->setText(visible ? QStringLiteral("Hide") : QStringLiteral("Show"));
    emit editProfileFinished(curProfile.name);
    curProfile.visiable = visible;
}

// ---------------------------------------------------------------------------
// The store's writers for the list actions. Each re-reads the target's
// profiles after the write and gives the store's reason when it failed.

namespace {

// errorBefore has to be read before the write. If lastError() was the same text before and after,
// that text is taken for an older failure and the fallback is returned.
QString storeReason(const QString &errorBefore, const QString &fallback)
{
    const QString reason = g_propertyManager->lastError();
    return reason.isEmpty() || reason == errorBefore ? fallback : reason;
}

} // namespace

// The profiles are read again after a refusal too, so m_profileList follows the store in either
// case. On success the result carries the stored name.
TrelResult<QString> TrelProfileEditForm::storeAddProfile(const TrelPrinterProperty &record,
                                                         const Profile &profile)
{
    const TrelResult<QString> stored = g_propertyManager->addProfile2UserProperty(
        record, profile, m_printerType, m_printerSn, m_company, QString());
    updateCurrentProfiles();
    return stored;
}

TrelOutcome TrelProfileEditForm::storeDeleteProfile(const QString &name)
{
    // Noted before the write, so that an old error is not told as the reason for this one.
    const QString errorBefore = g_propertyManager->lastError();
    const bool deleted = g_propertyManager
                             ->deleteProfileFromUserProperty(m_printerType, m_printerSn, name,
                                                             QString(), m_company)
                             .ok();
    updateCurrentProfiles();
    if (!deleted)
        return TrelOutcome::failure(storeReason(errorBefore, m_texts->notWritten));
    return TrelOutcome::success();
}

// A refused name leaves the reason empty.
TrelOutcome TrelProfileEditForm::storeRenameProfile(const QString &oldName, const QString &newName)
{
    // The profiles are not read again here: renameStoredProfile() does that once m_profileName and
    // curProfile carry the new name.
    const QString errorBefore = g_propertyManager->lastError();
    if (!g_propertyManager
             ->updateProfileName(m_printerType, m_printerSn, oldName, newName, m_modelType,
                                 m_company)
             .ok())
        return TrelOutcome::failure(storeReason(errorBefore, QString()));
    return TrelOutcome::success();
}

TrelOutcome TrelProfileEditForm::storeVisibility(const QString &name, bool visible)
{
    const QString errorBefore = g_propertyManager->lastError();
    // False also when the profile has that visibility already: the file decides.
    (void)g_propertyManager->updateProfileVisiableInUserProperty(m_printerType, m_printerSn,
                                                                 m_company, name, visible);
    updateCurrentProfiles();
    // Success is read off the refreshed list: a profile of this name has to have the wanted state.
    // A name the list does not hold counts as a failure.
    const bool stored
        = std::any_of(m_profileList.cbegin(), m_profileList.cend(),
                      [&](const Profile &p) { return p.name == name && p.visiable == visible; });
    if (!stored)
        return TrelOutcome::failure(storeReason(errorBefore, m_texts->notWritten));
    return TrelOutcome::success();
}

// Writes a list of one profile, together with the supports looked up under the same name.
// m_profileList is not read again, as it is not what gets written.
TrelOutcome TrelProfileEditForm::storeExport(const QString &path, const Profile &profile)
{
    SupportsParameter supports = g_propertyManager->getSupportsInUserProperty(
        m_printerType, m_printerSn, m_company, profile.name);
    const QString errorBefore = g_propertyManager->lastError();
    if (!g_propertyManager->exportProfile(path, {profile}, supports).ok())
        return TrelOutcome::failure(storeReason(errorBefore, m_texts->notWritten));
    return TrelOutcome::success();
}

// ---------------------------------------------------------------------------
// Dragging the frameless window.

void TrelProfileEditForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // The distance from the window's corner to the grabbed point. A press at 510, 320 on a
        // window at 500, 300 gives 10, 20; moving the cursor to 610, 420 then puts the window at
        // 600, 400, so the same point stays under the cursor.
        m_dragOffset = event->globalPosition().toPoint() - pos();
        event->accept();
        ui->listWidget_profiles->clearFocus();
    }
}

void TrelProfileEditForm::mouseMoveEvent(QMouseEvent *event)
{
    // The test is for the left button alone: with a second button held down as well, the window
    // stays where it is.
    if (m_pressed && event->buttons() == Qt::LeftButton) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
    }
}

void TrelProfileEditForm::mouseReleaseEvent(QMouseEvent *)
{
    // The release of any button ends the drag; a new left press is needed to go on.
    m_pressed = false;
}

#include "moc_TrelProfileEditForm.cpp"
