#include "InstanceTestFakes.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "scene/TrelInstanceLocation.h"

#include <QElapsedTimer>

#include <cmath>

using ModelList = QList<QSharedPointer<TrelModelInstance>>;
using Outcome = TrelInstanceLocation::Outcome;
Q_DECLARE_METATYPE(TrelInstanceLocation::Outcome)

namespace {

const QVector3D kTray(100.0f, 60.0f, 150.0f);

QSharedPointer<TrelModelInstance> placedAt(const QVector3D &position, float w = 10.0f,
                                           float d = 10.0f, float h = 10.0f)
{
    auto model = makeModel(w, d, h);
    model->setPosition(position);
    return model;
}

bool overlapsAny(const TrelModelInstance &model, const ModelList &others)
{
    const TrelBoundingBoxf a = model.getBoundingBox();
    for (const auto &other : others) {
        const TrelBoundingBoxf b = other->getBoundingBox();
        if (std::max(a.xMin(), b.xMin()) <= std::min(a.xMax(), b.xMax())
            && std::max(a.yMin(), b.yMin()) <= std::min(a.yMax(), b.yMax())
            && std::max(a.zMin(), b.zMin()) <= std::min(a.zMax(), b.zMax()))
            return true;
    }
    return false;
}

} // namespace

class tst_InstanceLocation : public QObject
{
    Q_OBJECT
private slots:
    void staysAtCentre_data();
    void staysAtCentre();
    void besideNeighbour_data();
    void besideNeighbour();
    void outsideHeightIsPlacedAllTheSame_data();
    void outsideHeightIsPlacedAllTheSame();
    void trayGridFindsRoomTheNeighboursMiss();
    void turnedAQuarterWhereOnlyThatFits();
    void fullTrayEndsAtARandomSpotOnIt();
    void batchLandsApartOrIsToldOnce_data();
    void batchLandsApartOrIsToldOnce();
    void nullInstanceAndSelfAreIgnored();
    void managerReadsProviderEachCall();
    void addingPlacesEachBesideTheOthers();
};

void tst_InstanceLocation::staysAtCentre_data()
{
    QTest::addColumn<QVector3D>("tray");
    QTest::addColumn<QVector3D>("size");
    QTest::addColumn<bool>("withNeighbour");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("empty tray") << kTray << QVector3D(10, 10, 10) << false << Outcome::Placed;
    QTest::newRow("as wide as the tray")
        << kTray << QVector3D(100, 10, 10) << true << Outcome::TooLarge;
    QTest::newRow("wider than the tray, empty tray")
        << kTray << QVector3D(140, 10, 10) << false << Outcome::TooLarge;
    QTest::newRow("as deep as the tray")
        << kTray << QVector3D(10, 60, 10) << true << Outcome::TooLarge;
    QTest::newRow("no tray") << QVector3D() << QVector3D(10, 10, 10) << true << Outcome::NoTray;
    QTest::newRow("tray of NaN") << QVector3D(qQNaN(), 60, 150) << QVector3D(10, 10, 10) << true
                                 << Outcome::NoTray;
    QTest::newRow("model without a box") << kTray << QVector3D() << true << Outcome::NoTray;
}

void tst_InstanceLocation::staysAtCentre()
{
    QFETCH(QVector3D, tray);
    QFETCH(QVector3D, size);
    QFETCH(bool, withNeighbour);
    QFETCH(Outcome, outcome);

    auto model = QSharedPointer<TrelModelInstance>::create();
    if (!size.isNull())
        model = makeModel(size.x(), size.y(), size.z());
    model->setPosition(QVector3D(30, -20, 7));
    ModelList occupied;
    if (withNeighbour)
        occupied << placedAt(QVector3D(0, 0, 0));

    QCOMPARE(TrelInstanceLocation::findInstanceLocation(model.data(), occupied, tray), outcome);
    QCOMPARE(model->getPosition(), QVector3D(0, 0, 7));
}

void tst_InstanceLocation::besideNeighbour_data()
{
    QTest::addColumn<ModelList>("occupied");
    QTest::addColumn<QVector3D>("expected");

    // A 10 mm model beside a 10 mm neighbour: centres 14 mm apart, 4 mm between boxes.
    QTest::newRow("-x side first")
        << ModelList{placedAt(QVector3D(0, 0, 0))} << QVector3D(-14, 0, 0);
    QTest::newRow("+x when -x leaves the tray")
        << ModelList{placedAt(QVector3D(-40, 0, 0))} << QVector3D(-26, 0, 0);
    // Tray x runs over [-50, 50]; a neighbour at the -x edge with another on its +x side.
    QTest::newRow("+y when both x sides are taken or off the tray")
        << ModelList{placedAt(QVector3D(-44, 0, 0)), placedAt(QVector3D(-30, 0, 0))}
        << QVector3D(-44, 14, 0);
    QTest::newRow("-y when +y leaves the tray")
        << ModelList{placedAt(QVector3D(-44, 24, 0)), placedAt(QVector3D(-30, 24, 0))}
        << QVector3D(-44, 10, 0);
    // Every side of the first is blocked (by the others or the tray's corner).
    QTest::newRow("around the next model when the first is boxed in")
        << ModelList{placedAt(QVector3D(44, 24, 0)), placedAt(QVector3D(30, 24, 0)),
                     placedAt(QVector3D(44, 10, 0))}
        << QVector3D(16, 24, 0);
}

void tst_InstanceLocation::besideNeighbour()
{
    QFETCH(ModelList, occupied);
    QFETCH(QVector3D, expected);

    auto model = makeModel();
    QCOMPARE(TrelInstanceLocation::findInstanceLocation(model.data(), occupied, kTray),
             Outcome::Placed);
    QCOMPARE(model->getPosition(), expected);
    QVERIFY(!overlapsAny(*model, occupied));
}

void tst_InstanceLocation::outsideHeightIsPlacedAllTheSame_data()
{
    QTest::addColumn<float>("bottom");
    QTest::addColumn<float>("height");

    QTest::newRow("below the tray") << -1.0f << 10.0f;
    QTest::newRow("above the build height") << 0.0f << 151.0f;
}

void tst_InstanceLocation::outsideHeightIsPlacedAllTheSame()
{
    // Its height is the model's own matter: it still gets a free spot, never one on top
    // of another model.
    QFETCH(float, bottom);
    QFETCH(float, height);

    const ModelList occupied{placedAt(QVector3D(0, 0, 0))};
    auto model = makeModel(10, 10, height);
    model->setPosition(QVector3D(0, 0, bottom));
    QCOMPARE(TrelInstanceLocation::findInstanceLocation(model.data(), occupied, kTray),
             Outcome::Placed);
    QCOMPARE(model->getPosition(), QVector3D(-14, 0, bottom));
    QVERIFY(!overlapsAny(*model, occupied));
    QVERIFY(!TrelInstanceLocation::modelFitsHeight(*model, kTray));
}

void tst_InstanceLocation::trayGridFindsRoomTheNeighboursMiss()
{
    // A long model across the back and a small one in the front middle: every side of
    // both is off the tray or on the other, yet both front corners have room.
    const ModelList occupied{placedAt(QVector3D(0, 15, 0), 80, 20),
                             placedAt(QVector3D(0, -19, 0), 30, 20)};
    auto model = makeModel(30, 30);
    QCOMPARE(TrelInstanceLocation::findInstanceLocation(model.data(), occupied, kTray),
             Outcome::Placed);
    // The free whole-millimetre spot nearest the centre, 4 mm from both.
    QCOMPARE(model->getPosition(), QVector3D(-34, -14, 0));
    QVERIFY(!overlapsAny(*model, occupied));
}

void tst_InstanceLocation::turnedAQuarterWhereOnlyThatFits()
{
    // A model of 40 x 20 beside one in the middle of a 100 x 60 tray: its own heading has
    // no room beside it (26 mm to either side, 16 mm before and behind), turned it has.
    const ModelList occupied{placedAt(QVector3D(0, 0, 0), 40, 20)};
    auto model = makeModel(40, 20);
    QCOMPARE(TrelInstanceLocation::findInstanceLocation(model.data(), occupied, kTray),
             Outcome::Placed);
    QVERIFY(!overlapsAny(*model, occupied));
    const TrelBoundingBoxf b = model->getBoundingBox();
    QVERIFY(b.xMin() >= -50 && b.xMax() <= 50 && b.yMin() >= -30 && b.yMax() <= 30);
    QVERIFY(std::abs((b.xMax() - b.xMin()) - 20.0f) < 1e-3f);

    // Where the heading it has fits, it keeps it.
    auto small = makeModel(20, 20);
    QCOMPARE(TrelInstanceLocation::findInstanceLocation(small.data(), occupied, kTray),
             Outcome::Placed);
    QCOMPARE(small->getAttitude(), QQuaternion());

    // Where neither fits, the heading is given back with the random spot.
    const ModelList full{placedAt(QVector3D(0, 0, 0), 90, 50)};
    auto large = makeModel(40, 20);
    QCOMPARE(TrelInstanceLocation::findInstanceLocation(large.data(), full, kTray),
             Outcome::NoFreePlace);
    QCOMPARE(large->getAttitude(), QQuaternion());
}

void tst_InstanceLocation::fullTrayEndsAtARandomSpotOnIt()
{
    const ModelList occupied{placedAt(QVector3D(0, 0, 0), 92, 52)};
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto model = makeModel();
        QCOMPARE(TrelInstanceLocation::findInstanceLocation(model.data(), occupied, kTray),
                 Outcome::NoFreePlace);
        const QVector3D p = model->getPosition();
        QCOMPARE(p.x(), std::trunc(p.x()));
        QCOMPARE(p.y(), std::trunc(p.y()));
        QVERIFY(p.x() >= -45 && p.x() <= 45);
        QVERIFY(p.y() >= -25 && p.y() <= 25);
    }
    // Nothing of the tray is free for a corner filling either; the model stays put.
    auto model = makeModel();
    model->setPosition(QVector3D(3, 4, 0));
    QVERIFY(!TrelInstanceLocation::findCornerLocation(model.data(), occupied, kTray));
    QCOMPARE(model->getPosition(), QVector3D(3, 4, 0));
}

void tst_InstanceLocation::batchLandsApartOrIsToldOnce_data()
{
    QTest::addColumn<QVector3D>("tray");
    QTest::addColumn<QVector3D>("size");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("apart");
    QTest::addColumn<QString>("told");

    // Four arches side by side in two rows: the first one in the middle would leave the
    // others no room.
    QTest::newRow("four arches on a KOVA tray")
        << QVector3D(192, 120, 180) << QVector3D(66, 48, 20) << 4 << true << QString();
    QTest::newRow("eight crowns") << QVector3D(192, 120, 180) << QVector3D(12, 10, 9) << 8 << true
                                  << QString();
    QTest::newRow("200 models on a small tray")
        << QVector3D(100, 60, 150) << QVector3D(10, 10, 10) << 200 << false
        << QStringLiteral("No free place on the tray: use Arrange");
    QTest::newRow("larger than the tray") << QVector3D(100, 60, 150) << QVector3D(120, 10, 10) << 1
                                          << true << QStringLiteral("larger than the tray");
    QTest::newRow("taller than the printer")
        << QVector3D(100, 60, 150) << QVector3D(10, 10, 160) << 2 << true
        << QStringLiteral("taller than the printer");
}

void tst_InstanceLocation::batchLandsApartOrIsToldOnce()
{
    QFETCH(QVector3D, tray);
    QFETCH(QVector3D, size);
    QFETCH(int, count);
    QFETCH(bool, apart);
    QFETCH(QString, told);

    TrelScriptedDialogs dialogs;
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    FakeBuildArea area(tray);
    manager.setBuildAreaProvider(&area);
    ModelList models;
    TrelModelInstanceManager::EntryList entries;
    for (int i = 0; i < count; ++i) {
        models << makeModel(size.x(), size.y(), size.z());
        entries << makeEntry(models.last());
    }
    QElapsedTimer clock;
    clock.start();
    manager.addInstanceEntryList(entries, true);
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));

    QCOMPARE(dialogs.messages.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QVERIFY2(dialogs.messages.first().text.contains(told),
                 qPrintable(dialogs.messages.first().text));
    bool allApart = true;
    for (int i = 0; i < models.size(); ++i) {
        ModelList others = models;
        others.removeAt(i);
        allApart = allApart && !overlapsAny(*models[i], others);
        const TrelBoundingBoxf b = models[i]->getBoundingBox();
        // Nothing leaves the tray that fits on it.
        if (size.x() < tray.x())
            QVERIFY(b.xMin() >= -tray.x() / 2 && b.xMax() <= tray.x() / 2
                    && b.yMin() >= -tray.y() / 2 && b.yMax() <= tray.y() / 2);
    }
    QCOMPARE(allApart, apart);
}

void tst_InstanceLocation::nullInstanceAndSelfAreIgnored()
{
    TrelInstanceLocation::findInstanceLocation(nullptr, {placedAt(QVector3D())}, kTray);

    auto model = makeModel();
    model->setPosition(QVector3D(5, 5, 0));
    // Only itself and a null pointer to avoid: as on an empty tray.
    TrelInstanceLocation::findInstanceLocation(model.data(), {model, {}}, kTray);
    QCOMPARE(model->getPosition(), QVector3D(0, 0, 0));
}

void tst_InstanceLocation::managerReadsProviderEachCall()
{
    TrelModelInstanceManager manager;
    const ModelList occupied{placedAt(QVector3D(0, 0, 0))};
    auto model = makeModel();

    // No printer store wired: no tray, the centre.
    manager.findInstanceLocation(model.data(), occupied);
    QCOMPARE(model->getPosition(), QVector3D(0, 0, 0));

    FakeBuildArea area(kTray);
    manager.setBuildAreaProvider(&area);
    manager.findInstanceLocation(model.data(), occupied);
    QCOMPARE(model->getPosition(), QVector3D(-14, 0, 0));

    // A printer change reaches the next placement: a tray too narrow for the model.
    area.area = QVector3D(8, 60, 150);
    manager.findInstanceLocation(model.data(), occupied);
    QCOMPARE(model->getPosition(), QVector3D(0, 0, 0));
}

void tst_InstanceLocation::addingPlacesEachBesideTheOthers()
{
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    FakeBuildArea area(QVector3D(200, 200, 150));
    manager.setBuildAreaProvider(&area);

    ModelList models;
    TrelModelInstanceManager::EntryList entries;
    for (int i = 0; i < 4; ++i) {
        models << makeModel();
        entries << makeEntry(models.last());
    }
    manager.addInstanceEntryList(entries, true);

    QCOMPARE(models[0]->getPosition(), QVector3D(0, 0, 0));
    QCOMPARE(models[1]->getPosition(), QVector3D(-14, 0, 0));
    for (int i = 0; i < models.size(); ++i) {
        ModelList others = models;
        others.removeAt(i);
        QVERIFY2(!overlapsAny(*models[i], others), qPrintable(QString::number(i)));
        // The entry's snapshot is the placed position.
        QCOMPARE(entries[i]->position, models[i]->getPosition());
    }
}

TREL_TEST_GUILESS_MAIN(tst_InstanceLocation)
#include "tst_instancelocation.moc"
