#include "network/TrelPrinterFtp.h"

#include "network/ftplib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QTextCodec>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcPrinterFtp, "trel.network.ftp", QtWarningMsg)

TrelPrinterAccount TrelPrinterAccount::fromSettings()
{
    // The account is read where it is used: a file made or loosened since the
    // start is made private again before the password goes anywhere.
    keepSettingsFilePrivate();
    QSettings settings;
    TrelPrinterAccount account;
    account.user
        = settings.value(QLatin1String(TrelPrinterFtpKey::User), QStringLiteral("pftp")).toString();
    account.password = settings.value(QLatin1String(TrelPrinterFtpKey::Password)).toString();
    bool ok = false;
    const int port = settings.value(QLatin1String(TrelPrinterFtpKey::Port), DefaultPort).toInt(&ok);
    account.port = ok && port > 0 && port < 65536 ? port : DefaultPort;
    return account;
}

bool TrelPrinterAccount::keepSettingsFilePrivate()
{
    const QString path = QSettings().fileName();
    if (path.isEmpty())
        return true;
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Made with the mode from the start, so that no moment leaves it readable to others.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)
            && !QFileInfo::exists(path)) {
            qCWarning(lcPrinterFtp, "the settings file %s cannot be created: %s",
                      qUtf8Printable(path), qUtf8Printable(file.errorString()));
            return false;
        }
    }
    if (!QFile::setPermissions(path, ownerOnly)) {
        qCWarning(lcPrinterFtp, "the settings file %s cannot be made private",
                  qUtf8Printable(path));
        return false;
    }
    return true;
}

TrelFtpTimeouts TrelFtpTimeouts::fromSettings()
{
    QSettings settings;
    TrelFtpTimeouts timeouts;
    const auto read = [&settings](const char *key, int &value) {
        bool ok = false;
        const int ms = settings.value(QLatin1String(key)).toInt(&ok);
        if (ok && ms > 0)
            value = ms;
    };
    read(TrelPrinterFtpKey::ConnectMs, timeouts.connectMs);
    read(TrelPrinterFtpKey::CommandMs, timeouts.commandMs);
    read(TrelPrinterFtpKey::TransferMs, timeouts.transferMs);
    read(TrelPrinterFtpKey::QuitMs, timeouts.quitMs);
    return timeouts;
}

void TrelFtpTimeouts::applyTo(ftplib &ftp, qint64 uploadBytes) const
{
    const qint64 rate = std::max(uploadBytesPerSecond, 1);
    const qint64 transfer = qint64(transferMs) + uploadBytes * 1000 / rate;
    ftp.SetConnectTimeout(connectMs);
    ftp.SetTimeout(transferMs);
    ftp.SetCommandTimeout(commandMs);
    ftp.SetTransferTimeout(int(std::min<qint64>(transfer, std::numeric_limits<int>::max())));
    ftp.SetQuitTimeout(quitMs);
}

QByteArray printerFtpHost(const QString &address, int port)
{
    return QStringLiteral("%1:%2").arg(address).arg(port).toLocal8Bit();
}

bool isSignInRefused(const char *lastResponse)
{
    return lastResponse && lastResponse[0] == '5';
}

bool toFtpArgument(const QString &text, QByteArray &out)
{
    out = text.toUtf8();
    return !out.isEmpty() && !out.contains('\r') && !out.contains('\n') && !out.contains('\0');
}

bool isPlainRootName(const QByteArray &name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        if (c == '/' || c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    return true;
}

bool isPrinterPackageName(const QByteArray &name)
{
    static const QByteArray kSuffixes[] = {QByteArrayLiteral(".tslr")};
    if (!isPlainRootName(name))
        return false;
    const QByteArray lower = name.toLower();
    for (const QByteArray &suffix : kSuffixes) {
        if (lower.size() > suffix.size() && lower.endsWith(suffix))
            return true;
    }
    return false;
}

QList<QByteArray> readListingLines(const QString &path, qint64 maxBytes, bool *truncated)
{
    QList<QByteArray> lines;
    if (truncated)
        *truncated = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        if (truncated)
            *truncated = true;
        bytes.truncate(maxBytes);
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    }
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

void trelFtpLog(const char *text, void *, bool received)
{
    qCDebug(lcPrinterFtp, "%s %s", received ? "<" : ">", text);
}

QString toSpecialEncoding(const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForName("gbk");
    return codec ? QString::fromLatin1(codec->fromUnicode(text)) : QString();
}

QString fromSpecialEncoding(const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForName("gbk");
    return codec ? codec->toUnicode(text.toLatin1()) : QString();
}
