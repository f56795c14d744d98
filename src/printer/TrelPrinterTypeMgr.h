#pragma once

#include <QList>
#include <QString>

class TrelPrinterTypeUpdater;

// Holds the current printer type, always a built-in type or empty, and tells
// the registered observers each time a type is made current. Changes happen on
// the GUI thread; worker jobs read getPrinterType() without a lock, so types
// must not change while a job runs.
class TrelPrinterTypeMgr
{
public:
    TrelPrinterTypeMgr() = default;

    // The process-wide instance (Singleton<TrelPrinterTypeMgr>, so tests can reset it).
    // Worker threads read it, and the printer store: both are created at start-up.
    static TrelPrinterTypeMgr *getInstance();
    // Creates this manager and the printer store (Singleton<TrelPrinterPropertyManager>).
    // main calls it before it starts any worker thread, so that neither is first made
    // by two threads at once.
    static void createAtStartUp();

    // Observers are not owned; a pointer already registered is not added again.
    void registerUpdater(TrelPrinterTypeUpdater *updater);
    void unRegisterUpdater(TrelPrinterTypeUpdater *updater);

    // Accepts only a type of the built-in printer set; anything else is ignored.
    void updatePrinterType(const QString &type);
    QString getPrinterType() const;
    // "8.9" for a 192 x 120 mm build plate, else "5.5".
    QString getPrinterSeries() const;

private:
    QString m_printerType;
    QList<TrelPrinterTypeUpdater *> m_updaters;
};
