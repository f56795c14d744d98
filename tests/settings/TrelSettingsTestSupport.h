/*
 * Gives the Settings tests a known starting state, a scripted network and a record of what the
 * page emits. freshStore wipes settings and user file and then renews the singletons, and
 * userFileBytes reads the same file back to show what was stored. FakeBackend answers a discovery
 * object in three steps, browse, resolve and lookupIPv4, from static data. SignalLog attaches to a
 * page and turns its signals into two parallel lists. The remaining helpers click and read list
 * widgets and judge a rendered image.
 */
#pragma once

// Shared pieces of the Settings page tests: a fresh store and settings, a
// discovery object on a scripted backend, and a signal recorder.

#include "network/TrelDNSServiceDiscovery.h"
#include "network/TrelDnsSdBackend.h"
#include "network/TrelPrinterSearch.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelDirectory.h"
#include "settings/TrelPrintSetting.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QListWidget>
#include <QMutex>
#include <QSemaphore>
#include <QSettings>
#include <QStringList>

#include <atomic>

namespace SettingsTest {

inline QString settingsDir()
{
    return CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("SETTING_DIR"));
}

inline QString userFile()
{
    return settingsDir() + QStringLiteral("/PrinterConfig_v2.xml");
}

// Empty settings, no user printer file, a new store and type manager.
inline void freshStore()
{
    // Settings and file go first, so that the store made by the last line finds neither.
    // QSettings() uses the application and organization names, which have to be set before this
    // runs.
    QSettings().clear();
    QFile::remove(userFile());
    Singleton<TrelPrinterPropertyManager>::resetForTest();
    Singleton<TrelPrinterTypeMgr>::resetForTest();
    Singleton<TrelPrinterPropertyManager>::getInstance();
}

inline TrelPrinterPropertyManager *store()
{
    // Fetched on each call instead of kept, since resetForTest makes way for a new instance.
    return Singleton<TrelPrinterPropertyManager>::getInstance();
}

// Answers browses from a script; a browse can be held until released.
class FakeBackend final : public TrelDnsSdBackend
{
public:
    struct Host
    {
        QString host;
        QString address;
    };
    // The script is static because the discovery object takes ownership of its backend, which
    // leaves a test no pointer to it. The mutex guards nextInstances and hosts.
    static inline QMutex mutex;
    static inline QStringList nextInstances;
    // Keyed by instance name; one entry supplies the host name to resolve and the address to
    // lookupIPv4.
    static inline QHash<QString, Host> hosts;
    // Null means browses are not held; otherwise one permit lets one browse go on. The semaphore
    // is neither created nor deleted here.
    static inline QSemaphore *hold = nullptr;
    // Counts browses that have begun, so a test can acquire it to wait until one is under way.
    static inline QSemaphore entered{0};

    int browse(const QString &, int, int, QList<BrowseReply> &replies) override
    {
        entered.release();
        // Held like a silent network, and like it ended by the search's stop.
        while (hold && !hold->tryAcquire(1, 20)) {
            // tryAcquire gives up after 20 ms, so a stop is noticed within about that time even if
            // no permit comes. A stopped browse returns before it touches replies.
            if (stopped())
                return Unknown;
        }
        // Locked after the wait, so the script can still be changed while a browse is held.
        QMutexLocker lock(&mutex);
        for (const QString &name : std::as_const(nextInstances)) {
            BrowseReply reply;
            reply.instance = name;
            reply.serviceType = QStringLiteral("_trel._tcp.");
            reply.domain = QStringLiteral("local.");
            reply.added = true;
            replies.append(reply);
        }
        return replies.isEmpty() ? Unknown : NoError;
    }
    int resolve(const QString &instance, const QString &, const QString &, int,
                ResolveReply &reply) override
    {
        QMutexLocker lock(&mutex);
        // browse can list an instance that has no entry in hosts; its resolve then fails.
        if (!hosts.contains(instance))
            return Unknown;
        reply.hostTarget = hosts.value(instance).host;
        return NoError;
    }
    int lookupIPv4(const QString &hostName, int, QString &address) override
    {
        QMutexLocker lock(&mutex);
        // Searches by host name, since the key is the instance. An entry with an empty address is
        // passed over, which scripts a host that resolves but has no address.
        for (const Host &h : std::as_const(hosts)) {
            if (h.host == hostName && !h.address.isEmpty()) {
                address = h.address;
                return NoError;
            }
        }
        return Unknown;
    }

    static void reset()
    {
        QMutexLocker lock(&mutex);
        nextInstances.clear();
        hosts.clear();
        hold = nullptr;
    }
    static TrelDNSServiceDiscovery *make()
    {
        // The discovery object owns the backend and is itself handed to the caller as a plain
        // pointer, with no parent given.
        auto *discovery = new TrelDNSServiceDiscovery(std::make_unique<FakeBackend>());
        discovery->setWaitMs(200);
        return discovery;
    }
};

// Records the page's signals by name, in the order they are emitted, with the
// values that matter to the tests.
class SignalLog : public QObject
{
public:
    explicit SignalLog(TrelPrintSetting *page)
    {
        using P = TrelPrintSetting;
        // Appends to both lists on each call, with an empty value where none is given, so index i
        // in names and in values is the same emission. Each connection holds its own copy of the
        // lambda and ends with this object, its context.
        auto note = [this](const char *name, const QString &value = QString()) {
            names.append(QLatin1String(name));
            values.append(value);
        };
        connect(page, &P::startSearchDNS, this, [note] { note("startSearchDNS"); });
        connect(page, &P::sig_workFlowType, this,
                [note](int v) { note("sig_workFlowType", QString::number(v)); });
        connect(page, &P::sig_proFileChange, this,
                [note](const Profile &p) { note("sig_proFileChange", p.name); });
        connect(page, &P::sig_pinterChange, this,
                [note](const TrelPrinterProperty &p) { note("sig_pinterChange", p.sn); });
        connect(page, &P::sig_currentPrinterList, this,
                [note](const QList<TrelPrinterProperty> &l) {
                    note("sig_currentPrinterList", QString::number(l.size()));
                });
        connect(page, &P::sig_allPrinterList, this, [note] { note("sig_allPrinterList"); });
        connect(page, &P::sig_upDatePrinterSettingInfo, this,
                [note] { note("sig_upDatePrinterSettingInfo"); });
        connect(page, &P::sig_PrinterInfo, this,
                [note](const QString &, const QString &, const QString &, const QString &p) {
                    note("sig_PrinterInfo", p);
                });
        connect(page, &P::sig_printModelType, this,
                [note](const QString &v) { note("sig_printModelType", v); });
        connect(page, &P::updatePrinterProperty, this,
                [note](const TrelPrinterProperty &p) { note("updatePrinterProperty", p.sn); });
        connect(page, &P::updateProfile, this,
                [note](const Profile &p) { note("updateProfile", p.name); });
        connect(page, &P::updateModelTypeName, this,
                [note](const QString &v) { note("updateModelTypeName", v); });
        connect(page, &P::updateManufacturer, this,
                [note](const QString &v) { note("updateManufacturer", v); });
        connect(page, &P::sig_profileState, this, [note](bool v) {
            note("sig_profileState", v ? QStringLiteral("true") : QStringLiteral("false"));
        });
        connect(page, &P::sig_miniPlatForm, this,
                [note](int v) { note("sig_miniPlatForm", QString::number(v)); });
    }

    // The values of every emission of the named signal.
    QStringList valuesOf(const QString &name) const
    {
        QStringList out;
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i) == name)
                out.append(values.at(i));
        }
        return out;
    }
    void clear()
    {
        names.clear();
        values.clear();
    }

    QStringList names;
    QStringList values;
};

inline QByteArray userFileBytes()
{
    QFile file(userFile());
    // A missing file reads as empty, so a comparison of two results also notices a file that was
    // removed in between.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Selects the row and clicks it, as a user does.
inline void clickRow(QListWidget *list, int row)
{
    // setCurrentRow does not emit itemClicked, so the signal is emitted by hand, once the row is
    // current for the slots that look at it. The row must exist, or the slots receive a null item.
    list->setCurrentRow(row);
    emit list->itemClicked(list->item(row));
}

// The texts of the list's items, in order.
inline QStringList itemTexts(QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The row whose tooltip is name, or -1.
inline int rowOfTooltip(QListWidget *list, const QString &name)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->toolTip() == name)
            return i;
    }
    return -1;
}

inline bool isBlank(const QImage &image)
{
    // Samples every third pixel of every third line, so a small detail can be missed. The image
    // must not be empty, because its first pixel sets the colour to compare with.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

} // namespace SettingsTest
