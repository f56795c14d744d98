/*
 * Checks the slice preview helpers by calling them directly: the profile text panel, task names
 * and file kinds, layer label positions and order, the pixel transform, the parsing of contour
 * records, and the layer picture painted in bands. Panel tests start from baseProfile, change the
 * fields they are about and pick rows out of the text by label. The picture test compares the
 * banded result with one drawn by a single painter. No test depends on another.
 */
#include "TrelTestMain.h"
#include "printer/Profile.h"
#include "slice/TrelSlicePreview.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVector3D>
#include <QtEndian>

#include <cmath>

using namespace TrelSlicePreview;

namespace {

// Sets the values that several tests count on: the 2500 exposure and 0.05 thickness appear in
// rowFormats, and the X scale of 1 gives the "Scale X:1.000" line that optionalRows searches for.
// The short name keeps the first row unbroken.
Profile baseProfile()
{
    Profile p;
    p.name = QStringLiteral("Resin");
    p.slice.thickness = 0.05;
    p.slice.exposure = 2500;
    p.slice.offset_x = 1.0f;
    p.slice.offset_y = 1.0f;
    p.slice.offset_z = 1.0f;
    return p;
}

// Volume and layer count are fixed here and come back as "Volume:1.500mL" and "Layers:10" in
// rowFormats.
QString panel(const Profile &p, PanelKind kind = PanelKind::AfterLoad, int time = 0)
{
    return profileInfoText(TrelProfileInfoLabels(), p, time, 1.5f, 10, kind);
}

QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

// Matches at the start of a line, so "Internal Compensation:" does not find the "Burn In Internal
// Compensation:" row. A missing row gives a null string, which compares equal to an empty one;
// that is how optionalRows tests for absence.
QString row(const QString &text, const QString &label)
{
    for (const QString &line : lines(text)) {
        if (line.startsWith(label))
            return line;
    }
    return QString();
}

// Tokens are little-endian while the coordinates in appendPoint are big-endian; the records mix
// both orders.
void appendToken(QByteArray &out, qint32 token)
{
    uchar b[4];
    qToLittleEndian(token, b);
    out.append(reinterpret_cast<const char *>(b), 4);
}

// Coordinates are stored as whole thousandths of a millimetre, x before y, so 1 mm becomes 1000.
// The cast cuts off any smaller fraction.
void appendPoint(QByteArray &out, double xMm, double yMm)
{
    uchar b[8];
    qToBigEndian(qint32(xMm * 1000.0), b);
    qToBigEndian(qint32(yMm * 1000.0), b + 4);
    out.append(reinterpret_cast<const char *>(b), 8);
}

} // namespace

// The slots ending in _data supply the rows for the slot of the same name. Enum values travel
// through int columns and are cast back in the test.
class tst_SlicePreview : public QObject
{
    Q_OBJECT
private slots:
    void printTime_data();
    void printTime();
    void profileLineBreak_data();
    void profileLineBreak();
    void compensationRange();
    void scaleRows();
    void optionalRows_data();
    void optionalRows();
    void rowFormats();
    void taskNames_data();
    void taskNames();
    void fileKind_data();
    void fileKind();
    void labelPosition();
    void layerOrderFollowsTheFile();
    void pixelTransform();
    void painterPathRecords();
    void contourPictureInBands_data();
    void contourPictureInBands();
};

// 3725 s is 1 * 3600 + 2 * 60 + 5. Hours are padded to two digits but neither wrap into days nor
// stop at 99.
void tst_SlicePreview::printTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("3725 s") << 3725 << QStringLiteral("01:02:05");
    QTest::newRow("100 h") << 360000 << QStringLiteral("100:00:00");
    QTest::newRow("zero") << 0 << QStringLiteral("00:00:00");
}

void tst_SlicePreview::printTime()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(formatPrintTime(seconds), text);
    Profile p = baseProfile();
    QCOMPARE(row(panel(p, PanelKind::AfterLoad, seconds), QStringLiteral("Estimated Time:")),
             QStringLiteral("Estimated Time:") + text);
}

// The limit is 40 characters with the line break counted. A longer first row is cut at a fixed
// column, which depends on the panel kind: 20 after loading, 35 after slicing.
void tst_SlicePreview::profileLineBreak_data()
{
    QTest::addColumn<int>("lineLength"); // label, name and the line break
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("breakAt"); // -1: no break
    QTest::newRow("41 after load") << 41 << int(PanelKind::AfterLoad) << 20;
    QTest::newRow("40 after load") << 40 << int(PanelKind::AfterLoad) << -1;
    QTest::newRow("41 after slicing") << 41 << int(PanelKind::AfterSlicing) << 35;
    QTest::newRow("40 after slicing") << 40 << int(PanelKind::AfterSlicing) << -1;
}

void tst_SlicePreview::profileLineBreak()
{
    QFETCH(int, lineLength);
    QFETCH(int, kind);
    QFETCH(int, breakAt);
    const QString label = QStringLiteral("Profile Name:");
    Profile p = baseProfile();
    // The label has 13 characters and the break counts as one, so a length of 41 needs a name of
    // 41 - 13 - 1 = 27 characters.
    p.name = QString(lineLength - int(label.size()) - 1, QLatin1Char('x'));
    const QString text = panel(p, PanelKind(kind));
    const QString whole = label + p.name;
    if (breakAt < 0) {
        QCOMPARE(lines(text).at(0), whole);
        QVERIFY(lines(text).at(1).startsWith(QStringLiteral("Estimated Time:")));
    } else {
        // The cut ignores words and the label's end: at 20 the first line holds the label and 7
        // characters of the name, and the other 20 follow on the next line. No character is lost
        // or added.
        QCOMPARE(lines(text).at(0), whole.left(breakAt));
        QCOMPARE(lines(text).at(1), whole.mid(breakAt));
        QVERIFY(lines(text).at(2).startsWith(QStringLiteral("Estimated Time:")));
    }
}

// A value outside the accepted range is shown as 0.000, not cut back to the nearest limit: 2.5 and
// -3.2 both turn into zero here, while the burn-in rows still print 1.0 and 3.0 unchanged. The
// blank after "mm" belongs to the row.
void tst_SlicePreview::compensationRange()
{
    Profile p = baseProfile();
    p.slice.shrink_in = 2.5;
    p.slice.shrink_out = -3.2;
    p.slice.shrink_in_bottom = 1.0;
    p.slice.shrink_out_bottom = 3.0;
    const QString text = panel(p);
    QCOMPARE(row(text, QStringLiteral("Internal Compensation:")),
             QStringLiteral("Internal Compensation:0.000 mm "));
    QCOMPARE(row(text, QStringLiteral("External Compensation:")),
             QStringLiteral("External Compensation:0.000 mm "));
    QCOMPARE(row(text, QStringLiteral("Burn In Internal Compensation:")),
             QStringLiteral("Burn In Internal Compensation:1.000 mm "));
    QCOMPARE(row(text, QStringLiteral("Burn In External Compensation:")),
             QStringLiteral("Burn In External Compensation:3.000 mm "));
}

// A zero scale is not treated alike on the axes: X prints the zero as it is, Z prints 1.000 in its
// place.
void tst_SlicePreview::scaleRows()
{
    Profile p = baseProfile();
    p.slice.offset_x = 0.0f;
    p.slice.offset_z = 0.0f;
    const QString text = panel(p);
    QCOMPARE(row(text, QStringLiteral("Scale X:")), QStringLiteral("Scale X:0.000"));
    QCOMPARE(row(text, QStringLiteral("Scale Z:")), QStringLiteral("Scale Z:1.000"));
}

// The anti-aliasing row appears when the level is not 0, but prints the grey level, hence 8 for
// level 2. The blur row follows a different field in each panel: after loading it needs a blur
// above 0 and ignores check_blur; after slicing check_blur decides, so a blur of 0 is still
// printed when the check is 1.
void tst_SlicePreview::optionalRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("aaLevel");
    QTest::addColumn<int>("blur");
    QTest::addColumn<int>("checkBlur");
    QTest::addColumn<QString>("aaRow");
    QTest::addColumn<QString>("blurRow");
    const int load = int(PanelKind::AfterLoad), sliced = int(PanelKind::AfterSlicing);
    QTest::newRow("both off") << load << 0 << 0 << 1 << QString() << QString();
    QTest::newRow("aa level 2, grey 8")
        << load << 2 << 0 << 0 << QStringLiteral("Anti-aliasing:8") << QString();
    QTest::newRow("load: blur 3") << load << 0 << 3 << 0 << QString()
                                  << QStringLiteral("Image Blur:3");
    QTest::newRow("sliced: check 0, blur 3") << sliced << 0 << 3 << 0 << QString() << QString();
    QTest::newRow("sliced: check 1, blur 0")
        << sliced << 0 << 0 << 1 << QString() << QStringLiteral("Image Blur:0");
}

void tst_SlicePreview::optionalRows()
{
    QFETCH(int, kind);
    QFETCH(int, aaLevel);
    QFETCH(int, blur);
    QFETCH(int, checkBlur);
    QFETCH(QString, aaRow);
    QFETCH(QString, blurRow);
    Profile p = baseProfile();
    p.slice.anti_aliasing_level = aaLevel;
    p.slice.anti_aliasing_grey_level = 8;
    p.slice.blur = blur;
    p.slice.check_blur = checkBlur;
    const QString text = panel(p, PanelKind(kind));
    QCOMPARE(row(text, QStringLiteral("Anti-aliasing:")), aaRow);
    QCOMPARE(row(text, QStringLiteral("Image Blur:")), blurRow);
    // The optional rows sit between the burn-in rows and the scale rows.
    const QStringList all = lines(text);
    // Looks for the whole line, so this works just as long as baseProfile keeps the X scale at 1.
    const int scaleAt = int(all.indexOf(QStringLiteral("Scale X:1.000")));
    QVERIFY(scaleAt > 0);
    // Steps back over the optional rows that should be present: with one of them shown, the
    // burn-in row is expected at scaleAt - 2. An extra or misplaced row makes the check fail.
    QVERIFY(all.at(scaleAt - 1 - int(!aaRow.isEmpty()) - int(!blurRow.isEmpty()))
                .startsWith(QStringLiteral("Burn In External Compensation:")));
}

void tst_SlicePreview::rowFormats()
{
    Profile p = baseProfile();
    p.slice.speed = 123.4567f;
    p.slice.led_power = 90;
    const QString text = panel(p);
    // The exposure is held in thousandths of a second and shown in seconds, so 2500 reads 2.500 s.
    QVERIFY(text.contains(QStringLiteral("Exposure Time:2.500 s \n")));
    QVERIFY(text.contains(QStringLiteral("Layer Thickness:0.050 mm \n")));
    QVERIFY(text.contains(QStringLiteral("Motor Speed:123.457 mm/min \n")));
    QVERIFY(text.contains(QStringLiteral("Volume:1.500mL\nLayers:10\n")));
    // The last row has no line break after it, so the text does not end in an empty line.
    QVERIFY(text.endsWith(QStringLiteral("LED Power:90%")));
    const QStringList all = lines(text);
    // These fixed indexes hold because the profile name fits on one line; a broken name would move
    // every later row down by one.
    QCOMPARE(all.at(4), QStringLiteral("Layer Thickness:0.050 mm "));
    QCOMPARE(all.at(7), QStringLiteral("Exposure Time:2.500 s "));
    QCOMPARE(all.at(8).left(15), QStringLiteral("Cool Down Time:"));
}

// After loading, the folder and a lower-case .tslr suffix are removed before the second name is
// joined on with a hyphen. After slicing, the name is used whole. An empty slice name still yields
// the hyphen and the second name.
void tst_SlicePreview::taskNames_data()
{
    QTest::addColumn<QString>("sliceName");
    QTest::addColumn<QString>("afterLoad");
    QTest::addColumn<QString>("afterSlicing");
    QTest::newRow("folder and suffix")
        << QStringLiteral("models/crown.tslr") << QStringLiteral("crown-KOVA")
        << QStringLiteral("models/crown.tslr-KOVA");
    QTest::newRow("upper-case suffix stays")
        << QStringLiteral("crown.TSLR") << QStringLiteral("crown.TSLR-KOVA")
        << QStringLiteral("crown.TSLR-KOVA");
    QTest::newRow("empty") << QString() << QStringLiteral("-KOVA") << QStringLiteral("-KOVA");
}

void tst_SlicePreview::taskNames()
{
    QFETCH(QString, sliceName);
    QFETCH(QString, afterLoad);
    QFETCH(QString, afterSlicing);
    QCOMPARE(taskNameAfterLoad(sliceName, QStringLiteral("KOVA")), afterLoad);
    QCOMPARE(taskNameAfterSlicing(sliceName, QStringLiteral("KOVA")), afterSlicing);
}

// The kinds are plain numbers: 1 for .slc in lower or upper case, 2 for .tslr, and 0 for a name
// without a known suffix.
void tst_SlicePreview::fileKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::newRow("part.SLC") << QStringLiteral("part.SLC") << 1;
    QTest::newRow("part.slc") << QStringLiteral("part.slc") << 1;
    QTest::newRow("part.tslr") << QStringLiteral("part.tslr") << 2;
    QTest::newRow("scene") << QStringLiteral("scene") << 0;
}

void tst_SlicePreview::fileKind()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QCOMPARE(loadedFileKind(name), kind);
}

// The arguments are lowest layer, highest layer, current layer and height. The highest layer sits
// at y = 0 and the lowest at the full height, and fractions are cut off: 75 * 500 / 99 is 378.78,
// giving 378. With a single layer the divisor would be 0, so the answer must be 0 without
// dividing.
void tst_SlicePreview::labelPosition()
{
    QCOMPARE(layerLabelY(1, 100, 25, 500), 378); // trunc(75 * 500 / 99)
    QCOMPARE(layerLabelY(1, 100, 100, 500), 0);
    QCOMPARE(layerLabelY(1, 100, 1, 500), 500);
    QCOMPARE(layerLabelY(1, 1, 1, 500), 0);
}

void tst_SlicePreview::layerOrderFollowsTheFile()
{
    // Offsets past 4 GiB sort as the 64-bit numbers they are.
    const QMap<int, qint64> offsets{{1, 5000}, {2, 100}, {3, Q_INT64_C(0x1'0000'0000)}, {4, 2000}};
    // The result lists layer numbers by rising file offset: 100, 2000, 5000, 2^32. Cut to 32 bits,
    // the last offset would be 0 and layer 3 would wrongly come first.
    QCOMPARE(layerOrderByOffset(offsets), (QList<unsigned int>{2, 4, 1, 3}));
    QVERIFY(layerOrderByOffset({}).isEmpty());
}

void tst_SlicePreview::pixelTransform()
{
    QTransform t;
    // A 192 x 120 mm tray with 50 um pixels measures 3840 x 2400 pixels, so pixel (1920, 1200) is
    // the tray's centre. Pixel (0, 0) maps to (-96, -60), which shows that y is not flipped.
    QVERIFY(pixelToTrayTransform(QVector3D(192, 120, 180), 50.0f, &t));
    const QPointF centre = t.map(QPointF(1920, 1200));
    QVERIFY(qAbs(centre.x()) < 1e-9 && qAbs(centre.y()) < 1e-9);
    QCOMPARE(t.map(QPointF(0, 0)), QPointF(-96, -60));

    const QTransform kept = t;
    // A pixel size of zero or NaN is refused, and a refused call must leave the caller's transform
    // as it was.
    QVERIFY(!pixelToTrayTransform(QVector3D(192, 120, 180), 0.0f, &t));
    QVERIFY(!pixelToTrayTransform(QVector3D(192, 120, 180), qQNaN(), &t));
    QCOMPARE(t, kept);
}

// Each contour begins with -17, and the next -17 or the final -18 finishes it. Three contours go
// in, of 3, 2 and 3 points; the middle one has too few to enclose an area.
void tst_SlicePreview::painterPathRecords()
{
    QTransform pixels;
    QVERIFY(pixelToTrayTransform(QVector3D(192, 120, 180), 50.0f, &pixels));
    QByteArray records;
    appendToken(records, -230);
    appendToken(records, -17);
    appendPoint(records, 0, 0);
    appendPoint(records, 1, 0);
    appendPoint(records, 1, 1);
    appendToken(records, -17); // a contour of two points is dropped
    appendPoint(records, 2, 2);
    appendPoint(records, 3, 2);
    appendToken(records, -17);
    appendPoint(records, 5, 5);
    appendPoint(records, 6, 5);
    appendPoint(records, 6, 6);

    QByteArray closed = records;
    appendToken(closed, -18);
    // The transform handed over maps pixels to the tray, so the parser has to apply its inverse to
    // the points before scaling.
    QPainterPath path = TrelSlicePreview::parsePainterPath2(closed, 2, pixels);
    QCOMPARE(path.toSubpathPolygons().size(), 2);
    // Tray (0, 0) is the screen centre, in pixels times the scale 2.
    QCOMPARE(path.toSubpathPolygons().at(0).at(0), QPointF(3840, 2400));
    // 1 mm is 20 pixels of 50 um, times the scale 2 makes 40: 3840 + 40 = 3880.
    QCOMPARE(path.toSubpathPolygons().at(0).at(1), QPointF(3880, 2400));

    // Without the closing token the last contour is dropped, the finished ones kept.
    path = TrelSlicePreview::parsePainterPath2(records, 1, pixels);
    // The first contour survives because a later -17 finished it. The last one has all its points
    // but nothing after them, so it counts as incomplete.
    QCOMPARE(path.toSubpathPolygons().size(), 1);
    QCOMPARE(path.toSubpathPolygons().at(0).at(0), QPointF(1920, 1200));
}

namespace {

// Running k up to and including points repeats the first corner, which closes the polygon. Few
// points give plain shapes, such as a square for 4. The direction matters under winding fill: a
// ring running against the one around it cuts a hole.
QPolygonF ring(double cx, double cy, double radius, int points, bool clockwise)
{
    QPolygonF polygon;
    for (int k = 0; k <= points; ++k) {
        const double a = (clockwise ? -2.0 : 2.0) * M_PI * k / points;
        polygon << QPointF(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    return polygon;
}

// The picture as one painter draws it over the whole image.
QImage onePainter(const QList<QPolygonF> &layer, const QTransform &toPixels, const QSize &size,
                  bool mirrored)
{
    QPainterPath path;
    // Winding fill makes overlapping contours of the same direction merge and opposite ones
    // cancel. The comparison needs the same rule on both sides.
    path.setFillRule(Qt::WindingFill);
    for (const QPolygonF &polygon : layer)
        path.addPolygon(toPixels.map(polygon));
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    // Without anti-aliasing each pixel is either black or white, so the comparison needs no
    // tolerance.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(path);
    painter.end();
    // Flips the finished pixels, not the contours, so the rounding at the edges is that of the
    // unmirrored picture. The painter has to be ended before its image is changed.
    if (mirrored)
        picture.mirror(true, false);
    return picture;
}

} // namespace

// Each row sets contours, picture size, band count and mirroring. The sizes and counts are chosen
// to divide unevenly, as with 401 rows in 3 bands, or to ask for very thin bands, as with 70 rows
// in 16. A count of 0 leaves the number of bands to contourPicture.
void tst_SlicePreview::contourPictureInBands_data()
{
    QTest::addColumn<QList<QPolygonF>>("layer");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bands");
    QTest::addColumn<bool>("mirrored");
    // Millimetres about the plate centre, 20 pixels to the millimetre: every shape crosses
    // band edges, some at fractions of a pixel.
    const QList<QPolygonF> rings
        = {ring(-3.1, 0.37, 4.9, 333, false), ring(-3.1, 0.37, 2.2, 97, true),
           ring(5.3, -2.05, 3.3, 7, false)};
    // Each step turns by 144 degrees, so five steps make two full turns and end on the first
    // point. The star crosses itself: its middle is wound twice, its arms once. Over the reversed
    // square the arms cancel to 0 and stay black, while the middle and the rest of the square are
    // filled.
    QPolygonF star;
    for (int k = 0; k <= 5; ++k)
        star << QPointF(6.0 * std::cos(0.8 * M_PI * k + 0.1), 6.0 * std::sin(0.8 * M_PI * k + 0.1));
    const QList<QPolygonF> crossing = {star, ring(0.0, 0.0, 9.0, 4, true)};
    QTest::newRow("rings, odd height, 3 bands") << rings << QSize(640, 401) << 3 << false;
    QTest::newRow("rings, a band per core, mirrored") << rings << QSize(640, 401) << 0 << true;
    QTest::newRow("star over a reversed square, 8 bands")
        << crossing << QSize(512, 512) << 8 << false;
    // Four arch-like bands of 2,000 points over the whole 4K screen, as after slicing a tray.
    QList<QPolygonF> tray;
    // Each arch runs along its wavy outer edge, returns along the inner edge and is closed with
    // its first point, giving one outline without a separate hole. The wave of 0.3 mm is 6 pixels
    // high, which puts many slanted edges across the band borders.
    for (int k = 0; k < 4; ++k) {
        const double cx = (k % 2 ? 21.7 : -23.3), cy = (k / 2 ? 13.9 : -15.1);
        QPolygonF arch;
        for (int i = 0; i <= 1000; ++i) {
            const double a = M_PI * i / 1000.0;
            const double wobble = 0.3 * std::sin(37.0 * a + k);
            arch << QPointF(cx + (19.0 + wobble) * std::cos(a), cy - (17.0 + wobble) * std::sin(a));
        }
        for (int i = 1000; i >= 0; --i) {
            const double a = M_PI * i / 1000.0;
            arch << QPointF(cx + 11.0 * std::cos(a), cy - 9.0 * std::sin(a));
        }
        arch << arch.first();
        tray << arch;
    }
    QTest::newRow("a tray on the 4K screen, mirrored") << tray << QSize(3840, 2400) << 0 << true;
    QTest::newRow("more bands than rows allow") << rings << QSize(300, 70) << 16 << true;
    // At 20 pixels per millimetre the ring's centre lands at (900, -650), well outside the 200 x
    // 300 picture. The empty polygon must be accepted too and add nothing.
    QTest::newRow("off the picture and empty")
        << QList<QPolygonF>{ring(40.0, 40.0, 3.0, 12, false), QPolygonF()} << QSize(200, 300) << 4
        << false;
}

void tst_SlicePreview::contourPictureInBands()
{
    QFETCH(QList<QPolygonF>, layer);
    QFETCH(QSize, size);
    QFETCH(int, bands);
    QFETCH(bool, mirrored);
    // Points are scaled first and moved afterwards, so (0, 0) lands in the middle of the picture;
    // the negative factor turns y up into y down.
    const QTransform toPixels
        = QTransform::fromTranslate(size.width() / 2.0, size.height() / 2.0).scale(20.0, -20.0);
    const QImage banded = TrelSlicePreview::contourPicture(layer, toPixels, size, mirrored, bands);
    const QImage reference = onePainter(layer, toPixels, size, mirrored);
    QCOMPARE(banded.format(), QImage::Format_RGB32);
    QCOMPARE(banded.size(), size);
    // Demands equality in every pixel, so a seam, a gap or a row painted differently at a band
    // border fails the test.
    QCOMPARE(banded, reference);
    // Not two black pictures: every row but the last fills some pixels.
    const bool shown = reference.convertToFormat(QImage::Format_Grayscale8)
                           .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .pixelColor(0, 0)
                           .value()
                       > 0;
    // Shrinking the picture to one pixel averages it, so a very small filled area could round to 0
    // and pass for black; new rows need shapes of some size. The expectation hangs on the row's
    // name: the row that should stay black must keep the start "off the picture".
    QCOMPARE(shown, !QByteArray(QTest::currentDataTag()).startsWith("off the picture"));
}

TREL_TEST_GUI_MAIN(tst_SlicePreview)
#include "tst_slicepreview.moc"
