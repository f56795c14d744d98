/*
 * Generates supports for a lifted T and a tilted plate, then examines the result twice, first as a
 * tree of nodes and then as sliced layers. A small mesh is built, handed to a support manager
 * whose run takes place with a worker thread and a GL context that are kept for the whole class,
 * and the pieces are read back from the manager. Walking the nodes yields the trunks, and
 * measuring the piece meshes yields two heights, the top of the base and the lowest point of the
 * upper parts. The slicing checks depend on these values, so the stages have to stay in this
 * order.
 */
#include "../support/RaftTestHelpers.h"
#include "../support/SupportGenTestMeshes.h"
#include "SupportRunHelpers.h"
#include "TrelGLFixture.h"
#include "TrelTestMain.h"

#include "render/TrelSceneNode.h"
#include "scene/TrelUIDelegate.h"
#include "slice/TrelSliceJob.h"
#include "slice/TrelSupportSliceSource.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportTreeData.h"

#include <QOpenGLContext>
#include <QQuaternion>
#include <QSet>
#include <QThread>
#include <QUndoStack>

#include <array>
#include <cmath>

// Whole generation runs through the worker with the default parameters, then the pieces cut
// by the slicing job: where the supports touch and end, that every piece is a closed solid,
// that the base lies under the feet, and that each support stands as one contour of its own.
namespace {

using SupportRunTest::Notices;

using Node = TrelSupportTreeData;
using NodePtr = QSharedPointer<TrelSupportTreeData>;
using Triangle = std::array<QVector3D, 3>;

// Joins meshes into one by copying the vertices in turn and shifting the indices of each part by
// the number of vertices already copied. If the first part has 8 vertices, index 3 of the second
// becomes 11. Parts that touch or overlap stay separate shells, since nothing is merged.
QSharedPointer<TrelModelData> concat(const QList<QSharedPointer<TrelModelData>> &parts)
{
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
    for (const auto &part : parts) {
        // Read before the part's own vertices are appended; taken afterwards, the offset would
        // point past them.
        const unsigned int base = unsigned(vertices.size());
        vertices += *part->getVertexArray();
        for (unsigned int i : *part->getIndexArray())
            indices.append(base + i);
    }
    return SceneTestMeshes::makeMesh(vertices, indices);
}

// LiftedT has overhanging arms beside a stem, so supports can start under flat downward faces.
// TiltedPlate gives a sloping underside and a sloping upper face.
enum class Shape { LiftedT, TiltedPlate };

// Builds a fresh instance for each row, so no supports or transforms carry over from the row
// before.
QSharedPointer<TrelModelInstance> modelOf(Shape shape)
{
    if (shape == Shape::LiftedT) {
        // A bar 30 mm long on a stem 6 mm wide, 5 mm above the tray.
        auto instance
            = SupportGenTest::instanceOf(concat({SupportGenTest::box({0, 0, 10}, {30, 10, 12}),
                                                 SupportGenTest::box({12, 0, 0}, {18, 10, 10})}));
        instance->setPosition(QVector3D(0, 0, 5));
        return instance;
    }
    auto instance = SupportGenTest::instanceOf(SupportGenTest::box({0, 0, 0}, {20, 20, 2}));
    // Turning about x raises one end of the 20 mm side by 20 * sin 30 = 10 mm over the other, so
    // the supports under the plate need different heights.
    instance->setAttitude(QQuaternion::fromAxisAndAngle(1, 0, 0, 30));
    instance->setPosition(QVector3D(0, 0, 5));
    return instance;
}

// Maps the mesh held as child 0 into tray coordinates, three indices to a triangle. Corner order
// is kept, because onFaceFacing takes the direction of a face from it. Indices left over after the
// last full triple are ignored.
QList<Triangle> worldTriangles(const TrelModelInstance &instance)
{
    QMatrix4x4 toTray;
    instance.computeLocalToWorldMatrix(toTray);
    const auto mesh = instance.getChild(0).dynamicCast<TrelModelData>();
    QList<Triangle> triangles;
    const QList<unsigned int> &idx = *mesh->getIndexArray();
    const QList<QVector3D> &v = *mesh->getVertexArray();
    for (qsizetype k = 0; k + 2 < idx.size(); k += 3)
        triangles.append(
            {toTray.map(v[idx[k]]), toTray.map(v[idx[k + 1]]), toTray.map(v[idx[k + 2]])});
    return triangles;
}

// Finds the point of a triangle nearest to p by testing which region p projects into: the corners,
// then the edges, then the interior. Each test returns at once, and the later formulas rely on the
// earlier regions having been ruled out.
QVector3D closestOnTriangle(const QVector3D &p, const Triangle &t)
{
    const QVector3D a = t[0], b = t[1], c = t[2];
    const QVector3D ab = b - a, ac = c - a, ap = p - a;
    const float d1 = QVector3D::dotProduct(ab, ap), d2 = QVector3D::dotProduct(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const QVector3D bp = p - b;
    const float d3 = QVector3D::dotProduct(ab, bp), d4 = QVector3D::dotProduct(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    // vc, vb and va are the unscaled barycentric weights of c, b and a; a weight that is not
    // positive puts p beyond the opposite edge. With a = (0,0,0), b = (1,0,0), c = (0,1,0) and p =
    // (0.5,-1,0), vc is -1, d1 is 0.5 and d3 is -0.5, which gives the middle of ab.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const QVector3D cp = p - c;
    const float d5 = QVector3D::dotProduct(ab, cp), d6 = QVector3D::dotProduct(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Interior case: the weights are divided by their sum. For the same triangle and p =
    // (0.25,0.25,1), va is 0.5 and vb and vc are 0.25, so the result is (0.25,0.25,0).
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// On the model's surface, on a face whose normal points down (sign -1) or up (sign +1).
bool onFaceFacing(const QVector3D &p, const QList<Triangle> &model, int sign)
{
    constexpr float kTolerance = 0.02f;
    for (const Triangle &t : model) {
        const QVector3D n = QVector3D::crossProduct(t[1] - t[0], t[2] - t[0]).normalized();
        // Vertical faces are skipped for both signs. So is a triangle without area, whose normal
        // comes out as a null vector, before closestOnTriangle could divide by that area.
        if (float(sign) * n.z() <= 1e-3f)
            continue;
        if ((closestOnTriangle(p, t) - p).length() < kTolerance)
            return true;
    }
    return false;
}

QString text(const QVector3D &p)
{
    return QString("(%1, %2, %3)").arg(p.x()).arg(p.y()).arg(p.z());
}

// Measures a piece where it stands on the tray, by applying its own transform to the mesh, so that
// heights of different pieces can be compared.
TrelBoundingBoxf trayBox(const TrelSupportInstance &piece)
{
    QMatrix4x4 toTray;
    piece.computeLocalToWorldMatrix(toTray);
    return piece.meshChild()->computeBoundingBox(toTray);
}

} // namespace

// Lets QtTest carry a Shape in a data column. The macro specialises a Qt template, so it stands at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Shape)

class tst_GeneratedSupports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void generatedAndSliced_data();
    void generatedAndSliced();

private:
    // Supplies the GL context that is passed to each generation run.
    TrelGLFixture m_view;
    // Shared by all rows; its event loop runs from initTestCase to cleanupTestCase.
    QThread m_thread;
};

void tst_GeneratedSupports::initTestCase()
{
    // Comes first, because a failed check returns from the function and the thread is then not
    // started.
    QVERIFY2(m_view.create(), "no OpenGL: run under xvfb-run");
    m_thread.start();
}

void tst_GeneratedSupports::cleanupTestCase()
{
    // The thread is stopped and waited for before the view goes, since the runs on it were given
    // the view's context.
    m_thread.quit();
    m_thread.wait();
    m_view.destroy();
}

// Each shape is run with both base styles and once with connections. The connection rows cover the
// tree, solid and base checks and leave before the contour count.
void tst_GeneratedSupports::generatedAndSliced_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<int>("baseStyle");
    QTest::addColumn<bool>("connections");
    QTest::newRow("T-shape lifted 5 mm, Linear")
        << Shape::LiftedT << int(TrelSupportParam::BASE_LINEAR) << false;
    QTest::newRow("T-shape lifted 5 mm, Full")
        << Shape::LiftedT << int(TrelSupportParam::BASE_FULL) << false;
    QTest::newRow("T-shape lifted 5 mm, Full, connections")
        << Shape::LiftedT << int(TrelSupportParam::BASE_FULL) << true;
    QTest::newRow("plate tilted 30 degrees, Linear")
        << Shape::TiltedPlate << int(TrelSupportParam::BASE_LINEAR) << false;
    QTest::newRow("plate tilted 30 degrees, Full")
        << Shape::TiltedPlate << int(TrelSupportParam::BASE_FULL) << false;
    QTest::newRow("plate tilted 30 degrees, Linear, connections")
        << Shape::TiltedPlate << int(TrelSupportParam::BASE_LINEAR) << true;
}

void tst_GeneratedSupports::generatedAndSliced()
{
    QFETCH(Shape, shape);
    QFETCH(int, baseStyle);
    QFETCH(bool, connections);
    TrelSupportParam *params = TrelSupportParam::Instance();
    // The parameters are one shared object that outlives a row, so both settings are written every
    // time, including the false value.
    params->setHasConn(connections);
    params->setBaseStyle(TrelSupportParam::BaseStyle(baseStyle));

    TrelSupportManager manager;
    QUndoStack stack;
    Notices notices;
    manager.setSupportContainerNode(QSharedPointer<TrelSceneNode>::create());
    manager.setUndoRedoStack(&stack);
    manager.addUIDelegate(&notices);

    const auto model = modelOf(shape);
    model->setValueUnit(QStringLiteral("millimeter"));
    const bool ended
        = SupportRunTest::generate(manager, notices, m_thread, m_view.context(), model);
    QVERIFY2(ended, "the run did not end");
    // That the run ended is not enough: exactly one finished notice is expected, so none and a
    // repeated one both fail.
    QCOMPARE(notices.finished, 1);
    const QSharedPointer<TrelSupportList> pieces = manager.getSupportsByInstance(model.data());
    QVERIFY(pieces && pieces->size() > 4);

    // Touches on faces that look down; every chain from a touch ends in a foot on the tray
    // or, past a lower joint and head, on a face of the model that looks up.
    const QList<Triangle> surface = worldTriangles(*model);
    // Nodes are held by strong references here, while the links between them are weak and have to
    // be raised with toStrongRef before use.
    QList<NodePtr> nodes;
    NodePtr baseNode;
    for (const auto &piece : *pieces) {
        QVERIFY(piece && piece->treeRelation());
        nodes.append(piece->treeRelation());
        if (piece->treeRelation()->type == Node::SUPPORT_BASE)
            baseNode = piece->treeRelation();
    }
    QVERIFY(baseNode);
    // The base has to be the last piece, because the slicing part below picks it as the last item.
    QCOMPARE(pieces->last()->treeRelation(), baseNode);
    int touches = 0;
    QList<NodePtr> trunks; // bodies standing on a foot
    for (const NodePtr &node : nodes) {
        if (node->type == Node::SUPPORT_BODY) {
            const NodePtr below = node->nextNode.toStrongRef();
            QVERIFY(below);
            // A body may stand on another body, on a foot or on a lower joint. The ones directly
            // on a foot are collected as trunks, so trunks.size() is the number of contours
            // expected near the tray.
            QVERIFY2(below->type == Node::SUPPORT_BODY || below->type == Node::SUPPORT_FOOT
                         || below->type == Node::SUPPORT_LOWER_JOINT,
                     qPrintable(QString("body above a node of type %1").arg(below->type)));
            if (below->type == Node::SUPPORT_FOOT)
                trunks.append(node);
        }
        if (node->type != Node::SUPPORT_TOUCH)
            continue;
        ++touches;
        QVERIFY2(onFaceFacing(node->startPoint, surface, -1),
                 qPrintable("touch off a downward face at " + text(node->startPoint)));
        NodePtr end = node;
        QList<int> types;
        // The step limit ends the walk even if the links form a loop; the type check that follows
        // then judges the node it stopped at.
        for (int steps = 0; end->nextNode && steps < 1000; ++steps) {
            end = end->nextNode.toStrongRef();
            types.append(end->type);
        }
        QVERIFY2(end->type == Node::SUPPORT_FOOT || end->type == Node::SUPPORT_INTERNAL_TOUCH,
                 qPrintable(QString("chain ends in a node of type %1").arg(end->type)));
        if (end->type == Node::SUPPORT_FOOT) {
            QVERIFY2(std::fabs(end->endPoint.z()) < 1e-3f, qPrintable(text(end->endPoint)));
        } else {
            // types holds the nodes after the touch, the end included, so the last three must read
            // lower joint, lower head, internal touch. The size check keeps the index size - 3
            // from going negative.
            QVERIFY(types.size() >= 3);
            QCOMPARE(types.at(types.size() - 3), int(Node::SUPPORT_LOWER_JOINT));
            QCOMPARE(types.at(types.size() - 2), int(Node::SUPPORT_LOWER_HEAD));
            QVERIFY2(onFaceFacing(end->startPoint, surface, +1),
                     qPrintable("lower touch off an upward face at " + text(end->startPoint)));
        }
    }
    QVERIFY(touches > 0);
    QVERIFY(!trunks.isEmpty());

    // Every piece a closed solid: each edge in exactly two triangles, once each way.
    float baseTop = 0.0f;
    float firstOther = 1e30f; // the lowest point of anything but feet, base and trunk bodies
    for (const auto &piece : *pieces) {
        const auto mesh = piece->meshChild();
        QVERIFY(mesh && !mesh->isEmpty());
        // The check sees indices and no coordinates, so triangles that meet at an edge have to
        // share vertex indices, not just positions.
        QVERIFY2(RaftTest::isClosed(*mesh->getIndexArray()),
                 qPrintable(QString("piece of type %1").arg(piece->treeRelation()->type)));
        // Closedness alone would accept a solid turned inside out; a positive signed volume also
        // fixes the winding.
        QVERIFY(RaftTest::signedVolume(*mesh->getVertexArray(), *mesh->getIndexArray()) > 0);
        const TrelBoundingBoxf box = trayBox(*piece);
        const Node::SupportDataType type = piece->treeRelation()->type;
        if (type == Node::SUPPORT_BASE) {
            QVERIFY(std::fabs(box.zMin()) < 1e-3f);
            baseTop = box.zMax();
        } else if (type != Node::SUPPORT_FOOT && !trunks.contains(piece->treeRelation())) {
            // Feet, base and trunks are left out because they pass through the low zone by design.
            // What remains sets the upper limit of the zone where one contour per trunk can be
            // expected.
            firstOther = std::min(firstOther, box.zMin());
        }
    }
    // Guarantees several layers inside the base, so that the layer at half its height is a real
    // cut through it.
    QVERIFY(baseTop > 0.5f);

    // Sliced: model and supports as the slicing job gets them from the manager.
    QMatrix4x4 toTray;
    model->computeLocalToWorldMatrix(toTray);
    const auto mesh = model->getChild(0).dynamicCast<TrelModelData>();
    // Slices the model together with whichever supports are passed in. The tray is 2560 x 1440
    // pixels of 50 µm, that is 128 x 72 mm, and layers are 0.1 mm thick. The model takes part even
    // when the base alone is asked for.
    const auto slice = [&](const QList<TrelSliceMeshItem> &supports) {
        TrelSliceJob job;
        job.printer.printerType.type = QStringLiteral("KOVA");
        job.printer.printerType.width = 2560;
        job.printer.printerType.height = 1440;
        job.printer.printerType.pixel_size = 50.0f;
        job.printer.printerType.z = 150;
        job.profile.slice.thickness = 0.1;
        job.profile.slice.offset_x = job.profile.slice.offset_y = job.profile.slice.offset_z = 1.0f;
        TrelSliceScene scene;
        scene.modelItems << TrelSliceMeshItem::fromTriangles(*mesh->getVertexArray(),
                                                             *mesh->getIndexArray(), toTray);
        scene.supportItems = supports;
        job.updateSliceHeight(30.0f);
        SliceInfo info;
        job.run(scene, info, nullptr);
        return info.layers;
    };
    const QList<TrelSliceMeshItem> items = TrelSupportSliceSource(&manager).sliceSupportItems(1.0f);
    // One item per piece is expected, and items.last() below is taken to be the base because the
    // base is the last piece.
    QCOMPARE(items.size(), pieces->size());

    // The base alone: under every foot, and nothing of it above its top (the model starts
    // higher up).
    const QList<QList<QPolygonF>> baseLayers = slice({items.last()});
    // Layer at half the height of the base: for a top at 1.1 mm, 0.55 / 0.1 truncates to layer 5.
    const int inBase = int(0.5f * baseTop / 0.1f);
    // value() gives an empty list for a layer out of range, so a short result fails here before
    // at() is used on the same index.
    QVERIFY(!baseLayers.value(inBase).isEmpty());
    for (const NodePtr &node : nodes) {
        if (node->type != Node::SUPPORT_FOOT)
            continue;
        const QPointF foot(node->endPoint.x(), node->endPoint.y());
        int around = 0;
        for (const QPolygonF &polygon : baseLayers.at(inBase))
            around += polygon.containsPoint(foot, Qt::OddEvenFill) ? 1 : 0;
        // Contours include holes, so the foot is covered when an odd number of them surround it: 1
        // inside an outline, 2 inside a hole of that outline.
        QVERIFY2(around % 2 == 1, qPrintable("no base under the foot at " + text(node->endPoint)));
    }
    // Starts one layer clear of the top. With a top at 1.05 mm and the upper parts from 4.25 mm,
    // layers 12 to 41 have to be empty.
    for (int k = int(std::ceil(baseTop / 0.1f)) + 1; k < int(firstOther / 0.1f); ++k)
        QVERIFY(baseLayers.at(k).isEmpty());

    // Between the base and everything above the trunks, one closed contour per support body,
    // at its foot's x and y (the model has no polygons that low).
    if (connections)
        return;
    // Rows with connections have returned by now, so the strict count applies to plain trunks.
    const QList<QList<QPolygonF>> layers = slice(items);
    int checked = 0;
    for (int k = 0; k < layers.size(); ++k) {
        // Height of the middle of layer k: layer 20 is taken at 2.05 mm. One layer of margin on
        // both sides keeps cuts near the base top and the upper parts out of the count.
        const double z = 0.05 + 0.1 * k;
        if (z < baseTop + 0.1 || z > firstOther - 0.1)
            continue;
        ++checked;
        const QList<QPolygonF> &layer = layers.at(k);
        // Equal counts, together with the rule below that no trunk is matched twice, pair contours
        // and trunks one to one.
        QCOMPARE(layer.size(), trunks.size());
        QSet<int> matched;
        for (const QPolygonF &polygon : layer) {
            // A closed polygon repeats its first point, so four points are the least that enclose
            // an area, a triangle.
            QVERIFY(polygon.size() >= 4 && polygon.isClosed());
            const QPointF centre = polygon.boundingRect().center();
            int match = -1;
            for (int b = 0; b < trunks.size(); ++b) {
                // Trunks were collected for having a foot as next node, and nodes still holds that
                // foot, so the link resolves.
                const QVector3D foot = trunks.at(b)->nextNode.toStrongRef()->endPoint;
                if (std::hypot(centre.x() - foot.x(), centre.y() - foot.y()) < 0.05)
                    match = b;
            }
            QVERIFY2(match >= 0 && !matched.contains(match),
                     qPrintable(
                         QString("contour at %1 %2, z %3").arg(centre.x()).arg(centre.y()).arg(z)));
            matched.insert(match);
        }
    }
    // Without a minimum, a run in which the loop skipped all layers would pass unnoticed.
    QVERIFY2(checked >= 5,
             qPrintable(
                 QString("%1 layers between %2 and %3").arg(checked).arg(baseTop).arg(firstOther)));
}

TREL_TEST_GUI_MAIN(tst_GeneratedSupports)
#include "tst_generatedsupports_gl.moc"
