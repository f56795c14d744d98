// Printer discovery through the platform's DNS-SD client against a real
// avahi-daemon. The daemon runs in a network namespace of its own with only the
// loopback interface (and a private mount namespace for its run directory), on a
// private system bus; nothing reaches the machine's own interfaces.

#include "network/TrelDNSServiceDiscovery.h"

#include "TrelTestMain.h"
#include "TrelTestProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using TrelTest::stopProcess;

namespace {

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                           QStringLiteral("/sbin"), QStringLiteral("/bin")});
}

bool waitForOutput(QProcess &process, const QByteArray &text, QByteArray &seen, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        seen += process.readAll();
        if (seen.contains(text))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(100);
    }
    return false;
}

} // namespace

class tst_DiscoveryAvahi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void publishedServiceIsFoundAndResolved();

private:
    // No blank in the path: it goes into a D-Bus address.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/trel-avahi-XXXXXX")};
    QProcess m_dbus;
    QProcess m_avahi;
    QProcess m_publish;
};

void tst_DiscoveryAvahi::initTestCase()
{
    for (const char *name :
         {"dbus-daemon", "avahi-daemon", "avahi-publish", "unshare", "ip", "mount"}) {
        if (tool(name).isEmpty())
            QFAIL(qPrintable(
                QStringLiteral("%1 is missing (scripts/packages.txt)").arg(QLatin1String(name))));
    }
    if (::geteuid() != 0)
        QSKIP(
            "making the network and mount namespaces for avahi-daemon needs root; CI runs as root");

    const QString d = m_dir.path();
    QDir(d).mkpath(QStringLiteral("run"));
    QDir(d).mkpath(QStringLiteral("avrun"));
    QFile conf(QDir(d).filePath("avahi-daemon.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(
        "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
        "[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n");
    conf.close();

    const QString socket = QDir(d).filePath("run/system_bus_socket");
    const QString bus = QStringLiteral("unix:path=") + socket;
    m_dbus.setProcessChannelMode(QProcess::MergedChannels);
    m_dbus.start(tool("dbus-daemon"), {"--system", "--nofork", "--nopidfile", "--address=" + bus});
    QVERIFY(m_dbus.waitForStarted(5000));
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(socket) && timer.elapsed() < 5000)
        QTest::qWait(20);
    QVERIFY2(QFile::exists(socket), m_dbus.readAll().constData());

    // unshare does not fork: its pid becomes avahi-daemon's through the two execs.
    const QString script
        = QStringLiteral("ip link set lo up && ip link set lo multicast on && "
                         "mount --bind '%1' /run && mkdir -p /run/avahi-daemon && "
                         "DBUS_SYSTEM_BUS_ADDRESS='%2' exec avahi-daemon -f '%3' "
                         "--no-chroot --no-drop-root --no-rlimits")
              .arg(QDir(d).filePath("avrun"), bus, QDir(d).filePath("avahi-daemon.conf"));
    m_avahi.setProcessChannelMode(QProcess::MergedChannels);
    m_avahi.start(tool("unshare"), {"--net", "--mount", "sh", "-c", script});
    QVERIFY(m_avahi.waitForStarted(5000));
    QByteArray avahiLog;
    if (!waitForOutput(m_avahi, "Server startup complete", avahiLog, 10000)) {
        stopProcess(m_avahi);
        if (avahiLog.contains("unshare"))
            QSKIP(qPrintable(QStringLiteral("the namespaces for avahi-daemon cannot be made here: ")
                             + QString::fromLocal8Bit(avahiLog.trimmed())));
        QFAIL(qPrintable(QStringLiteral("avahi-daemon did not start: ")
                         + QString::fromLocal8Bit(avahiLog)));
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.toLocal8Bit());
    qputenv("AVAHI_COMPAT_NOWARN", "1");
}

void tst_DiscoveryAvahi::cleanupTestCase()
{
    stopProcess(m_publish);
    stopProcess(m_avahi);
    stopProcess(m_dbus);
}

void tst_DiscoveryAvahi::publishedServiceIsFoundAndResolved()
{
    // A name of this run only: a withdrawn service can linger in the daemon's cache.
    const QString name = QStringLiteral("trel-test-%1-%2")
                             .arg(::getpid())
                             .arg(QDateTime::currentMSecsSinceEpoch());
    m_publish.setProcessChannelMode(QProcess::MergedChannels);
    m_publish.start(tool("avahi-publish"), {"-s", name, "_trel._tcp", "18889"});
    QByteArray seen;
    QVERIFY2(waitForOutput(m_publish, "Established", seen, 10000), seen.constData());

    TrelDNSServiceDiscovery discovery;
    discovery.setWaitMs(5000);
    QStringList found;
    for (int attempt = 0; attempt < 5 && !found.contains(name); ++attempt) {
        QVERIFY(discovery.searchDNSService());
        found += discovery.getInstancesName();
    }
    QVERIFY2(found.contains(name), qPrintable(found.join(QLatin1Char(','))));

    QCOMPARE(discovery.DNSServiceHostTarget(name), 0);
    const QString host = discovery.getHostName();
    QVERIFY2(host.contains(QLatin1String(".local")), qPrintable(host));
    QCOMPARE(discovery.DNSServiceIP(host), 0);
    QCOMPARE(discovery.getIPName(), QStringLiteral("127.0.0.1"));
    QCOMPARE(discovery.addressOfInstance(name), QStringLiteral("127.0.0.1"));
    discovery.setWaitMs(1000);
    QVERIFY(discovery.DNSServiceHostTarget(QStringLiteral("trel-test-nobody-%1").arg(::getpid()))
            != 0);
    QCOMPARE(discovery.getHostName(), QString());
}

TREL_TEST_GUILESS_MAIN(tst_DiscoveryAvahi)
#include "tst_discoveryavahi.moc"
