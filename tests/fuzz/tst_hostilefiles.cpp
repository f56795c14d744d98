// Files that once crashed, hung or exhausted a reader, or that a reader refused
// or misread, rebuilt small; and the regression corpus of fuzzing (tests/data/
// hostile), replayed through every reader.

#include "../modelio/ModelioZipFixture.h"
#include "../modelio/ProjectXmlFixture.h"
#include "TrelReaderHarness.h"
#include "TrelTestMain.h"
#include "slice/TrelParseTcode.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using TrelReaderHarness::Outcome;
using TrelReaderHarness::Reader;

namespace {

// Peak resident memory of the process so far, in MB.
qint64 peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return 0;
}

QByteArray deepXml(const QByteArray &root, int levels)
{
    return "<" + root + ">" + QByteArray("<a>").repeated(levels)
           + QByteArray("</a>").repeated(levels) + "</" + root + ">";
}

QByteArray vertex(double x, double y, double z)
{
    return "<vertex x=\"" + QByteArray::number(x) + "\" y=\"" + QByteArray::number(y) + "\" z=\""
           + QByteArray::number(z) + "\"/>";
}

// One 64-triangle object placed a million times through two levels of components.
QByteArray componentBomb3mf()
{
    QByteArray object = "<object id=\"1\" type=\"model\"><mesh><vertices>";
    for (int k = 0; k < 66; ++k)
        object += vertex(k, k % 2, 0);
    object += "</vertices><triangles>";
    for (int k = 0; k < 64; ++k)
        object += "<triangle v1=\"" + QByteArray::number(k) + "\" v2=\"" + QByteArray::number(k + 1)
                  + "\" v3=\"" + QByteArray::number(k + 2) + "\"/>";
    object += "</triangles></mesh></object>";
    for (int id = 2; id <= 3; ++id) {
        object += "<object id=\"" + QByteArray::number(id) + "\" type=\"model\"><components>";
        object += QByteArray("<component objectid=\"" + QByteArray::number(id - 1) + "\"/>")
                      .repeated(1000);
        object += "</components></object>";
    }
    const QByteArray model = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><model unit=\"millimeter\" "
                             "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">"
                             "<resources>"
                             + object
                             + "</resources><build><item objectid=\"3\"/>"
                               "</build></model>";
    return ModelioZip::package3mf(model);
}

// Constellations of constellations: 64^4 placements of one object.
QByteArray constellationBombAmf()
{
    QByteArray body = "<object id=\"1\"><mesh><vertices>";
    for (const auto &p : {std::array{0, 0, 0}, std::array{1, 0, 0}, std::array{0, 1, 0}})
        body += "<vertex><coordinates><x>" + QByteArray::number(p[0]) + "</x><y>"
                + QByteArray::number(p[1]) + "</y><z>" + QByteArray::number(p[2])
                + "</z></coordinates></vertex>";
    body += "</vertices><volume><triangle><v1>0</v1><v2>1</v2><v3>2</v3></triangle></volume></"
            "mesh></object>";
    for (int id = 2; id <= 5; ++id)
        body += "<constellation id=\"" + QByteArray::number(id) + "\">"
                + QByteArray("<instance objectid=\"" + QByteArray::number(id - 1)
                             + "\"><deltax>1</deltax></instance>")
                      .repeated(64)
                + "</constellation>";
    return "<?xml version=\"1.0\"?><amf unit=\"millimeter\">" + body + "</amf>";
}

// A cube placed by a constellation: one cube, where the instance puts it.
QByteArray placedCubeAmf()
{
    QByteArray body = "<object id=\"1\"><mesh><vertices>";
    for (int k = 0; k < 8; ++k)
        body += "<vertex><coordinates><x>" + QByteArray::number(k & 1) + "</x><y>"
                + QByteArray::number((k >> 1) & 1) + "</y><z>" + QByteArray::number((k >> 2) & 1)
                + "</z></coordinates></vertex>";
    body += "</vertices><volume>";
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto &f : faces)
        body += "<triangle><v1>" + QByteArray::number(f[0]) + "</v1><v2>" + QByteArray::number(f[1])
                + "</v2><v3>" + QByteArray::number(f[2]) + "</v3></triangle>";
    body += "</volume></mesh></object><constellation id=\"2\"><instance "
            "objectid=\"1\"><deltax>5</deltax>"
            "</instance></constellation>";
    return "<?xml version=\"1.0\"?><amf unit=\"millimeter\">" + body + "</amf>";
}

QByteArray binaryStl(int facets, quint32 countField)
{
    QByteArray bytes(80, ' ');
    bytes += QByteArray(reinterpret_cast<const char *>(&countField), 4);
    for (int k = 0; k < facets; ++k) {
        const float values[12] = {0, 0, 1, float(k), 0, 0, float(k) + 1, 0, 0, float(k), 1, 0};
        bytes += QByteArray(reinterpret_cast<const char *>(values), sizeof values);
        bytes += QByteArray(2, '\0');
    }
    return bytes;
}

QByteArray longHeaderAsciiStl()
{
    QByteArray text = "solid";
    for (int k = 0; k < 120; ++k)
        text += " exported";
    text += "\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 "
            "0\n"
            "  endloop\n endfacet\nendsolid\n";
    return text;
}

QByteArray largeFaceObj()
{
    QByteArray text;
    const int n = 20000;
    for (int k = 0; k < n; ++k)
        text += "v " + QByteArray::number(100 * std::cos(k * 2 * M_PI / n)) + ' '
                + QByteArray::number(100 * std::sin(k * 2 * M_PI / n)) + " 0\n";
    text += 'f';
    for (int k = 1; k <= n; ++k)
        text += ' ' + QByteArray::number(k);
    return text + '\n';
}

QByteArray manyObjectsProject(int count)
{
    QByteArray doc = ProjectXml::project(QByteArray());
    doc.replace(
        "<objects><object></object></objects>",
        QByteArray("<objects>" + QByteArray("<object></object>").repeated(count) + "</objects>"));
    return ProjectXml::archive(doc);
}

QByteArray manySupportsProject(int count)
{
    QByteArray records;
    for (int k = 1; k <= count; ++k)
        records += "<support><index>" + QByteArray::number(k) + "</index></support>";
    return ProjectXml::archive(ProjectXml::project(ProjectXml::supports(records)));
}

QByteArray inflatingEntry3mf()
{
    const QByteArray model = "<?xml version=\"1.0\"?><model "
                             "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">"
                             "<resources/><build/></model>";
    QByteArray package = ModelioZip::package3mf(model);
    ModelioZip::patchSizes(package, QStringLiteral("3D/3dmodel.model"), -1, 1900000000LL);
    return package;
}

} // namespace

Q_DECLARE_METATYPE(Reader)

class tst_HostileFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void knownFaults_data();
    void knownFaults();
    void deepJobXmlIsRefused();
    void corpusThroughEveryReader();

private:
    QTemporaryDir m_work;
    qint64 m_startPeak = 0;
};

void tst_HostileFiles::initTestCase()
{
    QVERIFY(m_work.isValid());
    m_startPeak = peakMegabytes();
}

void tst_HostileFiles::knownFaults_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("message"); // a part of the refusal

    const QByteArray deep = deepXml("Devices", 5000);
    const QString nested = QStringLiteral("nested more than 256 levels deep");
    QTest::newRow("deep user printer file") << Reader::UserPrinterFile << deep << false << nested;
    QTest::newRow("deep support parameters")
        << Reader::SupportParameters << deep << false << nested;
    QTest::newRow("deep exchange file")
        << Reader::ExchangeFile << deepXml("Printer", 5000) << false << nested;
    QTest::newRow("deep recent files")
        << Reader::RecentFiles << deepXml("History", 5000) << false << QString();
    QTest::newRow("200,000 levels")
        << Reader::UserPrinterFile << deepXml("Devices", 200000) << false << nested;
    QTest::newRow("3MF component bomb")
        << Reader::ThreeMf << componentBomb3mf() << false
        << QStringLiteral("would produce more than 50000000 triangles");
    QTest::newRow("AMF constellation bomb")
        << Reader::Amf << constellationBombAmf() << false
        << QStringLiteral("would place objects more than 1048576 times");
    QTest::newRow("project of 200,000 placements")
        << Reader::Project << manyObjectsProject(200000) << false
        << QStringLiteral("would produce more than 2000 models");
    QTest::newRow("project of 50,000 support records")
        << Reader::Project << manySupportsProject(50000) << false
        << QStringLiteral("would produce more than 40000 support records");
    QTest::newRow("3MF entry inflating to 1.9 GB")
        << Reader::ThreeMf << inflatingEntry3mf() << false
        << QStringLiteral("more than the 1073741824 bytes");
    QTest::newRow("OBJ face of 20,000 corners")
        << Reader::Obj << largeFaceObj() << true << QString();
    QTest::newRow("binary STL, count field 0")
        << Reader::Stl << binaryStl(12, 0) << true << QString();
    QTest::newRow("binary STL, count field garbage")
        << Reader::Stl << binaryStl(12, 0xDEADBEEF) << true << QString();
    QTest::newRow("ASCII STL with a long header")
        << Reader::Stl << longHeaderAsciiStl() << true << QString();
    QTest::newRow("AMF object placed by a constellation")
        << Reader::Amf << placedCubeAmf() << true << QString();
}

// Each within a second and 200 MB.
void tst_HostileFiles::knownFaults()
{
    QFETCH(Reader, reader);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QFETCH(QString, message);
    // TREL_WRITE_HOSTILE_CORPUS=<dir> writes the small cases out for the corpus.
    const QString corpus = qEnvironmentVariable("TREL_WRITE_HOSTILE_CORPUS");
    if (!corpus.isEmpty() && bytes.size() < 100000) {
        const QString dir = corpus + QLatin1Char('/') + TrelReaderHarness::nameOf(reader);
        QDir().mkpath(dir);
        QFile out(dir + QLatin1Char('/')
                  + QString::fromLatin1(QTest::currentDataTag())
                        .replace(QLatin1Char(' '), QLatin1Char('_'))
                        .remove(QLatin1Char(',')));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QElapsedTimer timer;
    timer.start();
    const Outcome outcome = TrelReaderHarness::read(reader, bytes, m_work.path());
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(outcome.read, read);
    QVERIFY2(outcome.message.contains(message), qPrintable(outcome.message));
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    QVERIFY2(peakMegabytes() - m_startPeak < 200,
             qPrintable(QStringLiteral("%1 MB").arg(peakMegabytes())));
}

void tst_HostileFiles::deepJobXmlIsRefused()
{
    TrelParseTcode parser;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!parser.parseTaskByContent(QString::fromLatin1(deepXml("Task", 200000))));
    QVERIFY(timer.elapsed() < 1000);
}

// Whatever a file holds, every reader ends cleanly and soon.
void tst_HostileFiles::corpusThroughEveryReader()
{
    QDirIterator files(QStringLiteral(TREL_TEST_DATA_DIR "/hostile"), QDir::Files,
                       QDirIterator::Subdirectories);
    int count = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const Reader reader : TrelReaderHarness::allReaders) {
            QElapsedTimer timer;
            timer.start();
            TrelReaderHarness::read(reader, bytes, m_work.path());
            QVERIFY2(timer.elapsed() < 2000, qPrintable(path + QStringLiteral(" through ")
                                                        + TrelReaderHarness::nameOf(reader)));
        }
        ++count;
    }
    QVERIFY(count > 0);
}

TREL_TEST_GUILESS_MAIN(tst_HostileFiles)
#include "tst_hostilefiles.moc"
