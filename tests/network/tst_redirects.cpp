// Every client of the online services against a local HTTPS server that redirects: a
// redirect on the same server is followed, one to another port or host ends the request
// before anything (token, log, serial number) reaches the other origin.

#include "network/TrelAccountService.h"
#include "network/TrelFirmwareUpdate.h"
#include "network/TrelSeverCommunication.h"
#include "network/TrelSoftUpdate.h"
#include "network/TrelUploadingLogInfos.h"

#include "TrelTestMain.h"
#include "TrelTlsTestServer.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The update check is given this phrase, and redirectToken derives from it the token that must
// show up in the request.
const QString redirectPhrase = QStringLiteral("redirect-phrase-19c");
// Planted in a field each client really sends: the version of the update check, the device id of
// the firmware request, the JSON "serial" of the other three. Letters, digits and hyphens pass
// through form and JSON encoding unchanged, so a plain byte search finds it.
const QByteArray redirectSecret = "SN-SECRET-0042";

// The bearer token as the update check sends it: MD5 taken twice, the second time over the hex
// text of the first.
QByteArray redirectToken()
{
    return TrelSoftUpdate::getMd5(TrelSoftUpdate::getMd5(redirectPhrase)).toLatin1();
}

// The path serves twice: redirectRunClient sends the client there, and onlySameOrigin registers
// the redirect under it. If the two differed, the redirect would never be triggered. The uploader
// gets only the base address and adds "/log/save" itself, so its entry has to match that.
QString redirectStartPath(const QString &client)
{
    if (client == QLatin1String("update check"))
        return QStringLiteral("/v1/upper-software/upgrade");
    if (client == QLatin1String("print-log uploader"))
        return QStringLiteral("/log/save");
    return QStringLiteral("/start");
}

// Runs one request of the client to base + its start path, to its end.
bool redirectRunClient(const QString &client, const QString &base)
{
    const QString url = base + redirectStartPath(client);
    const QJsonObject log{{QStringLiteral("serial"), QString::fromLatin1(redirectSecret)}};
    if (client == QLatin1String("update check")) {
        TrelSoftUpdate checker;
        checker.setEndpoint(QUrl(url));
        checker.setTokenPhrase(redirectPhrase);
        checker.setTimeoutMs(3000);
        checker.setUpdateInfo(QStringLiteral("dental_v2"), QStringLiteral("mac"),
                              QString::fromLatin1(redirectSecret), QString());
        checker.start();
        // The 6000 ms outlast the client's own 3000 ms timeout, so a stalled request ends by
        // itself first. The checker is local and has to be finished before it goes out of scope.
        return QTest::qWaitFor([&checker] { return checker.isFinished(); }, 6000);
    }
    if (client == QLatin1String("firmware request")) {
        TrelFirmwareUpdate firmware;
        firmware.setServiceUrl(QUrl(url));
        firmware.setDeviceId(QString::fromLatin1(redirectSecret));
        firmware.setFirmwareVersion(QStringLiteral("v1"));
        firmware.start();
        return QTest::qWaitFor([&firmware] { return firmware.isFinished(); }, 6000);
    }
    if (client == QLatin1String("REST helper")) {
        TrelSeverCommunication::setTimeoutMs(3000);
        // The outcome of the call is not looked at; the request lists of the two servers decide
        // the test.
        TrelSeverCommunication::PostDataArray(url, log);
        return true;
    }
    if (client == QLatin1String("print-log uploader")) {
        TrelUploadingLogInfos uploader;
        uploader.setBaseUrl(base);
        uploader.setTimeoutMs(3000);
        QSignalSpy results(&uploader, &TrelUploadingLogInfos::sendCommunicateResult);
        QJsonObject body = log;
        uploader.postPrintLogInfo(body);
        // wait() sees only a signal emitted after it begins, so the result has to arrive through
        // the event loop. The size check rejects a second report for the same log.
        return results.wait(5000) && results.size() == 1;
    }
    if (client == QLatin1String("account")) {
        TrelAccount::setWaitMs(3000);
        QNetworkAccessManager manager;
        TrelAccount::post(manager, QUrl(url), "application/json",
                          "{\"serial\":\"" + redirectSecret + "\"}");
        // The wait is static state; without this the 3000 ms would carry over into later calls.
        TrelAccount::setWaitMs(0);
        return true;
    }
    // A client name without a branch fails the row instead of passing with nothing sent.
    return false;
}

bool redirectCarriesSecret(const TrelTest::TlsTestServer::Request &request)
{
    return request.head.contains(redirectToken()) || request.head.contains(redirectSecret)
           || request.body.contains(redirectSecret);
}

} // namespace

// Each row registers one redirect on m_origin, runs one client against it and then reads the
// request lists of both servers. The servers live for the whole run, so every row has to clear
// what the one before left in them.
class tst_redirects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void onlySameOrigin_data();
    void onlySameOrigin();

private:
    std::unique_ptr<TrelTest::TlsTestServer> m_origin;
    std::unique_ptr<TrelTest::TlsTestServer> m_other;
};

void tst_redirects::initTestCase()
{
    m_origin = std::make_unique<TrelTest::TlsTestServer>();
    m_other = std::make_unique<TrelTest::TlsTestServer>();
    QVERIFY2(m_origin->isListening(), qPrintable(m_origin->error()));
    QVERIFY2(m_other->isListening(), qPrintable(m_other->error()));
    // Both servers are trusted, so that only the redirect rule keeps a client from the
    // other one.
    QSslConfiguration trust = m_origin->clientConfiguration();
    trust.addCaCertificates(m_other->clientConfiguration().caCertificates());
    // redirectRunClient gives the clients no TLS settings, so this process-wide default has to be
    // in place before the first row.
    QSslConfiguration::setDefaultConfiguration(trust);
}

void tst_redirects::cleanupTestCase()
{
    m_other.reset();
    m_origin.reset();
}

void tst_redirects::onlySameOrigin_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("target");
    // These names select the branch in redirectRunClient and must match it letter for letter. Five
    // clients with three targets make 15 rows.
    const char *clients[]
        = {"update check", "firmware request", "REST helper", "print-log uploader", "account"};
    for (const char *client : clients) {
        QTest::addRow("%s, same server", client) << QString::fromLatin1(client) << "same";
        QTest::addRow("%s, other port", client) << QString::fromLatin1(client) << "port";
        QTest::addRow("%s, other host", client) << QString::fromLatin1(client) << "host";
    }
}

void tst_redirects::onlySameOrigin()
{
    QFETCH(QString, client);
    QFETCH(QString, target);
    m_origin->requests.clear();
    m_other->requests.clear();
    m_origin->redirects.clear();
    m_origin->body = R"({"code":404})";
    m_other->body = R"({"code":404})";

    const QString path = redirectStartPath(client);
    // A bare path resolves against the server that sent it, which makes this the same-origin case.
    // The other targets are full URLs to m_other; the host case reaches that same server under the
    // name localhost.
    QByteArray location = "/moved";
    if (target == QLatin1String("port"))
        location = m_other->url(QStringLiteral("/moved")).toLatin1();
    else if (target == QLatin1String("host"))
        location = m_other->url(QStringLiteral("/moved"))
                       .replace(QLatin1String("127.0.0.1"), QLatin1String("localhost"))
                       .toLatin1();
    m_origin->redirects.insert(path.toLatin1(), location);

    QVERIFY(redirectRunClient(client, m_origin->url(QString())));
    // Gives a late request time to arrive, so that an empty list means something.
    QTest::qWait(100);
    QVERIFY(!m_origin->requests.isEmpty());
    // The secret must have reached the first server; otherwise a client that sends nothing would
    // pass the checks on the other one.
    QVERIFY(redirectCarriesSecret(m_origin->requests.first()));
    // A client may send a request again on a fresh connection; what counts is where the
    // requests went.
    const auto moved = [](const QList<TrelTest::TlsTestServer::Request> &requests) {
        QList<TrelTest::TlsTestServer::Request> found;
        for (const auto &request : requests)
            if (request.head.startsWith("POST /moved "))
                found.append(request);
        return found;
    };
    if (target == QLatin1String("same")) {
        // The rule lets the service move its own pages, request and all.
        const auto followed = moved(m_origin->requests);
        QVERIFY(!followed.isEmpty());
        QVERIFY(redirectCarriesSecret(followed.first()));
    } else {
        // A refused redirect must not be retried as "/moved" on the first server either. On the
        // other server any request counts, whatever its path or method.
        QVERIFY(moved(m_origin->requests).isEmpty());
        QCOMPARE(m_other->requests.size(), 0);
    }
}

TREL_TEST_GUI_MAIN(tst_redirects)
#include "tst_redirects.moc"
