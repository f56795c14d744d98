#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"

#include "TrelPrinterTestFiles.h"
#include "TrelTestMain.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

using namespace PrinterTest;

namespace {

QString supportsFile()
{
    return settingsDir() + QStringLiteral("/SupportsConfig.xml");
}

// The "Supports" element of an indication (or of any element with that name).
QDomElement supportsOf(const QString &path, const QString &name)
{
    QDomDocument doc;
    if (!TrelPrinterFile::readDocument(path, doc))
        return {};
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        if (e.attribute("name") == name)
            return e.firstChildElement("Supports");
    }
    return {};
}

QStringList entryNames(const QString &path)
{
    QDomDocument doc;
    QStringList names;
    if (!TrelPrinterFile::readDocument(path, doc))
        return {QStringLiteral("<unreadable>")};
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        names << e.attribute("name");
    return names;
}

const QStringList seedOrder = {"Surgical Guide",   "Temporary C&B",         "Permanent C&B",
                               "Splint",           "Indirect Bonding Tray", "Custom Tray",
                               "Direct Aligner",   "Gingiva Mask",          "Other",
                               "Scan to Model",    "Orthodontic Model",     "Restorative Model",
                               "Diagnostic Model", "Dental Casting",        "Denture Base"};

SupportsParameter params(float lift, float spacing, float diameter, float head, float touch,
                         const QString &headType = QString(), const QString &baseType = QString())
{
    SupportsParameter p;
    p._LiftHeight = lift;
    p._Spacing = spacing;
    p._Diameter = diameter;
    p._HeadLength = head;
    p._TouchPointSize = touch;
    p._HeadType = headType;
    p._BaseType = baseType;
    return p;
}

void verifySupports(const SupportsParameter &s, const SupportsParameter &expected)
{
    QCOMPARE(s._LiftHeight, expected._LiftHeight);
    QCOMPARE(s._Spacing, expected._Spacing);
    QCOMPARE(s._Diameter, expected._Diameter);
    QCOMPARE(s._HeadLength, expected._HeadLength);
    QCOMPARE(s._TouchPointSize, expected._TouchPointSize);
    QCOMPARE(s._HeadType, expected._HeadType);
    QCOMPARE(s._BaseType, expected._BaseType);
    QCOMPARE(s._BaseThickness, expected._BaseThickness);
    QCOMPARE(s._Pattern, expected._Pattern);
    QCOMPARE(s._Shape, expected._Shape);
    QCOMPARE(s._Connectior, expected._Connectior);
    QCOMPARE(s._Internal, expected._Internal);
}

// A record as the indication reader gives it, with its fixed fields.
SupportsParameter fromIndication(SupportsParameter p, float baseThickness)
{
    p._BaseThickness = baseThickness;
    p._Pattern = QStringLiteral("Single");
    p._Shape = QStringLiteral("Octagon");
    p._Connectior = 2;
    p._Internal = 0;
    return p;
}

const QByteArray userProfiles
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Devices sign=\"1\">\n"
      "    <Device type=\"KOVA\" width=\"3840\" height=\"2400\" z=\"180\" pixel_size=\"50.000\">\n"
      "        <Printer ip=\"10.0.0.2\" sn=\"sn-a\" alias=\"Lab A\">\n"
      "            <Company name=\"Trel\" ModelType=\"Splint\">\n"
      "                <Profiles>\n"
      "                    <Profile name=\"Plain\">\n"
      "                        <Slice thickness=\"0.1\"/>\n"
      "                    </Profile>\n"
      "                    <Profile name=\"Tuned\">\n"
      "                        <Slice thickness=\"0.1\"/>\n"
      "                        <Supports lift_height=\"5\" diameter=\"1.4\" head_length=\"1.6\""
      " touchpoint_size=\"0.7\" head_type=\"2\" base_type=\"Point\" Connectior=\"7\""
      " Internal=\"1\" BaseThickness=\"3\"/>\n"
      "                    </Profile>\n"
      "                </Profiles>\n"
      "            </Company>\n"
      "        </Printer>\n"
      "    </Device>\n"
      "</Devices>\n";

} // namespace

class tst_SupportsFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void createSeedsNewFile_data();
    void createSeedsNewFile();
    void createKeepsStoredValues();
    void createSetsAsideUnparsableFile();
    void createSetsAsideDeepFile();

    void getSupports_data();
    void getSupports();
    void getSupportsFallsBackToSeed_data();
    void getSupportsFallsBackToSeed();

    void updateSupports_data();
    void updateSupports();
    void updateCreatesMissingSupports();
    void updateFailuresKeepFile();

    void profileSupports();
    void profileSupportsNotFound_data();
    void profileSupportsNotFound();
};

void tst_SupportsFile::init()
{
    resetSettingsDir();
}

void tst_SupportsFile::createSeedsNewFile_data()
{
    QTest::addColumn<bool>("emptyFile");
    QTest::newRow("no file") << false;
    QTest::newRow("empty file") << true;
}

void tst_SupportsFile::createSeedsNewFile()
{
    QFETCH(bool, emptyFile);
    if (emptyFile)
        writeFile(supportsFile(), QByteArray());

    QVERIFY(TrelPrinterPropertyManager::createSupportsFile());
    const QByteArray bytes = readAll(supportsFile());
    QVERIFY(
        bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Devices>\n    <ModelType "));
    QCOMPARE(entryNames(supportsFile()), seedOrder);

    const QDomElement guide = supportsOf(supportsFile(), "Surgical Guide");
    QCOMPARE(guide.attributes().size(), 10);
    QCOMPARE(guide.attribute("spacing"), QStringLiteral("2.5"));
    QCOMPARE(guide.attribute("diameter"), QStringLiteral("1"));
    QCOMPARE(guide.attribute("head_length"), QStringLiteral("1.2"));
    QCOMPARE(guide.attribute("touchpoint_size"), QStringLiteral("0.4"));
    QCOMPARE(guide.attribute("lift_height"), QStringLiteral("4"));
    QCOMPARE(guide.attribute("head_type"), QStringLiteral("1"));
    QCOMPARE(guide.attribute("base_type"), QStringLiteral("Full"));
    QCOMPARE(guide.attribute("Connectior"), QStringLiteral("2"));
    QCOMPARE(guide.attribute("Internal"), QStringLiteral("0"));
    QCOMPARE(guide.attribute("BaseThickness"), QStringLiteral("1"));
    QCOMPARE(supportsOf(supportsFile(), "Temporary C&B").attribute("head_length"),
             QStringLiteral("2.16"));
    QVERIFY(bytes.contains("name=\"Temporary C&amp;B\""));

    // A second call finds nothing to add and leaves the file alone.
    const QDateTime modified = QFileInfo(supportsFile()).lastModified();
    QVERIFY(TrelPrinterPropertyManager::createSupportsFile());
    QCOMPARE(readAll(supportsFile()), bytes);
    QCOMPARE(QFileInfo(supportsFile()).lastModified(), modified);
}

void tst_SupportsFile::createKeepsStoredValues()
{
    writeFile(supportsFile(),
              "<Devices>\n"
              "    <ModelType name=\"Splint\">\n"
              "        <Supports lift_height=\"7\" spacing=\"5.5\" diameter=\"2.0\"/>\n"
              "    </ModelType>\n"
              "    <ModelType name=\"Night Guard\"/>\n"
              "</Devices>\n");

    QVERIFY(TrelPrinterPropertyManager::createSupportsFile());
    QStringList expected = {"Splint", "Night Guard"};
    for (const QString &name : seedOrder) {
        if (name != QLatin1String("Splint"))
            expected << name;
    }
    QCOMPARE(entryNames(supportsFile()), expected);
    const QDomElement splint = supportsOf(supportsFile(), "Splint");
    QCOMPARE(splint.attributes().size(), 3);
    QCOMPARE(splint.attribute("spacing"), QStringLiteral("5.5"));
    QCOMPARE(supportsOf(supportsFile(), "Denture Base").attribute("base_type"),
             QStringLiteral("Linear"));
}

void tst_SupportsFile::createSetsAsideUnparsableFile()
{
    const QByteArray broken = "<Devices><ModelType name=\"Splint\">";
    writeFile(supportsFile(), broken);

    const TrelOutcome created = TrelPrinterPropertyManager::createSupportsFile();
    QVERIFY(created);
    const QString &message = created.message;
    QVERIFY2(message.contains("SupportsConfig.xml:1:"), qPrintable(message));
    QVERIFY(message.contains("SupportsConfig-Copy.xml"));
    QCOMPARE(readAll(settingsDir() + "/SupportsConfig-Copy.xml"), broken);
    QCOMPARE(entryNames(supportsFile()), seedOrder);
}

void tst_SupportsFile::createSetsAsideDeepFile()
{
    const QByteArray deep = "<Devices>" + QByteArray("<a>").repeated(5000)
                            + QByteArray("</a>").repeated(5000) + "</Devices>";
    writeFile(supportsFile(), deep);

    const TrelOutcome created = TrelPrinterPropertyManager::createSupportsFile();
    QVERIFY(created);
    QVERIFY2(created.message.contains("nested more than 256 levels deep"),
             qPrintable(created.message));
    QCOMPARE(readAll(settingsDir() + "/SupportsConfig-Copy.xml"), deep);
    QCOMPARE(entryNames(supportsFile()), seedOrder);
}

void tst_SupportsFile::getSupports_data()
{
    QTest::addColumn<QString>("indication");
    QTest::addColumn<SupportsParameter>("expected");

    QTest::newRow("Direct Aligner")
        << "Direct Aligner" << fromIndication(params(4, 4, 1, 1.2f, 0.3f, "1", "Linear"), 1);
    QTest::newRow("Temporary C&B")
        << "Temporary C&B" << fromIndication(params(4, 2.5f, 1.8f, 2.16f, 0.9f, "1", "Full"), 1);
    QTest::newRow("stored values, fixed connections")
        << "Splint" << fromIndication(params(7, 5.5f, 2, 1.44f, 0.6f, "3", "Point"), 2.5f);
    QTest::newRow("indication in other case") << "splint" << SupportsParameter();
    QTest::newRow("not an indication") << "Night Guard" << SupportsParameter();
}

void tst_SupportsFile::getSupports()
{
    QFETCH(QString, indication);
    QFETCH(SupportsParameter, expected);
    writeFile(supportsFile(),
              "<Devices>\n"
              "    <ModelType name=\"Splint\">\n"
              "        <Supports lift_height=\"7\" spacing=\"5.5\" diameter=\"2.0\""
              " head_length=\"1.44\" touchpoint_size=\"0.6\" head_type=\"3\" base_type=\"Point\""
              " Connectior=\"5\" Internal=\"1\" BaseThickness=\"2.5\"/>\n"
              "    </ModelType>\n"
              "</Devices>\n");
    QVERIFY(TrelPrinterPropertyManager::createSupportsFile());
    const QByteArray before = readAll(supportsFile());

    verifySupports(TrelPrinterPropertyManager::getSupports(indication), expected);
    QCOMPARE(readAll(supportsFile()), before);
}

void tst_SupportsFile::getSupportsFallsBackToSeed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("unparsable file") << QByteArray("<Devices><ModelType");
    QTest::newRow("indication missing") << QByteArray("<Devices/>");
    QTest::newRow("indication without values")
        << QByteArray("<Devices><ModelType name=\"Gingiva Mask\"/></Devices>");
}

void tst_SupportsFile::getSupportsFallsBackToSeed()
{
    QFETCH(QByteArray, content);
    if (!content.isNull())
        writeFile(supportsFile(), content);

    // Zero spacing and diameter would break generation: the seed's values stand in.
    verifySupports(TrelPrinterPropertyManager::getSupports("Gingiva Mask"),
                   fromIndication(params(4, 4, 1.2f, 1.44f, 0.6f, "1", "Full"), 1));
    QCOMPARE(QFile::exists(supportsFile()), !content.isNull());
    QCOMPARE(readAll(supportsFile()), content);
}

void tst_SupportsFile::updateSupports_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<SupportsParameter>("values");
    QTest::addColumn<QStringList>("expected"); // name=value pairs that change

    QTest::newRow("Strength") << "Strength" << params(0, 0, 1.24f, 2.16f, 0.46f)
                              << QStringList(
                                     {"diameter=1.2", "head_length=2.2", "touchpoint_size=0.5"});
    QTest::newRow("Strength, zero head length kept")
        << "Strength" << params(9, 9, 2, 0, 1)
        << QStringList({"diameter=2.0", "touchpoint_size=1.0"});
    QTest::newRow("LiftHeight") << "LiftHeight" << params(5.5f, 9, 9, 9, 9)
                                << QStringList({"lift_height=5.5"});
    QTest::newRow("LiftHeight zero") << "LiftHeight" << params(0, 9, 9, 9, 9) << QStringList();
    QTest::newRow("Density") << "Density" << params(0, 6, 0, 0, 0) << QStringList({"spacing=6.0"});
    QTest::newRow("Density, printf rounding of a tie")
        << "Density" << params(0, 2.25f, 0, 0, 0) << QStringList({"spacing=2.2"});
    QTest::newRow("Density zero") << "Density" << params(9, 0, 9, 9, 9) << QStringList();
    QTest::newRow("Raft") << "Raft" << params(0, 0, 0, 0, 0, "", "Point")
                          << QStringList({"base_type=Point"});
    QTest::newRow("Raft empty") << "Raft" << params(9, 9, 9, 9, 9, "2", "") << QStringList();
    QTest::newRow("key in other case") << "density" << params(0, 6, 0, 0, 0) << QStringList();
}

void tst_SupportsFile::updateSupports()
{
    QFETCH(QString, key);
    QFETCH(SupportsParameter, values);
    QFETCH(QStringList, expected);
    QVERIFY(TrelPrinterPropertyManager::createSupportsFile());
    const QByteArray before = readAll(supportsFile());
    QDomElement old = supportsOf(supportsFile(), "Splint");

    QCOMPARE(TrelPrinterPropertyManager::updateSupports("Splint", key, values).ok(),
             !expected.isEmpty());
    if (expected.isEmpty()) {
        QCOMPARE(readAll(supportsFile()), before);
        return;
    }
    for (const QString &pair : expected)
        old.setAttribute(pair.section('=', 0, 0), pair.section('=', 1));
    const QDomElement now = supportsOf(supportsFile(), "Splint");
    const QDomNamedNodeMap attrs = old.attributes();
    QCOMPARE(now.attributes().size(), attrs.size());
    for (int i = 0; i < attrs.size(); ++i)
        QCOMPARE(now.attribute(attrs.item(i).nodeName()), attrs.item(i).nodeValue());
    // The other indications keep their values.
    QCOMPARE(supportsOf(supportsFile(), "Custom Tray").attribute("diameter"),
             QStringLiteral("1.2"));
}

void tst_SupportsFile::updateCreatesMissingSupports()
{
    writeFile(supportsFile(), "<Devices>\n"
                              "    <ModelType name=\"Direct Aligner\"/>\n"
                              "    <ModelType name=\"Night Guard\"/>\n"
                              "</Devices>\n");

    // A seed indication starts from the seed's values, then takes the update.
    QVERIFY(TrelPrinterPropertyManager::updateSupports("Direct Aligner", "Raft",
                                                       params(0, 0, 0, 0, 0, "", "Point")));
    const QDomElement aligner = supportsOf(supportsFile(), "Direct Aligner");
    QCOMPARE(aligner.attributes().size(), 10);
    QCOMPARE(aligner.attribute("base_type"), QStringLiteral("Point"));
    QCOMPARE(aligner.attribute("spacing"), QStringLiteral("4"));
    QCOMPARE(aligner.attribute("touchpoint_size"), QStringLiteral("0.3"));
    verifySupports(TrelPrinterPropertyManager::getSupports("Direct Aligner"),
                   fromIndication(params(4, 4, 1, 1.2f, 0.3f, "1", "Point"), 1));

    // Any other indication gets the whole record, whatever the key.
    SupportsParameter guard = params(0, 0, 1.04f, 0, 0, "", "Full");
    guard._Connectior = 3;
    QVERIFY(TrelPrinterPropertyManager::updateSupports("Night Guard", "Raft", guard));
    const QDomElement night = supportsOf(supportsFile(), "Night Guard");
    QCOMPARE(night.attributes().size(), 6);
    QCOMPARE(night.attribute("diameter"), QStringLiteral("1.0"));
    QCOMPARE(night.attribute("head_length"), QStringLiteral("0.0"));
    QCOMPARE(night.attribute("spacing"), QStringLiteral("0.0"));
    QCOMPARE(night.attribute("base_type"), QStringLiteral("Full"));
    QCOMPARE(night.attribute("Connectior"), QStringLiteral("3"));
    QCOMPARE(night.attribute("Internal"), QStringLiteral("0"));
}

void tst_SupportsFile::updateFailuresKeepFile()
{
    QVERIFY(TrelPrinterPropertyManager::createSupportsFile());
    const QByteArray before = readAll(supportsFile());

    // An indication the file does not hold is never added.
    QVERIFY(!TrelPrinterPropertyManager::updateSupports("Night Guard", "Density",
                                                        params(0, 6, 0, 0, 0)));
    QCOMPARE(readAll(supportsFile()), before);

    {
        const TrelTest::FileSizeLimit limit(512);
        const TrelOutcome stored = TrelPrinterPropertyManager::updateSupports(
            "Splint", "Density", params(0, 6, 0, 0, 0));
        QVERIFY(!stored);
        QVERIFY2(stored.message.contains("SupportsConfig.xml"), qPrintable(stored.message));
    }
    QCOMPARE(readAll(supportsFile()), before);
    QCOMPARE(QDir(settingsDir()).entryList(QDir::Files), QStringList({"SupportsConfig.xml"}));

    writeFile(supportsFile(), "<Devices><ModelType");
    const TrelOutcome refused
        = TrelPrinterPropertyManager::updateSupports("Splint", "Density", params(0, 6, 0, 0, 0));
    QVERIFY(!refused);
    QVERIFY2(refused.message.contains("SupportsConfig.xml:1:"), qPrintable(refused.message));
    QCOMPARE(readAll(supportsFile()), QByteArray("<Devices><ModelType"));
}

void tst_SupportsFile::profileSupports()
{
    TrelPrinterPropertyManager store;
    writeFile(userFile(), userProfiles);

    // Without a "Supports" element: the preset record.
    SupportsParameter preset = params(0, 4, 1.2f, 3, 0.5f);
    preset._BaseThickness = 1;
    preset._Pattern = QStringLiteral("Single");
    preset._Shape = QStringLiteral("Octagon");
    preset._Connectior = 2;
    preset._Internal = 0;
    verifySupports(store.getSupportsInUserProperty("KOVA", "sn-a", "Trel", "Plain"), preset);

    // Stored values; a missing spacing reads 0, the fixed fields keep the preset.
    SupportsParameter tuned = preset;
    tuned._LiftHeight = 5;
    tuned._Spacing = 0;
    tuned._Diameter = 1.4f;
    tuned._HeadLength = 1.6f;
    tuned._TouchPointSize = 0.7f;
    tuned._HeadType = QStringLiteral("2");
    tuned._BaseType = QStringLiteral("Point");
    verifySupports(store.getSupportsInUserProperty("KOVA", "sn-a", "Trel", "Tuned"), tuned);
    QCOMPARE(readAll(userFile()), userProfiles);

    // Writing: a new element for "Plain", the existing one rewritten for "Tuned".
    SupportsParameter values = params(4.25f, 2.46f, 1.04f, 2.16f, 0, "1", "Linear");
    values._Connectior = 2;
    QVERIFY(store.updateSupportsInUserProperty("KOVA", "sn-a", "Trel", "Plain", values));
    QVERIFY(store.updateSupportsInUserProperty("KOVA", "sn-a", "Trel", "Tuned", values));
    QVERIFY(!store.updateSupportsInUserProperty("KOVA", "sn-a", "Trel", "Tuned", values));

    QDomDocument doc;
    QVERIFY(TrelPrinterFile::readDocument(userFile(), doc));
    const QDomElement list = doc.documentElement()
                                 .firstChildElement()
                                 .firstChildElement()
                                 .firstChildElement()
                                 .firstChildElement();
    const QDomElement plain = list.firstChildElement().firstChildElement("Supports");
    QCOMPARE(plain.attributes().size(), 8);
    QCOMPARE(plain.attribute("lift_height"), QStringLiteral("4.25"));
    QCOMPARE(plain.attribute("spacing"), QStringLiteral("2.5"));
    QCOMPARE(plain.attribute("diameter"), QStringLiteral("1.0"));
    QCOMPARE(plain.attribute("head_length"), QStringLiteral("2.2"));
    QVERIFY(!plain.hasAttribute("touchpoint_size"));
    QCOMPARE(plain.attribute("Connectior"), QStringLiteral("2"));
    QCOMPARE(plain.attribute("Internal"), QStringLiteral("0"));
    const QDomElement tunedSupports = list.lastChildElement().firstChildElement("Supports");
    // Touch-point size 0 is not written: the stored one stays.
    QCOMPARE(tunedSupports.attribute("touchpoint_size"), QStringLiteral("0.7"));
    QCOMPARE(tunedSupports.attribute("BaseThickness"), QStringLiteral("3"));
    QCOMPARE(tunedSupports.attribute("base_type"), QStringLiteral("Linear"));

    const SupportsParameter read = store.getSupportsInUserProperty("KOVA", "sn-a", "Trel", "Plain");
    QCOMPARE(read._LiftHeight, 4.25f);
    QCOMPARE(read._Spacing, 2.5f);
    QCOMPARE(read._TouchPointSize, 0.0f);
}

void tst_SupportsFile::profileSupportsNotFound_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("empty type") << ""
                                << "sn-a"
                                << "Trel"
                                << "Plain" << userProfiles;
    QTest::newRow("unknown printer") << "KOVA"
                                     << "sn-x"
                                     << "Trel"
                                     << "Plain" << userProfiles;
    QTest::newRow("unknown manufacturer") << "KOVA"
                                          << "sn-a"
                                          << "trel"
                                          << "Plain" << userProfiles;
    QTest::newRow("unknown profile") << "KOVA"
                                     << "sn-a"
                                     << "Trel"
                                     << "plain" << userProfiles;
    QTest::newRow("unparsable user file") << "KOVA"
                                          << "sn-a"
                                          << "Trel"
                                          << "Plain" << QByteArray("<Devices><Device");
}

void tst_SupportsFile::profileSupportsNotFound()
{
    QFETCH(QString, type);
    QFETCH(QString, sn);
    QFETCH(QString, company);
    QFETCH(QString, profile);
    QFETCH(QByteArray, content);
    TrelPrinterPropertyManager store;
    writeFile(userFile(), content);

    verifySupports(store.getSupportsInUserProperty(type, sn, company, profile),
                   SupportsParameter());
    QVERIFY(!store.updateSupportsInUserProperty(type, sn, company, profile,
                                                params(4, 4, 1, 1, 1, "1", "Full")));
    QCOMPARE(readAll(userFile()), content);
}

TREL_TEST_GUILESS_MAIN(tst_SupportsFile)
#include "tst_supportsfile.moc"
