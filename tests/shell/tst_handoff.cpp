/*
 * Tests what happens to files handed to the application from outside, in three separate stages.
 * Plan::plan() turns a message string into a decision with path lists. Request::read() turns a
 * print request file into paths, materials and messages, and MeditChooseDialog lets a user pick
 * among several scans. The first two stages are table driven, one data row per case, while the
 * dialog tests drive real widgets with simulated clicks and keys. The tests share no state, so
 * each builds its own dialog or request.
 */
#include "TrelTestMain.h"

#include "shell/MeditChooseDialog.h"
#include "shell/TrelHandOff.h"
#include "shell/TrelPrintRequest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using Plan = TrelHandOffPlan;
using Request = TrelPrintRequest;
// Makes the enum usable as a test data column. The macro has to stand outside any namespace and
// before the first addColumn or QFETCH that names the type.
Q_DECLARE_METATYPE(Plan::Kind)

namespace {

// Folds each message into one number, so that a whole list, its order included, is compared in one
// step. The kind has to stay below 10: text 1 with kind 10 would give 20, the same as text 2 with
// kind 0.
QList<int> messageTexts(const Request &request)
{
    QList<int> texts;
    for (const Request::Message &message : request.messages)
        texts.append(message.text * 10 + message.kind);
    return texts;
}

// Builds the expected number with the same formula as messageTexts(); the two must change
// together.
int code(Request::MessageText text, Request::MessageKind kind)
{
    return text * 10 + kind;
}

// The rows are widgets set on the list items, so they exist only after addModelItemList(). A row
// that is no check box gives null, and the callers use the result without testing it.
QCheckBox *row(MeditChooseDialog &dialog, int i)
{
    return qobject_cast<QCheckBox *>(dialog.listWidget()->itemWidget(dialog.listWidget()->item(i)));
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs a slot with the one of the same
// name ending in _data, so a rename has to change both.
class tst_HandOff : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void printRequest_data();
    void printRequest();
    void printRequestFromAPipeIsRefused();
    void chooserReturnsRowsInOrder();
    void chooserNeedsOneRow();
    void chooserEscapeRejects();
    void chooserRowTexts();
    void chooserSameNameInTwoFolders();
};

// The paths and scans columns exclude each other: a row fills one of them or neither, depending on
// the kind.
void tst_HandOff::plan_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("executeFlag");
    QTest::addColumn<bool>("hasType");
    QTest::addColumn<Plan::Kind>("kind");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("scans");

    const QStringList none;
    QTest::newRow("two models") << "a.stl?b.obj" << 2 << true << Plan::Paths
                                << QStringList{"a.stl", "b.obj"} << none;
    QTest::newRow("one model") << "a.stl" << 1 << true << Plan::Paths << QStringList{"a.stl"}
                               << none;
    QTest::newRow("request among paths") << "x.printRequest?a.stl" << 2 << true << Plan::Paths
                                         << QStringList{"x.printRequest", "a.stl"} << none;
    QTest::newRow("lone request") << "/in/x.printRequest" << 2 << true << Plan::PrintRequest << none
                                  << none;
    QTest::newRow("request suffix is case-sensitive")
        << "x.PRINTREQUEST" << 2 << true << Plan::Paths << QStringList{"x.PRINTREQUEST"} << none;
    // With a single model the keyword is dropped and the model opens directly, as there is nothing
    // to choose.
    QTest::newRow("model and keyword")
        << "p1.stl?medit" << 2 << true << Plan::Paths << QStringList{"p1.stl"} << none;
    // From two models on the keyword changes the kind: the files move to scans and paths stays
    // empty.
    QTest::newRow("two models and keyword")
        << "p1.stl?p2.stl?medit" << 2 << true << Plan::ChooseScans << none
        << QStringList{"p1.stl", "p2.stl"};
    // Without a model beside it the word is taken as an ordinary path.
    QTest::newRow("keyword alone")
        << "medit" << 2 << true << Plan::Paths << QStringList{"medit"} << none;
    QTest::newRow("json") << "case.json" << 2 << true << Plan::Paths << none << none;
    // An empty message gives a list holding one empty string, not an empty list.
    QTest::newRow("empty") << "" << 2 << true << Plan::Paths << QStringList{""} << none;
    // The separator wins over the file name, so this single path comes out as two entries.
    QTest::newRow("question mark in a path")
        << "/a?b.stl" << 2 << true << Plan::Paths << QStringList{"/a", "b.stl"} << none;
    QTest::newRow("not started") << "a.stl" << 0 << true << Plan::Ignored << none << none;
    QTest::newRow("no printer type")
        << "a.stl" << 2 << false << Plan::NoPrinterType << none << none;
}

void tst_HandOff::plan()
{
    QFETCH(QString, message);
    QFETCH(int, executeFlag);
    QFETCH(bool, hasType);
    QFETCH(Plan::Kind, kind);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, scans);

    const Plan plan = Plan::plan(message, executeFlag, hasType);
    QCOMPARE(plan.kind, kind);
    QCOMPARE(plan.paths, paths);
    QCOMPARE(plan.scans, scans);
    // No message sets this flag, not even one that leads to the chooser.
    QVERIFY(!plan.keepCoordinates);
    // The request path is compared only for its own kind; there it is the whole message, unsplit.
    if (kind == Plan::PrintRequest)
        QCOMPARE(plan.printRequest, message);
}

void tst_HandOff::printRequest_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("materials");
    QTest::addColumn<QList<int>>("messages");

    QTest::newRow("files without children")
        << "no_children" << QStringList() << QStringList()
        << QList<int>{code(Request::MaterialValueEmpty, Request::Warning)};
    QTest::newRow("comment first") << "comment_first" << QStringList() << QStringList()
                                   << QList<int>{code(Request::NoFileElement, Request::Warning)};
    // The two lists can differ in length: one path is kept but two materials are, so an index into
    // one does not fit the other. The trailing blank in "Resin B " is part of the expected value.
    QTest::newRow("second file without path")
        << "second_without_path" << QStringList{"/cases/upper.stl"}
        << QStringList{"Resin A Ivory", "Resin B "}
        << QList<int>{code(Request::PathMissing, Request::Error)};
    QTest::newRow("two files, matrix ignored")
        << "two_files" << QStringList{"/cases/upper.stl", "/cases/lower.stl"}
        << QStringList{"Resin A Ivory", "Resin A "} << QList<int>();
    QTest::newRow("no files element")
        << "no_files" << QStringList() << QStringList()
        << QList<int>{code(Request::NoFilesElement, Request::Warning)};
    QTest::newRow("not xml") << "not_xml" << QStringList() << QStringList()
                             << QList<int>{code(Request::NotParsed, Request::Error)};
    QTest::newRow("entity declarations") << "entities" << QStringList() << QStringList()
                                         << QList<int>{code(Request::NotParsed, Request::Error)};
    // An empty path is reported and still kept as an entry, unlike a missing one, which adds
    // nothing to paths.
    QTest::newRow("empty path") << "empty_path" << QStringList{""} << QStringList{"M "}
                                << QList<int>{code(Request::PathValueEmpty, Request::Error)};
    QTest::newRow("no material") << "no_material" << QStringList{"/cases/a.stl"} << QStringList()
                                 << QList<int>{code(Request::MaterialMissing, Request::Warning)};
    QTest::newRow("missing file") << "absent" << QStringList() << QStringList()
                                  << QList<int>{code(Request::FileMissing, Request::Error)};
}

void tst_HandOff::printRequest()
{
    QFETCH(QString, file);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, materials);
    QFETCH(QList<int>, messages);

    // The rows give bare names; the folder and the suffix are added here.
    const Request request
        = Request::read(TrelTest::dataPath(QStringLiteral("shell/%1.printRequest").arg(file)));
    QCOMPARE(request.paths, paths);
    QCOMPARE(request.materials, materials);
    QCOMPARE(messageTexts(request), messages);
}

// Reading a pipe would wait for a writer for ever; it is refused unopened.
void tst_HandOff::printRequestFromAPipeIsRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("case.printRequest"));
    // Nothing opens the writing end, so a plain open for reading would block the test.
    QVERIFY(::mkfifo(qPrintable(pipe), 0600) == 0);
    const Request request = Request::read(pipe);
    QVERIFY(request.paths.isEmpty());
    QCOMPARE(messageTexts(request), QList<int>{code(Request::NotParsed, Request::Error)});
}

void tst_HandOff::chooserReturnsRowsInOrder()
{
    MeditChooseDialog dialog;
    dialog.setModelPath({QStringLiteral("/scans/upper.stl"), QStringLiteral("/scans/lower.stl")});
    dialog.addModelItemList();
    QCOMPARE(dialog.listWidget()->count(), 2);
    // exec() blocks until the dialog closes, so the clicks are queued beforehand and run once its
    // event loop starts.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.keepBox()->setChecked(true);
        QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), 1);
    // No row was ticked by the test, so this also shows that rows start out ticked.
    QCOMPARE(dialog.chosenPaths(), QList<QString>({"/scans/upper.stl", "/scans/lower.stl"}));
    QVERIFY(dialog.keepOriginalCoordinates());
}

void tst_HandOff::chooserNeedsOneRow()
{
    MeditChooseDialog dialog;
    dialog.setModelPath({QStringLiteral("/scans/upper.stl"), QStringLiteral("/scans/lower.stl")});
    dialog.addModelItemList();
    // Shown without exec(), so that the test keeps control between the two clicks.
    dialog.show();
    row(dialog, 0)->setChecked(false);
    row(dialog, 1)->setChecked(false);
    QPushButton *ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    // The result is 0 before any answer too; it is the visibility check above that shows the click
    // closed nothing.
    QCOMPARE(dialog.result(), 0);
    row(dialog, 1)->setChecked(true);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), 1);
    QCOMPARE(dialog.chosenPaths(), QList<QString>{"/scans/lower.stl"});
    QVERIFY(!dialog.keepOriginalCoordinates());
}

void tst_HandOff::chooserEscapeRejects()
{
    MeditChooseDialog dialog;
    dialog.setModelPath({QStringLiteral("a.stl"), QStringLiteral("b.stl")});
    dialog.addModelItemList();
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QCOMPARE(dialog.exec(), 0);
}

void tst_HandOff::chooserRowTexts()
{
    // On Unix Qt does not take a backslash as a separator, so rowText() has to cut Windows paths
    // itself.
    QCOMPARE(MeditChooseDialog::rowText(QStringLiteral("C:\\scans\\upper.stl")),
             QStringLiteral("upper.stl"));
    QCOMPARE(MeditChooseDialog::rowText(QStringLiteral("/data/scans/lower.stl")),
             QStringLiteral("lower.stl"));
    MeditChooseDialog dialog;
    dialog.setModelPath(
        {QStringLiteral("C:\\scans\\upper.stl"), QStringLiteral("/data/scans/lower.stl")});
    dialog.addModelItemList();
    QCOMPARE(row(dialog, 0)->text(), QStringLiteral("upper.stl"));
    QCOMPARE(row(dialog, 1)->text(), QStringLiteral("lower.stl"));
}

// Both rows read upper.stl, so the chosen paths have to come from the row and not from its text.
// Ticking one row at a time shows that each leads to its own folder.
void tst_HandOff::chooserSameNameInTwoFolders()
{
    MeditChooseDialog dialog;
    const QList<QString> paths
        = {QStringLiteral("/case1/upper.stl"), QStringLiteral("/case2/upper.stl")};
    dialog.setModelPath(paths);
    dialog.addModelItemList();
    row(dialog, 0)->setChecked(false);
    QCOMPARE(dialog.chosenPaths(), QList<QString>{paths[1]});
    row(dialog, 0)->setChecked(true);
    row(dialog, 1)->setChecked(false);
    QCOMPARE(dialog.chosenPaths(), QList<QString>{paths[0]});
}

TREL_TEST_WIDGETS_MAIN(tst_HandOff)
#include "tst_handoff.moc"
