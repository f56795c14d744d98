#include "MeshToolsTestMeshes.h"
#include "TrelTestMain.h"

#include "meshtools/TrelModelDataToOffFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

namespace {

// Runs in a temporary working directory, the one "result.off" goes to.
class WorkingDirectory
{
public:
    WorkingDirectory()
        : m_old(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
    }
    ~WorkingDirectory() { QDir::setCurrent(m_old); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

struct OffFile
{
    int vertices = 0;
    int faces = 0;
    QList<QPointF> uv;
};

// The UV map as output_uvmap_to_off writes it: the header, then per vertex its (u, v, 0).
OffFile readOff(const QString &path)
{
    OffFile off;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return off;
    QTextStream in(&file);
    QString header = in.readLine().trimmed();
    if (header != QLatin1String("OFF"))
        return off;
    in >> off.vertices >> off.faces;
    int edges = 0;
    in >> edges;
    for (int k = 0; k < off.vertices; ++k) {
        double u = 0, v = 0, w = 0;
        in >> u >> v >> w;
        off.uv << QPointF(u, v);
    }
    return off;
}

} // namespace

class tst_MeshFlatten : public QObject
{
    Q_OBJECT

private slots:
    void openGridIsFlattened();
    void closedMeshIsRefused();
};

void tst_MeshFlatten::openGridIsFlattened()
{
    WorkingDirectory dir;
    TrelModelDataToOffFormat worker;
    Mesh mesh;
    QVERIFY(worker.TrelModelDataToOffInternal(MeshToolsTest::grid(10).data(), mesh).ok());
    Mesh unused;
    QVERIFY(!worker.planarTriangulatedSurfaceMeshes(mesh, unused));

    const OffFile off = readOff(TrelModelDataToOffFormat::flatteningFilePath());
    // Not into the working directory, which is the program's folder.
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("result.off"))));
    QCOMPARE(off.vertices, 121);
    QCOMPARE(off.faces, 200);
    QCOMPARE(off.uv.size(), 121);
    // The border lies on the unit disc's circle around (0.5, 0.5), every inner point
    // inside it: the 40 border vertices of the grid, and only they, on the circle.
    int onCircle = 0;
    for (const QPointF &p : off.uv) {
        const double r = std::hypot(p.x() - 0.5, p.y() - 0.5);
        QVERIFY(r <= 0.5 + 1e-5);
        if (std::abs(r - 0.5) < 1e-5)
            ++onCircle;
    }
    QCOMPARE(onCircle, 40);
}

void tst_MeshFlatten::closedMeshIsRefused()
{
    WorkingDirectory dir;
    TrelModelDataToOffFormat worker;
    Mesh mesh;
    QVERIFY(worker.TrelModelDataToOffInternal(MeshToolsTest::tetrahedron().data(), mesh).ok());
    Mesh unused;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error: "));
    QVERIFY(worker.planarTriangulatedSurfaceMeshes(mesh, unused));
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("result.off"))));
    QVERIFY(!QFile::exists(TrelModelDataToOffFormat::flatteningFilePath()));
}

TREL_TEST_GUILESS_MAIN(tst_MeshFlatten)
#include "tst_meshflatten.moc"
