/*
 * Runs the settings page on which printer type, printer, indication, manufacturer and profile are
 * chosen. Each choice narrows later ones: printers depend on the type, manufacturers on printer
 * and indication, profiles on all of these, so a change rebuilds the dependent lists in that
 * order. The current names are members shared by the slots, saved to QSettings and announced by
 * signals. Records live in the property manager singleton; dialogs, imports and network searches
 * change them there and then come back through the same rebuild methods.
 */
#include "settings/TrelPrintSetting.h"

#include "network/TrelDNSServiceDiscovery.h"
#include "network/TrelPrinterFtp.h"
#include "network/TrelPrinterTypeName.h"
#include "network/ui/TrelPrinterNet.h"
#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "printer/TrelProfileExchange.h"
#include "scene/Singleton.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelDirectory.h"
#include "settings/TrelCompanyEditForm.h"
#include "settings/TrelImportToForm.h"
#include "settings/TrelPrintSettingForm.h"
#include "settings/TrelProfileEditForm.h"
#include "settings/TrelSettingsLayout.h"
#include "settings/TrelSettingsLog.h"
#include "settings/TrelSettingsTiles.h"
#include "widgets/TrelDialogPlacement.h"
#include "widgets/TrelMessageBox.h"
#include "widgets/TrelThemeColors.h"

#include <QAbstractItemDelegate>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

// Shared by all pages and read when init creates the printer search, so a factory set later
// affects only pages made after that. Null selects the ordinary TrelDNSServiceDiscovery.
TrelPrintSetting::DiscoveryFactory s_discoveryFactory = nullptr;

// Doubles as a marker: code compares a printer's alias with this exact text to skip connection
// tests, the context menu and editing. It must therefore stay untranslated and match the text in
// the printer data.
const QString kVirtualPrinter = QStringLiteral("Virtual Printer");
const QString kGroup = QStringLiteral("PrinterSetting");

// Longest serial and alias a printer may announce; longer ones are not stored.

bool isMiniTray(const QString &indication)
{
    return indication == QLatin1String("Permanent C&B")
           || indication == QLatin1String("Temporary C&B");
}

// Types not named here still get a picture, the one returned last, so a new printer type shows a
// tile without any change to this function.
QString typeImage(const QString &type)
{
    if (type == QLatin1String("KOVA") || type == QLatin1String("KOVA S"))
        return QStringLiteral(":/image/kova.png");
    if (type == QLatin1String("KOVA D"))
        return QStringLiteral(":/image/kova_d.png");
    if (type == QLatin1String("KOVA H"))
        return QStringLiteral(":/image/kova_h.png");
    return QStringLiteral(":/image/crest2plus.png");
}

QString companyLogo(const QString &name)
{
    static const QHash<QString, QString> logos{
        {QStringLiteral("Trel"), QStringLiteral("trel.png")},
        {QStringLiteral("Voco"), QStringLiteral("voco.png")},
        {QStringLiteral("Graphy"), QStringLiteral("Graphy.png")},
        {QStringLiteral("Keysplint"), QStringLiteral("keystone.png")},
        {QStringLiteral("Saremco"), QStringLiteral("saremco.png")},
        {QStringLiteral("Detax"), QStringLiteral("detax.png")},
        {QStringLiteral("WhipMix"), QStringLiteral("WhipMix.png")},
        {QStringLiteral("LIQCREATE"), QStringLiteral("Liqcreate.png")},
        {QStringLiteral("Rodin"), QStringLiteral("Rodin.png")},
        {QStringLiteral("HARZ Labs"), QStringLiteral("harz_labs.png")},
        {QStringLiteral("Prevest DenPro"), QStringLiteral("PrevestDenPro.png")},
        {QStringLiteral("Pro3dure"), QStringLiteral("pro3dure.png")},
        {QStringLiteral("VOXEL"), QStringLiteral("VOXEL.png")},
    };
    // The lookup is case-sensitive and needs the full name; a manufacturer without an entry, such
    // as one the user created, gets the general picture.
    return QStringLiteral(":/image/") + logos.value(name, QStringLiteral("company_new.png"));
}

// Compares by character code, so capitals sort before small letters: "Zeta" comes before "alpha".
// The order decides which row a numeric hint or a click refers to.
bool profileNameLess(const Profile &a, const Profile &b)
{
    return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
}

// Takes over the whole printerType record but keeps the target's own type name. Callers must set
// that name before the call; the other values already in to.printerType are overwritten.
void copyModelValues(TrelPrinterProperty &to, const TrelPrinterProperty &from)
{
    const QString type = to.printerType.type;
    to.printerType = from.printerType;
    to.printerType.type = type;
}

// Returns the first match or -1. Callers turn -1 into row 0 with std::max or treat it as absent,
// but must not use it as an index.
template<class Record>
int indexOfName(const QList<Record> &records, const QString &name)
{
    for (int i = 0; i < records.size(); ++i) {
        if (records.at(i).name == name)
            return i;
    }
    return -1;
}

// The row a selection hint names, made current in the list; a name that is
// gone falls back to the first row, so that the current record is always one
// of the list. -1 where the hint names no row: nothing is selected then.
template<class Record>
int selectHintedRow(QListWidget *list, const QList<Record> &records, const QString &name, int row)
{
    // With the records A, B and C: name "B" gives row 1, an unknown name gives -1 and so row 0, an
    // empty name with row 2 gives 2, and an empty name with row 3 gives -1 and leaves the list
    // without a current row.
    if (!name.isEmpty())
        row = std::max(0, indexOfName(records, name));
    else if (row < 0 || row >= records.size())
        return -1;
    // Moves the current row without sending itemClicked, so rebuilding a list does not run the
    // click slots.
    list->setCurrentRow(row);
    return row;
}

// A tile edits the user file of the page's printer and indication.
template<class Tile>
void addressTile(Tile *tile, const QString &printerType, const QString &sn,
                 const QString &indication)
{
    tile->m_printerType = printerType;
    tile->m_printerSn = sn;
    tile->m_modelType = indication;
}

} // namespace

// Two kinds of placeholder are used: %m and %n are filled in with QString::replace, %1 to %3 with
// arg. A translation has to keep the same kind, or the name stays out of the message.
struct TrelPrintSetting::Texts
{
    QString del, edit, refresh, exportText, copyTo, exportSelected, exportAll, save, warning,
        choose, cancel, cannotDeleteManufacturer, cannotDeleteProfile, defaultManufacturer, ok,
        open, confirm, noPrinters, mergeQuestion, merge, replaceQuestion, replace,
        inconsistentIndication, yes, no, deleteProfile, deleteManufacturer, deletePrinter, copy,
        skipped, notImported, entriesHeader, unknownTypePrinter, noProfilesPrinter, brokenEntry,
        printerNotAdded;
};

TrelPrintSetting::TrelPrintSetting(QWidget *parent)
    : TrelPrintSetting(parent, InitLater::Yes)
{
    init();
}

// Leaves out init: the widgets exist, but there are no dialogs, list contents, connections or
// printer search until the caller runs init. That leaves room to set members which init reads,
// such as the screen override.
TrelPrintSetting::TrelPrintSetting(QWidget *parent, InitLater)
    : QFrame(parent)
    , ui(std::make_unique<Ui_TrelPrintSetting>())
    , m_texts(std::make_unique<Texts>())
{
    registerPrinterMetaTypes();
    // Printers are probed where uploads go: a port other than 21 is a setting.
    m_FtpPort = TrelPrinterAccount::fromSettings().port;
    retranslateText();
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    m_PrinterSN = QStringLiteral("");
    m_propertyManager = Singleton<TrelPrinterPropertyManager>::getInstance();
    ui->scrollAreaPrintSetting->setStyleSheet(
        QStringLiteral("QScrollArea{background:transparent;border:none;}"
                       "QScrollBar:vertical{width:8px;background:transparent;border-radius:4px;}"
                       "QScrollBar::handle:vertical{background:#00ffff;border-radius:4px;}"
                       "QScrollBar::handle:vertical:hover{background:#47d5d5;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"));
    setStyleSheet(QStringLiteral("QFrame#TrelPrintSetting{border:none;}"));
}

TrelPrintSetting::~TrelPrintSetting()
{
    // The search ends its waits within a fraction of a second and then its thread.
    m_printerSearch.reset();
    // init creates these windows without a parent, so Qt does not delete them along with the page.
    // The search goes first, as its answers are handled by slots that use m_printerNet.
    delete m_printerNet;
    delete m_profileEditForm;
    delete m_companyEditForm;
    delete m_importToForm;
}

// Null until init has created the search, which is its last step.
TrelDNSServiceDiscovery *TrelPrintSetting::dnsDiscovery() const
{
    return m_printerSearch ? m_printerSearch->discovery() : nullptr;
}

void TrelPrintSetting::setDiscoveryFactory(DiscoveryFactory factory)
{
    s_discoveryFactory = factory;
}

// An override wins over the real screen. Without any screen the result is 1366 by 768, which init
// takes as the small layout because 1366 is below 1367.
QSize TrelPrintSetting::primaryScreenSize() const
{
    if (m_screenOverride.isValid())
        return m_screenOverride;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    return QSize(1366, 768);
}

void TrelPrintSetting::retranslateText()
{
    Texts &t = *m_texts;
    t.del = tr("Delete");
    t.edit = tr("Edit");
    t.refresh = tr("Refresh");
    t.exportText = tr("Export");
    t.copyTo = tr("Copy To");
    t.exportSelected = tr("Export Selected Indication");
    t.exportAll = tr("Export All Indications");
    t.save = tr("Save");
    t.warning = tr("Warning");
    t.choose = tr("Choose");
    t.cancel = tr("Cancel");
    t.cannotDeleteManufacturer
        = tr("The Manufacturer cannot be deleted. At least one Manufacturer is required.");
    t.cannotDeleteProfile = tr("The profile cannot be deleted. At least one profile is required.");
    t.defaultManufacturer = tr("Unable to delete default manufacturer");
    t.ok = tr("OK");
    t.open = tr("Open");
    t.confirm = tr("Confirm");
    t.noPrinters = tr("No Printers Were Found.");
    t.mergeQuestion
        = tr("The manufacturer %m already exists. Would you like to merge these profiles?");
    t.merge = tr("Merge");
    t.replaceQuestion = tr("The profile %n already exists. Do you want to replace it?");
    t.replace = tr("Replace");
    t.inconsistentIndication = tr("The imported profile's indication is inconsistent with the "
                                  "selected.\nDo you want to continue?");
    t.yes = tr("Yes");
    t.no = tr("No");
    t.deleteProfile = tr("Are you sure to delete this profile?");
    t.deleteManufacturer = tr("Are you sure to delete this Material Manufacturer?");
    t.deletePrinter = tr("Are you sure to delete this Target Device?");
    t.copy = tr("Copy");
    t.skipped = tr("Profiles of the file left out, since they have no name or an unusable "
                   "value: %1");
    t.notImported = tr("The file could not be imported.");
    t.entriesHeader = tr("Some printers of the printer file %1 cannot be offered. The other "
                         "printers are ready to use.");
    t.unknownTypePrinter = tr("The printer \"%1\" (serial number %2) is a %3, a printer type "
                              "this version does not know. It stays in the file but is not "
                              "listed.");
    t.noProfilesPrinter = tr("The printer \"%1\" (serial number %2) of the type %3 has no "
                             "profiles. Add a profile or import a manufacturer for it.");
    t.brokenEntry = tr("The printer entry at line %1 is incomplete (it lacks its printer type or "
                       "serial number) and is not listed.");
    t.printerNotAdded = tr("The printer %1 is a %2, a printer type this version has no profiles "
                           "for. It was not added.");
}

// The order of steps matters: saved names are read, the dialogs are made, then the lists are
// filled from printer type down to profile, each reading what the one before settled. The search
// is created last, so during the first fill isCanConnectSaveIP starts no test and printers show as
// not connected.
void TrelPrintSetting::init()
{
    const QSize screen = primaryScreenSize();
    // Type 1 is the layout for screens up to 1366 pixels wide, type 2 for wider ones: 1366 gives
    // 1, 1920 gives 2.
    setScreenSize(screen.width() < 1367 ? 1 : 2);

    QSettings settings;
    // Returns an empty text for a key that is missing or not readable as text, which the code
    // below treats as nothing chosen.
    auto saved = [&settings](const char *key) {
        const QString path = kGroup + QLatin1Char('/') + QLatin1String(key);
        if (!settings.contains(path))
            return QString();
        const QVariant value = settings.value(path);
        return value.canConvert<QString>() ? value.toString() : QString();
    };
    m_PrinterType = saved("PrinterType");
    m_ProfileName = saved("ProfileName");
    m_PrinterSN = saved("PrinterSN");
    const QString savedIndication = saved("ModelType");
    m_Manufacturer = saved("Manufacturer");
    // Holds the wanted indication until updateModelTypeInit finds it among the printer's
    // indications; only then does m_ModelTypeName get a value.
    m_registryModelType = savedIndication;
    if (savedIndication.isEmpty())
        m_WorkFlowType = 100;

    ui->pushButton_Manufacturer->hide();
    ui->pushButton_profile_edit->hide();
    ui->pushButton_editmachine->hide();
    // Made before the lists are filled, because updatePrinterListUIAndFile hands the printer type
    // on to this dialog.
    m_printerNet = new TrelPrinterNet();
    m_printerNet->hide();
    m_profileEditForm = new TrelProfileEditForm();
    m_profileEditForm->hide();
    connect(m_profileEditForm, &TrelProfileEditForm::sig_SaveProfile, this,
            [this](Profile profile) { emit sig_proFileChange(profile); });
    // Two slots follow the same signal, and Qt calls them in the order of connection:
    // updateProfiles re-reads the records and repeats the current selection, then
    // updateProfilesInit rebuilds the tiles and selects the edited profile.
    connect(m_profileEditForm, &TrelProfileEditForm::editProfileFinished, this,
            &TrelPrintSetting::updateProfiles);
    connect(m_profileEditForm, &TrelProfileEditForm::editProfileFinished, this,
            &TrelPrintSetting::updateProfilesInit);
    m_companyEditForm = new TrelCompanyEditForm();
    m_companyEditForm->hide();
    m_importToForm = new TrelImportToForm();
    m_importToForm->hide();
    m_importToForm->retranslateUi();
    connect(m_companyEditForm, &TrelCompanyEditForm::editProfileFinishedNew, this,
            &TrelPrintSetting::updateProfiles);

    emit sig_printModelType(m_registryModelType);

    // Settles m_PrinterType on a type that is really listed; the calls after it look up printers
    // and indications under that type.
    updatePrinterTypeInit();
    reviewPrinterEntries();
    updatePrinterListUIAndFile(true);
    updateModelTypeInit();
    updateCompanys(m_Manufacturer);
    updateProfilesInit(m_ProfileName);

    connect(m_printerNet, &TrelPrinterNet::editMachineFinished, this,
            &TrelPrintSetting::updatePrinterList);
    connect(m_printerNet, &TrelPrinterNet::addPrinterWithPrinterInfo, this,
            &TrelPrintSetting::addPrinterWithPrinterInfo);
    connect(ui->listWidget_printer_type, &QListWidget::itemClicked, this,
            &TrelPrintSetting::onItemClickedPrinterTypeSlot);
    connect(ui->listWidget_printer_type, &QWidget::customContextMenuRequested, this,
            &TrelPrintSetting::onPrinterTypeRightClicked);
    connect(ui->listWidget_printer, &QListWidget::itemClicked, this,
            &TrelPrintSetting::onItemClickedPrinterSlot);
    connect(ui->listWidget_printer, &QListWidget::itemDoubleClicked, this,
            &TrelPrintSetting::onItemDoubleClickedPrinterSlot);
    connect(ui->listWidget_printer, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { runMenu(createPrinterMenu(pos)); });
    connect(ui->listWidget_model_type, &QListWidget::itemClicked, this,
            &TrelPrintSetting::onItemClickedModelTypeSlot);
    connect(ui->listWidget_model_type, &QWidget::customContextMenuRequested, this,
            &TrelPrintSetting::onModelTypeRightClicked);
    connect(ui->listWidget_Manufacturer, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { runMenu(createManufacturerMenu(pos)); });
    connect(ui->listWidget_Manufacturer->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            &TrelPrintSetting::editFinishManufacturerSlot);
    connect(ui->listWidget_Manufacturer, &QListWidget::itemClicked, this,
            &TrelPrintSetting::onItemClickedManufacturerSlot);
    connect(ui->listWidget_profile, &QListWidget::itemClicked, this,
            &TrelPrintSetting::onItemClickedProfileSlot);
    connect(ui->listWidget_profile, &QListWidget::itemDoubleClicked, this,
            &TrelPrintSetting::onItemDoubleClickedProfileSlot);
    connect(ui->listWidget_profile, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { runMenu(createProfileMenu(pos)); });
    m_doubleClickedManufacturer = nullptr;
    ui->listWidget_Manufacturer->setSortingEnabled(false);
    ui->listWidget_Manufacturer->setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::ClickFocus);
    setWindowModality(Qt::ApplicationModal);

    // The application's type follows the page's, also when nothing was saved
    // or the saved type is no longer built in.
    if (!m_PrinterType.isEmpty())
        TrelPrinterTypeMgr::getInstance()->updatePrinterType(m_PrinterType);

    // Filling the indications has put the first one into m_registryModelType. When nothing had
    // been saved it is emptied again, so the next updateModelTypeInit starts from row 0 and not
    // from a remembered name.
    if (savedIndication.isEmpty())
        m_registryModelType.clear();

    m_printerSearch = std::make_unique<TrelPrinterSearch>(
        s_discoveryFactory ? s_discoveryFactory() : new TrelDNSServiceDiscovery());
    // Port and timeout are read when a search starts, not when the connection is made, so later
    // changes to these members take effect.
    connect(this, &TrelPrintSetting::startSearchDNS, this,
            [this] { m_printerSearch->search(m_FtpPort, m_ProbeTimeoutMs); });
    connect(m_printerSearch.get(), &TrelPrinterSearch::searchFinished, this,
            &TrelPrintSetting::finishedSearch);
    connect(m_printerSearch.get(), &TrelPrinterSearch::reachabilityChecked, this,
            &TrelPrintSetting::onReachabilityChecked);
}

QWidget *TrelPrintSetting::messageParent() const
{
    return parentWidget();
}

// ---------------------------------------------------------------------------
// Selection, settings and announcements.

void TrelPrintSetting::savePrinterRegistry()
{
    QSettings settings;
    // Together with the group, these keys form the paths init builds by hand, for example
    // "PrinterSetting/PrinterType". A key renamed here and not there would lose the saved choice
    // at the next start.
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("PrinterType"), m_PrinterType);
    settings.setValue(QStringLiteral("ProfileName"), m_ProfileName);
    settings.setValue(QStringLiteral("PrinterSN"), m_PrinterSN);
    settings.setValue(QStringLiteral("ModelType"), m_ModelTypeName);
    settings.setValue(QStringLiteral("Manufacturer"), m_Manufacturer);
    settings.endGroup();
}

// Writes no settings in spite of its name: it remembers the indication for the next rebuild and
// announces it. savePrinterRegistry does the storing.
void TrelPrintSetting::makeRegistry(QString name)
{
    m_registryModelType = name;
    emit sig_printModelType(name);
}

// Asking has a side effect: with no current indication, m_WorkFlowType is reset to 100, so that a
// value left from an earlier indication is not handed out.
int TrelPrintSetting::getModelType()
{
    if (m_ModelTypeName.isEmpty()) {
        m_WorkFlowType = 100;
        return 100;
    }
    return m_WorkFlowType;
}

void TrelPrintSetting::setLanguage(QString Language)
{
    m_Language = Language;
}

QList<Profile> TrelPrintSetting::getAllProfiles()
{
    return mCurrentProfiles;
}

QList<Company> TrelPrintSetting::getAllCompanys()
{
    return mCurrentCompanys;
}

void TrelPrintSetting::upDatePrinterSettingInfo()
{
    emit sig_upDatePrinterSettingInfo();
}

void TrelPrintSetting::updateExportRazoParamData()
{
    emit updatePrinterProperty(m_currentPrinterProperty);
    emit updateProfile(mCurrentProfile);
    emit updateModelTypeName(m_ModelTypeName);
    emit updateManufacturer(m_Manufacturer);
}

// Repeats the current selection to the listeners and changes nothing. Signals sent while the
// public constructor runs cannot reach an owner, who has no object to connect to yet; calling this
// after connecting brings the owner up to date.
void TrelPrintSetting::setDefultPrinters()
{
    emit sig_currentPrinterList(m_currentPrinterList);
    emit sig_pinterChange(m_SelectedPrinterProperty);
    emit sig_upDatePrinterSettingInfo();
    emit sig_proFileChange(mCurrentProfile);
}

void TrelPrintSetting::syncPrinterInfo(QString printerType, QString sn, QString ModelType,
                                       QString Manufacturer, Profile profile)
{
    Q_UNUSED(sn) // the profile goes under the page's current printer
    m_PrinterType = printerType;
    m_registryModelType = ModelType;
    updatePrinterTypeInit();
    updatePrinterListUIAndFile(true);
    // Must follow the printer rebuild, which has just settled m_PrinterSN for the new type, and
    // come before the manufacturer and profile lists are read, or the project's profile would be
    // missing from them. A failed write is only logged; the page then shows what the store holds.
    if (const TrelOutcome stored = m_propertyManager->updateProfileUserProperty_v2(
            printerType, m_PrinterSN, profile, Manufacturer, ModelType);
        !stored)
        qCDebug(lcTrelSettings).noquote() << "profile not stored:" << stored.message;
    updateModelTypeInit();
    updateCompanys(Manufacturer);
    updateProfilesInit(profile.name);
    // The application's type follows the project's as the page settled it.
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(m_PrinterType);
}

// Tiles get their content when they are made, so the printer, manufacturer and profile lists are
// rebuilt here under their current names. The dialogs are separate windows outside the page's
// widget tree and have to be told one by one.
void TrelPrintSetting::retranslateUi()
{
    retranslateText();
    ui->retranslateUi(this);
    // The language is an input of the page geometry, so sizes are worked out again. A size type of
    // 0 means none has been set and is replaced by 1.
    setScreenSize(m_ScreenSizeType == 0 ? 1 : m_ScreenSizeType);
    updatePrinterListUIAndFile(true);
    updateCompanys(m_Manufacturer);
    updateProfilesInit(m_ProfileName);
    if (m_profileEditForm)
        m_profileEditForm->retranslateUi();
    if (m_companyEditForm)
        m_companyEditForm->retranslateUi();
    if (m_printerNet)
        m_printerNet->retranslateText();
    if (m_importToForm)
        m_importToForm->retranslateUi();
}

// ---------------------------------------------------------------------------
// Sizes.

void TrelPrintSetting::setScreenSize(int type)
{
    m_ScreenSizeType = type;
    const QSize screen = primaryScreenSize();
    const TrelSettingsPageGeometry g
        = settingsPageGeometry(type, screen.width(), screen.height(), m_Language);
    ui->pushButton_Search_Printer->setGeometry(g.search);
    ui->pushButton_Import_Manufacturer->setGeometry(g.import);
    ui->pushButton_Import_Profile->setGeometry(g.import);
    // The import buttons get a new style only where the geometry asks for it; in the other layouts
    // the style they have is left alone.
    if (g.importRestyled) {
        const QString style = settingsImportStyle(g);
        ui->pushButton_Import_Manufacturer->setStyleSheet(style);
        ui->pushButton_Import_Profile->setStyleSheet(style);
    }
    resize(g.page);
    // One width governs the whole page: the blocks and bars take it as it is, the scroll area and
    // its contents are narrower by 10 and 20, and the manufacturer and profile lists are wider by
    // 10. For a width of 400 that makes 390, 380 and 410.
    const int d = g.width;
    ui->scrollAreaPrintSetting->setMinimumWidth(d - 10);
    ui->scrollAreaWidgetContents_3->setFixedWidth(d - 20);
    QWidget *const blocks[] = {ui->widget_printer_type, ui->widget_printers, ui->widget_model_type,
                               ui->widget_manufacturer, ui->widget_profile};
    for (QWidget *block : blocks)
        block->setMinimumWidth(d);
    ui->listWidget_printer_type->setFixedWidth(d);
    ui->listWidget_printer->setFixedWidth(d);
    ui->listWidget_model_type->setFixedWidth(d);
    ui->listWidget_Manufacturer->setFixedWidth(d + 10);
    ui->listWidget_profile->setFixedWidth(d + 10);
    QWidget *const bars[]
        = {ui->printer_type_line, ui->pushButton, ui->label, ui->pushButton_2, ui->pushButton_3};
    for (QWidget *bar : bars)
        bar->setFixedWidth(d);
    // Heights depend on the size type as well as on the number of records, so each block is
    // measured again after a change of type.
    updateWidgetHeight(QStringLiteral("printer"), type);
    updateWidgetHeight(QStringLiteral("manufacturer"), type);
    updateWidgetHeight(QStringLiteral("profile"), type);
    updateWidgetHeight(QStringLiteral("modelType"), type);
}

// The height of the scrolled contents is set on each call, whichever block is named, because it is
// worked out from the counts of manufacturers, profiles and printers together. The name then picks
// the one block to resize. Call this after the record lists change, since it reads their current
// sizes.
void TrelPrintSetting::updateWidgetHeight(QString name, int type)
{
    const TrelSettingsListHeights h
        = settingsListHeights(type, primaryScreenSize().width(), int(mCurrentCompanys.size()),
                              int(mCurrentProfiles.size()), int(m_currentPrinterList.size()));
    ui->scrollAreaWidgetContents_3->setFixedHeight(h.contents);
    if (name == QLatin1String("printer")) {
        ui->widget_printers->setMinimumHeight(h.printerBlock);
        ui->listWidget_printer->setFixedHeight(h.printerList);
    } else if (name == QLatin1String("manufacturer")) {
        ui->widget_manufacturer->setMinimumHeight(h.manufacturerBlock);
        ui->listWidget_Manufacturer->setFixedHeight(h.manufacturerList);
    } else if (name == QLatin1String("profile")) {
        ui->widget_profile->setMinimumHeight(h.profileBlock);
        ui->listWidget_profile->setFixedHeight(h.profileList);
    } else if (name == QLatin1String("modelType") && h.tallScreen) {
        // The indication block has fixed heights and gets them only on a tall screen; otherwise
        // the heights it already has remain.
        ui->widget_model_type->setMinimumHeight(160);
        ui->listWidget_model_type->setFixedHeight(120);
    }
}

void TrelPrintSetting::applyListLook(QListWidget *list, bool indication)
{
    // The two colour macros are joined to the text around them by the compiler, so they have to be
    // plain string literals; a QString or a variable would not compile here.
    QString style = QStringLiteral(
        "QListWidget{background-color:#1A1A1A;font-size:14px;padding:0px;border:none;}"
        "QToolTip{color:#ffffff;}"
        "QListWidget::item{background-color:" TREL_HEADER_COLOR
        ";border:1px solid #9399A8;padding:0px;"
        "margin-left:0px;margin-top:10px;margin-right:15px;}"
        "QListWidget::item:hover{border:2px solid #4D4D4D;color:#ffffff;}"
        "QListWidget::item:selected{border:2px solid " TREL_BRAND_COLOR ";color:#ffffff;}");
    if (indication)
        style += QStringLiteral("QListWidget::item{opacity:0.6;}");
    // Setting even the same sheet again re-polishes the list and every tile in it;
    // tiles added later take the sheet as they are polished.
    if (list->styleSheet() != style)
        list->setStyleSheet(style);
    list->setResizeMode(QListView::Adjust);
    list->setWrapping(true);
    list->setFlow(QListView::LeftToRight);
}

// ---------------------------------------------------------------------------
// Printer types and indications.

void TrelPrintSetting::updatePrinterTypeInit()
{
    QListWidget *list = ui->listWidget_printer_type;
    // list->clear() gets rid of the tiles these pointers refer to, so the pointers are dropped
    // first. The list is filled again in row order, which lets a row index find its tile.
    m_printerTypeWnds.clear();
    list->clear();
    // Styled once per rebuild: a style sheet set per tile re-polishes the whole list each time.
    applyListLook(list, false);
    // Merged once; every later call finds nothing to do.
    (void)m_propertyManager->ReadConfigurePrinters();
    const QList<TrelPrinterProperty> printers = m_propertyManager->getDefaultPrinterList();
    int row = 0;
    for (const TrelPrinterProperty &printer : printers) {
        const QString name = printer.printerType.type;
        auto *item = new QListWidgetItem(list);
        auto *tile = new PrinterTypeInfoWnd(list);
        list->setItemWidget(item, tile);
        tile->setImgPath(typeImage(name));
        tile->setName(name);
        m_printerTypeWnds.append(tile);
        item->setSizeHint(QSize(126, 120));
        item->setTextAlignment(Qt::AlignTop);
        item->setToolTip(name);
        tile->setWindowFlags(tile->windowFlags() | Qt::FramelessWindowHint);
        // Makes the remembered type current, or the first one when nothing is remembered. A
        // remembered type that is not in the list matches no row and is dealt with after the loop.
        if (m_PrinterType == name)
            list->setCurrentRow(row);
        else if (m_PrinterType.isEmpty())
            list->setCurrentRow(0);
        ++row;
    }
    list->setWindowFlags(list->windowFlags() | Qt::FramelessWindowHint);
    if (!m_printerTypeWnds.isEmpty()) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // If no row became current, row 0 does. m_PrinterType is then read back from the tile, so
        // as long as any type is listed it ends as one of them, whatever was saved before.
        int current = list->currentRow();
        if (current < 0 || current >= m_printerTypeWnds.size()) {
            current = 0;
            list->setCurrentRow(0);
        }
        m_PrinterType = m_printerTypeWnds.at(current)->m_name;
    }
}

void TrelPrintSetting::onItemClickedPrinterTypeSlot(QListWidgetItem *)
{
    if (m_printerTypeWnds.isEmpty())
        return;
    int row = ui->listWidget_printer_type->currentRow();
    if (row < 0 || row >= m_printerTypeWnds.size())
        row = 0;
    m_PrinterType = m_printerTypeWnds.at(row)->m_name;
    // The old serial belongs to another type, so false is passed and the first printer of the new
    // type becomes current. Manufacturers and profiles follow with empty hints and start at their
    // first rows.
    updatePrinterListUIAndFile(false);
    updateCompanys(QString());
    updateProfilesInit(QString());
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(m_PrinterType);
    makeRegistry(m_ModelTypeName);
    savePrinterRegistry();
    emit sig_pinterChange(m_SelectedPrinterProperty);
    emit sig_upDatePrinterSettingInfo();
    updateWidgetHeight(QStringLiteral("printer"), m_ScreenSizeType);
    updateWidgetHeight(QStringLiteral("manufacturer"), m_ScreenSizeType);
    updateWidgetHeight(QStringLiteral("profile"), m_ScreenSizeType);
}

void TrelPrintSetting::updateModelTypeInit()
{
    QListWidget *list = ui->listWidget_model_type;
    list->clear();
    applyListLook(list, true);
    // The indications are loaded before they are fetched, and they depend on type and serial, so
    // both must be settled when this method runs.
    m_propertyManager->readDefaultModelType(m_PrinterType, m_PrinterSN);
    const QList<ModelType> records
        = m_propertyManager->getPrinterPropertyFromModelType(m_PrinterType, m_PrinterSN).modelTypes;
    for (int row = 0; row < records.size(); ++row) {
        const ModelType &record = records.at(row);
        auto *item = new QListWidgetItem(list);
        auto *tile = new ModelTypeWnd(list);
        list->setItemWidget(item, tile);
        tile->setImgPath(QStringLiteral(":/image/") + record.path);
        tile->setName(record.name);
        tile->setTitle(record.title);
        item->setSizeHint(QSize(126, 120));
        item->setToolTip(record.name);
        // Row order equals record order, since each record adds exactly one item; that is what
        // allows a row to be used as an index into the records here and in the click slot.
        if (m_registryModelType == record.name)
            list->setCurrentRow(row);
    }
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    if (records.isEmpty()) {
        // The type has no indications: none is current, and the remembered one
        // stays for a type that has it.
        m_ModelTypeName.clear();
        m_ModelTypeIndex = 0;
    } else {
        int current = list->currentRow();
        // Takes row 0 if nothing is remembered or if this printer lacks the remembered indication.
        // The chosen name then replaces the remembered one, so a missing indication is not looked
        // for again later.
        if (m_registryModelType.isEmpty() || current < 0 || current >= records.size())
            current = 0;
        list->setCurrentRow(current);
        const ModelType &record = records.at(current);
        m_ModelTypeName = record.name;
        m_registryModelType = record.name;
        m_ModelTypeIndex = current;
        m_WorkFlowType = record.workFlowType;
        makeRegistry(m_ModelTypeName);
    }
    // Saves after both branches. In the empty case this stores an empty indication, although
    // m_registryModelType keeps the remembered name as long as the page lives.
    savePrinterRegistry();
    if (m_ModelTypeName.isEmpty())
        m_WorkFlowType = 100;
    emit sig_workFlowType(m_WorkFlowType);
    emit sig_upDatePrinterSettingInfo();
    // Listeners get 1 for the two crown and bridge indications named in isMiniTray and 0 for any
    // other, including none.
    emit sig_miniPlatForm(isMiniTray(m_ModelTypeName) ? 1 : 0);
}

void TrelPrintSetting::onItemClickedModelTypeSlot(QListWidgetItem *)
{
    m_propertyManager->readDefaultModelType(m_PrinterType, m_PrinterSN);
    const QList<ModelType> records
        = m_propertyManager->getPrinterPropertyFromModelType(m_PrinterType, m_PrinterSN).modelTypes;
    const int row = ui->listWidget_model_type->currentRow();
    // The records were read again above, so the row is checked against their present number. If it
    // does not fit, the former indication stays current and is merely announced again.
    if (row >= 0 && row < records.size()) {
        m_ModelTypeName = records.at(row).name;
        m_ModelTypeIndex = row;
        m_WorkFlowType = records.at(row).workFlowType;
    }
    makeRegistry(m_ModelTypeName);
    savePrinterRegistry();
    // Manufacturers are filtered by the indication, so they are rebuilt after m_ModelTypeName has
    // changed. The profiles come second, as they are looked up under the manufacturer chosen by
    // that rebuild.
    updateCompanys(QString());
    updateProfilesInit(QString());
    if (m_ModelTypeName.isEmpty())
        m_WorkFlowType = 100;
    emit sig_workFlowType(m_WorkFlowType);
    emit sig_upDatePrinterSettingInfo();
    updateWidgetHeight(QStringLiteral("manufacturer"), m_ScreenSizeType);
    updateWidgetHeight(QStringLiteral("profile"), m_ScreenSizeType);
    emit sig_miniPlatForm(isMiniTray(m_ModelTypeName) ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Right-clicks.

void TrelPrintSetting::runMenu(QMenu *menu)
{
    // Takes over the menu and deletes it. exec returns after the chosen action's slot has run, so
    // the deletion cannot interrupt that slot. The create methods return null where a place has no
    // menu.
    if (!menu)
        return;
    if (!menu->actions().isEmpty())
        menu->exec(QCursor::pos());
    delete menu;
}

void TrelPrintSetting::onPrinterTypeRightClicked(const QPoint &pos)
{
    if (QListWidgetItem *item = ui->listWidget_printer_type->itemAt(pos))
        onItemClickedPrinterTypeSlot(item);
}

void TrelPrintSetting::onModelTypeRightClicked(const QPoint &pos)
{
    if (QListWidgetItem *item = ui->listWidget_model_type->itemAt(pos))
        onItemClickedModelTypeSlot(item);
}

QMenu *TrelPrintSetting::createPrinterMenu(const QPoint &pos)
{
    QListWidgetItem *item = ui->listWidget_printer->itemAt(pos);
    if (!item)
        return nullptr;
    // onItemClickedPrinterSlot ignores its argument and reads the list's current row, so the row
    // has to be set first. The menu's actions then work on the printer under the pointer.
    ui->listWidget_printer->setCurrentItem(item);
    onItemClickedPrinterSlot(item);
    // The last row is the add tile: with three printers the list has four items and row 3 is that
    // tile. The row is tested as well as the alias, because clicking the add tile leaves
    // m_PrinterAlias at the printer chosen before.
    if (m_PrinterIndex == ui->listWidget_printer->count() - 1 || m_PrinterAlias == kVirtualPrinter)
        return nullptr;
    auto *menu = new QMenu(this);
    connect(menu->addAction(m_texts->del), &QAction::triggered, this,
            &TrelPrintSetting::onItemClickedPrinterDelSlot);
    menu->addSeparator();
    connect(menu->addAction(m_texts->edit), &QAction::triggered, this,
            &TrelPrintSetting::onItemClickedPrinterEditSlot);
    menu->addSeparator();
    connect(menu->addAction(m_texts->refresh), &QAction::triggered, this,
            &TrelPrintSetting::onItemClickedPrinterRefreshSlot);
    return menu;
}

QMenu *TrelPrintSetting::createManufacturerMenu(const QPoint &pos)
{
    QListWidgetItem *item = ui->listWidget_Manufacturer->itemAt(pos);
    if (!item)
        return nullptr;
    ui->listWidget_Manufacturer->setCurrentItem(item);
    onItemClickedManufacturerSlot(item);
    // A right-click on the add tile has moved the current row there. Rebuilding by name puts it
    // back on the chosen manufacturer; the item pointer from above must not be used after that, as
    // the rebuild deletes the items.
    if (m_ManufacturerIndex == ui->listWidget_Manufacturer->count() - 1) {
        updateCompanys(m_Manufacturer);
        return nullptr;
    }
    auto *menu = new QMenu(this);
    connect(menu->addAction(m_texts->del), &QAction::triggered, this,
            &TrelPrintSetting::onItemClickedManufacturerDelSlot);
    menu->addSeparator();
    connect(menu->addAction(m_texts->exportSelected), &QAction::triggered, this,
            &TrelPrintSetting::onItemClickedManufacturerExportSlot);
    menu->addSeparator();
    connect(menu->addAction(m_texts->exportAll), &QAction::triggered, this,
            &TrelPrintSetting::onItemClickedManufacturerExportAllSlot);
    return menu;
}

QMenu *TrelPrintSetting::createProfileMenu(const QPoint &pos)
{
    QListWidgetItem *item = ui->listWidget_profile->itemAt(pos);
    if (!item)
        return nullptr;
    // Same pattern as for the printers: make the tile current, run the click slot so that
    // mCurrentProfile and m_ProfileIndex match it, then offer actions that read those members.
    ui->listWidget_profile->setCurrentItem(item);
    onItemClickedProfileSlot(item);
    if (m_ProfileIndex == ui->listWidget_profile->count() - 1)
        return nullptr;
    auto *menu = new QMenu(this);
    connect(menu->addAction(m_texts->copy), &QAction::triggered, this,
            &TrelPrintSetting::onItemClickedProfileCopySlot);
    menu->addSeparator();
    connect(menu->addAction(m_texts->del), &QAction::triggered, this,
            &TrelPrintSetting::onItemClickedProfileDelSlot);
    menu->addSeparator();
    QAction *edit = menu->addAction(m_texts->edit);
    connect(edit, &QAction::triggered, this, &TrelPrintSetting::onItemClickedProfileEditSlot);
    menu->addSeparator();
    connect(menu->addAction(m_texts->exportText), &QAction::triggered, this,
            &TrelPrintSetting::onItemClickedProfileExportSlot);
    menu->addSeparator();
    connect(menu->addAction(m_texts->copyTo), &QAction::triggered, this,
            &TrelPrintSetting::onItemClickedProfileImportToSlot);
    return menu;
}

// ---------------------------------------------------------------------------
// Printers.

void TrelPrintSetting::updatePrinterListUIAndFile(bool restoreSelection)
{
    // With restoreSelection the printer whose serial is m_PrinterSN stays current if it is still
    // listed; without it, the first one becomes current. In both cases serial, address, alias and
    // m_SelectedPrinterProperty are afterwards copied from the current row and announced, so
    // callers must set m_PrinterSN before the call if they want a certain printer.
    QListWidget *list = ui->listWidget_printer;
    list->clear();
    applyListLook(list, false);
    m_currentPrinterList.clear();
    m_propertyManager->ReadUserPrinters();
    if (m_propertyManager->containsPrinterTypeInUserMemory(m_PrinterType)) {
        const QList<TrelPrinterProperty> printers
            = m_propertyManager->getPrinterListPropertyFromUserMemory(m_PrinterType);
        for (const TrelPrinterProperty &printer : printers) {
            // A record without a serial gets no tile, so it stays out of the list
            // that the tile rows index.
            if (printer.sn.isEmpty())
                continue;
            // The placeholder is listed only while it is the sole record. Once a second one is
            // stored it drops out: from the placeholder and printer A, only A gets a tile.
            if (printers.size() >= 2 && printer.alias == kVirtualPrinter)
                continue;
            m_currentPrinterList.append(printer);
        }
    }
    // One tile is made per record, in the same order. onItemClickedPrinterSlot and
    // onReachabilityChecked use the row as an index into m_currentPrinterList and depend on this.
    for (int i = 0; i < m_currentPrinterList.size(); ++i) {
        const TrelPrinterProperty &printer = m_currentPrinterList.at(i);
        auto *item = new QListWidgetItem(list);
        auto *tile = new PrinterInfoWnd(list);
        list->setItemWidget(item, tile);
        tile->setAlias(printer.alias);
        tile->setSN(printer.sn);
        tile->setIp(printer.ip);
        item->setSizeHint(QSize(336, 126));
        // Shows the state known so far and starts a new test. The answer arrives later in
        // onReachabilityChecked, which corrects the tile.
        if (printer.alias != kVirtualPrinter)
            tile->setIsConnectState(isCanConnectSaveIP(printer.ip));
        if (restoreSelection && printer.sn == m_PrinterSN)
            list->setCurrentRow(i);
    }
    updateWidgetHeight(QStringLiteral("printer"), m_ScreenSizeType);

    // Appended after the printers, so it is always the last row; the click slot and the menu
    // recognise it by that position.
    auto *addItem = new QListWidgetItem(list);
    auto *addTile = new PrinterAddButton(list);
    list->setItemWidget(addItem, addTile);
    addItem->setSizeHint(QSize(336, 126));
    connect(addTile, &PrinterAddButton::editPrinterFinished, this,
            &TrelPrintSetting::on_pushButton_editmachine_clicked);
    applyListLook(list, false);
    list->setContextMenuPolicy(Qt::CustomContextMenu);

    if (m_PrinterSN.isEmpty() || !restoreSelection) {
        list->setCurrentRow(0);
        if (!m_currentPrinterList.isEmpty())
            m_SelectedPrinterProperty = m_currentPrinterList.first();
    }
    // Reached without a current row when m_PrinterSN names a printer that is no longer listed. Row
    // 0 is taken, which is the add tile if there are no printers.
    int row = list->currentRow();
    if (row < 0) {
        list->setCurrentRow(0);
        row = 0;
    }
    m_PrinterIndex = row;
    if (!m_currentPrinterList.isEmpty()) {
        // The add tile's row has no record behind it, so the index is limited to the last printer.
        // With no printers at all this block is skipped, and there is nothing to copy from.
        const TrelPrinterProperty &printer
            = m_currentPrinterList.at(std::min<int>(row, int(m_currentPrinterList.size()) - 1));
        m_PrinterSN = printer.sn;
        m_PrinterIP = printer.ip;
        m_PrinterAlias = printer.alias;
        m_SelectedPrinterProperty = printer;
    }
    if (m_printerNet)
        m_printerNet->setPrinterType(m_PrinterType);
    setDefultPrinters();
}

// Called when the printer dialog has finished: the file is read again and the first printer
// becomes current, whichever was chosen before.
void TrelPrintSetting::updatePrinterList()
{
    updatePrinterListUIAndFile(false);
}

void TrelPrintSetting::onItemClickedPrinterSlot(QListWidgetItem *)
{
    m_PrinterIndex = ui->listWidget_printer->currentRow();
    // A click on the add tile changes only m_PrinterIndex, which createPrinterMenu checks; the
    // chosen printer stays as it was.
    if (m_PrinterIndex >= 0 && m_PrinterIndex < ui->listWidget_printer->count() - 1
        && m_PrinterIndex < m_currentPrinterList.size()) {
        const TrelPrinterProperty &printer = m_currentPrinterList.at(m_PrinterIndex);
        m_PrinterSN = printer.sn;
        m_PrinterIP = printer.ip;
        m_PrinterAlias = printer.alias;
        m_SelectedPrinterProperty = printer;
        emit sig_pinterChange(m_SelectedPrinterProperty);
        // The names of the current manufacturer and profile serve as hints, so both stay chosen if
        // the new printer has them too. A name it lacks leads to the first row.
        updateCompanys(m_Manufacturer);
        updateProfilesInit(m_ProfileName);
    }
    updateWidgetHeight(QStringLiteral("manufacturer"), m_ScreenSizeType);
    updateWidgetHeight(QStringLiteral("profile"), m_ScreenSizeType);
}

void TrelPrintSetting::onItemDoubleClickedPrinterSlot(QListWidgetItem *)
{
    if (!m_PrinterAlias.isEmpty() && m_PrinterAlias != kVirtualPrinter)
        onItemClickedPrinterEditSlot();
}

void TrelPrintSetting::onItemClickedPrinterEditSlot()
{
    TrelDialogPlacement::showOver(m_printerNet, window());
    m_printerNet->setPrinterType(m_PrinterType);
    m_printerNet->SetUIStatus(m_PrinterAlias);
    m_printerNet->setAlias(m_PrinterAlias);
    m_printerNet->setIP(m_PrinterIP);
    m_printerNet->setSN(m_PrinterSN);
    // Set before the test starts: onReachabilityChecked passes an answer to the dialog only if it
    // is about this address. The dialog first shows the last known state and is corrected when the
    // answer comes.
    m_dialogStatusAddress = m_PrinterIP;
    m_printerNet->setPrinterConnectionStatus(isCanConnectSaveIP(m_PrinterIP) ? QStringLiteral("Y")
                                                                             : QStringLiteral("N"));
}

void TrelPrintSetting::on_pushButton_editmachine_clicked()
{
    m_printerNet->clearFileList();
    m_printerNet->setPrinterType(m_PrinterType);
    m_printerNet->SetUIStatus(QString());
    TrelDialogPlacement::showOver(m_printerNet, window());
}

void TrelPrintSetting::onItemClickedPrinterDelSlot()
{
    const int answer = TrelMessageBox::choise(messageParent(), QPoint(), m_texts->choose,
                                              m_texts->deletePrinter, m_texts->yes, m_texts->no);
    if (answer != TrelMessageYes)
        return;
    if (const TrelOutcome deleted
        = m_propertyManager->deleteDeviceFromUserProperty(m_PrinterType, m_PrinterSN);
        !deleted)
        qCDebug(lcTrelSettings).noquote() << "printer not deleted:" << deleted.message;
    // Rebuilds whether or not the deletion succeeded, so the list shows what the store holds. The
    // first printer becomes current, since the chosen one may be gone.
    updatePrinterListUIAndFile(false);
    updateProfilesInit(QString());
}

void TrelPrintSetting::reviewPrinterEntries()
{
    const TrelResult<QList<TrelPrinterEntryProblem>> review
        = m_propertyManager->reviewUserPrinterEntries();
    if (!review.ok()) {
        // An unreadable file is set aside and told of at start-up.
        qCDebug(lcTrelSettings).noquote() << "printer entries not reviewed:" << review.message;
        return;
    }
    if (review.value.isEmpty())
        return;
    QStringList lines{m_texts->entriesHeader.arg(
        QDir::toNativeSeparators(TrelPrinterFile::userPrinterFilePath()))};
    // Each problem adds one paragraph below the header, so a file with several unusable entries
    // leads to one message box and not to one per entry.
    for (const TrelPrinterEntryProblem &entry : review.value) {
        switch (entry.kind) {
        case TrelPrinterEntryProblem::UnknownType:
            lines.append(m_texts->unknownTypePrinter.arg(entry.alias, entry.sn, entry.type));
            break;
        case TrelPrinterEntryProblem::NoProfiles:
            lines.append(m_texts->noProfilesPrinter.arg(entry.alias, entry.sn, entry.type));
            break;
        case TrelPrinterEntryProblem::Broken:
            lines.append(m_texts->brokenEntry.arg(entry.line));
            break;
        }
    }
    // Told once the window stands, not from inside its construction.
    QTimer::singleShot(0, this, [this, text = lines.join(QStringLiteral("\n\n"))] { warn(text); });
}

void TrelPrintSetting::addPrinterWithPrinterInfo(QString printer_value, QString ftpServerAddress)
{
    const TrelPrinterIdentity identity
        = checkedPrinterIdentity(printer_value.trimmed(), TrelTwoPartAlias::WholeWord);
    // An announcement that cannot be split into a valid identity, or an address not in dotted
    // form, is dropped without a message and nothing is stored.
    if (!identity.isValid() || !isDottedIPv4(ftpServerAddress))
        return;
    const QString type = TrelPrinterTypeName::getRealNameByNetName(identity.netName);
    // Starts from what the store has under this serial, so that data of a known printer can be
    // carried over, and then sets the announced alias, serial and address on it.
    TrelPrinterProperty record
        = m_propertyManager->getPrinterPropertyFromUserMemory(type, identity.serial);
    record.alias = identity.alias;
    record.sn = identity.serial;
    record.ip = ftpServerAddress;
    record.printerType.type = type;
    // The type name is set just before, since copyModelValues keeps it. The other model values
    // come from the first user printer of this type.
    copyModelValues(record, m_propertyManager->getFirstPrinterPropertyFromUserMemory(type));
    if (const auto added = m_propertyManager->addPrinter2UserProperty(record); !added) {
        qCDebug(lcTrelSettings).noquote() << "printer not stored:" << added.message;
        // A message appears only where the cause is a type without built-in profiles; other
        // failures to store go to the log.
        if (!m_propertyManager->containsPrinterTypeInDefaultMemory(type))
            warn(m_texts->printerNotAdded.arg(identity.alias, type));
        return;
    }
    // The printer just added or updated is the current one after the rebuild, and
    // its manufacturers and profiles are the ones offered.
    if (type != m_PrinterType)
        return updatePrinterListUIAndFile(true);
    // The rebuild looks for m_PrinterSN, so the new serial has to be in place first. A printer of
    // another type takes the return above and leaves the current choice alone.
    m_PrinterSN = identity.serial;
    updatePrinterListUIAndFile(true);
    updateCompanys(m_Manufacturer);
    updateProfilesInit(m_ProfileName);
}

void TrelPrintSetting::on_pushButton_Search_Printer_clicked()
{
    // An empty m_RefreshSN marks a search for new printers, a filled one a refresh of a single
    // printer. Both use the same search, and finishedSearch branches on this member, so it has to
    // be set before the signal is sent.
    m_RefreshSN.clear();
    emit startSearchDNS();
}

void TrelPrintSetting::onSearchPrinters()
{
    on_pushButton_Search_Printer_clicked();
}

void TrelPrintSetting::onItemClickedPrinterRefreshSlot()
{
    // Makes finishedSearch hand the results to finishedRefresh, which adds no printers and only
    // follows a changed address.
    m_RefreshSN = m_PrinterSN;
    emit startSearchDNS();
}

QString TrelPrintSetting::getFtpHostName(QString address)
{
    return probePrinterIdentity(address, m_FtpPort, m_ProbeTimeoutMs);
}

// Does not wait for the network: it starts a test and returns the last answer for this address.
// The first question about an address therefore gives false even if the printer can be reached,
// and onReachabilityChecked brings the true state later. An address not in dotted form is refused
// without a test.
bool TrelPrintSetting::isCanConnectSaveIP(QString address)
{
    if (!isDottedIPv4(address))
        return false;
    if (m_printerSearch)
        m_printerSearch->checkReachable({address}, m_FtpPort, m_ReachTimeoutMs);
    return m_reachable.value(address, false);
}

void TrelPrintSetting::onReachabilityChecked(const QString &address, bool reachable)
{
    // Kept by address and not by printer, so the answer survives a rebuild of the list and serves
    // as the starting state of the new tiles.
    m_reachable.insert(address, reachable);
    QListWidget *list = ui->listWidget_printer;
    // Row i stands for record i. Both sizes limit the loop, as an answer can arrive while the
    // widget list and the record list differ in length.
    for (int i = 0; i < m_currentPrinterList.size() && i < list->count(); ++i) {
        const TrelPrinterProperty &printer = m_currentPrinterList.at(i);
        if (printer.ip != address || printer.alias == kVirtualPrinter)
            continue;
        // The add tile has a widget of another class, for which the cast gives null, so it is left
        // alone.
        if (auto *tile = qobject_cast<PrinterInfoWnd *>(list->itemWidget(list->item(i))))
            tile->setIsConnectState(reachable);
    }
    // Answers come in the order of the tests: the last one for the address holds.
    if (m_printerNet && address == m_dialogStatusAddress) {
        m_printerNet->setPrinterConnectionStatus(reachable ? QStringLiteral("Y")
                                                           : QStringLiteral("N"));
    }
}

namespace {

// The user's printers of a type that are not built in: the ones a search may add to or move.
QList<TrelPrinterProperty> userPrintersOfType(TrelPrinterPropertyManager *manager,
                                              const QString &type)
{
    manager->ReadUserPrinters();
    QList<TrelPrinterProperty> printers;
    for (const TrelPrinterProperty &printer : manager->getPrinterListPropertyFromUserMemory(type)) {
        if (!manager->containsPrinterInDefaultMemory(type, printer.sn))
            printers.append(printer);
    }
    return printers;
}

TrelPrinterProperty foundPrinterRecord(TrelPrinterPropertyManager *manager,
                                       const TrelFoundPrinter &found)
{
    TrelPrinterProperty record;
    // The type goes in first: it selects the built-in printer whose values are copied, and
    // copyModelValues preserves it. Identity and address come from the search, and the record
    // carries no manufacturers or profiles.
    record.printerType.type = found.identity.typeName;
    copyModelValues(record,
                    manager->getFirstPrinterPropertyFromDefaultMemory(record.printerType.type));
    record.alias = found.identity.alias;
    record.sn = found.identity.serial;
    record.ip = found.address;
    return record;
}

} // namespace

void TrelPrintSetting::finishedSearch(const QList<TrelFoundPrinter> &found)
{
    // Results of a refresh must not add printers, so they take their own path before anything is
    // stored.
    if (!m_RefreshSN.isEmpty()) {
        finishedRefresh(found);
        return;
    }
    const QList<TrelPrinterProperty> candidates
        = userPrintersOfType(m_propertyManager, m_PrinterType);
    m_currentPrinterList = candidates;

    bool warned = false;
    for (const TrelFoundPrinter &printer : found) {
        // An entry without a host name stands for an empty result and leads to the message at
        // once. The flag prevents the same message from appearing a second time after the loop.
        if (printer.hostName.isEmpty()) {
            TrelMessageBox::warning(messageParent(), QPoint(), m_texts->warning,
                                    m_texts->noPrinters, m_texts->ok);
            warned = true;
            continue;
        }
        // Without an address nothing was probed, and nothing may overwrite the
        // address a printer has stored.
        if (!printer.isPrinter())
            continue;
        const TrelPrinterProperty record = foundPrinterRecord(m_propertyManager, printer);
        // Serial and address must both match for a printer to count as known. The same serial at a
        // new address is passed on to the store, which thereby learns the address.
        const bool known = std::any_of(candidates.cbegin(), candidates.cend(),
                                       [&record](const TrelPrinterProperty &c) {
                                           return c.sn == record.sn && c.ip == record.ip;
                                       });
        if (known)
            continue;
        if (const auto added = m_propertyManager->addPrinter2UserProperty(record); !added)
            qWarning().noquote() << "printer not stored:" << added.message;
    }
    // A search that found no printer says so, rather than ending without a word.
    const bool anyPrinter = std::any_of(found.cbegin(), found.cend(),
                                        [](const TrelFoundPrinter &p) { return p.isPrinter(); });
    // Covers a search whose entries had host names but no usable printer, and one with no entries
    // at all, where the loop does nothing.
    if (!anyPrinter && !warned)
        TrelMessageBox::warning(messageParent(), QPoint(), m_texts->warning, m_texts->noPrinters,
                                m_texts->ok);
    m_printerNet->clearFileList();
    m_printerNet->setPrinterType(m_PrinterType);
    // Rebuilds from the store, which replaces the candidates put into m_currentPrinterList above
    // by the records after the search. The printer chosen before stays current if it is still
    // there.
    updatePrinterListUIAndFile(true);
}

void TrelPrintSetting::finishedRefresh(const QList<TrelFoundPrinter> &found)
{
    const QList<TrelPrinterProperty> candidates
        = userPrintersOfType(m_propertyManager, m_PrinterType);
    m_currentPrinterList = candidates;

    for (const TrelFoundPrinter &printer : found) {
        // Only the answer that carries the current printer's serial is of interest; other printers
        // found on the way are ignored and not stored.
        if (!printer.isPrinter() || printer.identity.serial != m_PrinterSN)
            continue;
        if (printer.address == m_PrinterIP)
            return; // the printer has not moved
        // Built-in printers are left out of the candidates, so an empty list means that the user
        // has no printer of this type to move.
        if (candidates.isEmpty())
            continue;
        if (const TrelOutcome moved = m_propertyManager->updatePrinterUserProperty(
                foundPrinterRecord(m_propertyManager, printer), m_PrinterSN);
            !moved)
            qCDebug(lcTrelSettings).noquote() << "printer address not stored:" << moved.message;
    }
    // Also reached when the printer did not answer: the rebuild starts new connection tests, which
    // bring the tiles up to date.
    m_printerNet->clearFileList();
    m_printerNet->setPrinterType(m_PrinterType);
    updatePrinterListUIAndFile(true);
}

void TrelPrintSetting::updatePrinterPropertyInfo()
{
    // Combines the stored record with the page's current alias, address and serial, then takes the
    // model values from the built-in printer and not from the user file. The result goes to
    // m_currentPrinterProperty, which updateExportRazoParamData sends out again on request.
    TrelPrinterProperty record
        = m_propertyManager->getPrinterPropertyFromUserMemory(m_PrinterType, m_PrinterSN);
    record.alias = m_PrinterAlias;
    record.ip = m_PrinterIP;
    record.sn = m_PrinterSN;
    record.printerType.type = m_PrinterType;
    copyModelValues(record,
                    m_propertyManager->getFirstPrinterPropertyFromDefaultMemory(m_PrinterType));
    m_currentPrinterProperty = record;
    emit updatePrinterProperty(record);
}

// ---------------------------------------------------------------------------
// Manufacturers and profiles.

TrelPrintSetting::Hint TrelPrintSetting::hintFromText(const QString &text, const QStringList &names)
{
    // Turns a text into a row or a name. An empty text gives row 0. "3" gives row 2, unless a
    // record is itself called "3". "0" and a number too large for int stay names, and as no record
    // has such a name, selectHintedRow falls back to the first row.
    Hint hint;
    if (text.isEmpty()) {
        hint.row = 0;
        return hint;
    }
    // A tile of that very name wins over the row a number would name.
    if (names.contains(text)) {
        hint.name = text;
        return hint;
    }
    // toInt would also accept a sign or blanks around the number, so the characters are tested
    // first; "+3" is therefore a name. The text is not empty here, so the test cannot succeed for
    // lack of characters.
    const bool digits = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    bool ok = false;
    const int n = digits ? text.toInt(&ok) : 0;
    if (ok && n >= 1) {
        hint.row = n - 1;
        return hint;
    }
    hint.name = text;
    return hint;
}

void TrelPrintSetting::updateCompanys(QString name)
{
    // Tiles send a plain text that may mean a name or a row number. Which one it is depends on the
    // names in the new list, so row -2 postpones the decision until rebuildCompanies has read
    // them.
    rebuildCompanies(Hint{name, -2});
}

void TrelPrintSetting::rebuildCompanies(const Hint &given)
{
    QListWidget *list = ui->listWidget_Manufacturer;
    m_propertyManager->ReadUserPrinters();
    mCurrentCompanys.clear();
    list->clear();
    // Points to an item that list->clear() has just deleted, so it must not survive the rebuild.
    m_doubleClickedManufacturer = nullptr;
    QStringList names;
    for (const Company &company :
         m_propertyManager->getPrinterPropertyFromUserMemory(m_PrinterType, m_PrinterSN)
             .companies) {
        // company.modelType is one text listing several indications, so this looks for the name
        // inside it and does not compare for equality. Only manufacturers that offer the current
        // indication get a tile.
        if (company.modelType.contains(m_ModelTypeName)) {
            mCurrentCompanys.append(company);
            names.append(company.name);
        }
    }
    // Row -2 marks a hint still in its text form.
    const Hint hint = given.row == -2 ? hintFromText(given.name, names) : given;
    if (mCurrentCompanys.isEmpty()) {
        applyListLook(list, false);
    } else {
        updateWidgetHeight(QStringLiteral("manufacturer"), m_ScreenSizeType);
        updateWidgetHeight(QStringLiteral("profile"), m_ScreenSizeType);
        for (const Company &company : std::as_const(mCurrentCompanys)) {
            auto *item = new QListWidgetItem(list);
            auto *tile = new ManufacturerInfoWnd(list);
            list->setItemWidget(item, tile);
            connect(tile, &ManufacturerInfoWnd::editManufacturerFinished, this,
                    &TrelPrintSetting::updateCompanys);
            tile->setImgPath(companyLogo(company.name));
            tile->setName(company.name);
            addressTile(tile, m_PrinterType, m_PrinterSN, m_ModelTypeName);
            item->setSizeHint(QSize(126, 120));
            item->setTextAlignment(Qt::AlignBottom | Qt::AlignHCenter);
            item->setToolTip(company.name);
        }
        // A row beyond the list selects no tile; the first manufacturer is current.
        m_ManufacturerIndex
            = std::max(0, selectHintedRow(list, mCurrentCompanys, hint.name, hint.row));
    }

    // The add tile must come last. The click slot and the menu take row count() - 1 to be this
    // tile, and confirmDeletion includes it when counting the records that are left.
    auto *addItem = new QListWidgetItem(list);
    auto *addTile = new ManufacturerAddButton(list);
    list->setItemWidget(addItem, addTile);
    connect(addTile, &ManufacturerAddButton::editManufacturerFinished, this,
            &TrelPrintSetting::updateCompanys);
    connect(addTile, &ManufacturerAddButton::editProfileFinished, this,
            &TrelPrintSetting::updateProfilesInit);
    addItem->setSizeHint(QSize(126, 120));
    addressTile(addTile, m_PrinterType, m_PrinterSN, m_ModelTypeName);
    applyListLook(list, false);
    list->setContextMenuPolicy(Qt::CustomContextMenu);

    // The index was set in the branch above and lies within the list. Without manufacturers for
    // this indication the former name stays in m_Manufacturer and in the settings.
    if (!mCurrentCompanys.isEmpty()) {
        m_Manufacturer = mCurrentCompanys.at(m_ManufacturerIndex).name;
        savePrinterRegistry();
    }
}

// Reloads the store's memory from the file and then filters it. indicationProfiles alone is for
// callers that have just done the loading themselves, such as updateCurrentProfiles.
QList<Profile> TrelPrintSetting::targetProfiles(bool sorted)
{
    m_propertyManager->ReadUserProfiles(m_PrinterType, m_PrinterSN, m_ModelTypeName,
                                        m_Manufacturer);
    return indicationProfiles(sorted);
}

QList<Profile> TrelPrintSetting::indicationProfiles(bool sorted) const
{
    QList<Profile> profiles = m_propertyManager
                                  ->getPrinterPropertyFromUserMemoryNew(
                                      m_PrinterType, m_PrinterSN, m_ModelTypeName, m_Manufacturer)
                                  .profiles;
    // Sorting gives tiles and records one common order; equal names keep their order from the
    // file. The export passes false and gets the file's order.
    if (sorted)
        std::stable_sort(profiles.begin(), profiles.end(), profileNameLess);
    QList<Profile> members;
    for (const Profile &profile : std::as_const(profiles)) {
        // Keeps the profiles whose indication text mentions the current one. A profile listed for
        // "Splint,Other" thus appears under both indications.
        if (profile.modelType.contains(m_ModelTypeName))
            members.append(profile);
    }
    return members;
}

void TrelPrintSetting::updateProfilesInit(QString name)
{
    // As in updateCompanys, -2 leaves it to rebuildProfiles to decide whether the text is a name
    // or a row number.
    rebuildProfiles(Hint{name, -2});
}

void TrelPrintSetting::rebuildProfiles(const Hint &given)
{
    QListWidget *list = ui->listWidget_profile;
    mCurrentProfiles.clear();
    list->clear();
    // The item behind this pointer has just been deleted with the rest of the list.
    m_doubleClickedProfile = nullptr;
    mCurrentProfiles = targetProfiles(true);
    QStringList names;
    for (const Profile &profile : std::as_const(mCurrentProfiles))
        names.append(profile.name);
    const Hint hint = given.row == -2 ? hintFromText(given.name, names) : given;

    if (mCurrentProfiles.isEmpty()) {
        // Tells listeners that no profile can be chosen. The emptied names then go out with the
        // announcements and the settings at the end of this method.
        emit sig_profileState(false);
        mCurrentProfile.name.clear();
        m_ProfileName.clear();
        applyListLook(list, false);
    } else {
        emit sig_profileState(true);
        updateWidgetHeight(QStringLiteral("profile"), m_ScreenSizeType);
        for (const Profile &profile : std::as_const(mCurrentProfiles)) {
            auto *item = new QListWidgetItem(list);
            item->setTextAlignment(Qt::AlignCenter);
            item->setToolTip(profile.name);
            auto *tile = new ProfileInfoWnd(list);
            list->setItemWidget(item, tile);
            connect(tile, &ProfileInfoWnd::editProfileFinished, this,
                    &TrelPrintSetting::updateProfilesInit);
            const QString logo = profileLogoPath(profile.logoPath);
            // A logo counts only if the file can really be loaded as an image. A path to a missing
            // or damaged file gives a null image, and the tile shows the material's name in its
            // place.
            const bool shown = !logo.isEmpty() && !QImage(logo).isNull();
            if (shown)
                tile->setImgPath(logo);
            if (!shown)
                tile->setMaterial(profile.material);
            // Three decimals keep fine layers apart: 0.05 reads "0.050 mm" and 0.025 reads "0.025
            // mm".
            tile->setTitle(QString::number(profile.slice.thickness, 'f', 3)
                           + QStringLiteral(" mm"));
            tile->setApplication(profile.application);
            addressTile(tile, m_PrinterType, m_PrinterSN, m_ModelTypeName);
            tile->m_manufacturer = m_Manufacturer;
            item->setSizeHint(QSize(126, 120));
        }
        int row = selectHintedRow(list, mCurrentProfiles, hint.name, hint.row);
        // A row beyond the list selects no tile; the current profile stays
        // when the list still holds it, else the first one is current.
        if (row < 0)
            row = std::max(0, indexOfName(mCurrentProfiles, m_ProfileName));
        mCurrentProfile = mCurrentProfiles.at(row);
        m_ProfileName = mCurrentProfile.name;
        m_ProfileIndex = row;
    }

    // Last again, for the same reason as in the manufacturer list: the menu and confirmDeletion
    // identify the add tile by its position.
    auto *addItem = new QListWidgetItem(list);
    auto *addTile = new ProfileAddButton(list);
    list->setItemWidget(addItem, addTile);
    connect(addTile, &ProfileAddButton::editProfileFinished, this,
            &TrelPrintSetting::updateProfilesInit);
    connect(addTile, &ProfileAddButton::showProfileFinished, this,
            &TrelPrintSetting::onItemClickedProfileEditSlot);
    addItem->setSizeHint(QSize(126, 120));
    addressTile(addTile, m_PrinterType, m_PrinterSN, m_ModelTypeName);
    addTile->m_manufacturer = m_Manufacturer;
    applyListLook(list, false);
    list->setContextMenuPolicy(Qt::CustomContextMenu);

    // Runs for an empty list too. The printer record is put together first, then the profile and
    // the whole selection are announced, and last the names are saved, when all members agree with
    // each other.
    updatePrinterPropertyInfo();
    emit updateProfile(mCurrentProfile);
    setDefultPrinters();
    savePrinterRegistry();
}

// Reads the records again and announces the selection but leaves the tiles as they are; the text
// it receives is ignored. Use updateProfilesInit when names or the number of profiles may have
// changed.
void TrelPrintSetting::updateProfiles(QString)
{
    mCurrentProfiles.clear();
    mCurrentProfiles = targetProfiles(true);
    setDefultPrinters();
}

// Fills mExportProfiles, not mCurrentProfiles: the export gets fresh records in file order while
// the page's sorted list stays as shown. If the printer type has no user records the export list
// is empty.
void TrelPrintSetting::updateCurrentProfiles()
{
    mExportProfiles.clear();
    m_propertyManager->ReadUserProfiles(m_PrinterType, m_PrinterSN, m_ModelTypeName,
                                        m_Manufacturer);
    if (m_propertyManager->containsPrinterTypeInUserMemory(m_PrinterType))
        mExportProfiles = indicationProfiles(false);
}

void TrelPrintSetting::onItemClickedManufacturerSlot(QListWidgetItem *)
{
    int row = ui->listWidget_Manufacturer->currentRow();
    if (row < 0)
        row = 0;
    // Stored before the test below, because createManufacturerMenu uses it to notice the add tile.
    // The name and the profile list change only for a real manufacturer.
    m_ManufacturerIndex = row;
    if (row >= ui->listWidget_Manufacturer->count() - 1 || row >= mCurrentCompanys.size())
        return;
    m_Manufacturer = mCurrentCompanys.at(row).name;
    updateProfilesInit(QString());
}

void TrelPrintSetting::onItemClickedProfileSlot(QListWidgetItem *)
{
    // Fetches fresh values before the row is used. The row still fits, since the list was filled
    // from records filtered and sorted in the same way.
    updateProfiles(QString());
    m_ProfileIndex = ui->listWidget_profile->currentRow();
    if (m_ProfileIndex >= 0 && m_ProfileIndex < mCurrentProfiles.size()) {
        mCurrentProfile = mCurrentProfiles.at(m_ProfileIndex);
        m_ProfileName = mCurrentProfile.name;
    }
    // The click slot announces the profile several times over: the print target by names, the full
    // printer record, then the profile itself. The settings are saved in between, once
    // m_ProfileName has been updated.
    emit sig_PrinterInfo(m_PrinterType, m_PrinterSN, m_Manufacturer, mCurrentProfile.name);
    updatePrinterPropertyInfo();
    emit updateProfile(mCurrentProfile);
    savePrinterRegistry();
    emit sig_proFileChange(mCurrentProfile);
    emit sig_upDatePrinterSettingInfo();
}

void TrelPrintSetting::onItemDoubleClickedProfileSlot(QListWidgetItem *)
{
    onItemClickedProfileEditSlot();
}

void TrelPrintSetting::on_listWidget_Manufacturer_itemDoubleClicked(QListWidgetItem *item)
{
    // Valid only until the next rebuild, which deletes the items and resets this pointer.
    m_doubleClickedManufacturer = item;
    m_doubleClickedManufacturerText = item ? item->text() : QString();
}

void TrelPrintSetting::on_listWidget_profile_itemDoubleClicked(QListWidgetItem *item)
{
    m_doubleClickedProfile = item;
    m_doubleClickedProfileText = item ? item->text() : QString();
}

void TrelPrintSetting::editFinishManufacturerSlot() {}

void TrelPrintSetting::editFinishProfileSlot()
{
    // The tiles give their items no text to edit; renames go through the editor.
}

void TrelPrintSetting::onItemClickedProfileEditSlot()
{
    if (!m_profileEditForm)
        return;
    m_profileEditForm->m_profileName = m_ProfileName;
    m_profileEditForm->m_curComboxProfileLogoPath = mCurrentProfile.logoPath;
    // Without a type and a serial there is no record to edit, so the form is not opened.
    if (m_PrinterType.isEmpty() || m_PrinterSN.isEmpty())
        return;
    m_propertyManager->ReadServerProfiles(m_PrinterType, m_PrinterSN, m_Manufacturer);
    m_profileEditForm->m_printerType = m_PrinterType;
    m_profileEditForm->m_printerSn = m_PrinterSN;
    m_profileEditForm->m_modelType = m_ModelTypeName;
    m_profileEditForm->m_company = m_Manufacturer;
    // The fields above tell the form what to load, so they are filled before this call. Showing
    // comes last, and the window appears with the contents of the chosen profile.
    m_profileEditForm->updateContents();
    m_profileEditForm->setWindowModality(Qt::ApplicationModal);
    TrelDialogPlacement::showOver(m_profileEditForm, window());
}

bool TrelPrintSetting::confirmDeletion(QListWidget *list, const QString &lastOne,
                                       const QString &refusal, const QString &question)
{
    // The list ends in its add tile: two items are the last record and the tile.
    const int count = list->count();
    // Being the last record takes precedence over a special refusal: with one record and the add
    // tile, count is 2 and lastOne is shown even if refusal also holds a text. With three items
    // the refusal decides, and if it is empty the question is asked.
    const QString reason = count == 2 ? lastOne : refusal;
    if (!reason.isEmpty()) {
        TrelMessageBox::warning(messageParent(), QPoint(), m_texts->warning, reason, m_texts->ok);
        return false;
    }
    // Only the add tile is left, so there is nothing to delete and nothing to ask.
    if (count < 2)
        return false;
    return TrelMessageBox::choise(messageParent(), QPoint(), m_texts->choose, question,
                                  m_texts->yes, m_texts->no)
           == TrelMessageYes;
}

void TrelPrintSetting::onItemClickedManufacturerDelSlot()
{
    // The manufacturer of this name is built in and must stay; it gets its own refusal text. Any
    // other gets an empty one, which lets confirmDeletion go on to the question.
    const QString refusal
        = m_Manufacturer == QLatin1String("Trel") ? m_texts->defaultManufacturer : QString();
    if (!confirmDeletion(ui->listWidget_Manufacturer, m_texts->cannotDeleteManufacturer, refusal,
                         m_texts->deleteManufacturer))
        return;
    if (const TrelOutcome deleted = m_propertyManager->deleteCompanyFromUserProperty(
            m_PrinterType, m_PrinterSN, m_ModelTypeName, m_Manufacturer);
        !deleted)
        qCDebug(lcTrelSettings).noquote() << "manufacturer not deleted:" << deleted.message;
    Hint hint;
    // Selects the neighbour above: deleting row 2 leads to row 1, and deleting row 0 stays at row
    // 0. Passing a Hint with a row avoids the text form, in which a number could be mistaken for a
    // manufacturer's name.
    hint.row = std::max(0, m_ManufacturerIndex - 1);
    rebuildCompanies(hint);
    updateProfilesInit(QString());
}

void TrelPrintSetting::onItemClickedProfileDelSlot()
{
    if (!confirmDeletion(ui->listWidget_profile, m_texts->cannotDeleteProfile, QString(),
                         m_texts->deleteProfile))
        return;
    // Taken before the store is changed and the list rebuilt, as rebuildProfiles gives
    // m_ProfileIndex a new value.
    const int deletedRow = m_ProfileIndex;
    if (const TrelOutcome deleted = m_propertyManager->deleteProfileFromUserProperty(
            m_PrinterType, m_PrinterSN, mCurrentProfile.name, m_ModelTypeName, m_Manufacturer);
        !deleted)
        qCDebug(lcTrelSettings).noquote() << "profile not deleted:" << deleted.message;
    Hint hint;
    hint.row = std::max(0, deletedRow - 1);
    rebuildProfiles(hint);
}

// ---------------------------------------------------------------------------
// Exchange files.

void TrelPrintSetting::warn(const QString &text)
{
    TrelMessageBox::warning(messageParent(), QPoint(), m_texts->warning, text, m_texts->ok);
}

void TrelPrintSetting::tellImportProblem(const TrelImportResult &result)
{
    QString text;
    // Only a failure gets a main text, either the store's own reason or the general one. Skipped
    // profiles and problem lines are added for any result, so a successful import can also bring
    // up a message. If none of the three applies, no box appears.
    if (result.kind == TrelImportResult::Failed)
        text = result.message.isEmpty() ? m_texts->notImported : result.message;
    if (result.skipped > 0) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += m_texts->skipped.arg(result.skipped);
    }
    if (!result.problems.isEmpty()) {
        text += TrelExchangeFiles::problemLines(result.problems);
        // The problem lines may begin with a line break that parts them from text before them;
        // when they stand alone, that break is removed.
        if (text.startsWith(QLatin1Char('\n')))
            text.remove(0, 1);
    }
    if (!text.isEmpty())
        warn(text);
}

void TrelPrintSetting::onItemClickedManufacturerExportSlot()
{
    // Proposes a file name from type, indication and manufacturer, for example
    // "TypeA-Splint-Maker". The user can change it in the dialog; an empty path means the dialog
    // was cancelled.
    const QString proposed
        = m_PrinterType + QLatin1Char('-') + m_ModelTypeName + QLatin1Char('-') + m_Manufacturer;
    const QString path = TrelExchangeFiles::askExportPath(this, m_texts->save, proposed,
                                                          TrelExchangeFiles::Kind::Manufacturer);
    if (path.isEmpty())
        return;
    // Read only after a path was chosen, so cancelling costs nothing and the file gets the state
    // at that moment.
    updateCurrentProfiles();
    QList<Profile> profiles;
    for (const Profile &profile : std::as_const(mExportProfiles)) {
        if (profile.modelType.contains(m_ModelTypeName))
            profiles.append(profile);
    }
    mExportProfiles = profiles;
    exportManufacturerProfiles(path);
}

void TrelPrintSetting::onItemClickedManufacturerExportAllSlot()
{
    const QString proposed
        = m_PrinterType + QLatin1Char('-') + m_Manufacturer + QStringLiteral("-All");
    const QString path = TrelExchangeFiles::askExportPath(this, m_texts->save, proposed,
                                                          TrelExchangeFiles::Kind::Manufacturer);
    if (path.isEmpty())
        return;
    // Unlike the export of one indication, this list is not filtered by m_ModelTypeName: what the
    // store returns for the manufacturer goes into the file as it is.
    mExportProfiles.clear();
    m_propertyManager->ReadUserProfiles(m_PrinterType, m_PrinterSN, m_ModelTypeName,
                                        m_Manufacturer);
    if (m_propertyManager->containsPrinterTypeInUserMemory(m_PrinterType))
        mExportProfiles = m_propertyManager
                              ->getPrinterPropertyFromUserMemoryNew(m_PrinterType, m_PrinterSN,
                                                                    m_ModelTypeName, m_Manufacturer)
                              .profiles;
    exportManufacturerProfiles(path);
}

// Writes mExportProfiles as the current manufacturer's; nothing without manufacturers.
void TrelPrintSetting::exportManufacturerProfiles(const QString &path)
{
    if (mCurrentCompanys.isEmpty())
        return;
    QString name;
    QString indications;
    // Name and indications are taken from the listed record. Its indication text is passed on
    // whole, also when the profiles were limited to one indication.
    const int row = indexOfName(mCurrentCompanys, m_Manufacturer);
    if (row >= 0) {
        name = mCurrentCompanys.at(row).name;
        indications = mCurrentCompanys.at(row).modelType;
    }
    const TrelOutcome written
        = m_propertyManager->exportManufacturer(path, name, indications, mExportProfiles);
    if (!written)
        warn(written.message);
}

void TrelPrintSetting::on_pushButton_Import_Manufacturer_clicked()
{
    onItemClickedManufacturerImportSlot();
}

TrelImportResult TrelPrintSetting::mergeManufacturerFile(const QString &path, const QString &mode)
{
    TrelManufacturerMerge how;
    // In the default mode a manufacturer that is already stored is only reported, as
    // AlreadyPresent; any other mode text merges into it. The import slot uses the two in turn,
    // with the user's consent in between.
    how.present = mode == QLatin1String(TrelExchangeFiles::ModeDefault)
                      ? TrelManufacturerMerge::Present::Report
                      : TrelManufacturerMerge::Present::Merge;
    how.takeIndications = true;
    how.supportsOnlyWhereAbsent = true;
    how.nothingToMergeIsMerged = true;
    // Asked when a profile of the file has the name of a stored one; true replaces the stored
    // profile.
    how.replaceClash = [this](const QString &name) {
        // replace changes the string it is called on, so it works on a copy. Otherwise the
        // placeholder in m_texts would be gone after the first question and later ones would show
        // the first name.
        const QString question
            = QString(m_texts->replaceQuestion).replace(QLatin1String("%n"), name);
        return TrelMessageBox::choise(messageParent(), QPoint(), m_texts->confirm, question,
                                      m_texts->replace, m_texts->cancel)
               == TrelMessageYes;
    };
    return m_propertyManager->mergeManufacturerFile(path, m_PrinterType, m_PrinterSN, how);
}

void TrelPrintSetting::onItemClickedManufacturerImportSlot()
{
    // value(0) gives an empty path if the dialog was cancelled and the list of files is empty,
    // where at(0) would read outside it.
    const QString path = TrelDialogs::getOpenFileNames(this, m_texts->open, trelDialogStartFolder(),
                                                       tr("Config file (*.mcfg)"))
                             .value(0);
    if (path.isEmpty())
        return;
    ui->listWidget_Manufacturer->clearSelection();
    const TrelImportResult added
        = mergeManufacturerFile(path, QLatin1String(TrelExchangeFiles::ModeDefault));
    if (added.kind == TrelImportResult::AlreadyPresent) {
        const QString question
            = QString(m_texts->mergeQuestion).replace(QLatin1String("%m"), added.name);
        if (TrelMessageBox::choise(messageParent(), QPoint(), m_texts->confirm, question,
                                   m_texts->merge, m_texts->cancel)
            != TrelMessageYes)
            return;
        // The second pass over the same file, now allowed to merge. It selects the merged
        // manufacturer and the profile merged last, and leaves the current indication as it is.
        const TrelImportResult merged = mergeManufacturerFile(path, QStringLiteral("import"));
        tellImportProblem(merged);
        if (merged.kind != TrelImportResult::Merged)
            return;
        updateCompanys(merged.name);
        updateProfilesInit(merged.lastMerged);
        return;
    }
    tellImportProblem(added);
    if (added.kind != TrelImportResult::Merged)
        return;
    // A new manufacturer may not support the current indication, so the page moves to the first
    // one it lists: "Splint,Other" gives "Splint". The indications must be rebuilt first, since
    // the manufacturer list is filtered by them and would otherwise lack the new entry.
    m_registryModelType = added.modelType.section(QLatin1Char(','), 0, 0);
    updateModelTypeInit();
    updateCompanys(added.name);
    updateProfilesInit(QString());
}

void TrelPrintSetting::onItemClickedProfileExportSlot()
{
    const QString proposed
        = m_PrinterType + QLatin1Char('-') + m_Manufacturer + QLatin1Char('-') + m_ProfileName;
    const QString path = TrelExchangeFiles::askExportPath(this, m_texts->save, proposed,
                                                          TrelExchangeFiles::Kind::Profiles);
    if (path.isEmpty())
        return;
    updateCurrentProfiles();
    QList<Profile> profiles;
    // Looks the profile up again among the freshly read records, so the file gets its stored
    // values and not the copy held by the page. The supports are fetched separately, as
    // exportProfile takes them as an argument of their own.
    const int row = indexOfName(mExportProfiles, m_ProfileName);
    if (row >= 0)
        profiles.append(mExportProfiles.at(row));
    SupportsParameter supports = m_propertyManager->getSupportsInUserProperty(
        m_PrinterType, m_PrinterSN, m_Manufacturer, m_ProfileName);
    const TrelOutcome written = m_propertyManager->exportProfile(path, profiles, supports);
    if (!written)
        warn(written.message);
}

void TrelPrintSetting::onItemClickedProfileCopySlot()
{
    const TrelResult<QString> copy = m_propertyManager->copyProfile(
        m_PrinterType, m_PrinterSN, m_ModelTypeName, m_Manufacturer, mCurrentProfile);
    if (!copy)
        warn(copy.message);
    // Selects the copy by the name the store gave it. The edit slot reads m_ProfileName and
    // mCurrentProfile, which this rebuild sets, so the editor opens on the copy and not on its
    // source.
    updateProfilesInit(copy.value);
    onItemClickedProfileEditSlot();
}

void TrelPrintSetting::onItemClickedProfileImportToSlot()
{
    if (!m_importToForm)
        return;
    // The window is reused, so the whole target is written on each opening; on_btn_save_clicked
    // reads these members when OK is pressed.
    m_importToForm->m_printerType = m_PrinterType;
    m_importToForm->m_printerSn = m_PrinterSN;
    m_importToForm->m_modelType = m_ModelTypeName;
    m_importToForm->m_manufacturer = m_Manufacturer;
    m_importToForm->m_profileName = m_ProfileName;
    m_importToForm->setWindowModality(Qt::ApplicationModal);
    // Changing the flags of a window hides it, so this has to happen before the window is shown.
    if (m_profileEditForm)
        m_importToForm->setWindowFlags(m_profileEditForm->windowFlags() | Qt::WindowStaysOnTopHint);
    TrelDialogPlacement::showOver(m_importToForm, window());
}

void TrelPrintSetting::on_pushButton_Import_Profile_clicked()
{
    onItemClickedProfileImportSlot();
}

void TrelPrintSetting::onItemClickedProfileImportSlot()
{
    const QString path = TrelDialogs::getOpenFileNames(this, m_texts->open, trelDialogStartFolder(),
                                                       tr("Config file (*.tcfg)"))
                             .value(0);
    if (path.isEmpty())
        return;
    QList<Profile> profiles;
    const TrelImportResult read
        = m_propertyManager->importProfile(path, profiles, m_PrinterType, m_PrinterSN,
                                           m_Manufacturer, m_ModelTypeName, QStringLiteral("1"));
    // A profile made for another indication is imported only after the user agrees; it is then
    // stored under the current indication like the others. Any other answer ends here, before
    // anything is written.
    if (read.kind == TrelImportResult::IndicationMismatch
        && TrelMessageBox::choise(messageParent(), QPoint(), m_texts->choose,
                                  m_texts->inconsistentIndication, m_texts->yes, m_texts->no)
               != TrelMessageYes)
        return;
    if (read.kind != TrelImportResult::ProfilesRead
        && read.kind != TrelImportResult::IndicationMismatch
        && read.kind != TrelImportResult::Merged && read.message.isEmpty()) {
        // A manufacturer file: nothing of it is stored from the profile list.
        TrelImportResult refused = read;
        // Changing the kind makes tellImportProblem treat the result as a failure and use its
        // general text, because the message is empty in this branch. The list of profiles is then
        // expected to bring nothing to the loop below.
        refused.setKind(TrelImportResult::Failed);
        tellImportProblem(refused);
    } else {
        tellImportProblem(read);
    }

    const TrelPrinterProperty builtIn
        = m_propertyManager->getFirstPrinterPropertyFromDefaultMemory(m_PrinterType);
    QString last;
    // Each profile is copied, since its name may be changed before it is stored.
    for (Profile profile : std::as_const(profiles)) {
        last = profile.name;
        // Called first to find out how the profile relates to the stored ones. The value is empty,
        // "add", or the name of the profile that stands in the way; the last case leads to the
        // question further down.
        const QString held
            = m_propertyManager
                  ->updateProfile_v2(m_PrinterType, m_PrinterSN, profile, m_Manufacturer,
                                     m_ModelTypeName, QStringLiteral("1"))
                  .value;
        if (held.isEmpty() || held == QLatin1String("add")) {
            // An empty value asks the store for a free name based on the profile's own. For "add"
            // the indication is appended: "Fast" under "Splint" becomes "Fast-Splint".
            profile.name = held.isEmpty() ? m_propertyManager->getNewValidProfileName(
                               m_PrinterType, m_PrinterSN, profile.name)
                                          : profile.name + QLatin1Char('-') + m_ModelTypeName;
            // The store raises a name another profile of the list holds.
            const TrelResult<QString> stored = m_propertyManager->addProfile2UserProperty(
                builtIn, profile, m_PrinterType, m_PrinterSN, m_Manufacturer, m_ModelTypeName);
            if (!stored) {
                warn(stored.message.isEmpty() ? m_texts->notImported : stored.message);
                break;
            }
            // The store may have changed the name once more, so the returned one is kept; with the
            // name from the file the final rebuild could fail to find the profile.
            last = stored.value;
            continue;
        }
        const QString question
            = QString(m_texts->replaceQuestion).replace(QLatin1String("%n"), held);
        if (TrelMessageBox::choise(messageParent(), QPoint(), m_texts->confirm, question,
                                   m_texts->replace, m_texts->cancel)
            != TrelMessageYes)
            return;
        const TrelResult<QString> replaced = m_propertyManager->updateProfile_v2(
            m_PrinterType, m_PrinterSN, profile, m_Manufacturer, m_ModelTypeName,
            QStringLiteral("overwrite"));
        // The same values already stored is no failure; anything else the user must hear of.
        if (!replaced && replaced.message != TrelPrinterEntries::nothingToChange().message) {
            warn(replaced.message.isEmpty() ? m_texts->notImported : replaced.message);
            break;
        }
    }
    // The profile handled last becomes the current one, and the rebuild brings its tile and all
    // announcements up to date in one go.
    updateProfilesInit(last);
}

#include "moc_TrelPrintSetting.cpp"
