#include "TrelLoopbackHttpServer.h"
#include "TrelMemoryCredentialStore.h"
#include "TrelTestMain.h"

#include "network/TrelAccount.h"
#include "network/TrelAccountService.h"
#include "network/TrelCredentialStore.h"
#include "scene/TrelConstants.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace TrelAccount;

namespace {

QByteArray accountReply(const QJsonValue &code, int id, const QString &lastname,
                        const QString &token = QStringLiteral("t1"))
{
    QJsonObject data{{QStringLiteral("customer_id"), id},
                     {QStringLiteral("email"), QStringLiteral("a@b.c")},
                     {QStringLiteral("firstname"), QStringLiteral("Abc")},
                     {QStringLiteral("lastname"), lastname},
                     {QStringLiteral("token"), token},
                     {QStringLiteral("pic_path"), QStringLiteral("/p.png")}};
    QJsonObject object{{QStringLiteral("code"), code},
                       {QStringLiteral("msg"), QStringLiteral("m")},
                       {QStringLiteral("data"), data}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

struct AccountRecorder : HttpOper::HttpDelegate
{
    void httpRequireResult(HttpOper::OperType type, const QByteArray &data) override
    {
        calls.append({type, data});
    }
    QList<QPair<HttpOper::OperType, QByteArray>> calls;
};

// Runs openssl in dir; false when it fails.
bool accountOpenssl(const QString &dir, const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(dir);
    openssl.start("openssl", arguments);
    return openssl.waitForFinished(20000) && openssl.exitCode() == 0;
}

// A test authority and a certificate for 127.0.0.1 signed by it.
bool makeAccountCertificates(const QString &dir)
{
    QFile extension(dir + "/san.ext");
    if (!extension.open(QIODevice::WriteOnly))
        return false;
    extension.write("subjectAltName=IP:127.0.0.1\n");
    extension.close();
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    return accountOpenssl(dir, QStringList{"req", "-x509"} + ec
                                   + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days",
                                                 "2", "-subj", "/CN=Trel account test CA"})
           && accountOpenssl(dir, QStringList{"req"} + ec
                                      + QStringList{"-keyout", "server.key", "-out", "server.csr",
                                                    "-subj", "/CN=127.0.0.1"})
           && accountOpenssl(dir, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey",
                                   "ca.key", "-CAcreateserial", "-out", "server.pem", "-days", "2",
                                   "-extfile", "san.ext"});
}

QByteArray readAccountFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAccount : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QSettings().clear();
        setWaitMs(0);
    }

    void freshRecord()
    {
        const User *user = User::getInstance();
        QCOMPARE(user->customer_id(), -1);
        QVERIFY(user->email().isEmpty() && user->firstname().isEmpty() && user->lastname().isEmpty()
                && user->token().isEmpty() && user->password().isEmpty()
                && user->getUserPicture().isEmpty());
    }

    void signInReplies_data()
    {
        QTest::addColumn<int>("heldId");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("idAfter");
        QTest::addColumn<QString>("tokenAfter");
        QTest::addColumn<QString>("msgStart");

        QTest::newRow("accepted") << -1 << accountReply(SuccessCode, 7, "Xyz") << true << 7 << "t1"
                                  << "m";
        QTest::newRow("empty body") << -1 << QByteArray() << false << -1 << "old"
                                    << "Unable to parse the response: ";
        QTest::newRow("html page") << -1 << QByteArray("<html>500</html>") << false << -1 << "old"
                                   << "Unable to parse the response: ";
        QTest::newRow("empty lastname")
            << -1 << accountReply(SuccessCode, 7, "") << false << -1 << "old"
            << "m";
        QTest::newRow("code as string")
            << -1 << accountReply("100000", 7, "Xyz") << false << -1 << "old"
            << "m";
        QTest::newRow("json array") << -1 << QByteArray("[1,2]") << false << -1 << "old"
                                    << "";
        QTest::newRow("failure code with data")
            << -1 << accountReply(3005, 7, "Xyz") << false << -1 << "old"
            << "m";
        QTest::newRow("same id, new token")
            << 7 << accountReply(SuccessCode, 7, "Xyz", "t2") << true << 7 << "t2"
            << "m";
    }
    void signInReplies()
    {
        QFETCH(int, heldId);
        QFETCH(QByteArray, reply);
        User user(heldId, "held@b.c", "F", "L", "old");
        JsonParse *parser = JsonParse::getInstance();
        QFETCH(bool, accepted);
        QCOMPARE(parser->parseUserLogin(reply, user), accepted);
        QFETCH(int, idAfter);
        QCOMPARE(user.customer_id(), idAfter);
        QFETCH(QString, tokenAfter);
        QCOMPARE(user.token(), tokenAfter);
        QFETCH(QString, msgStart);
        QVERIFY2(msgStart.isEmpty() || parser->getMsg().startsWith(msgStart),
                 qPrintable(parser->getMsg()));
        if (QTest::currentDataTag() == QByteArray("empty body"))
            QVERIFY(parser->getMsg().size()
                    > QStringLiteral("Unable to parse the response: ").size());
        if (user.customer_id() == 7 && heldId == -1) {
            QCOMPARE(user.email(), "a@b.c");
            QCOMPARE(QString(user.lastname() + user.firstname()), "XyzAbc");
            QCOMPARE(user.getUserPicture(), "/p.png");
        } else if (heldId == -1) {
            QCOMPARE(user.email(), "held@b.c");
        }
    }

    void creationReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("success");
        QTest::newRow("success") << QByteArray(R"({"code":100000,"msg":"ok"})") << true;
        QTest::newRow("already exists") << QByteArray(R"({"code":3007,"msg":"x"})") << false;
        QTest::newRow("no code") << QByteArray(R"({"msg":"x"})") << false;
        QTest::newRow("not json") << QByteArray("oops") << false;
    }
    void creationReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, success);
        QCOMPARE(JsonParse::getInstance()->parseCreateUser(reply), success);
        QCOMPARE(JsonParse::getInstance()->hasSuccess(reply), success);
        User user(-1, {}, {}, {}, {});
        QSignalSpy states(&user, &User::sig_UserState);
        user.httpRequireResult(HttpOper::CreateUser, reply);
        QCOMPARE(states.size(), success ? 0 : 1);
    }

    void tokenReply()
    {
        QString token = QStringLiteral("kept");
        QVERIFY(!JsonParse::getInstance()->parseToken("{", token));
        QCOMPARE(token, "kept");
        QVERIFY(JsonParse::getInstance()->parseToken(R"({"access_token":"abc"})", token));
        QCOMPARE(token, "abc");
    }

    void delegates()
    {
        HttpOper *hub = HttpOper::getInstance();
        AccountRecorder first;
        AccountRecorder second;
        hub->registerHttpDelegate(&first);
        hub->registerHttpDelegate(&first);
        hub->registerHttpDelegate(&second);
        hub->NotifyDelegate(HttpOper::UserLogin, "a", nullptr);
        QCOMPARE(first.calls.size(), 2);
        hub->unRegisterHttpDelegate(&first);
        hub->NotifyDelegate(HttpOper::CreateUser, "b", nullptr);
        QCOMPARE(first.calls.size(), 3);
        QCOMPARE(second.calls.size(), 2);
        QCOMPARE(second.calls.last().first, HttpOper::CreateUser);
        hub->unRegisterHttpDelegate(&first);
        hub->unRegisterHttpDelegate(&second);
        hub->unRegisterHttpDelegate(&second); // absent: nothing happens
        hub->NotifyDelegate(HttpOper::UserLogin, "c", nullptr);
        QCOMPARE(first.calls.size(), 3);
    }

    void logoutClearsEverything()
    {
        User user(5, "a@b.c", "Abc", "Xyz", "tok");
        QSignalSpy sent(&user, &User::sendUserMsg);
        user.Logout();
        user.Logout();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).at(0).toString(), R"({"state":"0","user_msg":{}})");
        QCOMPARE(sent.at(1).at(0), sent.at(0).at(0));
        QCOMPARE(user.customer_id(), -1);
        QVERIFY(user.token().isEmpty() && user.email().isEmpty() && user.lastname().isEmpty());
    }

    void handOver_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("id");
        const QString user = R"("user_msg":{"customer_Id":"%1","email":"e@f.g","token":"k"})";
        QTest::newRow("state string 1") << QString("{\"state\":\"1\"," + user.arg(42) + "}") << 42;
        QTest::newRow("state number 1") << QString("{\"state\":1," + user.arg(42) + "}") << -1;
        QTest::newRow("id of letters") << QString("{\"state\":\"1\"," + user.arg("ab") + "}") << -1;
        QTest::newRow("not json") << QStringLiteral("{") << -1;
    }
    void handOver()
    {
        User user(-1, {}, {}, {}, {});
        QSignalSpy success(&user, &User::sig_logIsSuccess);
        QFETCH(QString, text);
        user.receiveUserMsg(text);
        QFETCH(int, id);
        QCOMPARE(user.customer_id(), id);
        QCOMPARE(success.size(), user.customer_id() == -1 ? 0 : 1);
        if (user.customer_id() != -1)
            QCOMPARE(user.email(), "e@f.g");
    }

    void messageTables()
    {
        HttpCustomLoginMsg login;
        QCOMPARE(login.msg("003000", "003005"),
                 "The username and password do not match. Please login again.");
        QCOMPARE(login.msg("003000", ""), "Login failed. Please login again.");
        QCOMPARE(login.msg("x", "y"), "");
        QVERIFY(login.contains("x"));
        QVERIFY(!login.contains("y"));
        HttpCustomCreateMsg create;
        HttpTempReturnMsg general;
        QCOMPARE(create.size(), 7);
        for (HttpReturnMsg *table :
             {static_cast<HttpReturnMsg *>(&login), static_cast<HttpReturnMsg *>(&create),
              static_cast<HttpReturnMsg *>(&general)})
            QVERIFY(table->contains("100000"));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://accounts.example" << true;
        QTest::newRow("loopback http") << "http://127.0.0.1:8080" << true;
        QTest::newRow("loopback v6") << "http://[::1]:8080" << true;
        QTest::newRow("remote http") << "http://accounts.example" << false;
        QTest::newRow("ftp") << "ftp://accounts.example" << false;
        QTest::newRow("none") << "" << false;
    }
    void addresses()
    {
        QFETCH(QString, address);
        const QUrl url = joinedUrl(address, QStringLiteral("/customer/login"));
        QFETCH(bool, allowed);
        QCOMPARE(addressRefusal(url).isEmpty(), allowed);
    }

    void bodies()
    {
        QCOMPARE(signInBody("a@b.c", "pw"), R"({"email":"YUBiLmM=","password":"cHc="})");
        // "?>?" and "~~~" make Base64 with '/' and '+'.
        QCOMPARE(formBody("a", "?>?~~~"), "email=YQ%3D%3D&password=Pz4%2Ffn5%2B");
        QCOMPARE(creationToken("phrase", 7),
                 QString::fromLatin1(
                     QCryptographicHash::hash("phrase7", QCryptographicHash::Sha1).toHex()));
    }

    void autoLoginSendsEncodedForm()
    {
        TrelLoopbackHttpServer server;
        server.route("/customer/login", HttpReply::ok(accountReply(SuccessCode, 9, "Xyz")));
        QSettings().setValue(Trel::SettingsKey::AccountServiceAddress, server.url(""));
        User *user = User::getInstance();
        user->autoLogin("a", "?>?~~~");
        QCOMPARE(server.received.size(), 1);
        const HttpRequest &request = server.received.first();
        QCOMPARE(request.header("content-type"), "application/x-www-form-urlencoded");
        const QUrlQuery form(QString::fromLatin1(request.body));
        QCOMPARE(form.queryItemValue("password", QUrl::FullyDecoded), "Pz4/fn5+");
        QCOMPARE(user->customer_id(), 9);
        user->Logout();
    }

    void exchangeFailures_data()
    {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("isAnswer");
        HttpReply slow = HttpReply::ok("{}");
        slow.stallAfter = 0;
        slow.resumeAfterMs = 2000;
        HttpReply big = HttpReply::ok(QByteArray(MaximumReplySize + 10, 'x'));
        HttpReply bigUnannounced = big;
        bigUnannounced.sendLength = false;
        HttpReply failed = HttpReply::ok(R"({"code":100000})");
        failed.status = 500;
        failed.reason = "Internal Server Error";
        QTest::newRow("answer") << HttpReply::ok("{}") << int(Exchange::Answered) << true;
        QTest::newRow("slow") << slow << int(Exchange::TimedOut) << false;
        QTest::newRow("too large") << big << int(Exchange::TooLarge) << false;
        QTest::newRow("too large, no length") << bigUnannounced << int(Exchange::TooLarge) << false;
        QTest::newRow("status 500") << failed << int(Exchange::Answered) << false;
    }
    void exchangeFailures()
    {
        setWaitMs(300);
        TrelLoopbackHttpServer server;
        QFETCH(HttpReply, reply);
        server.route("/x", reply);
        QNetworkAccessManager manager;
        const Exchange exchange = post(manager, QUrl(server.url("/x")), "application/json", "{}");
        QFETCH(int, outcome);
        QCOMPARE(int(exchange.outcome), outcome);
        QFETCH(bool, isAnswer);
        QCOMPARE(exchange.isAnswer(), isAnswer);
        QVERIFY(exchange.body.size() <= MaximumReplySize);
    }

    void refusedAddressesSendNothing()
    {
        QNetworkAccessManager manager;
        const Exchange remote
            = post(manager, QUrl("http://192.0.2.1:9/customer/login"), "application/json", "{}");
        QCOMPARE(int(remote.outcome), int(Exchange::NotSent));
        QVERIFY(!remote.errorString.isEmpty());

        TrelLoopbackHttpServer server;
        server.route("/x", HttpReply::redirect("http://192.0.2.1:9/y"));
        const Exchange redirected = post(manager, QUrl(server.url("/x")), "application/json", "{}");
        QCOMPARE(int(redirected.outcome), int(Exchange::ConnectionFailed));
        QCOMPARE(server.requests.size(), 1);
    }

    void rememberMe_data()
    {
        QTest::addColumn<bool>("storeAvailable");
        QTest::newRow("with a store") << true;
        QTest::newRow("without a store") << false;
    }
    void rememberMe()
    {
        QFETCH(bool, storeAvailable);
        TrelMemoryCredentialStore store;
        store.available = storeAvailable;
        TrelScopedCredentialStore scoped(&store);
        rememberCredentials(true, "a@b.c", "secret");
        QSettings settings;
        QCOMPARE(settings.value(RememberKey).toBool(), true);
        QCOMPARE(settings.value(UserNameKey).toString(), "a@b.c");
        QCOMPARE(settings.value(LegacyPasswordKey).toString(), "");
        for (const QString &key : settings.allKeys())
            QVERIFY(!settings.value(key).toString().contains("secret"));
        RememberedLogin login;
        QVERIFY(rememberedLogin(login));
        QCOMPARE(login.email, "a@b.c");
        QCOMPARE(login.password, storeAvailable ? "secret" : "");

        rememberCredentials(false, "a@b.c", "secret");
        QVERIFY(store.entries.isEmpty());
        QCOMPARE(settings.value(UserNameKey).toString(), "");
        QVERIFY(!rememberedLogin(login));

        // An older version's clear-text password with its 28-character tail.
        settings.setValue(RememberKey, true);
        settings.setValue(LegacyPasswordKey, QString("old-pw" + QString(28, 'z')));
        QVERIFY(rememberedLogin(login));
        QCOMPARE(login.password, "old-pw");
        QCOMPARE(settings.value(LegacyPasswordKey).toString(), "");
        QCOMPARE(store.entries.value(PasswordEntry), storeAvailable ? "old-pw" : "");
    }

    void signInOverTls()
    {
        QTemporaryDir dir;
        if (!makeAccountCertificates(dir.path()))
            QSKIP("openssl could not make the test certificates");
        QSslConfiguration serverSide = QSslConfiguration::defaultConfiguration();
        serverSide.setLocalCertificate(
            QSslCertificate(readAccountFile(dir.filePath("server.pem"))));
        serverSide.setPrivateKey(
            QSslKey(readAccountFile(dir.filePath("server.key")), QSsl::Ec, QSsl::Pem));
        QSslServer server;
        server.setSslConfiguration(serverSide);
        QByteArray received;
        connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&] {
            auto *socket = qobject_cast<QSslSocket *>(server.nextPendingConnection());
            connect(socket, &QSslSocket::readyRead, socket, [&received, socket] {
                received += socket->readAll();
                const qsizetype end = received.indexOf("\r\n\r\n");
                if (end < 0 || !received.endsWith("}"))
                    return;
                const QByteArray body = accountReply(SuccessCode, 21, "Xyz");
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        });
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QSettings().setValue(Trel::SettingsKey::AccountServiceAddress,
                             QString("https://127.0.0.1:%1").arg(server.serverPort()));
        QNetworkAccessManager manager;
        setWaitMs(5000);

        // The system's authorities do not know the test's: verification refuses it.
        QCOMPARE(int(signIn(manager, "a@b.c", "pw")), int(SignInOutcome::ConnectionFailed));
        QCOMPARE(User::getInstance()->customer_id(), -1);

        QSslConfiguration clientSide = QSslConfiguration::defaultConfiguration();
        QVERIFY(clientSide.addCaCertificates(dir.filePath("ca.pem")));
        QCOMPARE(clientSide.peerVerifyMode(), QSslSocket::AutoVerifyPeer);
        setSslConfiguration(&clientSide);
        QNetworkAccessManager trusting;
        const SignInOutcome outcome = signIn(trusting, "a@b.c", "pw");
        setSslConfiguration(nullptr);
        QCOMPARE(int(outcome), int(SignInOutcome::Accepted));
        QVERIFY(received.contains(R"({"email":"YUBiLmM=","password":"cHc="})"));
        QCOMPARE(User::getInstance()->customer_id(), 21);
        User::getInstance()->Logout();
    }

    void keychainStore()
    {
        // The platform store only where a Secret Service can run on a private bus.
        const QString runSession = QStandardPaths::findExecutable("dbus-run-session");
        const QString daemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
        if (qEnvironmentVariableIsSet("TREL_KEYCHAIN_CHILD")) {
            TrelKeychainCredentialStore store("trel-account-test", 5000);
            QString secret;
            if (store.read("entry", secret) == TrelCredentialStore::Status::Unavailable) {
                // No daemon: what remember-me keeps is the e-mail alone.
                TrelScopedCredentialStore scoped(&store);
                rememberCredentials(true, "a@b.c", "pw");
                RememberedLogin login;
                QVERIFY(rememberedLogin(login));
                QCOMPARE(login.password, "");
                QCOMPARE(QSettings().value(LegacyPasswordKey).toString(), "");
                QSKIP("no Secret Service: checked the no-store path");
            }
            QVERIFY(store.write("entry", "s3cret"));
            QCOMPARE(int(store.read("entry", secret)), int(TrelCredentialStore::Status::Found));
            QCOMPARE(secret, "s3cret");
            QVERIFY(store.remove("entry"));
            QCOMPARE(int(store.read("entry", secret)), int(TrelCredentialStore::Status::Missing));
            return;
        }
        if (runSession.isEmpty() || daemon.isEmpty())
            QSKIP("dbus-run-session or gnome-keyring-daemon missing");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TREL_KEYCHAIN_CHILD", "1");
        child.setProcessEnvironment(environment);
        const QString script
            = QStringLiteral("printf trel-test | %1 --unlock --components=secrets >/dev/null 2>&1; "
                             "exec \"$0\" tst_account keychainStore")
                  .arg(daemon);
        child.start(runSession,
                    {"--", "sh", "-c", script, QCoreApplication::applicationFilePath()});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray output = child.readAllStandardOutput();
        QVERIFY2(child.exitCode() == 0, output.constData());
        if (output.contains("SKIP"))
            qInfo().noquote() << "the private session had no Secret Service";
    }
};

TREL_TEST_GUILESS_MAIN(TestAccount)
#include "tst_account.moc"
