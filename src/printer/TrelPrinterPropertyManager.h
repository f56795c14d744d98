#pragma once

#include "printer/TrelPrinterProperty.h"

#include <QMultiMap>
#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;

// The process-wide printer and profile store, reached as
// Singleton<TrelPrinterPropertyManager>::getInstance() and used on the GUI thread.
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
    // file. Returns false when the file could not be read or written (lastError()).
    bool checkUserPrinterProperty();
    void ReadUserPrinters();
    // Narrows the user map to the printers of type and serial sn, with the
    // profiles of the manufacturer company whose indication list contains modelType.
    void ReadUserProfiles(const QString &type, const QString &sn, const QString &modelType,
                          const QString &company);

    // File readers; a file that cannot be opened or parsed gives an empty map
    // and, when errorMessage is given, the reason.
    PrinterMap parseDeviceConfig(const QString &fileName, QString *errorMessage = nullptr) const;
    PrinterMap parsePrinterConfig(const QString &fileName, const QString &type, const QString &sn,
                                  const QString &modelType, const QString &company,
                                  QString *errorMessage = nullptr) const;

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
    QStringList getUserPrinterTypeList() const;

    // Indications of a printer type.
    void readDefaultModelType(const QString &type, const QString &unused = QString());
    PrinterMap parseModelTypeConfig(const QString &fileName, const QString &type,
                                    const QString &unused = QString(),
                                    QString *errorMessage = nullptr) const;

    // Built-in set queries.
    bool containsPrinterTypeInDefaultMemory(const QString &type) const;
    bool containsPrinterInDefaultMemory(const QString &type, const QString &sn) const;
    // Fills profile with the slice values of the type's first built-in profile.
    bool getFirstProfileInDefault(const QString &type, Profile &profile) const;

    // Editing the user printer file. Each call reads the whole file, changes the
    // tree and saves it through TrelPrinterFile::saveDocument; a call that finds
    // nothing to change does not write. An unreadable file or a failed save changes
    // nothing and is noted in lastError(). The maps are left alone: callers read
    // the file again. The bool results tell whether the file was changed.
    //
    // -1 the file cannot be read; 0 no Device of the type; 1 same model values;
    // 2 other model values (rotation takes no part).
    int comparePrinterTypeInUserProperty(const TrelPrinterProperty &property);
    // Adds a Device for the property's type unless one exists; creates the file.
    bool addDevice2UserProperty(const TrelPrinterProperty &property);
    // Every Device of the type.
    bool deleteDeviceFromUserProperty(const QString &type);
    // One printer; its Device stays.
    bool deleteDeviceFromUserProperty(const QString &type, const QString &sn);
    // New IP address and alias for the printer sn; empty serial or address is refused.
    bool updatePrinterUserProperty(const TrelPrinterProperty &property, const QString &sn);
    // A printer found on the network, with the manufacturers and profiles that the
    // downloaded printer file lists for its type (none when there is no such file).
    // 0 nothing written (refused or failed); 1 added; 2 present, address and alias updated.
    int addPrinter2UserProperty(const TrelPrinterProperty &property);

    // Manufacturers of one printer (type, serial number). The indication
    // arguments are not used.
    bool addCompany2UserProperty(const QString &type, const QString &sn, const Company &company,
                                 const QString &indication);
    bool updateCompanyInUserProperty(const QString &type, const QString &sn, const QString &oldName,
                                     const Company &company);
    bool deleteCompanyFromUserProperty(const QString &type, const QString &sn,
                                       const QString &indication, const QString &name);

    // Merges the built-in printers into the user file once (root sign="1"), then
    // runs SyncUserProfile() and copies the built-in resin logos. True when it
    // merged and saved in this call.
    bool ReadConfigurePrinters();
    // Looks at a first-version "PrinterConfig.xml" beside the user file; writes
    // diagnostics only.
    void SyncUserProfile();

    // Support parameters per indication ("SupportsConfig.xml", seeded from the
    // built-in copy). They use no state of the store. Where the file cannot give
    // an indication's values, the seed's values are used. createSupportsFile()
    // is true when the file holds every seed indication (an unparsable one is set
    // aside as "SupportsConfig-Copy.xml" and seeded afresh); updateSupports() when
    // it changed the file. errorMessage names the file and place of a problem.
    static bool createSupportsFile(QString *errorMessage = nullptr);
    static SupportsParameter getSupports(const QString &indication);
    // key: "Strength", "LiftHeight", "Density" or "Raft" selects what is stored.
    static bool updateSupports(const QString &indication, const QString &key,
                               const SupportsParameter &values, QString *errorMessage = nullptr);
    // Support parameters of one profile in the user printer file.
    SupportsParameter getSupportsInUserProperty(const QString &type, const QString &sn,
                                                const QString &company, const QString &profile);
    bool updateSupportsInUserProperty(const QString &type, const QString &sn,
                                      const QString &company, const QString &profile,
                                      const SupportsParameter &values);

    // The last file problem met by a reader or writer, naming file and place.
    QString lastError() const { return m_lastError; }
    // Where an unreadable user file was moved at start-up; empty when none was.
    QString setAsideFilePath() const { return m_setAsidePath; }

protected:
    PrinterMap m_userPrinterMap;
    PrinterMap m_defaultPrinterMap;
    PrinterMap m_serverPrinterMap;
    PrinterMap m_modelTypeMap;

private:
    void setAsideUnreadableUserFile(const QString &userPath);
    // The user file's tree; false (noted) when it cannot be read.
    bool readUserFile(QDomDocument &doc);
    // Saves the tree as the user file; false (noted) when that failed.
    bool saveUserFile(const QDomDocument &doc);
    void copyBuiltInLogos();
    void noteError(const QString &message);

    QString m_lastError;
    QString m_setAsidePath;
};
