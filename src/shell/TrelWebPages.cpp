/*
 * Builds page addresses from the configured host and opens them, through a replaceable function if
 * one is set and through the desktop otherwise.
 */
#include "shell/TrelWebPages.h"

#include "network/TrelAccountService.h"

#include <QDesktopServices>
#include <QSettings>

namespace TrelWebPages {
namespace {

// A local static is built on first use, so setOpener() works even during static initialisation.
// The one instance is shared by the whole process and has no lock.
std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> function;
    return function;
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

QUrl pageUrl(const QString &hostAddress, const QString &path)
{
    return TrelAccount::joinedUrl(hostAddress, path);
}

QUrl pageUrl(const QString &path)
{
    return pageUrl(QSettings().value(QLatin1String(HostAddressKey)).toString(), path);
}

bool open(const QUrl &url)
{
    // Checked before the replacement is consulted, so a test's opener sees the same filtering as
    // the desktop.
    if (!isWebAddress(url))
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void setOpener(std::function<bool(const QUrl &)> function)
{
    opener() = std::move(function);
}

} // namespace TrelWebPages
