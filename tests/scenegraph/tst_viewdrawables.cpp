/*
 * Checks the geometry the view's drawables hold, without drawing anything: vertex lists, texture
 * coordinates, visibility, bounds and shared buffers. The helper stl() builds STL bytes in memory
 * whose announced triangle count is independent of the records that follow. Those bytes go
 * straight into readBinaryStl, or through a temporary file into the dome's constructor, which must
 * end up with the arrow's vertices when the file is unusable. The tests share no state beyond one
 * constant triangle.
 */
#include "TrelTestMain.h"

#include "scenegraph/TrelHemispheroidIndicator.h"
#include "scenegraph/TrelNormalIndicator.h"
#include "scenegraph/TrelScreenPlane.h"
#include "scenegraph/TrelSliceLayer.h"
#include "scenegraph/TrelStateSet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// A binary STL of count announced triangles followed by records of the given corners.
QByteArray stl(quint32 count, const QList<QVector3D> &corners, int trailing = 0)
{
    // A record is 50 bytes: 12 for the normal, left zero, three corners of 12 bytes, then two
    // attribute bytes. The last float starts at 12 + 2 * 12 + 2 * 4 = 44 and ends at 48, so the
    // attribute bytes stay zero. The count is written as given and not checked against corners,
    // which lets a test announce more or fewer triangles than it supplies.
    QByteArray data(80, ' ');
    char bytes[4];
    qToLittleEndian<quint32>(count, bytes);
    data.append(bytes, 4);
    // Corners left over after the last full triple are dropped, and an empty list gives no record.
    for (qsizetype t = 0; t + 2 < corners.size(); t += 3) {
        QByteArray record(50, '\0');
        for (int c = 0; c < 3; ++c) {
            const QVector3D &p = corners.at(t + c);
            for (int k = 0; k < 3; ++k) {
                const float value = p[k];
                quint32 bits;
                std::memcpy(&bits, &value, 4);
                qToLittleEndian<quint32>(bits, record.data() + 12 + c * 12 + k * 4);
            }
        }
        data.append(record);
    }
    data.append(QByteArray(trailing, '\x7f'));
    return data;
}

const QList<QVector3D> oneTriangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

} // namespace

// The fixed drawables of the view: their geometry and how the dome's resource is read.
class tst_ViewDrawables : public QObject
{
    Q_OBJECT
private slots:
    void hemisphereResource();
    // Qt Test finds this by its _data suffix and then runs stlReading once for each row it adds.
    void stlReading_data();
    void stlReading();
    void brokenResourceFallsBackToArrow();
    void arrowGeometry();
    void indicatorsStartHidden();
    void screenPlane();
    void sliceLayerLists();
};

void tst_ViewDrawables::hemisphereResource()
{
    QFile file(QString::fromLatin1(TrelHemispheroidIndicator::defaultResource));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // 122 triangles make 6184 bytes here and 3 * 122 = 366 vertices below.
    QCOMPARE(file.size(), qint64(84 + 50 * 122));

    TrelHemispheroidIndicator dome;
    const QList<QVector3D> &v = dome.getVertices();
    QCOMPARE(v.size(), 366);
    for (const QVector3D &p : v) {
        QVERIFY2(p.z() >= -1e-6f, "below the base");
        QVERIFY2(p.length() <= 0.25f + 1e-5f, "outside the sphere");
    }
}

void tst_ViewDrawables::stlReading_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("vertices");

    QTest::newRow("one triangle") << stl(1, oneTriangle) << true << 3;
    QTest::newRow("only the announced triangles") << stl(1, oneTriangle + oneTriangle) << true << 3;
    QTest::newRow("trailing bytes") << stl(1, oneTriangle, 30) << true << 3;
    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("header only") << QByteArray(80, ' ') << false << 0;
    QTest::newRow("count cut off") << stl(1, {}).left(82) << false << 0;
    // One triangle takes 84 + 50 = 134 bytes; a single byte less must refuse the data.
    QTest::newRow("record cut off") << stl(1, oneTriangle).chopped(1) << false << 0;
    QTest::newRow("count larger than the data") << stl(2, oneTriangle) << false << 0;
    // 50 * 0xFFFFFFFF + 84 is 34 modulo 2^32, less than the 134 bytes present, so a size check in
    // 32-bit arithmetic would accept this count.
    QTest::newRow("count near 2^32") << stl(0xFFFFFFFFu, oneTriangle) << false << 0;
    // These 84 bytes are complete, but zero triangles still count as a failure.
    QTest::newRow("no triangle") << stl(0, {}) << false << 0;
}

void tst_ViewDrawables::stlReading()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, ok);
    QFETCH(int, vertices);
    QList<QVector3D> read;
    QCOMPARE(TrelHemispheroidIndicator::readBinaryStl(data, read), ok);
    // Refused input must leave the list empty, without triangles read before the end of the data
    // was met.
    QCOMPARE(read.size(), vertices);
    if (ok)
        QCOMPARE(read.mid(0, 3), oneTriangle);
}

void tst_ViewDrawables::brokenResourceFallsBackToArrow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dome.stl"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file announces 122 triangles but holds one record, 134 bytes instead of 6184; the
    // constructor must not keep that single triangle.
    file.write(stl(122, oneTriangle));
    // Closing flushes the buffered bytes, so the constructor meets the whole file.
    file.close();

    const QList<QVector3D> arrow = TrelNormalIndicator::arrowVertices();
    QCOMPARE(TrelHemispheroidIndicator(path).getVertices(), arrow);
    QCOMPARE(TrelHemispheroidIndicator(dir.filePath(QStringLiteral("missing.stl"))).getVertices(),
             arrow);
}

void tst_ViewDrawables::arrowGeometry()
{
    const QList<QVector3D> v = TrelNormalIndicator::arrowVertices();
    QCOMPARE(v.size(), 48);
    QCOMPARE(v.first(), QVector3D(0.1f, 0.1f, 0));
    QCOMPARE(v.last(), QVector3D(-0.2f, 0.2f, 0.7f));
    int tips = 0;
    for (const QVector3D &p : v) {
        QVERIFY(p.z() >= 0 && p.z() <= 1);
        QVERIFY(std::abs(p.x()) <= 0.2f && std::abs(p.y()) <= 0.2f);
        // The comparison has no tolerance: four of the 48 vertices must sit exactly on the tip.
        tips += p == QVector3D(0, 0, 1) ? 1 : 0;
    }
    QCOMPARE(tips, 4);
    QCOMPARE(TrelNormalIndicator().getVertices(), v);
}

void tst_ViewDrawables::indicatorsStartHidden()
{
    TrelNormalIndicator arrow;
    TrelHemispheroidIndicator dome;
    QVERIFY(!arrow.isVisible());
    QVERIFY(!dome.isVisible());
    // Neither widens the scene's bounds.
    QVERIFY(!arrow.getBoundingBox().valid());
    QVERIFY(!dome.getBoundingBox().valid());
}

void tst_ViewDrawables::screenPlane()
{
    TrelScreenPlane plane;
    QCOMPARE(plane.getVertexArray(),
             (QList<QVector3D>{{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}}));
    // Each texture coordinate is its corner mapped from -1..1 to 0..1 by (x + 1) / 2 and (y + 1) /
    // 2, so corner (-1, 1) takes (0, 1). Both lists must keep the same order.
    QCOMPARE(plane.getTexCoordArray(), (QList<QVector2D>{{1, 1}, {0, 1}, {0, 0}, {1, 0}}));
}

void tst_ViewDrawables::sliceLayerLists()
{
    TrelSliceLayer layer;
    QVERIFY(layer.getVisiable());
    QCOMPARE(layer.getLayerMode(), TrelSliceLayer::IMAGE);
    QVERIFY(!layer.getVertexArray());

    auto vertices = QSharedPointer<QList<QVector3D>>::create(oneTriangle);
    auto indices = QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 2});
    layer.setLayerVertexArray(vertices);
    layer.setLayerlIndexArray(indices);
    // Shared, not copied.
    QCOMPARE(layer.getVertexArray().data(), vertices.data());
    QCOMPARE(layer.getIndexArray().data(), indices.data());
    QVERIFY(layer.getVerticesChanged());

    // Setting an image has to create the state set and put a texture on unit 0.
    layer.setImage(QImage(4, 4, QImage::Format_RGBA8888));
    QVERIFY(layer.getStateSet());
    QVERIFY(layer.getStateSet()->getTextureAttribute(0, TrelStateAttribute::TEXTURE));
}

TREL_TEST_GUILESS_MAIN(tst_ViewDrawables)
#include "tst_viewdrawables.moc"
