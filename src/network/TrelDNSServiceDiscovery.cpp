/*
 * Turns printer announcements into IPv4 addresses in three blocking steps run by the backend:
 * searchDNSService collects instance names, DNSServiceHostTarget finds the host of one, and
 * DNSServiceIP finds the address of that host. Each step leaves its result in a member that a
 * getter hands out, and addressOfInstance chains the last two. The mutex is held around these
 * members but not during a backend call, so a getter on another thread does not wait out a network
 * timeout. Names taken from replies are checked before they are stored.
 */
#include "network/TrelDNSServiceDiscovery.h"

#include "network/TrelDnsSdBackend.h"
#include "network/TrelPrinterTypeName.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QTime>

#include <cctype>
#include <cstring>

// The category starts at warning level, so the debug lines appear only when logging rules enable
// them. The system backend logs to it as well.
Q_LOGGING_CATEGORY(lcDiscovery, "trel.network.dnssd", QtWarningMsg)

namespace {

const QString kServiceType = QStringLiteral("_trel._tcp.");
constexpr int kMaxInstanceBytes = 63; // one DNS label
constexpr int kMaxHostBytes = 255;

// Names from the network: bounded and valid UTF-8, else refused.
bool isSaneName(const QString &name, int maxBytes)
{
    // The limit counts UTF-8 bytes, not characters: 32 two-byte letters make 64 bytes and fail a
    // limit of 63.
    const QByteArray bytes = name.toUtf8();
    // The system backend decodes with fromUtf8, which puts U+FFFD in place of malformed bytes, so
    // that character marks a name that did not arrive as valid UTF-8.
    return !bytes.isEmpty() && bytes.size() <= maxBytes
           && !name.contains(QChar::ReplacementCharacter) && !bytes.contains('\0');
}

} // namespace

TrelDNSServiceDiscovery::TrelDNSServiceDiscovery(QObject *parent)
    : TrelDNSServiceDiscovery(makeSystemDnsSdBackend(), parent)
{}

TrelDNSServiceDiscovery::TrelDNSServiceDiscovery(std::unique_ptr<TrelDnsSdBackend> backend,
                                                 QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
{}

// Defined here because the header only forward-declares the backend, and unique_ptr needs the
// complete type to delete it.
TrelDNSServiceDiscovery::~TrelDNSServiceDiscovery() = default;

void TrelDNSServiceDiscovery::setStopFlag(const std::atomic<bool> *stop)
{
    m_backend->setStopFlag(stop);
}

bool TrelDNSServiceDiscovery::searchDNSService()
{
    bool idle = false;
    // Test and set are one atomic step, so of two threads calling at once only one gets past.
    if (!m_searching.compare_exchange_strong(idle, true)) {
        qCWarning(lcDiscovery, "a printer search is already running; this one is refused");
        return false;
    }
    QList<TrelDnsSdBackend::BrowseReply> replies;
    // An error here is logged but not returned: finishedSearch tells listeners that the search
    // ended, not that it succeeded.
    const int error = m_backend->browse(kServiceType, BrowseRounds, m_waitMs, replies);
    if (error != TrelDnsSdBackend::NoError)
        qCDebug(lcDiscovery, "DNSService add/update/remove failed %d", error);
    {
        QMutexLocker lock(&m_mutex);
        for (const TrelDnsSdBackend::BrowseReply &reply : replies) {
            if (m_linesPrinted++ == 0)
                qCDebug(lcDiscovery, "Timestamp     A/R Flags if %-25s %-25s %s", "Domain",
                        "Service Type", "Instance Name");
            const QByteArray time
                = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
            if (reply.error != TrelDnsSdBackend::NoError) {
                qCDebug(lcDiscovery, "%s  Error code %d", time.constData(), reply.error);
                continue;
            }
            if (!isSaneName(reply.instance, kMaxInstanceBytes)) {
                qCDebug(lcDiscovery, "%s  instance name refused", time.constData());
                continue;
            }
            qCDebug(lcDiscovery, "%s  %s%6X%3d %-25s %-25s %s", time.constData(),
                    reply.added ? "Add" : "Rmv", reply.flags, reply.interfaceIndex,
                    qUtf8Printable(reply.domain), qUtf8Printable(reply.serviceType),
                    qUtf8Printable(reply.instance));
            if (reply.added) {
                // An instance can be reported more than once, for example on two interfaces, but
                // is listed once. That is also why removeOne is enough below.
                if (!m_instanceList.contains(reply.instance))
                    m_instanceList.append(reply.instance);
            } else {
                m_instanceList.removeOne(reply.instance);
            }
        }
    }
    // The lock is released and the flag dropped before the signal, so a directly connected slot
    // can call getInstancesName or start a new search. QMutex is not recursive by default, and the
    // slot would deadlock on a lock still held here.
    m_searching = false;
    emit finishedSearch();
    return true;
}

void TrelDNSServiceDiscovery::interSlot(const QString &pinterName, const QString &opr)
{
    emit interSignal(pinterName, opr);
}

QStringList TrelDNSServiceDiscovery::getInstancesName()
{
    QMutexLocker lock(&m_mutex);
    // Taking the list and emptying it happen under one lock, so names added by a search in between
    // cannot be lost.
    return std::exchange(m_instanceList, {});
}

int TrelDNSServiceDiscovery::DNSServiceHostTarget(const QString &instance)
{
    if (instance.isEmpty())
        return -1;
    {
        // A new resolve makes the last instance's host and address stale.
        QMutexLocker lock(&m_mutex);
        m_hostName.clear();
        m_ipStr.clear();
    }
    TrelDnsSdBackend::ResolveReply reply;
    const int error
        = m_backend->resolve(instance, kServiceType, QStringLiteral("local"), m_waitMs, reply);
    if (error != TrelDnsSdBackend::NoError)
        return error;
    // There are two errors to tell apart: the return value covers the request and the wait,
    // reply.error what the answer itself reported.
    if (reply.error != TrelDnsSdBackend::NoError) {
        qCDebug(lcDiscovery, "Error code %d", reply.error);
        return reply.error;
    }
    if (!isSaneName(reply.hostTarget, kMaxHostBytes)) {
        qCDebug(lcDiscovery, "host name of %s refused", qUtf8Printable(instance));
        return TrelDnsSdBackend::BadParam;
    }
    qCDebug(lcDiscovery, "%s can be reached at %s:%u (interface %d)%s",
            qUtf8Printable(reply.fullName), qUtf8Printable(reply.hostTarget), unsigned(reply.port),
            reply.interfaceIndex,
            reply.flags ? qPrintable(QStringLiteral(" Flags: %1").arg(reply.flags, 0, 16).toUpper())
                        : "");
    QMutexLocker lock(&m_mutex);
    m_hostName = reply.hostTarget;
    return TrelDnsSdBackend::NoError;
}

QString TrelDNSServiceDiscovery::getHostName() const
{
    QMutexLocker lock(&m_mutex);
    return m_hostName;
}

int TrelDNSServiceDiscovery::DNSServiceIP(const QString &hostName)
{
    if (hostName.isEmpty())
        return -1;
    {
        QMutexLocker lock(&m_mutex);
        m_ipStr.clear();
    }
    QString address;
    const int error = m_backend->lookupIPv4(hostName, m_waitMs, address);
    qCDebug(lcDiscovery, "%s%6X%3d %-25s %-44s %d%s", error ? "Rmv" : "Add", 0, 0,
            qUtf8Printable(hostName), qUtf8Printable(address), 0,
            error == -65554 ? "   No Such Record"
            : error         ? qPrintable(QStringLiteral("   Error code %1").arg(error))
                            : "");
    if (error != TrelDnsSdBackend::NoError)
        return error;
    // Only a dotted address of this lookup, never the unspecified one.
    if (!isDottedIPv4(address) || address == QLatin1String("0.0.0.0"))
        return TrelDnsSdBackend::BadParam;
    QMutexLocker lock(&m_mutex);
    m_ipStr = address;
    return TrelDnsSdBackend::NoError;
}

QString TrelDNSServiceDiscovery::getIPName() const
{
    QMutexLocker lock(&m_mutex);
    return m_ipStr;
}

QString TrelDNSServiceDiscovery::addressOfInstance(const QString &instance)
{
    if (DNSServiceHostTarget(instance) != TrelDnsSdBackend::NoError)
        return QString();
    // The host name passes through m_hostName, so another resolve on this object in between would
    // change what is looked up. Calls for different instances must not overlap.
    if (DNSServiceIP(getHostName()) != TrelDnsSdBackend::NoError)
        return QString();
    return getIPName();
}

// A backslash with three digits gives one byte, and a backslash with another character gives that
// character. So "My\032Trel.local" yields the label "My Trel" and a pointer to "local", while
// "a\.b" keeps its dot inside the label.
const char *TrelDNSServiceDiscovery::GetNextLabel(const char *cstr, char label[64])
{
    char *ptr = label;
    while (*cstr && *cstr != '.') {
        char c = *cstr++;
        // A backslash that ends the string has nothing to escape and is copied as it is.
        if (c == '\\' && *cstr) {
            c = *cstr++;
            // The tests stop at the first non-digit, the terminating zero included, so cstr[1] is
            // read only when cstr[0] is a digit.
            if (std::isdigit(static_cast<unsigned char>(c))
                && std::isdigit(static_cast<unsigned char>(cstr[0]))
                && std::isdigit(static_cast<unsigned char>(cstr[1]))) {
                const int v0 = c - '0';
                const int v1 = cstr[0] - '0';
                const int v2 = cstr[1] - '0';
                const int val = v0 * 100 + v1 * 10 + v2;
                // A value over 255 stands for the digit after the escape alone.
                if (val <= 255) {
                    // A zero byte would end the label early, so \000 becomes '-'. The first digit
                    // is already consumed, hence the step of two.
                    c = val == 0 ? '-' : char(val);
                    cstr += 2;
                }
            }
        }
        *ptr++ = c;
        // 63 characters fit beside the terminator. The 64th is overwritten by it and the label is
        // refused.
        if (ptr >= label + 64) {
            label[63] = '\0';
            return nullptr;
        }
    }
    if (*cstr)
        ++cstr; // skip the dot
    *ptr = '\0';
    // After the last label the result points at the terminating zero and is not null. The call
    // after that finds an empty label and returns null, which ends a caller's loop.
    return ptr == label ? nullptr : cstr;
}

#include "moc_TrelDNSServiceDiscovery.cpp"
