// The settings file holds the printers' FTP password: it is made and kept 0600.

#include "network/TrelPrinterFtp.h"

#include "TrelTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <sys/stat.h>

namespace {

// The mode bits of owner, group and others, as the file system has them.
int modeOf(const QString &path)
{
    // The plain C call needs the path in the file system's 8-bit encoding, hence encodeName.
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Cuts off the file type bits: a regular file with st_mode 0100644 gives 0644. The -1 above
    // equals no mode, so a missing file fails a comparison.
    return int(info.st_mode & 0777);
}

QString settingsPath()
{
    return QSettings().fileName();
}

} // namespace

// All tests work on the one file behind a default QSettings, so init deletes it before each test
// and each data row.
class tst_SettingsFileMode : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void privateAfterWrites_data();
    void privateAfterWrites();
    void accountReadMakesItPrivateAgain();
};

void tst_SettingsFileMode::init()
{
    QFile::remove(settingsPath());
}

void tst_SettingsFileMode::cleanupTestCase()
{
    QFile::remove(settingsPath());
}

void tst_SettingsFileMode::privateAfterWrites_data()
{
    QTest::addColumn<int>("earlierMode"); // -1: no file before the start

    QTest::newRow("no file yet") << -1;
    QTest::newRow("world-readable file of an earlier run") << 0644;
    QTest::newRow("world-writable file") << 0666;
}

void tst_SettingsFileMode::privateAfterWrites()
{
    QFETCH(int, earlierMode);
    const QString path = settingsPath();
    QVERIFY(!path.isEmpty());
    if (earlierMode >= 0) {
        {
            // The inner block matters: the destructor of QSettings writes the file, so it exists
            // when chmod is called.
            QSettings settings;
            settings.setValue(QStringLiteral("General/earlier"), 1);
        }
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(earlierMode)) == 0);
        QCOMPARE(modeOf(path), earlierMode);
    }

    // Called before any password is written. In the row without a file the call has to create it,
    // as the next line expects 0600 and not -1.
    QVERIFY(TrelPrinterAccount::keepSettingsFilePrivate());
    QCOMPARE(modeOf(path), 0600);
    // Written as the program writes its settings; each sync replaces the file.
    for (int round = 0; round < 2; ++round) {
        // The second round writes to a file that has already been replaced once, so a mode lost in
        // the replacement would show.
        QSettings settings;
        settings.setValue(QLatin1String(TrelPrinterFtpKey::Password),
                          QStringLiteral("Secret%1").arg(round));
        settings.setValue(QStringLiteral("MainWindow/width"), 1000 + round);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
        QCOMPARE(modeOf(path), 0600);
    }
    // Read through a new object; the last round, 1, left "Secret1".
    QCOMPARE(QSettings().value(QLatin1String(TrelPrinterFtpKey::Password)).toString(),
             QStringLiteral("Secret1"));
    // Tightening the mode must not cost the settings that were already there.
    if (earlierMode >= 0)
        QCOMPARE(QSettings().value(QStringLiteral("General/earlier")).toInt(), 1);
}

void tst_SettingsFileMode::accountReadMakesItPrivateAgain()
{
    {
        QSettings settings;
        settings.setValue(QLatin1String(TrelPrinterFtpKey::Password), QStringLiteral("Secret"));
    }
    const QString path = settingsPath();
    // Opened up after the password is stored, so only the read below can bring 0600 back.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    QCOMPARE(TrelPrinterAccount::fromSettings().password, QStringLiteral("Secret"));
    QCOMPARE(modeOf(path), 0600);
}

TREL_TEST_GUILESS_MAIN(tst_SettingsFileMode)
#include "tst_settingsfilemode.moc"
