#include "TrelTestMain.h"
#include "arrange/TrelDentalImage.h"

#include <QPainter>
#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(PrintType)

namespace {

// A one-pixel 8-connected line from a to b, both ends included.
void plotSkeletonLine(QImage &image, QPoint a, QPoint b)
{
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), sx = x < b.x() ? 1 : -1;
    const int dy = -std::abs(b.y() - y), sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        image.scanLine(y)[x] = 255;
        if (x == b.x() && y == b.y())
            return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// A 64 x 64 skeleton of the given polylines.
QImage skeletonOf(const QList<QList<QPoint>> &lines)
{
    QImage image = TrelDentalImage::toGray(QImage(64, 64, QImage::Format_RGB32));
    image.fill(0);
    for (const QList<QPoint> &line : lines)
        for (qsizetype i = 0; i + 1 < line.size(); ++i)
            plotSkeletonLine(image, line.at(i), line.at(i + 1));
    return image;
}

double alphaOf(QPoint e0, QPoint e1)
{
    return std::atan2(double(e0.y() - e1.y()), double(e0.x() - e1.x())) * 180.0 / 3.1415926535;
}

} // namespace

// The picture steps of the dental classification on drawn images.
class tst_DentalImage : public QObject
{
    Q_OBJECT
private slots:
    void greyConversion_data();
    void greyConversion();
    void dilationPaintsTheShiftedBlock();
    void thinningLeavesOnePixelLine();
    void classification_data();
    void classification();
    void closeEndsMergeAndSpursGo();
    void boneLine_data();
    void boneLine();
};

void tst_DentalImage::greyConversion_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("grey");
    QTest::newRow("white rgb32") << int(QImage::Format_RGB32) << QColor(Qt::white) << 255;
    QTest::newRow("black argb32") << int(QImage::Format_ARGB32) << QColor(Qt::black) << 0;
    QTest::newRow("weights") << int(QImage::Format_RGB32) << QColor(100, 50, 200)
                             << ((11 * 100 + 16 * 50 + 5 * 200) >> 5);
    // A framebuffer's RGBA byte order is converted, not left unset.
    QTest::newRow("rgba8888") << int(QImage::Format_RGBA8888) << QColor(100, 50, 200)
                              << ((11 * 100 + 16 * 50 + 5 * 200) >> 5);
    QTest::newRow("rgb888") << int(QImage::Format_RGB888) << QColor(Qt::white) << 255;
}

void tst_DentalImage::greyConversion()
{
    QFETCH(int, format);
    QFETCH(QColor, colour);
    QFETCH(int, grey);
    QImage source(5, 3, QImage::Format(format));
    source.fill(colour);
    const QImage result = TrelDentalImage::toGray(source);
    QCOMPARE(result.format(), QImage::Format_Indexed8);
    QCOMPARE(result.size(), source.size());
    QCOMPARE(result.color(17), qRgb(17, 17, 17));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(int(result.pixelIndex(x, y)), grey);
}

void tst_DentalImage::dilationPaintsTheShiftedBlock()
{
    QImage image = skeletonOf({});
    image.scanLine(20)[20] = 255;
    TrelDentalImage::dilate(image);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) {
            const bool inBlock = x >= 17 && x <= 22 && y >= 17 && y <= 22;
            QCOMPARE(image.pixelIndex(x, y) == 255, inBlock);
        }
    // Too near the border to be looked at.
    QImage edge = skeletonOf({});
    edge.scanLine(2)[30] = 255;
    TrelDentalImage::dilate(edge);
    QCOMPARE(int(edge.pixelIndex(29, 1)), 0);
}

void tst_DentalImage::thinningLeavesOnePixelLine()
{
    QImage image = skeletonOf({});
    for (int y = 28; y <= 34; ++y)
        for (int x = 10; x <= 50; ++x)
            image.scanLine(y)[x] = 255;
    TrelDentalImage::thin(image);
    for (int x = 14; x <= 46; ++x) {
        int column = 0;
        for (int y = 0; y < 64; ++y)
            column += image.pixelIndex(x, y) == 255 ? 1 : 0;
        QCOMPARE(column, 1);
    }
    const TrelSkeletonInfo info = TrelDentalImage::analyseSkeleton(image);
    QCOMPARE(info.endPoints.size(), 2);
}

void tst_DentalImage::classification_data()
{
    QTest::addColumn<QList<QPoint>>("line");
    QTest::addColumn<PrintType>("type");
    QTest::addColumn<double>("turn");
    QTest::addColumn<int>("arches");
    QTest::addColumn<int>("fewEnds");

    const auto row = [](const char *name, QList<QPoint> line, double turn) {
        QTest::newRow(name) << line << CtypeModel << turn << 1 << 0;
    };
    // Both ends on the +Y half (rows above the centre): the open side goes to -Y.
    row("rule 1", {{12, 10}, {32, 50}, {52, 12}}, alphaOf({12, 10}, {52, 12}) + 360.0);
    row("rule 2", {{12, 54}, {32, 14}, {50, 58}}, alphaOf({12, 54}, {50, 58}) + 180.0);
    // Ends on one row: exactly 180, already open towards -Y.
    row("rule 2, level ends", {{12, 50}, {32, 14}, {52, 50}}, 0.0);
    row("rule 3", {{54, 12}, {14, 32}, {54, 52}}, alphaOf({54, 12}, {54, 52}));
    row("rule 4", {{10, 12}, {50, 32}, {10, 52}}, alphaOf({10, 12}, {10, 52}) + 180.0);
    row("rule 5", {{20, 10}, {52, 12}, {44, 40}}, alphaOf({20, 10}, {44, 40}) + 360.0);
    row("rule 6", {{20, 24}, {54, 26}, {44, 54}}, alphaOf({20, 24}, {44, 54}) + 180.0);
    // Ends across both halves with their middle on the centre row: no rule, no turn.
    row("rule 7", {{20, 22}, {45, 17}, {44, 42}}, 0.0);
    QTest::newRow("bounds miss the centre")
        << QList<QPoint>{{36, 10}, {48, 40}, {60, 10}} << OtherModel << 0.0 << 0 << 1;
    QTest::newRow("bar") << QList<QPoint>{{10, 32}, {54, 32}} << OtherModel << 0.0 << 0 << 1;
    QTest::newRow("empty") << QList<QPoint>{} << OtherModel << 0.0 << 0 << 1;
}

void tst_DentalImage::classification()
{
    QFETCH(QList<QPoint>, line);
    QFETCH(PrintType, type);
    QFETCH(double, turn);
    QFETCH(int, arches);
    QFETCH(int, fewEnds);
    const QImage skeleton = skeletonOf({line});
    TrelDentalClassState state;
    const bool other = TrelDentalImage::parsePrintType(skeleton, state);
    QCOMPARE(state.currentType, type);
    QCOMPARE(other, type == OtherModel);
    QCOMPARE(state.archCount, arches);
    QCOMPARE(state.fewEndsCount, fewEnds);
    QCOMPARE(state.manyEndsCount, 0);
    QVERIFY2(std::abs(double(state.turnAngle) - turn) < 1e-3,
             qPrintable(QString::number(double(state.turnAngle))));
}

void tst_DentalImage::closeEndsMergeAndSpursGo()
{
    // A T whose bar ends lie 4 pixels apart and whose stem leaves the square of its end
    // off the middle: three ends, the first two merged.
    const QImage slanted = skeletonOf({{{10, 20}, {14, 20}}, {{12, 21}, {16, 50}}});
    TrelSkeletonInfo info = TrelDentalImage::analyseSkeleton(slanted);
    QCOMPARE(info.endPoints.size(), 3);
    QCOMPARE(info.mergedCount, 2);
    QCOMPARE(info.apex, QPoint(0, 0));
    TrelDentalClassState state;
    TrelDentalImage::parsePrintType(slanted, state);
    QCOMPARE(state.currentType, OtherModel);
    QCOMPARE(state.fewEndsCount, 1);

    // The same T with a straight stem: it crosses the stem end's square through the
    // middle cell of a side, two half-sides at once, and that end goes.
    const QImage straight = skeletonOf({{{10, 20}, {14, 20}}, {{12, 21}, {12, 50}}});
    info = TrelDentalImage::analyseSkeleton(straight);
    QCOMPARE(info.endPoints, (QList<QVector2D>{{10, 20}, {14, 20}}));

    // Many clean ends stay many.
    const QImage star = skeletonOf({{{5, 8}, {30, 30}, {58, 6}}, {{30, 30}, {36, 58}}});
    state = {};
    TrelDentalImage::parsePrintType(star, state);
    QCOMPARE(state.manyEndsCount, 1);
}

void tst_DentalImage::boneLine_data()
{
    QTest::addColumn<QList<QPoint>>("line");
    QTest::addColumn<QVector3D>("direction");
    const float r = float(1.0 / std::sqrt(2.0));
    // Ends given in scan order, so the first is a, the second b; +Y is up (rows down).
    QTest::newRow("b above the centre, right")
        << QList<QPoint>{{10, 10}, {50, 20}} << QVector3D(-40, 10, 0).normalized();
    QTest::newRow("b above the centre, left")
        << QList<QPoint>{{50, 10}, {10, 20}} << -QVector3D(40, 10, 0).normalized();
    QTest::newRow("both below, a left")
        << QList<QPoint>{{10, 40}, {50, 50}} << -QVector3D(-40, 10, 0).normalized();
    QTest::newRow("a above, b below right")
        << QList<QPoint>{{10, 10}, {50, 50}} << -QVector3D(-r, r, 0);
    QTest::newRow("a above, b below left")
        << QList<QPoint>{{50, 10}, {10, 50}} << -QVector3D(r, r, 0);
    QTest::newRow("one end") << QList<QPoint>{{20, 20}} << QVector3D();
}

void tst_DentalImage::boneLine()
{
    QFETCH(QList<QPoint>, line);
    QFETCH(QVector3D, direction);
    // One end: a ring with a tail.
    QImage image = line.size() == 1 ? skeletonOf(
                       {{{20, 20}, {30, 20}, {30, 30}, {20, 30}, {20, 20}}, {{31, 25}, {45, 25}}})
                                    : skeletonOf({line});
    const QVector3D found = TrelDentalImage::boneLineDirection(image);
    QVERIFY2((found - direction).length() < 1e-3,
             qPrintable(QStringLiteral("%1 %2").arg(found.x()).arg(found.y())));
}

TREL_TEST_GUILESS_MAIN(tst_DentalImage)
#include "tst_dentalimage.moc"
