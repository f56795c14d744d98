#include "TrelProfileTestFiles.h"

#include <functional>

using namespace ProfileTest;

namespace {

// What a profile edit answered: the stored name, or whether the file changed; and why
// nothing was changed.
struct ProfileEditAnswer
{
    ProfileEditAnswer(const TrelResult<QString> &named)
        : value(named.value)
        , message(named.message)
    {}
    ProfileEditAnswer(const TrelOutcome &outcome)
        : value(outcome.ok())
        , message(outcome.message)
        , isOutcome(true)
    {}
    QString why() const { return message; }

    QVariant value;
    QString message;
    bool isOutcome = false;
};
using ProfileEdit = std::function<ProfileEditAnswer(TrelPrinterPropertyManager &)>;

TrelPrinterProperty withIdentity(const QString &sn, const QString &ip, const QString &alias)
{
    TrelPrinterProperty p = labA();
    p.sn = sn;
    p.ip = ip;
    p.alias = alias;
    return p;
}

// Calls that find nothing to change, by the level that is missing; none may
// touch the file.
QMap<QString, ProfileEdit> idleEdits()
{
    const Profile p = named("P");
    return {
        {"add: empty alias",
         [](auto &s) {
             return s.addProfile2UserProperty(withIdentity("sn-a", "10.0.0.2", ""), named("N"),
                                              "KOVA", "sn-a", "Trel", "");
         }},
        {"add: empty address",
         [](auto &s) {
             return s.addProfile2UserProperty(withIdentity("sn-a", "", "Lab A"), named("N"), "KOVA",
                                              "sn-a", "Trel", "");
         }},
        {"add: empty name",
         [](auto &s) {
             return s.addProfile2UserProperty(labA(), named(""), "KOVA", "sn-a", "Trel", "");
         }},
        {"add: no Device",
         [](auto &s) {
             return s.addProfile2UserProperty(labA(), named("N"), "CREST", "sn-a", "Trel", "");
         }},
        {"add: no manufacturer",
         [](auto &s) {
             return s.addProfile2UserProperty(labA(), named("N"), "KOVA", "sn-a", "Nobody", "");
         }},
        {"add: manufacturer lacks the indication",
         [](auto &s) {
             return s.addProfile2UserProperty(labA(), named("N"), "KOVA", "sn-a", "Trel",
                                              "Denture Base");
         }},
        {"query: profile missing",
         [](auto &s) { return s.updateProfile_v2("KOVA", "sn-a", named("X"), "Trel", "", "1"); }},
        {"query: profile present",
         [p](auto &s) { return s.updateProfile_v2("KOVA", "sn-a", p, "Trel", "Splint", "1"); }},
        {"overwrite: profile missing",
         [](auto &s) { return s.updateProfile_v2("KOVA", "sn-a", named("X"), "Trel", "", "2"); }},
        {"overwrite: no Profiles",
         [p](auto &s) { return s.updateProfile_v2("KOVA", "sn-a", p, "NoList", "", "2"); }},
        {"overwrite: null serial",
         [p](auto &s) { return s.updateProfile_v2("KOVA", QString(), p, "Trel", "", "2"); }},
        {"copy: no Device", [p](auto &s) { return s.copyProfile("CREST", "sn-a", "", "Trel", p); }},
        {"copy: no Printer", [p](auto &s) { return s.copyProfile("KOVA", "sn-x", "", "Trel", p); }},
        {"copy: no manufacturer",
         [p](auto &s) { return s.copyProfile("KOVA", "sn-a", "", "Nobody", p); }},
        {"copy: no Profiles",
         [p](auto &s) { return s.copyProfile("KOVA", "sn-a", "", "NoList", p); }},
        {"copy: null type",
         [p](auto &s) { return s.copyProfile(QString(), "sn-a", "", "Trel", p); }},
        {"copy to: no manufacturer",
         [p](auto &s) { return s.importToProfile("KOVA", "sn-a", "Splint", "Nobody", p); }},
        {"delete: profile missing",
         [](auto &s) { return s.deleteProfileFromUserProperty("KOVA", "sn-a", "X", "", "Trel"); }},
        {"delete: no manufacturer",
         [](auto &s) {
             return s.deleteProfileFromUserProperty("KOVA", "sn-a", "P", "", "Nobody");
         }},
        {"delete: no Profiles",
         [](auto &s) {
             return s.deleteProfileFromUserProperty("KOVA", "sn-a", "P", "", "NoList");
         }},
        {"delete: no Printer",
         [](auto &s) { return s.deleteProfileFromUserProperty("KOVA", "sn-x", "P", "", "Trel"); }},
        {"rename: empty name",
         [](auto &s) { return s.updateProfileName("KOVA", "sn-a", "P", "", "", "Trel"); }},
        {"rename: profile missing",
         [](auto &s) { return s.updateProfileName("KOVA", "sn-a", "X", "Y", "", "Trel"); }},
        {"rename: name taken",
         [](auto &s) { return s.updateProfileName("KOVA", "sn-a", "P", "Q", "", "Trel"); }},
        {"rename: same name",
         [](auto &s) { return s.updateProfileName("KOVA", "sn-a", "P", "P", "", "Trel"); }},
        {"rename: manufacturer lacks the indication",
         [](auto &s) {
             return s.updateProfileName("KOVA", "sn-a", "P", "Y", "Denture Base", "Trel");
         }},
        {"indications: empty list",
         [](auto &s) { return s.updateProfileModelType("KOVA", "sn-a", "Trel", "", "P", ""); }},
        {"indications: profile without the attribute",
         [](auto &s) {
             return s.updateProfileModelType("KOVA", "sn-a", "Brand", "", "Bare", "X");
         }},
        {"indications: no Device",
         [](auto &s) { return s.updateProfileModelType("CREST", "sn-a", "Trel", "", "P", "X"); }},
        {"logo: profile lacks the indication",
         [](auto &s) {
             return s.updateProfileLogoPath_v2("KOVA", "sn-a", "Splint", "Trel", "P", "new.png");
         }},
        {"logo: no manufacturer",
         [](auto &s) {
             return s.updateProfileLogoPath_v2("KOVA", "sn-a", "", "Nobody", "P", "new.png");
         }},
        {"logo: same logo",
         [](auto &s) {
             return s.updateProfileLogoPath_v2("KOVA", "sn-a", "", "Trel", "P", "Stone.png");
         }},
        {"hide: profile missing",
         [](auto &s) {
             return s.updateProfileVisiableInUserProperty("KOVA", "sn-a", "Trel", "X", false);
         }},
        {"hide: no Profiles",
         [](auto &s) {
             return s.updateProfileVisiableInUserProperty("KOVA", "sn-a", "NoList", "X", false);
         }},
        {"hide: no Printer",
         [](auto &s) {
             return s.updateProfileVisiableInUserProperty("KOVA", "sn-x", "Trel", "P", false);
         }},
        {"show: already shown",
         [](auto &s) {
             return s.updateProfileVisiableInUserProperty("KOVA", "sn-a", "Trel", "P", true);
         }},
        {"second flag: profile missing",
         [](auto &s) {
             return s.updateProfileNewVisiableInUserProperty("KOVA", "sn-a", "Trel", "X", true);
         }},
    };
}

// One call of each writer that changes the fixture.
QMap<QString, ProfileEdit> productiveEdits()
{
    return {
        {"add",
         [](auto &s) {
             return s.addProfile2UserProperty(labA(), named("N"), "KOVA", "sn-a", "Trel", "");
         }},
        {"overwrite",
         [](auto &s) { return s.updateProfile_v2("KOVA", "sn-a", named("P"), "Trel", "", "2"); }},
        {"query",
         [](auto &s) { return s.updateProfile_v2("KOVA", "sn-a", named("P"), "Trel", "", "1"); }},
        {"copy", [](auto &s) { return s.copyProfile("KOVA", "sn-a", "", "Trel", named("P")); }},
        {"copy to",
         [](auto &s) { return s.importToProfile("KOVA", "sn-a", "Splint", "Trel", named("P")); }},
        {"delete",
         [](auto &s) { return s.deleteProfileFromUserProperty("KOVA", "sn-a", "P", "", "Trel"); }},
        {"rename",
         [](auto &s) { return s.updateProfileName("KOVA", "sn-a", "P", "Y", "", "Trel"); }},
        {"indications",
         [](auto &s) {
             return s.updateProfileModelType("KOVA", "sn-a", "Trel", "", "P", "Splint");
         }},
        {"logo",
         [](auto &s) {
             return s.updateProfileLogoPath_v2("KOVA", "sn-a", "", "Trel", "P", "new.png");
         }},
        {"hide",
         [](auto &s) {
             return s.updateProfileVisiableInUserProperty("KOVA", "sn-a", "Trel", "P", false);
         }},
        {"second flag",
         [](auto &s) {
             return s.updateProfileNewVisiableInUserProperty("KOVA", "sn-a", "Trel", "P", true);
         }},
    };
}

// What an edit answers when it changed nothing.
QVariant idleResult(const QVariant &result)
{
    return result.typeId() == QMetaType::Bool ? QVariant(false) : QVariant(QString());
}

} // namespace

class tst_ProfileEdits : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void addIndicationList_data();
    void addIndicationList();
    void addWritesFixedValues();
    void addSupports();
    void addUnderManufacturerOfIndication();
    void addCreatesListAndPrinter();
    void addTakenNameIsRaised();

    void queryMode_data();
    void queryMode();
    void overwrite();
    void overwriteBlur_data();
    void overwriteBlur();

    void copy();
    void copyToIndication();
    void deleteProfile();
    void clearProfiles();

    void rename();
    void indicationsAndLogo();
    void visibility();
    void xmlSpecialNames();

    void idleEditsDoNotWrite_data();
    void idleEditsDoNotWrite();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void failedSaveReportsNoChange_data();
    void failedSaveReportsNoChange();

private:
    std::unique_ptr<TrelPrinterPropertyManager> m_store;
};

void tst_ProfileEdits::init()
{
    installUserFile(m_store);
}

void tst_ProfileEdits::addIndicationList_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("indication");
    QTest::addColumn<QString>("stored");

    QTest::newRow("list holds the indication") << "Scan to Model,Orthodontic Model"
                                               << "Orthodontic Model"
                                               << "Scan to Model,Orthodontic Model";
    QTest::newRow("list lacks the indication") << "Scan to Model,Orthodontic Model"
                                               << "Splint"
                                               << "Splint";
    QTest::newRow("empty indication keeps the list") << "Splint,Other"
                                                     << ""
                                                     << "Splint,Other";
    QTest::newRow("case counts") << "splint"
                                 << "Splint"
                                 << "Splint";
}

void tst_ProfileEdits::addIndicationList()
{
    QFETCH(QString, own);
    QFETCH(QString, indication);
    QFETCH(QString, stored);

    QCOMPARE(
        m_store
            ->addProfile2UserProperty(labA(), named("N", own), "KOVA", "sn-a", "Trel", indication)
            .value,
        QStringLiteral("N"));
    const QDomElement added = profileList(0).lastChildElement();
    QCOMPARE(added.attribute("name"), QStringLiteral("N"));
    QCOMPARE(added.attribute("ModelType"), stored);
}

void tst_ProfileEdits::addWritesFixedValues()
{
    Profile p = named("N");
    p.material = QString("");
    p.logoPath = QStringLiteral("../../elsewhere/logo.png");
    p.slice.blur = 1;
    p.slice.height_bottom = 0.0f;
    QCOMPARE(m_store->addProfile2UserProperty(labA(), p, "KOVA", "sn-a", "Trel", "").value,
             QStringLiteral("N"));

    const QDomElement added = profileList(0).lastChildElement();
    QCOMPARE(added.attribute("Material"), QStringLiteral("N"));
    QCOMPARE(added.attribute("Application"), QString(""));
    QCOMPARE(added.attribute("logoPath"), QStringLiteral("logo.png"));
    QCOMPARE(added.attribute("visiable"), QStringLiteral("1"));
    QVERIFY(!added.hasAttribute("version"));
    QVERIFY(!added.hasAttribute("visiable_new"));
    QCOMPARE(childCount(added), 1);

    const QDomElement slice = added.firstChildElement("Slice");
    QCOMPARE(slice.attributes().size(), 24);
    QCOMPARE(slice.attribute("thickness"), QStringLiteral("0.100"));
    QCOMPARE(slice.attribute("height"), QStringLiteral("8.000"));
    QCOMPARE(slice.attribute("shrink_out"), QStringLiteral("-0.020"));
    QCOMPARE(slice.attribute("offset_x"), QStringLiteral("1.003"));
    QCOMPARE(slice.attribute("exposure"), QStringLiteral("1200"));
    QCOMPARE(slice.attribute("cooldown_point"), QStringLiteral("2"));
    // The file keeps the kernel size.
    QCOMPARE(slice.attribute("blur"), QStringLiteral("3"));
    QCOMPARE(slice.attribute("height_bottom"), QStringLiteral("0.000"));

    // Read back by the store as it was given.
    m_store->ReadUserProfiles("KOVA", "sn-a", "Scan to Model", "Trel");
    Profile read;
    QVERIFY(m_store->containsProfileInUserMemory("KOVA", "sn-a", "N", read));
    QCOMPARE(read.slice.thickness, 0.1);
    QCOMPARE(read.slice.offset_z, 1.006f);
    QCOMPARE(read.slice.transition_layers, 5);
}

void tst_ProfileEdits::addSupports()
{
    Profile p = named("N");
    p.supports._Diameter = 1.25f;
    p.supports._HeadLength = 2.16f;
    p.supports._LiftHeight = 5.5f;
    p.supports._Spacing = 4.0f;
    p.supports._Connectior = 7;
    p.supports._Internal = 1;
    p.supports._Shape = QStringLiteral("Octagon");
    p.supports._Pattern = QStringLiteral("Single");
    // No base type: no Supports element, whatever else is set.
    QCOMPARE(m_store->addProfile2UserProperty(labA(), p, "KOVA", "sn-a", "Trel", "").value,
             QStringLiteral("N"));
    QCOMPARE(childCount(profileList(0).lastChildElement(), "Supports"), 0);

    p.name = QStringLiteral("M");
    p.supports._BaseType = QStringLiteral("Full");
    QCOMPARE(m_store->addProfile2UserProperty(labA(), p, "KOVA", "sn-a", "Trel", "").value,
             QStringLiteral("M"));
    const QDomElement supports = profileList(0).lastChildElement().firstChildElement("Supports");
    QCOMPARE(supports.attribute("diameter"), QStringLiteral("1.2"));
    QCOMPARE(supports.attribute("head_length"), QStringLiteral("2.2"));
    QCOMPARE(supports.attribute("lift_height"), QStringLiteral("5.5"));
    QCOMPARE(supports.attribute("spacing"), QStringLiteral("4.0"));
    QVERIFY(!supports.hasAttribute("touchpoint_size"));
    QVERIFY(!supports.hasAttribute("head_type"));
    QCOMPARE(supports.attribute("base_type"), QStringLiteral("Full"));
    QCOMPARE(supports.attribute("Connectior"), QStringLiteral("1"));
    QCOMPARE(supports.attribute("Internal"), QStringLiteral("0"));
    QCOMPARE(supports.attribute("BaseThickness"), QStringLiteral("1"));
    QCOMPARE(supports.attribute("shape"), QStringLiteral("Octagon"));
    QCOMPARE(supports.attribute("pattern"), QStringLiteral("Single"));
}

void tst_ProfileEdits::addUnderManufacturerOfIndication()
{
    // The first "Brand" lacks the indication; the second, later one lists it.
    QCOMPARE(m_store->addProfile2UserProperty(labA(), named("N"), "KOVA", "sn-a", "Brand", "Splint")
                 .value,
             QStringLiteral("N"));
    QCOMPARE(names(profileList(1)), QStringList({"Bare"}));
    QCOMPARE(names(profileList(2)), QStringList({"B1", "N"}));
    // An empty indication takes the first manufacturer of the name.
    QCOMPARE(
        m_store->addProfile2UserProperty(labA(), named("E"), "KOVA", "sn-a", "Brand", "").value,
        QStringLiteral("E"));
    QCOMPARE(names(profileList(1)), QStringList({"Bare", "E"}));
}

void tst_ProfileEdits::addCreatesListAndPrinter()
{
    QCOMPARE(
        m_store->addProfile2UserProperty(labA(), named("N"), "KOVA", "sn-a", "NoList", "").value,
        QStringLiteral("N"));
    QCOMPARE(maker(3).lastChildElement().tagName(), QStringLiteral("Profiles"));
    QCOMPARE(names(profileList(3)), QStringList({"N"}));

    // A printer the Device lacks is entered from the record, without a profile:
    // it has no manufacturer yet.
    const TrelPrinterProperty front = withIdentity("sn-new", "10.0.0.9", "Front");
    QCOMPARE(
        m_store->addProfile2UserProperty(front, named("N"), "KOVA", "sn-new", "Trel", "").value,
        QString());
    const QDomElement printer = root().firstChildElement().lastChildElement();
    QCOMPARE(printer.attribute("sn"), QStringLiteral("sn-new"));
    QCOMPARE(printer.attribute("ip"), QStringLiteral("10.0.0.9"));
    QCOMPARE(printer.attribute("alias"), QStringLiteral("Front"));
    QVERIFY(!printer.hasChildNodes());
}

void tst_ProfileEdits::addTakenNameIsRaised()
{
    QCOMPARE(m_store->addProfile2UserProperty(labA(), named("N"), "KOVA", "sn-a", "Trel", "").value,
             QStringLiteral("N"));
    QCOMPARE(m_store->addProfile2UserProperty(labA(), named("N"), "KOVA", "sn-a", "Trel", "").value,
             QStringLiteral("N_1"));
    QCOMPARE(m_store->addProfile2UserProperty(labA(), named("N"), "KOVA", "sn-a", "Trel", "").value,
             QStringLiteral("N_2"));
    QCOMPARE(names(profileList(0)), QStringList({"P", "Q", "Dup", "Dup", "N", "N_1", "N_2"}));
    // Another manufacturer's list is its own.
    QCOMPARE(m_store->addProfile2UserProperty(labA(), named("P"), "KOVA", "sn-a", "Brand", "Splint")
                 .value,
             QStringLiteral("P"));
}

void tst_ProfileEdits::queryMode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("indication");
    QTest::addColumn<QString>("answer");

    QTest::newRow("present for the indication") << "P"
                                                << "Trel"
                                                << "Orthodontic Model"
                                                << "P";
    QTest::newRow("present for every indication") << "P"
                                                  << "Trel"
                                                  << ""
                                                  << "P";
    QTest::newRow("present without the indication") << "P"
                                                    << "Trel"
                                                    << "Splint"
                                                    << "add";
    QTest::newRow("first of two of a name") << "Dup"
                                            << "Trel"
                                            << "Other"
                                            << "add";
    QTest::newRow("absent") << "X"
                            << "Trel"
                            << "Splint"
                            << "";
    QTest::newRow("name in another case") << "p"
                                          << "Trel"
                                          << ""
                                          << "";
    // The manufacturer is found by name alone, the first of two.
    QTest::newRow("profile of the second Brand") << "B1"
                                                 << "Brand"
                                                 << "Splint"
                                                 << "";
}

void tst_ProfileEdits::queryMode()
{
    QFETCH(QString, name);
    QFETCH(QString, company);
    QFETCH(QString, indication);
    QFETCH(QString, answer);
    const FileState before = FileState::of(userFile());

    QCOMPARE(m_store->updateProfile_v2("KOVA", "sn-a", named(name), company, indication, "1").value,
             answer);
    QVERIFY(FileState::of(userFile()) == before);
}

void tst_ProfileEdits::overwrite()
{
    // "Q" holds its Supports before its Slice.
    Profile p = named("Q", "Splint");
    p.material = QStringLiteral("Clear V2");
    p.slice.thickness = 0.025;
    p.supports._Diameter = 0.0f;
    QCOMPARE(m_store->updateProfile_v2("KOVA", "sn-a", p, "Trel", "Custom Tray", "2").value,
             QString());

    QDomElement q = nth(profileList(0), 1);
    QCOMPARE(q.attribute("ModelType"), QStringLiteral("Splint,Custom Tray"));
    QCOMPARE(q.attribute("Material"), QStringLiteral("Clear V2"));
    QCOMPARE(q.attribute("Application"), QString(""));
    QCOMPARE(q.attribute("logoPath"), QStringLiteral("logo.png"));
    QCOMPARE(q.attribute("visiable"), QStringLiteral("0"));
    QCOMPARE(q.firstChildElement("Slice").attribute("thickness"), QStringLiteral("0.025"));
    QCOMPARE(q.firstChildElement("Slice").attributes().size(), 24);
    // An existing Supports is overwritten whatever the diameter.
    const QDomElement supports = q.firstChildElement("Supports");
    QCOMPARE(supports.attributes().size(), 8);
    QCOMPARE(supports.attribute("diameter"), QStringLiteral("0.0"));
    QCOMPARE(supports.attribute("spacing"), QStringLiteral("0.0"));
    QVERIFY(supports.hasAttribute("Shape"));
    QVERIFY(supports.hasAttribute("Pattern"));

    // An empty list of its own still gets the indication after a comma; with a
    // diameter of 0 no Supports is made.
    p = named("P", "");
    QCOMPARE(m_store->updateProfile_v2("KOVA", "sn-a", p, "Trel", "Custom Tray", "2").value,
             QString());
    const QDomElement overwritten = nth(profileList(0), 0);
    QCOMPARE(overwritten.attribute("ModelType"), QStringLiteral(",Custom Tray"));
    QCOMPARE(childCount(overwritten, "Supports"), 0);
}

void tst_ProfileEdits::overwriteBlur_data()
{
    QTest::addColumn<int>("blur");
    QTest::addColumn<QString>("stored");

    QTest::newRow("off") << 0 << "0";
    QTest::newRow("level 1") << 1 << "3";
    QTest::newRow("level 2") << 2 << "5";
    QTest::newRow("kernel 3") << 3 << "3";
    QTest::newRow("other") << 4 << "4";
}

void tst_ProfileEdits::overwriteBlur()
{
    QFETCH(int, blur);
    QFETCH(QString, stored);
    Profile p = named("P");
    p.slice.blur = blur;
    (void)m_store->updateProfile_v2("KOVA", "sn-a", p, "Trel", "", "2");
    QCOMPARE(nth(profileList(0), 0).firstChildElement("Slice").attribute("blur"), stored);

    // Added or copied, the same value is stored the same way.
    QCOMPARE(m_store->addProfile2UserProperty(labA(), p, "KOVA", "sn-a", "Trel", "").value,
             QStringLiteral("P_1"));
    QCOMPARE(profileList(0).lastChildElement().firstChildElement("Slice").attribute("blur"),
             stored);
    QCOMPARE(m_store->copyProfile("KOVA", "sn-a", "", "Trel", p).value, QStringLiteral("P_2"));
    QCOMPARE(profileList(0).lastChildElement().firstChildElement("Slice").attribute("blur"),
             stored);
}

void tst_ProfileEdits::copy()
{
    Profile p = named("P");
    p.supports._Diameter = 1.0f;
    p.supports._TouchPointSize = 0.5f;
    p.supports._Connectior = 2;
    p.supports._Internal = 1;
    QCOMPARE(m_store->copyProfile("KOVA", "sn-a", "Splint", "Trel", p).value,
             QStringLiteral("P_1"));
    const QDomElement copied = profileList(0).lastChildElement();
    QCOMPARE(copied.attribute("Material"), QStringLiteral("Resin M"));
    QCOMPARE(copied.attribute("ModelType"), QStringLiteral("Scan to Model,Orthodontic Model"));
    QCOMPARE(copied.attribute("version"), QStringLiteral("3"));
    QCOMPARE(copied.attribute("visiable"), QStringLiteral("1"));
    const QDomElement slice = copied.firstChildElement("Slice");
    QCOMPARE(slice.attributes().size(), 24);
    QCOMPARE(slice.attribute("height"), QStringLiteral("8"));
    QCOMPARE(slice.attribute("thickness"), QStringLiteral("0.1"));
    QCOMPARE(slice.attribute("offset_z"), QStringLiteral("1.006"));
    QCOMPARE(slice.attribute("shrink_out"), QStringLiteral("-0.02"));
    const QDomElement supports = copied.firstChildElement("Supports");
    QCOMPARE(supports.attribute("touchpoint_size"), QStringLiteral("0.5"));
    QCOMPARE(supports.attribute("Connectior"), QStringLiteral("2"));
    QCOMPARE(supports.attribute("Internal"), QStringLiteral("1"));
    QVERIFY(!supports.hasAttribute("BaseThickness"));

    // Copies of copies, never a second profile of a name.
    QCOMPARE(m_store->copyProfile("KOVA", "sn-a", "", "Trel", named("P")).value,
             QStringLiteral("P_2"));
    QCOMPARE(m_store->copyProfile("KOVA", "sn-a", "", "Trel", named("P_1")).value,
             QStringLiteral("P_1_1"));
    QCOMPARE(m_store->copyProfile("KOVA", "sn-a", "", "Trel", named("P_1")).value,
             QStringLiteral("P_1_2"));
    QCOMPARE(names(profileList(0)),
             QStringList({"P", "Q", "Dup", "Dup", "P_1", "P_2", "P_1_1", "P_1_2"}));
}

void tst_ProfileEdits::copyToIndication()
{
    // "Q" is hidden; its copy is shown and bound to the one indication.
    Profile q = named("Q", "Splint");
    q.visiable = false;
    QCOMPARE(m_store->importToProfile("KOVA", "sn-a", "Custom Tray", "Trel", q).value,
             QStringLiteral("Q_Custom Tray"));
    QDomElement copied = profileList(0).lastChildElement();
    QCOMPARE(copied.attribute("ModelType"), QStringLiteral("Custom Tray"));
    QCOMPARE(copied.attribute("visiable"), QStringLiteral("1"));
    QCOMPARE(childCount(copied, "Supports"), 0);

    QCOMPARE(m_store->importToProfile("KOVA", "sn-a", "Custom Tray", "Trel", q).value,
             QStringLiteral("Q_Custom Tray_1"));
}

void tst_ProfileEdits::deleteProfile()
{
    QVERIFY(m_store->deleteProfileFromUserProperty("KOVA", "sn-a", "Dup", "", "Trel"));
    QDomElement dup = nth(profileList(0), 2);
    QCOMPARE(dup.attribute("name"), QStringLiteral("Dup"));
    QCOMPARE(dup.attribute("Material"), QStringLiteral("Second"));
    QCOMPARE(names(profileList(0)), QStringList({"P", "Q", "Dup"}));

    // The first "Brand" has no B1: the search stops there.
    const FileState before = FileState::of(userFile());
    QVERIFY(!m_store->deleteProfileFromUserProperty("KOVA", "sn-a", "B1", "", "Brand"));
    QVERIFY(FileState::of(userFile()) == before);

    // The only profile of a manufacturer: the manufacturer and an empty list stay.
    QVERIFY(m_store->deleteProfileFromUserProperty("KOVA", "sn-a", "Bare", "", "Brand"));
    QCOMPARE(maker(1).attribute("ModelType"), QStringLiteral("Surgical Guide"));
    QVERIFY(!profileList(1).isNull());
    QVERIFY(!profileList(1).hasChildNodes());
    QCOMPARE(names(profileList(2)), QStringList({"B1"}));
}

void tst_ProfileEdits::clearProfiles()
{
    // The file has KOVA printers, but the store has not read them yet.
    const FileState before = FileState::of(userFile());
    m_store->clearProfileInUserMemory("KOVA", "Trel");
    m_store->clearProfileInUserMemory("CREST", "Trel");
    QVERIFY(FileState::of(userFile()) == before);

    // The whole read lists the first manufacturer's profiles; those names go
    // from under the manufacturer given, when it holds them.
    m_store->ReadUserPrinters();
    m_store->clearProfileInUserMemory("KOVA", "Brand");
    QVERIFY(FileState::of(userFile()) == before);
    m_store->clearProfileInUserMemory("KOVA", "Trel");
    QCOMPARE(names(profileList(0)), QStringList());
    QCOMPARE(names(profileList(1)), QStringList({"Bare"}));
    QCOMPARE(names(profileList(2)), QStringList({"B1"}));
}

void tst_ProfileEdits::rename()
{
    QVERIFY(m_store->updateProfileName("KOVA", "sn-a", "Q", "Q renamed", "Splint", "Trel"));
    const QDomElement q = nth(profileList(0), 1);
    QCOMPARE(q.attribute("name"), QStringLiteral("Q renamed"));
    QCOMPARE(q.attribute("Material"), QStringLiteral("Clear"));
    QCOMPARE(q.firstChildElement().tagName(), QStringLiteral("Supports"));
    QCOMPARE(childCount(q), 2);

    // An empty indication takes the first manufacturer of the name, which has no B1.
    QVERIFY(!m_store->updateProfileName("KOVA", "sn-a", "B1", "B2", "", "Brand"));
    QVERIFY(m_store->updateProfileName("KOVA", "sn-a", "Bare", "Bare 2", "", "Brand"));
    QCOMPARE(names(profileList(1)), QStringList({"Bare 2"}));
    QVERIFY(m_store->updateProfileName("KOVA", "sn-a", "B1", "B2", "Other", "Brand"));
    QCOMPARE(names(profileList(2)), QStringList({"B2"}));
    QVERIFY(!m_store->updateProfileName("KOVA", "sn-a", "B2", "B3", "Denture Base", "Brand"));
}

void tst_ProfileEdits::indicationsAndLogo()
{
    QVERIFY(m_store->updateProfileModelType("KOVA", "sn-a", "Trel", "Other", "P", "Splint,Other"));
    QCOMPARE(nth(profileList(0), 0).attribute("ModelType"), QStringLiteral("Splint,Other"));

    // The logo goes to the profile of the name that serves the indication.
    QVERIFY(
        m_store->updateProfileLogoPath_v2("KOVA", "sn-a", "Other", "Trel", "Dup", "second.png"));
    QVERIFY(!nth(profileList(0), 2).hasAttribute("logoPath"));
    QCOMPARE(nth(profileList(0), 3).attribute("logoPath"), QStringLiteral("second.png"));
    // Only a file name is stored.
    QVERIFY(m_store->updateProfileLogoPath_v2("KOVA", "sn-a", "", "Trel", "Q",
                                              "C:\\Users\\lab\\..\\evil.png"));
    QCOMPARE(nth(profileList(0), 1).attribute("logoPath"), QStringLiteral("evil.png"));
}

void tst_ProfileEdits::visibility()
{
    QVERIFY(m_store->updateProfileVisiableInUserProperty("KOVA", "sn-a", "Trel", "P", false));
    QDomElement p = nth(profileList(0), 0);
    QCOMPARE(p.attribute("visiable"), QStringLiteral("0"));
    QVERIFY(!p.hasAttribute("visiable_new"));
    QVERIFY(m_store->updateProfileVisiableInUserProperty("KOVA", "sn-a", "Trel", "P", true));
    QCOMPARE(nth(profileList(0), 0).attribute("visiable"), QStringLiteral("1"));

    QVERIFY(m_store->updateProfileNewVisiableInUserProperty("KOVA", "sn-a", "Trel", "P", true));
    p = nth(profileList(0), 0);
    QCOMPARE(p.attribute("visiable_new"), QStringLiteral("1"));
    QCOMPARE(p.attribute("visiable"), QStringLiteral("1"));

    // The visibility writers match the manufacturer by name alone: the first
    // "Brand" has no B1, and nothing is made up for it.
    QVERIFY(!m_store->updateProfileVisiableInUserProperty("KOVA", "sn-a", "Brand", "B1", false));
    QCOMPARE(names(profileList(1)), QStringList({"Bare"}));
    QCOMPARE(nth(profileList(2), 0).attribute("visiable"), QString());

    // "Q" is hidden already. Hidden, a profile is still read, flagged hidden; a
    // missing one is not made up for slicing to pick.
    QVERIFY(!m_store->updateProfileVisiableInUserProperty("KOVA", "sn-a", "Trel", "Q", false));
    m_store->ReadUserProfiles("KOVA", "sn-a", "Splint", "Trel");
    Profile read;
    QVERIFY(m_store->containsProfileInUserMemory("KOVA", "sn-a", "Q", read));
    QVERIFY(!read.visiable);
    QVERIFY(!m_store->containsProfileInUserMemory("KOVA", "sn-a", "X", read));
}

void tst_ProfileEdits::xmlSpecialNames()
{
    const QString name = QStringLiteral("R&D <\"50µm\"> 'Ü' x");
    const QString company = QStringLiteral("A&B <Lab>");
    Company added;
    added.name = company;
    QVERIFY(m_store->addCompany2UserProperty("KOVA", "sn-a", added, ""));

    QCOMPARE(
        m_store->addProfile2UserProperty(labA(), named(name), "KOVA", "sn-a", company, "Splint")
            .value,
        name);
    QCOMPARE(m_store->copyProfile("KOVA", "sn-a", "", company, named(name)).value, name + "_1");
    QVERIFY(m_store->updateProfileName("KOVA", "sn-a", name + "_1", name + " & more", "", company));
    QVERIFY(m_store->updateProfileVisiableInUserProperty("KOVA", "sn-a", company, name, false));
    QVERIFY(readAll(userFile()).contains("R&amp;D &lt;"));

    m_store->ReadUserProfiles("KOVA", "sn-a", "Splint", company);
    const TrelPrinterProperty read
        = m_store->getPrinterPropertyFromUserMemoryNew("KOVA", "sn-a", "Splint", company);
    QCOMPARE(read.manufacturer, company);
    QCOMPARE(read.profiles.size(), 2);
    QCOMPARE(read.profiles.at(0).name, name);
    QVERIFY(!read.profiles.at(0).visiable);
    QCOMPARE(read.profiles.at(1).name, name + " & more");

    QVERIFY(m_store->deleteProfileFromUserProperty("KOVA", "sn-a", name, "", company));
    QCOMPARE(names(maker(4).firstChildElement("Profiles")), QStringList({name + " & more"}));
}

void tst_ProfileEdits::idleEditsDoNotWrite_data()
{
    QTest::addColumn<QString>("edit");
    for (const QString &edit : idleEdits().keys())
        QTest::newRow(qPrintable(edit)) << edit;
}

void tst_ProfileEdits::idleEditsDoNotWrite()
{
    QFETCH(QString, edit);
    const FileState before = FileState::of(userFile());
    const ProfileEditAnswer answer = idleEdits().value(edit)(*m_store);
    const QVariant result = answer.value;
    if (edit == QLatin1String("query: profile present"))
        QCOMPARE(result.toString(), QStringLiteral("add"));
    else
        QCOMPARE(result, idleResult(result));
    QVERIFY(FileState::of(userFile()) == before);
    // An edit that answers with an outcome says why it wrote nothing.
    QVERIFY(!answer.isOutcome || !answer.message.isEmpty());
    // So does one that answers with a name, when it has none to give.
    QVERIFY(answer.isOutcome || !result.toString().isEmpty() || !answer.message.isEmpty());
}

void tst_ProfileEdits::unreadableFileChangesNothing_data()
{
    QTest::addColumn<QString>("edit");
    for (const QString &edit : productiveEdits().keys())
        QTest::newRow(qPrintable(edit)) << edit;
}

void tst_ProfileEdits::unreadableFileChangesNothing()
{
    QFETCH(QString, edit);
    const QByteArray fixture = readAll(userFile());
    writeFile(userFile(), fixture.left(fixture.indexOf("<Company name=\"Brand\"")));
    const FileState before = FileState::of(userFile());

    const ProfileEditAnswer answer = productiveEdits().value(edit)(*m_store);
    const QVariant result = answer.value;
    QCOMPARE(result, idleResult(result));
    QVERIFY(FileState::of(userFile()) == before);
    QVERIFY2(answer.why().contains("PrinterConfig_v2.xml"), qPrintable(answer.why()));

    // The same call on the whole file does its work.
    writeFile(userFile(), fixture);
    const FileState whole = FileState::of(userFile());
    const QVariant again = productiveEdits().value(edit)(*m_store).value;
    QVERIFY(again != result || !(FileState::of(userFile()) == whole));
}

void tst_ProfileEdits::failedSaveReportsNoChange_data()
{
    QTest::addColumn<QString>("edit");
    for (const QString &edit : productiveEdits().keys()) {
        if (edit != QLatin1String("query") && edit != QLatin1String("overwrite"))
            QTest::newRow(qPrintable(edit)) << edit;
    }
}

void tst_ProfileEdits::failedSaveReportsNoChange()
{
    // A copy whose save failed must not hand out a name the caller would select.
    QFETCH(QString, edit);
    const FileState before = FileState::of(userFile());
    ProfileEditAnswer answer{TrelResult<QString>()};
    {
        const TrelTest::FileSizeLimit limit(256);
        answer = productiveEdits().value(edit)(*m_store);
    }
    QCOMPARE(answer.value, idleResult(answer.value));
    QVERIFY(FileState::of(userFile()) == before);
    QVERIFY2(answer.why().contains("PrinterConfig_v2.xml"), qPrintable(answer.why()));
}

TREL_TEST_GUILESS_MAIN(tst_ProfileEdits)
#include "tst_profileedits.moc"
