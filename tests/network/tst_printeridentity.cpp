// Printer network names, the identity word of the greeting and the probe.

#include "network/TrelPrinterFtp.h"
#include "network/TrelPrinterTypeName.h"

#include "TrelFtpTestServers.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTest>

// Most tests call plain functions with table rows. Only the probe tests open connections, each to
// a server of its own on the local machine, and accountFromSettings() works on the application's
// QSettings.
class tst_PrinterIdentity : public QObject
{
    Q_OBJECT

private slots:
    void nameTable_data();
    void nameTable();
    void splitIdentity_data();
    void splitIdentity();
    void greetingWord_data();
    void greetingWord();
    void dottedAddress_data();
    void dottedAddress();
    void probeReadsGreeting_data();
    void probeReadsGreeting();
    void probeRefusesOtherAddresses_data();
    void probeRefusesOtherAddresses();
    void probeOfSilentPeerIsBounded();
    void accountFromSettings();
    void argumentsAndRootNames_data();
    void argumentsAndRootNames();
    void gbkHelpers();
};

// Every row is checked in both directions, so a name may occur only once on either side of the
// table. Names the table does not know must pass through unchanged both ways.
void tst_PrinterIdentity::nameTable_data()
{
    QTest::addColumn<QString>("netName");
    QTest::addColumn<QString>("typeName");
    QTest::newRow("C2PLUS") << "C2PLUS"
                            << "CREST 2 PLUS";
    QTest::newRow("C2HPLUS") << "C2HPLUS"
                             << "CREST 2H PLUS";
    QTest::newRow("KOVAH") << "KOVAH"
                           << "KOVA H";
    QTest::newRow("REVID") << "REVID"
                           << "KOVA D";
    QTest::newRow("VUDUV") << "VUDUV"
                           << "KOVA S";
    QTest::newRow("KOVA is itself") << "KOVA"
                                    << "KOVA";
    QTest::newRow("unknown is itself") << "XYZ"
                                       << "XYZ";
}

void tst_PrinterIdentity::nameTable()
{
    QFETCH(QString, netName);
    QFETCH(QString, typeName);
    QCOMPARE(TrelPrinterTypeName::getRealNameByNetName(netName), typeName);
    QCOMPARE(TrelPrinterTypeName::getNetNameByRealName(typeName), netName);
    QVERIFY(TrelPrinterTypeName::isNetNameRealNameCorresponding(typeName, netName));
    // The match is case-sensitive. This check works because every type name in the rows has an
    // upper-case letter; a row in lower case only would fail here.
    QVERIFY(!TrelPrinterTypeName::isNetNameRealNameCorresponding(typeName.toLower(), netName));
    // getInstance() must return the same object whichever thread asks for it.
    QCOMPARE(TrelTest::fromAnotherThread(&TrelPrinterTypeName::getInstance),
             TrelPrinterTypeName::getInstance());
}

void tst_PrinterIdentity::splitIdentity_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("alias");
    QTest::newRow("REVID with alias") << "REVID_A1B2C3D4E5F6_Lab" << false << true << "KOVA D"
                                      << "A1B2C3D4E5F6"
                                      << "Lab";
    // Without an alias part the alias is derived from the serial: the first eight characters of
    // 0123456789AB are 01234567.
    QTest::newRow("two parts: first 8 of serial")
        << "C2PLUS_0123456789AB" << false << true << "CREST 2 PLUS"
        << "0123456789AB"
        << "01234567";
    QTest::newRow("two parts, add path: whole word")
        << "C2PLUS_0123456789AB" << true << true << "CREST 2 PLUS"
        << "0123456789AB"
        << "C2PLUS_0123456789AB";
    // Only the first two underscores separate parts. KOVA and SN1 are cut off, and the rest stays
    // whole as front_room.
    QTest::newRow("alias with underscores") << "KOVA_SN1_front_room" << false << true << "KOVA"
                                            << "SN1"
                                            << "front_room";
    // The type name alone decides validity. An empty serial is accepted, and its first eight
    // characters are empty as well.
    QTest::newRow("empty serial") << "KOVA_" << false << true << "KOVA"
                                  << ""
                                  << "";
    // Nothing stands before the underscore, so there is no type name and the word is invalid; all
    // three texts then stay empty.
    QTest::newRow("leading underscore") << "_x" << false << false << ""
                                        << ""
                                        << "";
    QTest::newRow("no underscore") << "Unknown" << false << false << ""
                                   << ""
                                   << "";
    QTest::newRow("empty") << "" << false << false << ""
                           << ""
                           << "";
}

void tst_PrinterIdentity::splitIdentity()
{
    QFETCH(QString, word);
    QFETCH(bool, wholeWord);
    QFETCH(bool, valid);
    QFETCH(QString, typeName);
    QFETCH(QString, serial);
    QFETCH(QString, alias);
    // The mode affects only words of two parts, where it selects what stands in for the missing
    // alias.
    const TrelPrinterIdentity identity = splitPrinterIdentity(
        word, wholeWord ? TrelTwoPartAlias::WholeWord : TrelTwoPartAlias::FirstEightOfSerial);
    QCOMPARE(identity.isValid(), valid);
    QCOMPARE(identity.typeName, typeName);
    QCOMPARE(identity.serial, serial);
    QCOMPARE(identity.alias, alias);
}

void tst_PrinterIdentity::greetingWord_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("word");
    QTest::newRow("printer greeting") << "220 REVID_A1B2C3D4E5F6_Lab\n"
                                      << "REVID_A1B2C3D4E5F6_Lab";
    QTest::newRow("more words") << "220 C2PLUS_0123456789AB ready\n"
                                << "C2PLUS_0123456789AB";
    QTest::newRow("code alone") << "220\n"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
    // The word is what lies between the first and the second blank. With two blanks in a row that
    // is nothing, and the later text is not searched.
    QTest::newRow("double blank") << "220  REVID_A\n"
                                  << "";
}

void tst_PrinterIdentity::greetingWord()
{
    QFETCH(QString, line);
    QFETCH(QString, word);
    QCOMPARE(greetingIdentityWord(line), word);
}

void tst_PrinterIdentity::dottedAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "192.168.1.20" << true;
    // Up to three digits per octet are accepted, zeros in front included; 255 is the highest
    // value.
    QTest::newRow("leading zeros") << "010.001.000.255" << true;
    QTest::newRow("loopback") << "127.0.0.1" << true;
    QTest::newRow("octet 256") << "192.168.1.256" << false;
    QTest::newRow("host name") << "printer.local" << false;
    QTest::newRow("three octets") << "192.168.1" << false;
    // Refused for its length, although the value would be 1.
    QTest::newRow("four digits") << "192.168.1.0001" << false;
    QTest::newRow("trailing blank") << "192.168.1.2 " << false;
    QTest::newRow("with port") << "192.168.1.2:21" << false;
    // The first character is the Arabic-Indic digit one. Unicode counts it as a digit, but only 0
    // to 9 are accepted.
    QTest::newRow("other digits") << QString::fromUtf8("\xd9\xa1.1.1.1") << false;
}

void tst_PrinterIdentity::dottedAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(isDottedIPv4(address), valid);
}

void tst_PrinterIdentity::probeReadsGreeting_data()
{
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("word");
    QTest::newRow("identity word") << "REVID_A1B2C3D4E5F6_Lab"
                                   << "REVID_A1B2C3D4E5F6_Lab";
    // pyftpdlib sends a banner over 75 characters as "220-<banner>" and "220 ": only
    // the last line counts, and it names no word.
    QTest::newRow("multi-line banner")
        << QStringLiteral("C2PLUS_0123456789AB_") + QString(70, QLatin1Char('x')) << "";
    // The probe hands back the word as it is. Whether it names a printer is for
    // splitPrinterIdentity() to decide, which calls a word without an underscore invalid.
    QTest::newRow("one word") << "ready"
                              << "ready";
}

void tst_PrinterIdentity::probeReadsGreeting()
{
    QFETCH(QString, banner);
    QFETCH(QString, word);
    TrelTest::PyFtpServer::Options options;
    options.banner = banner;
    TrelTest::PyFtpServer server(options);
    QVERIFY(server.start());
    QCOMPARE(probePrinterIdentity(QStringLiteral("127.0.0.1"), server.port()), word);
}

void tst_PrinterIdentity::probeRefusesOtherAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("octet 256") << "192.168.1.256";
    QTest::newRow("host name") << "printer.local";
    QTest::newRow("empty") << "";
}

void tst_PrinterIdentity::probeRefusesOtherAddresses()
{
    QFETCH(QString, address);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(probePrinterIdentity(address, 21, 2000), QString());
    // The probe was given 2000 as its limit, so a result this early shows that the address was
    // refused before any waiting began.
    QVERIFY(timer.elapsed() < 100); // no name lookup, no socket
}

// The peer accepts the connection but stays quiet for 3000 ms, while the probe may wait 300. The
// limit of 1500 lies between the two: it leaves room for a slow machine, yet a probe that waited
// for the peer would exceed it.
void tst_PrinterIdentity::probeOfSilentPeerIsBounded()
{
    TrelTest::ScriptedFtpServer server(
        [](TrelTest::ScriptedFtpPeer &peer) { peer.stayQuiet(3000); });
    QVERIFY(server.begin());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(probePrinterIdentity(QStringLiteral("127.0.0.1"), server.port(), 300), QString());
    QVERIFY(timer.elapsed() < 1500);
}

void tst_PrinterIdentity::accountFromSettings()
{
    {
        // Removes the three keys first, so that the values read next are the defaults and not
        // something stored earlier.
        QSettings settings;
        settings.remove(QLatin1String(TrelPrinterFtpKey::User));
        settings.remove(QLatin1String(TrelPrinterFtpKey::Password));
        settings.remove(QLatin1String(TrelPrinterFtpKey::Port));
    }
    TrelPrinterAccount account = TrelPrinterAccount::fromSettings();
    QCOMPARE(account.user, QStringLiteral("pftp"));
    QCOMPARE(account.password, QString()); // no built-in password
    QCOMPARE(account.port, 21);
    {
        QSettings settings;
        settings.setValue(QLatin1String(TrelPrinterFtpKey::Password), QStringLiteral("Abc123Xyz9"));
        settings.setValue(QLatin1String(TrelPrinterFtpKey::Port), 2121);
    }
    account = TrelPrinterAccount::fromSettings();
    QCOMPARE(account.password, QStringLiteral("Abc123Xyz9"));
    QCOMPARE(account.port, 2121);
    // Text that is no number must lead back to the default port 21, not to the 0 that a failed
    // conversion yields.
    QSettings().setValue(QLatin1String(TrelPrinterFtpKey::Port), QStringLiteral("not a port"));
    QCOMPARE(TrelPrinterAccount::fromSettings().port, 21);
}

// Two rules of different strictness: argument says that a name can be sent in an FTP command,
// rootName that it is a plain file name in the printer's root folder. Every row that passes the
// second also passes the first.
void tst_PrinterIdentity::argumentsAndRootNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("argument");
    QTest::addColumn<bool>("rootName");
    QTest::newRow("package") << QByteArray("case 12.tslr") << true << true;
    QTest::newRow("UTF-8 name") << QByteArray("\xe7\x89\x99\xe6\xa8\xa1.tslr") << true << true;
    QTest::newRow("folder entry") << QByteArray("/Printed") << true << false;
    QTest::newRow("printed entry") << QByteArray("/Printed/a.tslr") << true << false;
    // Can be sent as an argument but is no file of the root folder, as it names the parent.
    QTest::newRow("dot dot") << QByteArray("..") << true << false;
    // A line break ends an FTP command, so the text after it would reach the server as a second
    // command, here DELE b.
    QTest::newRow("CR") << QByteArray("a\rDELE b") << false << false;
    QTest::newRow("LF") << QByteArray("a\nb") << false << false;
    // The explicit length 3 is needed, because the constructor would otherwise stop at the NUL and
    // the row would test just "a".
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << false << false;
    QTest::newRow("empty") << QByteArray() << false << false;
}

void tst_PrinterIdentity::argumentsAndRootNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, argument);
    QFETCH(bool, rootName);
    QByteArray out;
    QCOMPARE(toFtpArgument(QString::fromUtf8(name), out), argument);
    QCOMPARE(isPlainRootName(name), rootName);
}

void tst_PrinterIdentity::gbkHelpers()
{
    const QString text = QString::fromUtf8("\xe7\x89\x99\xe6\xa8\xa1 123");
    const QString carried = toSpecialEncoding(text);
    // Each GBK byte is carried in one character of its own: two Chinese characters make four, and
    // the blank and three digits make four more.
    QCOMPARE(carried.size(), 8); // two bytes per Chinese character
    // 0xd1 is the first GBK byte of the first character, which shows that the string holds bytes
    // and not the Unicode text.
    QCOMPARE(carried.at(0).unicode(), ushort(0xd1));
    QCOMPARE(fromSpecialEncoding(carried), text);
}

TREL_TEST_GUILESS_MAIN(tst_PrinterIdentity)
#include "tst_printeridentity.moc"
