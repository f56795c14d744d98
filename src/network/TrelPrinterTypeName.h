#pragma once

#include <QString>

#include <atomic>

// Translates between the printers' network model names ("REVID") and the printer
// type names of the printer store ("KOVA D"). Names not in the table are the same
// in both columns. Keeps no state.
class TrelPrinterTypeName
{
public:
    static TrelPrinterTypeName *getInstance();

    static QString getRealNameByNetName(const QString &netName);
    static QString getNetNameByRealName(const QString &realName);
    static bool isNetNameRealNameCorresponding(const QString &realName, const QString &netName);
};

// A printer's identity as its FTP greeting tells it: network model name, "_",
// serial number and an optional "_" alias (which may hold further "_").
struct TrelPrinterIdentity
{
    QString netName;
    QString typeName;
    QString serial;
    QString alias;

    bool isValid() const { return !netName.isEmpty(); }
};

// How a word of only two parts names its alias: searches take the first 8
// characters of the serial number, adding a printer by address the whole word.
enum class TrelTwoPartAlias { FirstEightOfSerial, WholeWord };

// Takes an identity word apart; an invalid identity when the word has no "_" or
// begins with one.
TrelPrinterIdentity splitPrinterIdentity(const QString &word,
                                         TrelTwoPartAlias twoPart
                                         = TrelTwoPartAlias::FirstEightOfSerial);

// The identity word of a greeting line: its second blank-separated word, trimmed;
// empty when the line has fewer than two words.
QString greetingIdentityWord(const QString &greetingLine);

// Four decimal numbers 0..255 of one to three digits joined by dots, as a whole.
bool isDottedIPv4(const QString &address);

// Printers of the KOVA series keep their old packages on upload.
bool isKovaSeries(const QString &typeName);

// Connects to the printer's FTP server, reads the greeting and ends the session.
// Returns the identity word, or an empty text when the address is not a dotted
// IPv4 address (no socket is opened then), the greeting as a whole does not arrive
// within timeoutMs, the server refuses us (a greeting other than 2xx) or the
// greeting names no word. Blocks its caller: for threads that may wait.
QString probePrinterIdentity(const QString &address, int port, int timeoutMs = 3000);
// The same, ending soon once stop (not owned, may be null) reads true.
QString probePrinterGreeting(const QString &address, int port, int timeoutMs,
                             const std::atomic<bool> *stop);
