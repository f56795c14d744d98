/*
 * Checks the helpers of TrelStartUp that run around program start: joining and resolving
 * arguments, window title and geometry, style sheet, log filter, stored printer type and the
 * settings check. They are called directly, without a main window, and mostly compared with tables
 * of rows. The log, printer and settings cases touch state shared by the whole process or kept on
 * disk, so they reset it themselves to leave nothing for the next case.
 */
#include "TrelTestMain.h"

#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "shell/TrelStartUp.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class tst_StartUp : public QObject
{
    Q_OBJECT

private slots:
    void joinedMessage_data();
    void joinedMessage();
    void argumentsMadeAbsolute();
    void styleSheetIsLatin1UpToTheFirstZero();
    void debugLinesQuietWarningsKept();
    void shownTitle_data();
    void shownTitle();
    void windowReopensWhereItWasLeft_data();
    void windowReopensWhereItWasLeft();
    void storedPrinterType_data();
    void storedPrinterType();
    void settingsThatCannotBeSavedAreTold();
};

void tst_StartUp::debugLinesQuietWarningsKept()
{
    QLoggingCategory own("trel.test.own");
    TrelStartUp::quietDebugOutput();
    // The states are copied and the rules reset before anything is checked, because a failing
    // QVERIFY returns at once and would leave the filter in force for later tests.
    const bool debug = QLoggingCategory::defaultCategory()->isDebugEnabled();
    const bool warning = QLoggingCategory::defaultCategory()->isWarningEnabled();
    const bool ownWarning = own.isWarningEnabled();
    const bool ownDebug = own.isDebugEnabled();
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(!debug);
    QVERIFY(warning);
    QVERIFY(ownWarning);
    QVERIFY(!ownDebug);
}

void tst_StartUp::shownTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("shown");

    // Without a [*] placeholder a modified document shows no mark at all.
    QTest::newRow("no placeholder") << "Trel Dental" << true << "Trel Dental";
    QTest::newRow("mark") << "case[*]-Trel Dental" << true << "case*-Trel Dental";
    QTest::newRow("no mark") << "case[*]-Trel Dental" << false << "case-Trel Dental";
    QTest::newRow("bracketed mark") << "upper [[*]]-Trel Dental" << true << "upper [*]-Trel Dental";
    QTest::newRow("bracketed, unmodified") << "upper [[*]]-x" << false << "upper []-x";
    // Two placeholders in a row are an escape for the literal text [*]. With three, the first two
    // form that literal and the third is the real one, which vanishes when nothing is modified.
    QTest::newRow("escaped pair") << "a[*][*]b" << true << "a[*]b";
    QTest::newRow("pair and mark") << "a[*][*][*]b" << false << "a[*]b";
}

void tst_StartUp::shownTitle()
{
    QFETCH(QString, title);
    QFETCH(bool, modified);
    QFETCH(QString, shown);
    QCOMPARE(TrelStartUp::shownWindowTitle(title, modified), shown);
}

void tst_StartUp::windowReopensWhereItWasLeft_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("placed"); // empty: maximised

    QTest::newRow("inside") << QRect(100, 50, 1280, 900) << QRect(100, 50, 1280, 900);
    QTest::newRow("nothing saved") << QRect() << QRect();
    // 1050 of 1080 rows at full width already counts as filling the screen, so the window is
    // maximised.
    QTest::newRow("filled the screen") << QRect(0, 0, 1920, 1050) << QRect();
    // The size is kept and the window pushed back until its right edge fits: 1920 - 1024 = 896.
    QTest::newRow("off to the right") << QRect(1500, 100, 1024, 768) << QRect(896, 100, 1024, 768);
    QTest::newRow("above and left") << QRect(-300, -40, 1024, 768) << QRect(0, 0, 1024, 768);
    // The height is cut from 1400 to 1080, which leaves no room below y = 0, so the window also
    // moves up by 10.
    QTest::newRow("taller than the screen")
        << QRect(10, 10, 1200, 1400) << QRect(10, 0, 1200, 1080);
}

void tst_StartUp::windowReopensWhereItWasLeft()
{
    QFETCH(QRect, saved);
    QFETCH(QRect, placed);
    QCOMPARE(TrelStartUp::restoredWindowGeometry(saved, QRect(0, 0, 1920, 1080)), placed);
}

void tst_StartUp::joinedMessage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("executeFlag");

    QTest::newRow("none") << QStringList() << QString() << 1;
    QTest::newRow("one") << QStringList{"a.stl"} << "a.stl" << 2;
    QTest::newRow("two") << QStringList{"a.stl", "b.stl"} << "a.stl?b.stl" << 2;
    // The flag follows the number of arguments, not the text: one empty argument joins to an empty
    // message, as no argument does, yet gives 2 instead of 1.
    QTest::newRow("one empty") << QStringList{""} << QString() << 2;
    QTest::newRow("scanner list") << QStringList{"u.stl", "l.stl", "medit"} << "u.stl?l.stl?medit"
                                  << 2;
}

void tst_StartUp::joinedMessage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(int, executeFlag);
    QCOMPARE(TrelStartUp::joinArguments(arguments), message);
    QCOMPARE(TrelStartUp::executeFlagFor(arguments), executeFlag);
}

void tst_StartUp::argumentsMadeAbsolute()
{
    QTemporaryDir dir;
    QFile model(dir.filePath(QStringLiteral("a.stl")));
    QVERIFY(model.open(QIODevice::WriteOnly));
    model.close();
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    // The start folder is one level below the model, so "../a.stl" resolves to an existing file,
    // and the result must have the ".." folded away.
    const QDir start(dir.path() + QStringLiteral("/sub"));

    // Words that name no file, like "medit" or a missing model, come back unchanged. The empty
    // entry is kept too, so the positions in the list do not shift.
    const QStringList resolved = TrelStartUp::resolveArguments(
        {QStringLiteral("../a.stl"), QStringLiteral("medit"), QString(),
         QStringLiteral("/abs/b.stl"), QStringLiteral("missing.stl")},
        start);
    QCOMPARE(resolved,
             QStringList({dir.filePath(QStringLiteral("a.stl")), QStringLiteral("medit"), QString(),
                          QStringLiteral("/abs/b.stl"), QStringLiteral("missing.stl")}));
}

void tst_StartUp::styleSheetIsLatin1UpToTheFirstZero()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("theme.qss"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The byte e9 alone is not valid UTF-8 but is a letter in Latin-1, which tells the two
    // decodings apart. The zero byte is added by count, as a string literal would end there.
    file.write(QByteArray("QLabel { color: #fff; } /* \xe9 */") + QByteArray(1, '\0')
               + QByteArray("QWidget { color: red; }"));
    file.close();
    QCOMPARE(TrelStartUp::readStyleSheet(path),
             QStringLiteral("QLabel { color: #fff; } /* \u00e9 */"));
    QCOMPARE(TrelStartUp::readStyleSheet(dir.filePath(QStringLiteral("missing.qss"))), QString());
}

void tst_StartUp::storedPrinterType_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("current");

    QTest::newRow("built in") << "KOVA D"
                              << "KOVA D";
    QTest::newRow("default") << "KOVA"
                             << "KOVA";
    // A name that is not among the built-in types falls back to "KOVA", as an empty one does.
    QTest::newRow("not built in") << "CREST 9 ULTRA"
                                  << "KOVA";
    QTest::newRow("empty") << ""
                           << "KOVA";
}

void tst_StartUp::storedPrinterType()
{
    QFETCH(QString, stored);
    QFETCH(QString, current);
    // Drops the manager left by the previous row, whose type could otherwise hide a failed change.
    Singleton<TrelPrinterTypeMgr>::resetForTest();
    QCOMPARE(TrelStartUp::makeStoredPrinterTypeCurrent(stored), current);
    QCOMPARE(TrelPrinterTypeMgr::getInstance()->getPrinterType(), current);
}

void tst_StartUp::settingsThatCannotBeSavedAreTold()
{
    const QString file = QSettings().fileName();
    // The starting state has to be writable, or the later failure would prove nothing.
    QVERIFY(TrelStartUp::settingsWriteProblem().isEmpty());
    // A folder where the settings file should be: nothing can be written there, not even
    // by an administrator.
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file));
    const QString problem = TrelStartUp::settingsWriteProblem();
    // Removed before the message is checked, so that a failing check does not leave a folder
    // blocking the settings of later tests.
    QVERIFY(QDir(file).removeRecursively());
    QVERIFY2(problem.contains(QDir::toNativeSeparators(file)), qPrintable(problem));
    QVERIFY(problem.contains(QStringLiteral("cannot be saved")));
    // The answer is worked out anew on each call: once the folder is gone, the problem is gone
    // too.
    QVERIFY(TrelStartUp::settingsWriteProblem().isEmpty());
}

TREL_TEST_GUILESS_MAIN(tst_StartUp)
#include "tst_startup.moc"
