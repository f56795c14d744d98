#include "network/TrelPrinterFtp.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QTextCodec>

Q_LOGGING_CATEGORY(lcPrinterFtp, "trel.network.ftp", QtWarningMsg)

TrelPrinterAccount TrelPrinterAccount::fromSettings()
{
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

QByteArray printerFtpHost(const QString &address, int port)
{
    return QStringLiteral("%1:%2").arg(address).arg(port).toLocal8Bit();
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
