#pragma once

#include "network/TrelPrinterSearch.h"
#include "printer/TrelPrinterProperty.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QListWidget;
class QListWidgetItem;
class QMenu;
class QPoint;
class TrelCompanyEditForm;
class TrelDNSServiceDiscovery;
class TrelImportToForm;
struct TrelImportResult;
class TrelPrinterNet;
class TrelPrinterPropertyManager;
class TrelProfileEditForm;
class Ui_TrelPrintSetting;
class PrinterTypeInfoWnd;

// The Settings page: the first step of the work flow, where the user picks the
// whole print target (printer type, printer, indication, manufacturer, profile)
// from five tile lists. The page keeps the target, stores it under
// "PrinterSetting/*" and announces every change through its signals. Everything
// runs on the GUI thread except the printer search and the reachability tests,
// which run on the search's own thread (TrelPrinterSearch) and come back as records.
class TrelPrintSetting : public QFrame
{
    Q_OBJECT
public:
    explicit TrelPrintSetting(QWidget *parent = nullptr);
    // Builds the page without running init(), so that a caller can connect the
    // signals that start-up emits first; init() then runs once.
    enum class InitLater { Yes };
    TrelPrintSetting(QWidget *parent, InitLater);
    ~TrelPrintSetting() override;
    void init();

    // The discovery object the search of init() browses with; tests hand a fake-backed one.
    using DiscoveryFactory = TrelDNSServiceDiscovery *(*)();
    static void setDiscoveryFactory(DiscoveryFactory factory);
    // The primary screen's size, unless a size is given here (tests).
    void setScreenSizeOverride(QSize size) { m_screenOverride = size; }
    QSize primaryScreenSize() const;

    // Calls from the central widget.
    void setScreenSize(int type);
    void setDefultPrinters();
    void updateExportRazoParamData();
    void upDatePrinterSettingInfo();

    // Used by the page's own lists.
    void savePrinterRegistry();
    void makeRegistry(QString name);
    void updateWidgetHeight(QString name, int type);

    // Printer list (rebuild, search results, the published printer record).
    void updatePrinterListUIAndFile(bool restoreSelection);
    void finishedRefresh(const QList<TrelFoundPrinter> &found);
    // The identity word of the printer at address; blocks for the probe, so nothing on
    // the GUI thread calls it: searches probe on the search's thread.
    QString getFtpHostName(QString address);
    // The last known answer for the address (false until one came), and a new test
    // of it on the search's thread; the tiles and the dialog follow its answer.
    bool isCanConnectSaveIP(QString address);
    void updatePrinterPropertyInfo();

    // Type and indication lists.
    void updatePrinterTypeInit();
    void updateModelTypeInit();

    // Refreshes mExportProfiles for the export actions.
    void updateCurrentProfiles();

    // The profile editor the page makes in init() and owns (null before init);
    // the manufacturer editor is set from outside and not owned.
    TrelCompanyEditForm *companyEditor() const { return m_companyEditForm; }
    TrelProfileEditForm *profileEditor() const { return m_profileEditForm; }
    TrelPrinterNet *printerDialog() const { return m_printerNet; }
    TrelImportToForm *copyToDialog() const { return m_importToForm; }
    TrelDNSServiceDiscovery *dnsDiscovery() const;
    TrelPrinterSearch *printerSearch() const { return m_printerSearch.get(); }
    Ui_TrelPrintSetting *form() const { return ui.get(); }

    // The right-click menus, built apart from running them so that a test can
    // read their actions; null where no menu is shown. The caller owns the menu.
    QMenu *createPrinterMenu(const QPoint &pos);
    QMenu *createManufacturerMenu(const QPoint &pos);
    QMenu *createProfileMenu(const QPoint &pos);

    // The page's merge of a manufacturer file into the current printer: mode
    // "default" reports a manufacturer the printer has (AlreadyPresent), "import"
    // merges the file's profiles into it, asking per clashing name.
    TrelImportResult mergeManufacturerFile(const QString &path, const QString &mode);
    // Fills the printers stored without manufacturers and tells, once the window
    // stands, of the entries of the user printer file that no list can offer.
    void reviewPrinterEntries();
    // Right-clicks on the type and indication lists: the click, no menu.
    void onPrinterTypeRightClicked(const QPoint &pos);
    void onModelTypeRightClicked(const QPoint &pos);

    // The current print target, read by the central widget; written only by the page.
    QString m_PrinterType;
    QString m_PrinterSN;
    QString m_PrinterAlias;
    QString m_PrinterIP;
    int m_PrinterIndex = 0;
    TrelPrinterProperty m_SelectedPrinterProperty;
    TrelPrinterProperty m_currentPrinterProperty;
    QString m_ModelTypeName;
    int m_ModelTypeIndex = 0;
    QString m_registryModelType;
    int m_WorkFlowType = 0;
    QString m_Manufacturer;
    int m_ManufacturerIndex = 0;
    QString m_ProfileName;
    int m_ProfileIndex = 0;
    Profile mCurrentProfile;

    QList<TrelPrinterProperty> m_currentPrinterList;
    QList<Company> mCurrentCompanys;
    QList<Profile> mCurrentProfiles;
    QList<Profile> mExportProfiles;

    int m_ScreenSizeType = 0;
    QString m_Language;
    int m_FtpPort = 21;
    // Serial of the printer being refreshed; empty: a finished browse is a search.
    QString m_RefreshSN;
    // Bound of the greeting probe of one found printer, in milliseconds.
    int m_ProbeTimeoutMs = 3000;
    // Bound of one reachability test, in milliseconds.
    int m_ReachTimeoutMs = 200;

    QList<PrinterTypeInfoWnd *> m_printerTypeWnds;

public slots:
    void syncPrinterInfo(QString printerType, QString sn, QString ModelType, QString Manufacturer,
                         Profile profile);
    void retranslateUi();
    void setLanguage(QString Language);
    int getModelType();
    QList<Profile> getAllProfiles();
    QList<Company> getAllCompanys();

    void addPrinterWithPrinterInfo(QString printer_value, QString ftpServerAddress);
    void on_pushButton_editmachine_clicked();
    void updatePrinterList();
    void onSearchPrinters();
    void finishedSearch(const QList<TrelFoundPrinter> &found);

    void updateProfiles(QString name);
    void updateProfilesInit(QString name);
    void updateCompanys(QString name);

signals:
    void startSearchDNS();
    void sig_workFlowType(int type);
    void sig_proFileChange(Profile profile);
    void sig_pinterChange(TrelPrinterProperty printer);
    void sig_currentPrinterList(QList<TrelPrinterProperty> printers);
    void sig_allPrinterList(QList<TrelPrinterProperty> printers);
    void sig_upDatePrinterSettingInfo();
    void sig_PrinterInfo(QString printerType, QString sn, QString manufacturer, QString profile);
    void sig_printModelType(QString modelType);
    void updatePrinterProperty(TrelPrinterProperty printer);
    void updateProfile(Profile profile);
    void updateModelTypeName(QString modelType);
    void updateManufacturer(QString manufacturer);
    void sig_profileState(bool hasProfiles);
    void sig_miniPlatForm(int mini);

private slots:
    void onItemClickedPrinterTypeSlot(QListWidgetItem *item);
    void onItemClickedModelTypeSlot(QListWidgetItem *item);

    void onItemClickedPrinterSlot(QListWidgetItem *item);
    void onItemDoubleClickedPrinterSlot(QListWidgetItem *item);
    void onItemClickedPrinterRefreshSlot();
    void onItemClickedPrinterDelSlot();
    void onItemClickedPrinterEditSlot();
    void on_pushButton_Search_Printer_clicked();

    void onItemClickedManufacturerSlot(QListWidgetItem *item);
    void on_listWidget_Manufacturer_itemDoubleClicked(QListWidgetItem *item);
    void onItemClickedManufacturerDelSlot();
    void editFinishManufacturerSlot();
    void onItemClickedProfileSlot(QListWidgetItem *item);
    void onItemDoubleClickedProfileSlot(QListWidgetItem *item);
    void on_listWidget_profile_itemDoubleClicked(QListWidgetItem *item);
    void onItemClickedProfileDelSlot();
    void onItemClickedProfileEditSlot();
    void editFinishProfileSlot();

    void onItemClickedManufacturerExportSlot();
    void onItemClickedManufacturerExportAllSlot();
    void onItemClickedManufacturerImportSlot();
    void on_pushButton_Import_Manufacturer_clicked();
    void onItemClickedProfileExportSlot();
    void onItemClickedProfileCopySlot();
    void onItemClickedProfileImportSlot();
    void onItemClickedProfileImportToSlot();
    void on_pushButton_Import_Profile_clicked();

private:
    struct Texts;

    // A selection hint taken apart: a name, or a row (-1 for none); row -2
    // holds the hint's text in name, taken apart against the rebuilt list.
    struct Hint
    {
        QString name;
        int row = -1;
    };
    static Hint hintFromText(const QString &text, const QStringList &names);
    void rebuildCompanies(const Hint &hint);
    void rebuildProfiles(const Hint &hint);
    QList<Profile> targetProfiles(bool sorted);
    QList<Profile> indicationProfiles(bool sorted) const;
    void applyListHeights();
    void retranslateText();
    void applyListLook(QListWidget *list, bool indication);
    void runMenu(QMenu *menu);
    bool confirmDeletion(QListWidget *list, const QString &lastOne, const QString &refusal,
                         const QString &question);
    QWidget *messageParent() const;
    void onReachabilityChecked(const QString &address, bool reachable);
    void exportManufacturerProfiles(const QString &path);
    void warn(const QString &text);
    // A store failure the user is told of; left-out profiles are counted.
    void tellImportProblem(const TrelImportResult &result);

    std::unique_ptr<Ui_TrelPrintSetting> ui;
    std::unique_ptr<Texts> m_texts;
    TrelPrinterPropertyManager *m_propertyManager = nullptr;
    TrelProfileEditForm *m_profileEditForm = nullptr;
    TrelCompanyEditForm *m_companyEditForm = nullptr;
    TrelPrinterNet *m_printerNet = nullptr;
    TrelImportToForm *m_importToForm = nullptr;
    std::unique_ptr<TrelPrinterSearch> m_printerSearch;
    QHash<QString, bool> m_reachable; // the last answer per address
    QString m_dialogStatusAddress;    // the address whose answers the dialog's status shows
    QSize m_screenOverride;
    QListWidgetItem *m_doubleClickedManufacturer = nullptr;
    QString m_doubleClickedManufacturerText;
    QListWidgetItem *m_doubleClickedProfile = nullptr;
    QString m_doubleClickedProfileText;
};
