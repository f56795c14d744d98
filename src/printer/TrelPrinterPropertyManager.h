#pragma once

#include "printer/TrelPrinterProperty.h"

#include <QMultiMap>
#include <QString>
#include <QStringList>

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
    void noteError(const QString &message);

    QString m_lastError;
    QString m_setAsidePath;
};
