#include "TrelTestMain.h"

#include "scene/TrelModelInstance.h"
#include "support/TrelUnsupportedMarks.h"

#include <QTest>

// The markers of points left without a support: capped whatever a generation left, and
// built when the points or a model's placement change, not for every frame.
class tst_UnsupportedMarks : public QObject
{
    Q_OBJECT

private slots:
    void pointsPastTheCapAreThinnedEvenly_data();
    void pointsPastTheCapAreThinnedEvenly();
    void markersAreBuiltOncePerChange();
};

void tst_UnsupportedMarks::pointsPastTheCapAreThinnedEvenly_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("shown");
    QTest::addRow("a few") << 9 << 9;
    QTest::addRow("at the cap") << TrelUnsupportedMarks::maxPoints
                                << TrelUnsupportedMarks::maxPoints;
    QTest::addRow("a whole model's samples") << 300000 << TrelUnsupportedMarks::maxPoints;
}

void tst_UnsupportedMarks::pointsPastTheCapAreThinnedEvenly()
{
    QFETCH(int, given);
    QFETCH(int, shown);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    QList<QVector3D> points;
    for (int k = 0; k < given; ++k)
        points << QVector3D(float(k), 0, 0);
    TrelUnsupportedMarks marks;
    marks.setPoints(instance, points);
    const QList<QVector3D> kept = marks.shownPoints();
    QCOMPARE(kept.size(), shown);
    // Spread over the whole row, not its first stretch.
    QCOMPARE(kept.first().x(), 0.0f);
    QVERIFY(kept.last().x() >= float(given - 1 - given / shown));
    QCOMPARE(marks.markerVertices().size(), 24 * shown);
    // A second model's marks do not pass the cap either.
    marks.setPoints(QSharedPointer<TrelModelInstance>::create(), points);
    QVERIFY(marks.markerVertices().size() <= 24 * TrelUnsupportedMarks::maxPoints);
}

void tst_UnsupportedMarks::markersAreBuiltOncePerChange()
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    bool supported = true;
    TrelUnsupportedMarks marks([&supported](TrelModelInstance *) { return supported; });
    marks.setPoints(instance, {QVector3D(1, 2, 3), QVector3D(4, 5, 6)});
    const QVector3D *built = marks.markerVertices().constData();
    QCOMPARE(marks.markerVertices().size(), 48);
    // Frame after frame with nothing changed: the same list, not built again.
    for (int frame = 0; frame < 3; ++frame)
        QCOMPARE(marks.markerVertices().constData(), built);
    // Moved: built again where the model is now.
    const QVector3D first = marks.markerVertices().first();
    instance->setPosition(instance->getPosition() + QVector3D(0, 3, 0));
    QCOMPARE(marks.markerVertices().first(), first + QVector3D(0, 3, 0));
    // Its supports gone: none shown, until they come back.
    supported = false;
    QVERIFY(marks.markerVertices().isEmpty());
    supported = true;
    QCOMPARE(marks.markerVertices().size(), 48);
    marks.clear();
    QVERIFY(marks.markerVertices().isEmpty());
}

TREL_TEST_GUILESS_MAIN(tst_UnsupportedMarks)
#include "tst_unsupportedmarks.moc"
