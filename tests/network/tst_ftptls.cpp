// The FTP client's TLS (AUTH TLS, PBSZ, PROT) against vsftpd on 127.0.0.1 with a
// certificate authority the test makes itself.

#include "network/ftplib.h"

#include "TrelTestFiles.h"
#include "TrelTestMain.h"
#include "TrelTestProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Runs one helper program to its end in dir, so the relative file names in its arguments land
// there. It counts as success only if it ends within 30 seconds with exit code 0; otherwise the
// captured output goes to the log.
bool run(const QString &program, const QStringList &args, const QString &dir)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    // Merged so that readAll() in the warning also holds stderr, where openssl writes its errors.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAll().constData());
        return false;
    }
    return true;
}

// Port 0 asks the system to pick an unused port. The destructor of probe closes the listener on
// return, which leaves the number free for vsftpd to bind.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// One vsftpd process, started in initTestCase(), serves all test functions. What differs between
// them is the trust store, chosen through the SSL_CERT_* environment variables, and the host name
// the client connects to.
class tst_FtpTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void trustedCertificatePasses();
    void wrongHostNameFails();
    void untrustedCertificateFails();
    void dataEncryptionNeedsProtectedControl();

private:
    // Builds the "name:port" form that Connect() takes, for example "localhost:40001". The name
    // part matters to the tests, because it is what the server certificate is checked against.
    QByteArray host(const char *name) const
    {
        return QByteArray(name) + ':' + QByteArray::number(m_port);
    }

    // Holds the certificates, the server configuration and the anonymous root. It is declared
    // before m_vsftpd and therefore destroyed after it, so the folder outlives the process that
    // uses it.
    QTemporaryDir m_dir;
    QProcess m_vsftpd;
    int m_port = 0;
};

void tst_FtpTls::initTestCase()
{
    const QString vsftpd
        = QStandardPaths::findExecutable(QStringLiteral("vsftpd"), {QStringLiteral("/usr/sbin")});
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (vsftpd.isEmpty() || openssl.isEmpty())
        QFAIL("vsftpd and openssl are needed (scripts/packages.txt)");
    // Missing tools fail the run, while a missing root account only skips it.
    if (::geteuid() != 0)
        QSKIP("vsftpd must be started as root; CI runs the tests as root");
    const QString d = m_dir.path();

    // A test CA and a server certificate for the name "localhost" only.
    QVERIFY(run(openssl,
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                 "/CN=Trel Test CA", "-keyout", "ca.key", "-out", "ca.pem"},
                d));
    // The CA must exist before this point, since the signing step below needs both ca.pem and
    // ca.key as well as the request made here.
    QVERIFY(run(openssl,
                {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout",
                 "server.key", "-out", "server.csr"},
                d));
    // The extension lists a DNS name and no IP address; wrongHostNameFails() depends on that.
    TrelTest::writeFile(QDir(d).filePath("ext.cnf"), "subjectAltName=DNS:localhost\n");
    QVERIFY(run(openssl,
                {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                 "-CAcreateserial", "-days", "2", "-extfile", "ext.cnf", "-out", "server.pem"},
                d));
    // A CA file without any certificate, which untrustedCertificateFails() uses as its trust
    // store. The folder "empty" made next serves there as the certificate directory and is also
    // vsftpd's secure_chroot_dir.
    TrelTest::writeFile(QDir(d).filePath("empty.pem"), QByteArray());

    QDir(d).mkpath(QStringLiteral("empty"));
    QDir(d).mkpath(QStringLiteral("anon/incoming"));
    // Only the owner may write to the anonymous root, because vsftpd refuses a session whose
    // chroot root is writable by the session's user. Uploads go to the subfolder incoming instead.
    QFile::setPermissions(QDir(d).filePath("anon"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // QTemporaryDir creates its folder for the owner alone. The ftp user must be able to pass
    // through it to reach anon.
    QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                 | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                                 | QFile::ExeGroup);
    // Anonymous sessions run as the user ftp, so incoming must belong to that user for the upload
    // to work.
    QVERIFY(run(QStringLiteral("chown"), {"ftp:ftp", QDir(d).filePath("anon/incoming")}, d));

    m_port = freePort();
    // background=NO keeps vsftpd as the direct child of m_vsftpd, so its state can be watched and
    // stopProcess() reaches it. The two force_anon_* settings make the server refuse logins and
    // data connections without TLS, which the tests rely on.
    const QByteArray conf
        = "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port="
          + QByteArray::number(m_port)
          + "\nbackground=NO\nanonymous_enable=YES\nno_anon_password=YES\nanon_root="
          + QFile::encodeName(d)
          + "/anon\nwrite_enable=YES\nanon_upload_enable=YES\nanon_umask=022\nlocal_enable=NO\n"
            "secure_chroot_dir="
          + QFile::encodeName(d)
          + "/empty\npasv_enable=YES\npasv_address=127.0.0.1\nseccomp_sandbox=NO\n"
            "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl="
            "YES\n"
            "ssl_tlsv1=NO\nssl_sslv2=NO\nssl_sslv3=NO\nrsa_cert_file="
          + QFile::encodeName(d) + "/server.pem\nrsa_private_key_file=" + QFile::encodeName(d)
          + "/server.key\nsyslog_enable=NO\nxferlog_enable=NO\n";
    TrelTest::writeFile(QDir(d).filePath("vsftpd.conf"), conf);
    m_vsftpd.setProcessChannelMode(QProcess::MergedChannels);
    m_vsftpd.start(vsftpd, {QDir(d).filePath("vsftpd.conf")});
    QVERIFY(m_vsftpd.waitForStarted(5000));
    QElapsedTimer timer;
    timer.start();
    bool up = false;
    // An open port is not enough: the server counts as up once its greeting has arrived. The loop
    // also ends when vsftpd exits early, for example over a bad setting, and the check below then
    // prints what it wrote.
    while (!up && timer.elapsed() < 5000 && m_vsftpd.state() == QProcess::Running) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        up = socket.waitForConnected(200) && socket.waitForReadyRead(1000);
        if (!up)
            QTest::qWait(50);
    }
    QVERIFY2(up, m_vsftpd.readAll().constData());
}

void tst_FtpTls::cleanupTestCase()
{
    TrelTest::stopProcess(m_vsftpd);
}

void tst_FtpTls::trustedCertificatePasses()
{
    // OpenSSL takes its default CA file from this variable. The value stays set for the whole
    // process, so a test that depends on the trust store sets its own before connecting.
    qputenv("SSL_CERT_FILE", QFile::encodeName(m_dir.filePath("ca.pem")));
    ftplib ftp;
    QVERIFY(ftp.Connect(host("localhost").constData()));
    // The order is fixed by the server: TLS on the control connection first, then the login, then
    // protection of the data connections, and only then a transfer.
    QVERIFY2(ftp.NegotiateEncryption(), ftp.GetResponse());
    QCOMPARE(ftp.Login("anonymous", ""), 1);
    QCOMPARE(ftp.SetDataEncryption(ftplib::privateData), 1);
    // A TLS record carries at most 16384 bytes of content, so 150000 bytes need at least ten
    // records and the upload cannot pass on a single one.
    const QByteArray bytes(150000, 't');
    const QString up = m_dir.filePath("up.bin");
    TrelTest::writeFile(up, bytes);
    QVERIFY2(ftp.Put(QFile::encodeName(up).constData(), "/incoming/tls.bin", ftplib::image),
             ftp.GetResponse());
    QCOMPARE(TrelTest::readAll(m_dir.filePath("anon/incoming/tls.bin")), bytes);
    const QString names = m_dir.filePath("names.txt");
    // A listing opens a data connection of its own, so this shows that the protection set above
    // also holds for a second one.
    QVERIFY2(ftp.Nlst(QFile::encodeName(names).constData(), "/incoming"), ftp.GetResponse());
    QVERIFY(TrelTest::readAll(names).contains("tls.bin"));
    QCOMPARE(ftp.Quit(), 1);
}

void tst_FtpTls::wrongHostNameFails()
{
    qputenv("SSL_CERT_FILE", QFile::encodeName(m_dir.filePath("ca.pem")));
    ftplib ftp;
    QVERIFY(ftp.Connect(host("127.0.0.1").constData())); // the certificate names only localhost
    QCOMPARE(ftp.NegotiateEncryption(), 0);
    // The test CA is trusted here, so the chain is in order and the name is what must fail.
    // Looking for "mismatch" keeps another handshake error from passing as the expected one.
    QVERIFY(QByteArray(ftp.GetResponse()).contains("mismatch"));
}

void tst_FtpTls::untrustedCertificateFails()
{
    // Both variables are set because OpenSSL looks in a CA file and in a CA directory; with both
    // empty, nothing can vouch for the server certificate.
    qputenv("SSL_CERT_FILE", QFile::encodeName(m_dir.filePath("empty.pem")));
    qputenv("SSL_CERT_DIR", QFile::encodeName(m_dir.filePath("empty")));
    ftplib ftp;
    QVERIFY(ftp.Connect(host("localhost").constData()));
    QCOMPARE(ftp.NegotiateEncryption(), 0);
    // Removes the directory override for the tests that follow. SSL_CERT_FILE still points to
    // empty.pem, which does not matter to the next test, as it makes no handshake.
    qunsetenv("SSL_CERT_DIR");
}

void tst_FtpTls::dataEncryptionNeedsProtectedControl()
{
    ftplib ftp;
    QVERIFY(ftp.Connect(host("localhost").constData()));
    // NegotiateEncryption() was not called, so the control connection is still plain and the
    // request for private data must be turned down.
    QCOMPARE(ftp.SetDataEncryption(ftplib::privateData), 0);
    QCOMPARE(ftp.Login("anonymous", ""), 0); // this server insists on TLS first
}

TREL_TEST_GUILESS_MAIN(tst_FtpTls)
#include "tst_ftptls.moc"
