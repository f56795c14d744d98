// The platform's DNS-SD client: browse and resolve through Avahi's compatibility
// library (dns_sd.h); Debian's has no DNSServiceGetAddrInfo, so the IPv4 lookup goes
// to avahi-client's host-name resolver on the same system bus.

#include "network/TrelDnsSdBackend.h"

#include <QLoggingCategory>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>
#include <dns_sd.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/select.h>

// The category is defined beside the discovery class. The declaration has to stay outside the
// unnamed namespace, or it would name a different function that has no definition.
Q_DECLARE_LOGGING_CATEGORY(lcDiscovery)

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the reference's socket: 1 readable, 0 nothing within waitMs, -1 failed,
// -2 interrupted by a signal.
int waitReadable(DNSServiceRef ref, int waitMs)
{
    const int fd = DNSServiceRefSockFD(ref);
    // A descriptor at or past FD_SETSIZE does not fit in an fd_set, and FD_SET would write outside
    // it.
    if (fd < 0 || fd >= FD_SETSIZE)
        return -1;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    // timeval takes seconds and microseconds: 1500 ms become 1 and 500000.
    timeval tv{waitMs / 1000, (waitMs % 1000) * 1000};
    const int r = ::select(fd + 1, &readable, nullptr, nullptr, &tv);
    if (r < 0) {
        qCDebug(lcDiscovery, "select() returned %d errno %d %s", r, errno, std::strerror(errno));
        return errno == EINTR ? -2 : -1;
    }
    return r > 0 ? 1 : 0;
}

// TXT entries escaped for the debug output, each within its record.
QByteArray escapedTxt(const QByteArray &txt)
{
    QByteArray out;
    int i = 0;
    while (i < txt.size()) {
        // An entry is a length byte followed by that many bytes: 3, 'a', '=', '1' comes out as "
        // a=1". The byte is read as unsigned because a length above 127 could otherwise turn
        // negative.
        const int len = static_cast<unsigned char>(txt.at(i++));
        // A length that runs past the record, such as 5 with 3 bytes left, ends the output with a
        // marker instead of reading on.
        if (len > txt.size() - i)
            return out + " << invalid data >>";
        out += ' ';
        for (const char c : txt.mid(i, len)) {
            // The backslash is escaped too, so a \x in the output can only stand for an escaped
            // byte. A newline shows as \x0a.
            if (c >= 0x20 && c < 0x7f && c != '\\')
                out += c;
            else
                out += "\\x"
                       + QByteArray::number(static_cast<unsigned char>(c), 16)
                             .rightJustified(2, '0');
        }
        i += len;
    }
    return out;
}

// Handed to browseReply as its void pointer. It lives on the stack of browse, which deallocates
// the reference before returning, so no callback can outlive it.
struct BrowseContext
{
    QList<TrelDnsSdBackend::BrowseReply> *replies;
};

// Runs inside DNSServiceProcessResult, on the thread that called browse, once per reply, so
// several replies may be appended before browse looks at the list again. A reply carrying an error
// is appended too and also ends the browse; searchDNSService skips it later.
void DNSSD_API browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                           DNSServiceErrorType error, const char *name, const char *type,
                           const char *domain, void *context)
{
    TrelDnsSdBackend::BrowseReply reply;
    reply.error = error;
    reply.flags = flags;
    reply.added = flags & kDNSServiceFlagsAdd;
    reply.interfaceIndex = int(interfaceIndex);
    if (name)
        reply.instance = QString::fromUtf8(name);
    if (type)
        reply.serviceType = QString::fromUtf8(type);
    if (domain)
        reply.domain = QString::fromUtf8(domain);
    static_cast<BrowseContext *>(context)->replies->append(reply);
}

// answered is kept apart from the error because a reply that reports an error is still an answer
// and must end the wait.
struct ResolveContext
{
    TrelDnsSdBackend::ResolveReply *reply;
    bool answered = false;
};

void DNSSD_API resolveReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                            DNSServiceErrorType error, const char *fullName, const char *hostTarget,
                            uint16_t port, uint16_t txtLen, const unsigned char *txtRecord,
                            void *context)
{
    auto *resolve = static_cast<ResolveContext *>(context);
    TrelDnsSdBackend::ResolveReply *reply = resolve->reply;
    resolve->answered = true;
    reply->error = error;
    reply->flags = flags;
    reply->interfaceIndex = int(interfaceIndex);
    if (fullName)
        reply->fullName = QString::fromUtf8(fullName);
    if (hostTarget)
        reply->hostTarget = QString::fromUtf8(hostTarget);
    // The port arrives in network byte order.
    reply->port = ntohs(port);
    if (txtRecord)
        reply->txtRecord = QByteArray(reinterpret_cast<const char *>(txtRecord), txtLen);
    qCDebug(lcDiscovery, "TXT:%s", escapedTxt(reply->txtRecord).constData());
}

// error starts as Unknown, so a timeout, a stop request or a resolver that could not be created is
// reported as a failure without code of its own.
struct LookupContext
{
    AvahiSimplePoll *poll = nullptr;
    QString address;
    int error = TrelDnsSdBackend::Unknown;
    bool done = false;
};

void hostResolved(AvahiHostNameResolver *, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                  const char *, const AvahiAddress *a, AvahiLookupResultFlags, void *userdata)
{
    auto *context = static_cast<LookupContext *>(userdata);
    context->done = true;
    // Any other event or address family falls to the branch below, whose code DNSServiceIP logs as
    // "No Such Record".
    if (event == AVAHI_RESOLVER_FOUND && a && a->proto == AVAHI_PROTO_INET) {
        char text[AVAHI_ADDRESS_STR_MAX];
        avahi_address_snprint(text, sizeof text, a);
        context->address = QString::fromLatin1(text);
        context->error = TrelDnsSdBackend::NoError;
    } else {
        context->error = -65554; // no such record
    }
    avahi_simple_poll_quit(context->poll);
}

// What is left of a wait, in slices short enough that a stop request is seen soon.
int waitSlice(Clock::time_point deadline)
{
    constexpr long long kSliceMs = 100;
    // With 250 ms left the callers wait about 100, 100 and 50 ms. Less than 1 ms truncates to 0,
    // which they take as the end of the wait. The steady clock keeps changes of the system time
    // from stretching or cutting it.
    const long long left
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::min(left, kSliceMs));
}

// The three calls share one pattern: open a handle, wait in slices against a deadline fixed at the
// start, look at the stop flag before each slice, and free the handle before returning.
class SystemBackend final : public TrelDnsSdBackend
{
public:
    int browse(const QString &serviceType, int rounds, int waitMs,
               QList<BrowseReply> &replies) override
    {
        DNSServiceRef ref = nullptr;
        BrowseContext context{&replies};
        const DNSServiceErrorType error
            = DNSServiceBrowse(&ref, 0, kDNSServiceInterfaceIndexAny,
                               serviceType.toUtf8().constData(), nullptr, browseReply, &context);
        // A failed start leaves no reference to deallocate, so returning here leaks nothing.
        // Success without a reference becomes Unknown, so the caller does not see 0 for a browse
        // that never ran.
        if (error != kDNSServiceErr_NoError || !ref) {
            qCDebug(lcDiscovery, "DNSService call failed %ld", long(error));
            return error != kDNSServiceErr_NoError ? int(error) : Unknown;
        }
        // The first message that carries a reply ends the browse; a message without one
        // (Avahi's library also wakes for its own bookkeeping) does not count.
        int result = Unknown;
        int interruptions = 0;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
        while (replies.isEmpty() && !stopped()) {
            const int left = waitSlice(deadline);
            if (left <= 0)
                break;
            const int ready = waitReadable(ref, left);
            // rounds limits how often a signal may interrupt the wait: with 6, five interruptions
            // are retried and the sixth falls through to the break below. The total time is
            // bounded by waitMs alone.
            if (ready == -2 && ++interruptions < rounds)
                continue;
            // A slice without data is not the end; the loop goes back to check the stop flag and
            // the deadline.
            if (ready == 0)
                continue;
            if (ready != 1)
                break;
            // Called only once the socket is readable, because it blocks until the daemon has sent
            // something.
            const DNSServiceErrorType processed = DNSServiceProcessResult(ref);
            if (processed != kDNSServiceErr_NoError) {
                qCDebug(lcDiscovery, "DNSServiceProcessResult returned %d", int(processed));
                result = int(processed);
                break;
            }
            if (!replies.isEmpty())
                result = NoError;
        }
        DNSServiceRefDeallocate(ref);
        return result;
    }

    int resolve(const QString &instance, const QString &serviceType, const QString &domain,
                int waitMs, ResolveReply &reply) override
    {
        DNSServiceRef ref = nullptr;
        reply.error = Unknown;
        ResolveContext context{&reply};
        const DNSServiceErrorType error = DNSServiceResolve(
            &ref, 0, kDNSServiceInterfaceIndexAny, instance.toUtf8().constData(),
            serviceType.toUtf8().constData(), domain.toUtf8().constData(), resolveReply, &context);
        if (error != kDNSServiceErr_NoError || !ref)
            return error != kDNSServiceErr_NoError ? int(error) : Unknown;
        int result = Unknown;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
        while (!context.answered && !stopped()) {
            const int left = waitSlice(deadline);
            if (left <= 0)
                break;
            const int ready = waitReadable(ref, left);
            // Interruptions are not counted here as they are in browse; only the deadline or a
            // stop request ends the retries.
            if (ready == -2 || ready == 0)
                continue;
            if (ready != 1)
                break;
            result = int(DNSServiceProcessResult(ref));
            if (result != kDNSServiceErr_NoError)
                break;
        }
        // Messages were processed but none carried the reply, so the 0 of the last
        // DNSServiceProcessResult must not pass for success.
        if (!context.answered && result == NoError)
            result = Unknown;
        DNSServiceRefDeallocate(ref);
        return result;
    }

    int lookupIPv4(const QString &hostName, int waitMs, QString &address) override
    {
        LookupContext context;
        context.poll = avahi_simple_poll_new();
        if (!context.poll)
            return Unknown;
        int clientError = 0;
        // Without AVAHI_CLIENT_NO_FAIL among the flags, creation fails when the daemon is not
        // running instead of waiting for it to appear.
        AvahiClient *client = avahi_client_new(avahi_simple_poll_get(context.poll),
                                               AvahiClientFlags(0), nullptr, nullptr, &clientError);
        if (!client) {
            qCDebug(lcDiscovery, "avahi client: %s", avahi_strerror(clientError));
            avahi_simple_poll_free(context.poll);
            return Unknown;
        }
        AvahiHostNameResolver *resolver = avahi_host_name_resolver_new(
            client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, hostName.toUtf8().constData(),
            AVAHI_PROTO_INET, AvahiLookupFlags(0), hostResolved, &context);
        if (resolver) {
            const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
            while (!context.done && !stopped()) {
                const int left = waitSlice(deadline);
                if (left <= 0)
                    break;
                // hostResolved runs inside this call and sets done. A nonzero result means the
                // poll failed or was told to quit.
                if (avahi_simple_poll_iterate(context.poll, left) != 0)
                    break;
            }
            // The order matters: freeing the client also frees its resolvers, so the resolver has
            // to go first, and the poll goes last because the client still uses it.
            avahi_host_name_resolver_free(resolver);
        }
        avahi_client_free(client);
        avahi_simple_poll_free(context.poll);
        // address is written only on success; after a failure the caller's string keeps what it
        // held.
        if (context.error == NoError)
            address = context.address;
        return context.error;
    }
};

} // namespace

// Callers see only the interface, so the Avahi headers and the class stay private to these
// sources.
std::unique_ptr<TrelDnsSdBackend> makeSystemDnsSdBackend()
{
    return std::make_unique<SystemBackend>();
}
