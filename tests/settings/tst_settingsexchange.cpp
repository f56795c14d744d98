// The Settings page's exchange: manufacturer export and import with the merge
// and replace questions, profile export, import, Copy and the Copy To dialog,
// on the real store with files made by the test and by the page's own exports.

#include "TrelSettingsTestSupport.h"

#include "TrelScriptedDialogs.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include "printer/TrelImportBounds.h"
#include "printer/TrelProfileExchange.h"
#include "settings/TrelImportToForm.h"
#include "settings/TrelPrintSettingForm.h"
#include "settings/TrelProfileEditForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDomDocument>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <sys/stat.h>

#include <memory>

using namespace SettingsTest;

namespace {

// One profile that page() stores before a test. In modelType an "@" stands for the current
// indication, and a true supports makes page() store support values with a lift height of 7 for
// the profile.
struct ExchangeProfile
{
    QString company;
    QString name;
    QString modelType;
    bool supports = false;
};

// Bytes and inode of a file: a save through a temporary file changes the inode.
struct ExchangeFileState
{
    QByteArray bytes;
    ino_t inode = 0;
    // Never fails: a file that cannot be opened leaves bytes empty, and one that cannot be
    // examined leaves inode 0. Two states of an absent file are therefore equal.
    static ExchangeFileState of(const QString &path)
    {
        ExchangeFileState state;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            state.bytes = file.readAll();
        // The struct keyword is needed, since the function stat() hides the type of the same name.
        // The braces set the fields to zero.
        struct stat info
        {
        };
        if (::stat(QFile::encodeName(path).constData(), &info) == 0)
            state.inode = info.st_ino;
        return state;
    }
    // Both parts count: a file replaced by a new one with the same bytes still differs by its
    // inode, so "unchanged" also means that no save through a temporary file took place.
    bool operator==(const ExchangeFileState &o) const
    {
        return bytes == o.bytes && inode == o.inode;
    }
};

// Gives the root element of an XML file, or a null element if the file cannot be opened or parsed.
// Attributes of a null element read as empty, so a test that expects empty attributes has to check
// isNull() first, as exportsOfOddTargets() does.
QDomElement exchangeRoot(const QString &path)
{
    static QList<QDomDocument> kept;
    QDomDocument doc;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return {};
    // Copies of a QDomDocument share one tree, so the static list keeps the tree alive when doc
    // goes out of scope, and callers can hold the returned element and walk down from it.
    kept.append(doc);
    return doc.documentElement();
}

// The name attributes of the direct children, whatever their tags, in the order of the file. The
// tests compare order as well as content. A child without a name adds an empty entry, and a null
// parent gives an empty list.
QStringList childNameList(const QDomElement &parent)
{
    QStringList out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out << e.attribute(QStringLiteral("name"));
    return out;
}

// The texts go into the XML without escaping, so a name holding a quote, "&" or "<" would break
// the file. The exposure is a text and not a number so that a test can write an unusable value
// such as "nan".
QString exchangeProfileXml(const QString &name, const QString &modelType,
                           const QString &exposure = QStringLiteral("1000"))
{
    return QStringLiteral("<Profile name=\"%1\" ModelType=\"%2\" Material=\"M\" Application=\"\" "
                          "logoPath=\"\" visiable=\"1\"><Slice thickness=\"0.05\" "
                          "exposure=\"%3\"/></Profile>")
        .arg(name, modelType, exposure);
}

// The profiles argument is finished markup, made by joining results of exchangeProfileXml(), while
// modelType may be a comma-separated list. All three go in with one arg() call, so a "%1" inside a
// value is not replaced again.
QByteArray manufacturerFileXml(const QString &company, const QString &modelType,
                               const QString &profiles)
{
    return QStringLiteral("<Printer><Company name=\"%1\" ModelType=\"%2\"><Profiles>%3"
                          "</Profiles></Company></Printer>")
        .arg(company, modelType, profiles)
        .toUtf8();
}

// Profiles directly under the root, without a manufacturer around them. This is the form the
// profile import takes, and failedManufacturerImports() uses it as a file of the wrong kind.
QByteArray profileFileXml(const QString &profiles)
{
    return QStringLiteral("<Profiles>%1</Profiles>").arg(profiles).toUtf8();
}

// Sets the indication list of a manufacturer of the user file.
void setIndications(const QString &company, const QString &indications)
{
    // The document is read whole in a block of its own, so the reading QFile is closed before the
    // same path is opened again and truncated for writing.
    QDomDocument doc;
    {
        QFile file(userFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(doc.setContent(&file));
    }
    const QDomNodeList all = doc.elementsByTagName(QStringLiteral("Company"));
    for (int i = 0; i < all.size(); ++i) {
        // A QDomElement is a handle to the node in doc, so setting the attribute on this copy
        // changes the document that is written below. Every Company element with the name is
        // changed, not just the first.
        QDomElement c = all.at(i).toElement();
        if (c.attribute(QStringLiteral("name")) == company)
            c.setAttribute(QStringLiteral("ModelType"), indications);
    }
    QFile file(userFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(doc.toByteArray(4));
}

// Replaces a file of the same name, which matters because data rows write to the same path again.
// A failing QVERIFY returns from this helper only; the calling test runs on with the failure
// recorded.
void writeExchange(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The whole text has to match, since "Copy" and "Copy To" are both entries of the profile menu and
// a comparison by prefix could pick the wrong one.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// German texts for two boxes of the Copy To dialog.
class CopyToTranslator final : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string means "not translated here", so Qt goes on to the source text. Other
        // contexts and the other boxes thus keep their English texts while this translator is
        // installed.
        if (qstrcmp(context, "TrelImportToForm") != 0)
            return QString();
        if (qstrcmp(source, "Temporary C&&B") == 0)
            return QStringLiteral("Provisorische K&&B");
        if (qstrcmp(source, "Splint") == 0)
            return QStringLiteral("Schiene");
        return QString();
    }
    // No translation file is loaded, so the base class would call itself empty, and
    // installTranslator() returns false for an empty translator. The QVERIFY around that call in
    // copyToFollowsTheIndicationNames() would then fail.
    bool isEmpty() const override { return false; }
};

} // namespace

// Each test builds its printer page and store content with page(), queues what the user will
// choose in file dialogs and message boxes, and then clicks or triggers. The queues have to be
// filled before the click, as the dialogs are answered while it is handled. Afterwards the test
// looks at the recorded dialogs, the stored profiles and the page's current names.
class tst_SettingsExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menusAndButtonsAreEnabled();
    void manufacturerExportDeleteAndImport();
    void exportsOfOddTargets();
    void mergeQuestion_data();
    void mergeQuestion();
    void twoExistingManufacturersAreNamedEach();
    void failedManufacturerImports_data();
    void failedManufacturerImports();
    void profileExportReadsBack();
    void profileImport_data();
    void profileImport();
    void copy();
    void copyTo_data();
    void copyTo();
    void copyToFollowsTheIndicationNames();
    void copyToDialog();
    void copyToDialogIsDragged();

private:
    // Declared before m_page, so that the page is also destroyed first when the test object goes,
    // the same order as in cleanup().
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
    std::unique_ptr<TrelPrintSetting> m_page;
    // One folder for the whole run, not emptied between tests. Files of earlier tests and rows are
    // still there, so a test that expects no new file has to compare counts instead of expecting
    // an empty folder.
    QTemporaryDir m_dir;
    // The indication a new page starts with, taken over by page(). It is empty until the first
    // call, so data functions cannot use it and write "@" instead.
    QString m_indication;

    // The page with the manufacturers (name and indication list; the current
    // indication is written as "@"), each profile stored under its manufacturer.
    TrelPrintSetting &page(const QList<QPair<QString, QString>> &manufacturers,
                           const QList<ExchangeProfile> &profiles);
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList storedNames(const QString &company);
    Profile storedProfile(const QString &company, const QString &name);
    QMenu *profileMenu(const QString &name);
};

// The factory is static and set ahead of the first page, so it is in place when page() constructs
// one.
void tst_SettingsExchange::initTestCase()
{
    TrelPrintSetting::setDiscoveryFactory(&FakeBackend::make);
}

// Runs before each data row as well as before each test. The new dialogs object drops answers a
// former row left unused, which would otherwise be given to the first question of the next row,
// and starts with an empty list of messages.
void tst_SettingsExchange::init()
{
    freshStore();
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
}

// The page goes first, while the scripted dialogs still stand, so that anything it might ask while
// closing meets them. QtTest calls this after a failed test too, so no page is left over for the
// next one.
void tst_SettingsExchange::cleanup()
{
    m_page.reset();
    m_dialogs.reset();
}

// The page is constructed first, because the printer type, serial number and indication that the
// store calls need are read from it. The store is then filled without the page knowing, and the
// two update calls at the end make the page show the new content. A test that changes the store
// later has to update the page in the same way.
TrelPrintSetting &tst_SettingsExchange::page(const QList<QPair<QString, QString>> &manufacturers,
                                             const QList<ExchangeProfile> &profiles)
{
    m_page = std::make_unique<TrelPrintSetting>();
    TrelPrintSetting &p = *m_page;
    m_indication = p.m_ModelTypeName;
    for (const auto &entry : manufacturers) {
        Company company;
        company.name = entry.first;
        // With the current indication I, "@,Splint" becomes "I,Splint". The copy is needed since
        // replace() works in place and the entry is const.
        company.modelType = QString(entry.second).replace(QLatin1Char('@'), m_indication);
        (void)store()->addCompany2UserProperty(p.m_PrinterType, p.m_PrinterSN, company, QString());
        // Comes after the store has added the manufacturer, since setIndications() only changes
        // elements that are already in the file. It leaves the manufacturer with exactly the list
        // the test asked for.
        setIndications(company.name, company.modelType);
    }
    (void)store()->deleteCompanyFromUserProperty(p.m_PrinterType, p.m_PrinterSN, QString(),
                                                 QStringLiteral("Trel"));
    // Every profile starts as a copy of the printer type's first built-in one, and only the fields
    // the tests rely on are set. The exposure of 1000 is the value the tests later compare with to
    // see whether a profile was replaced.
    for (const ExchangeProfile &entry : profiles) {
        Profile profile;
        store()->getFirstProfileInDefault(p.m_PrinterType, profile);
        profile.name = entry.name;
        profile.material = entry.name + QStringLiteral(" resin");
        profile.modelType = QString(entry.modelType).replace(QLatin1Char('@'), m_indication);
        profile.slice.thickness = 0.05;
        profile.slice.exposure = 1000;
        const QString stored
            = store()
                  ->addProfile2UserProperty(p.m_SelectedPrinterProperty, profile, p.m_PrinterType,
                                            p.m_PrinterSN, entry.company, QString())
                  .value;
        // The store returns the name it really used, which can differ from the one asked for. A
        // difference is only logged, as QVERIFY returns without a value and so cannot be used in a
        // function that returns a reference.
        if (stored != entry.name)
            qWarning() << "not stored:" << entry.name << stored;
        if (entry.supports) {
            // Starts from the values of the indication and changes one field, so a single number
            // is enough to follow the support values through export and import: 7.0f here, "7" in
            // the file, 7.0f after reading.
            SupportsParameter values = TrelPrinterPropertyManager::getSupports(m_indication);
            values._LiftHeight = 7.0f;
            (void)store()->updateSupportsInUserProperty(p.m_PrinterType, p.m_PrinterSN,
                                                        entry.company, entry.name, values);
        }
    }
    // The first manufacturer of the list becomes the current one. Tests use this by putting the
    // manufacturer they act on second, or by expecting the page to stay on the first.
    p.updateCompanys(manufacturers.isEmpty() ? QString() : manufacturers.first().first);
    p.updateProfilesInit(QString());
    return p;
}

// Calls ReadUserProfiles() before asking for the profiles in memory, so the two calls belong
// together and in this order. The names come in stored order, and the tests rely on it: added
// profiles are expected at the end.
QStringList tst_SettingsExchange::storedNames(const QString &company)
{
    QStringList out;
    store()->ReadUserProfiles(m_page->m_PrinterType, m_page->m_PrinterSN, QString(), company);
    for (const Profile &profile :
         store()
             ->getPrinterPropertyFromUserMemoryNew(m_page->m_PrinterType, m_page->m_PrinterSN,
                                                   QString(), company)
             .profiles)
        out << profile.name;
    return out;
}

// The first profile with the name, looked up in the same way as in storedNames(). A missing name
// is not reported but gives a default Profile, so a test notices it by the value it compares.
Profile tst_SettingsExchange::storedProfile(const QString &company, const QString &name)
{
    store()->ReadUserProfiles(m_page->m_PrinterType, m_page->m_PrinterSN, QString(), company);
    for (const Profile &profile :
         store()
             ->getPrinterPropertyFromUserMemoryNew(m_page->m_PrinterType, m_page->m_PrinterSN,
                                                   QString(), company)
             .profiles) {
        if (profile.name == name)
            return profile;
    }
    return Profile();
}

// The index in mCurrentProfiles is used as the row of the list widget, so both have to be in the
// same order. The menu is made for the tile at the given point, here the middle of the row. The
// caller owns the result, which is null if the page does not list the name.
QMenu *tst_SettingsExchange::profileMenu(const QString &name)
{
    QListWidget *list = m_page->form()->listWidget_profile;
    for (int i = 0; i < m_page->mCurrentProfiles.size(); ++i) {
        if (m_page->mCurrentProfiles.at(i).name == name)
            return m_page->createProfileMenu(list->visualItemRect(list->item(i)).center());
    }
    return nullptr;
}

void tst_SettingsExchange::menusAndButtonsAreEnabled()
{
    TrelPrintSetting &p = page({{"Acme", "@"}}, {{"Acme", "A1", "@"}});
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QVERIFY(p.form()->pushButton_Import_Manufacturer->isEnabled());
    QVERIFY(p.form()->pushButton_Import_Profile->isEnabled());
    QListWidget *makers = p.form()->listWidget_Manufacturer;
    std::unique_ptr<QMenu> menu(
        p.createManufacturerMenu(makers->visualItemRect(makers->item(0)).center()));
    QVERIFY(menu);
    for (QAction *a : menu->actions())
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    menu.reset(profileMenu("A1"));
    QVERIFY(menu);
    for (QAction *a : menu->actions())
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    // The Copy To dialog is made hidden at start.
    QVERIFY(p.copyToDialog());
    QVERIFY(!p.copyToDialog()->isVisible());
}

void tst_SettingsExchange::manufacturerExportDeleteAndImport()
{
    // Acme has A1 and A3 for the current indication and A2 for Splint only. The export of the
    // selected indication must therefore give A1 and A3, and the export of all indications the
    // three of them. Trel2 is there so that a manufacturer remains after Acme is deleted.
    TrelPrintSetting &p
        = page({{"Trel2", "@"}, {"Acme", "@,Splint"}}, {{"Acme", "A1", "@", false},
                                                        {"Acme", "A2", "Splint", false},
                                                        {"Acme", "A3", "@", true},
                                                        {"Trel2", "T1", "@", false}});
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    p.updateCompanys(QStringLiteral("Acme"));
    QCOMPARE(p.m_Manufacturer, QStringLiteral("Acme"));
    QListWidget *makers = p.form()->listWidget_Manufacturer;
    const QPoint acmeTile = makers->visualItemRect(makers->currentItem()).center();

    // The chosen name has no suffix, yet the result is read from selected.mcfg, so the export has
    // to add it. The second export below is given all.mcfg, which must be kept as it is.
    m_dialogs->saveFileNames.enqueue(path("selected"));
    std::unique_ptr<QMenu> menu(p.createManufacturerMenu(acmeTile));
    menuAction(menu.get(), "Export Selected Indication")->trigger();
    QCOMPARE(m_dialogs->saveDialogs.last().dir,
             trelDialogStartFolder() + "/" + p.m_PrinterType + "-" + m_indication + "-Acme");
    QCOMPARE(m_dialogs->saveDialogs.last().filter, QStringLiteral("Config file (*.mcfg)"));
    QCOMPARE(m_dialogs->saveDialogs.last().caption, QStringLiteral("Save"));
    QDomElement company = exchangeRoot(path("selected.mcfg")).firstChildElement("Company");
    QCOMPARE(company.attribute("name"), QStringLiteral("Acme"));
    // The manufacturer keeps its full indication list, although only the profiles of one
    // indication are in the file.
    QCOMPARE(company.attribute("ModelType"), m_indication + ",Splint");
    QCOMPARE(childNameList(company.firstChildElement("Profiles")), (QStringList{"A1", "A3"}));

    m_dialogs->saveFileNames.enqueue(path("all.mcfg"));
    menu.reset(p.createManufacturerMenu(acmeTile));
    menuAction(menu.get(), "Export All Indications")->trigger();
    QCOMPARE(m_dialogs->saveDialogs.last().dir,
             trelDialogStartFolder() + "/" + p.m_PrinterType + "-Acme-All");
    company = exchangeRoot(path("all.mcfg")).firstChildElement("Company");
    QCOMPARE(childNameList(company.firstChildElement("Profiles")), (QStringList{"A1", "A2", "A3"}));
    // The profile with support values carries them.
    const QDomElement a3 = company.firstChildElement("Profiles").lastChildElement();
    QCOMPARE(a3.firstChildElement("Supports").attribute("lift_height"), QStringLiteral("7"));

    // Deleted and brought back by the Import button, profiles and all.
    QVERIFY(store()->deleteCompanyFromUserProperty(p.m_PrinterType, p.m_PrinterSN, QString(),
                                                   QStringLiteral("Acme")));
    // The deletion went straight to the store, so the page has to be updated. No name is asked
    // for, and the first manufacturer left becomes current.
    p.updateCompanys(QString());
    QCOMPARE(p.m_Manufacturer, QStringLiteral("Trel2"));
    // Each queued entry is the list of files chosen in one dialog, hence the braces around the
    // single path.
    m_dialogs->openFileNames.enqueue({path("all.mcfg")});
    p.form()->pushButton_Import_Manufacturer->click();
    QCOMPARE(m_dialogs->openDialogs.last().filter, QStringLiteral("Config file (*.mcfg)"));
    QCOMPARE(m_dialogs->openDialogs.last().caption, QStringLiteral("Open"));
    // Acme is no longer stored, so there is nothing to merge with and the import must not ask.
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(storedNames("Acme"), (QStringList{"A1", "A2", "A3"}));
    QCOMPARE(p.m_ModelTypeName, m_indication);
    QCOMPARE(p.m_Manufacturer, QStringLiteral("Acme"));
    QCOMPARE(p.m_ProfileName, QStringLiteral("A1"));
    QCOMPARE(storedProfile("Acme", "A3").supports._LiftHeight, 7.0f);
}

void tst_SettingsExchange::exportsOfOddTargets()
{
    // The only profile is for Splint while the page stands on another indication, so the export of
    // the selected indication finds nothing to write. The slots are invoked by name because no
    // menu leads to some of these states.
    TrelPrintSetting &p = page({{"Acme", "@"}}, {{"Acme", "A1", "Splint"}});
    // No profile of the indication: the manufacturer without profiles.
    m_dialogs->saveFileNames.enqueue(path("none.mcfg"));
    QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedManufacturerExportSlot"));
    QDomElement company = exchangeRoot(path("none.mcfg")).firstChildElement("Company");
    QCOMPARE(company.attribute("name"), QStringLiteral("Acme"));
    QCOMPARE(company.firstChildElement("Profiles").childNodes().count(), 0);

    // A manufacturer the list does not hold: empty name and indications.
    p.m_Manufacturer = QStringLiteral("Nobody");
    m_dialogs->saveFileNames.enqueue(path("nobody.mcfg"));
    QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedManufacturerExportAllSlot"));
    company = exchangeRoot(path("nobody.mcfg")).firstChildElement("Company");
    QVERIFY(!company.isNull());
    QCOMPARE(company.attribute("name"), QString());
    QCOMPARE(company.attribute("ModelType"), QString());

    // A profile name the list lacks: a profile file without profiles.
    p.m_Manufacturer = QStringLiteral("Acme");
    p.m_ProfileName = QStringLiteral("Missing");
    m_dialogs->saveFileNames.enqueue(path("missing.tcfg"));
    QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedProfileExportSlot"));
    const QDomElement root = exchangeRoot(path("missing.tcfg"));
    QCOMPARE(root.tagName(), QStringLiteral("Profiles"));
    QCOMPARE(root.childNodes().count(), 0);

    // A cancelled dialog writes nothing.
    const int files = QDir(m_dir.path()).entryList(QDir::Files).size();
    // No file name is queued, which the scripted dialog treats as a cancelled choice. The number
    // of files is compared, as the folder already holds those written above.
    QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedManufacturerExportSlot"));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), files);
}

void tst_SettingsExchange::mergeQuestion_data()
{
    // The number of the button that is pressed: 1 is the agreeing one, whatever its text, and 2
    // declines. The answers of profileImport_data() use the same numbers.
    QTest::addColumn<int>("answer");
    QTest::newRow("Cancel") << 2;
    QTest::newRow("Merge") << 1;
}

void tst_SettingsExchange::mergeQuestion()
{
    QFETCH(int, answer);
    // Other comes first and is current, so a page that stands on Best_Resin afterwards shows that
    // the import chose it. The file holds B1 again, with an exposure of 3000 against the stored
    // 1000, and B2, which is new.
    TrelPrintSetting &p = page({{"Other", "@"}, {"Best_Resin", "@"}},
                               {{"Best_Resin", "B1", "@"}, {"Other", "O1", "@"}});
    writeExchange(path("best.mcfg"),
                  manufacturerFileXml("Best_Resin", m_indication,
                                      exchangeProfileXml("B1", m_indication, "3000")
                                          + exchangeProfileXml("B2", m_indication)));
    const ExchangeFileState before = ExchangeFileState::of(userFile());
    m_dialogs->openFileNames.enqueue({path("best.mcfg")});
    m_dialogs->messageAnswers.enqueue(answer);
    // The answer to the question about B1, queued in both rows. In the Cancel row it stays unused,
    // and the count of one message shows that the second question was never asked.
    m_dialogs->messageAnswers.enqueue(1);
    p.form()->pushButton_Import_Manufacturer->click();

    QVERIFY(!m_dialogs->messages.isEmpty());
    const TrelMessageRequest &merge = m_dialogs->messages.first();
    QCOMPARE(merge.title, QStringLiteral("Confirm"));
    QCOMPARE(merge.text, QStringLiteral("The manufacturer Best_Resin already exists. Would you "
                                        "like to merge these profiles?"));
    QCOMPARE(merge.yesText, QStringLiteral("Merge"));
    QCOMPARE(merge.cancelText, QStringLiteral("Cancel"));
    QCOMPARE(merge.noText, QString());
    // After Cancel the user file must not even be rewritten with the same content, and the page
    // stays where it was.
    if (answer != 1) {
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(ExchangeFileState::of(userFile()) == before);
        QCOMPARE(p.m_Manufacturer, QStringLiteral("Other"));
        return;
    }
    QCOMPARE(m_dialogs->messages.size(), 2);
    QCOMPARE(m_dialogs->messages.at(1).text,
             QStringLiteral("The profile B1 already exists. Do you want to replace it?"));
    QCOMPARE(m_dialogs->messages.at(1).yesText, QStringLiteral("Replace"));
    QCOMPARE(storedNames("Best_Resin"), (QStringList{"B1", "B2"}));
    QCOMPARE(storedProfile("Best_Resin", "B1").slice.exposure, 3000);
    QCOMPARE(p.m_Manufacturer, QStringLiteral("Best_Resin"));
    // The profile imported last becomes current, not the replaced B1.
    QCOMPARE(p.m_ProfileName, QStringLiteral("B2"));
}

// Two imports on one page, each with its own dialog and file. The second question must name Beta,
// so the name cannot be kept from the first import. No answers are queued, since only the texts
// matter.
void tst_SettingsExchange::twoExistingManufacturersAreNamedEach()
{
    TrelPrintSetting &p = page({{"Alpha", "@"}, {"Beta", "@"}}, {});
    writeExchange(path("a.mcfg"), manufacturerFileXml("Alpha", m_indication, QString()));
    writeExchange(path("b.mcfg"), manufacturerFileXml("Beta", m_indication, QString()));
    m_dialogs->openFileNames.enqueue({path("a.mcfg")});
    m_dialogs->openFileNames.enqueue({path("b.mcfg")});
    p.form()->pushButton_Import_Manufacturer->click();
    p.form()->pushButton_Import_Manufacturer->click();
    QCOMPARE(m_dialogs->messages.size(), 2);
    QVERIFY(m_dialogs->messages.at(0).text.startsWith("The manufacturer Alpha already"));
    QVERIFY(m_dialogs->messages.at(1).text.startsWith("The manufacturer Beta already"));
}

void tst_SettingsExchange::failedManufacturerImports_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("warned");
    // Compared only in the row without a warning. In the others the test expects the page to stay
    // on Zed, whatever stands here.
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("says"); // in the warning
    QTest::newRow("profile file") << profileFileXml(exchangeProfileXml("P", "Splint")) << false
                                  << true << "Acme" << QString();
    QTest::newRow("profiles under the root")
        << QByteArray("<Printer><Profile name=\"P\"/></Printer>") << false << true << "Acme"
        << QString();
    QTest::newRow("not XML") << QByteArray("<Printer") << false << true << "Acme" << QString();
    QTest::newRow("new manufacturer, full disk")
        << manufacturerFileXml("Detax", "Splint", exchangeProfileXml("D", "Splint")) << true << true
        << "Acme" << QString();
    QString many;
    // The loop includes the bound itself and so makes one profile too many. With a bound of 5000,
    // as the expected text has it, the names run from D0 to D5000, which is 5001 profiles and the
    // smallest file that must be refused.
    for (int i = 0; i <= TrelImportBounds::MaximumManufacturerProfiles; ++i)
        many += exchangeProfileXml(QStringLiteral("D%1").arg(i), QStringLiteral("Splint"));
    QTest::newRow("more profiles than a manufacturer file may hold")
        << manufacturerFileXml("Detax", "Splint", many) << false << true << "Acme"
        << "more than 5000";
    // Nothing merged: the first indication, manufacturer and profile are current.
    QTest::newRow("root without children")
        << QByteArray("<Printer/>") << false << false << "Acme" << QString();
}

void tst_SettingsExchange::failedManufacturerImports()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, full);
    QFETCH(bool, warned);
    QFETCH(QString, manufacturer);
    QFETCH(QString, says);
    TrelPrintSetting &p = page({{"Acme", "@"}, {"Zed", "@"}}, {{"Acme", "A1", "@"}});
    // Moves away from the first manufacturer. If the page stayed on Acme, a refused import that
    // wrongly jumped to the first entry would look the same as one that left the page alone.
    p.updateCompanys(QStringLiteral("Zed"));
    const ExchangeFileState before = ExchangeFileState::of(userFile());
    writeExchange(path("bad.mcfg"), file);
    m_dialogs->openFileNames.enqueue({path("bad.mcfg")});
    {
        // Makes writing fail as on a full disk, for as long as the object lives. The block ends
        // right after the click, so the limit is gone before the checks and any output of the
        // test. Rows that do not need it leave the pointer null.
        std::unique_ptr<TrelTest::FileSizeLimit> limit;
        if (full)
            limit = std::make_unique<TrelTest::FileSizeLimit>(256);
        p.form()->pushButton_Import_Manufacturer->click();
    }
    QVERIFY(ExchangeFileState::of(userFile()) == before);
    QCOMPARE(m_dialogs->messages.size(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Warning);
        QVERIFY(!m_dialogs->messages.first().text.isEmpty());
        QVERIFY2(m_dialogs->messages.first().text.contains(says),
                 qPrintable(m_dialogs->messages.first().text));
        // The current manufacturer stays, its tile no longer selected.
        QCOMPARE(p.m_Manufacturer, QStringLiteral("Zed"));
        QVERIFY(p.form()->listWidget_Manufacturer->selectedItems().isEmpty());
    } else {
        QCOMPARE(p.m_Manufacturer, manufacturer);
        QCOMPARE(p.m_ProfileName, QStringLiteral("A1"));
    }
}

// The exported file is read through the store and not through the page, so the values can be
// checked without adding anything. Acme still holds A1, and the profile must nevertheless come
// back under that name: reading alone does not rename it.
void tst_SettingsExchange::profileExportReadsBack()
{
    TrelPrintSetting &p = page({{"Acme", "@"}}, {{"Acme", "A1", "@", true}, {"Acme", "A2", "@"}});
    m_dialogs->saveFileNames.enqueue(path("a1"));
    std::unique_ptr<QMenu> menu(profileMenu("A1"));
    QVERIFY(menu);
    menuAction(menu.get(), "Export")->trigger();
    QCOMPARE(m_dialogs->saveDialogs.last().dir,
             trelDialogStartFolder() + "/" + p.m_PrinterType + "-Acme-A1");
    QCOMPARE(m_dialogs->saveDialogs.last().filter, QStringLiteral("Config file (*.tcfg)"));
    QList<Profile> read;
    const TrelImportResult result = store()->importProfile(
        path("a1.tcfg"), read, p.m_PrinterType, p.m_PrinterSN, "Acme", m_indication, QString());
    QCOMPARE(result.kind, TrelImportResult::ProfilesRead);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().name, QStringLiteral("A1"));
    QCOMPARE(read.first().slice.exposure, 1000);
    QCOMPARE(read.first().slice.thickness, 0.05);
    QCOMPARE(read.first().supports._LiftHeight, 7.0f);
}

void tst_SettingsExchange::profileImport_data()
{
    // Profiles of the file as name:indications:exposure ("@" the current indication;
    // "#" the name of the type's first built-in profile, "&" the store's free name for it).
    QTest::addColumn<QStringList>("file");
    // The buttons pressed, in the order of the questions. The questions column lists all boxes
    // expected, including notices that need no answer, so the two lists can differ in length.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("questions");
    // Names that are new in the store, in the order they are appended. A replaced profile is not
    // among them, since it keeps its place.
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("current");
    // The stored exposure of Mine at the end. It starts at 1000, and only the Replace row expects
    // the 3000 of the file.
    QTest::addColumn<int>("exposureOfMine");

    QTest::newRow("free name") << QStringList{"Fresh:@:1200"} << QList<int>{} << QStringList{}
                               << QStringList{"Fresh"} << "Fresh" << 1000;
    QTest::newRow("name of a built-in profile")
        << QStringList{"#:@:1200"} << QList<int>{} << QStringList{} << QStringList{"#_1"} << "#_1"
        << 1000;
    QTest::newRow("held for another indication only")
        << QStringList{"Elsewhere:@:1200"} << QList<int>{} << QStringList{}
        << QStringList{"Elsewhere-@"} << "Elsewhere-@" << 1000;
    QTest::newRow("held for another indication, suffixed name taken too")
        << QStringList{"Twice:@:1200"} << QList<int>{} << QStringList{} << QStringList{"Twice-@_1"}
        << "Twice-@_1" << 1000;
    QTest::newRow("an unusable profile is left out and counted")
        << QStringList{"Bad:@:nan", "Fresh:@:1200"} << QList<int>{}
        << QStringList{"Profiles of the file left out, since they have no name or an unusable "
                       "value: 1"}
        << QStringList{"Fresh"} << "Fresh" << 1000;
    QTest::newRow("held here: Replace")
        << QStringList{"Mine:@:3000"} << QList<int>{1}
        << QStringList{"The profile Mine already exists. Do you want to replace it?"}
        << QStringList{} << "Mine" << 3000;
    // The answer ends the whole import and does not just skip Mine: Later has a free name, yet it
    // must not be stored.
    QTest::newRow("held here: Cancel stops before the next")
        << QStringList{"Mine:@:3000", "Later:@:1200"} << QList<int>{2}
        << QStringList{"The profile Mine already exists. Do you want to replace it?"}
        << QStringList{} << "Alpha" << 1000;
    QTest::newRow("other indication: No stores nothing")
        << QStringList{"Foreign:Splint:1200"} << QList<int>{2}
        << QStringList{"The imported profile's indication is inconsistent with the "
                       "selected.\nDo you want to continue?"}
        << QStringList{} << "Alpha" << 1000;
    QTest::newRow("other indication: Yes stores it, in this one too")
        << QStringList{"Foreign:Splint:1200"} << QList<int>{1}
        << QStringList{"The imported profile's indication is inconsistent with the "
                       "selected.\nDo you want to continue?"}
        << QStringList{"Foreign"} << "Foreign" << 1000;
}

void tst_SettingsExchange::profileImport()
{
    QFETCH(QStringList, file);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, added);
    QFETCH(QString, current);
    QFETCH(int, exposureOfMine);
    // Alpha is current at the start, Mine has the current indication and so leads to the question,
    // and Elsewhere and Twice are held for Splint only, so an import under their names is renamed
    // without asking.
    TrelPrintSetting &p = page({{"Acme", "@,Splint"}}, {{"Acme", "Alpha", "@"},
                                                        {"Acme", "Mine", "@"},
                                                        {"Acme", "Elsewhere", "Splint"},
                                                        {"Acme", "Twice", "Splint"}});
    Profile builtIn;
    QVERIFY(store()->getFirstProfileInDefault(p.m_PrinterType, builtIn));
    const QString proposal
        = store()->getNewValidProfileName(p.m_PrinterType, p.m_PrinterSN, builtIn.name);
    QVERIFY(proposal != builtIn.name);
    // Fills in the names that are known only once the page exists. The data rows are made before
    // init() and page() run, which is why they hold placeholders.
    const auto expand = [&](QString text) {
        return text.replace(QLatin1Char('@'), m_indication)
            .replace(QLatin1Char('#'), builtIn.name)
            .replace(QLatin1Char('&'), proposal);
    };
    // "Twice" is held for another indication, and so is its suffixed name.
    Profile taken = storedProfile("Acme", "Alpha");
    taken.name = expand("Twice-@");
    taken.modelType = QStringLiteral("Splint");
    // The returned name is compared to make sure the store kept it. Had it been changed, the
    // suffixed name would still be free, and the row for Twice would expect "_1" for no reason.
    QCOMPARE(store()
                 ->addProfile2UserProperty(p.m_SelectedPrinterProperty, taken, p.m_PrinterType,
                                           p.m_PrinterSN, "Acme", QString())
                 .value,
             taken.name);
    // The profile above was added behind the page's back. Alpha is made current again, as the rows
    // that store nothing expect to find it there.
    p.updateProfilesInit(QStringLiteral("Alpha"));
    QCOMPARE(p.m_ProfileName, QStringLiteral("Alpha"));
    // Taken after the extra profile is stored, so that the comparison at the end only has to add
    // what the import brought.
    const QStringList namesBefore = storedNames("Acme");

    QString profiles;
    for (const QString &entry : file) {
        // "Fresh:@:1200" gives the name Fresh, the current indication and the exposure 1200. The
        // split comes after the placeholders are filled in, so none of the inserted names may
        // contain a colon.
        const QStringList parts = expand(entry).split(QLatin1Char(':'));
        profiles += exchangeProfileXml(parts.at(0), parts.at(1), parts.at(2));
    }
    writeExchange(path("in.tcfg"), profileFileXml(profiles));
    m_dialogs->openFileNames.enqueue({path("in.tcfg")});
    for (int answer : answers)
        m_dialogs->messageAnswers.enqueue(answer);
    p.form()->pushButton_Import_Profile->click();

    QCOMPARE(m_dialogs->openDialogs.last().filter, QStringLiteral("Config file (*.tcfg)"));
    QStringList asked;
    for (const TrelMessageRequest &m : std::as_const(m_dialogs->messages)) {
        // A refusal names below its first line what it refused and where.
        const bool leftOut = m.text.startsWith(QLatin1String("Profiles of the file left out"));
        // The lines after the first contain the path of the file, which lies in a temporary folder
        // and cannot stand in a data row. They are checked separately for the file name.
        asked << (leftOut ? m.text.section(QLatin1Char('\n'), 0, 0) : m.text);
        if (leftOut)
            QVERIFY2(m.text.contains(QLatin1String("in.tcfg:")), qPrintable(m.text));
    }
    QCOMPARE(asked, questions);
    QStringList expected = namesBefore;
    for (const QString &name : added)
        expected << expand(name);
    QCOMPARE(storedNames("Acme"), expected);
    QCOMPARE(p.m_ProfileName, expand(current));
    QCOMPARE(storedProfile("Acme", "Mine").slice.exposure, exposureOfMine);
}

void tst_SettingsExchange::copy()
{
    TrelPrintSetting &p = page({{"Acme", "@"}}, {{"Acme", "X", "@"}});
    // X is copied both times, so the second copy finds X_1 taken and has to become X_2. The menu
    // is made anew in each round, since the list has changed after a copy.
    for (const QString &expected : {QStringLiteral("X_1"), QStringLiteral("X_2")}) {
        std::unique_ptr<QMenu> menu(profileMenu("X"));
        QVERIFY(menu);
        menuAction(menu.get(), "Copy")->trigger();
        QCOMPARE(p.m_ProfileName, expected);
        QVERIFY(p.profileEditor()->isVisible());
        QCOMPARE(p.profileEditor()->m_profileName, expected);
        // Without this the editor would still be open in the second round, and the check for
        // visibility would prove nothing.
        p.profileEditor()->hide();
    }
    QCOMPARE(storedNames("Acme"), (QStringList{"X", "X_1", "X_2"}));
    QVERIFY(m_dialogs->messages.isEmpty());

    // Nothing copied, since the file cannot be written: the user is told, the
    // first profile is current and the editor opens on it.
    p.updateProfilesInit(QStringLiteral("X_2"));
    {
        // The limit ends with this block, before the store is read again. If it could not be set,
        // the copy would succeed and the checks below would fail for a misleading reason, so it is
        // verified first.
        const TrelTest::FileSizeLimit full(256);
        QVERIFY(full.isActive());
        QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedProfileCopySlot"));
    }
    QCOMPARE(p.m_ProfileName, QStringLiteral("X"));
    QCOMPARE(p.profileEditor()->m_profileName, QStringLiteral("X"));
    QVERIFY(p.profileEditor()->isVisible());
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Warning);
    QCOMPARE(storedNames("Acme"), (QStringList{"X", "X_1", "X_2"}));
}

void tst_SettingsExchange::copyTo_data()
{
    // Object names of the check boxes, with underscores in place of the spaces of the indication
    // names.
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QStringList>("added");
    // Messages of success, one for each press of OK that copied something. One new and one own
    // indication give 1, two presses for Splint give 2, and a press that copies nothing says
    // nothing.
    QTest::addColumn<int>("infos");

    QTest::newRow("no tick") << QStringList{} << 1 << "Acme" << QStringList{} << 0;
    QTest::newRow("only own indications")
        << QStringList{"Scan_to_Model", "Orthodontic_Model"} << 1 << "Acme" << QStringList{} << 0;
    QTest::newRow("one new, one own") << QStringList{"Splint", "Orthodontic_Model"} << 1 << "Acme"
                                      << QStringList{"X_Splint"} << 1;
    QTest::newRow("twice: the next free name")
        << QStringList{"Splint"} << 2 << "Acme" << QStringList{"X_Splint", "X_Splint_1"} << 2;
    QTest::newRow("missing manufacturer")
        << QStringList{"Splint"} << 1 << "Nobody" << QStringList{} << 0;
}

void tst_SettingsExchange::copyTo()
{
    QFETCH(QStringList, ticked);
    QFETCH(int, presses);
    QFETCH(QString, manufacturer);
    QFETCH(QStringList, added);
    QFETCH(int, infos);
    // X already lists two of Acme's three indications, so only Splint can receive a copy. It is
    // named after the profile and the indication: X_Splint.
    TrelPrintSetting &p = page({{"Acme", "Scan to Model,Orthodontic Model,Splint"}},
                               {{"Acme", "X", "Scan to Model,Orthodontic Model"}});
    // The fields are filled by hand, which lets a row name a manufacturer that does not exist.
    // That the menu fills them properly is checked in copyToDialog().
    TrelImportToForm *dialog = p.copyToDialog();
    dialog->m_printerType = p.m_PrinterType;
    dialog->m_printerSn = p.m_PrinterSN;
    dialog->m_modelType = QStringLiteral("Scan to Model");
    dialog->m_manufacturer = manufacturer;
    dialog->m_profileName = QStringLiteral("X");
    for (const QString &name : ticked)
        dialog->findChild<QCheckBox *>(name)->setChecked(true);
    // The boxes are not ticked again between the presses. The second one works on the ticks the
    // first left, and so makes X_Splint_1.
    for (int i = 0; i < presses; ++i)
        dialog->findChild<QPushButton *>("btn_save")->click();
    QStringList expected{"X"};
    expected << added;
    QCOMPARE(storedNames("Acme"), expected);
    for (const QString &name : added)
        QCOMPARE(storedProfile("Acme", name).modelType, QStringLiteral("Splint"));
    QCOMPARE(m_dialogs->messages.size(), infos);
    if (infos > 0) {
        QCOMPARE(m_dialogs->messages.first().text,
                 QStringLiteral("The profile was successfully imported into the selected "
                                "Indication"));
        // In front of the Copy To dialog, not behind it under the page.
        QCOMPARE(m_dialogs->messages.first().parent, dialog);
    }
    // The ticks survive OK.
    for (const QString &name : ticked)
        QVERIFY(dialog->findChild<QCheckBox *>(name)->isChecked());
}

// The boxes show German texts while the store must go on using the English indication names. A
// dialog that took the name from the text of the box would store "Provisorische K&&B", and would
// not notice that Y already has the indication.
void tst_SettingsExchange::copyToFollowsTheIndicationNames()
{
    TrelPrintSetting &p = page({{"Acme", "Scan to Model,Temporary C&B"}},
                               {{"Acme", "X", "Scan to Model"}, {"Acme", "Y", "Temporary C&B"}});
    CopyToTranslator german;
    QVERIFY(QCoreApplication::installTranslator(&german));
    p.retranslateUi();
    TrelImportToForm *dialog = p.copyToDialog();
    QCheckBox *box = dialog->findChild<QCheckBox *>("Temporary_CB");
    // In the text of a button a double ampersand shows as one, while a single one would mark a
    // shortcut key. The stored name has the single ampersand.
    QCOMPARE(box->text(), QStringLiteral("Provisorische K&&B"));
    QCOMPARE(dialog->findChild<QCheckBox *>("Splint")->text(), QStringLiteral("Schiene"));
    dialog->m_printerType = p.m_PrinterType;
    dialog->m_printerSn = p.m_PrinterSN;
    dialog->m_manufacturer = QStringLiteral("Acme");
    box->setChecked(true);
    for (const QString &name : {QStringLiteral("X"), QStringLiteral("Y")}) {
        dialog->m_profileName = name;
        dialog->findChild<QPushButton *>("btn_save")->click();
    }
    QCoreApplication::removeTranslator(&german);
    // Y lists it already and is not copied there again.
    QCOMPARE(storedNames("Acme"), (QStringList{"X", "Y", "X_Temporary C&B"}));
    QCOMPARE(storedProfile("Acme", "X_Temporary C&B").modelType, QStringLiteral("Temporary C&B"));
}

void tst_SettingsExchange::copyToDialog()
{
    // Copy To is chosen for Z, the second profile, so the check of the profile name below can tell
    // the tile that was clicked from the first one in the list.
    TrelPrintSetting &p = page({{"Acme", "@"}}, {{"Acme", "X", "@"}, {"Acme", "Z", "@"}});
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    std::unique_ptr<QMenu> menu(profileMenu("Z"));
    QVERIFY(menu);
    menuAction(menu.get(), "Copy To")->trigger();
    TrelImportToForm *dialog = p.copyToDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->size(), QSize(529, 525));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE((QStringList{dialog->m_printerType, dialog->m_printerSn, dialog->m_modelType,
                          dialog->m_manufacturer, dialog->m_profileName}),
             (QStringList{p.m_PrinterType, p.m_PrinterSN, m_indication, "Acme", "Z"}));

    // The boxes at their places, in the order OK takes them.
    const QList<TrelImportToForm::Indication> &names = TrelImportToForm::indications();
    QCOMPARE(names.size(), 15);
    QCOMPARE(dialog->findChild<QCheckBox *>("Scan_to_Model")->geometry(), QRect(30, 120, 200, 20));
    QCOMPARE(dialog->findChild<QCheckBox *>("Other")->geometry(), QRect(30, 400, 200, 20));
    QCOMPARE(dialog->findChild<QCheckBox *>("Denture_Base")->geometry(), QRect(350, 360, 200, 20));
    QCOMPARE(dialog->findChild<QCheckBox *>("Temporary_CB")->text(),
             QStringLiteral("Temporary C&&B"));

    const QImage shot = dialog->grab().toImage();
    QVERIFY(!shot.isNull());
    // A point near the left edge serves as the background colour. The loop looks at every fourth
    // pixel in both directions, about 17500 points for 529 by 525, and more than 100 have to
    // differ from it. This shows that something is drawn without depending on fonts or exact
    // colours.
    const QColor corner = shot.pixelColor(5, 100);
    int differing = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            differing += shot.pixelColor(x, y) != corner ? 1 : 0;
    QVERIFY2(differing > 100, "the dialog is drawn blank");

    // Every box is ticked and the label filled, so that there is something for the close button to
    // clear. A dialog opened again must not start with the choices of the last profile.
    for (int i = 0; i < names.size(); ++i)
        dialog->indicationBox(i)->setChecked(true);
    dialog->resultLabel()->setText(QStringLiteral("x"));
    dialog->findChild<QPushButton *>("btn_close")->click();
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->resultLabel()->text().isEmpty());
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(!dialog->indicationBox(i)->isChecked());
}

void tst_SettingsExchange::copyToDialogIsDragged()
{
    TrelPrintSetting &p = page({{"Acme", "@"}}, {{"Acme", "X", "@"}});
    TrelImportToForm *dialog = p.copyToDialog();
    dialog->move(100, 100);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QPointF inside(10, 10);
    const QPointF start = dialog->mapToGlobal(inside);
    const QPoint before = dialog->pos();
    // The events go straight to the dialog and are handled before sendEvent() returns, so its
    // position can be compared at once. The local point is worked out for each event, because the
    // dialog itself moves during the drag and the same global point then lies elsewhere in it.
    const auto send
        = [&](QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons) {
              QMouseEvent event(type, dialog->mapFromGlobal(global), global, button, buttons,
                                Qt::NoModifier);
              QApplication::sendEvent(dialog, &event);
          };
    // Another button does not start a drag.
    send(QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, start + QPointF(50, 50), Qt::NoButton, Qt::RightButton);
    QCOMPARE(dialog->pos(), before);
    send(QEvent::MouseButtonRelease, start, Qt::RightButton, Qt::NoButton);

    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPointF(30, 20), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(dialog->pos(), before + QPoint(30, 20));
    // The move that follows still reports the left button as held, so the dialog has to end the
    // drag by the release itself. If it went by the buttons of the move alone, it would jump to an
    // offset of (80, 80) instead of staying at (30, 20).
    send(QEvent::MouseButtonRelease, start + QPointF(30, 20), Qt::LeftButton, Qt::NoButton);
    // After the release a move does nothing.
    send(QEvent::MouseMove, start + QPointF(80, 80), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(dialog->pos(), before + QPoint(30, 20));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc file has to be included after it for
// its slots to be found and linked.
TREL_TEST_WIDGETS_MAIN(tst_SettingsExchange)
#include "tst_settingsexchange.moc"
