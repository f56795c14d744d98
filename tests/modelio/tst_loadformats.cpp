/*
 * Writes OBJ, 3MF, AMF and unusable files into a temporary folder, loads them through
 * TrelModelLoader and checks the records it reports. The builders make small closed solids whose
 * vertex counts, triangle counts and widths can be worked out by hand. loadModels() has finished
 * when it returns, so the signal spies are read right after the call. One test opens good and bad
 * files in one job, the other checks that a solid wound inward comes out facing outward.
 */
#include "LoaderTestSupport.h"
#include "ModelioZipFixture.h"
#include "TrelTestMain.h"

#include "modelio/TrelModelLoader.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using Info = TrelModelLoader::ModelInfo;

namespace {

using ModelioTest::meshOf;

// A closed tetrahedron, outward, at offset; as OBJ, 3MF and AMF text.
const QVector3D tetra[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
// Counterclockwise seen from outside: 0, 2, 1 in the plane z = 0 gives a normal pointing down,
// away from the fourth corner.
const int tetraFaces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};

QByteArray tetraMesh3mf(int id)
{
    QByteArray xml
        = "<object id=\"" + QByteArray::number(id) + "\" type=\"model\"><mesh><vertices>";
    for (const QVector3D &v : tetra)
        xml += "<vertex x=\"" + QByteArray::number(v.x()) + "\" y=\"" + QByteArray::number(v.y())
               + "\" z=\"" + QByteArray::number(v.z()) + "\"/>";
    xml += "</vertices><triangles>";
    for (const auto &f : tetraFaces)
        xml += "<triangle v1=\"" + QByteArray::number(f[0]) + "\" v2=\"" + QByteArray::number(f[1])
               + "\" v3=\"" + QByteArray::number(f[2]) + "\"/>";
    return xml + "</triangles></mesh></object>\n";
}

// Item 2 reaches object 1 through a component and stays put; item 1 is moved by the last three
// numbers of its transform. The x ranges 0 to 10 and 30 to 40 make the width of 40 expected below.
QByteArray plate3mf()
{
    // One object placed twice, 30 mm apart, in inches.
    return ModelioZip::package3mf(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"inch\" "
        "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\"><resources>"
        + tetraMesh3mf(1)
        + "<object id=\"2\" type=\"model\"><components><component "
          "objectid=\"1\"/></components></object>"
          "</resources><build><item objectid=\"2\"/>"
          "<item objectid=\"1\" transform=\"1 0 0 0 1 0 0 0 1 30 0 0\"/></build></model>\n");
}

// The first instance spans x 20 to 30. The second is turned by rz before its move, which sends the
// y edge to x -10 to 0, so both together are 40 wide.
QByteArray bridgeAmf()
{
    QByteArray xml
        = "<?xml version=\"1.0\"?>\n<amf unit=\"millimeter\"><object id=\"1\"><mesh><vertices>";
    for (const QVector3D &v : tetra)
        xml += "<vertex><coordinates><x>" + QByteArray::number(v.x()) + "</x><y>"
               + QByteArray::number(v.y()) + "</y><z>" + QByteArray::number(v.z())
               + "</z></coordinates></vertex>";
    xml += "</vertices><volume>";
    for (const auto &f : tetraFaces)
        xml += "<triangle><v1>" + QByteArray::number(f[0]) + "</v1><v2>" + QByteArray::number(f[1])
               + "</v2><v3>" + QByteArray::number(f[2]) + "</v3></triangle>";
    xml += "</volume></mesh></object><constellation id=\"2\">"
           "<instance objectid=\"1\"><deltax>20</deltax></instance>"
           "<instance "
           "objectid=\"1\"><deltay>20</deltay><rz>90</rz></instance></constellation></amf>\n";
    return ModelioZip::zip({{"bridge.amf", xml}});
}

// A box of quadrilaterals and pentagons (a split top), wound inward as some tools do.
QByteArray crownObj()
{
    // Vertices 9 and 10 split two top edges and appear in the walls as well, so that neighbouring
    // faces share whole edges and the solid closes. Negative indices count back from the last
    // vertex: -1 is 10, -3 is 8, -6 is 5. Three quads and two pentagons make 12 triangles in the
    // walls and two quads make 4 on top, 16 in all.
    return "o crown\nv 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 0 0 10\nv 10 0 10\nv 10 10 10\nv 0 "
           "10 10\n"
           "v 5 0 10\nv 5 10 10\n"
           "g walls\nf 2 3 4 1\nf 5 9 6 2 1\nf 6 7 3 2\nf 7 10 8 4 3\nf 8 5 1 4\n"
           "g top\nf -3 -1 -2 -6\nf -1 -4 -5 -2\n";
}

} // namespace

class tst_LoadFormats : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // QVERIFY returns without a value and does not fit a function that returns a path, so a
        // failed write ends the whole run. The file is closed, and so flushed, on return.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write test file %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TrelModelLoader::registerMetaTypes();
    }

    // Files of every format opened at once: each bad file fails alone, with a message
    // naming it, and the others load with their geometry and units.
    void opensSeveralFormatsAtOnce()
    {
        const QByteArray plate = plate3mf();
        const QStringList paths = {
            write("crown.obj", crownObj()),
            write("broken.3mf", plate.left(plate.size() / 2)),
            write("plate.3mf", plate),
            write("empty.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"),
            write("bridge.amf", bridgeAmf()),
            write("notes.txt", "a note"),
            write("bad.amf", "<amf><object id=\"1\"><mesh></object></amf>"),
        };
        TrelModelLoader loader;
        QSignalSpy finished(&loader, &TrelModelLoader::loadModelFinished);
        QSignalSpy canceled(&loader, &TrelModelLoader::taskCanceled);
        loader.loadModels(paths, false);
        QCOMPARE(canceled.size(), 0);
        QCOMPARE(finished.size(), 1);
        const Info info = finished.first().at(0).value<Info>();
        // Failed files get a record too, which keeps records and paths at the same index.
        QCOMPARE(info._instanceItems.size(), paths.size());

        struct Expected
        {
            bool loaded;
            int vertices;
            int triangles;
            const char *unit;
            float width; // x extent of the mesh
            const char *message;
        };
        // Rows follow paths by index. The inch row keeps its width of 40 unscaled, and the OBJ
        // text, which names no unit, is taken as millimeter.
        const Expected expected[] = {
            {true, 10, 16, "millimeter", 10, nullptr},
            {false, 0, 0, nullptr, 0, "cannot be opened by QuaZip::mdUnzip"},
            {true, 8, 8, "inch", 40, nullptr},
            {false, 0, 0, nullptr, 0, "Data error"},
            {true, 8, 8, "millimeter", 40, nullptr},
            {false, 0, 0, nullptr, 0, "is not a model file of a known type"},
            {false, 0, 0, nullptr, 0, "no well-formed XML"},
        };
        for (int k = 0; k < paths.size(); ++k) {
            const TrelModelLoader::InstanceItem &item = info._instanceItems.at(k);
            const Expected &e = expected[k];
            QCOMPARE(item._name, paths.at(k));
            QCOMPARE(item._loaded, e.loaded);
            if (!e.loaded) {
                QVERIFY(!item._instance);
                QVERIFY2(item._message.startsWith(QStringLiteral("Loading Error:") + paths.at(k)),
                         qPrintable(item._message));
                QVERIFY2(item._message.contains(QLatin1String(e.message)),
                         qPrintable(item._message));
                continue;
            }
            QVERIFY2(item._closed, qPrintable(paths.at(k)));
            TrelModelData *mesh = meshOf(item);
            QVERIFY(mesh);
            QCOMPARE(mesh->getVertexArray()->size(), e.vertices);
            QCOMPARE(mesh->getIndexArray()->size(), 3 * e.triangles);
            QCOMPARE(item._instance->getValueUnit(), QLatin1String(e.unit));
            // The width is a difference, so it holds wherever the loader has moved the mesh.
            mesh->genBoundBox();
            QCOMPARE(mesh->getBoundBox().xMax() - mesh->getBoundBox().xMin(), e.width);
        }
    }

    void inwardObjIsTurnedOutward()
    {
        TrelModelLoader loader;
        QSignalSpy finished(&loader, &TrelModelLoader::loadModelFinished);
        loader.loadModels({write("inward.obj", crownObj())}, true);
        QCOMPARE(finished.size(), 1);
        const TrelModelLoader::InstanceItem item
            = finished.first().at(0).value<Info>()._instanceItems.first();
        TrelModelData *mesh = meshOf(item);
        QVERIFY(mesh);
        const QList<QVector3D> &v = *mesh->getVertexArray();
        const QList<unsigned int> &t = *mesh->getIndexArray();
        // Signed volume: each triangle spans a tetrahedron with the origin, and for outward
        // winding the sum is positive. The 10 by 10 by 10 box gives 1000; left inward it would
        // give -1000 and fail here. For a closed mesh the result does not depend on where the
        // origin lies.
        double volume = 0;
        for (qsizetype k = 0; k + 2 < t.size(); k += 3)
            volume
                += QVector3D::dotProduct(v[t[k]], QVector3D::crossProduct(v[t[k + 1]], v[t[k + 2]]))
                   / 6.0;
        QVERIFY2(qAbs(volume - 1000.0) < 1e-2, qPrintable(QString::number(volume)));
    }
};

TREL_TEST_GUILESS_MAIN(tst_LoadFormats)
#include "tst_loadformats.moc"
