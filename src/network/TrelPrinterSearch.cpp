#include "network/TrelPrinterSearch.h"

#include "network/TrelDNSServiceDiscovery.h"
#include "network/TrelDnsSdBackend.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>

Q_DECLARE_LOGGING_CATEGORY(lcDiscovery)

namespace {

constexpr int kMaxIdentityField = 64;
constexpr int kStopSliceMs = 50;

bool isSaneIdentityField(const QString &text)
{
    if (text.isEmpty() || text.size() > kMaxIdentityField)
        return false;
    for (const QChar c : text) {
        if (!c.isPrint() || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

bool connectsWithin(const QString &address, int port, int timeoutMs, const std::atomic<bool> *stop)
{
    if (!isDottedIPv4(address) || port <= 0 || port > 65535)
        return false;
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(quint16(port));
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &sin.sin_addr) != 1)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&sin), sizeof sin) == 0;
    if (!connected && errno == EINPROGRESS) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        pollfd p{fd, POLLOUT, 0};
        for (;;) {
            if (stop && stop->load())
                break;
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                break;
            const int r = ::poll(&p, 1, int(std::min<long long>(left, kStopSliceMs)));
            if (r > 0) {
                int error = 0;
                socklen_t len = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
                connected = error == 0;
                break;
            }
            if (r < 0 && errno != EINTR)
                break;
        }
    }
    ::close(fd);
    return connected;
}

} // namespace

TrelPrinterIdentity checkedPrinterIdentity(const QString &token, TrelTwoPartAlias twoPart)
{
    TrelPrinterIdentity identity = splitPrinterIdentity(token, twoPart);
    if (!identity.isValid() || !isSaneIdentityField(identity.serial)
        || !isSaneIdentityField(identity.alias) || identity.netName.size() > kMaxIdentityField)
        return TrelPrinterIdentity();
    return identity;
}

bool isPrinterReachable(const QString &address, int port, int timeoutMs)
{
    return connectsWithin(address, port, timeoutMs, nullptr);
}

TrelPrinterSearch::TrelPrinterSearch(TrelDNSServiceDiscovery *discovery, QObject *parent)
    : QObject(parent)
    , m_thread(std::make_unique<QThread>())
    , m_discovery(discovery ? discovery : new TrelDNSServiceDiscovery)
    , m_worker(new QObject)
{
    qRegisterMetaType<TrelFoundPrinter>();
    qRegisterMetaType<QList<TrelFoundPrinter>>();
    m_discovery->setStopFlag(&m_stop);
    m_thread->setObjectName(QStringLiteral("printer search"));
    m_discovery->moveToThread(m_thread.get());
    m_worker->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_thread.get(), &QThread::finished, m_discovery, &QObject::deleteLater);
    m_thread->start(QThread::InheritPriority);
}

TrelPrinterSearch::~TrelPrinterSearch()
{
    m_stop = true;
    m_thread->quit();
    m_thread->wait();
}

void TrelPrinterSearch::search(int port, int probeMs)
{
    ++m_pending;
    QPointer<TrelPrinterSearch> self(this);
    QMetaObject::invokeMethod(
        m_worker,
        [this, self, port, probeMs] {
            const QList<TrelFoundPrinter> found = runSearch(port, probeMs);
            // Back on the owner's thread; nothing arrives once the owner is gone.
            QMetaObject::invokeMethod(
                this,
                [self, found] {
                    if (!self)
                        return;
                    --self->m_pending;
                    emit self->searchFinished(found);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TrelPrinterSearch::checkReachable(const QStringList &addresses, int port, int timeoutMs)
{
    QPointer<TrelPrinterSearch> self(this);
    QMetaObject::invokeMethod(
        m_worker,
        [this, self, addresses, port, timeoutMs] {
            for (const QString &address : addresses) {
                if (m_stop)
                    return;
                const bool reachable = connectsWithin(address, port, timeoutMs, &m_stop);
                QMetaObject::invokeMethod(
                    this,
                    [self, address, reachable] {
                        if (self)
                            emit self->reachabilityChecked(address, reachable);
                    },
                    Qt::QueuedConnection);
            }
        },
        Qt::QueuedConnection);
}

QList<TrelFoundPrinter> TrelPrinterSearch::runSearch(int port, int probeMs)
{
    QList<TrelFoundPrinter> found;
    if (m_stop || !m_discovery->searchDNSService())
        return found;
    for (const QString &instance : m_discovery->getInstancesName()) {
        if (m_stop)
            break;
        TrelFoundPrinter record;
        record.instance = instance;
        m_discovery->DNSServiceHostTarget(instance);
        record.hostName = m_discovery->getHostName().simplified();
        if (!record.hostName.isEmpty()) {
            m_discovery->DNSServiceIP(record.hostName);
            record.address = m_discovery->getIPName();
        }
        if (!record.address.isEmpty() && !m_stop) {
            record.token
                = probePrinterGreeting(record.address, port, probeMs, &m_stop).simplified();
            record.identity = checkedPrinterIdentity(record.token);
        }
        qCDebug(lcDiscovery, "found %s: host %s, address %s, identity %s", qUtf8Printable(instance),
                qUtf8Printable(record.hostName), qUtf8Printable(record.address),
                qUtf8Printable(record.token));
        found.append(record);
    }
    return found;
}

#include "moc_TrelPrinterSearch.cpp"
