#include "scene/TrelRegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool trelIsUnreadableKind(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

QString trelNotRegularFileText()
{
    return QStringLiteral("  is no regular file (a folder, pipe or device) and is not opened.");
}

TrelOutcome trelOpenRegularFile(QFile &file, QIODevice::OpenMode mode)
{
    const QByteArray name = QFile::encodeName(file.fileName());
    const auto fail = [](const QString &reason) { return TrelOutcome::failure(reason); };
    if (name.isEmpty())
        return fail(QStringLiteral("No file name."));
    // Built-in resources live in the program, never in a pipe or device.
    if (file.fileName().startsWith(QLatin1Char(':'))) {
        if (file.open(mode))
            return TrelOutcome::success();
        return fail(file.errorString());
    }
    // O_NONBLOCK makes open() of a pipe without writer return at once; it is cleared
    // again for the reads of a regular file.
    const int flags = (mode & QIODevice::WriteOnly) ? O_RDWR : O_RDONLY;
    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A socket cannot be opened at all; it is still named for what it is.
        const int error = errno;
        return fail(trelIsUnreadableKind(file.fileName())
                        ? trelNotRegularFileText().trimmed()
                        : QString::fromLocal8Bit(std::strerror(error)));
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(trelNotRegularFileText().trimmed());
    }
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags != -1)
        ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return TrelOutcome::success();
}
