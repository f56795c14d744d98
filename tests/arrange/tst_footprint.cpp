#include "ArrangeTestMeshes.h"
#include "TrelTestMain.h"
#include "arrange/TrelGenerateNFP.h"

using ArrangeTest::meshOf;
using ArrangeTest::place;

namespace {

using FootprintPoints = QList<QPointF>;

QSharedPointer<TrelModelData> flatMesh(const QList<QPointF> &points)
{
    QList<QVector3D> vertices;
    for (const QPointF &p : points)
        vertices << QVector3D(float(p.x()), float(p.y()), 1.0f);
    return meshOf(vertices, {}, false);
}

void compareFootprints(const FootprintPoints &actual, const FootprintPoints &expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QVERIFY2(
            std::abs(actual[i].x() - expected[i].x()) < 1e-5
                && std::abs(actual[i].y() - expected[i].y()) < 1e-5,
            qPrintable(
                QStringLiteral("point %1: (%2, %3)").arg(i).arg(actual[i].x()).arg(actual[i].y())));
    }
}

} // namespace

class tst_Footprint : public QObject
{
    Q_OBJECT
private slots:
    void outline_data();
    void outline();
    void mirrorFlags_data();
    void mirrorFlags();
};

void tst_Footprint::outline_data()
{
    QTest::addColumn<FootprintPoints>("vertices");
    QTest::addColumn<FootprintPoints>("expected");
    const FootprintPoints square{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    QTest::newRow("square and its centre")
        << FootprintPoints{{4, 4}, {2, 2}, {0, 4}, {4, 0}, {0, 0}} << square;
    QTest::newRow("collinear points along the edges")
        << FootprintPoints{{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {1, 4}, {0, 4}, {0, 1}}
        << square;
    QTest::newRow("repeated corners")
        << FootprintPoints{{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 4}, {0, 0}} << square;
    QTest::newRow("least x, least y first")
        << FootprintPoints{{3, 5}, {-1, 2}, {-1, -2}, {6, 0}}
        << FootprintPoints{{-1, -2}, {6, 0}, {3, 5}, {-1, 2}, {-1, -2}};
    QTest::newRow("two vertices") << FootprintPoints{{0, 0}, {4, 4}} << FootprintPoints{};
    QTest::newRow("no vertices") << FootprintPoints{} << FootprintPoints{};
}

void tst_Footprint::outline()
{
    QFETCH(FootprintPoints, vertices);
    QFETCH(FootprintPoints, expected);
    const FootprintPoints footprint
        = TrelGenerateNFP::generateProjectPath(place(flatMesh(vertices)).copy());
    compareFootprints(footprint, expected);
    // Counter-clockwise: positive signed area.
    double twiceArea = 0.0;
    for (qsizetype i = 0; i + 1 < footprint.size(); ++i)
        twiceArea
            += footprint[i].x() * footprint[i + 1].y() - footprint[i + 1].x() * footprint[i].y();
    QVERIFY(footprint.isEmpty() || twiceArea > 0.0);
}

void tst_Footprint::mirrorFlags_data()
{
    QTest::addColumn<int>("mirror");
    QTest::addColumn<QQuaternion>("attitude");
    QTest::addColumn<FootprintPoints>("expected");
    const QQuaternion none;
    // A triangle off the axes, so that every mirror shows.
    QTest::newRow("none") << 0 << none << FootprintPoints{{1, 1}, {5, 1}, {1, 3}, {1, 1}};
    QTest::newRow("x") << 1 << none << FootprintPoints{{-5, 1}, {-1, 1}, {-1, 3}, {-5, 1}};
    QTest::newRow("y") << 2 << none << FootprintPoints{{1, -3}, {5, -1}, {1, -1}, {1, -3}};
    QTest::newRow("x and y") << 3 << none
                             << FootprintPoints{{-5, -1}, {-1, -3}, {-1, -1}, {-5, -1}};
    QTest::newRow("z alone") << 4 << none << FootprintPoints{{1, 1}, {5, 1}, {1, 3}, {1, 1}};
}

void tst_Footprint::mirrorFlags()
{
    QFETCH(int, mirror);
    QFETCH(QQuaternion, attitude);
    QFETCH(FootprintPoints, expected);
    const auto mesh = flatMesh({{1, 1}, {5, 1}, {1, 3}});
    const FootprintPoints footprint = TrelGenerateNFP::generateProjectPath(
        place(mesh, QVector3D(30, 40, 0), attitude, QVector3D(1, 1, 1), mirror).copy());
    compareFootprints(footprint, expected);
}

TREL_TEST_GUILESS_MAIN(tst_Footprint)
#include "tst_footprint.moc"
