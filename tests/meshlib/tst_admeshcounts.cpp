#include "TrelTestMain.h"

#include "MeshlibTestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>

Q_DECLARE_METATYPE(std::vector<MeshlibTest::Triangle>)

namespace {

using Corners = MeshlibTest::Triangle;
using Facets = std::vector<Corners>;
using MeshlibTest::captureStdout;
using MeshlibTest::makeStore;
using MeshlibTest::moebiusStrip;
using MeshlibTest::reversed;

// A closed box of 12 facets, outward corner order.
Facets boxFacets(const stl_vertex &offset = stl_vertex::Zero(), float side = 10.f)
{
    std::vector<stl_vertex> p;
    for (int k = 0; k < 8; ++k)
        p.push_back(offset + side * stl_vertex(float(k & 1), float((k >> 1) & 1), float(k >> 2)));
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    Facets out;
    for (const auto &f : faces)
        out.push_back(Corners{p[size_t(f[0])], p[size_t(f[1])], p[size_t(f[2])]});
    return out;
}

// A UV sphere of radius 20 with the defects of a scanned model, from a fixed seed: facets
// dropped, turned, written twice and with a corner moved by a few micrometres.
Facets defectiveSphere(int rings, int segments, unsigned seed)
{
    const auto at = [&](int ring, int segment) {
        const double theta = M_PI * ring / rings, phi = 2.0 * M_PI * segment / segments;
        // The poles exactly on the axis, and no negative zero (see the "negative zero" row).
        const auto clean = [](double v) { return std::abs(v) < 1e-6 ? 0.f : float(v); };
        return stl_vertex(clean(20 * std::sin(theta) * std::cos(phi)),
                          clean(20 * std::sin(theta) * std::sin(phi)), clean(20 * std::cos(theta)));
    };
    Facets closed;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const stl_vertex a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            if (r > 0)
                closed.push_back(Corners{a, b, d});
            if (r + 1 < rings)
                closed.push_back(Corners{b, c, d});
        }
    }
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::uniform_int_distribution<int> corner(0, 2);
    Facets out;
    for (const Corners &t : closed) {
        const double r = uniform(random);
        if (r < 0.01)
            continue;
        out.push_back(r < 0.02 ? reversed(t) : t);
        if (r >= 0.02 && r < 0.03)
            out.push_back(t);
        if (r >= 0.03 && r < 0.04)
            out.back()[size_t(corner(random))] += stl_vertex(0.002f, 0, 0);
    }
    return out;
}

Facets joinedFacets(Facets a, const Facets &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Facets turnedAll(Facets facets)
{
    for (Corners &t : facets)
        t = reversed(t);
    return facets;
}

// "Label : value" lines of a statistics report; where a line holds an original and a
// final value the final one, and the volume of the "Number of parts" line on its own.
std::map<QString, QString> reportValues(const QByteArray &report)
{
    std::map<QString, QString> values;
    for (const QByteArray &raw : report.split('\n')) {
        QString line = QString::fromLatin1(raw);
        const int volume = int(line.indexOf(QStringLiteral("Volume")));
        if (volume > 0) {
            values[QStringLiteral("Volume")] = line.mid(line.indexOf(':', volume) + 1).trimmed();
            line = line.left(volume);
        }
        const int colon = int(line.indexOf(':'));
        if (colon < 0)
            continue;
        const QStringList words = line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty())
            values[line.left(colon).trimmed()] = words.last();
    }
    return values;
}

// The facet store's repair as admesh runs it without options: every fix, the nearby check
// with its default tolerance and increment and two passes.
QByteArray ourReport(const QString &path)
{
    stl_file stl;
    if (!stl_open(&stl, path.toLocal8Bit().constData()))
        return QByteArray();
    QTemporaryFile file;
    if (!file.open())
        return QByteArray();
    FILE *out = std::fopen(file.fileName().toLocal8Bit().constData(), "w");
    if (!out)
        return QByteArray();
    // The repair's progress lines are not part of the report.
    captureStdout([&] {
        stl_repair(&stl, true, false, false, 0.f, false, 0.f, true, 2, false, false, false, false,
                   false, false);
    });
    stl_stats_out(&stl, out, path.toLocal8Bit().constData());
    std::fclose(out);
    return file.readAll();
}

const char *const countKeys[]
    = {"Number of facets", "Degenerate facets", "Edges fixed",   "Facets removed", "Facets added",
       "Facets reversed",  "Backwards edges",   "Normals fixed", "Number of parts"};

} // namespace

class tst_AdmeshCounts : public QObject
{
    Q_OBJECT

private slots:
    void sameCountsAsAdmesh_data();
    void sameCountsAsAdmesh();
};

void tst_AdmeshCounts::sameCountsAsAdmesh_data()
{
    QTest::addColumn<Facets>("facets");
    QTest::addColumn<bool>("wrongNormals");
    // Values this store computes apart from admesh on purpose; every other count agrees.
    QTest::addColumn<QStringList>("differs");
    const Facets box = boxFacets();
    Facets withHole = box;
    withHole.pop_back();
    Facets turned = box;
    turned[3] = reversed(turned[3]);
    Facets moved = box;
    moved[5][1] += stl_vertex(0.0004f, 0, 0);
    Facets degenerate = box;
    degenerate.push_back(Corners{box[0][0], box[0][0], box[0][1]});
    Facets doubled = box;
    doubled.push_back(box[4]);
    const QStringList none;
    QTest::newRow("closed box") << box << false << none;
    QTest::newRow("one facet missing") << withHole << false << none;
    QTest::newRow("one facet turned") << turned << false << none;
    QTest::newRow("a corner moved") << moved << false << none;
    QTest::newRow("degenerate facet") << degenerate << false << none;
    QTest::newRow("facet written twice") << doubled << false << none;
    QTest::newRow("stray facet") << joinedFacets(
        box, {Corners{stl_vertex(30, 0, 0), stl_vertex(31, 0, 0), stl_vertex(30, 1, 0)}})
                                 << false << none;
    QTest::newRow("two parts, one inside out")
        << joinedFacets(box, turnedAll(boxFacets(stl_vertex(20, 0, 0)))) << false << none;
    QTest::newRow("stored normals wrong") << box << true << none;
    QTest::newRow("fin on an edge")
        << joinedFacets(box, {Corners{box[0][0], box[0][1], stl_vertex(-5, -5, -5)}}) << false
        << none;
    QTest::newRow("boxes sharing an edge")
        << joinedFacets(box, boxFacets(stl_vertex(10, 10, 0))) << false << none;
    QTest::newRow("defective sphere") << defectiveSphere(40, 60, 11) << false << none;
    QTest::newRow("defective sphere, denser") << defectiveSphere(120, 160, 5) << false << none;

    // admesh turns the facets of a one-sided part back and forth; this store leaves such a
    // part as it was, and both go on with the next part.
    const QStringList oneSided{"Facets reversed", "Backwards edges", "Normals fixed", "Volume"};
    QTest::newRow("moebius strip") << moebiusStrip(24) << false << oneSided;
    QTest::newRow("moebius strip and an inside-out box")
        << joinedFacets(moebiusStrip(24), turnedAll(boxFacets(stl_vertex(40, 0, 0)))) << false
        << oneSided;
    // Exact keys take a negative zero for a positive one, so the corners link at once; admesh
    // compares bit patterns and links them only in the nearby check.
    Facets signedZero = box;
    for (stl_vertex &p : signedZero[4])
        if (p.x() == 0)
            p.x() = -0.f;
    QTest::newRow("negative zero") << signedZero << false << QStringList{"Edges fixed"};
}

void tst_AdmeshCounts::sameCountsAsAdmesh()
{
    QFETCH(Facets, facets);
    QFETCH(bool, wrongNormals);
    QFETCH(QStringList, differs);
    const QString admesh = QStandardPaths::findExecutable(QStringLiteral("admesh"));
    if (admesh.isEmpty())
        QSKIP("admesh is not installed (Debian package \"admesh\"): no comparison");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("model.stl"));
    {
        stl_file stl = makeStore(facets);
        if (wrongNormals)
            for (stl_facet &f : stl.facet_start)
                f.normal = -f.normal;
        QVERIFY(stl_write_binary(&stl, path.toLocal8Bit().constData(), "admesh comparison"));
    }
    QProcess run;
    run.start(admesh, {path});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    const auto theirs = reportValues(run.readAllStandardOutput());
    const auto ours = reportValues(ourReport(path));
    QVERIFY(theirs.count(QStringLiteral("Number of facets")));
    QStringList differences;
    for (const char *key : countKeys) {
        const QString k = QString::fromLatin1(key);
        if (differs.contains(k))
            continue;
        const QString a = ours.count(k) ? ours.at(k) : QStringLiteral("?");
        const QString b = theirs.count(k) ? theirs.at(k) : QStringLiteral("?");
        if (a != b)
            differences << QStringLiteral("%1: ours %2, admesh %3").arg(k, a, b);
    }
    const double ourVolume
        = ours.count(QStringLiteral("Volume")) ? ours.at(QStringLiteral("Volume")).toDouble() : 0.0;
    const double theirVolume = theirs.count(QStringLiteral("Volume"))
                                   ? theirs.at(QStringLiteral("Volume")).toDouble()
                                   : 0.0;
    if (!differs.contains(QStringLiteral("Volume"))
        && std::abs(ourVolume - theirVolume) > 1e-3 * std::max(1.0, std::abs(theirVolume)))
        differences << QStringLiteral("Volume: ours %1, admesh %2").arg(ourVolume).arg(theirVolume);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("; "))));
}

TREL_TEST_GUILESS_MAIN(tst_AdmeshCounts)
#include "tst_admeshcounts.moc"
