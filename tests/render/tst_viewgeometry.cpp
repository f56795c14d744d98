/*
 * Checks the geometry of the view drawables (pick colours, boxes, billboard, plane projection,
 * tray labels) and the way the scene root, clip node and effects steer a render traversal. The
 * traversal tests hang a Probe below the node under test, send a visitor through accept, and then
 * read the state-set stacks the Probe saw. FakeTechnique and FakeEffect let a test choose
 * validity, pass count and definition failure. Test slots build their own nodes and visitors, so
 * they share no state and do not depend on running order.
 */
#include "TrelTestMain.h"

#include "render/TrelBillBoard.h"
#include "render/TrelBox.h"
#include "render/TrelClipNode.h"
#include "render/TrelEffect.h"
#include "render/TrelGBufferVistors.h"
#include "render/TrelPickColor.h"
#include "render/TrelPlaneProjector.h"
#include "render/TrelRenderSceneVistor.h"
#include "render/TrelSceneNode.h"
#include "render/TrelViewTrayIndicator.h"
#include "scene/TrelColorSetting.h"
#include "scenegraph/TrelDrawable.h"
#include "scenegraph/TrelNodeVistor.h"
#include "scenegraph/TrelStateAttributes.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QQuaternion>

#include <cmath>

namespace {

// Records, at each visit, the render pass's state-set stack (or that another visitor came).
class Probe : public TrelNode
{
public:
    // Overriding accept makes the probe a leaf that reports how often, and under which state, its
    // parent visited it. A render pass adds one entry to both lists, so stacks[i] and copies[i]
    // describe the same visit; another visitor raises the counter alone.
    void accept(TrelNodeVistor &visitor) override
    {
        if (TrelRenderSceneVistor *render = visitor.asRenderSceneVistor()) {
            stacks.append(render->getStateSetStack());
            // The root's state sets live for one traversal only: keep copies.
            QList<QSharedPointer<TrelStateSet>> copy;
            for (const TrelStateSet *set : render->getStateSetStack())
                copy.append(QSharedPointer<TrelStateSet>::create(*set));
            copies.append(copy);
        } else {
            ++otherVisits;
        }
    }
    // These pointers may dangle once accept has returned, so use them to count or compare
    // addresses and read contents through copies instead. Outermost state set first: index 0 is
    // what the node under test pushed when nothing was on the stack before.
    QList<QList<const TrelStateSet *>> stacks;
    QList<QList<QSharedPointer<TrelStateSet>>> copies;
    int otherVisits = 0;
};

// Gives the nodes a visitor that is not a render pass, with the traversal mode set so that groups
// hand it on to their children.
class PlainVisitor : public TrelNodeVistor
{
public:
    PlainVisitor()
        : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    {}
};

// Reports a fixed validity and adds the requested number of empty state sets as passes. Being
// empty, they are told apart by address alone.
class FakeTechnique : public TrelTechnique
{
public:
    explicit FakeTechnique(bool valid, int passes = 1)
        : m_valid(valid)
        , m_passCount(passes)
    {}
    bool validate() const override { return m_valid; }
    void define_passes() override
    {
        ++defineCount;
        for (int i = 0; i < m_passCount; ++i)
            addPass(QSharedPointer<TrelStateSet>::create());
    }
    // Lets a test prove that passes are defined once; a second call would also append the same
    // number of passes again.
    int defineCount = 0;

private:
    bool m_valid;
    int m_passCount;
};

// Offers the techniques in make, in list order, so the index of a technique in make is the index
// the effect reports as selected. The pointers are shared, so a test keeps its own handle on a
// technique after handing it over.
class FakeEffect : public TrelEffect
{
public:
    bool defineTechniques() override
    {
        // Counted before the failure exit, so failed attempts are included.
        ++defineCount;
        if (!succeed)
            return false;
        for (const auto &t : make)
            addTechnique(t);
        return true;
    }
    bool succeed = true;
    int defineCount = 0;
    QList<QSharedPointer<FakeTechnique>> make;
};

// Reads a vec4 uniform by name. An absent uniform gives (-9, -9, -9, -9) rather than a zero
// vector, because zero is a legitimate clip plane here and a missing one must not pass for it.
QVector4D uniformVec4(const TrelStateSet *set, const char *name)
{
    const QSharedPointer<Uniform> u = set->getUniform(QString::fromLatin1(name));
    return u ? u->getValue().value<QVector4D>() : QVector4D(-9, -9, -9, -9);
}

// Compares by distance with an absolute tolerance, so e has to suit the size of the coordinates: a
// caller working with values in the hundreds passes 1e-3 instead of the default.
bool fuzzy(const QVector3D &a, const QVector3D &b, float e = 1e-4f)
{
    return (a - b).length() < e;
}

} // namespace

// The view drawables' maths and the scene root, clip node and effect traversals, driven by
// a render pass without a context (state is pushed and popped, nothing is drawn).
class tst_ViewGeometry : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the _data slot of the same name plus suffix and runs it once per
    // row, so renaming one means renaming the other.
    void pickColours_data();
    void pickColours();
    void boxLineList();
    void boxResetAndOrder();
    void unitCube();
    void billboardFacing_data();
    void billboardFacing();
    void billboardRadiusAndDrag();
    void planeProjector();
    void trayLabels();
    void supportAlpha_data();
    void supportAlpha();
    void whiteLinePlanes();
    void whiteLineClipRange_data();
    void whiteLineClipRange();
    void rootAllOffSendsZeroPlanes();
    void rootRenderState();
    void rootSupportEditColouring();
    void rootOtherVisitors();
    void clipNode_data();
    void clipNode();
    void effectTraversal();
    void effectDefineFailure();
    void outlineTechnique();
    void decalConsumesFourMatrices();
    void gBufferResetKeepsModelMatrices();
};

// An id is spread over the channels in base 256, red lowest: the "mixed" row is 3 + 1792 + 720896
// = 722691 and becomes (3, 7, 11). Three channels hold 24 bits, which makes 0xFFFFFF the largest
// id.
void tst_ViewGeometry::pickColours_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("first") << 0u << QColor(0, 0, 0, 255);
    QTest::newRow("second") << 1u << QColor(1, 0, 0, 255);
    QTest::newRow("256") << 256u << QColor(0, 1, 0, 255);
    QTest::newRow("65536") << 65536u << QColor(0, 0, 1, 255);
    QTest::newRow("largest") << 0xFFFFFFu << QColor(255, 255, 255, 255);
    QTest::newRow("mixed") << (3u + 256u * 7u + 65536u * 11u) << QColor(3, 7, 11, 255);
}

void tst_ViewGeometry::pickColours()
{
    QFETCH(quint32, id);
    QFETCH(QColor, colour);
    QCOMPARE(TrelPickColor::idToColor(id), colour);
    QCOMPARE(TrelPickColor::colorToId(colour), id);
    // Alpha plays no part in reading back.
    QColor translucent = colour;
    translucent.setAlpha(7);
    QCOMPARE(TrelPickColor::colorToId(translucent), id);
    // The vector form holds the channels as fractions of 1, so red is scaled by 255 and rounded
    // before comparing, as 7 / 255 is not exact in a float.
    const QVector4D v = TrelPickColor::idToVector(id);
    QCOMPARE(v.w(), 1.0f);
    // 26 in all three channels reads back as 26 * (1 + 256 + 65536) = 1710618.
    QCOMPARE(qRound(v.x() * 255), colour.red());
    // The backgrounds the view clears to are far beyond any id a scene issues.
    QVERIFY(TrelPickColor::colorToId(QColor(26, 26, 26)) > 1000000u);
}

void tst_ViewGeometry::boxLineList()
{
    const QList<QVector3D> v = TrelBox::lineList(QVector3D(0, 0, 0), QVector3D(1, 2, 3));
    // Six faces of four edges, with two end points per edge, make 48 points for drawing as
    // separate lines.
    QCOMPARE(v.size(), 48);
    // The first face lies at y = 0 and is walked corner to corner, each end point repeated as the
    // next start, until it returns to (0, 0, 0).
    const QList<QVector3D> first{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 3},
                                 {1, 0, 3}, {0, 0, 3}, {0, 0, 3}, {0, 0, 0}};
    QCOMPARE(v.mid(0, 8), first);
    // Each face closes, and every one of the 12 edges is drawn exactly twice.
    QMap<QPair<QString, QString>, int> edges;
    // Turns a corner into text because QVector3D has no ordering that QMap could use for its keys.
    const auto key = [](const QVector3D &p) {
        return QStringLiteral("%1,%2,%3").arg(p.x()).arg(p.y()).arg(p.z());
    };
    for (int i = 0; i < 48; i += 2) {
        QString a = key(v[i]), b = key(v[i + 1]);
        // Neighbouring faces may walk a common edge in opposite directions; sorting the two ends
        // gives both walks the same key.
        if (b < a)
            std::swap(a, b);
        ++edges[qMakePair(a, b)];
    }
    QCOMPARE(edges.size(), 12);
    for (int count : std::as_const(edges))
        QCOMPARE(count, 2);
}

void tst_ViewGeometry::boxResetAndOrder()
{
    TrelBox box;
    QVERIFY(!box.isVisible());
    QVERIFY(box.getVertexArray().isEmpty());
    // The corners, build and reset are driven through the base reference, so this also checks that
    // they work on the box when called by its delegate interface.
    TrelWireBoxDelegate &delegate = box;
    // Corners in either order; build uses what they hold then.
    delegate.setMaxPoint(QVector3D(1, 2, 3));
    delegate.setMinPoint(QVector3D(0, 0, 0));
    delegate.build();
    QCOMPARE(box.getVertexArray(), TrelBox::lineList(QVector3D(0, 0, 0), QVector3D(1, 2, 3)));
    QVERIFY(box.getVerticesChanged());
    // Reset empties the vertices and turns the corners inside out, minimum at the largest float
    // and maximum at its negative. That marks the box as invalid, and any real point would replace
    // both corners in a min/max update.
    delegate.reset();
    QVERIFY(box.getVertexArray().isEmpty());
    QCOMPARE(box.getMinPoint().x(), std::numeric_limits<float>::max());
    QCOMPARE(box.getMaxPoint().x(), -std::numeric_limits<float>::max());
    QVERIFY(!box.getBoundingBox().valid());
}

void tst_ViewGeometry::unitCube()
{
    TrelUnitCube cube;
    const QList<QVector3D> &v = cube.getVertexArray();
    // Four separate corners for each of six quads; corners are not shared between faces.
    QCOMPARE(v.size(), 24);
    for (int quad = 0; quad < 6; ++quad) {
        // The four corners of a quad share one coordinate at +-0.5 (the face).
        int shared = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const float c = v[quad * 4][axis];
            bool same = true;
            for (int k = 1; k < 4; ++k)
                same = same && v[quad * 4 + k][axis] == c;
            // Counts the axes on which all four corners agree. A proper face gives exactly one;
            // two would mean the quad has collapsed into a line, and none that it is not aligned
            // with an axis.
            shared += same ? 1 : 0;
        }
        QCOMPARE(shared, 1);
    }
}

void tst_ViewGeometry::billboardFacing_data()
{
    QTest::addColumn<QQuaternion>("rotation");
    QTest::addColumn<float>("factor");
    QTest::newRow("identity") << QQuaternion() << 1.0f;
    QTest::newRow("default view") << (QQuaternion::fromAxisAndAngle(1, 0, 0, 295)
                                      * QQuaternion::fromAxisAndAngle(0, 0, 1, 205))
                                  << 2.5f;
    QTest::newRow("from below") << QQuaternion::fromAxisAndAngle(1, 0, 0, 180) << 0.5f;
    QTest::newRow("oblique") << QQuaternion::fromAxisAndAngle(QVector3D(1, 2, 3).normalized(), 77)
                             << 1.0f;
}

// Checks that computeMatrix cancels the view's rotation for the board while its pivot still moves
// with the scene. The factor scales x and y in the screen plane, including the local offset, but
// not z. With the identity row the pivot lands at (4, -2, -495), and the corner (-5, 5, 0) at (4 -
// 31, -2 + 31, -495) = (-27, 29, -495).
void tst_ViewGeometry::billboardFacing()
{
    QFETCH(QQuaternion, rotation);
    QFETCH(float, factor);
    TrelBillBoard board;
    const QVector3D pivot(3, -4, 5);
    const QVector3D local(-26, 26, 0);
    board.setPivotPoint(pivot);
    board.setLocalPosition(local);
    board.setFrustumFactor(factor);

    QMatrix4x4 view;
    view.translate(1, 2, -500);
    // Applied after translate, the rotation acts first on a point, so the scene turns about its
    // own origin before it is moved away.
    view.rotate(rotation);
    QMatrix4x4 mv = view;
    // mv is changed in place, so view is kept apart to work out the expected positions.
    board.computeMatrix(mv, QVector3D());

    const QVector3D eyePivot = view.map(pivot);
    for (const QVector3D &v : board.getVertices()) {
        const QVector3D expected = eyePivot
                                   + QVector3D(factor * (v.x() + local.x()),
                                               factor * (v.y() + local.y()), v.z() + local.z());
        QVERIFY2(fuzzy(mv.map(v), expected, 1e-3f), "corner not in the screen plane");
    }
    // The billboard matrix is anchored at the pivot itself; the local position does not show up in
    // its translation.
    QCOMPARE(board.getBillboardMatrix().column(3).toVector3D(), pivot);
}

void tst_ViewGeometry::billboardRadiusAndDrag()
{
    TrelBillBoard board;
    QCOMPARE(board.getVertices().first(), QVector3D(-5, 5, 0));
    // The radius is half the side of the quad. Corners come as the left pair and then the right
    // pair, top before bottom, and a change must raise the flag checked below.
    board.setRadius(6.0f);
    QCOMPARE(board.getVertices(),
             (QList<QVector3D>{{-6, 6, 0}, {-6, -6, 0}, {6, 6, 0}, {6, -6, 0}}));
    QVERIFY(board.getVerticesChanged());
    // The quad state: blending on, depth test off, a texture on unit 0.
    const auto set = board.getQuadStateSet();
    QCOMPARE(set->getMode(GL_BLEND), unsigned(TrelStateAttribute::ON));
    QCOMPARE(set->getMode(GL_DEPTH_TEST), unsigned(TrelStateAttribute::OFF));
    QVERIFY(set->getTextureAttribute(0, TrelStateAttribute::TEXTURE));

    // A window matrix that maps the plane z = 0 one to one (pixels are plane units) and
    // looks down on it through a depth range of 2000, as the view's does.
    QMatrix4x4 window;
    window.scale(1.0f, 1.0f, -1.0f / 2000.0f);
    // The drag turns pixels into plane positions by inverting this matrix, so it has to be set
    // before the mouse calls.
    board.setMVPWMatrix(window);
    QMatrix4x4 mv;
    board.computeMatrix(mv, QVector3D());
    // Without beginMoving the start point is still zero, so the whole position counts as offset.
    board.onMoving(QPoint(4, 7));
    QCOMPARE(board.getMoveOffset(), QVector3D(4, 7, 0)); // measured from the origin
    // From here the offset is the current point minus the start: (13, 6) - (10, 10) = (3, -4).
    board.beginMoving(QPoint(10, 10));
    board.onMoving(QPoint(13, 6));
    QCOMPARE(board.getMoveOffset(), QVector3D(3, -4, 0));
    // Ending a drag clears both the offset and the start, so the next one does not begin from old
    // values.
    board.endMoving();
    QCOMPARE(board.getMoveOffset(), QVector3D());
    QCOMPARE(board.getMoveStartPoint(), QVector3D());

    // A matrix that cannot be inverted leaves the drag where it was.
    board.beginMoving(QPoint(1, 1));
    // The all-zero matrix is swapped in after the start was taken. With the former matrix the move
    // to (50, 50) would give (49, 49, 0); here the offset must stay at the zero left by endMoving.
    board.setMVPWMatrix(QMatrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    board.onMoving(QPoint(50, 50));
    QCOMPARE(board.getMoveOffset(), QVector3D());
}

// Checks that a pixel is turned into the point where its view line meets a plane given as (normal,
// d) with normal . p + d = 0.
void tst_ViewGeometry::planeProjector()
{
    TrelPlaneProjector projector;
    QMatrix4x4 projection;
    projection.ortho(-10, 10, -10, 10, -100, 100);
    QMatrix4x4 window;
    // Maps normalized coordinates of -1 to 1 onto 0 to 100 pixels and depth 0 to 1. Pixel (75, 50)
    // is therefore 5 units right of the centre in eye space and 0 up.
    window.translate(50, 50, 0.5f);
    window.scale(50, 50, 0.5f);
    QMatrix4x4 view;
    view.rotate(30, 1, 0, 0);
    projector.setMVPWMatrix(window * projection * view);
    projector.setPlane(QVector4D(0, 0, 1, -2)); // z = 2
    QVector3D hit;
    // With the view tilted by 30 degrees, eye y = 0 at z = 2 needs y = 2 * tan 30, so the hit is
    // near (5, 1.155, 2). Mapping it back has to give the same pixel.
    QVERIFY(projector.project(QPoint(75, 50), hit));
    QVERIFY(std::abs(hit.z() - 2.0f) < 1e-3f);
    const QVector3D back = (window * projection * view).map(hit);
    QVERIFY(std::abs(back.x() - 75) < 1e-2f && std::abs(back.y() - 50) < 1e-2f);

    // A plane seen edge-on is never reached: the view line's point nearest to the origin.
    projector.setMVPWMatrix(window * projection);
    projector.setPlane(QVector4D(1, 0, 0, 0));
    // A start value far from the answer proves that project writes its fallback point even when it
    // returns false.
    hit = QVector3D(9, 9, 9);
    QVERIFY(!projector.project(QPoint(20, 20), hit));
    QVERIFY((hit - QVector3D(-6, -6, 0)).length() < 1e-3f);
}

void tst_ViewGeometry::trayLabels()
{
    TrelViewTrayIndicator labels;
    QVERIFY(!labels.isVisible());
    // The setters chain, and build comes last because it makes the vertices from the values set so
    // far.
    labels.setBuildArea(QVector3D(192, 120, 200)).setCamdist(500).build();
    const QList<QVector3D> &v = labels.getVertices();
    // Nine vertices form three triangles: 0 to 5 for "FRONT" and 6 to 8 for "X".
    QCOMPARE(v.size(), 9);
    QCOMPARE(labels.getTexCoords().size(), 9);
    QCOMPARE(v[7], QVector3D(111, 0, 0)); // the "X" tip
    // "FRONT" begins at the edge of the tray, y = 120 / 2 = 60, and reaches 20 beyond it. "X"
    // likewise begins at x = 192 / 2 = 96, with its tip 15 further out.
    float yMin = 1e9f, yMax = -1e9f;
    for (int i = 0; i < 6; ++i) {
        yMin = std::min(yMin, v[i].y());
        yMax = std::max(yMax, v[i].y());
    }
    QCOMPARE(yMin, 60.0f);
    QCOMPARE(yMax, 80.0f);
    QCOMPARE(v[0], QVector3D(-24, 80, 0));
    QCOMPARE(v[4], QVector3D(-30, 60, 0));
    QCOMPARE(v[6], QVector3D(96, 30, 0));
    QCOMPARE(v[8], QVector3D(96, -30, 0));
    QCOMPARE(labels.getTexCoords()[7], QVector2D(0.5f, 0));
    // A label is read from beyond its edge of the tray, looking inwards: its text must run to
    // that reader's right, with its top away from the reader. Textures are uploaded bottom row
    // first, so v grows up the text.
    const QList<QVector2D> &t = labels.getTexCoords();
    // Finds how the position changes per unit of u and of v inside a triangle. Both edges satisfy
    // e = du * d.x + dv * d.y, and the two equations are solved by Cramer's rule; det is zero only
    // if the texture coordinates are collinear.
    const auto gradients = [&](int a, int b, int c) {
        const QVector3D e1 = v[b] - v[a], e2 = v[c] - v[a];
        const QVector2D d1 = t[b] - t[a], d2 = t[c] - t[a];
        const float det = d1.x() * d2.y() - d2.x() * d1.y();
        return std::make_pair((e1 * d2.y() - e2 * d1.y()) / det, (e2 * d1.x() - e1 * d2.x()) / det);
    };
    // Names a triangle by its first vertex, with the directions that count as right and as up the
    // text for whoever reads it.
    struct Reader
    {
        int first;
        QVector3D right, away;
    };
    const Reader readers[] = {
        {0, QVector3D(-1, 0, 0), QVector3D(0, -1, 0)}, // "FRONT", read from the front (+y)
        {3, QVector3D(-1, 0, 0), QVector3D(0, -1, 0)},
        {6, QVector3D(0, 1, 0), QVector3D(-1, 0, 0)}, // "X", read from beyond +x
    };
    for (const Reader &reader : readers) {
        const auto [du, dv] = gradients(reader.first, reader.first + 1, reader.first + 2);
        // Just the sign matters: a positive product means u grows towards the reader's right,
        // whatever the slant or size of the triangle.
        QVERIFY2(QVector3D::dotProduct(du, reader.right) > 0, "the label reads backwards");
        QVERIFY2(QVector3D::dotProduct(dv, reader.away) > 0, "the label reads upside down");
    }

    const QImage image = TrelViewTrayIndicator::labelImage(QStringLiteral("FRONT"));
    QCOMPARE(image.size(), QSize(400, 100));
    // A bottom corner pixel, away from the text, shows the background colour.
    QCOMPARE(image.pixelColor(0, 99), QColor(39, 41, 49));
    // Some text was painted, in the top half and centred.
    bool text = false;
    // Glyph shapes depend on the installed font, so no exact pixel is expected; one light pixel in
    // the middle quarter of row 40 is enough, and the loop stops there.
    for (int x = 150; x < 250 && !text; ++x)
        text = image.pixelColor(x, 40).lightness() > 150;
    QVERIFY(text);
    QVERIFY(labels.getXIndicatorStateSet()->getTextureAttribute(0, TrelStateAttribute::TEXTURE));
    QVERIFY(
        labels.getColumnIndicatorStateSet()->getTextureAttribute(0, TrelStateAttribute::TEXTURE));
}

// Supports stay opaque for angles up to 0.01, then fade as the view moves below the tray, and are
// gone at 0.7. The value 1 stands for looking straight up from below, and negative values for
// looking down.
void tst_ViewGeometry::supportAlpha_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<float>("alpha");
    QTest::newRow("from above") << -1.0f << 1.0f;
    QTest::newRow("level") << 0.0f << 1.0f;
    QTest::newRow("0.01") << 0.01f << 1.0f;
    QTest::newRow("0.1") << 0.1f << 0.5f;
    QTest::newRow("0.63") << 0.63f << 0.1003f;
    QTest::newRow("0.7") << 0.7f << 0.0f;
    QTest::newRow("from below") << 1.0f << 0.0f;
}

void tst_ViewGeometry::supportAlpha()
{
    QFETCH(float, angle);
    QFETCH(float, alpha);
    QVERIFY(std::abs(TrelSceneNode::supportAlphaForAngle(angle) - alpha) < 1e-3f);
}

// The size is half the thickness of the band: height 10 and size 0.5 give the planes -z + 10.5 >=
// 0 and z - 9.5 >= 0. At z = 10.5 the first product is exactly 0, which still counts as kept.
void tst_ViewGeometry::whiteLinePlanes()
{
    TrelSceneNode root;
    QVERIFY(root.getShowClipEnable());
    QCOMPARE(root.getWhiteLineUpPlane(), QVector4D(0, 0, -1, 0));
    QCOMPARE(root.getWhiteLineDownPlane(), QVector4D(0, 0, 1, 0));
    root.setWhiteLineHeight(10.0);
    root.setWhiteLineSize(0.5);
    QCOMPARE(root.getWhiteLineUpPlane(), QVector4D(0, 0, -1, 10.5f));
    QCOMPARE(root.getWhiteLineDownPlane(), QVector4D(0, 0, 1, -9.5f));
    QCOMPARE(root.getWhiteLineColor(), QVector3D(1, 1, 1));
    // The slab 9.5 <= z <= 10.5 is kept by both planes.
    for (float z : {9.5f, 10.0f, 10.5f}) {
        QVERIFY(QVector4D::dotProduct(root.getWhiteLineUpPlane(), QVector4D(0, 0, z, 1)) >= 0);
        QVERIFY(QVector4D::dotProduct(root.getWhiteLineDownPlane(), QVector4D(0, 0, z, 1)) >= 0);
    }
}

// The height tested is 10. A height lying exactly on a plane is outside, as in -10 + 10 = 0,
// whereas 10 - 5 = 5 is inside. An all-zero plane also gives 0 but means no limit, so it has to be
// told apart from a real plane.
void tst_ViewGeometry::whiteLineClipRange_data()
{
    QTest::addColumn<QVector4D>("up");
    QTest::addColumn<QVector4D>("down");
    QTest::addColumn<bool>("inside");
    QTest::newRow("no planes") << QVector4D() << QVector4D() << true;
    QTest::newRow("between") << QVector4D(0, 0, -1, 20) << QVector4D(0, 0, 1, -5) << true;
    QTest::newRow("above the upper plane") << QVector4D(0, 0, -1, 8) << QVector4D() << false;
    QTest::newRow("on the upper plane") << QVector4D(0, 0, -1, 10) << QVector4D() << false;
    QTest::newRow("on the lower plane") << QVector4D() << QVector4D(0, 0, 1, -10) << false;
    QTest::newRow("below the lower plane") << QVector4D() << QVector4D(0, 0, 1, -12) << false;
}

void tst_ViewGeometry::whiteLineClipRange()
{
    QFETCH(QVector4D, up);
    QFETCH(QVector4D, down);
    QFETCH(bool, inside);
    TrelSceneNode root;
    root.setWhiteLineHeight(10.0);
    root.setUpClipPlane(up);
    root.setDownClipPlane(down);
    QCOMPARE(root.whiteLineInsideClipRange(), inside);

    // The band pass is a second visit of the children before the main one.
    auto probe = QSharedPointer<Probe>::create();
    root.addChild(probe);
    root.setWhiteLineEnable(true);
    TrelRenderSceneVistor render;
    root.accept(render);
    QCOMPARE(probe->stacks.size(), inside ? 2 : 1);
    // The white line flag is raised on the visitor for the band pass alone and has to be down
    // again afterwards, or later drawing with this visitor would be treated as part of the band.
    QVERIFY(!render.getWhiteLine());
}

void tst_ViewGeometry::rootAllOffSendsZeroPlanes()
{
    TrelSceneNode root;
    auto probe = QSharedPointer<Probe>::create();
    root.addChild(probe);
    root.setShowClipEnable(false);
    TrelRenderSceneVistor render;
    // An unusual alpha makes a write by the root visible: with support editing off and nothing
    // else enabled, the visitor's value is left as it was.
    render.setSupportColorAlpha(0.3f);
    root.accept(render);
    // Zero planes only, so that the planes of an earlier frame do not keep cutting.
    QCOMPARE(probe->stacks.size(), 1);
    QCOMPARE(probe->stacks.first().size(), 1);
    const TrelStateSet *set = probe->copies.first().first().data();
    QCOMPARE(set->getUniformList().size(), 2);
    QCOMPARE(uniformVec4(set, "u_clipPlane"), QVector4D());
    QCOMPARE(uniformVec4(set, "d_clipPlane"), QVector4D());
    QCOMPARE(render.getSupportColorAlpha(), 0.3f);
    QCOMPARE(root.getSupportColorAlpha(), 1.0f);
}

// Runs the root with clip planes, support area and white line all on, so that the probe sees the
// band pass first and the main pass second, each with one state set of its own.
void tst_ViewGeometry::rootRenderState()
{
    TrelSceneNode root;
    auto probe = QSharedPointer<Probe>::create();
    root.addChild(probe);
    root.setUpClipPlane(QVector4D(0, 0, -1, 20));
    root.setDownClipPlane(QVector4D(0, 0, 1, -5));
    root.setSupportAreaEnable(true);
    root.setWhiteLineHeight(10.0);
    root.setWhiteLineSize(0.25);
    root.setWhiteLineEnable(true);

    TrelRenderSceneVistor render;
    render.setSupportColorAlpha(0.2f);
    QMatrix4x4 view;
    view.translate(0, 0, -500);
    view.rotate(40, 1, 0, 0);
    // The view has to be on the visitor's stack before accept, because the root uses it to carry
    // the band planes into eye space.
    render.pushModelViewMatrix(view);
    root.accept(render);

    QCOMPARE(render.getSupportColorAlpha(), 1.0f); // outside support editing
    QCOMPARE(probe->stacks.size(), 2);
    // value(0) yields null on an empty stack instead of asserting, so a missing state set shows up
    // as a failed check.
    QVERIFY(probe->stacks[0].value(0) != probe->stacks[1].value(0));
    const TrelStateSet *band = probe->copies[0].value(0).data();
    const TrelStateSet *scene = probe->copies[1].value(0).data();
    QVERIFY(band && scene);
    QCOMPARE(probe->stacks[0].size(), 1); // the main state set is not under the band
    QCOMPARE(uniformVec4(scene, "u_clipPlane"), QVector4D(0, 0, -1, 20));
    QCOMPARE(uniformVec4(scene, "d_clipPlane"), QVector4D(0, 0, 1, -5));
    QCOMPARE(scene->getUniform(QStringLiteral("labelSupportArea"))->getValue().toBool(), true);
    QVERIFY(!scene->getUniform(QStringLiteral("material.ambient")));

    // Band planes in eye space: an eye-space point of the slab is kept, one outside is not.
    const auto *up
        = static_cast<const ClipPlane *>(band->getAttribute(TrelStateAttribute::CLIPPLANE, 0));
    const auto *down
        = static_cast<const ClipPlane *>(band->getAttribute(TrelStateAttribute::CLIPPLANE, 1));
    QVERIFY(up && down);
    // Moves a scene height into eye space and applies both planes, with a little slack for
    // rounding. The band is 10 +- 0.25, so 10.2 is kept while 9.5 and 10.5 are cut.
    const auto kept = [&](float z) {
        const QVector4D eye(view.map(QVector3D(3, 4, z)), 1.0f);
        return QVector4D::dotProduct(up->getClipPlane(), eye) >= -1e-3f
               && QVector4D::dotProduct(down->getClipPlane(), eye) >= -1e-3f;
    };
    QVERIFY(kept(10.0f));
    QVERIFY(kept(10.2f));
    QVERIFY(!kept(10.5f));
    QVERIFY(!kept(9.5f));
    QCOMPARE(band->getMode(GL_CLIP_PLANE0), unsigned(TrelStateAttribute::ON));
    QCOMPARE(band->getMode(GL_CLIP_PLANE1), unsigned(TrelStateAttribute::ON));
    QCOMPARE(band->getMode(GL_POLYGON_OFFSET_FILL), unsigned(TrelStateAttribute::ON));
    // OVERRIDE makes the band's material win over the one set by nodes further down; without it
    // their own colours would show in the band.
    QCOMPARE(band->getUniformFlags(QStringLiteral("material.ambient")),
             unsigned(TrelStateAttribute::OVERRIDE));
    QVERIFY(render.getStateSetStack().isEmpty());
}

void tst_ViewGeometry::rootSupportEditColouring()
{
    TrelSceneNode root;
    auto probe = QSharedPointer<Probe>::create();
    root.addChild(probe);
    root.setShowClipEnable(false);
    root.setSupportEditShowEnable(true);

    // Each call uses a fresh visitor, so a result cannot be left over from the view before, while
    // the root keeps its angle, normal and alpha for inspection.
    const auto alphaFrom = [&](const QMatrix4x4 &view) {
        TrelRenderSceneVistor render;
        render.pushModelViewMatrix(view);
        root.accept(render);
        return render.getSupportColorAlpha();
    };
    // Straight from below: supports vanish; the viewer sits at -z.
    QMatrix4x4 below;
    below.rotate(180, 1, 0, 0);
    QCOMPARE(alphaFrom(below), 0.0f);
    QVERIFY(std::abs(root.getAngle() - 1.0f) < 1e-5f);
    // The normal is the direction towards the viewer in scene coordinates, that is eye +z turned
    // back by the inverse view rotation. Half a turn about x takes (0, 0, 1) to (0, 0, -1).
    QVERIFY(fuzzy(root.getFacingScreenNormal(), QVector3D(0, 0, -1)));
    QCOMPARE(root.getSupportColorAlpha(), 0.0f);

    // From above: opaque, facing +z.
    QCOMPARE(alphaFrom(QMatrix4x4()), 1.0f);
    QVERIFY(fuzzy(root.getFacingScreenNormal(), QVector3D(0, 0, 1)));

    // From the front (turned -90 about x): the viewer is on the -y side of the scene.
    QMatrix4x4 side;
    side.rotate(-90, 1, 0, 0);
    // A level view gives an angle of about 0; small rounding errors do no harm, since supports
    // stay opaque up to 0.01.
    QCOMPARE(alphaFrom(side), 1.0f);
    QVERIFY(fuzzy(root.getFacingScreenNormal(), QVector3D(0, -1, 0)));

    // The last copy belongs to the side view, the latest of the three traversals.
    const TrelStateSet *scene = probe->copies.last().value(0).data();
    QVERIFY(scene);
    const QColor c = TrelColorSetting::EDIT_SUPPORT_MODE_COLOR;
    QCOMPARE(scene->getUniform(QStringLiteral("material.diffuse"))->getValue().value<QVector3D>(),
             QVector3D(float(c.redF()), float(c.greenF()), float(c.blueF())));
    QCOMPARE(scene->getUniformFlags(QStringLiteral("material.ambient")),
             unsigned(TrelStateAttribute::OVERRIDE));
    QCOMPARE(uniformVec4(scene, "u_clipPlane"), QVector4D()); // the clip display is off
}

// Visitors other than a render pass reach the children once, with no band pass, and leave the
// root's angle and alpha at their defaults even though both features are on.
void tst_ViewGeometry::rootOtherVisitors()
{
    TrelSceneNode root;
    auto probe = QSharedPointer<Probe>::create();
    root.addChild(probe);
    root.setSupportEditShowEnable(true);
    root.setWhiteLineEnable(true);
    PlainVisitor plain;
    root.accept(plain);
    QCOMPARE(probe->otherVisits, 1);
    QCOMPARE(root.getSupportColorAlpha(), 1.0f);
    QCOMPARE(root.getAngle(), 0.0f);
}

// A plane counts as unset when all four components equal zero, and -0.0 equals zero. A lone w is
// enough to make it count as set.
void tst_ViewGeometry::clipNode_data()
{
    QTest::addColumn<QVector4D>("plane");
    QTest::addColumn<bool>("cuts");
    QTest::newRow("zero") << QVector4D(0, 0, 0, 0) << false;
    QTest::newRow("negative zero") << QVector4D(-0.0f, 0, 0, 0) << false;
    QTest::newRow("w alone") << QVector4D(0, 0, 0, 1) << true;
    QTest::newRow("layer height") << QVector4D(0, 0, -1, 3.5f) << true;
}

void tst_ViewGeometry::clipNode()
{
    QFETCH(QVector4D, plane);
    QFETCH(bool, cuts);
    TrelClipNode node;
    auto probe = QSharedPointer<Probe>::create();
    node.addChild(probe);
    node.setClipPlane(plane);
    QCOMPARE(node.getClipPlane(), plane);
    TrelRenderSceneVistor render;
    node.accept(render);
    QCOMPARE(probe->stacks.size(), 1);
    // An unset plane pushes no state set at all and leaves no uniform behind, rather than sending
    // a zero plane as the scene root does.
    QCOMPARE(probe->stacks.first().size(), cuts ? 1 : 0);
    QCOMPARE(bool(node.getClipStateSet()->getUniform(QStringLiteral("u_clipPlane"))), cuts);
    if (cuts)
        QCOMPARE(uniformVec4(node.getClipStateSet().data(), "u_clipPlane"), plane);

    PlainVisitor plain;
    node.accept(plain);
    QCOMPARE(probe->otherVisits, 1);
}

void tst_ViewGeometry::effectTraversal()
{
    FakeEffect effect;
    auto probe = QSharedPointer<Probe>::create();
    effect.addChild(probe);
    auto invalid = QSharedPointer<FakeTechnique>::create(false, 1);
    auto valid = QSharedPointer<FakeTechnique>::create(true, 3);
    // The invalid technique comes first, so selecting index 1 proves that validity decides and not
    // mere position.
    effect.make = {invalid, valid};

    TrelRenderSceneVistor render;
    effect.accept(render);
    QCOMPARE(effect.getSelectedTechnique(), 1);
    QCOMPARE(probe->stacks.size(), 3); // once per pass
    // The pass's own state set is on the stack while the children are visited, and is popped
    // before the next pass, hence index 0 at each visit.
    QCOMPARE(probe->stacks[0].value(0), valid->getPasses()[0].data());
    QCOMPARE(probe->stacks[2].value(0), valid->getPasses()[2].data());
    QVERIFY(render.getStateSetStack().isEmpty());

    // Chosen once and kept; passes defined once.
    effect.accept(render);
    QCOMPARE(effect.defineCount, 1);
    QCOMPARE(valid->defineCount, 1);
    QCOMPARE(effect.getSelectedTechnique(), 1);

    // Another visitor visits the subtree once, without passes.
    PlainVisitor plain;
    effect.accept(plain);
    QCOMPARE(probe->otherVisits, 1);

    // Switched off: a plain group.
    probe->stacks.clear();
    effect.setEnabled(false);
    effect.accept(render);
    QCOMPARE(probe->stacks.size(), 1);
    QVERIFY(probe->stacks.first().isEmpty());
}

void tst_ViewGeometry::effectDefineFailure()
{
    FakeEffect effect;
    effect.succeed = false;
    auto probe = QSharedPointer<Probe>::create();
    effect.addChild(probe);
    TrelRenderSceneVistor render;
    // Has to be registered before accept; Qt Test fails the slot if the announced message does not
    // arrive.
    QTest::ignoreMessage(QtDebugMsg, "could not define techniques for effect!");
    effect.accept(render);
    // A failed definition skips the children entirely, unlike a successful one that yields no
    // technique.
    QVERIFY(probe->stacks.isEmpty());
    // Tries again next time; a definition without techniques draws as a group.
    effect.succeed = true;
    effect.accept(render);
    QCOMPARE(effect.defineCount, 2);
    QCOMPARE(probe->stacks.size(), 1);
}

void tst_ViewGeometry::outlineTechnique()
{
    TrelOutline outline;
    auto probe = QSharedPointer<Probe>::create();
    outline.addChild(probe);
    outline.setWidth(2.0f);
    outline.setColor(QVector4D(0.4f, 1, 0.4f, 1));
    // There is no technique until defineTechniques runs, so the width and colour set above must be
    // stored in the outline and handed over then.
    QVERIFY(!outline.getOutlineTechnique());

    // Its own traversal is a plain group's.
    TrelRenderSceneVistor render;
    outline.accept(render);
    QCOMPARE(probe->stacks.size(), 1);
    QVERIFY(probe->stacks.first().isEmpty());

    QVERIFY(outline.defineTechniques());
    auto technique = outline.getOutlineTechnique();
    QVERIFY(technique);
    QCOMPARE(technique->getWidth(), 2.0f);
    // Called by hand because the outline's own traversal does not run the passes.
    technique->define_passes();
    const auto &passes = technique->getPasses();
    QCOMPARE(passes.size(), 2);
    const unsigned flags = TrelStateAttribute::ON | TrelStateAttribute::OVERRIDE;
    // The first pass writes 1 into the stencil buffer wherever the object is drawn. The second
    // draws wide lines where the stencil differs from its reference, which leaves the rim outside
    // the silhouette.
    const auto *mark
        = static_cast<const TrelStencil *>(passes[0]->getAttribute(TrelStateAttribute::STENCIL));
    QVERIFY(mark);
    QCOMPARE(mark->getFunction(), GLenum(GL_ALWAYS));
    QCOMPARE(mark->getFunctionRef(), 1);
    QCOMPARE(mark->getPassOperation(), GLenum(GL_REPLACE));
    QCOMPARE(passes[0]->getMode(GL_STENCIL_TEST), flags);
    const auto *outside
        = static_cast<const TrelStencil *>(passes[1]->getAttribute(TrelStateAttribute::STENCIL));
    QCOMPARE(outside->getFunction(), GLenum(GL_NOTEQUAL));
    const auto *mode = static_cast<const PolygonMode *>(
        passes[1]->getAttribute(TrelStateAttribute::POLYGONMODE));
    QCOMPARE(mode->getMode(PolygonMode::FRONT), PolygonMode::LINE);
    QCOMPARE(mode->getMode(PolygonMode::BACK), PolygonMode::LINE);
    const auto *width
        = static_cast<const LineWidth *>(passes[1]->getAttribute(TrelStateAttribute::LINEWIDTH));
    QCOMPARE(width->getWidth(), 2.0f);
    // Attribute entries keep only the OVERRIDE and PROTECTED bits.
    QCOMPARE(passes[1]->getAttributeFlags(TrelStateAttribute::LINEWIDTH),
             unsigned(TrelStateAttribute::OVERRIDE));
    QCOMPARE(uniformVec4(passes[1].data(), "color"), QVector4D(0.4f, 1, 0.4f, 1));

    // Later changes reach the technique and its passes.
    outline.setWidth(5.0f);
    outline.setColor(QVector4D(1, 0, 0, 1));
    QCOMPARE(technique->getWidth(), 5.0f);
    // The pointer was taken before the change, so this also shows that the existing attribute is
    // updated in place rather than replaced.
    QCOMPARE(width->getWidth(), 5.0f);
    QCOMPARE(uniformVec4(passes[1].data(), "color"), QVector4D(1, 0, 0, 1));
}

// Each drawable has to take four matrices off the model-view stack. Two drawables use up the eight
// pushed here and uncover the marker; if they took three each, the matrix with i = 1 would be on
// top instead.
void tst_ViewGeometry::decalConsumesFourMatrices()
{
    TrelGroup root;
    root.addChild(QSharedPointer<TrelDrawable>::create());
    root.addChild(QSharedPointer<TrelDrawable>::create());
    TrelRenderDecalVistor decal;
    QCOMPARE(decal.getAspectRatio(), QVector2D(1, 1));
    QCOMPARE(decal.getDecalSize(), 0.0f);
    QMatrix4x4 marker;
    marker.translate(42, 0, 0);
    decal.pushModelViewMatrix(marker);
    for (int i = 0; i < 8; ++i) {
        QMatrix4x4 m;
        m.translate(float(i), 0, 0);
        decal.pushModelViewMatrix(m);
    }
    root.accept(decal);
    QCOMPARE(decal.getModelViewMatrix(), marker);
}

// Reset on this visitor drops the model-view matrix to identity but keeps the model matrix,
// whereas the plain render visitor loses the model matrix as well. Code that reuses a visitor
// between passes must allow for the difference.
void tst_ViewGeometry::gBufferResetKeepsModelMatrices()
{
    TrelRenderInstsGBuffVistor gbuffer;
    QMatrix4x4 m;
    m.translate(1, 2, 3);
    gbuffer.pushModelMatrix(m);
    gbuffer.pushModelViewMatrix(m);
    gbuffer.reset();
    QCOMPARE(gbuffer.getModelMatrix(), m);
    QCOMPARE(gbuffer.getModelViewMatrix(), QMatrix4x4());
    // Nodes that ask for a render visitor get this one too, so they treat it as a render pass.
    QCOMPARE(gbuffer.asRenderSceneVistor(), &gbuffer);

    TrelRenderSceneVistor plain;
    plain.pushModelMatrix(m);
    plain.reset();
    QCOMPARE(plain.getModelMatrix(), QMatrix4x4());
}

// Q_OBJECT is used in a source file here, so the moc output is included at the end, after the
// class definition it refers to.
TREL_TEST_GUI_MAIN(tst_ViewGeometry)
#include "tst_viewgeometry.moc"
