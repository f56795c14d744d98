/*
 * Builds a temporary folder tree and points HOME and the XDG variables into it. The variables
 * change for the whole process and are not put back, so an Environment must exist before anything
 * reads them.
 */
#include "TrelTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdlib>

namespace TrelTest {

Environment::Environment()
    : m_dir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/trel-test-XXXXXX")))
{
    const QString root = m_dir->path();
    const auto set = [&root](const char *name, const char *sub) {
        const QString path = root + QLatin1Char('/') + QLatin1String(sub);
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    };
    set("HOME", "home");
    set("XDG_CONFIG_HOME", "home/.config");
    set("XDG_DATA_HOME", "home/.local/share");
    set("XDG_CACHE_HOME", "home/.cache");
    set("XDG_RUNTIME_DIR", "runtime");
    // The XDG rules want a runtime folder that only its owner can enter (0700), while mkpath
    // leaves the mode to the umask.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Deleting the QTemporaryDir removes the whole tree.
Environment::~Environment() = default;

QString Environment::home() const
{
    return m_dir->path() + QStringLiteral("/home");
}

void Environment::initApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Trel Dental"));
    QCoreApplication::setApplicationName(QStringLiteral("Trel Dental"));
}

QString dataPath(const QString &relative)
{
    return QStringLiteral(TREL_TEST_DATA_DIR "/") + relative;
}

} // namespace TrelTest
