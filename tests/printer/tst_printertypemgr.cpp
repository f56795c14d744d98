#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterSeries.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "printer/TrelPrinterTypeUpdater.h"
#include "printer/TrelViewSettingsUtils.h"
#include "scene/Singleton.h"

#include "TrelSignalWait.h"
#include "TrelTestMain.h"

#include <QDir>
#include <QFile>

namespace {

class RecordingUpdater : public TrelPrinterTypeUpdater
{
public:
    RecordingUpdater(const QString &name, QStringList *log)
        : m_name(name)
        , m_log(log)
    {}
    void updateType(const QString &type) override { m_log->append(m_name + ":" + type); }

private:
    QString m_name;
    QStringList *m_log;
};

// Unregisters itself while being told, as an observer going away would.
class LeavingUpdater : public TrelPrinterTypeUpdater
{
public:
    explicit LeavingUpdater(QStringList *log)
        : m_log(log)
    {}
    void updateType(const QString &type) override
    {
        m_log->append("leaving:" + type);
        TrelPrinterTypeMgr::getInstance()->unRegisterUpdater(this);
    }

private:
    QStringList *m_log;
};

} // namespace

class tst_PrinterTypeMgr : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptyBeforeFirstUpdate();
    void onlyBuiltInTypesBecomeCurrent_data();
    void onlyBuiltInTypesBecomeCurrent();
    void observersAreToldInOrder();
    void observerMayLeaveWhileTold();
    void seriesAndCameraFollowType_data();
    void seriesAndCameraFollowType();
    void unknownSeriesKeepsMargins();
};

void tst_PrinterTypeMgr::init()
{
    // Each test starts with a fresh store and type manager, and a user file that
    // knows one printer type the built-in set does not have.
    Singleton<TrelPrinterTypeMgr>::resetForTest();
    Singleton<TrelPrinterPropertyManager>::resetForTest();
    QDir(TrelPrinterFile::settingsDirectory()).removeRecursively();
    QFile::copy(TrelTest::dataPath("printer/user_lookup.xml"),
                TrelPrinterFile::userPrinterFilePath());
    QFile::setPermissions(TrelPrinterFile::userPrinterFilePath(),
                          QFile::ReadOwner | QFile::WriteOwner);
}

void tst_PrinterTypeMgr::cleanup()
{
    Singleton<TrelPrinterTypeMgr>::resetForTest();
    Singleton<TrelPrinterPropertyManager>::resetForTest();
}

void tst_PrinterTypeMgr::emptyBeforeFirstUpdate()
{
    QVERIFY(TrelPrinterTypeMgr::getInstance()->getPrinterType().isEmpty());
    // Made at start-up so that worker threads read the same store.
    TrelPrinterTypeMgr::createAtStartUp();
    QCOMPARE(TrelTest::fromAnotherThread(&TrelPrinterTypeMgr::getInstance),
             TrelPrinterTypeMgr::getInstance());
}

void tst_PrinterTypeMgr::onlyBuiltInTypesBecomeCurrent_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("known only from the user file") << "MY PRINTER";
    QTest::newRow("other letter case") << "kova d";
    QTest::newRow("empty") << "";
    QTest::newRow("misspelt") << "KOVA  D";
}

void tst_PrinterTypeMgr::onlyBuiltInTypesBecomeCurrent()
{
    QFETCH(QString, type);
    TrelPrinterTypeMgr *mgr = TrelPrinterTypeMgr::getInstance();
    QStringList log;
    RecordingUpdater observer("a", &log);
    mgr->registerUpdater(&observer);

    QVERIFY(Singleton<TrelPrinterPropertyManager>::getInstance()->containsPrinterTypeInUserMemory(
        "MY PRINTER"));
    mgr->updatePrinterType(type);
    QVERIFY(mgr->getPrinterType().isEmpty());
    QVERIFY(log.isEmpty());

    mgr->updatePrinterType("KOVA D");
    mgr->updatePrinterType(type);
    QCOMPARE(mgr->getPrinterType(), QStringLiteral("KOVA D"));
    QCOMPARE(log, QStringList({"a:KOVA D"}));
}

void tst_PrinterTypeMgr::observersAreToldInOrder()
{
    TrelPrinterTypeMgr *mgr = TrelPrinterTypeMgr::getInstance();
    QStringList log;
    RecordingUpdater a("a", &log), b("b", &log), c("c", &log);
    mgr->registerUpdater(&a);
    mgr->registerUpdater(&b);
    mgr->registerUpdater(&a); // no duplicate
    mgr->registerUpdater(&c);
    mgr->registerUpdater(nullptr);

    mgr->updatePrinterType("KOVA");
    mgr->updatePrinterType("KOVA"); // the same type again tells everyone again
    QCOMPARE(log, QStringList({"a:KOVA", "b:KOVA", "c:KOVA", "a:KOVA", "b:KOVA", "c:KOVA"}));

    log.clear();
    mgr->unRegisterUpdater(&b);
    mgr->unRegisterUpdater(&b); // absent: nothing happens
    mgr->updatePrinterType("CREST 2 PLUS");
    QCOMPARE(log, QStringList({"a:CREST 2 PLUS", "c:CREST 2 PLUS"}));
}

void tst_PrinterTypeMgr::observerMayLeaveWhileTold()
{
    TrelPrinterTypeMgr *mgr = TrelPrinterTypeMgr::getInstance();
    QStringList log;
    LeavingUpdater leaving(&log);
    RecordingUpdater after("after", &log);
    mgr->registerUpdater(&leaving);
    mgr->registerUpdater(&after);

    mgr->updatePrinterType("KOVA");
    mgr->updatePrinterType("KOVA D");
    QCOMPARE(log, QStringList({"leaving:KOVA", "after:KOVA", "after:KOVA D"}));
}

void tst_PrinterTypeMgr::seriesAndCameraFollowType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("series");
    QTest::addColumn<float>("camera");
    QTest::addColumn<float>("banner");
    QTest::addColumn<float>("marginX");
    QTest::addColumn<float>("marginY");

    QTest::newRow("KOVA") << "KOVA"
                          << "8.9" << 1000.0f << 1200.0f << 6.0f << 10.0f;
    QTest::newRow("KOVA D") << "KOVA D"
                            << "5.5" << 780.0f << 900.0f << 4.02f << 10.48f;
    QTest::newRow("CREST 2 PLUS") << "CREST 2 PLUS"
                                  << "8.9" << 1000.0f << 1200.0f << 6.0f << 10.0f;
    // With no type current, the first built-in printer of all stands in.
    QTest::newRow("none current") << ""
                                  << "8.9" << 1000.0f << 1200.0f << 6.0f << 10.0f;
}

void tst_PrinterTypeMgr::seriesAndCameraFollowType()
{
    QFETCH(QString, type);
    QFETCH(QString, series);
    QFETCH(float, camera);
    QFETCH(float, banner);
    QFETCH(float, marginX);
    QFETCH(float, marginY);

    TrelPrinterTypeMgr *mgr = TrelPrinterTypeMgr::getInstance();
    mgr->updatePrinterType(type);
    const QString actual = mgr->getPrinterSeries();
    QCOMPARE(actual, series);
    QCOMPARE(TrelViewSettingsUtils::getCamOringin(actual), camera);
    QCOMPARE(TrelViewSettingsUtils::getBannerMaxDist(actual), banner);
    float interval = -1.0f, x = -1.0f, y = -1.0f;
    TrelViewSettingsUtils::getPanIntevalAndMargin(actual, interval, x, y);
    QCOMPARE(interval, 10.0f);
    QCOMPARE(x, marginX);
    QCOMPARE(y, marginY);
}

void tst_PrinterTypeMgr::unknownSeriesKeepsMargins()
{
    float interval = -1.0f, x = -1.0f, y = -2.0f;
    TrelViewSettingsUtils::getPanIntevalAndMargin("8.9 ", interval, x, y);
    QCOMPARE(interval, 10.0f);
    QCOMPARE(x, -1.0f);
    QCOMPARE(y, -2.0f);
    QCOMPARE(TrelPrinterSeries::SIZE_8_9, QStringLiteral("8.9"));
    QCOMPARE(TrelPrinterSeries::SIZE_5_5, QStringLiteral("5.5"));
}

TREL_TEST_GUILESS_MAIN(tst_PrinterTypeMgr)
#include "tst_printertypemgr.moc"
