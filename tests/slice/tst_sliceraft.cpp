/*
 * Builds a support base plate from five feet, cuts it in 0.1 mm layers together with a box
 * standing above it, and compares the low layers with the outline the plate was made from. The
 * plate's mesh comes from the factory and the expected outline from a separate builder, so both
 * must be given the same feet, radius, thickness and style. A straight-walled plate has to repeat
 * the outline in its low layers, a sloped one has to widen at a known rate.
 */
#include "SliceTestMeshes.h"
#include "SliceTestShapes.h"
#include "TrelTestMain.h"
#include "slice/TrelSliceJob.h"
#include "support/TrelSupportBaseBuilder.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportPieces.h"

#include <QMatrix4x4>

// A base plate made by the factory from feet, sliced with a model standing above it.
class tst_SliceRaft : public QObject
{
    Q_OBJECT
private slots:
    void plateOutlineInTheLowLayers_data();
    void plateOutlineInTheLowLayers();
};

void tst_SliceRaft::plateOutlineInTheLowLayers_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("Linear: vertical walls") << int(TrelSupportParam::BASE_LINEAR);
    QTest::newRow("Full: sloped skirt") << int(TrelSupportParam::BASE_FULL);
}

void tst_SliceRaft::plateOutlineInTheLowLayers()
{
    QFETCH(int, style);
    const float t = 1.0f, r = 0.3f;
    // The fifth foot lies inside the rectangle of the other four, so the corner feet alone set the
    // extent of the points.
    const QList<QVector3D> feet{{-5, -3, t}, {5, -3, t}, {5, 3, t}, {-5, 3, t}, {0.5f, 0.2f, t}};

    TrelGeneralSupportFactory1 factory;
    const auto piece = factory.createSupportBaseInstance(feet, QVector3D(),
                                                         TrelSupportParam::BaseStyle(style), t, r);
    auto *base = dynamic_cast<TrelSupportBase *>(piece.data());
    // The cast gives null for a piece of another type; the test has to stop here, before the
    // pointer is used below.
    QVERIFY(base && !base->getData()->isEmpty());
    QMatrix4x4 toTray;
    base->computeLocalToWorldMatrix(toTray);

    // The outline the plate was built from, for comparison.
    TrelSupportBaseBuilder builder;
    builder.setPoints(feet);
    builder.setRadius(r);
    builder.setThickness(t);
    const auto outline = builder.buildSubface(TrelSupportParam::BaseStyle(style));
    QCOMPARE(outline.size(), 1);
    QPolygonF bottom;
    for (const QVector3D &p : outline[0][0])
        bottom << p.toPointF();
    const QRectF bottomBox = bottom.boundingRect();

    TrelSliceJob job;
    job.printer.printerType.type = QStringLiteral("KOVA");
    job.printer.printerType.width = 2560;
    job.printer.printerType.height = 1440;
    job.printer.printerType.pixel_size = 50.0f;
    job.printer.printerType.z = 150;
    job.profile.slice.thickness = 0.1;
    job.profile.slice.offset_x = job.profile.slice.offset_y = job.profile.slice.offset_z = 1.0f;
    TrelSliceScene scene;
    // The box spans z 2 to 3, which leaves a gap from 1 to 2 mm above the plate. Layer 15, cut at
    // 1.55 mm, falls into that gap.
    const SliceTest::Mesh model = SliceTest::box({-2, -2, t + 1}, {2, 2, t + 2});
    scene.modelItems << TrelSliceMeshItem::fromTriangles(model.vertices, model.indices);
    scene.supportItems << TrelSliceMeshItem::fromTriangles(
        *base->getData()->getVertexArray(), *base->getData()->getIndexArray(), toTray);
    job.updateSliceHeight(t + 2);
    SliceInfo info;
    job.run(scene, info, nullptr);

    // Layers below t: the plate alone, one polygon each.
    double lastWidth = 0;
    // Each plane lies in the middle of its layer: layer 0 at 0.05 mm, where a sloped plate is
    // 0.125 mm wider than its bottom, and layer 9 at 0.95 mm, where it is 2.375 mm wider.
    for (int k = 0; k < 10; ++k) {
        QCOMPARE(info.layers.at(k).size(), 1);
        const QRectF box = info.layers.at(k).first().boundingRect();
        if (style == TrelSupportParam::BASE_LINEAR) {
            QVERIFY(std::abs(box.left() - bottomBox.left()) < 1e-3);
            QVERIFY(std::abs(box.right() - bottomBox.right()) < 1e-3);
            QVERIFY(std::abs(box.top() - bottomBox.top()) < 1e-3);
            QVERIFY(std::abs(box.bottom() - bottomBox.bottom()) < 1e-3);
        } else {
            // The skirt widens from the bottom outline towards ring A (2.5 t wider).
            QVERIFY(box.width() > bottomBox.width() && box.width() < bottomBox.width() + 2.5 * t);
            QVERIFY(box.width() >= lastWidth);
            // Besides serving the next pass, this carries the width of layer 9 out of the loop for
            // the exact check of the slope.
            lastWidth = box.width();
            // The skirt grows by the same amount on the left and the right, so the middle must not
            // move.
            QVERIFY(std::abs(box.center().x() - bottomBox.center().x()) < 1e-3);
        }
    }
    // The plane of layer 9 lies at 0.95 mm: the slope has widened the plate by 2.5 x 0.95.
    if (style == TrelSupportParam::BASE_FULL)
        QVERIFY(std::abs(lastWidth - (bottomBox.width() + 2.5 * 0.95 * t)) < 1e-3);
    // Between the plate and the model nothing is cut.
    QVERIFY(info.layers.at(15).isEmpty());
}

TREL_TEST_GUILESS_MAIN(tst_SliceRaft)
#include "tst_sliceraft.moc"
