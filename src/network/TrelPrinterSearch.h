#pragma once

#include "network/TrelPrinterTypeName.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;
class TrelDNSServiceDiscovery;

// What a printer search learned of one announced instance. The steps stop at the
// first that fails, so a later field is empty when an earlier one is.
struct TrelFoundPrinter
{
    QString instance;
    QString hostName; // simplified; empty when the instance did not resolve
    QString address;  // dotted IPv4; empty when the host had none
    QString token;    // the greeting's identity word; empty when none came or it was refused
    TrelPrinterIdentity identity; // the token taken apart; invalid when it may not be stored

    // Resolved, reached, and named by a greeting that may be stored.
    bool isPrinter() const { return !address.isEmpty() && identity.isValid(); }
};
Q_DECLARE_METATYPE(TrelFoundPrinter)

// The one identity parser of a greeting word: splitPrinterIdentity, and then only
// bounded, printable serials and aliases without path separators; invalid otherwise.
TrelPrinterIdentity checkedPrinterIdentity(const QString &token,
                                           TrelTwoPartAlias twoPart
                                           = TrelTwoPartAlias::FirstEightOfSerial);

// A TCP connection to address:port opens within timeoutMs (never for an address
// that is not a dotted IPv4 address). Blocks its caller: for the search's thread.
bool isPrinterReachable(const QString &address, int port, int timeoutMs);

// Finds printers on the local network: browses for the printers' DNS-SD service,
// resolves each instance to its host and IPv4 address and reads the identity from
// the printer's FTP greeting, all on a thread of its own, and hands the records back
// on the owner's thread. It also tests whether printers can be reached. Nothing of
// it waits on the owner's thread: a peer that answers slowly or never costs at most
// its own bounds, on the search's thread. One search at a time: a search asked for
// while one runs is answered after it, with its own records.
class TrelPrinterSearch : public QObject
{
    Q_OBJECT
public:
    // Takes the discovery object (a fake-backed one in tests); null: the system's.
    explicit TrelPrinterSearch(TrelDNSServiceDiscovery *discovery = nullptr,
                               QObject *parent = nullptr);
    // Stops what runs (each wait ends within a fraction of a second) and ends the thread.
    ~TrelPrinterSearch() override;

    // The browse object, living on the search's thread.
    TrelDNSServiceDiscovery *discovery() const { return m_discovery; }

    // Starts a search; the probe connects to port and waits at most probeMs for the
    // greeting as a whole. searchFinished follows on this object's thread.
    void search(int port, int probeMs);
    // Tests each address; reachabilityChecked follows for each, on this object's thread.
    void checkReachable(const QStringList &addresses, int port, int timeoutMs);
    // True between search() and its searchFinished.
    bool isSearching() const { return m_pending > 0; }

signals:
    void searchFinished(const QList<TrelFoundPrinter> &printers);
    void reachabilityChecked(const QString &address, bool reachable);

private:
    QList<TrelFoundPrinter> runSearch(int port, int probeMs);

    std::unique_ptr<QThread> m_thread;
    TrelDNSServiceDiscovery *m_discovery = nullptr; // lives on m_thread; deleted with it
    QObject *m_worker = nullptr;                    // context of the jobs on m_thread
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_pending{0};
};
