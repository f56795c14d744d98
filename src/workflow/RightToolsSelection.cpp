/*
 * Holds the printer and profile that slicing and export work with, and fills the panel's boxes
 * from the shared printer store. The type in the device box and the serial number behind the
 * current printer entry form the key for most store lookups, so both boxes must be filled before
 * profiles or editors can be reached. Changes to the printers go to the store first, and the box
 * is then rebuilt from it. The stored printer also yields the layer transform, without which
 * saving and sending are refused.
 */
#include "workflow/RightTools.h"

#include "network/TrelPrinterFtp.h"
#include "network/TrelPrinterTypeName.h"
#include "network/ui/TrelMachineComboBox.h"
#include "network/ui/TrelPrinterNet.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/Singleton.h"
#include "settings/TrelCompanyEditForm.h"
#include "settings/TrelProfileEditForm.h"
#include "widgets/TrelDialogPlacement.h"
#include "workflow/RightToolsForm.h"
#include "workflow/RightToolsRules.h"
#include "workflow/TrelWorkflowLog.h"

#include <QComboBox>
#include <QDebug>
#include <QSettings>

// The print target: the current printer with its layer transform and the current profile,
// and the panel's own (hidden) printer, manufacturer and profile rows.

namespace {

TrelPrinterPropertyManager *printerStore()
{
    return Singleton<TrelPrinterPropertyManager>::getInstance();
}

// Reads the entry's data, not its visible text. With no entry selected the data converts to an
// empty string.
QString serialOfEntry(const QComboBox *printers)
{
    return RightTools::serialOfPrinterEntry(printers->currentData().toString());
}

} // namespace

// The printer, the transform and its flag change together. Without a usable transform the matrix
// becomes the identity, so mImageTransformSet has to be asked before the matrix is used.
void RightTools::onSetCurrentPrinterProperty(TrelPrinterProperty printer)
{
    mCurrentPrinterProperty = printer;
    const std::optional<QTransform> transform = layerImageTransform(printer.printerType);
    mImageTransformSet = transform.has_value();
    mImageTransform = transform.value_or(QTransform());
    if (!mImageTransformSet)
        qWarning() << "RightTools: printer" << printer.printerType.type << "has the pixel size"
                   << printer.printerType.pixel_size << "; no layer images can be drawn for it";
}

// True means the caller must stop. Unlike refuseWhileBusy() this tells the user, who can cure it
// by choosing the printer again.
bool RightTools::refuseWithoutImageTransform()
{
    if (mImageTransformSet)
        return false;
    showPanelWarning(tr("The current printer has no usable pixel size, so no layer images can "
                        "be made. Please choose the printer again in Settings."));
    return true;
}

// Keeps a copy, which later slicing and export requests pass on. A job already requested was given
// its own profile argument.
void RightTools::onSetProfile(Profile profile)
{
    mCurrentProfile = profile;
    qCDebug(lcTrelWorkflow) << "mCurrentProfile:righttool" << mCurrentProfile.name
                            << mCurrentProfile.slice.thickness;
}

// Does the same as onSetProfile() without the log entry.
void RightTools::setProfile(Profile profile)
{
    mCurrentProfile = profile;
}

// Rebuilds mPrinters and the box from the store. The flag decides which entry is current
// afterwards: true looks for the serial number in the settings, false keeps the entry shown
// before.
void RightTools::updatePrinterListUIAndFile(bool fromSettings)
{
    QComboBox *combo = ui->comboBox_printers;
    // Read before clear(), which would leave nothing to remember.
    const QString remembered = combo->currentText();
    combo->clear();
    mPrinters.clear();

    TrelPrinterPropertyManager *store = printerStore();
    store->ReadUserPrinters();
    const QString type = ui->comboBox_deviceType->currentText();
    // Without a printer type there is no printer to offer.
    if (!type.isEmpty()) {
        // The type's default printer goes first, which makes it entry 0 and so the fallback
        // further down.
        mPrinters.append(store->getFirstPrinterPropertyFromDefaultMemory(type));
        combo->setEnabled(true);
        if (store->containsPrinterTypeInUserMemory(type)) {
            for (const TrelPrinterProperty &printer :
                 store->getPrinterListPropertyFromUserMemory(type)) {
                // A user printer whose serial number is in the default memory as well is left out,
                // or it would be listed twice.
                if (!store->containsPrinterInDefaultMemory(type, printer.sn))
                    mPrinters.append(printer);
            }
        }
        // An entry is built from net name, serial number and alias, for example N1_0042_Lab.
        const QString netName = TrelPrinterTypeName::getNetNameByRealName(type);
        for (const TrelPrinterProperty &printer : std::as_const(mPrinters))
            AddPrinter2comboBox_printers(netName + QLatin1Char('_') + printer.sn + QLatin1Char('_')
                                         + printer.alias);
    }

    int current = -1;
    if (!fromSettings) {
        // The whole text has to match, so a printer whose alias has changed is not found and the
        // fallback applies.
        current = combo->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
    } else {
        const QString serial
            = QSettings().value(QStringLiteral("PrinterSetting/PrinterSN")).toString();
        // The loop ends at the first entry whose data contains the serial number, in either letter
        // case.
        for (int i = 0; i < combo->count() && current < 0; ++i) {
            if (combo->itemData(i).toString().contains(serial, Qt::CaseInsensitive))
                current = i;
        }
    }
    // Falls back to the first entry; an empty box keeps -1, which means no selection.
    if (current < 0 && combo->count() > 0)
        current = 0;
    combo->setCurrentIndex(current);

    if (mPrinterNet)
        mPrinterNet->setPrinterType(type);
}

// Stores a found printer if it is of the type shown in the device box. The new record is a merge:
// type data from the default memory, alias, serial number and address from the search, and
// manufacturer, profiles, companies and model types from the user's record for that serial number.
// Adding a known printer again therefore updates its address and keeps its profiles.
void RightTools::addPrinterWithPrinterInfo(QString description, QString address)
{
    const TrelPrinterIdentity identity = splitPrinterIdentity(description);
    const QString shownType = ui->comboBox_deviceType->currentText();
    qCDebug(lcTrelWorkflow) << "add printer in printer111111222222:" << shownType
                            << identity.typeName;
    // A description without type and serial names no printer; storing it would add an
    // empty entry while the printer-type box is empty.
    if (!identity.isValid() || identity.serial.isEmpty() || shownType != identity.typeName)
        return;
    TrelPrinterPropertyManager *store = printerStore();
    // A type the store knows nothing of has no screen to print on: storing it would
    // write a printer type of zero pixels.
    if (!store->containsPrinterTypeInDefaultMemory(identity.typeName)
        && !store->getUserPrinterTypeList().contains(identity.typeName))
        return;
    const TrelPrinterProperty user
        = store->getPrinterPropertyFromUserMemory(identity.typeName, identity.serial);
    TrelPrinterProperty printer;
    printer.printerType
        = store->getFirstPrinterPropertyFromDefaultMemory(identity.typeName).printerType;
    // The type name comes from the description, whatever the default record holds, so the record
    // is stored under the type that was checked above.
    printer.printerType.type = identity.typeName;
    printer.alias = identity.alias;
    printer.sn = identity.serial;
    printer.manufacturer = user.manufacturer;
    printer.ip = address;
    printer.profiles = user.profiles;
    printer.companies = user.companies;
    printer.modelTypes = user.modelTypes;
    // A failure is just logged, and the list is rebuilt either way.
    if (const auto added = store->addPrinter2UserProperty(printer); !added)
        qWarning().noquote() << "printer not stored:" << added.message;
    updatePrinterListUIAndFile(false);
}

// The serial number is looked up under the type shown in the device box. The rebuild keeps the
// current entry if it still exists and otherwise moves to the first one.
void RightTools::deletePrinterBySN(QString serialNumber)
{
    if (const TrelOutcome deleted = printerStore()->deleteDeviceFromUserProperty(
            ui->comboBox_deviceType->currentText(), serialNumber);
        !deleted)
        qCDebug(lcTrelWorkflow).noquote() << "printer not deleted:" << deleted.message;
    updatePrinterListUIAndFile(false);
}

// Picks the company by name and reloads its profiles. A name not in mCompanyList leaves
// mCurrentCompany as it was.
void RightTools::on_comboBox_company_currentTextChanged(QString text)
{
    for (const Company &company : std::as_const(mCompanyList)) {
        if (company.name == text) {
            mCurrentCompany = company;
            break;
        }
    }
    mProfileList.clear();
    const QString type = ui->comboBox_deviceType->currentText();
    const QString serial = serialOfEntry(ui->comboBox_printers);
    TrelPrinterPropertyManager *store = printerStore();
    // The profiles are read into the store before the printer is fetched from its memory; in the
    // other order the list would show the earlier state.
    store->ReadUserProfiles(type, serial, QString(), ui->comboBox_company->currentText());
    const TrelPrinterProperty printer = store->getPrinterPropertyFromUserMemory(type, serial);
    ui->comboBox_company->setCurrentText(text);
    mProfileList = printer.profiles;

    QComboBox *profiles = ui->comboBox_profile;
    profiles->clear();
    for (const Profile &profile : std::as_const(mProfileList)) {
        // Invisible profiles stay in mProfileList but not in the box, so a box index must not be
        // used as an index into the list.
        if (!profile.visiable)
            continue;
        profiles->addItem(profile.name);
        // Selects the profile in use. If it is not among the entries, the box stays on the first
        // one, which Qt selects when an empty box gets an item.
        if (profile.name == mCurrentProfile.name)
            profiles->setCurrentText(profile.name);
    }
}

void RightTools::RecvRefreshPrinterList()
{
    const QString remembered = ui->comboBox_printers->currentText();
    ui->comboBox_printers->clear();
    ui->comboBox_printers->setCurrentText(remembered);
}

// The window gets its type and printer on each call, but the connection is tested just when it
// opens, not when it is already visible.
void RightTools::on_pushButton_editmachine_clicked()
{
    if (!mPrinterNet)
        return;
    const QString printer = ui->comboBox_printers->currentText();
    mPrinterNet->clearFileList();
    mPrinterNet->setPrinterType(ui->comboBox_deviceType->currentText());
    mPrinterNet->SetUIStatus(printer);
    if (!mPrinterNet->isVisible()) {
        mPrinterNet->show();
        mPrinterNet->isPrinterConnected(printer);
    }
}

// Creates the editor on first use. The connection is made in the same branch, so repeated calls do
// not make updateProfiles run several times for one edit.
TrelProfileEditForm *RightTools::profileEditor()
{
    if (!mProfileEditForm) {
        mProfileEditForm = new TrelProfileEditForm;
        mProfileEditForm->hide();
        connect(mProfileEditForm, &TrelProfileEditForm::editProfileFinished, this,
                &RightTools::updateProfiles);
    }
    return mProfileEditForm;
}

// Going through profileEditor() first guarantees that mProfileEditForm exists for the lines below.
void RightTools::openProfileEditor()
{
    qCDebug(lcTrelWorkflow) << "connect(ui->pushButton_profile_edit";
    profileEditor()->m_profileName = ui->comboBox_profile->currentText();
    const QString type = ui->comboBox_deviceType->currentText();
    const QString serial = serialOfEntry(ui->comboBox_printers);
    // Without a type and a serial number there is no printer whose profiles could be edited, and
    // the window stays closed.
    if (type.isEmpty() || serial.isEmpty())
        return;
    const QString company = ui->comboBox_company->currentText();
    // The profiles are fetched and the form's key fields set before updateContents(), which fills
    // the form.
    printerStore()->ReadServerProfiles(type, serial, company);
    mProfileEditForm->m_printerType = type;
    mProfileEditForm->m_printerSn = serial;
    mProfileEditForm->m_company = company;
    mProfileEditForm->updateContents();
    TrelDialogPlacement::showOver(mProfileEditForm, window());
}

// The company form is made in init(), so a call before that does nothing. The profile form may not
// exist yet and is not created here just to receive a name.
void RightTools::openCompanyEditor()
{
    if (!mCompanyEditForm)
        return;
    mCompanyEditForm->m_company = ui->comboBox_company->currentText();
    if (mProfileEditForm)
        mProfileEditForm->m_profileName = ui->comboBox_profile->currentText();
    qCDebug(lcTrelWorkflow) << "connect(ui->pushButton_company_edit:"
                            << ui->comboBox_profile->currentText();
    const QString type = ui->comboBox_deviceType->currentText();
    const QString serial = serialOfEntry(ui->comboBox_printers);
    if (type.isEmpty() || serial.isEmpty())
        return;
    // All three fields are set before updateContents(), so the form is not filled for the printer
    // of an earlier call.
    mCompanyEditForm->m_printerType = type;
    mCompanyEditForm->m_sn = serial;
    mCompanyEditForm->m_company = ui->comboBox_company->currentText();
    mCompanyEditForm->updateContents();
    TrelDialogPlacement::showOver(mCompanyEditForm, window());
}

void RightTools::on_pushButton_profiles_clicked(bool checked)
{
    ui->widget_profiles->setVisible(checked);
}

void RightTools::on_pushButton_printers_clicked(bool checked)
{
    ui->widget_printers->setVisible(checked);
}

// Acts on the same widget as the profiles button, so the last click on either of them decides
// whether it is visible.
void RightTools::on_pushButton_company_clicked(bool checked)
{
    ui->widget_profiles->setVisible(checked);
}

// Forwards to toSpecialEncoding(); a change to the encoding belongs there, together with its
// counterpart fromSpecialEncoding().
QString RightTools::_ToSpecialEncoding(QString text)
{
    return toSpecialEncoding(text);
}

QString RightTools::_FromSpecialEncoding(QString text)
{
    return fromSpecialEncoding(text);
}
