#include "TrelTestMain.h"

#include "meshtools/TrelModelDataToOffFormat.h"
#include "modelio/TrelSTLImporter.h"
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

using QrPoint = std::tuple<int, int, int>;

QrPoint qrPointOf(const QVector3D &v)
{
    return {int(std::lround(v.x())), int(std::lround(v.y())), int(std::lround(v.z()))};
}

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
    TrelBoundingBoxf columns, tab;
    for (const auto &t : plate.columns)
        for (const QVector3D &p : t)
            columns.expandBy(p);
    for (const auto &t : plate.tab)
        for (const QVector3D &p : t)
            tab.expandBy(p);
    // Eleven characters fit version 1: 21 x 21 modules.
    QCOMPARE(columns.minPoint(), QVector3D(-10, -10, 0));
    QCOMPARE(columns.maxPoint(), QVector3D(11, 11, 2));
    QCOMPARE(tab.minPoint(), QVector3D(-5, 10, 0));
    QCOMPARE(tab.maxPoint(), QVector3D(6, 26, 1));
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
    // Every module's top face, by its corner.
    std::map<std::pair<int, int>, int> tops;
    for (const auto &t : plate.columns) {
        const QVector3D n = QVector3D::crossProduct(t[1] - t[0], t[2] - t[0]);
        if (n.z() <= 0)
            continue;
        const int x0 = int(std::floor(std::min({t[0].x(), t[1].x(), t[2].x()})));
        const int y0 = int(std::floor(std::min({t[0].y(), t[1].y(), t[2].y()})));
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
    // Welded by position: every directed edge is met by its reverse as often as by itself,
    // and, but where two dark modules touch only at a corner (four walls on one vertical
    // edge), by exactly one triangle each way.
    std::map<std::pair<QrPoint, QrPoint>, int> edges;
    double volume = 0;
    for (const auto &t : plate.columns) {
        for (int k = 0; k < 3; ++k)
            ++edges[{qrPointOf(t[k]), qrPointOf(t[(k + 1) % 3])}];
        volume += QVector3D::dotProduct(t[0], QVector3D::crossProduct(t[1], t[2])) / 6.0;
    }
    for (const auto &[edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        QVERIFY(back != edges.end());
        QCOMPARE(back->second, count);
        if (count != 1) {
            QCOMPARE(count, 2);
            // A vertical edge from z 1 to 2.
            QCOMPARE(std::get<0>(edge.first), std::get<0>(edge.second));
            QCOMPARE(std::get<1>(edge.first), std::get<1>(edge.second));
        }
    }
    // The columns' volume: two units a dark module, one a light one.
    const QByteArray bytes = qrText.toUtf8();
    const qrcodegen::QrCode code
        = qrcodegen::QrCode::encodeSegments(qrcodegen::QrSegment::makeSegments(bytes.constData()),
                                            qrcodegen::QrCode::Ecc::QUARTILE, 1, 40, -1, true);
    int dark = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            dark += code.getModule(x, y) ? 1 : 0;
    QCOMPARE(volume, double(2 * dark + (21 * 21 - dark)));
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

    const QString path = QDir(dir.path()).filePath(QStringLiteral("test.stl"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith(
        "solid aname\n\tfacet normal 0 0 1\n\t\touter loop\n\t\t\tvertex -10 -10 2\n"));
    QVERIFY(text.endsWith("\t\tendloop\n\tendfacet\nendsolid aname"));
    TrelSTLImporter reader;
    const TrelMeshReadResult back = reader.read(path);
    QVERIFY2(back.isLoaded(), qPrintable(back.message));
    QCOMPARE(back.mesh.triangleCount(), idx.size() / 3);
    for (qsizetype k = 0; k < v.size(); ++k)
        QCOMPARE(back.mesh.vertices->at(back.mesh.indices->at(k)), v.at(k));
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
    // A folder in the file's place: the file cannot be opened, whoever runs the test.
    QVERIFY(QDir(blocked.path()).mkdir(QStringLiteral("test.stl")));
    QrWorkingDirectory cwd(blocked.path());
    std::ostringstream captured;
    std::streambuf *previous = std::cerr.rdbuf(captured.rdbuf());
    const QrPlate plate = qrPlateOf(worker.createStlQrCode(qrText));
    std::cerr.rdbuf(previous);
    QCOMPARE(QString::fromStdString(captured.str()), QStringLiteral("open error!\n"));
    QVERIFY(plate.mesh);
    QCOMPARE(int(plate.columns.size() + plate.tab.size()), plate.mesh->getIndexArray()->size() / 3);
    QVERIFY(plate.columns.size() > 21 * 21 * 4);
}

TREL_TEST_GUILESS_MAIN(tst_QrLabel)
#include "tst_qrlabel.moc"
