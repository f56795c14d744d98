#include "network/TrelPrinterTypeName.h"

#include "network/TrelPrinterFtp.h"
#include "network/ftplib.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <utility>

namespace {

struct NamePair
{
    const char *netName;
    const char *typeName;
};

constexpr std::array<NamePair, 5> kNames{{
    {"C2PLUS", "CREST 2 PLUS"},
    {"C2HPLUS", "CREST 2H PLUS"},
    {"KOVAH", "KOVA H"},
    {"REVID", "KOVA D"},
    {"VUDUV", "KOVA S"},
}};

} // namespace

TrelPrinterTypeName *TrelPrinterTypeName::getInstance()
{
    static TrelPrinterTypeName instance;
    return &instance;
}

QString TrelPrinterTypeName::getRealNameByNetName(const QString &netName)
{
    for (const NamePair &pair : kNames) {
        if (netName == QLatin1String(pair.netName))
            return QString::fromLatin1(pair.typeName);
    }
    return netName;
}

QString TrelPrinterTypeName::getNetNameByRealName(const QString &realName)
{
    for (const NamePair &pair : kNames) {
        if (realName == QLatin1String(pair.typeName))
            return QString::fromLatin1(pair.netName);
    }
    return realName;
}

bool TrelPrinterTypeName::isNetNameRealNameCorresponding(const QString &realName,
                                                         const QString &netName)
{
    return realName == getRealNameByNetName(netName);
}

TrelPrinterIdentity splitPrinterIdentity(const QString &word, TrelTwoPartAlias twoPart)
{
    TrelPrinterIdentity identity;
    const qsizetype i = word.indexOf(QLatin1Char('_'));
    if (i <= 0)
        return identity;
    identity.netName = word.left(i);
    identity.typeName = TrelPrinterTypeName::getRealNameByNetName(identity.netName);
    const qsizetype j = word.indexOf(QLatin1Char('_'), i + 1);
    if (j < 0) {
        identity.serial = word.mid(i + 1);
        identity.alias = twoPart == TrelTwoPartAlias::WholeWord ? word : identity.serial.left(8);
    } else {
        identity.serial = word.mid(i + 1, j - i - 1);
        identity.alias = word.mid(j + 1);
    }
    return identity;
}

QString greetingIdentityWord(const QString &greetingLine)
{
    const QStringList words = greetingLine.split(QLatin1Char(' '));
    return words.size() < 2 ? QString() : words.at(1).trimmed();
}

bool isDottedIPv4(const QString &address)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A((2[0-4][0-9]|25[0-5]|[01]?[0-9][0-9]?)\\.){3}(2[0-4][0-9]|25[0-5]|[01]?"
                       "[0-9][0-9]?)\\z"));
    return pattern.match(address).hasMatch();
}

bool isKovaSeries(const QString &typeName)
{
    return typeName.startsWith(QLatin1String("KOVA"));
}

QString probePrinterIdentity(const QString &address, int port, int timeoutMs)
{
    return probePrinterGreeting(address, port, timeoutMs, nullptr);
}

QString probePrinterGreeting(const QString &address, int port, int timeoutMs,
                             const std::atomic<bool> *stop)
{
    if (!isDottedIPv4(address))
        return QString();
    ftplib ftp;
    ftp.SetConnectTimeout(timeoutMs);
    ftp.SetTimeout(timeoutMs);
    ftp.SetQuitTimeout(std::min(timeoutMs, int(ftplib::DefaultQuitTimeoutMs)));
    ftp.SetStopFlag(stop);
    ftp.SetCallbackLogFunction(trelFtpLog);
    // Only a greeting of a server that accepts us names the printer; a refusing one
    // (4xx, 5xx) is not an identity.
    if (!ftp.Connect(printerFtpHost(address, port).constData()))
        return QString();
    const QString word = greetingIdentityWord(QString::fromUtf8(ftp.GetResponse()));
    ftp.Quit();
    return word;
}
