/*
 * Checks the dental layouts with plain boxes, whose expected places can be worked out by hand. A
 * LayoutScene holds the models and their types under one index; the row tests sort them first and
 * hand the sorted pairs to the layout, which moves the models in place. The standing tests call
 * calcTotalThick first, because the style and the total it yields are inputs of
 * DentalModleLayoutStand. Results are read back from bounding boxes and attitudes, on a tray
 * centred on the origin.
 */
#include "ArrangeTestMeshes.h"
#include "TrelTestMain.h"
#include "arrange/TrelDentalLayout.h"

#include <QTest>

#include <cmath>

// Qt Test keeps table values in a QVariant, so the enum has to be a metatype before addColumn and
// QFETCH can carry it.
Q_DECLARE_METATYPE(TrelDentalLayout::Layoutstyle)

using ArrangeTest::boxMesh;
using ArrangeTest::place;

namespace {

constexpr float kLayoutW = 120.0f;
// With the origin at the tray's centre, the back edge lies at y = 35.
constexpr float kLayoutD = 70.0f;

// Index i means the same model in placed, models and types, and the sorted pairs refer to models
// by it too, so entries must not be reordered between add and a check.
struct LayoutScene
{
    QList<ArrangeTest::Placed> placed;
    QList<TrelArrangeModel> models;
    QList<PrintType> types;
    TrelDentalClassState state;

    // The layouts are given the copies in models, not the placed originals. A type other than
    // CtypeModel counts into fewEndsCount.
    void add(const QVector3D &size, PrintType type)
    {
        placed << place(boxMesh(size));
        models << placed.last().copy();
        types << type;
        if (type == CtypeModel)
            ++state.archCount;
        else
            ++state.fewEndsCount;
    }
    TrelBoundingBoxf box(int i) const { return models.at(i).boundingBox(); }
};

// Strictly less than the tolerance, in mm for positions; attitudes and resting heights are checked
// with a tighter 1e-4.
bool near(float a, float b, float tolerance = 0.01f)
{
    return std::abs(a - b) < tolerance;
}

} // namespace

// The dental flat and standing layouts on boxes.
class tst_DentalLayout : public QObject
{
    Q_OBJECT
private slots:
    void similarArchesNest();
    void differentArchesLieInOneRow();
    void rowChangesAtTheThirdSlotOnly();
    void mixedScenePlacesArchesFirst();
    void flatCrownsPackAsANest();
    // Qt Test runs a slot once for each row that the slot of the same name ending in _data has
    // added.
    void standingStyle_data();
    void standingStyle();
    void tiltZeroStandsUpright();
    void deepGroupEndsInsideTheBackEdge_data();
    void deepGroupEndsInsideTheBackEdge();
};

void tst_DentalLayout::similarArchesNest()
{
    LayoutScene scene;
    scene.add({40, 30, 5}, CtypeModel);
    scene.add({40, 29, 5}, CtypeModel);
    const auto sorted
        = TrelDentalLayout::DentalModleCtypeSort(scene.models, scene.types, scene.state);
    // The first member of a sorted pair is an index into scene.models, the second the key it was
    // sorted by.
    QCOMPARE(sorted.first().first, 0);
    TrelDentalLayout::CalcDentalCModleLayPos(scene.models, sorted, kLayoutW, kLayoutD);
    const TrelBoundingBoxf first = scene.box(0);
    const TrelBoundingBoxf second = scene.box(1);
    const float w = second.xMax() - second.xMin();
    const float d = second.yMax() - second.yMin();
    // For a 40 x 29 footprint the second arch starts 40 * 11 / 32 = 13.75 mm to the right of the
    // first and its back edge is 29 / 5 = 5.8 mm nearer the front, so the two boxes overlap on
    // purpose.
    QVERIFY(near(second.xMin() - first.xMin(), w * 11.0f / 32.0f));
    QVERIFY(near(second.yMax() - first.yMax(), -d / 5.0f));
    // Half a turn against each other.
    const QQuaternion between
        = scene.models.at(1).attitude * scene.models.at(0).attitude.inverted();
    // The rotation that leads from the first attitude to the second must map +X to -X; comparing
    // the two quaternions directly would also depend on their signs.
    const QVector3D x = between.rotatedVector({1, 0, 0});
    QVERIFY(near(x.x(), -1.0f, 1e-4f));
    QVERIFY(near(first.zMin(), 0.0f, 1e-4f) && near(second.zMin(), 0.0f, 1e-4f));
}

void tst_DentalLayout::differentArchesLieInOneRow()
{
    LayoutScene scene;
    scene.add({40, 30, 5}, CtypeModel);
    scene.add({40, 20, 5}, CtypeModel);
    scene.add({40, 12, 5}, CtypeModel);
    const auto sorted
        = TrelDentalLayout::DentalModleCtypeSort(scene.models, scene.types, scene.state);
    TrelDentalLayout::CalcDentalCModleLayPos(scene.models, sorted, kLayoutW, kLayoutD);
    // Depths of 30, 20 and 12 mm are too unlike to nest: the boxes follow each other with a 6 mm
    // gap and share the back edge.
    for (int i = 1; i < 3; ++i) {
        QVERIFY(near(scene.box(i).xMin() - scene.box(i - 1).xMax(), 6.0f));
        QVERIFY(near(scene.box(i).yMax(), scene.box(0).yMax()));
    }
}

void tst_DentalLayout::rowChangesAtTheThirdSlotOnly()
{
    LayoutScene scene;
    // 16 and 15.5 are close enough to nest, the other depths are not. The fourth box would still
    // fit the 120 mm by its width, so the new row comes from the slot count and not from a full
    // tray.
    for (float depth : {16.0f, 15.5f, 10.0f, 6.0f, 3.0f})
        scene.add({20, depth, 4}, CtypeModel);
    const auto sorted
        = TrelDentalLayout::DentalModleCtypeSort(scene.models, scene.types, scene.state);
    TrelDentalLayout::CalcDentalCModleLayPos(scene.models, sorted, kLayoutW, kLayoutD);
    const float top = scene.box(0).yMax();
    QVERIFY(near(scene.box(2).yMax(), top));
    // The nested arch's row step: its depth and a fifth.
    const float d = scene.box(1).yMax() - scene.box(1).yMin();
    // For a depth of 15.5 the step is 15.5 + 3.1 = 18.6 mm towards the front.
    QVERIFY(near(scene.box(3).yMax(), top - (d + d / 5.0f)));
    QVERIFY(near(scene.box(4).yMax(), scene.box(3).yMax()));
    QVERIFY(near(scene.box(4).xMin() - scene.box(3).xMax(), 6.0f));
}

void tst_DentalLayout::mixedScenePlacesArchesFirst()
{
    LayoutScene scene;
    // Added first on purpose: the sort has to move index 0 behind both arches.
    scene.add({20, 10, 10}, OtherModel);
    scene.add({40, 30, 5}, CtypeModel);
    scene.add({40, 15, 5}, CtypeModel);
    // Saved beforehand, since the layout rewrites the models in place; a model that is no arch
    // must keep its attitude.
    const QQuaternion otherHeading = scene.models.at(0).attitude;
    const auto sorted
        = TrelDentalLayout::DentalModleCtypeSort(scene.models, scene.types, scene.state);
    QCOMPARE(sorted.at(0).first, 1);
    QCOMPARE(sorted.at(0).second, 230.0f);
    QCOMPARE(sorted.at(2).first, 0);
    TrelDentalLayout::CalcDentalMixModleLayPos(scene.models, sorted, scene.state.archCount,
                                               kLayoutW, kLayoutD);
    QVERIFY(near(scene.box(0).xMin() - scene.box(2).xMax(), 6.0f));
    QVERIFY(near(scene.box(0).yMax(), scene.box(1).yMax()));
    QCOMPARE(scene.models.at(0).attitude, otherHeading);
}

void tst_DentalLayout::flatCrownsPackAsANest()
{
    // Twelve crowns lying flat on a KOVA tray: the rows of the mixed layout string them
    // along the back edge, one beyond the tray, with one wrapped alone; nested, they are
    // one compact group on the tray.
    const float W = 192.0f, D = 120.0f;
    LayoutScene scene;
    for (int i = 0; i < 12; ++i)
        scene.add({12, 10, 9}, OtherModel);
    // Taken before either layout runs, so that both start from the same unplaced models.
    QList<TrelArrangeModel> rows = scene.models;
    const auto sorted
        = TrelDentalLayout::DentalModleCtypeSort(scene.models, scene.types, scene.state);
    TrelDentalLayout::CalcDentalMixModleLayPos(rows, sorted, scene.state.archCount, W, D);
    QCOMPARE(TrelDentalLayout::nestFlat(scene.models, W, D), 0);

    // Returns the area of the common bounding box. Both flags are reset on entry and written
    // through references, so a caller reads them before the next call.
    auto extent = [](const QList<TrelArrangeModel> &models, bool &onTray, bool &apart) {
        TrelBoundingBoxf all;
        onTray = apart = true;
        for (int i = 0; i < models.size(); ++i) {
            const TrelBoundingBoxf b = models.at(i).boundingBox();
            // 96 and 60 are half of W and D.
            onTray
                = onTray && b.xMin() >= -96 && b.xMax() <= 96 && b.yMin() >= -60 && b.yMax() <= 60;
            for (int j = i + 1; j < models.size(); ++j) {
                const TrelBoundingBoxf c = models.at(j).boundingBox();
                // Two boxes are apart when one axis separates them; touching edges still count as
                // apart.
                apart = apart
                        && (b.xMax() <= c.xMin() || c.xMax() <= b.xMin() || b.yMax() <= c.yMin()
                            || c.yMax() <= b.yMin());
            }
            all.expandBy(b);
        }
        return (all.xMax() - all.xMin()) * (all.yMax() - all.yMin());
    };
    bool onTray = false, apart = false;
    const float rowArea = extent(rows, onTray, apart);
    // In one row twelve crowns would need 12 * 12 + 11 * 6 = 210 mm, more than the 192 mm of the
    // tray.
    QVERIFY(!onTray);
    const float nestArea = extent(scene.models, onTray, apart);
    QVERIFY(onTray);
    QVERIFY(apart);
    // Twelve 12 x 10 footprints 6 mm apart fill about 3 x 4 cells of 18 x 16 mm.
    QVERIFY2(nestArea < 0.5f * rowArea && nestArea < 4000.0f,
             qPrintable(QString::number(nestArea)));
}

void tst_DentalLayout::standingStyle_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<float>("width");
    QTest::addColumn<TrelDentalLayout::Layoutstyle>("style");
    // Each thickness 8 mm and 6 mm apart, 10 mm more: t = 14 n + 10 against D = 70, W = 120.
    QTest::newRow("empty") << 0 << 30.0f << TrelDentalLayout::OneColumn;
    // t = 66 stays within the depth of 70.
    QTest::newRow("one column") << 4 << 30.0f << TrelDentalLayout::OneColumn;
    // t = 80 is past the depth but within the width of 120.
    QTest::newRow("one row") << 5 << 30.0f << TrelDentalLayout::OneRow;
    // t = 122 is past the width too; four to a column give 66 again, which fits the depth.
    QTest::newRow("two columns") << 8 << 30.0f << TrelDentalLayout::TwoColumns;
    // Five to a column would give 80, past the depth, but five to a row fit the width. Two rows of
    // 30 mm take 60 of the 70 mm.
    QTest::newRow("two rows") << 10 << 30.0f << TrelDentalLayout::TwoRows;
    // Same count as above, but two rows of 40 mm would need 80 mm of depth.
    QTest::newRow("two columns long") << 10 << 40.0f << TrelDentalLayout::TwoColumnsLong;
}

void tst_DentalLayout::standingStyle()
{
    QFETCH(int, count);
    QFETCH(float, width);
    QFETCH(TrelDentalLayout::Layoutstyle, style);
    LayoutScene scene;
    for (int i = 0; i < count; ++i)
        scene.add({width, 20, 8}, CtypeModel);
    // Starts at an impossible value, so that the empty scene shows that 0 was really written.
    float total = -1.0f;
    QCOMPARE(TrelDentalLayout::calcTotalThick(scene.models, kLayoutW, kLayoutD, total), style);
    // The total leaves out the extra 10 mm used for choosing the style: five models give 70, not
    // 80.
    QVERIFY(near(total, 14.0f * float(count)));
}

void tst_DentalLayout::tiltZeroStandsUpright()
{
    LayoutScene scene;
    scene.add({30, 20, 8}, CtypeModel);
    scene.add({30, 20, 8}, OtherModel);
    float total = 0.0f;
    const auto style = TrelDentalLayout::calcTotalThick(scene.models, kLayoutW, kLayoutD, total);
    QCOMPARE(style, TrelDentalLayout::OneColumn);
    TrelDentalLayout::DentalModleLayoutStand(scene.models, scene.types, style, 0.0f, total,
                                             kLayoutW, kLayoutD);
    // A quarter turn about X puts the 8 mm along Y and the 20 mm upright. The other model is then
    // turned about Y as well, which makes its 30 mm the height.
    const QQuaternion standing = QQuaternion::fromAxisAndAngle(1, 0, 0, 90);
    QVERIFY(qFuzzyCompare(scene.models.at(0).attitude, standing));
    QVERIFY(qFuzzyCompare(scene.models.at(1).attitude,
                          QQuaternion::fromAxisAndAngle(0, 1, 0, -90) * standing));
    for (int i = 0; i < 2; ++i)
        QVERIFY(near(scene.box(i).zMin(), 0.0f, 1e-4f));
}

void tst_DentalLayout::deepGroupEndsInsideTheBackEdge_data()
{
    QTest::addColumn<float>("width");
    QTest::addColumn<bool>("deep");
    // An 80 mm group cannot lie within a depth of 70, so it is held at the back edge instead of
    // centred.
    QTest::newRow("shallower, centred") << 30.0f << false;
    QTest::newRow("deeper, 5 mm inside") << 80.0f << true;
}

void tst_DentalLayout::deepGroupEndsInsideTheBackEdge()
{
    QFETCH(float, width);
    QFETCH(bool, deep);
    LayoutScene scene;
    for (int i = 0; i < 5; ++i)
        scene.add({width, 20, 8}, CtypeModel);
    float total = 0.0f;
    const auto style = TrelDentalLayout::calcTotalThick(scene.models, kLayoutW, kLayoutD, total);
    QCOMPARE(style, TrelDentalLayout::OneRow);
    TrelDentalLayout::DentalModleLayoutStand(scene.models, scene.types, style, 0.0f, total,
                                             kLayoutW, kLayoutD);
    TrelBoundingBoxf all = scene.box(0);
    for (int i = 1; i < 5; ++i)
        all.expandBy(scene.box(i));
    if (deep) {
        // 35 - 5 = 30.
        QVERIFY(near(all.yMax(), kLayoutD / 2.0f - 5.0f));
    } else {
        // Opposite edges that sum to zero mean a group centred on the origin.
        QVERIFY(near(all.yMax() + all.yMin(), 0.0f));
    }
    QVERIFY(near(all.xMax() + all.xMin(), 0.0f));
}

TREL_TEST_GUILESS_MAIN(tst_DentalLayout)
#include "tst_dentallayout.moc"
