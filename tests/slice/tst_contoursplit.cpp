#include "TrelTestMain.h"

#include "meshlib/Polyline.h"
#include "slice/TrelLayerFilter.h"

#include <QTest>

namespace {

Slic3r::Polyline splitPolyline(std::initializer_list<Slic3r::Point> points)
{
    return Slic3r::Polyline(points);
}

} // namespace

class tst_ContourSplit : public QObject
{
    Q_OBJECT

private slots:
    void splitting_data();
    void splitting();
    void polylineRepair();
};

void tst_ContourSplit::splitting_data()
{
    QTest::addColumn<QList<QPolygon>>("input");
    QTest::addColumn<QList<QPolygon>>("expected");

    const QPolygon square(
        {QPoint(0, 0), QPoint(20000, 0), QPoint(20000, 20000), QPoint(0, 20000), QPoint(0, 0)});
    QTest::newRow("closed square stays") << QList<QPolygon>{square} << QList<QPolygon>{square};
    const QPolygon hook({QPoint(0, 0), QPoint(20000, 0), QPoint(20000, 20000), QPoint(0, 500),
                         QPoint(-20000, 500)});
    QTest::newRow("hook: the loop alone")
        << QList<QPolygon>{hook}
        << QList<QPolygon>{QPolygon({QPoint(0, 0), QPoint(20000, 0), QPoint(20000, 20000)})};
    QTest::newRow("cut contours go after the others")
        << QList<QPolygon>{hook, square}
        << QList<QPolygon>{square,
                           QPolygon({QPoint(0, 0), QPoint(20000, 0), QPoint(20000, 20000)})};
    const QPolygon far({QPoint(0, 0), QPoint(20000, 0), QPoint(20000, 20000), QPoint(0, 5000),
                        QPoint(-20000, 5000)});
    QTest::newRow("no near return stays") << QList<QPolygon>{far} << QList<QPolygon>{far};
    const QPolygon three({QPoint(0, 0), QPoint(20000, 0), QPoint(40000, 0)});
    QTest::newRow("three points stay") << QList<QPolygon>{three} << QList<QPolygon>{three};
    QTest::newRow("empty") << QList<QPolygon>{} << QList<QPolygon>{};
}

void tst_ContourSplit::splitting()
{
    QFETCH(QList<QPolygon>, input);
    QFETCH(QList<QPolygon>, expected);
    QCOMPARE(TrelLayerFilter::splitPolygonIntList(input), expected);
}

void tst_ContourSplit::polylineRepair()
{
    using Slic3r::Point;
    const Slic3r::Polyline closed
        = splitPolyline({Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 0)});
    const Slic3r::Polyline openA = splitPolyline({Point(20, 0), Point(30, 0)});
    const Slic3r::Polyline openB = splitPolyline({Point(40, 0), Point(50, 0)});
    const Slic3r::Polyline openC = splitPolyline({Point(60, 0), Point(70, 5)});

    bool changed = true;
    std::vector<Slic3r::Polyline> out
        = TrelLayerFilter::repairPolygonList({openA, closed, openB, openC}, changed);
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(out.front().points, closed.points);
    QVERIFY(changed);

    out = TrelLayerFilter::repairPolygonList({openA, splitPolyline({Point(1, 1)}), closed},
                                             changed);
    QVERIFY(!changed);
    QCOMPARE(out.size(), size_t(2));
    QCOMPARE(out[0].points, closed.points);
    QCOMPARE(out[1].points, openA.points);

    changed = true;
    out = TrelLayerFilter::repairPolygonList({openA}, changed);
    QVERIFY(changed);
    QCOMPARE(out.size(), size_t(1));
}

TREL_TEST_GUILESS_MAIN(tst_ContourSplit)
#include "tst_contoursplit.moc"
