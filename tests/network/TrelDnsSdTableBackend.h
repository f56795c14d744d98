#pragma once

// DNS-SD answers from a table for the printer search tests: every browse reports the
// listed instances, an instance resolves to its host, and only the listed hosts have
// an address.

#include "network/TrelDnsSdBackend.h"

#include <QHash>
#include <QStringList>

namespace TrelTest {

class DnsSdTableBackend final : public TrelDnsSdBackend
{
public:
    QStringList instances;
    QHash<QString, QString> hosts;
    QHash<QString, QString> addresses;

    int browse(const QString &, int, int, QList<BrowseReply> &replies) override
    {
        for (const QString &name : std::as_const(instances)) {
            BrowseReply reply;
            reply.instance = name;
            reply.added = true;
            reply.serviceType = QStringLiteral("_trel._tcp.");
            reply.domain = QStringLiteral("local.");
            replies << reply;
        }
        return NoError;
    }
    int resolve(const QString &instance, const QString &, const QString &, int,
                ResolveReply &reply) override
    {
        if (!hosts.contains(instance))
            return Unknown;
        reply.hostTarget = hosts.value(instance);
        reply.port = 21;
        return NoError;
    }
    int lookupIPv4(const QString &host, int, QString &address) override
    {
        if (!addresses.contains(host))
            return Unknown;
        address = addresses.value(host);
        return NoError;
    }
};

} // namespace TrelTest
