#pragma once

#include <QFile>

namespace QtLP_Private {

// A file with an advisory record lock (fcntl) over its whole length. The system drops
// the lock when the process ends, also after a crash, so a stale lock file never blocks.
class QtLockedFile : public QFile
{
public:
    enum LockMode { NoLock = 0, ReadLock = 1, WriteLock = 2 };

    QtLockedFile();
    explicit QtLockedFile(const QString &name);
    ~QtLockedFile() override;

    // Refuses truncation: another process may hold the lock on the contents.
    bool open(OpenMode mode) override;
    // The same, creating the file with the given permissions when it is missing.
    bool open(OpenMode mode, Permissions permissions);

    bool lock(LockMode mode, bool block = true);
    bool unlock();
    bool isLocked() const { return m_lockMode != NoLock; }
    LockMode lockMode() const { return m_lockMode; }

private:
    LockMode m_lockMode = NoLock;
};

} // namespace QtLP_Private
