#include "printer/TrelPrinterTypeMgr.h"

#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterSeries.h"
#include "printer/TrelPrinterTypeUpdater.h"
#include "scene/Singleton.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <limits>

namespace {

// The observer list belongs to the GUI thread; a change from another thread races with
// every notification.
void checkGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() != QThread::currentThread())
        qWarning("TrelPrinterTypeMgr: observers are added and removed on the GUI thread only");
}

// Whole millimetres of a plate side; sizes beyond the int range count as 0.
qint64 plateMillimetres(float micrometres)
{
    const double mm = double(micrometres) * 0.001;
    if (!(mm > double(std::numeric_limits<int>::min())
          && mm < double(std::numeric_limits<int>::max())))
        return 0;
    return int(mm);
}

} // namespace

TrelPrinterTypeMgr *TrelPrinterTypeMgr::getInstance()
{
    return Singleton<TrelPrinterTypeMgr>::getInstance();
}

void TrelPrinterTypeMgr::createAtStartUp()
{
    Singleton<TrelPrinterPropertyManager>::getInstance();
    getInstance();
}

void TrelPrinterTypeMgr::registerUpdater(TrelPrinterTypeUpdater *updater)
{
    checkGuiThread();
    if (updater && !m_updaters.contains(updater))
        m_updaters.append(updater);
}

void TrelPrinterTypeMgr::unRegisterUpdater(TrelPrinterTypeUpdater *updater)
{
    checkGuiThread();
    m_updaters.removeOne(updater);
}

void TrelPrinterTypeMgr::updatePrinterType(const QString &type)
{
    const TrelPrinterPropertyManager *store = Singleton<TrelPrinterPropertyManager>::getInstance();
    if (!store->containsPrinterTypeInDefaultMemory(type))
        return;
    m_printerType = type;
    // A copy of the list: an observer may unregister itself while being told.
    const QList<TrelPrinterTypeUpdater *> updaters = m_updaters;
    for (TrelPrinterTypeUpdater *updater : updaters)
        updater->updateType(m_printerType);
}

QString TrelPrinterTypeMgr::getPrinterType() const
{
    return m_printerType;
}

QString TrelPrinterTypeMgr::getPrinterSeries() const
{
    const TrelPrinterProperty printer
        = Singleton<TrelPrinterPropertyManager>::getInstance()
              ->getFirstPrinterPropertyFromDefaultMemory(m_printerType);
    const TrelPrinterProperty::PrinterType &type = printer.printerType;
    const float width = float(type.width) * type.pixel_size;
    const float depth = float(type.height) * type.pixel_size;
    return plateMillimetres(width) * plateMillimetres(depth) == 23040 ? TrelPrinterSeries::SIZE_8_9
                                                                      : TrelPrinterSeries::SIZE_5_5;
}
