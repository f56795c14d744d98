/*
 * Builds support pieces through the director and checks which of them share a mesh and what shape
 * the meshes have. Bodies, feet, touch points and joints come from meshes kept between builders,
 * so equal pieces return the same object, and changing one would change them all. A head depends
 * on its own centres and radii and is written into a mesh the caller supplies. The ball generators
 * are also called directly, without the director.
 */
#include "SupportTestMeshes.h"
#include "TrelTestMain.h"

#include "support/TrelSupportBuilders.h"
#include "support/TrelSupportData.h"

#include <QtMath>

using namespace SupportTest;

namespace {

// The shape is an int so that tests can pass values outside the named shapes, such as 7.
QSharedPointer<TrelSupportData> make(TrelSupportBuilder &builder, int shape)
{
    TrelDirector director(&builder);
    return director.StartMakeSupport(TrelSupportParam::SupportShape(shape));
}

QSharedPointer<TrelSupportData> body(int shape)
{
    TrelSupportBodyBuilder builder;
    return make(builder, shape);
}

QSharedPointer<TrelSupportData> foot(int shape)
{
    TrelSupportFootBuilder builder;
    return make(builder, shape);
}

// Compares contents, not addresses, to tell equal copies from one shared mesh. Names are left out.
bool sameGeometry(const TrelSupportData &a, const TrelSupportData &b)
{
    return *a.getVertexArray() == *b.getVertexArray() && *a.getIndexArray() == *b.getIndexArray();
}

// The empty mesh has to be set before the build, since the head builder returns null without one.
QSharedPointer<TrelSupportData> head(const QVector3D &up, const QVector3D &down, float upRadius,
                                     float downRadius)
{
    TrelSupportHeadBuilder builder;
    builder.setUpCenter(up);
    builder.setDownCenter(down);
    builder.setUpRadius(upRadius);
    builder.setDownRadius(downRadius);
    builder.setSupportData(QSharedPointer<TrelSupportData>::create());
    return make(builder, 1);
}

} // namespace

class tst_PieceBuilders : public QObject
{
    Q_OBJECT
private slots:
    void piecesOfOneShapeShareOneMesh();
    void footShapesHaveTheirOwnMeshes();
    void headMesh();
    void headWithEqualCentresIsFlat();
    void headBuilderWithoutMeshGivesNothing();
    void generatedBalls_data();
    void generatedBalls();
};

void tst_PieceBuilders::piecesOfOneShapeShareOneMesh()
{
    // Both results live until the comparison ends, so equal addresses mean one shared mesh and not
    // reused memory. Each call has its own builder, so the sharing outlives the builder.
    QCOMPARE(body(2).data(), body(2).data());
    QVERIFY(body(1).data() != body(2).data());
    // Any shape other than the octagon takes the plus prism.
    QCOMPARE(body(0).data(), body(1).data());
    QCOMPARE(body(7).data(), body(1).data());
    QCOMPARE(body(1)->triangleCount(), 44);

    TrelSupportTouchPointBuilder touch;
    TrelSupportJointBuilder joint;
    // Touch points and joints ignore the shape, unlike bodies.
    QCOMPARE(make(touch, 0).data(), make(touch, 2).data());
    QCOMPARE(make(touch, 1).data(), make(touch, 2).data());
    QCOMPARE(make(joint, 0).data(), make(joint, 1).data());
    QVERIFY(make(joint, 1).data() != make(touch, 1).data());
    QCOMPARE(make(joint, 1)->triangleCount(), 112);
}

void tst_PieceBuilders::footShapesHaveTheirOwnMeshes()
{
    // In a base plate a foot is the straight body prism, cached apart from the bodies'.
    const QSharedPointer<TrelSupportData> inBase = foot(0);
    // Equal geometry in separate objects: the foot in a base can be changed without touching the
    // bodies.
    QVERIFY(inBase.data() != body(2).data());
    QVERIFY(sameGeometry(*inBase, *body(2)));
    QCOMPARE(foot(0).data(), inBase.data());

    const QSharedPointer<TrelSupportData> other = foot(3);
    QVERIFY(other.data() != foot(2).data());
    QVERIFY(sameGeometry(*other, *foot(2)));
    QCOMPARE(foot(2)->triangleCount(), 28);
    QCOMPARE(foot(1)->triangleCount(), 44);

    // The name is a further reason for separate meshes: the plus-shaped foot carries one, while
    // the plus-shaped body, also of 44 triangles, has none.
    QCOMPARE(foot(1)->getName(), QString("Foot"));
    for (int shape : {0, 2, 3})
        QVERIFY(foot(shape)->getName().isEmpty());
    QVERIFY(body(1)->getName().isEmpty());
}

void tst_PieceBuilders::headMesh()
{
    const QSharedPointer<TrelSupportData> mesh
        = head(QVector3D(0, 0, 1.8f), QVector3D(0, 0, 0), 0.5f, 0.2f);
    QVERIFY(mesh);
    // Two rings of 8 and two cap centres give 18 vertices; 8 triangles for each cap and 16 for the
    // sides give 32.
    QCOMPARE(int(mesh->getVertexArray()->size()), 18);
    QCOMPARE(mesh->triangleCount(), 32);
    QVERIFY(isClosed(*mesh));
    // A positive volume means that the triangles are wound to face outward; a closed mesh turned
    // inside out would give a negative one.
    QVERIFY(signedVolume6(*mesh) > 0.0);
    for (const QVector3D &v : std::as_const(*mesh->getVertexArray()))
        QVERIFY2(qAbs(qAbs(v.z()) - 0.9f) < 1e-5f, qPrintable(QString::number(v.z())));

    // The first triangle is the top cap's: centre, then the up ring from azimuth 22.5 degrees.
    const QList<QVector3D> &v = *mesh->getVertexArray();
    const QList<unsigned int> &idx = *mesh->getIndexArray();
    // The mesh is centred between the two centres, so a head 1.8 long runs from -0.9 to 0.9,
    // wherever the head stands.
    QCOMPARE(v[idx[0]], QVector3D(0, 0, 0.9f));
    const QVector3D first = v[idx[1]];
    QVERIFY(qAbs(first.z() - 0.9f) < 1e-6f);
    QVERIFY(qAbs(QVector2D(first.x(), first.y()).length() - 0.5f) < 1e-6f);
    QVERIFY(qAbs(qRadiansToDegrees(std::atan2(first.y(), first.x())) - 22.5) < 1e-4);
    for (const QVector3D &p : v) {
        const float ring = QVector2D(p.x(), p.y()).length();
        // The cap centres lie on the axis and have no ring radius to compare.
        if (ring > 1e-6f)
            QVERIFY(qAbs(ring - (p.z() > 0 ? 0.5f : 0.2f)) < 1e-6f);
    }
}

// Equal centres leave the axis without a direction, which must not end in NaN coordinates: z has
// to be exactly 0. Without the 16 side triangles at most 32 - 16 = 16 remain.
void tst_PieceBuilders::headWithEqualCentresIsFlat()
{
    const QSharedPointer<TrelSupportData> mesh
        = head(QVector3D(1, 2, 3), QVector3D(1, 2, 3), 0.5f, 0.5f);
    QVERIFY(mesh);
    // The two caps lie on each other and the sides vanish; what remains is flat.
    for (const QVector3D &p : std::as_const(*mesh->getVertexArray()))
        QCOMPARE(p.z(), 0.0f);
    QVERIFY(mesh->triangleCount() <= 16);
}

void tst_PieceBuilders::headBuilderWithoutMeshGivesNothing()
{
    TrelSupportHeadBuilder builder;
    builder.setUpCenter(QVector3D(0, 0, 1));
    builder.setUpRadius(1.0f);
    builder.setDownRadius(1.0f);
    QVERIFY(make(builder, 1).isNull());
    // A director without a builder also returns null.
    TrelDirector noBuilder;
    QVERIFY(noBuilder.StartMakeSupport(TrelSupportParam::SHAPE_PLUS).isNull());
}

void tst_PieceBuilders::generatedBalls_data()
{
    QTest::addColumn<bool>("joint");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<float>("radius");
    // The counts fit a closed ball, where triangles = 2 * vertices - 4: 2 * 58 - 4 = 112 and 2 *
    // 92 - 4 = 180. The joint made by the director has 112 triangles instead, so it is not this
    // generated ball.
    QTest::newRow("touch point") << false << 58 << 112 << 1.0f;
    QTest::newRow("joint") << true << 92 << 180 << 1.05f;
}

void tst_PieceBuilders::generatedBalls()
{
    QFETCH(bool, joint);
    QFETCH(int, vertices);
    QFETCH(int, triangles);
    QFETCH(float, radius);

    // Starts out null; formBall creates the mesh and hands it back through this pointer.
    QSharedPointer<TrelSupportData> mesh;
    if (joint)
        TrelSupportJointBuilder().formBall(mesh);
    else
        TrelSupportTouchPointBuilder().formBall(mesh);
    QVERIFY(mesh);
    QCOMPARE(int(mesh->getVertexArray()->size()), vertices);
    QCOMPARE(mesh->triangleCount(), triangles);
    QVERIFY(isClosed(*mesh));
    QVERIFY(signedVolume6(*mesh) > 0.0);
    for (const QVector3D &p : std::as_const(*mesh->getVertexArray()))
        QVERIFY(qAbs(p.length() - radius) < 1e-5f);
}

TREL_TEST_GUILESS_MAIN(tst_PieceBuilders)
#include "tst_piecebuilders.moc"
