#include "network/ui/TrelAccountPages.h"

#include "network/TrelAccountService.h"

#include <QDesktopServices>

namespace TrelAccountPages {

bool open(const char *path)
{
    const QUrl url = TrelAccount::webPageUrl(QLatin1String(path));
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace TrelAccountPages
