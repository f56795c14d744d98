#include "InstanceTestFakes.h"
#include "TrelTestMain.h"
#include "scene/TrelInstanceLocation.h"

#include <cmath>

using ModelList = QList<QSharedPointer<TrelModelInstance>>;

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
    void randomSpotOutsideHeight_data();
    void randomSpotOutsideHeight();
    void nullInstanceAndSelfAreIgnored();
    void managerReadsProviderEachCall();
    void addingPlacesEachBesideTheOthers();
};

void tst_InstanceLocation::staysAtCentre_data()
{
    QTest::addColumn<QVector3D>("tray");
    QTest::addColumn<QVector3D>("size");
    QTest::addColumn<bool>("withNeighbour");

    QTest::newRow("empty tray") << kTray << QVector3D(10, 10, 10) << false;
    QTest::newRow("as wide as the tray") << kTray << QVector3D(100, 10, 10) << true;
    QTest::newRow("wider than the tray") << kTray << QVector3D(140, 10, 10) << true;
    QTest::newRow("as deep as the tray") << kTray << QVector3D(10, 60, 10) << true;
    QTest::newRow("no tray") << QVector3D() << QVector3D(10, 10, 10) << true;
    QTest::newRow("tray of NaN") << QVector3D(qQNaN(), 60, 150) << QVector3D(10, 10, 10) << true;
    QTest::newRow("model without a box") << kTray << QVector3D() << true;
}

void tst_InstanceLocation::staysAtCentre()
{
    QFETCH(QVector3D, tray);
    QFETCH(QVector3D, size);
    QFETCH(bool, withNeighbour);

    auto model = QSharedPointer<TrelModelInstance>::create();
    if (!size.isNull())
        model = makeModel(size.x(), size.y(), size.z());
    model->setPosition(QVector3D(30, -20, 7));
    ModelList occupied;
    if (withNeighbour)
        occupied << placedAt(QVector3D(0, 0, 0));

    TrelInstanceLocation::findInstanceLocation(model.data(), occupied, tray);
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
    TrelInstanceLocation::findInstanceLocation(model.data(), occupied, kTray);
    QCOMPARE(model->getPosition(), expected);
    QVERIFY(!overlapsAny(*model, occupied));
}

void tst_InstanceLocation::randomSpotOutsideHeight_data()
{
    QTest::addColumn<float>("bottom");
    QTest::addColumn<float>("height");

    QTest::newRow("below the tray") << -1.0f << 10.0f;
    QTest::newRow("above the build height") << 0.0f << 151.0f;
}

void tst_InstanceLocation::randomSpotOutsideHeight()
{
    QFETCH(float, bottom);
    QFETCH(float, height);

    const ModelList occupied{placedAt(QVector3D(0, 0, 0))};
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto model = makeModel(10, 10, height);
        model->setPosition(QVector3D(0, 0, bottom));
        TrelInstanceLocation::findInstanceLocation(model.data(), occupied, kTray);
        const QVector3D p = model->getPosition();
        QCOMPARE(p.z(), bottom);
        QCOMPARE(p.x(), std::trunc(p.x()));
        QCOMPARE(p.y(), std::trunc(p.y()));
        QVERIFY(p.x() >= -45 && p.x() <= 45);
        QVERIFY(p.y() >= -25 && p.y() <= 25);
    }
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
