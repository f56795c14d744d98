// Files that once crashed, hung or exhausted a reader, or that a reader refused
// or misread, rebuilt small; and the regression corpus of fuzzing (tests/data/
// hostile), replayed through every reader.

#include "../modelio/ModelioZipFixture.h"
#include "../modelio/ProjectXmlFixture.h"
#include "../slice/SlcFixture.h"
#include "TrelReaderHarness.h"
#include "TrelTestMain.h"
#include "modelio/Trel3MFImporter.h"
#include "modelio/TrelModelLoader.h"
#include "modelio/TrelOBJImporter.h"
#include "modelio/TrelSTLImporter.h"
#include "modelio/TrelSceneImporter.h"
#include "printer/TrelPrinterFile.h"
#include "slice/TrelParseTcode.h"
#include "slice/TrelReadSLC.h"
#include "slice/TrelSlicePackage.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <functional>
#include <tuple>

#include <sys/stat.h>

using TrelReaderHarness::Outcome;
using TrelReaderHarness::Reader;

namespace {

// Peak resident memory of the process so far, in MB.
qint64 peakMegabytes()
{
    // The kernel gives the peak in kB on a line such as "VmHWM: 204800 kB", which becomes 200
    // here. Where this file does not exist the result is 0 at every call, so a difference of two
    // peaks is 0 too.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return 0;
}

// The a elements lie inside one another below the root, so deepXml("Task", 2) gives a document
// three levels deep. A level costs only 7 bytes: 200,000 of them fit in 1.4 MB.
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
    // The mesh is a zigzag strip: 66 vertices alternate between y 0 and 1, and triangle k joins k,
    // k + 1 and k + 2. The last one, 63, ends at vertex 65.
    QByteArray object = "<object id=\"1\" type=\"model\"><mesh><vertices>";
    for (int k = 0; k < 66; ++k)
        object += vertex(k, k % 2, 0);
    object += "</vertices><triangles>";
    for (int k = 0; k < 64; ++k)
        object += "<triangle v1=\"" + QByteArray::number(k) + "\" v2=\"" + QByteArray::number(k + 1)
                  + "\" v3=\"" + QByteArray::number(k + 2) + "\"/>";
    object += "</triangles></mesh></object>";
    // Object 2 places object 1 a thousand times, and object 3 places object 2 a thousand times.
    // That makes 1,000,000 placements of 64 triangles, 64,000,000 in all and above the limit of
    // 50,000,000, from about two thousand component elements.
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
    // Each constellation places the one before it 64 times, starting from the object. Three levels
    // would give 262,144 placements, still below the limit of 1,048,576; the fourth brings them to
    // 16,777,216.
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
    // The three low bits of k are the x, y and z of a corner, so corner 5, binary 101, is (1, 0,
    // 1).
    for (int k = 0; k < 8; ++k)
        body += "<vertex><coordinates><x>" + QByteArray::number(k & 1) + "</x><y>"
                + QByteArray::number((k >> 1) & 1) + "</y><z>" + QByteArray::number((k >> 2) & 1)
                + "</z></coordinates></vertex>";
    body += "</vertices><volume>";
    // Two triangles for each side of the cube, all wound counterclockwise seen from outside, so
    // the normals point outwards and the cube is closed.
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto &f : faces)
        body += "<triangle><v1>" + QByteArray::number(f[0]) + "</v1><v2>" + QByteArray::number(f[1])
                + "</v2><v3>" + QByteArray::number(f[2]) + "</v3></triangle>";
    // The instance moves the cube by 5 along x, to between x 5 and 6.
    body += "</volume></mesh></object><constellation id=\"2\"><instance "
            "objectid=\"1\"><deltax>5</deltax>"
            "</instance></constellation>";
    return "<?xml version=\"1.0\"?><amf unit=\"millimeter\">" + body + "</amf>";
}

// countField is written as given and need not agree with facets, which is the point of the rows
// that use it. The file size still tells the truth: 80 + 4 + 12 * 50 = 684 bytes for 12 facets.
// Numbers are copied in the machine's own byte order, so this is a proper STL only on a
// little-endian machine.
QByteArray binaryStl(int facets, quint32 countField)
{
    QByteArray bytes(80, ' ');
    bytes += QByteArray(reinterpret_cast<const char *>(&countField), 4);
    for (int k = 0; k < facets; ++k) {
        // The normal first, then the corners (k, 0, 0), (k + 1, 0, 0) and (k, 1, 0): a row of
        // triangles side by side along x.
        const float values[12] = {0, 0, 1, float(k), 0, 0, float(k) + 1, 0, 0, float(k), 1, 0};
        bytes += QByteArray(reinterpret_cast<const char *>(values), sizeof values);
        // The attribute word, which brings a facet from 48 to the 50 bytes of the format.
        bytes += QByteArray(2, '\0');
    }
    return bytes;
}

// The first line comes to 5 + 120 * 9 = 1085 characters, so the word "facet" lies more than a
// kilobyte into the file. A look at the opening bytes alone would not find it.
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
    // OBJ counts vertices from 1, hence the range 1 to n.
    for (int k = 1; k <= n; ++k)
        text += ' ' + QByteArray::number(k);
    return text + '\n';
}

QByteArray manyObjectsProject(int count)
{
    QByteArray doc = ProjectXml::project(QByteArray());
    // The replacement works only while the fixture contains exactly this text. Otherwise nothing
    // is replaced, the project keeps its one object, and the row that expects a refusal fails.
    doc.replace(
        "<objects><object></object></objects>",
        QByteArray("<objects>" + QByteArray("<object></object>").repeated(count) + "</objects>"));
    return ProjectXml::archive(doc);
}

// The records carry running indices from 1, so none repeats another and the number of records
// alone is what gets refused.
QByteArray manySupportsProject(int count)
{
    QByteArray records;
    for (int k = 1; k <= count; ++k)
        records += "<support><index>" + QByteArray::number(k) + "</index></support>";
    return ProjectXml::archive(ProjectXml::project(ProjectXml::supports(records)));
}

// The model is a few hundred bytes long; the 1.9 GB exist only as a figure handed to patchSizes().
// The refusal therefore has to come from the declared size, before anything is inflated.
QByteArray inflatingEntry3mf()
{
    const QByteArray model = "<?xml version=\"1.0\"?><model "
                             "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">"
                             "<resources/><build/></model>";
    QByteArray package = ModelioZip::package3mf(model);
    ModelioZip::patchSizes(package, QStringLiteral("3D/3dmodel.model"), -1, 1900000000LL);
    return package;
}

// One face of n corners on a comb: teeth up from a spine, each tooth a reflex notch.
QByteArray combFaceObj(int n)
{
    QByteArray text;
    // Each tooth takes four corners, and at least two are kept back for the underside. For n =
    // 20000 this gives 4999 teeth with 19,996 corners and leaves 4.
    const int teeth = (n - 2) / 4;
    QList<QPointF> corners;
    for (int k = 0; k < teeth; ++k)
        corners << QPointF(2 * k, 0) << QPointF(2 * k, 10) << QPointF(2 * k + 1, 10)
                << QPointF(2 * k + 1, 0.5);
    // The spine's underside, from right to left, takes the corners that are left.
    const int rest = n - int(corners.size());
    // The top edge ran from left to right, so the underside runs back and the outline closes
    // without crossing itself. With 4 corners left and 4999 teeth, x goes 9998, 6665.3, 3332.7 and
    // 0.
    for (int k = 0; k < rest; ++k)
        corners << QPointF(2.0 * teeth * (rest - 1 - k) / std::max(rest - 1, 1), -1);
    for (const QPointF &p : corners)
        text += "v " + QByteArray::number(p.x()) + ' ' + QByteArray::number(p.y()) + " 0\n";
    text += 'f';
    for (int k = 1; k <= corners.size(); ++k)
        text += ' ' + QByteArray::number(k);
    return text + '\n';
}

// One face of n corners: a band wound round itself several times.
QByteArray spiralFaceObj(int n)
{
    QByteArray text;
    // n must be even: the band has half its corners on each edge, and the face below names all n
    // of them, so an odd n would name a vertex that was never written.
    const int half = n / 2;
    const auto corner = [&text](double angle, double radius) {
        text += "v " + QByteArray::number(radius * std::cos(angle), 'g', 9) + ' '
                + QByteArray::number(radius * std::sin(angle), 'g', 9) + " 0\n";
    };
    // With n = 20000 the angle runs to nearly 100 radians, about 16 turns. The radius grows by
    // some 0.63 in a turn while the band is 0.4 wide, so neighbouring turns never touch and the
    // outline stays simple.
    for (int k = 0; k < half; ++k)
        corner(k * 0.01, 10 + k * 0.001);
    // The outer edge is walked backwards, so that the two ends of the band join without a
    // crossing.
    for (int k = half - 1; k >= 0; --k)
        corner(k * 0.01, 10 + k * 0.001 + 0.4);
    text += 'f';
    for (int k = 1; k <= n; ++k)
        text += ' ' + QByteArray::number(k);
    return text + '\n';
}

// One boundary per layer, in a file of thickness 0.05 mm.
QByteArray slcOf(const QList<std::pair<float, QList<QPointF>>> &layers)
{
    // Layers are written in the order given, without sorting or checking, so that a case can hold
    // falling levels or a level that is no number.
    SlcFixture::SlcWriter writer;
    writer.table({{0.0f, 0.05f}});
    for (const auto &[z, boundary] : layers) {
        writer.layer(z, 1);
        writer.boundary(boundary);
    }
    writer.end();
    return writer.data();
}

// Four corners with the first not repeated at the end. They split into two triangles, the count
// that the honest row expects.
QList<QPointF> slcSquare()
{
    return {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
}

QList<QPointF> slcStar(int points)
{
    QList<QPointF> star;
    for (int k = 0; k < points; ++k) {
        // Each step goes almost half way round the circle. With 1001 points the step is 499
        // places, which shares no factor with 1001, so every point is visited once and the edges
        // cross about half a million times. The 4001 points use a step of 1999 in the same way.
        const double a = k * 2 * M_PI * (points / 2 - 1) / points;
        star << QPointF(100 * std::cos(a), 100 * std::sin(a));
    }
    return star;
}

// A package of two layers as the writer lays it out, with one job value put in by hand.
QByteArray hostilePackage(const QByteArray &device, const QByteArray &job,
                          const QByteArray &thickness)
{
    using namespace TrelSlicePackage;
    // The values are pasted in as text, which lets a case carry "nan", "inf" or a negative number
    // just as a file could.
    const QString xml = QString::fromLatin1("<Print>" + device + "<Job>" + job
                                            + "</Job><Profile name=\"p\"><Slice thickness=\""
                                            + thickness + "\"/></Profile></Print>");
    const QByteArray jobSection = textSection(JobToken, xml, JobKey);
    const QByteArray gcode = textSection(GcodeToken, QStringLiteral("G21;M6054;"), GcodeKey);
    // The header states the length of both sections as half their bytes, and 2 layers. A job that
    // claims another number of layers contradicts this 2, which is the upper bound quoted in the
    // refusals.
    QByteArray out = headerSection(quint32(jobSection.size() / 2), quint32(gcode.size() / 2), 2)
                     + jobSection + gcode;
    // Two records, to agree with the layer count in the header, so that the job value is all that
    // can be objected to.
    for (const quint32 id : {256u, 512u})
        out += imageRecordHeader(id, 0);
    return out + tokenBytes(TrailerToken);
}

// Only the price has a default, as a single case changes it. The weight is the same throughout.
QByteArray hostileJob(const QByteArray &layers, const QByteArray &time, const QByteArray &volume,
                      const QByteArray &price = "0.5")
{
    return "<layers>" + layers + "</layers><time>" + time + "</time><volumn>" + volume
           + "</volumn><price>" + price + "</price><weight>1</weight>";
}

QByteArray hostileDevice(const QByteArray &width, const QByteArray &height)
{
    return "<Device type=\"KOVA\" width=\"" + width + "\" height=\"" + height
           + "\" z=\"200\" pixel_size=\"50\"/>";
}

// A 3MF whose model part really inflates about 400 to 1: a comment of noise in every
// megabyte of blanks, deflated as it is written.
// A model part of megabytes that deflate about 400:1, and after it, stored as it is, a
// padding entry of paddingMegabytes that do not compress.
QByteArray inflatingPart3mf(int megabytes, int paddingMegabytes = 0)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        // The inner scope destroys the archive before the buffer's bytes are returned.
        QuaZip archive(&buffer);
        // Without this, closing the archive would close the buffer along with it.
        archive.setAutoClose(false);
        if (!archive.open(QuaZip::mdCreate))
            qFatal("cannot create a zip archive");
        const auto entry
            = [&archive](const QString &name, const std::function<void(QuaZipFile &)> &write) {
                  QuaZipFile file(&archive);
                  // Method 8 is deflate and level 1 its fastest setting, since hundreds of
                  // megabytes pass through here.
                  if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, 8, 1))
                      qFatal("cannot write zip entry");
                  write(file);
                  file.close();
              };
        const QByteArray types
            = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"model\" ContentType=\"application/"
              "vnd.ms-package.3dmanufacturing-3dmodel+xml\"/></Types>";
        entry(QStringLiteral("[Content_Types].xml"), [&](QuaZipFile &f) { f.write(types); });
        entry(QStringLiteral("_rels/.rels"), [&](QuaZipFile &f) {
            f.write(ModelioZip::relationships(QStringLiteral("/3D/3dmodel.model")));
        });
        entry(QStringLiteral("3D/3dmodel.model"), [&](QuaZipFile &f) {
            f.write("<?xml version=\"1.0\"?><model "
                    "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">");
            // The same megabyte is written again and again with only its comment changed, so the
            // memory used stays at one block however large the part becomes.
            QByteArray block(1 << 20, ' ');
            quint32 seed = 12345;
            for (int m = 0; m < megabytes; ++m) {
                block.replace(0, 4, "<!--");
                // Blanks alone would deflate to about a thousandth. These 1696 letters barely
                // shrink and bring the ratio down. Being letters only, they cannot contain the two
                // hyphens that XML forbids inside a comment.
                for (int k = 4; k < 1700; ++k) {
                    // A simple generator with a constant seed makes the same file at every run;
                    // the unsigned product wraps by definition. The letter is taken from the
                    // higher bits because the lowest bits of such a generator repeat quickly. The
                    // seed is carried on, so no two comments are alike.
                    seed = seed * 1103515245u + 12345u;
                    block[k] = char('a' + (seed >> 16) % 26);
                }
                block.replace(1700, 3, "-->");
                f.write(block);
            }
            f.write("<resources/><build/></model>");
        });
        if (paddingMegabytes > 0) {
            QuaZipFile file(&archive);
            // Method 0 stores the entry as it is, so each megabyte of padding adds a full megabyte
            // to the archive. Three of them are a hundredth of a 300 MB part.
            if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("Metadata/pad.bin")),
                           nullptr, 0, 0, 0))
                qFatal("cannot write zip entry");
            QByteArray block(1 << 20, '\0');
            quint32 seed = 777;
            for (int m = 0; m < paddingMegabytes; ++m) {
                for (char &c : block) {
                    seed = seed * 1103515245u + 12345u;
                    c = char(seed >> 24);
                }
                file.write(block);
            }
            file.close();
        }
        // Closing writes the zip directory, without which the bytes in the buffer would be no
        // readable archive.
        archive.close();
    }
    return buffer.data();
}

} // namespace

// Lets a Reader travel in a QVariant, which the "reader" column of the test table and its QFETCH
// need.
Q_DECLARE_METATYPE(Reader)

class tst_HostileFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void knownFaults_data();
    void knownFaults();
    void nonRegularFilesAreRefused();
    void specialFilesEveryReader_data();
    void specialFilesEveryReader();
    void deepJobXmlIsRefused();
    void corpusThroughEveryReader();

private:
    QTemporaryDir m_work;
    // Peak memory in MB at the start of the run, from which the growth is measured.
    qint64 m_startPeak = 0;
};

void tst_HostileFiles::initTestCase()
{
    QVERIFY(m_work.isValid());
    // Taken before the table of cases is built, so the memory of the cases themselves counts
    // towards the growth that knownFaults() allows.
    m_startPeak = peakMegabytes();
}

// Two values switch a check off: an empty message is contained in every text, and a triangle count
// of -1 is not compared.
void tst_HostileFiles::knownFaults_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("message");  // a part of the refusal
    QTest::addColumn<qint64>("triangles"); // of what was read, when it matters

    const QByteArray deep = deepXml("Devices", 5000);
    const QString nested = QStringLiteral("nested more than 256 levels deep");
    QTest::newRow("deep user printer file")
        << Reader::UserPrinterFile << deep << false << nested << qint64(-1);
    QTest::newRow("deep support parameters")
        << Reader::SupportParameters << deep << false << nested << qint64(-1);
    QTest::newRow("deep exchange file")
        << Reader::ExchangeFile << deepXml("Printer", 5000) << false << nested << qint64(-1);
    // The recent files reader gives no message. Its refusal shows only in that no path was found.
    QTest::newRow("deep recent files")
        << Reader::RecentFiles << deepXml("History", 5000) << false << QString() << qint64(-1);
    QTest::newRow("200,000 levels")
        << Reader::UserPrinterFile << deepXml("Devices", 200000) << false << nested << qint64(-1);
    QTest::newRow("3MF component bomb")
        << Reader::ThreeMf << componentBomb3mf() << false
        << QStringLiteral("would produce more than 50000000 triangles") << qint64(-1);
    QTest::newRow("AMF constellation bomb")
        << Reader::Amf << constellationBombAmf() << false
        << QStringLiteral("would place objects more than 1048576 times") << qint64(-1);
    QTest::newRow("project of 200,000 placements")
        << Reader::Project << manyObjectsProject(200000) << false
        << QStringLiteral("would produce more than 2000 models") << qint64(-1);
    QTest::newRow("project of 50,000 support records")
        << Reader::Project << manySupportsProject(50000) << false
        << QStringLiteral("would produce more than 40000 support records") << qint64(-1);
    // The declared 1,900,000,000 bytes lie above the 1,073,741,824 named in the refusal.
    QTest::newRow("3MF entry inflating to 1.9 GB")
        << Reader::ThreeMf << inflatingEntry3mf() << false
        << QStringLiteral("more than the 1073741824 bytes") << qint64(-1);
    QTest::newRow("OBJ face of 20,000 corners")
        << Reader::Obj << largeFaceObj() << true << QString() << qint64(19998);
    // Here and in the next row the file holds 12 facets behind a count field that does not say so.
    // It must be read all the same.
    QTest::newRow("binary STL, count field 0")
        << Reader::Stl << binaryStl(12, 0) << true << QString() << qint64(-1);
    QTest::newRow("binary STL, count field garbage")
        << Reader::Stl << binaryStl(12, 0xDEADBEEF) << true << QString() << qint64(-1);
    QTest::newRow("ASCII STL with a long header")
        << Reader::Stl << longHeaderAsciiStl() << true << QString() << qint64(-1);
    QTest::newRow("AMF object placed by a constellation")
        << Reader::Amf << placedCubeAmf() << true << QString() << qint64(-1);

    QTest::newRow("OBJ comb face of 20,000 corners")
        << Reader::Obj << combFaceObj(20000) << true << QString() << qint64(19998);
    QTest::newRow("OBJ spiral face of 20,000 corners")
        << Reader::Obj << spiralFaceObj(20000) << true << QString() << qint64(19998);
    // 300 MB is well below the limit of 1,073,741,824 bytes for one entry, so this refusal has to
    // come from the ratio between the compressed and the inflated size.
    QTest::newRow("3MF part inflating 400:1 to 300 MB")
        << Reader::ThreeMf << inflatingPart3mf(300) << false
        << QStringLiteral("bytes an archive of") << qint64(-1);
    // The padding would raise what the archive may inflate to past the part; the part's
    // own compressed bytes decide.
    QTest::newRow("3MF padded to a hundredth of its 300 MB part")
        << Reader::ThreeMf << inflatingPart3mf(300, 3) << false
        << QStringLiteral("compressed bytes may inflate to") << qint64(-1);

    // Both stars expect the same text. The offset is that of the layer, which begins at the same
    // byte however many points follow.
    const QString crossing = QStringLiteral("layer 1 at byte 296: its boundaries cross");
    QTest::newRow("SLC star of 1,000 points")
        << Reader::Slc << slcOf({{0.0f, slcStar(1001)}}) << false << crossing << qint64(-1);
    QTest::newRow("SLC star of 4,000 points")
        << Reader::Slc << slcOf({{0.0f, slcStar(4001)}}) << false << crossing << qint64(-1);
    // The second layer lies below the first, 0.05 after 0.1, so the refusal must name layer 2.
    QTest::newRow("SLC layers out of order")
        << Reader::Slc << slcOf({{0.1f, slcSquare()}, {0.05f, slcSquare()}}) << false
        << QStringLiteral("layer 2 at byte") << qint64(-1);
    // A comparison with NaN is false whichever way it is asked, so a check of the layer order
    // alone could let this level through.
    QTest::newRow("SLC level no number")
        << Reader::Slc << slcOf({{std::numeric_limits<float>::quiet_NaN(), slcSquare()}}) << false
        << QStringLiteral("its Z level nan") << qint64(-1);
    QTest::newRow("SLC point no number")
        << Reader::Slc
        << slcOf({{0.0f, {{0, 0}, {std::numeric_limits<double>::infinity(), 0}, {0, 1}}}}) << false
        << QStringLiteral("point (inf, 0)") << qint64(-1);
    // The counterpart to the refusals above: the same writer with a plain square must be accepted,
    // which shows that they are not caused by the fixture.
    QTest::newRow("SLC honest square")
        << Reader::Slc << slcOf({{0.0f, slcSquare()}}) << true << QString() << qint64(2);

    const QByteArray screen = hostileDevice("3840", "2400");
    const QByteArray job = hostileJob("2", "100", "1.5");
    // Uses the same builders as the refused packages below, so a refusal there comes from the one
    // absurd value and not from the layout.
    QTest::newRow("package, honest") << Reader::SlicePackage << hostilePackage(screen, job, "0.05")
                                     << true << QString() << qint64(-1);
    // Each entry holds the row's name, the package and the part of the refusal that quotes the
    // offending value. 2147483647 is the largest 32-bit int, where adding even one layer would
    // overflow.
    const QList<std::tuple<const char *, QByteArray, QString>> absurd{
        {"2^31-1 layers", hostilePackage(screen, hostileJob("2147483647", "100", "1"), "0.05"),
         QStringLiteral("layer count 2147483647 is outside 0 to 2")},
        {"negative layers", hostilePackage(screen, hostileJob("-3", "100", "1"), "0.05"),
         QStringLiteral("layer count -3 is outside 0 to 2")},
        {"time of -1 s", hostilePackage(screen, hostileJob("2", "-1", "1"), "0.05"),
         QStringLiteral("time -1 s is negative")},
        {"infinite volume", hostilePackage(screen, hostileJob("2", "100", "inf"), "0.05"),
         QStringLiteral("volume inf")},
        {"volume no number", hostilePackage(screen, hostileJob("2", "100", "nan"), "0.05"),
         QStringLiteral("volume nan")},
        {"infinite price", hostilePackage(screen, hostileJob("2", "100", "1", "inf"), "0.05"),
         QStringLiteral("price inf")},
        {"negative screen", hostilePackage(hostileDevice("-3840", "2400"), job, "0.05"),
         QStringLiteral("screen of -3840 x 2400 pixels")},
        {"screen past any printer's", hostilePackage(hostileDevice("3840", "100000"), job, "0.05"),
         QStringLiteral("screen of 3840 x 100000 pixels")},
        {"thickness no number", hostilePackage(screen, job, "nan"),
         QStringLiteral("thickness nan mm")},
        {"thickness negative", hostilePackage(screen, job, "-0.05"),
         QStringLiteral("thickness -0.05 mm")},
    };
    for (const auto &[name, bytes, reason] : absurd)
        QTest::addRow("package, %s", name)
            << Reader::SlicePackage << bytes << false << reason << qint64(-1);
}

// Each within a second and 200 MB.
void tst_HostileFiles::knownFaults()
{
    QFETCH(Reader, reader);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QFETCH(QString, message);
    QFETCH(qint64, triangles);
    // TREL_WRITE_HOSTILE_CORPUS=<dir> writes the small cases out for the corpus.
    const QString corpus = qEnvironmentVariable("TREL_WRITE_HOSTILE_CORPUS");
    // Cases of 100,000 bytes or more are left out, which keeps the corpus small.
    if (!corpus.isEmpty() && bytes.size() < 100000) {
        const QString dir = corpus + QLatin1Char('/') + TrelReaderHarness::nameOf(reader);
        QDir().mkpath(dir);
        // The row's name becomes the file name: "binary STL, count field 0" is written as
        // "binary_STL_count_field_0".
        QFile out(dir + QLatin1Char('/')
                  + QString::fromLatin1(QTest::currentDataTag())
                        .replace(QLatin1Char(' '), QLatin1Char('_'))
                        .remove(QLatin1Char(',')));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Started after the optional writing, so that only the reader is timed.
    QElapsedTimer timer;
    timer.start();
    const Outcome outcome = TrelReaderHarness::read(reader, bytes, m_work.path());
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(outcome.read, read);
    QVERIFY2(outcome.message.contains(message), qPrintable(outcome.message));
    if (triangles >= 0)
        QCOMPARE(outcome.triangles, triangles);
    // Catches work that grows with the square of a hostile count (minutes for these sizes),
    // not the speed of a loaded machine: a busy 2-core runner takes over a second for the
    // 50,000-record project.
    QVERIFY2(elapsed < 10000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    // The peak never falls, so this is the growth over all rows up to now and not that of one
    // case. Once a row passes the limit, the rows after it fail as well.
    QVERIFY2(peakMegabytes() - m_startPeak < 200,
             qPrintable(QStringLiteral("%1 MB").arg(peakMegabytes())));
}

// Named like the files they are not: each refused at once, without opening it.
void tst_HostileFiles::nonRegularFilesAreRefused()
{
    const QString fifo = m_work.filePath(QStringLiteral("pipe"));
    // The owner may read and write the pipe, so a refusal cannot be explained by missing
    // permission.
    QVERIFY(::mkfifo(qPrintable(fifo), 0600) == 0);
    const QString folder = m_work.filePath(QStringLiteral("folder.stl"));
    QVERIFY(QDir().mkpath(folder));
    // One pipe serves all readers: each gets a symbolic link to it with its own suffix, and
    // following the link ends at the pipe. If the link cannot be made the path is empty, and the
    // expected refusal then does not come.
    const auto named = [&](const QString &suffix) {
        const QString path = fifo + QLatin1Char('.') + suffix;
        // Takes away only a link left under this name; the pipe itself stays.
        QFile::remove(path);
        return QFile::link(fifo, path) ? path : QString();
    };
    const QString refusal = QStringLiteral("is no regular file");
    QElapsedTimer timer;
    // One clock runs over the whole series, so the limit at the end holds for all the reads
    // together.
    timer.start();

    TrelSTLImporter stl;
    QVERIFY(stl.read(named(QStringLiteral("stl"))).message.contains(refusal));
    QVERIFY(stl.read(folder).message.contains(refusal));
    TrelOBJImporter obj;
    QVERIFY(obj.read(named(QStringLiteral("obj"))).message.contains(refusal));
    Trel3MFImporter threeMf;
    QVERIFY(threeMf.read(named(QStringLiteral("3mf"))).message.contains(refusal));
    TrelSceneImporter project;
    QVERIFY(project.readScene(named(QStringLiteral("tpj"))).message.contains(refusal));

    TrelReadSLC slc;
    // This reader and the next return no result object, so the refusal is read from errorString()
    // afterwards.
    slc.execute(named(QStringLiteral("slc")));
    QVERIFY2(slc.errorString().contains(refusal), qPrintable(slc.errorString()));
    TrelParseTcode package;
    QString code;
    // The package parser also reports a failure by signal, with a code in place of the text, so
    // both are checked. The slot must be connected before the parse starts.
    connect(&package, &TrelParseTcode::taskFailed, this, [&code](const QString &c) { code = c; });
    package.executeParse(named(QStringLiteral("tslr")));
    QCOMPARE(code, QStringLiteral("1001"));
    QVERIFY(package.errorString().contains(refusal));
    QVERIFY(timer.elapsed() < 1000);
}

void tst_HostileFiles::specialFilesEveryReader_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("suffix");
    // The first word is matched as text in specialFilesEveryReader(), where an unknown one falls
    // through to the SLC reader. A new reader therefore needs a branch there as well.
    const std::pair<const char *, const char *> readers[] = {{"project", "tprj"},
                                                             {"model", "stl"},
                                                             {"3MF model", "3mf"},
                                                             {"profile exchange", "tcfg"},
                                                             {"manufacturer exchange", "mcfg"},
                                                             {"printer file", "xml"},
                                                             {"slice package", "tslr"},
                                                             {"SLC", "slc"}};
    // Four kinds for eight readers make 32 rows.
    for (const char *kind : {"pipe", "folder", "device", "socket"})
        for (const auto &[reader, suffix] : readers)
            QTest::addRow("%s named .%s for the %s reader", kind, suffix, reader)
                << QString::fromLatin1(kind) << QString::fromLatin1(reader)
                << QString::fromLatin1(suffix);
}

// Whatever the name promises, a pipe, folder, device or socket is refused at once with
// a message that names it; a pipe without writer would otherwise hold the reader in
// open() for ever, and a device never ends.
void tst_HostileFiles::specialFilesEveryReader()
{
    QFETCH(QString, kind);
    QFETCH(QString, reader);
    QFETCH(QString, suffix);
    // A new folder for each row, because rows of different kinds use the same file name.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("special.") + suffix);
    // Declared outside the branches because the socket has to exist while the reader runs; the
    // server removes its file when it is closed or destroyed.
    QLocalServer socket;
    if (kind == QLatin1String("pipe"))
        QVERIFY(::mkfifo(qPrintable(path), 0600) == 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else
        QVERIFY2(socket.listen(path), qPrintable(socket.errorString()));

    QElapsedTimer timer;
    timer.start();
    QString message;
    if (reader == QLatin1String("project")) {
        TrelModelLoader loader;
        // Besides keeping the log quiet this is a check: QTest fails the function if the announced
        // message does not come. It must therefore stand before the call, and only in the branches
        // whose readers log the refusal.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("special")));
        loader.loadScene(path);
        message = loader.lastError();
    } else if (reader == QLatin1String("model")) {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("special")));
        message = TrelSTLImporter().read(path).message;
    } else if (reader == QLatin1String("3MF model")) {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("special")));
        message = Trel3MFImporter().read(path).message;
    } else if (reader.endsWith(QLatin1String("exchange"))) {
        QDomDocument doc;
        message = TrelPrinterFile::readDocument(path, doc).message;
    } else if (reader == QLatin1String("printer file")) {
        // The callback is empty, as only the returned message is of interest.
        message = TrelPrinterFile::readShared(path, [](const QDomDocument &) {}).message;
    } else if (reader == QLatin1String("slice package")) {
        TrelParseTcode package;
        package.executeParse(path);
        message = package.errorString();
    } else {
        TrelReadSLC slc;
        slc.execute(path);
        message = slc.errorString();
    }
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(message.contains(QStringLiteral("is no regular file")), qPrintable(message));
    // The message must name the file as the user knows it, not the device or pipe that a link
    // leads to.
    QVERIFY2(message.contains(QStringLiteral("special.") + suffix), qPrintable(message));
}

void tst_HostileFiles::deepJobXmlIsRefused()
{
    TrelParseTcode parser;
    QElapsedTimer timer;
    timer.start();
    // Hands the job text straight to the parser, without a package around it. The nesting has to
    // be noticed early, as the time limit below covers all 200,000 levels.
    QVERIFY(!parser.parseTaskByContent(QString::fromLatin1(deepXml("Task", 200000))));
    QVERIFY(timer.elapsed() < 1000);
}

// Whatever a file holds, every reader ends cleanly and soon.
void tst_HostileFiles::corpusThroughEveryReader()
{
    // The folders below are searched too, since cases are sorted by reader there. The sorting
    // plays no part in the replay: each file goes through all the readers.
    QDirIterator files(QStringLiteral(TREL_TEST_DATA_DIR "/hostile"), QDir::Files,
                       QDirIterator::Subdirectories);
    int count = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const Reader reader : TrelReaderHarness::allReaders) {
            // A new clock for each reader, so that a slow one is named in the failure.
            QElapsedTimer timer;
            timer.start();
            // The outcome is ignored, because a corpus file may be accepted by one reader and
            // refused by another. What counts is that the call returns in time.
            TrelReaderHarness::read(reader, bytes, m_work.path());
            QVERIFY2(timer.elapsed() < 2000, qPrintable(path + QStringLiteral(" through ")
                                                        + TrelReaderHarness::nameOf(reader)));
        }
        ++count;
    }
    // A missing or empty folder would run no case at all and pass unnoticed without this check.
    QVERIFY(count > 0);
}

TREL_TEST_GUILESS_MAIN(tst_HostileFiles)
#include "tst_hostilefiles.moc"
