#pragma once

#include "printer/TrelPrinterProperty.h"
#include "printer/TrelProfileExchange.h"

#include <QDomDocument>
#include <QMultiMap>
#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;

// How a stored printer type or profile compares with the one passed in.
enum class TrelStoredMatch { Absent = 0, Same = 1, Different = 2 };
// What an added network printer did to the user file.
enum class TrelPrinterAdded { Added = 1, Updated = 2 };

// A printer entry of the user file that no printer list can offer, as the review
// of the entries finds it; the panels word it for the user.
struct TrelPrinterEntryProblem
{
    enum Kind {
        UnknownType, // a printer of a type this version does not know, without profiles
        NoProfiles,  // a printer of a known type whose manufacturers hold no profile
        Broken,      // a printer without serial number or type, or no printer element at all
    };
    Kind kind = Broken;
    QString type;
    QString sn;
    QString alias;
    int line = 0; // of the element in the file
};

// The process-wide printer and profile store, reached as
// Singleton<TrelPrinterPropertyManager>::getInstance() and used on the GUI thread;
// created at start-up, before any worker thread (TrelPrinterTypeMgr::createAtStartUp).
// It holds four multi-maps keyed by printer type name; among the records of one
// key the one inserted last comes first, so of several printers of one type read
// from a file the one last in the file comes first. The built-in map is complete
// when the constructor returns and never changes afterwards, so it may be read
// from any thread. The maps change only when a reader runs: writers of the user
// file leave them alone, and their callers read the file again.
class TrelPrinterPropertyManager
{
public:
    using PrinterMap = QMultiMap<QString, TrelPrinterProperty>;

    // Reads the built-in printers, makes sure the user file exists and names
    // every built-in printer type, and reads it.
    TrelPrinterPropertyManager();

    // Start-up and re-reading.
    void readDefaultPrinters();
    // Appends a Device for every built-in type the user file lacks, or creates the
    // file. Failed when the file could not be read or written.
    TrelOutcome checkUserPrinterProperty();
    void ReadUserPrinters();
    // Narrows the user map to the printers of type and serial sn, with the
    // profiles of the manufacturer company whose indication list contains modelType.
    void ReadUserProfiles(const QString &type, const QString &sn, const QString &modelType,
                          const QString &company);

    // File readers; a file that cannot be opened or parsed is a failure naming
    // file and place, with an empty map.
    TrelResult<PrinterMap> parseDeviceConfig(const QString &fileName) const;
    TrelResult<PrinterMap> parsePrinterConfig(const QString &fileName, const QString &type,
                                              const QString &sn, const QString &modelType,
                                              const QString &company) const;

    // Element readers.
    bool parseDevice(const QDomElement &element, TrelPrinterProperty::PrinterType &type) const;
    QList<Profile> parseProfiles(const QDomElement &element) const;
    bool parseProfile(const QDomElement &element, Profile &profile) const;
    QList<Company> parseCompany(const QDomElement &printer) const;
    bool addSliceData(const QDomElement &from, QDomElement &to) const;

    // Lookups; each returns a copy, and the empty record when nothing is found.
    TrelPrinterProperty getFirstPrinterPropertyFromDefaultMemory(const QString &type) const;
    TrelPrinterProperty getFirstPrinterPropertyFromUserMemory(const QString &type) const;
    TrelPrinterProperty getPrinterPropertyFromDefaultMemory(const QString &type,
                                                            const QString &sn) const;
    QList<TrelPrinterProperty> getPrinterListPropertyFromUserMemory(const QString &type) const;
    TrelPrinterProperty getPrinterPropertyFromUserMemory(const QString &type,
                                                         const QString &sn) const;
    TrelPrinterProperty getPrinterPropertyFromUserMemoryNew(const QString &type, const QString &sn,
                                                            const QString &modelType,
                                                            const QString &company) const;
    TrelPrinterProperty getPrinterPropertyFromModelType(const QString &type,
                                                        const QString &unused = QString()) const;
    TrelPrinterProperty getPrinterPropertyFromServerMemory(const QString &type,
                                                           const QString &unused,
                                                           const QString &company) const;
    bool containsPrinterTypeInUserMemory(const QString &type) const;
    // The built-in printers in the table's key order (ascending type name).
    QList<TrelPrinterProperty> getDefaultPrinterList() const
    {
        return m_defaultPrinterMap.values();
    }
    QStringList getUserPrinterTypeList() const;

    // Indications of a printer type.
    void readDefaultModelType(const QString &type, const QString &unused = QString());
    TrelResult<PrinterMap> parseModelTypeConfig(const QString &fileName, const QString &type,
                                                const QString &unused = QString()) const;

    // Built-in set queries.
    bool containsPrinterTypeInDefaultMemory(const QString &type) const;
    bool containsPrinterInDefaultMemory(const QString &type, const QString &sn) const;
    // Fills profile with the slice values of the type's first built-in profile.
    bool getFirstProfileInDefault(const QString &type, Profile &profile) const;

    // Editing the user printer file. Each call reads the whole file, changes the
    // tree and saves it through TrelPrinterFile::saveDocument; a call that finds
    // nothing to change does not write. An unreadable file or a failed save changes
    // nothing. The maps are left alone: callers read the file again. An outcome is
    // ok when the file was changed; otherwise its message says why it was not
    // (nothing to change, or the file and place of the problem).
    //
    // Failed when the file cannot be read; else Absent (no Device of the type), Same
    // or Different model values (rotation takes no part).
    TrelResult<TrelStoredMatch>
    comparePrinterTypeInUserProperty(const TrelPrinterProperty &property);
    // Adds a Device for the property's type unless one exists; creates the file.
    TrelOutcome addDevice2UserProperty(const TrelPrinterProperty &property);
    // Every Device of the type.
    TrelOutcome deleteDeviceFromUserProperty(const QString &type);
    // One printer; its Device stays.
    TrelOutcome deleteDeviceFromUserProperty(const QString &type, const QString &sn);
    // New IP address and alias for the printer sn; empty serial or address is refused.
    TrelOutcome updatePrinterUserProperty(const TrelPrinterProperty &property, const QString &sn);
    // A printer found on the network, with the manufacturers and profiles that the
    // downloaded printer file lists for its type, or, where that file gives none,
    // the built-in manufacturer with the type's built-in profiles, so that the
    // printer can be sliced for from the start and after any restart. A type that
    // neither file knows is refused: such a printer could offer no profile. Failed
    // when nothing was written (refused or the file failed); Added; or Updated when
    // present, its address and alias then written where they changed.
    TrelResult<TrelPrinterAdded> addPrinter2UserProperty(const TrelPrinterProperty &property);
    // Goes through the printer entries of the user file. A printer of a built-in
    // type that holds no manufacturer at all gets the built-in ones of its type,
    // as an added printer does (one save for all); every other entry that no list
    // can offer is named in the result and left as it is. Failed when the file
    // cannot be read or the save failed.
    TrelResult<QList<TrelPrinterEntryProblem>> reviewUserPrinterEntries();

    // Manufacturers of one printer (type, serial number). The indication
    // arguments are not used.
    TrelOutcome addCompany2UserProperty(const QString &type, const QString &sn,
                                        const Company &company, const QString &indication);
    TrelOutcome updateCompanyInUserProperty(const QString &type, const QString &sn,
                                            const QString &oldName, const Company &company);
    TrelOutcome deleteCompanyFromUserProperty(const QString &type, const QString &sn,
                                              const QString &indication, const QString &name);

    // Profiles of one manufacturer of one printer (type, serial number). No call
    // writes when it finds nothing to change, and none gives a profile a name
    // that another profile of the same list holds.
    //
    // Appends the profile under the first manufacturer of the name whose list
    // holds indication (an empty indication: any), creating its "Profiles" list,
    // and, when the printer is missing, a Printer from property. Returns the
    // stored name (taken names get "_1", "_2", ...), empty when no profile was
    // added. Refused when property's alias, serial or address is empty. A failure
    // says why nothing was added.
    TrelResult<QString> addProfile2UserProperty(TrelPrinterProperty property,
                                                const Profile &profile, const QString &printerType,
                                                const QString &sn, const QString &company,
                                                const QString &indication);
    // The stored profile of profile's name: mode "1" returns its name when its
    // list holds indication, else "add", and the empty text when it is missing;
    // any other mode overwrites it and returns the empty text. Failed, with the
    // reason, when it is missing, or for an overwrite that wrote nothing.
    TrelResult<QString> updateProfile_v2(const QString &printerType, const QString &sn,
                                         const Profile &profile, const QString &company,
                                         const QString &indication, const QString &mode);
    // A copy named profile + "_1", or bound to indication alone and named
    // profile + "_" + indication; a taken name is raised. Returns the copy's
    // name; failed, with the reason, when nothing was added.
    TrelResult<QString> copyProfile(const QString &printerType, const QString &sn,
                                    const QString &indication, const QString &company,
                                    const Profile &profile);
    TrelResult<QString> importToProfile(const QString &printerType, const QString &sn,
                                        const QString &indication, const QString &company,
                                        const Profile &profile);
    // The first profile of the name; indication is not used.
    TrelOutcome deleteProfileFromUserProperty(const QString &printerType, const QString &sn,
                                              const QString &profileName, const QString &indication,
                                              const QString &company);

    // Rewrites the profile stored as storedName with profile's name, material,
    // application and slice values; a name another profile of the list holds is
    // raised. Returns the name it is stored under; failed, with the reason, when it
    // was not found or the file could not be written.
    TrelResult<QString> updateProfileInUserProperty(const QString &printerType, const QString &sn,
                                                    const QString &storedName,
                                                    const Profile &profile, const QString &company);
    // Writes a loaded project's profile under the manufacturer and indication,
    // creating the Printer (this one only), manufacturer, list and profile that
    // are missing; a manufacturer of the name that lacks the indication gets it
    // added to its list. The second refuses null type or serial and keeps scale
    // factors and bottom shrinks to their ranges.
    TrelOutcome updateProfileUserProperty(TrelPrinterProperty property, const Profile &profile,
                                          const QString &company, const QString &indication);
    TrelOutcome updateProfileUserProperty_v2(const QString &printerType, const QString &sn,
                                             const Profile &profile, const QString &company,
                                             const QString &indication);
    // Failed when the file cannot be read or has no such printer; Absent when no
    // profile of the name is under the printer or its manufacturers; Same; Different.
    TrelResult<TrelStoredMatch> compareProfileInUserProperty(const QString &printerType,
                                                             const QString &sn,
                                                             const Profile &profile);

    // One attribute of one stored profile. The name, indication-list and logo
    // writers take the first manufacturer of the name whose list holds
    // indication; the visibility writers the first of the name. Nothing is
    // created for a profile that is not stored.
    TrelOutcome updateProfileName(const QString &printerType, const QString &sn,
                                  const QString &oldName, const QString &newName,
                                  const QString &indication, const QString &company);
    TrelOutcome updateProfileModelType(const QString &printerType, const QString &sn,
                                       const QString &company, const QString &indication,
                                       const QString &profileName, const QString &modelType);
    // Only the file-name part of logoPath is stored.
    TrelOutcome updateProfileLogoPath_v2(const QString &printerType, const QString &sn,
                                         const QString &indication, const QString &company,
                                         const QString &profileName, const QString &logoPath);
    TrelOutcome updateProfileVisiableInUserProperty(const QString &printerType, const QString &sn,
                                                    const QString &company,
                                                    const QString &profileName, bool visible);
    TrelOutcome updateProfileNewVisiableInUserProperty(const QString &printerType,
                                                       const QString &sn, const QString &company,
                                                       const QString &profileName, bool visible);

    // Free names. A printer type is taken when the user map holds it; a profile
    // when the user map's printer (type, sn) holds it or it is built in for the
    // type; a manufacturer when the user map's printer holds it. Empty
    // proposals (and, for the last two, empty types) give the empty text.
    QString getNewValidPrinterName(const QString &name) const;
    QString getNewValidProfileName(const QString &type, const QString &sn,
                                   const QString &name) const;
    QString getNewValidCompanyName(const QString &type, const QString &sn,
                                   const QString &name) const;
    // Deletes, under the manufacturer, every profile that the user map lists for
    // the user printers of the type; one save.
    void clearProfileInUserMemory(const QString &type, const QString &company);

    // Whether two profiles print alike: the slice values except "cooldown_point",
    // floats within 1e-6; a second speed of exactly 1500 matches any first one.
    static bool CompareProfiles(const Profile &first, const Profile &second);
    // Lookups by exact name; out is filled only on true.
    bool containsProfileInUserMemory(const QString &type, const QString &sn, const QString &name,
                                     Profile &out) const;
    bool containsCompanyInUserMemory(const QString &type, const QString &sn, const QString &name,
                                     Company &out) const;
    // A profile of the built-in resource for the type; sn is not used.
    bool containsProfileInDefaultMemory(QString type, QString sn, QString name, Profile &out) const;
    // Whether name is one of the built-in profiles of the type; the store's writers
    // refuse to change, rename or replace such a profile whoever calls them.
    bool isBuiltInProfile(const QString &type, const QString &name) const;

    // Merges the built-in printers into the user file once (root sign="1"), then
    // runs SyncUserProfile() and copies the built-in resin logos. True when it
    // merged and saved in this call; failed when already merged or the file failed.
    TrelOutcome ReadConfigurePrinters();
    // Looks at a first-version "PrinterConfig.xml" beside the user file; writes
    // diagnostics only.
    void SyncUserProfile();

    // The downloaded printer file ("PrinterConfigREVID_new_v2.xml" in the settings
    // folder). When its version is newer than the user file's, every printer of
    // the user file gets the downloaded manufacturers it lacks and the profiles
    // published in that version whose names it lacks; a type without printers
    // gets the downloaded printer whole. Nothing the user file holds is changed,
    // and profiles without a name or with unusable numbers are left out. Ok when
    // it merged and saved; failed, with the reason, otherwise.
    TrelOutcome ReadServerPrinters();
    // Replaces the server map with the downloaded printers of the type and the
    // profiles of the manufacturer (see parsePrinterServerConfig).
    void ReadServerProfiles(const QString &type, const QString &sn, const QString &company);
    // One record per downloaded printer of the type, with the manufacturer list
    // and the manufacturer's profiles; sn is not used.
    TrelResult<PrinterMap> parsePrinterServerConfig(const QString &fileName, const QString &type,
                                                    const QString &sn,
                                                    const QString &company) const;
    // Versions of digits and dots compare part by part as numbers ("10" is newer
    // than "9", "1.0" equals "1"); any other pair compares as text. An empty
    // candidate is never newer, an empty current one is older than any other.
    static bool isNewerPrinterFileVersion(const QString &candidate, const QString &current);

    // Exchange files; none changes the maps. The exports write through a save
    // file and fail, naming it, when the file could not be written.
    // Profiles with the one support set, which is left out while its head type is null.
    TrelOutcome exportProfile(const QString &path, const QList<Profile> &profiles,
                              SupportsParameter &supports);
    // Appends the profiles of a profile file to profiles. check "1" stops after
    // the first profile whose indications lack indication. A manufacturer file of
    // company goes to importCompany() in mode "repeat"; of another manufacturer it
    // gives OtherManufacturer.
    TrelImportResult importProfile(const QString &path, QList<Profile> &profiles,
                                   const QString &printerType, const QString &sn,
                                   const QString &company, const QString &indication,
                                   const QString &check);
    // A manufacturer with its profiles; a profile's support set is written when
    // its spacing is not 0.
    TrelOutcome exportManufacturer(const QString &path, const QString &name,
                                   const QString &modelType, const QList<Profile> &profiles);
    // Merges the first manufacturer of the file into every printer (type, sn) of
    // the user file: added whole where it is missing; else by mode ("default":
    // AlreadyPresent; "repeat": Clashes when names clash, otherwise as "skip";
    // "replace": clashing profiles take the file's values; other: they stay).
    // The two middle texts are not used.
    TrelImportResult importCompany(const QString &path, const QString &printerType,
                                   const QString &sn, const QString &unused,
                                   const QString &unusedCompany, const QString &mode);
    // The one merge walk behind importCompany() and the Settings page's import.
    // The user file is written once, and only when the merge changed it.
    TrelImportResult mergeManufacturerFile(const QString &path, const QString &printerType,
                                           const QString &sn, const TrelManufacturerMerge &how);

    // Support parameters per indication ("SupportsConfig.xml", seeded from the
    // built-in copy). They use no state of the store. Where the file cannot give
    // an indication's values, the seed's values are used. createSupportsFile()
    // is ok when the file holds every seed indication (an unparsable one is set
    // aside as "SupportsConfig-Copy.xml" and seeded afresh); updateSupports() when
    // it changed the file. A failure's message names the file and place of a
    // problem, and is empty when there was merely nothing to change.
    static TrelOutcome createSupportsFile();
    static SupportsParameter getSupports(const QString &indication);
    // key: "Strength", "LiftHeight", "Density" or "Raft" selects what is stored.
    static TrelOutcome updateSupports(const QString &indication, const QString &key,
                                      const SupportsParameter &values);
    // Support parameters of one profile in the user printer file.
    SupportsParameter getSupportsInUserProperty(const QString &type, const QString &sn,
                                                const QString &company, const QString &profile);
    TrelOutcome updateSupportsInUserProperty(const QString &type, const QString &sn,
                                             const QString &company, const QString &profile,
                                             const SupportsParameter &values);

    // The last file problem met, naming file and place: at start-up and by the
    // readers that fill the maps, which have no other way to tell it, or when an
    // edit read or saved the user file (whose result says so as well).
    QString lastError() const { return m_lastError; }
    // Where an unreadable user file was moved at start-up; empty when none was.
    QString setAsideFilePath() const { return m_setAsidePath; }
    // For the user at start-up, naming the folder, when the user file could not be
    // created there; the built-in printers then stand in for the user's. Else empty.
    QString settingsFolderProblem() const { return m_settingsFolderProblem; }

protected:
    PrinterMap m_userPrinterMap;
    PrinterMap m_defaultPrinterMap;
    PrinterMap m_serverPrinterMap;
    PrinterMap m_modelTypeMap;

private:
    struct PrinterQuery
    {
        const QString &type;
        const QString &sn;
        const QString &modelType;
        const QString &company;
    };
    // The walks of parseDeviceConfig() and parsePrinterConfig() over a parsed file.
    void collectDevices(const QDomDocument &doc, PrinterMap &result) const;
    void collectPrinter(const QDomDocument &doc, const PrinterQuery &query,
                        PrinterMap &result) const;
    void setAsideUnreadableUserFile(const QString &userPath);
    // A profile of the user file, by its printer and manufacturer.
    struct ProfileAddress
    {
        const QString &printerType;
        const QString &sn;
        const QString &company;
        const QString &name;
    };
    TrelOutcome updateVisibilityFlag(const ProfileAddress &profile, const char *flag, bool visible);
    // Where a profile is copied to, under what name and indication; action names it in the log.
    struct CopyTarget
    {
        const QString &printerType;
        const QString &sn;
        const QString &company;
        const QString &indication;
        const QString suffix; // appended to the profile's name, then made free in the list
        const char *action;
    };
    TrelResult<QString> appendProfileCopy(const CopyTarget &copy, const Profile &profile);
    // Where updateProfileUserProperty() and its second form write: a missing Printer is
    // created from printerRecord when given; ranged keeps the values to their ranges.
    struct UpsertTarget
    {
        const QString &type;
        const QString &sn;
        const TrelPrinterProperty *printerRecord;
        bool ranged;
    };
    TrelOutcome upsertUserProfile(const UpsertTarget &target, const Profile &profile,
                                  const QString &company, const QString &indication);
    // The user file's tree; failed (and noted) when it cannot be read.
    TrelOutcome readUserFile(QDomDocument &doc);
    // Saves the tree as the user file; failed (and noted) when that failed.
    TrelOutcome saveUserFile(const QDomDocument &doc);
    void copyBuiltInLogos();
    // The profiles of the built-in resource's printers of the type.
    QList<Profile> builtInProfiles(const QString &type) const;
    void noteError(const QString &message);
    // Brings the built-in printers into a user file's tree; failed (and noted) when
    // the built-in set cannot be read.
    TrelOutcome mergeBuiltInPrinters(QDomDocument &user);

    QString m_lastError;
    QString m_setAsidePath;
    QString m_settingsFolderProblem;
    // The user file as it would be, while its folder cannot take it.
    QDomDocument m_unsavedUserFile;
};
