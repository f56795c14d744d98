/*
 * Checks that result records derived from TrelOutcome read as failures until something fills them
 * in, so a job that returns early cannot be taken for a success. A template builds a default
 * record of a given type and hands back its outcome part, and a data table feeds these functions
 * through one check. A second test sets the status on purpose, through the static helpers and
 * through setKind.
 */
#include "TrelTestMain.h"
#include "meshfix/TrelHollowJob.h"
#include "meshlib/TrelParameterization.h"
#include "modelio/BaseImporter.h"
#include "modelio/TrelDB.h"
#include "modelio/TrelSTLExport.h"
#include "modelio/TrelSceneImporter.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileExchange.h"
#include "scene/TrelMeshPreparation.h"
#include "slice/TrelGcodeWriter.h"

#include <type_traits>

namespace {

using RecordStatus = TrelOutcome (*)();

// A record as a job that never filled it in hands it back.
template<typename Record>
TrelOutcome unfilled()
{
    // is_base_of also holds for a class and itself, which lets the plain TrelOutcome row compile.
    static_assert(std::is_base_of_v<TrelOutcome, Record>, "every result record is an outcome");
    // The return type is the base class, so the record is sliced down to its status part. That
    // gives records of different types one common function pointer type for the data column.
    return Record();
}

} // namespace

Q_DECLARE_METATYPE(RecordStatus)

class tst_ResultRecords : public QObject
{
    Q_OBJECT
private slots:
    void unfilledRecordIsFailure_data();
    void unfilledRecordIsFailure();
    void helpersSetTheStatus();
};

void tst_ResultRecords::unfilledRecordIsFailure_data()
{
    QTest::addColumn<RecordStatus>("record");
    QTest::newRow("outcome") << &unfilled<TrelOutcome>;
    QTest::newRow("result of a value") << &unfilled<TrelResult<int>>;
    QTest::newRow("printer file") << &unfilled<TrelPrinterFile::Result>;
    QTest::newRow("G-code") << &unfilled<TrelGcodeWriter::Result>;
    QTest::newRow("exchange import") << &unfilled<TrelImportResult>;
    QTest::newRow("stored match") << &unfilled<TrelResult<TrelStoredMatch>>;
    QTest::newRow("printer added") << &unfilled<TrelResult<TrelPrinterAdded>>;
    QTest::newRow("hollowing") << &unfilled<TrelHollowResult>;
    QTest::newRow("flattening") << &unfilled<TrelFlattenResult>;
    QTest::newRow("mesh read") << &unfilled<TrelMeshReadResult>;
    QTest::newRow("project read") << &unfilled<TrelSceneImporter::ReadResult>;
    QTest::newRow("project write") << &unfilled<TrelDB::TrelSceneWriteResult>;
    QTest::newRow("STL export") << &unfilled<TrelSTLExport::Result>;
    QTest::newRow("mesh preparation") << &unfilled<TrelMeshPreparation::Prepared>;
}

void tst_ResultRecords::unfilledRecordIsFailure()
{
    QFETCH(RecordStatus, record);
    const TrelOutcome outcome = record();
    // Failure and cancellation are both not ok, so the two are checked apart: a blank record must
    // not pass for a job the user stopped.
    QVERIFY(outcome.failed());
    QVERIFY(!outcome.ok());
    QVERIFY(!outcome.cancelled());
    QVERIFY(!bool(outcome));
}

void tst_ResultRecords::helpersSetTheStatus()
{
    QVERIFY(TrelOutcome::success().ok());
    QVERIFY(bool(TrelOutcome::success()));
    QVERIFY(TrelOutcome::cancellation().cancelled());
    const TrelOutcome failed = TrelOutcome::failure(QStringLiteral("disk full"));
    QVERIFY(failed.failed());
    QCOMPARE(failed.message, QStringLiteral("disk full"));

    const TrelResult<QString> text = TrelResult<QString>::success(QStringLiteral("G21;"));
    QVERIFY(text.ok());
    QCOMPARE(text.value, QStringLiteral("G21;"));
    QVERIFY(TrelResult<int>::cancellation().cancelled());

    // The import record is set by kind, and the inherited status has to follow it: Merged reads as
    // ok, and a later Failed must replace that status.
    TrelImportResult import;
    import.setKind(TrelImportResult::Merged);
    QVERIFY(import.ok());
    import.setKind(TrelImportResult::Failed);
    QVERIFY(import.failed());
}

TREL_TEST_GUILESS_MAIN(tst_ResultRecords)
#include "tst_resultrecords.moc"
