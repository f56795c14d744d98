#include "TrelTestMain.h"

#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelMeshOperations.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelModelData.h"

#include <QDir>
#include <QTemporaryDir>

#include <qrcodegen.hpp>

#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <tuple>

namespace {

const QString qrText = QStringLiteral("TREL-DENTAL");

struct QrPlate
{
    QSharedPointer<TrelModelData> mesh;
    std::vector<std::array<QVector3D, 3>> columns; // the module columns, without the tab
    std::vector<std::array<QVector3D, 3>> tab;
};

// The tab's triangles are the last twelve.
QrPlate qrPlateOf(TrelModelData *data)
{
    QrPlate plate;
    plate.mesh.reset(data);
    if (!data)
        return plate;
    const QList<QVector3D> &v = *data->getVertexArray();
    const QList<unsigned int> &idx = *data->getIndexArray();
    const qsizetype triangles = idx.size() / 3;
    for (qsizetype t = 0; t < triangles; ++t) {
        const std::array<QVector3D, 3> tri{v[idx[3 * t]], v[idx[3 * t + 1]], v[idx[3 * t + 2]]};
        (t < triangles - 12 ? plate.columns : plate.tab).push_back(tri);
    }
    return plate;
}

// The working directory for "test.stl", restored on leaving.
class QrWorkingDirectory
{
public:
    explicit QrWorkingDirectory(const QString &path)
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~QrWorkingDirectory() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

} // namespace

class tst_QrLabel : public QObject
{
    Q_OBJECT

private slots:
    void versionOnePlate();
    void modulesFollowTheCode();
    void columnPlateIsClosed();
    void soupAndTextFile();
    void overlongTextGivesNoMesh();
    void unwritableDirectoryStillGivesTheMesh();

private:
    TrelModelDataToOffFormat worker;
    QTemporaryDir dir;
};

void tst_QrLabel::versionOnePlate()
{
    QrWorkingDirectory cwd(dir.path());
    const QrPlate plate = qrPlateOf(worker.createStlQrCode(qrText));
    QVERIFY(plate.mesh);
    TrelBoundingBoxf all, tab;
    for (const QVector3D &p : *plate.mesh->getVertexArray()) {
        all.expandBy(p);
        if (p.y() > 11.5f)
            tab.expandBy(p);
    }
    // Eleven characters fit version 1: 21 x 21 modules, and the tab beyond the last row.
    QCOMPARE(all.minPoint(), QVector3D(-10, -10, 0));
    QCOMPARE(all.maxPoint(), QVector3D(11, 26, 2));
    // The tab's far end.
    QCOMPARE(tab.minPoint(), QVector3D(-5, 26, 0));
    QCOMPARE(tab.maxPoint(), QVector3D(6, 26, 1));
    // Nothing is written into the working directory.
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void tst_QrLabel::modulesFollowTheCode()
{
    QrWorkingDirectory cwd(dir.path());
    const QByteArray bytes = qrText.toUtf8();
    const qrcodegen::QrCode code
        = qrcodegen::QrCode::encodeSegments(qrcodegen::QrSegment::makeSegments(bytes.constData()),
                                            qrcodegen::QrCode::Ecc::QUARTILE, 1, 40, -1, true);
    QCOMPARE(code.getSize(), 21);
    const QrPlate plate = qrPlateOf(worker.createStlQrCode(qrText));
    QVERIFY(plate.mesh);
    // Every module's top face away from its rim (where a corner may be bridged), by the
    // module's corner.
    std::map<std::pair<int, int>, int> tops;
    for (const auto &t : plate.columns) {
        const QVector3D n = QVector3D::crossProduct(t[1] - t[0], t[2] - t[0]);
        if (n.z() <= 0)
            continue;
        const QVector3D centroid = (t[0] + t[1] + t[2]) / 3;
        const float fx = centroid.x() - std::floor(centroid.x());
        const float fy = centroid.y() - std::floor(centroid.y());
        if (fx < 0.1f || fx > 0.9f || fy < 0.1f || fy > 0.9f || centroid.y() > 11)
            continue;
        const int x0 = int(std::floor(centroid.x()));
        const int y0 = int(std::floor(centroid.y()));
        const int z = int(std::lround(t[0].z()));
        QVERIFY(!tops.count({x0, y0}) || tops.at({x0, y0}) == z);
        tops[{x0, y0}] = z;
    }
    QCOMPARE(int(tops.size()), 21 * 21);
    for (int row = 0; row < 21; ++row)
        for (int column = 0; column < 21; ++column)
            QCOMPARE(tops.at({column - 10, row - 10}), code.getModule(column, row) ? 2 : 1);
    // The finder pattern's corner (row 0, column 0, dark) lies at the lowest x and y, and the
    // light module inside its ring at (1, 1).
    QCOMPARE(tops.at({-10, -10}), 2);
    QCOMPARE(tops.at({-9, -9}), 1);
    QCOMPARE(tops.at({-8, -8}), 2);
}

void tst_QrLabel::columnPlateIsClosed()
{
    QrWorkingDirectory cwd(dir.path());
    const QrPlate plate = qrPlateOf(worker.createStlQrCode(qrText));
    QVERIFY(plate.mesh);
    // Welded by position, every directed edge is met by exactly one triangle each way: a
    // closed solid with no edge of four faces, also where two dark modules touch only at a
    // corner.
    const auto key = [](const QVector3D &v) {
        return std::make_tuple(std::lround(v.x() * 1000), std::lround(v.y() * 1000),
                               std::lround(v.z() * 1000));
    };
    using Key = decltype(key(QVector3D()));
    std::map<std::pair<Key, Key>, int> edges;
    double volume = 0;
    for (const std::vector<std::array<QVector3D, 3>> *part : {&plate.columns, &plate.tab})
        for (const auto &t : *part) {
            for (int k = 0; k < 3; ++k)
                ++edges[{key(t[k]), key(t[(k + 1) % 3])}];
            volume += QVector3D::dotProduct(t[0], QVector3D::crossProduct(t[1], t[2])) / 6.0;
        }
    for (const auto &[edge, count] : edges) {
        QCOMPARE(count, 1);
        const auto back = edges.find({edge.second, edge.first});
        QVERIFY(back != edges.end());
    }
    Mesh solid;
    QVERIFY(TrelModelDataToOffInternal(*plate.mesh, solid).ok());
    QVERIFY(trelIsClosed(solid));
    QVERIFY(!trelDoesSelfIntersect(solid));
    // Two units a dark module, one a light one, the tab beyond the last row (11 x 15), and
    // a hair's bridge at each corner where only two dark modules meet.
    const QByteArray bytes = qrText.toUtf8();
    const qrcodegen::QrCode code
        = qrcodegen::QrCode::encodeSegments(qrcodegen::QrSegment::makeSegments(bytes.constData()),
                                            qrcodegen::QrCode::Ecc::QUARTILE, 1, 40, -1, true);
    int dark = 0, bridges = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            dark += code.getModule(x, y) ? 1 : 0;
            if (x > 0 && y > 0) {
                const bool a = code.getModule(x - 1, y - 1), b = code.getModule(x, y - 1);
                const bool c = code.getModule(x - 1, y), d = code.getModule(x, y);
                bridges += a == d && b == c && a != b ? 1 : 0;
            }
        }
    QVERIFY(bridges > 0);
    const double expected = 2 * dark + (21 * 21 - dark) + 11 * 15 + bridges * 2 * 0.05 * 0.05;
    QVERIFY2(std::abs(volume - expected) < 1e-3,
             qPrintable(QStringLiteral("%1 %2").arg(volume).arg(expected)));
}

void tst_QrLabel::soupAndTextFile()
{
    QrWorkingDirectory cwd(dir.path());
    const QrPlate plate = qrPlateOf(worker.createStlQrCode(qrText));
    QVERIFY(plate.mesh);
    const QList<QVector3D> &v = *plate.mesh->getVertexArray();
    const QList<unsigned int> &idx = *plate.mesh->getIndexArray();
    QCOMPARE(v.size() % 3, 0);
    QCOMPARE(idx.size(), v.size());
    for (qsizetype k = 0; k < idx.size(); ++k)
        QCOMPARE(idx.at(k), unsigned(k));
    QCOMPARE(plate.mesh->getPickedFaceArray()->size(), idx.size());
    QVERIFY(!plate.mesh->getNormalArray());
    // Nothing read the text file: none is written.
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("test.stl"))));
}

void tst_QrLabel::overlongTextGivesNoMesh()
{
    QrWorkingDirectory cwd(dir.path());
    // Version 40 at QUARTILE holds 1663 bytes.
    TrelModelData *mesh = nullptr;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("too long"));
    QVERIFY_THROWS_NO_EXCEPTION(mesh = worker.createStlQrCode(QString(1700, QChar(0x00e9))));
    QCOMPARE(mesh, nullptr);
}

void tst_QrLabel::unwritableDirectoryStillGivesTheMesh()
{
    QTemporaryDir blocked;
    // A folder in the old file's place, as an installed program's folder is read-only.
    QVERIFY(QDir(blocked.path()).mkdir(QStringLiteral("test.stl")));
    QrWorkingDirectory cwd(blocked.path());
    std::ostringstream captured;
    std::streambuf *previous = std::cerr.rdbuf(captured.rdbuf());
    const QrPlate plate = qrPlateOf(worker.createStlQrCode(qrText));
    std::cerr.rdbuf(previous);
    QVERIFY(captured.str().empty());
    QVERIFY(plate.mesh);
    QCOMPARE(int(plate.columns.size() + plate.tab.size()), plate.mesh->getIndexArray()->size() / 3);
    QVERIFY(plate.columns.size() > 21 * 21 * 4);
}

TREL_TEST_GUILESS_MAIN(tst_QrLabel)
#include "tst_qrlabel.moc"
