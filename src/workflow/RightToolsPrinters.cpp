/*
 * Searches the network for printers, hands those with an identity to the shared property store,
 * and fills the company and profile boxes from that store. Entries of the printers box carry a
 * token of the form type_serial_alias as item data, from which the serial for the store lookups is
 * cut. Profiles go from the store into mProfileList, then into the profile box, and end in
 * on_comboBox_profile_currentTextChanged, which announces the chosen profile and printer by
 * signals. The list must be filled before the box, because a change of the box looks its name up
 * in the list.
 */
#include "workflow/RightTools.h"

#include "network/TrelPrinterTypeName.h"
#include "network/ui/TrelMachineComboBox.h"
#include "network/ui/TrelPrinterNet.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/Singleton.h"
#include "scene/TrelConstants.h"
#include "workflow/RightToolsForm.h"
#include "workflow/TrelWorkflowLog.h"

#include <QComboBox>
#include <QDebug>
#include <QPushButton>
#include <QSettings>

// Printers found on the network, the printers box and the profiles.

namespace {

// A probe waits at most this long for a printer's greeting, so that one silent
// address holds the window for seconds, not for the system's connect time-out.
constexpr int kProbeTimeoutMs = 3000;

// One instance serves the whole program, so what a Read call loads here is what the lookups after
// it see, in other methods too.
TrelPrinterPropertyManager *store()
{
    return Singleton<TrelPrinterPropertyManager>::getInstance();
}

} // namespace

// Takes the second field: "AB_123_Lab" gives "123". A token with fewer than three fields, such as
// the empty one of a box without a selection, gives an empty serial.
QString RightTools::serialOfPrinterEntry(const QString &token)
{
    const QStringList fields = token.split(QLatin1Char('_'));
    return fields.size() >= 3 ? fields.at(1) : QString();
}

void RightTools::onSearchPrinters()
{
    emit startSearchDNS();
}

void RightTools::startPrinterSearch()
{
    // Without a search object the request is dropped silently.
    if (mPrinterSearch)
        mPrinterSearch->search(mFtpPort, kProbeTimeoutMs);
}

// Rebuilds mUserPrinterList for the selected device type from the freshly read user file. A type
// the user has no printers of leaves the list empty, not with its earlier content.
void RightTools::refreshUserPrinterList()
{
    mUserPrinterList.clear();
    store()->ReadUserPrinters();
    const QString type = ui->comboBox_deviceType->currentText();
    if (!store()->containsPrinterTypeInUserMemory(type))
        return;
    for (const TrelPrinterProperty &printer : store()->getPrinterListPropertyFromUserMemory(type)) {
        // Printers whose serial is already among the defaults of this type are left out, so the
        // list holds the user's own additions only.
        if (!store()->containsPrinterInDefaultMemory(type, printer.sn))
            mUserPrinterList.append(printer);
    }
}

// Ends a search: gives the edit button and the cursor back first, whatever was found, then
// compares the finds with the user's list and offers them to the store.
void RightTools::finishedSearch(const QList<TrelFoundPrinter> &found)
{
    ui->pushButton_editmachine->setEnabled(true);
    setCursor(Qt::ArrowCursor);
    // Must come before the loop, which compares each find with this list. The list is not read
    // again while finds are being added.
    refreshUserPrinterList();

    for (const TrelFoundPrinter &printer : found) {
        // A printer without an address or a storable identity would enter a
        // printer of no type, or one without its address, into the user's file.
        if (!printer.isPrinter()) {
            qCDebug(lcTrelWorkflow)
                << "printer search: no identity in" << printer.token << "of" << printer.instance;
            continue;
        }
        const TrelPrinterIdentity &identity = printer.identity;
        TrelPrinterProperty record;
        record.printerType
            = store()->getFirstPrinterPropertyFromDefaultMemory(identity.typeName).printerType;
        // The defaults supply the other properties of the type; the name is set afterwards from
        // the identity, so it is the found one whatever the lookup returned.
        record.printerType.type = identity.typeName;
        record.sn = identity.serial;
        record.alias = identity.alias;
        record.ip = printer.address;

        bool known = !mUserPrinterList.isEmpty();
        for (const TrelPrinterProperty &listed : std::as_const(mUserPrinterList)) {
            if (listed.sn != record.sn || listed.ip != record.ip)
                known = false;
        }
        if (known)
            continue;
        // A printer that cannot be stored is logged and the loop goes on, so one failure does not
        // cost the remaining finds.
        if (const auto added = store()->addPrinter2UserProperty(record); !added)
            qWarning().noquote() << "printer not stored:" << added.message;
    }

    if (!mPrinterNet)
        return;
    mPrinterNet->clearFileList();
    mPrinterNet->setPrinterType(ui->comboBox_deviceType->currentText());
    mPrinterNet->SetUIStatus(ui->comboBox_printers->currentText());
    // A window already open only gets the cleared file list, the type and the status; the
    // connection check runs just when the window is being opened.
    if (mPrinterNet->isHidden()) {
        mPrinterNet->show();
        mPrinterNet->isPrinterConnected(ui->comboBox_printers->currentText());
    }
}

// Returns the identity word from the printer's greeting. The call may hold its caller for up to
// the probe time-out.
QString RightTools::getFtpHostName(QString address)
{
    const QString word = probePrinterIdentity(address, mFtpPort, kProbeTimeoutMs);
    qCDebug(lcTrelWorkflow) << "printer greeting of" << address << "identity" << word;
    return word;
}

bool RightTools::AddPrinter2comboBox_printers(QString token)
{
    const QStringList fields = token.split(QLatin1Char('_'));
    const QString shown = fields.mid(2).join(QString());
    // The box shows only the alias, but the whole token goes along as item data for later serial
    // lookups. "AB_123_Lab_2" is shown as "Lab2", since the alias fields are joined without the
    // underscore.
    if (TrelPrinterTypeName::isNetNameRealNameCorresponding(ui->comboBox_deviceType->currentText(),
                                                            fields.first()))
        ui->comboBox_printers->addItem(shown, token);
    return true;
}

void RightTools::savePrinterRegistry()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Trel::SettingsKey::PrinterSettingGroup));
    settings.setValue(QLatin1String(Trel::SettingsKey::PrinterType),
                      ui->comboBox_deviceType->currentText());
    settings.setValue(QLatin1String(Trel::SettingsKey::ProfileName),
                      ui->comboBox_profile->currentText());
    // Stores the serial, not the shown alias; with no printer selected an empty serial is written.
    settings.setValue(QLatin1String(Trel::SettingsKey::PrinterSN),
                      serialOfPrinterEntry(ui->comboBox_printers->currentData().toString()));
    settings.endGroup();
}

void RightTools::updatePrinterList()
{
    updatePrinterListUIAndFile(false);
}

void RightTools::on_printer_currentTextSet(QString &text)
{
    ui->comboBox_printers->setCurrentText(text);
}

void RightTools::refillProfileBox(bool restore)
{
    // Read before clear(), which would leave nothing to remember.
    const QString remembered = ui->comboBox_profile->currentText();
    ui->comboBox_profile->clear();
    for (const Profile &profile : std::as_const(mProfileList)) {
        if (!profile.visiable)
            continue;
        ui->comboBox_profile->addItem(profile.name);
        // In a box that cannot be edited, a text without a matching entry changes nothing, so the
        // earlier choice returns once its entry has been added.
        if (restore)
            ui->comboBox_profile->setCurrentText(remembered);
    }
}

void RightTools::updateProfiles(QString profileName)
{
    mProfileList.clear();
    const QString type = ui->comboBox_deviceType->currentText();
    const QString sn = serialOfPrinterEntry(ui->comboBox_printers->currentData().toString());
    const QString company = ui->comboBox_company->currentText();
    // Loads the profiles of this printer and company into the store; the lookup below reads them
    // from there, so the order matters.
    store()->ReadUserProfiles(type, sn, QString(), company);
    const TrelPrinterProperty printer
        = store()->getPrinterPropertyFromUserMemoryNew(type, sn, QString(), company);
    mProfileList.append(printer.profiles);
    refillProfileBox(true);
    // Called directly because refilling the box may leave its text unchanged, and the signals for
    // the new profile must still go out.
    on_comboBox_profile_currentTextChanged(profileName);
}

// Does the work of updateProfiles for a first fill: it merges the configured printers, rereads the
// user's file and does not bring back the earlier selection of the box.
void RightTools::updateProfilesInit(QString profileName)
{
    qCDebug(lcTrelWorkflow) << "right-hand panel: profiles read afresh for" << profileName;
    // Merged once; every later call finds nothing to do.
    (void)store()->ReadConfigurePrinters();
    store()->ReadUserPrinters();
    mProfileList.clear();
    const QString type = ui->comboBox_deviceType->currentText();
    const QString sn = serialOfPrinterEntry(ui->comboBox_printers->currentData().toString());
    const QString company = ui->comboBox_company->currentText();
    const TrelPrinterProperty printer
        = store()->getPrinterPropertyFromUserMemoryNew(type, sn, QString(), company);
    mProfileList.append(printer.profiles);
    refillProfileBox(false);
    on_comboBox_profile_currentTextChanged(profileName);
}

void RightTools::updateCompanys(int)
{
    store()->ReadUserPrinters();
    mCompanyList.clear();
    const QString type = ui->comboBox_deviceType->currentText();
    const QString sn = serialOfPrinterEntry(ui->comboBox_printers->currentData().toString());
    // Both selections are saved before the company box is cleared, so that they can be set again
    // at the end.
    const QString company = ui->comboBox_company->currentText();
    const QString profile = ui->comboBox_profile->currentText();
    mCompanyList = store()->getPrinterPropertyFromUserMemory(type, sn).companies;
    ui->comboBox_company->clear();
    for (const Company &entry : std::as_const(mCompanyList)) {
        ui->comboBox_company->addItem(entry.name);
        if (!entry.name.isEmpty())
            ui->comboBox_company->setCurrentText(company);
    }
    ui->comboBox_profile->setCurrentText(profile);
}

// Makes the named profile current and announces it together with the selected printer. If the box
// stands on another entry, selecting the right one runs this method again inside the first call,
// so listeners may get both signals twice. A name missing from the box falls back to entry 0,
// which the inner call then makes current.
void RightTools::on_comboBox_profile_currentTextChanged(QString name)
{
    // The first profile of that name wins. Without a match mCurrentProfile keeps its value, and
    // that one is announced.
    for (const Profile &profile : std::as_const(mProfileList)) {
        if (profile.name == name) {
            mCurrentProfile = profile;
            break;
        }
    }
    emit updateProfile(mCurrentProfile);

    const QString token = ui->comboBox_printers->currentData().toString();
    QString typeName;
    QString sn;
    QString alias;
    const int first = token.indexOf(QLatin1Char('_'));
    // With "AB_123_Lab_2" the underscores stand at 2 and 6: the type is "AB", the serial is 3
    // characters from position 3, and the alias keeps its own underscore as "Lab_2". A token that
    // is too short or starts with an underscore leaves all three empty.
    if (token.split(QLatin1Char('_')).size() >= 3 && first > 0) {
        const int second = token.indexOf(QLatin1Char('_'), first + 1);
        typeName = TrelPrinterTypeName::getRealNameByNetName(token.left(first));
        sn = token.mid(first + 1, second - first - 1);
        alias = token.mid(second + 1);
    }
    const TrelPrinterProperty user = store()->getPrinterPropertyFromUserMemory(typeName, sn);
    TrelPrinterProperty record = user;
    record.alias = alias;
    record.sn = sn;
    record.ip = QString();
    const QString type = ui->comboBox_deviceType->currentText();
    // The type comes from the device type box here, not from the token, which only served to find
    // the user's entry.
    record.printerType = store()->getFirstPrinterPropertyFromDefaultMemory(type).printerType;
    record.printerType.type = type;
    emit updatePrinterProperty(record);

    // Selecting another entry comes back here for it; the same entry does not.
    const int index = ui->comboBox_profile->findText(mCurrentProfile.name,
                                                     Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Not while the box is emptied: the change it reports would come back here for ever.
    if (ui->comboBox_profile->count() > 0
        && ui->comboBox_profile->currentIndex() != (index >= 0 ? index : 0))
        ui->comboBox_profile->setCurrentIndex(index >= 0 ? index : 0);
    ui->pushButton_saveSlice->setEnabled(false);
    setSendSliceBtnEnabled(false);
}
