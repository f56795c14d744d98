#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What every FTP exchange with a printer shares: the printers' account, the waits,
// the host text, argument checks and the reading of listings.

namespace TrelPrinterFtpKey {
// The printers' FTP account and port, values of the deployment.
inline constexpr char User[] = "Deployment/PrinterFtpUser";
inline constexpr char Password[] = "Deployment/PrinterFtpPassword";
inline constexpr char Port[] = "Deployment/PrinterFtpPort";
} // namespace TrelPrinterFtpKey

struct TrelPrinterAccount
{
    static constexpr int DefaultPort = 21;

    QString user;
    QString password; // never logged or shown
    int port = DefaultPort;

    // Reads the account from the settings: user "pftp" and port 21 by default; the
    // password has no built-in value.
    static TrelPrinterAccount fromSettings();
    // The settings file holds the password: it is created readable and writable
    // by its owner only (0600), and an older file is brought to that mode.
    // Called before the first write of a run; every later save of the settings
    // replaces the file with one of the same mode. False when the mode cannot be
    // set.
    static bool keepSettingsFilePrivate();
};

// Settings keys of the FTP deadlines, in milliseconds.
namespace TrelPrinterFtpKey {
inline constexpr char ConnectMs[] = "Deployment/PrinterFtpConnectMs";
inline constexpr char CommandMs[] = "Deployment/PrinterFtpCommandMs";
inline constexpr char TransferMs[] = "Deployment/PrinterFtpTransferMs";
inline constexpr char QuitMs[] = "Deployment/PrinterFtpQuitMs";
} // namespace TrelPrinterFtpKey

// Bounds of the steps of one exchange, in milliseconds: each holds for the step as
// a whole, however the bytes arrive.
struct TrelFtpTimeouts
{
    int connectMs = 5000;   // connect and the whole greeting
    int commandMs = 30000;  // each command's whole reply
    int transferMs = 30000; // each transfer (and any single wait without progress)
    int quitMs = 2000;      // QUIT, also after a failure
    // The slowest link an upload must still get through: the allowance per byte.
    int uploadBytesPerSecond = 64 * 1024;

    // The values under the keys above; a missing or non-positive value keeps its default.
    static TrelFtpTimeouts fromSettings();
    // Sets the client's bounds; an upload of bytes gets the time it needs at
    // uploadBytesPerSecond on top of transferMs, so that a large package on a slow
    // link is not cut off.
    void applyTo(class ftplib &ftp, qint64 uploadBytes = 0) const;
};

// "address:port" in the local 8-bit encoding, as the client expects it.
QByteArray printerFtpHost(const QString &address, int port);

// Whether the printer turned a sign-in down (a 5xx reply to USER or PASS), as a
// wrong user name or password gives, after a failed Login(); a sign-in that timed
// out or lost its connection keeps an earlier reply and is not refused.
bool isSignInRefused(const char *lastResponse);

// The UTF-8 bytes of a command argument; false for an empty text or one holding
// CR, LF or NUL, which could smuggle a further command onto the connection.
bool toFtpArgument(const QString &text, QByteArray &out);

// A name of a root listing that may be deleted: not empty, no "/", not "." or "..",
// no CR, LF or NUL.
bool isPlainRootName(const QByteArray &name);

// A root name that an upload may delete: a plain root name (above) that ends in a
// suffix of the slice packages the printers take (".tslr", any case).
bool isPrinterPackageName(const QByteArray &name);

// The lines of a listing file without their line ends, empty lines skipped; reads at
// most maxBytes and sets *truncated when the file is longer (its last, partial line
// is dropped then).
QList<QByteArray> readListingLines(const QString &path, qint64 maxBytes, bool *truncated = nullptr);

// Protocol log of the printers' FTP exchanges for the debug output (PASS masked
// by the client).
void trelFtpLog(const char *text, void *arg, bool received);

// A text as GBK bytes carried one byte per character as Latin-1, and back; empty
// when no GBK codec exists.
QString toSpecialEncoding(const QString &text);
QString fromSpecialEncoding(const QString &text);
