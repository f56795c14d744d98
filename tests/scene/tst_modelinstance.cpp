/*
 * Tests how a model instance places its children, what a copy shares with its source, how visitors
 * reach it and how its projected marker texture is set up. Placement is checked both through the
 * local matrix and through bounding boxes, which nodes cache and which a change must invalidate up
 * to the root. Tests of that cache therefore ask for the boxes first, so that there is something
 * valid to lose. Small visitors defined here record the route a traversal takes.
 */
#include "../scenegraph/SgTestNodes.h"
#include "TrelTestMain.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/Texture2D.h"

namespace {

// Uses an absolute distance. A quarter turn leaves tiny remainders where 0 is expected, and a
// tolerance relative to 0 would reject them.
bool fuzzyEqual(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-4f;
}

QMatrix4x4 localMatrixOf(const TrelModelInstance &instance)
{
    // computeLocalToWorldMatrix multiplies onto the matrix it is given, so starting from the
    // identity yields the instance's own part alone.
    QMatrix4x4 matrix;
    instance.computeLocalToWorldMatrix(matrix);
    return matrix;
}

// Records the transforms that arrive through the TrelTransform overload. Overriding some apply
// overloads hides the others in C++, so the using line brings them back.
class TransformCatcher : public TrelNodeVistor
{
public:
    TransformCatcher()
        : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    {}
    using TrelNodeVistor::apply;
    void apply(TrelTransform &node) override
    {
        caught << &node;
        // Handing on to the base overload continues the walk below the transform, which is how the
        // drawable gets visited as well.
        TrelNodeVistor::apply(node);
    }
    void apply(TrelDrawable &node) override
    {
        // The path includes the node being visited: root, instance and cube make 3.
        drawablePathLength = int(getNodePath().size());
        TrelNodeVistor::apply(node);
    }
    QList<TrelTransform *> caught;
    int drawablePathLength = 0;
};

class CountingModelDataVisitor : public TrelGetModelDataVisitor
{
public:
    using TrelGetModelDataVisitor::apply;
    // Nothing is passed to the base class, so no mesh data is gathered and only arrivals are
    // counted.
    void apply(TrelDrawable &) override { ++drawables; }
    int drawables = 0;
};

} // namespace

class tst_ModelInstance : public QObject
{
    Q_OBJECT
private slots:
    void newInstance();
    void localMatrix_data();
    void localMatrix();
    void mirrorToggleDirtiesBound();
    void worldToLocalIgnoresInput_data();
    void worldToLocalIgnoresInput();
    void unitScaleTakesNoPartInMatrix();
    void copyRule();
    void copyHearsOfSharedMeshChanges();
    void acceptReachesTransformOverload();
    void getModelDataVisitorWalksIntoChildren();
    void projectorMatrix();
    void markerTexture();
};

void tst_ModelInstance::newInstance()
{
    // These starting values matter for copying too: the flags and texture state that a copy does
    // not take over are expected to be back at them.
    TrelModelInstance instance;
    QCOMPARE(instance.getUnitScale(), 1.0f);
    QVERIFY(instance.getValueUnit().isEmpty());
    QCOMPARE(instance.getMirrorFlag(), 0);
    QVERIFY(!instance.getSelectFlag());
    QVERIFY(!instance.getNeedRepairTopoFlag());
    QVERIFY(!instance.getrevmoveIntersectFaceFlag());
    QVERIFY(!instance.getBoolResultFlag());
    QCOMPARE(instance.getClipColorPlane(), QVector4D());
    QVERIFY(instance.getTexMPVMatrix().isIdentity());
    QVERIFY(!instance.getTexture());
    QVERIFY(localMatrixOf(instance).isIdentity());
}

void tst_ModelInstance::localMatrix_data()
{
    QTest::addColumn<int>("mirror");
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<float>("angleZ");
    QTest::addColumn<QVector3D>("scale");
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<QVector3D>("expected");
    const QVector3D one(1, 1, 1);
    QTest::newRow("no mirror") << 0 << QVector3D(10, 0, 0) << 0.0f << one << QVector3D(1, 2, 3)
                               << QVector3D(11, 2, 3);
    // The mirror bits are 1 for x, 2 for y and 4 for z, so 5 means x and z. The position is not
    // mirrored: (1, 2, 3) becomes (-1, 2, -3), and adding 10 to x gives 9.
    QTest::newRow("x and z") << 5 << QVector3D(10, 0, 0) << 0.0f << one << QVector3D(1, 2, 3)
                             << QVector3D(9, 2, -3);
    QTest::newRow("y") << 2 << QVector3D(10, 0, 0) << 0.0f << one << QVector3D(1, 2, 3)
                       << QVector3D(11, -2, 3);
    QTest::newRow("all three") << 7 << QVector3D(0, 0, 0) << 0.0f << one << QVector3D(1, 2, 3)
                               << QVector3D(-1, -2, -3);
    // Scaled per axis, then turned, then mirrored in the parent's frame, then moved.
    QTest::newRow("x after a quarter turn of a scaled point")
        << 1 << QVector3D(0, 0, 5) << 90.0f << QVector3D(2, 3, 1) << QVector3D(1, 1, 0)
        << QVector3D(3, 2, 5);
}

void tst_ModelInstance::localMatrix()
{
    QFETCH(int, mirror);
    QFETCH(QVector3D, position);
    QFETCH(float, angleZ);
    QFETCH(QVector3D, scale);
    QFETCH(QVector3D, point);
    QFETCH(QVector3D, expected);
    TrelModelInstance instance;
    instance.setMirrorFlag(mirror);
    instance.setPosition(position);
    instance.setAttitude(QQuaternion::fromAxisAndAngle(0, 0, 1, angleZ));
    instance.setScale(scale);
    // In the quarter-turn row (1, 1, 0) scales to (2, 3, 0), turns to (-3, 2, 0), mirrors to (3,
    // 2, 0) and moves to (3, 2, 5). Mirroring before the turn would end at (-3, -2, 5) instead.
    QVERIFY(fuzzyEqual(localMatrixOf(instance).map(point), expected));

    // The box of a single point has that point as its minimum, so this shows that bounds go
    // through the same matrix.
    instance.addChild(QSharedPointer<PointsDrawable>::create(QList<QVector3D>{point}));
    QVERIFY(fuzzyEqual(instance.getBoundingBox().minPoint(), expected));

    // A running matrix stays on the left.
    QMatrix4x4 running;
    running.translate(0, 100, 0);
    // In the y row the result must be (11, 98, 3). Multiplying in the other order would add 100
    // before the mirror and give y = -102.
    instance.computeLocalToWorldMatrix(running);
    QVERIFY(fuzzyEqual(running.map(point), expected + QVector3D(0, 100, 0)));
}

void tst_ModelInstance::mirrorToggleDirtiesBound()
{
    auto root = QSharedPointer<TrelGroup>::create();
    auto instance = QSharedPointer<TrelModelInstance>::create();
    root->addChild(instance);
    instance->addChild(makeCube(0, 1));
    instance->setPosition(QVector3D(2, 0, 0));
    const QMatrix4x4 before = localMatrixOf(*instance);
    // Fills the cached boxes of both nodes; without this the checks for an invalid bound would
    // pass even if the setter did nothing.
    instance->getBoundingBox();
    root->getBoundingBox();

    // XOR flips the x bit alone. The cube's range 0 to 1 becomes -1 to 0, and the position then
    // puts it at 1 to 2.
    instance->setMirrorFlag(instance->getMirrorFlag() ^ TrelModelInstance::MIRROR_X);
    QVERIFY(!instance->isBoundValid());
    QVERIFY(!root->isBoundValid());
    QCOMPARE(root->getBoundingBox(), TrelBoundingBoxf(1, 0, 0, 2, 1, 1));
    // Makes sure the instance's own box is valid again, as the root's is after the comparison
    // above, so the second toggle has something to invalidate.
    instance->getBoundingBox();

    instance->setMirrorFlag(instance->getMirrorFlag() ^ TrelModelInstance::MIRROR_X);
    QVERIFY(!instance->isBoundValid());
    QVERIFY(!root->isBoundValid());
    QCOMPARE(localMatrixOf(*instance), before);
    QCOMPARE(root->getBoundingBox(), TrelBoundingBoxf(2, 0, 0, 3, 1, 1));
}

void tst_ModelInstance::worldToLocalIgnoresInput_data()
{
    QTest::addColumn<QVector3D>("scale");
    QTest::addColumn<bool>("singular");
    QTest::newRow("mirrored, uneven") << QVector3D(1, 2, 0.5f) << false;
    // A zero on one axis flattens the model into a plane, and such a matrix has no inverse.
    QTest::newRow("zero scale") << QVector3D(1, 0, 1) << true;
}

void tst_ModelInstance::worldToLocalIgnoresInput()
{
    QFETCH(QVector3D, scale);
    QFETCH(bool, singular);
    TrelModelInstance instance;
    instance.setMirrorFlag(TrelModelInstance::MIRROR_Y | TrelModelInstance::MIRROR_Z);
    instance.setPosition(QVector3D(4, 5, 6));
    instance.setAttitude(QQuaternion::fromAxisAndAngle(1, 0, 0, 40));
    instance.setScale(scale);

    QMatrix4x4 fromIdentity;
    instance.computeWorldToLocalMatrix(fromIdentity);
    // Holds an unrelated turn and move. Equal results show that the call overwrites its argument,
    // unlike computeLocalToWorldMatrix, which multiplies onto it.
    QMatrix4x4 fromOther;
    fromOther.rotate(33, 0, 1, 0);
    fromOther.translate(9, 9, 9);
    instance.computeWorldToLocalMatrix(fromOther);
    QCOMPARE(fromOther, fromIdentity);
    if (singular) {
        // The identity is the answer when no inverse exists, so a caller cannot tell this case
        // from an unplaced instance by the matrix alone.
        QVERIFY(fromIdentity.isIdentity());
    } else {
        // Going out through the local matrix and back must return the same point, which covers
        // mirror, turn, uneven scale and position together.
        const QVector3D p(1, -2, 3);
        QVERIFY(fuzzyEqual(fromIdentity.map(localMatrixOf(instance).map(p)), p));
    }
}

void tst_ModelInstance::unitScaleTakesNoPartInMatrix()
{
    TrelModelInstance instance;
    instance.addChild(makeCube(0, 1));
    instance.setScale(QVector3D(2, 2, 2));
    const QMatrix4x4 before = localMatrixOf(instance);
    // Also fills the cache, so that the later validity check shows that the two unit setters leave
    // the bound alone.
    const TrelBoundingBoxf box = instance.getBoundingBox();
    instance.setValueUnit(QStringLiteral("inch"));
    instance.setUnitScale(25.4f);
    QCOMPARE(localMatrixOf(instance), before);
    QVERIFY(instance.isBoundValid());
    QCOMPARE(instance.getBoundingBox(), box);
}

void tst_ModelInstance::copyRule()
{
    TrelModelInstance source;
    auto mesh = makeCube(0, 1);
    source.addChild(mesh);
    source.setName(QStringLiteral("jaw.stl"));
    source.setPosition(QVector3D(1, 2, 3));
    source.setAttitude(QQuaternion::fromAxisAndAngle(0, 1, 0, 30));
    source.setScale(QVector3D(1, 2, 3));
    source.setValueUnit(QStringLiteral("inch"));
    source.setUnitScale(25.4f);
    // 6 is y and z together (2 + 4).
    source.setMirrorFlag(6);
    source.setNeedRepairTopoFlag(true);
    source.setrevmoveIntersectFaceFlag(true);
    source.setSelectFlag(true);
    source.setBoolResultFlag(true);
    source.setClipColorPlane(QVector4D(0, 0, 1, -1));
    // Needs the mesh added above: on an instance without children the projector matrix stays the
    // identity.
    source.setTexMPVMatrix(QVector3D(), QVector3D());
    source.setTexCircle();
    // Must follow setTexCircle, which switches the show flag off.
    source.setTexShowFlag(true);
    // Guards the check on the copy: if the source matrix were the identity, finding an identity in
    // the copy would say nothing.
    QVERIFY(!source.getTexMPVMatrix().isIdentity());

    const TrelModelInstance copy(source);
    QCOMPARE(copy.getName(), QStringLiteral("jaw.stl"));
    QCOMPARE(copy.getPosition(), source.getPosition());
    QCOMPARE(copy.getAttitude(), source.getAttitude());
    QCOMPARE(copy.getScale(), source.getScale());
    QCOMPARE(copy.getValueUnit(), QStringLiteral("inch"));
    QCOMPARE(copy.getUnitScale(), 25.4f);
    QCOMPARE(copy.getMirrorFlag(), 6);
    QVERIFY(copy.getNeedRepairTopoFlag());
    QVERIFY(copy.getrevmoveIntersectFaceFlag());
    // From here on come the values a copy does not take over: selection, boolean result, clip
    // plane and everything about the texture. Name, placement, unit and repair flags above do
    // carry over.
    QVERIFY(!copy.getSelectFlag());
    QVERIFY(!copy.getBoolResultFlag());
    QVERIFY(!copy.getTexShowFlag());
    QCOMPARE(copy.getClipColorPlane(), QVector4D());
    QVERIFY(copy.getTexMPVMatrix().isIdentity());
    QVERIFY(!copy.getTexture());
    QCOMPARE(localMatrixOf(copy), localMatrixOf(source));
    // The child is the same object, not a clone, so editing the mesh through one instance changes
    // what the other shows.
    QCOMPARE(copy.getChild(0), QSharedPointer<TrelNode>(mesh));
    QCOMPARE(copy.getNumParents(), 0);
}

void tst_ModelInstance::copyHearsOfSharedMeshChanges()
{
    auto root = QSharedPointer<TrelGroup>::create();
    auto source = QSharedPointer<TrelModelInstance>::create();
    auto mesh = makeCube(0, 1);
    source->addChild(mesh);
    root->addChild(source);
    auto copy = QSharedPointer<TrelModelInstance>::create(*source);
    copy->setPosition(QVector3D(10, 0, 0));
    root->addChild(copy);
    // The source covers x from 0 to 1 and the copy from 10 to 11, so the root spans 0 to 11.
    QCOMPARE(root->getBoundingBox(), TrelBoundingBoxf(0, 0, 0, 11, 1, 1));
    // One path runs through the source and one through the copy, so the copy must have registered
    // itself as a parent of the shared mesh.
    QCOMPARE(mesh->getParentalNodePaths().size(), 2);

    // The boxes were cached just above, so the new values appear only if the change travels up
    // through both parents.
    mesh->setPoints({QVector3D(0, 0, 0), QVector3D(2, 2, 2)});
    QCOMPARE(copy->getBoundingBox(), TrelBoundingBoxf(10, 0, 0, 12, 2, 2));
    QCOMPARE(root->getBoundingBox(), TrelBoundingBoxf(0, 0, 0, 12, 2, 2));

    // Dropping this pointer and then the root's children destroys the copy. It must take itself
    // off the mesh's parent list, or the mesh would keep a dangling parent; the source lives on in
    // its local pointer.
    copy.reset();
    root->removeAllChildren();
    QCOMPARE(mesh->getNumParents(), 1);
}

void tst_ModelInstance::acceptReachesTransformOverload()
{
    auto root = QSharedPointer<TrelGroup>::create();
    auto instance = QSharedPointer<TrelModelInstance>::create();
    root->addChild(instance);
    instance->addChild(makeCube(0, 1));
    TransformCatcher catcher;
    root->accept(catcher);
    QCOMPARE(catcher.caught, (QList<TrelTransform *>{instance.data()}));
    QCOMPARE(catcher.drawablePathLength, 3);

    // A mask of 0 shares no bit with any visitor's mask, so the instance and all below it are
    // skipped.
    instance->setNodeMask(0);
    catcher.caught.clear();
    root->accept(catcher);
    QVERIFY(catcher.caught.isEmpty());
}

void tst_ModelInstance::getModelDataVisitorWalksIntoChildren()
{
    TrelModelInstance instance;
    instance.addChild(makeCube(0, 1));
    instance.addChild(makeCube(1, 2));

    CountingModelDataVisitor visitor;
    QCOMPARE(visitor.getTraversalMode(), TrelNodeVistor::TRAVERSE_ALL_CHILDREN);
    QVERIFY(!visitor.modelData());
    instance.accept(visitor);
    QCOMPARE(visitor.drawables, 2);
    // The data was null before as well, since the override keeps the drawables away from the base
    // class.
    visitor.reset();
    QVERIFY(!visitor.modelData());

    // With no traversal the instance's children are not reached. The counter still holds 2 from
    // the first walk, as reset does not touch it; another walk would make it 4.
    visitor.setTraversalMode(TrelNodeVistor::TRAVERSE_NONE);
    instance.accept(visitor);
    QCOMPARE(visitor.drawables, 2);
}

void tst_ModelInstance::projectorMatrix()
{
    TrelModelInstance instance;
    // There are no children yet and so no box to aim at, and the matrix has to stay the identity.
    instance.setTexMPVMatrix(QVector3D(), QVector3D());
    QVERIFY(instance.getTexMPVMatrix().isIdentity());

    instance.addChild(makeCube(-1, 1));
    instance.setTexMPVMatrix(QVector3D(), QVector3D());
    // The box centre is the eye: it lands in the middle of the texture, on the near side.
    const QVector3D centre = instance.getTexMPVMatrix().map(QVector3D(0, 0, 0));
    QVERIFY(fuzzyEqual(centre, QVector3D(0.5f, 0.5f, 0.0f)));
    // Only the sum of x and y is checked, so offsets from the middle that cancel out, such as 0.8
    // and 0.2, are accepted.
    const QVector3D corner = instance.getTexMPVMatrix().map(QVector3D(100, 100, 0));
    QCOMPARE(qRound(corner.x() + corner.y()), 1);
}

void tst_ModelInstance::markerTexture()
{
    TrelModelInstance instance;
    // Switched on first so that the check below shows setTexCircle turning it off; a caller who
    // wants the marker visible must set the flag afterwards.
    instance.setTexShowFlag(true);
    instance.setTexCircle();
    QVERIFY(!instance.getTexShowFlag());
    const QSharedPointer<Texture2D> texture = instance.getTexture();
    QVERIFY(texture);
    QCOMPARE(texture->getMinificationFilter(), QOpenGLTexture::LinearMipMapLinear);
    QCOMPARE(texture->getMagnificationFilter(), QOpenGLTexture::Linear);
    // Projected coordinates can fall outside 0 to 1. Clamping repeats the edge texels there, where
    // a repeating wrap would tile the marker across the model.
    QCOMPARE(texture->getWrapMode(QOpenGLTexture::DirectionS), QOpenGLTexture::ClampToEdge);
    QCOMPARE(texture->getWrapMode(QOpenGLTexture::DirectionT), QOpenGLTexture::ClampToEdge);
    QCOMPARE(texture->getMaximumAnisotropy(), 16.0f);
    instance.setTexCircle();
    // The local pointer keeps the first texture alive, so the second cannot be created at the same
    // address and the comparison is reliable.
    QVERIFY(instance.getTexture() != texture);
}

TREL_TEST_GUI_MAIN(tst_ModelInstance)
#include "tst_modelinstance.moc"
