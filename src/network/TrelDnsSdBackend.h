#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>

// The three DNS service discovery steps the printer search needs: browse for
// instances of a service type, resolve one to its host, look the host up for an
// IPv4 address. Each call blocks its caller at most for the wait it is given.
// Results are DNS-SD error codes: 0 for success.
class TrelDnsSdBackend
{
public:
    static constexpr int NoError = 0;
    static constexpr int Unknown = -65537; // also: no reply within the wait
    static constexpr int BadParam = -65540;

    struct BrowseReply
    {
        QString instance;
        QString serviceType;
        QString domain;
        bool added = false;
        int interfaceIndex = 0;
        unsigned flags = 0;
        int error = NoError;
    };

    struct ResolveReply
    {
        QString fullName;
        QString hostTarget;
        quint16 port = 0;
        int interfaceIndex = 0;
        unsigned flags = 0;
        QByteArray txtRecord;
        int error = NoError;
    };

    virtual ~TrelDnsSdBackend() = default;

    // A flag that, once set, ends every wait of this backend soon (not owned; null: none).
    void setStopFlag(const std::atomic<bool> *stop) { m_stop = stop; }
    bool stopped() const { return m_stop && m_stop->load(); }

    // Waits rounds times up to waitMs for the first reply message and hands over the
    // replies it carried. The result is the error of starting the browse, or
    // Unknown when nothing came.
    virtual int browse(const QString &serviceType, int rounds, int waitMs,
                       QList<BrowseReply> &replies)
        = 0;
    virtual int resolve(const QString &instance, const QString &serviceType, const QString &domain,
                        int waitMs, ResolveReply &reply)
        = 0;
    // The dotted IPv4 address of the host name in address.
    virtual int lookupIPv4(const QString &hostName, int waitMs, QString &address) = 0;

private:
    const std::atomic<bool> *m_stop = nullptr;
};

// The platform's DNS-SD client (Avahi's compatibility library for browse and
// resolve, its own host-name resolver for the lookup, both on the system bus).
std::unique_ptr<TrelDnsSdBackend> makeSystemDnsSdBackend();
