#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class TrelDnsSdBackend;

// Finds printers that announce "_trel._tcp." by DNS service discovery: browse,
// resolve, address lookup. Every call blocks for its wait, so the object lives on
// the printer search's thread (TrelPrinterSearch), which calls them all in turn.
// All state is the object's: two owners never share it.
class TrelDNSServiceDiscovery : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultWaitMs = 10000;
    static constexpr int BrowseRounds = 6;

    explicit TrelDNSServiceDiscovery(QObject *parent = nullptr);
    // Takes the backend (a fake in tests).
    explicit TrelDNSServiceDiscovery(std::unique_ptr<TrelDnsSdBackend> backend,
                                     QObject *parent = nullptr);
    ~TrelDNSServiceDiscovery() override;

    // Bound of one wait for a reply.
    void setWaitMs(int ms) { m_waitMs = ms; }
    // A flag (not owned) that, once set, ends every wait soon.
    void setStopFlag(const std::atomic<bool> *stop);

    // The instances found so far; empties the list.
    QStringList getInstancesName();
    // Resolves the instance in "local": 0, an error code, or -1 for an empty name.
    // The host name and address are cleared first, so a failed resolve never leaves
    // the previous instance's in place.
    int DNSServiceHostTarget(const QString &instance);
    QString getHostName() const;
    // Looks the host up for IPv4: 0, an error code, or -1 for an empty name. The
    // address is cleared first and set only to a dotted address other than 0.0.0.0.
    int DNSServiceIP(const QString &hostName);
    QString getIPName() const;

    // Resolve and lookup in one: the instance's address, or empty when any step failed.
    QString addressOfInstance(const QString &instance);

    // Takes the next label of an escaped DNS name into label (64 bytes): the position
    // after the label's dot, or null for an empty label or one over 63 characters.
    static const char *GetNextLabel(const char *cstr, char label[64]);

public slots:
    // Browses once, then emits finishedSearch. False, with nothing done, while
    // another search of this object runs.
    bool searchDNSService();
    void interSlot(const QString &pinterName, const QString &opr);

signals:
    void finishedSearch();
    void interSignal(const QString &pinterName, const QString &opr);
    void realDiscoverySignal(const QString &pinterName, const QString &opr);

private:
    std::unique_ptr<TrelDnsSdBackend> m_backend;
    mutable QMutex m_mutex; // guards the lists and names below
    QStringList m_instanceList;
    QString m_hostName;
    QString m_ipStr;
    std::atomic<bool> m_searching{false};
    int m_waitMs = DefaultWaitMs;
    int m_linesPrinted = 0;
};
