#pragma once

#include "modelio/TrelReadBudget.h"

#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class QuaZip;
class TrelZipEntryDevice;

// Entries of a zip archive held by an open, seekable device, for readers of outside
// files. Before an entry is inflated its declared sizes are checked against the archive
// and against what deflate can reach at all and what the read budget lets an archive of
// its size inflate to, and the entry's device stops at the declared size and checks the CRC at its
// end: a crafted archive can neither make a reader inflate without bound nor pass a damaged entry
// off as a short one.
class TrelZipPackage
{
public:
    // Largest entry read, inflated (the read budget's limit); it also keeps offsets
    // within 32 bits.
    static constexpr qint64 maximumEntryBytes = TrelReadBudget::maximumInflatedEntryBytes;

    // The device stays open when the package closes.
    explicit TrelZipPackage(QIODevice &device);
    ~TrelZipPackage();
    TrelZipPackage(const TrelZipPackage &) = delete;
    TrelZipPackage &operator=(const TrelZipPackage &) = delete;

    // True when the device starts like a zip archive; leaves it at position 0.
    static bool hasZipSignature(QIODevice &device);

    // False when the device holds no readable archive; errorString() says why.
    bool open();
    void close();

    // Entry names in archive order.
    QStringList entryNames() const;

    // Opens an entry for reading. The device is owned by the package and valid until
    // the next openEntry or close; null on failure, with errorString() telling why.
    // With anyCase a name that matches only when letter case is ignored is taken too.
    QIODevice *openEntry(const QString &name, bool anyCase = false);
    QIODevice *openFirstEntry();

    QString entryName() const { return m_entryName; }
    // Declared inflated size of the open entry.
    qint64 entrySize() const { return m_entrySize; }
    // Why reading the open entry failed (damaged, truncated); empty while it reads well.
    QString entryError() const;

    QString errorString() const { return m_error; }

private:
    QIODevice *openCurrentEntry();

    QIODevice &m_device;
    std::unique_ptr<QuaZip> m_zip;
    std::unique_ptr<TrelZipEntryDevice> m_entry;
    QString m_entryName;
    qint64 m_entrySize = 0;
    QString m_error;
};
