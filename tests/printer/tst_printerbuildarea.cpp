/*
 * One provider is kept while the current printer type changes twice, and its build area must
 * follow the type each time. The type lives in a singleton that outlasts a test, so cleanup resets
 * both managers.
 */
#include "TrelTestMain.h"
#include "printer/TrelPrinterBuildAreaProvider.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"

class tst_PrinterBuildArea : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void followsCurrentPrinterType();
};

void tst_PrinterBuildArea::cleanup()
{
    Singleton<TrelPrinterTypeMgr>::resetForTest();
    Singleton<TrelPrinterPropertyManager>::resetForTest();
}

void tst_PrinterBuildArea::followsCurrentPrinterType()
{
    const TrelPrinterBuildAreaProvider provider;
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("CREST 2 PLUS"));
    QCOMPARE(provider.buildArea(), QVector3D(192.0f, 120.0f, 200.0f));
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA D"));
    // 3890 pixels of 34.4 give 133.816 after division by 1000, a product with rounding, hence the
    // tolerant comparison.
    QVERIFY(qFuzzyCompare(provider.buildArea(), QVector3D(133.816f, 75.68f, 180.0f)));
}

TREL_TEST_GUILESS_MAIN(tst_PrinterBuildArea)
#include "tst_printerbuildarea.moc"
