/*
 * Checks how dental models are turned: the shortest edge of their fitted box, the cache for that
 * box, and the turns that lay a model flat or set its heading. Slabs of known size are tilted
 * either in their mesh or by their attitude, so the right height, normal or heading is known
 * beforehand. Each test works on a copy of a placed model and reads the result from its attitude
 * and bounding box. Callbacks stand in for the rendered view and the tilt axis, and count how
 * often they are asked.
 */
#include "ArrangeTestMeshes.h"
#include "TrelTestMain.h"
#include "arrange/TrelDentalOrientation.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using ArrangeTest::boxMesh;
using ArrangeTest::meshOf;
using ArrangeTest::place;

namespace {

// The box's corners turned by rotation before the mesh is made: the model's own attitude
// is the identity, the slab is tilted in its mesh.
QSharedPointer<TrelModelData> tiltedBox(const QVector3D &size, const QQuaternion &rotation)
{
    // The corners lie around the origin, so the rotation tilts the slab without shifting its
    // centre.
    QList<QVector3D> corners = TrelTestModels::boxCorners(-size / 2, size / 2);
    for (QVector3D &c : corners)
        c = rotation.rotatedVector(c);
    return meshOf(corners, TrelTestModels::boxTriangles());
}

// Measured in the turned position, so it equals the slab's thickness once the slab lies flat,
// whatever its z.
float heightOf(const TrelArrangeModel &model)
{
    const TrelBoundingBoxf box = model.boundingBox();
    return box.zMax() - box.zMin();
}

// The heading of the model's local +X seen from above, degrees in (-180, 180].
float headingOf(const TrelArrangeModel &model)
{
    // Meaningful as long as local +X does not point straight up or down, where x and y both
    // vanish.
    const QVector3D x = model.attitude.rotatedVector(QVector3D(1, 0, 0));
    return float(std::atan2(double(x.y()), double(x.x())) * 180.0 / M_PI);
}

// Brings a difference of headings into (-180, 180], so that 179.99 and -179.99 count as 0.02 apart
// and not as 359.98. -180 itself becomes 180.
float wrapped(float degrees)
{
    while (degrees > 180.0f)
        degrees -= 360.0f;
    while (degrees <= -180.0f)
        degrees += 360.0f;
    return degrees;
}

} // namespace

// Turning dental models on placement copies: the box, the base, the headings and the flat
// lay of the appliance orientation.
class tst_DentalOrientation : public QObject
{
    Q_OBJECT
private slots:
    void shortestEdgeOfTurnedBox_data();
    void shortestEdgeOfTurnedBox();
    void tooFewVerticesKeepTheAttitude();
    void boxCacheFollowsTheMesh();
    void tiltedSlabLiesOnItsThinAxis();
    void noFaceNearTheThinAxisLiesOnTheAxis();
    void minAreaNetTurn_data();
    void minAreaNetTurn();
    void minWidthTurnsThePlateAcross_data();
    void minWidthTurnsThePlateAcross();
    void orientFlatTiltsOnlyAboveTheThreshold_data();
    void orientFlatTiltsOnlyAboveTheThreshold();
    void equalHeightsKeepTheTurnedSide();
};

void tst_DentalOrientation::shortestEdgeOfTurnedBox_data()
{
    QTest::addColumn<int>("seed");
    // The same tilts are tried with a fixed seed and with -1; the result has to hold for both.
    QTest::newRow("seeded") << 7;
    QTest::newRow("unseeded") << -1;
}

void tst_DentalOrientation::shortestEdgeOfTurnedBox()
{
    QFETCH(int, seed);
    // A fixed seed gives the same eight tilts in each run and for both rows.
    QRandomGenerator random(42);
    for (int i = 0; i < 8; ++i) {
        // The components lie around zero, so the axis can point into any octant; fromAxisAndAngle
        // normalizes it.
        const QVector3D axis(float(random.generateDouble() - 0.5),
                             float(random.generateDouble() - 0.5),
                             float(random.generateDouble() - 0.5));
        const QQuaternion rotation
            = QQuaternion::fromAxisAndAngle(axis, float(random.generateDouble() * 360.0));
        const auto placed = place(tiltedBox(QVector3D(30, 20, 5), rotation), QVector3D(3, 4, 5));
        QVector3D edge;
        QVERIFY(TrelDentalOrientation::shortestBoxEdge(placed.copy(), edge, seed));
        // Of 30, 20 and 5 the thickness is the shortest, however the slab is tilted.
        QVERIFY2(std::abs(edge.length() - 5.0f) < 0.01f,
                 qPrintable(QString::number(edge.length())));
        // Along the slab's own thin axis.
        const QVector3D thin = rotation.rotatedVector(QVector3D(0, 0, 1));
        // The edge may point either way along the axis, hence the absolute value. 0.999 allows
        // about 2.6 degrees.
        QVERIFY(std::abs(QVector3D::dotProduct(edge.normalized(), thin)) > 0.999f);
    }
}

void tst_DentalOrientation::tooFewVerticesKeepTheAttitude()
{
    const QQuaternion attitude = QQuaternion::fromAxisAndAngle(1, 0, 0, 30);
    const auto placed
        = place(meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}), QVector3D(), attitude);
    TrelArrangeModel model = placed.copy();
    // A recognisable value: a failed call has to leave the output as it was.
    QVector3D edge(9, 9, 9);
    QVERIFY(!TrelDentalOrientation::shortestBoxEdge(model, edge));
    QCOMPARE(edge, QVector3D(9, 9, 9));
    TrelDentalOrientation::parseBottom3(model);
    QCOMPARE(model.attitude, attitude);
    // With three vertices the call fails and must not turn the model, so the empty direction
    // callback does no harm here.
    QVERIFY(!TrelDentalOrientation::orientFlat(model, 10.0f, {}));
    QCOMPARE(model.attitude, attitude);
}

void tst_DentalOrientation::boxCacheFollowsTheMesh()
{
    const QQuaternion tilt = QQuaternion::fromEulerAngles(35, 20, 10);
    const auto placed = place(tiltedBox(QVector3D(40, 30, 5), tilt), QVector3D(1, 2, 3));
    // Counts the boxes it had to compute, which is how hits and misses are told apart below.
    TrelDentalOrientation::BoxCache cache;
    QVector3D plain;
    QVector3D cached;
    QVERIFY(TrelDentalOrientation::shortestBoxEdge(placed.copy(), plain, 7));
    QVERIFY(TrelDentalOrientation::shortestBoxEdge(placed.copy(), cached, 7, &cache));
    // The same seed on the same mesh gives the same edge with and without the cache.
    QCOMPARE(cached, plain);

    // Turned, the model asks again: the box in mesh coordinates is the one computed.
    TrelArrangeModel turned = placed.copy();
    turned.attitude = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    QVERIFY(TrelDentalOrientation::shortestBoxEdge(turned, cached, 7, &cache));
    // Still 1: the first call with the cache computed the box, and a change of attitude alone
    // reuses it.
    QCOMPARE(cache.computed(), 1);
    QVERIFY(std::abs(cached.length() - 5.0f) < 0.01f);

    // Another seed, new vertices and another mesh are computed afresh.
    QVERIFY(TrelDentalOrientation::shortestBoxEdge(placed.copy(), cached, 3, &cache));
    // The seed belongs to what identifies a cached box, so 3 instead of 7 is a miss.
    QCOMPARE(cache.computed(), 2);
    QList<QVector3D> thicker
        = TrelTestModels::boxCorners(QVector3D(-20, -15, -4), QVector3D(20, 15, 4));
    // The mesh object stays and its vertex array is replaced. An entry found by the mesh alone
    // would still answer 5 mm where the new slab is 8 mm thick.
    placed.mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(thicker));
    QVERIFY(TrelDentalOrientation::shortestBoxEdge(placed.copy(), cached, 7, &cache));
    QCOMPARE(cache.computed(), 3);
    QVERIFY(std::abs(cached.length() - 8.0f) < 0.01f);
    const auto other = place(tiltedBox(QVector3D(40, 30, 5), tilt), QVector3D(1, 2, 3));
    QVERIFY(TrelDentalOrientation::shortestBoxEdge(other.copy(), cached, 7, &cache));
    // This mesh has the geometry of the very first one but is an object of its own, and still
    // counts as a miss.
    QCOMPARE(cache.computed(), 4);
}

void tst_DentalOrientation::tiltedSlabLiesOnItsThinAxis()
{
    const QQuaternion tilt = QQuaternion::fromEulerAngles(35, 20, 10);
    // Tilted twice, in the mesh and by the attitude, so the turn has to take both into account.
    const auto placed = place(tiltedBox(QVector3D(40, 30, 5), tilt), QVector3D(10, 20, 30),
                              QQuaternion::fromAxisAndAngle(0, 1, 0, 70));
    TrelArrangeModel model = placed.copy();
    TrelDentalOrientation::parseBottom3(model, 3);
    // parseBottom3 changes the attitude and leaves the position; drop then brings the lowest point
    // to z = 0, so the resting height is checked after it.
    QCOMPARE(model.position, QVector3D(10, 20, 30));
    TrelDentalOrientation::drop(model);
    QVERIFY2(std::abs(heightOf(model) - 5.0f) < 0.01f,
             qPrintable(QString::number(heightOf(model))));
    QVERIFY(std::abs(model.boundingBox().zMin()) < 1e-4f);
}

void tst_DentalOrientation::noFaceNearTheThinAxisLiesOnTheAxis()
{
    // A slab 40 x 30 x 5 whose two large faces are missing: only the narrow sides carry
    // normals, all perpendicular to the thin axis, so the box axis itself goes down.
    QList<unsigned int> sides;
    // Three indices to a triangle.
    const QList<unsigned int> &all = TrelTestModels::boxTriangles();
    const QList<QVector3D> corners
        = TrelTestModels::boxCorners(QVector3D(-20, -15, -2.5f), QVector3D(20, 15, 2.5f));
    for (qsizetype i = 0; i + 2 < all.size(); i += 3) {
        // Tested before the tilt: here the large faces have n.z of 1 or -1 and the narrow sides 0,
        // a split that is lost once the corners are turned.
        const QVector3D n = QVector3D::normal(corners[all[i + 1]] - corners[all[i]],
                                              corners[all[i + 2]] - corners[all[i]]);
        if (std::abs(n.z()) < 0.5f)
            sides << all[i] << all[i + 1] << all[i + 2];
    }
    const QQuaternion tilt = QQuaternion::fromEulerAngles(25, 40, 0);
    QList<QVector3D> turned = corners;
    for (QVector3D &c : turned)
        c = tilt.rotatedVector(c);
    const auto placed = place(meshOf(turned, sides));
    TrelArrangeModel model = placed.copy();
    TrelDentalOrientation::parseBottom3(model, 5);
    // No drop is needed, since the height does not depend on the position.
    QVERIFY(std::abs(heightOf(model) - 5.0f) < 0.01f);
}

void tst_DentalOrientation::minAreaNetTurn_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<float>("net");
    // The turn expected on top of the starting heading; a = 1 ends half a turn away from the other
    // two.
    QTest::newRow("a = 0") << 0 << 18.38f;
    QTest::newRow("a = 1") << 1 << 198.38f;
    QTest::newRow("a = 2") << 2 << 18.38f;
}

void tst_DentalOrientation::minAreaNetTurn()
{
    QFETCH(int, a);
    QFETCH(float, net);
    const auto placed
        = place(boxMesh(QVector3D(30, 10, 5)), {}, QQuaternion::fromAxisAndAngle(0, 0, 1, 12));
    TrelArrangeModel model = placed.copy();
    TrelDentalOrientation::boundingBoxMinArea(model, a);
    // For a = 1 the heading is 12 + 198.38 = 210.38, which headingOf reports as -149.62. Less 12
    // and 198.38 that is -360, and wrapped makes it 0.
    QVERIFY2(std::abs(wrapped(headingOf(model) - 12.0f - net)) < 0.02f,
             qPrintable(QString::number(double(headingOf(model)))));
}

void tst_DentalOrientation::minWidthTurnsThePlateAcross_data()
{
    QTest::addColumn<float>("start");
    QTest::addColumn<int>("rightmostRow");
    QTest::addColumn<float>("heading");
    // The view's right-most model pixel in the lower half keeps the heading, in the upper
    // half (or none) turns it half round.
    QTest::newRow("lower half") << 42.0f << 70 << 180.0f;
    QTest::newRow("upper half") << 42.0f << 10 << 0.0f;
    // A row of -1 makes the callback return a null image.
    QTest::newRow("no view") << -27.0f << -1 << 180.0f;
}

void tst_DentalOrientation::minWidthTurnsThePlateAcross()
{
    QFETCH(float, start);
    QFETCH(int, rightmostRow);
    QFETCH(float, heading);
    const auto placed
        = place(boxMesh(QVector3D(60, 20, 3)), {}, QQuaternion::fromAxisAndAngle(0, 0, 1, start));
    TrelArrangeModel model = placed.copy();
    int views = 0;
    // Plays the part of the renderer: an image of 100 x 100 with two model pixels, where just the
    // right-most one may decide.
    TrelDentalOrientation::boundingBoxMinWidth(model, [&](const TrelArrangeModel &) {
        ++views;
        if (rightmostRow < 0)
            return QImage();
        // One byte to a pixel, so scanLine(y)[x] addresses it directly; 0 is background.
        QImage image(100, 100, QImage::Format_Indexed8);
        image.fill(0);
        // Row 70 is in the lower half and row 10 in the upper, as row 0 is the top of an image.
        image.scanLine(rightmostRow)[60] = 255;
        // A second pixel farther left, in column 40 against 60, which must not influence the
        // choice.
        image.scanLine(50)[40] = 255;
        return image;
    });
    QCOMPARE(views, 1);
    // The 60 mm go across X, the 20 mm along Y.
    const TrelBoundingBoxf box = model.boundingBox();
    QVERIFY2(std::abs(box.yMax() - box.yMin() - 20.0f) < 0.05f,
             qPrintable(QString::number(box.yMax() - box.yMin())));
    // Near 180 the heading may come out with either sign, so the difference is wrapped before it
    // is compared.
    QVERIFY2(std::abs(wrapped(headingOf(model) - heading)) < 0.05f,
             qPrintable(QString::number(double(headingOf(model)))));
}

void tst_DentalOrientation::orientFlatTiltsOnlyAboveTheThreshold_data()
{
    QTest::addColumn<float>("angle");
    // How often the direction callback is expected to be asked: not at all below the threshold,
    // once above it.
    QTest::addColumn<int>("directions");
    QTest::newRow("0") << 0.0f << 0;
    // This row and the next one bracket the threshold.
    QTest::newRow("0.0005") << 0.0005f << 0;
    QTest::newRow("0.002") << 0.002f << 1;
    QTest::newRow("15") << 15.0f << 1;
}

void tst_DentalOrientation::orientFlatTiltsOnlyAboveTheThreshold()
{
    QFETCH(float, angle);
    QFETCH(int, directions);
    const auto placed
        = place(tiltedBox(QVector3D(40, 30, 5), QQuaternion::fromEulerAngles(30, 0, 0)),
                QVector3D(7, 8, 9));
    TrelArrangeModel model = placed.copy();
    int asked = 0;
    QVERIFY(TrelDentalOrientation::orientFlat(
        model, angle,
        [&asked](const TrelArrangeModel &) {
            // The count tells a skipped tilt from a tiny one; 0.0005 and 0.002 degrees both vanish
            // in the 0.05 tolerance of the angle check below.
            ++asked;
            return QVector3D(1, 0, 0);
        },
        11));
    QCOMPARE(asked, directions);
    // Laying the model down may change z, to rest it on the plate, but neither x nor y.
    QCOMPARE(model.position.x(), 7.0f);
    QCOMPARE(model.position.y(), 8.0f);
    QVERIFY(std::abs(model.boundingBox().zMin()) < 1e-4f);
    // The thin axis stands up, tilted by the angle about X.
    const QVector3D normal
        = (model.attitude * QQuaternion::fromEulerAngles(30, 0, 0)).rotatedVector({0, 0, 1});
    // Either large face may be down, hence the absolute value; the minimum keeps rounding from
    // handing acos a value above 1. For 15 degrees normal.z is about 0.966.
    const float tilt = float(std::acos(std::min(1.0f, std::abs(normal.z()))) * 180.0 / M_PI);
    QVERIFY2(std::abs(tilt - (directions ? std::abs(angle) : 0.0f)) < 0.05f,
             qPrintable(QString::number(double(tilt))));
}

void tst_DentalOrientation::equalHeightsKeepTheTurnedSide()
{
    // A symmetric slab: the up and down centroids sum to the same height on both sides, so
    // the model stays on the side of the half turn.
    const auto placed = place(boxMesh(QVector3D(40, 30, 5)));
    TrelArrangeModel model = placed.copy();
    // At an angle of 0 no tilt axis is asked for, so the callback can be empty.
    QVERIFY(TrelDentalOrientation::orientFlat(model, 0.0f, {}, 1));
    // The mesh itself is not tilted, so its local Z is the thin axis and shows which side is up.
    const QVector3D up = model.attitude.rotatedVector({0, 0, 1});
    QVERIFY2(up.z() < -0.999f, qPrintable(QString::number(double(up.z()))));
}

TREL_TEST_GUILESS_MAIN(tst_DentalOrientation)
#include "tst_dentalorientation.moc"
