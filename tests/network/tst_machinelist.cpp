// The machine list file of the settings folder: created when missing, read in file
// order, and a damaged file set aside instead of lost.

#include "network/TrelMachineListManager.h"

#include "TrelTestMain.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// Replaces the whole list file. The destructor of file closes it and flushes the content, so the
// manager created afterwards reads complete data. A failed open marks the test as failed but
// returns only from this helper.
void writeMachineFile(const QByteArray &content)
{
    QFile file(TrelMachineListManager::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A file that is missing or cannot be opened reads as empty.
QByteArray readMachineFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// All tests work on the one path that TrelMachineListManager::filePath() returns, so init() has to
// bring the folder back to the same state before each.
class tst_machinelist : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void freshFolderGetsEmptyRoot();
    void readsMachinesInOrder();
    void damagedFileIsSetAside();
    void updateChangesNothing();
};

void tst_machinelist::init()
{
    const QString path = TrelMachineListManager::filePath();
    QFile::remove(path);
    // Removed too, so that a copy found by damagedFileIsSetAside() was made in that test. Removing
    // a file that is not there does no harm.
    QFile::remove(QFileInfo(path).absolutePath() + QStringLiteral("/MachineList-Copy.xml"));
}

void tst_machinelist::freshFolderGetsEmptyRoot()
{
    TrelMachineListManager manager;
    // The first reading returns false although it leaves a usable file behind: false here means
    // that there was no list to read.
    QVERIFY(!manager.parseMachines());
    QVERIFY(manager.getMachines().isEmpty());
    const QByteArray written = readMachineFile(TrelMachineListManager::filePath());
    // Compared as raw bytes, because a parsed document would not show how the declaration was
    // written.
    QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QDomDocument document;
    QVERIFY(document.setContent(written));
    QCOMPARE(document.documentElement().tagName(), QStringLiteral("Machines"));
    QVERIFY(!document.documentElement().hasChildNodes());
    // The file now exists, so the next reading succeeds with no names.
    QVERIFY(manager.parseMachines());
    QVERIFY(manager.getMachines().isEmpty());
}

void tst_machinelist::readsMachinesInOrder()
{
    writeMachineFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Machines>"
                     "<Machine name=\"KOVA lab\"/><Printer name=\"other\"/>"
                     "<Machine name=\"Zweiter \xc3\xa4\"/><Machine/></Machines>");
    TrelMachineListManager manager;
    QVERIFY(manager.parseMachines());
    // Entries follow file order. The Printer element is skipped, while a Machine without a name
    // still counts and adds an empty string. The bytes c3 a4 in the input are "ä" in UTF-8.
    QCOMPARE(manager.getMachines(),
             QStringList({QStringLiteral("KOVA lab"), QStringLiteral("Zweiter ä"), QString()}));
}

void tst_machinelist::damagedFileIsSetAside()
{
    // The closing tag lacks its ">", so the document is malformed although the machine "a" comes
    // before the error. That name must not end up in the list.
    const QByteArray damaged = "<Machines><Machine name=\"a\"></Machines";
    writeMachineFile(damaged);
    TrelMachineListManager manager;
    QVERIFY(!manager.parseMachines());
    QVERIFY(manager.getMachines().isEmpty());
    const QString aside = QFileInfo(TrelMachineListManager::filePath()).absolutePath()
                          + QStringLiteral("/MachineList-Copy.xml");
    // The copy has to match byte for byte, so nothing of the damaged list is lost.
    QCOMPARE(readMachineFile(aside), damaged);
    QDomDocument fresh;
    QVERIFY(fresh.setContent(readMachineFile(TrelMachineListManager::filePath())));
    QCOMPARE(fresh.documentElement().tagName(), QStringLiteral("Machines"));
}

void tst_machinelist::updateChangesNothing()
{
    writeMachineFile("<Machines><Machine name=\"a\"/></Machines>");
    TrelMachineListManager manager;
    QVERIFY(manager.parseMachines());
    // The call reports success, yet neither the names in memory nor the file may change; the two
    // checks below cover one each.
    QVERIFY(manager.updateMachines({QStringLiteral("b")}));
    QCOMPARE(manager.getMachines(), QStringList{QStringLiteral("a")});
    QCOMPARE(readMachineFile(TrelMachineListManager::filePath()),
             QByteArray("<Machines><Machine name=\"a\"/></Machines>"));
}

TREL_TEST_GUILESS_MAIN(tst_machinelist)
#include "tst_machinelist.moc"
