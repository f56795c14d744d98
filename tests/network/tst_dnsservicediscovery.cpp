// Printer discovery logic over a scripted DNS-SD backend.

#include "TrelSignalWait.h"
#include "network/TrelDNSServiceDiscovery.h"
#include "network/TrelDnsSdBackend.h"

#include "TrelTestMain.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// Answers from tables; a browse may be held until released.
class FakeBackend final : public TrelDnsSdBackend
{
public:
    QList<QList<BrowseReply>> browses; // one entry per browse, taken in order
    QHash<QString, ResolveReply> resolves;
    QHash<QString, QPair<int, QString>> lookups; // host -> (error, address)
    QSemaphore *holdBrowse = nullptr;
    QSemaphore browseEntered;
    std::atomic<int> browseCount{0};
    QStringList lookedUp;

    int browse(const QString &, int, int, QList<BrowseReply> &replies) override
    {
        ++browseCount;
        browseEntered.release();
        if (holdBrowse)
            holdBrowse->acquire();
        QMutexLocker lock(&mutex);
        if (browses.isEmpty())
            return Unknown;
        replies = browses.takeFirst();
        return NoError;
    }
    int resolve(const QString &instance, const QString &, const QString &domain, int,
                ResolveReply &reply) override
    {
        if (domain != QLatin1String("local"))
            return BadParam;
        if (!resolves.contains(instance))
            return Unknown;
        reply = resolves.value(instance);
        return NoError;
    }
    int lookupIPv4(const QString &host, int, QString &address) override
    {
        lookedUp.append(host);
        const auto found = lookups.value(host, {Unknown, QString()});
        address = found.second;
        return found.first;
    }

    QMutex mutex;
};

TrelDnsSdBackend::BrowseReply added(const QString &name, bool add = true)
{
    TrelDnsSdBackend::BrowseReply reply;
    reply.instance = name;
    reply.added = add;
    reply.serviceType = QStringLiteral("_trel._tcp.");
    reply.domain = QStringLiteral("local.");
    return reply;
}

TrelDnsSdBackend::ResolveReply resolvedTo(const QString &host, int error = 0)
{
    TrelDnsSdBackend::ResolveReply reply;
    reply.hostTarget = host;
    reply.port = 21;
    reply.error = error;
    return reply;
}

} // namespace

class tst_DnsServiceDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void instanceList();
    void refusesInvalidInstanceNames_data();
    void refusesInvalidInstanceNames();
    void emptyNamesReturnMinusOne();
    void failedResolveIsNeverProbed_data();
    void failedResolveIsNeverProbed();
    void secondSearchWhileOneRunsIsRefused();
    void searchOnWorkerThread();
    void nextLabel_data();
    void nextLabel();
};

void tst_DnsServiceDiscovery::instanceList()
{
    auto backend = std::make_unique<FakeBackend>();
    backend->browses = {{added("Lab A"), added("Lab B"), added("Lab A")},
                        {added("Lab B", false), added("Lab C")}};
    TrelDNSServiceDiscovery discovery(std::move(backend));
    QSignalSpy finished(&discovery, &TrelDNSServiceDiscovery::finishedSearch);
    QVERIFY(discovery.searchDNSService());
    QCOMPARE(finished.count(), 1);
    QVERIFY(discovery.searchDNSService()); // the list grows until it is taken
    QCOMPARE(discovery.getInstancesName(),
             (QStringList{QStringLiteral("Lab A"), QStringLiteral("Lab C")}));
    QCOMPARE(discovery.getInstancesName(), QStringList());
    QVERIFY(discovery.searchDNSService()); // nothing answers: still finished, nothing found
    QCOMPARE(finished.count(), 3);
    QCOMPARE(discovery.getInstancesName(), QStringList());
}

void tst_DnsServiceDiscovery::refusesInvalidInstanceNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("64 bytes") << QString(64, QLatin1Char('x'));
    QTest::newRow("invalid UTF-8") << QString::fromUtf8("Lab \xff\xfe");
    QTest::newRow("empty") << QString();
}

void tst_DnsServiceDiscovery::refusesInvalidInstanceNames()
{
    QFETCH(QString, name);
    auto backend = std::make_unique<FakeBackend>();
    backend->browses = {{added(name), added(QString(63, QLatin1Char('y')))}};
    TrelDNSServiceDiscovery discovery(std::move(backend));
    discovery.searchDNSService();
    QCOMPARE(discovery.getInstancesName(), QStringList{QString(63, QLatin1Char('y'))});
}

void tst_DnsServiceDiscovery::emptyNamesReturnMinusOne()
{
    auto backend = std::make_unique<FakeBackend>();
    backend->resolves.insert(QStringLiteral("Lab A"), resolvedTo(QStringLiteral("kova.local.")));
    TrelDNSServiceDiscovery discovery(std::move(backend));
    QCOMPARE(discovery.DNSServiceHostTarget(QStringLiteral("Lab A")), 0);
    QCOMPARE(discovery.DNSServiceHostTarget(QString()), -1);
    QCOMPARE(discovery.getHostName(), QStringLiteral("kova.local.")); // left as it was
    QCOMPARE(discovery.DNSServiceIP(QString()), -1);
}

void tst_DnsServiceDiscovery::failedResolveIsNeverProbed_data()
{
    QTest::addColumn<int>(
        "secondKind"); // 0 no reply, 1 reply with error, 2 lookup gives 0.0.0.0, 3 lookup error
    QTest::newRow("second resolve unanswered") << 0;
    QTest::newRow("second resolve with error code") << 1;
    QTest::newRow("second lookup gives 0.0.0.0") << 2;
    QTest::newRow("second lookup fails") << 3;
}

void tst_DnsServiceDiscovery::failedResolveIsNeverProbed()
{
    QFETCH(int, secondKind);
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend *fake = backend.get();
    fake->resolves.insert(QStringLiteral("Lab A"), resolvedTo(QStringLiteral("a.local.")));
    fake->lookups.insert(QStringLiteral("a.local."), {0, QStringLiteral("127.0.0.5")});
    if (secondKind == 1)
        fake->resolves.insert(QStringLiteral("Lab B"),
                              resolvedTo(QStringLiteral("b.local."), -65554));
    if (secondKind >= 2) {
        fake->resolves.insert(QStringLiteral("Lab B"), resolvedTo(QStringLiteral("b.local.")));
        fake->lookups.insert(QStringLiteral("b.local."),
                             secondKind == 2
                                 ? QPair<int, QString>{0, QStringLiteral("0.0.0.0")}
                                 : QPair<int, QString>{-65554, QStringLiteral("0.0.0.0")});
    }
    TrelDNSServiceDiscovery discovery(std::move(backend));
    QCOMPARE(discovery.addressOfInstance(QStringLiteral("Lab A")), QStringLiteral("127.0.0.5"));

    // The panels' own sequence: resolve, host name, lookup, address.
    QVERIFY(discovery.DNSServiceHostTarget(QStringLiteral("Lab B")) != 0 || secondKind >= 2);
    const QString host = discovery.getHostName();
    QCOMPARE(host.isEmpty(), secondKind < 2);
    discovery.DNSServiceIP(host);
    QCOMPARE(discovery.getIPName(), QString()); // neither Lab A's address nor 0.0.0.0
    QCOMPARE(discovery.addressOfInstance(QStringLiteral("Lab B")), QString());
    QCOMPARE(fake->lookedUp.count(QStringLiteral("a.local.")), 1); // only for Lab A itself
}

void tst_DnsServiceDiscovery::secondSearchWhileOneRunsIsRefused()
{
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend *fake = backend.get();
    QSemaphore hold;
    fake->holdBrowse = &hold;
    fake->browses = {{added("Lab A")}};
    TrelDNSServiceDiscovery discovery(std::move(backend));
    QThread *first = QThread::create([&] { discovery.searchDNSService(); });
    first->start();
    fake->browseEntered.acquire(); // the first search waits in its browse
    QCOMPARE(discovery.searchDNSService(), false);
    QCOMPARE(fake->browseCount.load(), 1);
    hold.release();
    QVERIFY(first->wait(5000));
    delete first;
    QCOMPARE(discovery.getInstancesName(), QStringList{QStringLiteral("Lab A")});
    fake->holdBrowse = nullptr;
    QVERIFY(discovery.searchDNSService()); // and may start again afterwards
}

void tst_DnsServiceDiscovery::searchOnWorkerThread()
{
    auto backend = std::make_unique<FakeBackend>();
    backend->browses = {{added("Lab A")}};
    auto *discovery = new TrelDNSServiceDiscovery(std::move(backend));
    QThread thread;
    discovery->moveToThread(&thread);
    connect(&thread, &QThread::finished, discovery, &QObject::deleteLater);
    thread.start();
    QSignalSpy finished(discovery, &TrelDNSServiceDiscovery::finishedSearch);
    QMetaObject::invokeMethod(discovery, &TrelDNSServiceDiscovery::searchDNSService,
                              Qt::QueuedConnection);
    QVERIFY(TrelTest::caught(finished, 5000));
    QCOMPARE(discovery->getInstancesName(), QStringList{QStringLiteral("Lab A")});
    thread.quit();
    thread.wait();
}

void tst_DnsServiceDiscovery::nextLabel_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<int>("rest"); // offset of the returned position, -1 for null
    QTest::newRow("plain") << QByteArray("kova.local.") << QByteArray("kova") << 5;
    QTest::newRow("last label") << QByteArray("local") << QByteArray("local") << 5;
    QTest::newRow("escaped dot") << QByteArray("Lab\\.A.local") << QByteArray("Lab.A") << 7;
    QTest::newRow("decimal escape") << QByteArray("Lab\\032A.x") << QByteArray("Lab A") << 9;
    QTest::newRow("code 0") << QByteArray("a\\000b") << QByteArray("a-b") << 6;
    QTest::newRow("over 255") << QByteArray("a\\300b") << QByteArray("a300b") << 6;
    QTest::newRow("trailing escape") << QByteArray("ab\\") << QByteArray("ab\\") << 3;
    QTest::newRow("empty label") << QByteArray(".local") << QByteArray("") << -1;
    QTest::newRow("63 characters") << QByteArray(63, 'x') + ".y" << QByteArray(63, 'x') << 64;
    QTest::newRow("64 characters") << QByteArray(64, 'x') << QByteArray(63, 'x') << -1;
}

void tst_DnsServiceDiscovery::nextLabel()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, label);
    QFETCH(int, rest);
    char buffer[64];
    const char *next = TrelDNSServiceDiscovery::GetNextLabel(name.constData(), buffer);
    QCOMPARE(next ? int(next - name.constData()) : -1, rest);
    QCOMPARE(QByteArray(buffer), label);
}

TREL_TEST_GUILESS_MAIN(tst_DnsServiceDiscovery)
#include "tst_dnsservicediscovery.moc"
