// The Settings page's tiles: shortened texts, pictures, the link icon and the add tile.

#include "settings/TrelSettingsTiles.h"

#include "TrelTestMain.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each 'A' is one UTF-16 code unit, so n is both the visible length and the length a QString cut
// counts.
QString repeated(int n)
{
    return QString(n, QLatin1Char('A'));
}

// Saves a plain 40 by 100 picture in dir and returns its path. The file lasts only as long as dir,
// so the caller keeps dir alive while tiles load from it. The uneven sides make a kept ratio and a
// stretched picture give different sizes.
QString portraitPicture(const QTemporaryDir &dir)
{
    QImage image(40, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("portrait.png"));
    image.save(path);
    return path;
}

} // namespace

// Holds no data: each test builds its own tiles, so the tests do not depend on their order.
class tst_SettingsTiles : public QObject
{
    Q_OBJECT

private slots:
    void shorten_data();
    void shorten();
    void indicationNameIsShortenedTo15();
    void serialIsShortenedTo28WithTheWholeTooltip();
    void applicationIsShortenedTo12();
    void printerTextsArePlain();
    void pictures();
    void missingPictureGivesNothing();
    void linkIconFollowsTheLastState();
    void addTileEmitsZeroOnEveryClick();
};

void tst_SettingsTiles::shorten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shorter") << "Splint" << 15 << "Splint";
    QTest::newRow("exactly n") << repeated(15) << 15 << repeated(15);
    // The limit counts the kept text and not the dots: 16 letters at limit 15 give 15 letters plus
    // three dots, 18 in all.
    QTest::newRow("one over") << repeated(16) << 15 << repeated(15) + "...";
    QTest::newRow("empty") << QString() << 12 << QString();
    // A pair split by the cut moves the cut before it.
    const QString pair = QString::fromUtf8("\xF0\x9F\xA6\xB7"); // one tooth, two code units
    // The pair fills units 11 and 12 counted from zero, so a cut after 12 units would keep half of
    // it. The result keeps 11 letters, one fewer than the limit.
    QTest::newRow("pair at the cut") << repeated(11) + pair + "B" << 12 << repeated(11) + "...";
    // Ten letters and the pair make exactly 12 units, so the pair stays whole and only "BC" goes.
    QTest::newRow("pair before the cut")
        << repeated(10) + pair + "BC" << 12 << repeated(10) + pair + "...";
}

void tst_SettingsTiles::shorten()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(shortenTileText(text, n), expected);
}

void tst_SettingsTiles::indicationNameIsShortenedTo15()
{
    ModelTypeWnd tile;
    tile.setName(QStringLiteral("Restorative Model"));
    QCOMPARE(tile.name->text(), QStringLiteral("Restorative Mod..."));
    // "Diagnostic Mode" is exactly 15 characters, the longest name that stays whole; the 17 of
    // "Restorative Model" lose their last two.
    tile.setName(QStringLiteral("Diagnostic Mode"));
    QCOMPARE(tile.name->text(), QStringLiteral("Diagnostic Mode"));
    QVERIFY(tile.toolTip().isEmpty());
}

void tst_SettingsTiles::serialIsShortenedTo28WithTheWholeTooltip()
{
    PrinterInfoWnd tile;
    tile.setSN(repeated(28));
    QCOMPARE(tile.sn_val->text(), repeated(28));
    // The tooltip is set even when the whole serial fits, so it does not depend on shortening.
    QCOMPARE(tile.sn_val->toolTip(), repeated(28));
    tile.setSN(repeated(29));
    QCOMPARE(tile.sn_val->text(), repeated(28) + "...");
    QCOMPARE(tile.sn_val->toolTip(), repeated(29));
}

void tst_SettingsTiles::applicationIsShortenedTo12()
{
    ProfileInfoWnd tile;
    tile.setApplication(repeated(12));
    QCOMPARE(tile.Application->text(), repeated(12));
    tile.setApplication(repeated(13));
    QCOMPARE(tile.Application->text(), repeated(12) + "...");
    tile.setTitle(QStringLiteral("0.050 mm"));
    QCOMPARE(tile.title->text(), QStringLiteral("0.050 mm"));
}

void tst_SettingsTiles::printerTextsArePlain()
{
    PrinterInfoWnd tile;
    // At 21 characters the markup is under the serial's limit of 28, so no label gets a shortened
    // text here.
    const QString markup = QStringLiteral("<img src=x><b>Lab</b>");
    tile.setAlias(markup);
    tile.setSN(markup);
    tile.setIp(markup);
    for (QLabel *label : {tile.alias_val, tile.sn_val, tile.ip_val})
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(tile.alias_val->text(), markup);
    // The tooltip shows the text, not what markup would draw.
    QVERIFY(tile.alias_val->toolTip().contains(markup.toHtmlEscaped()));
    // Text without markup characters must reach the tooltip unchanged, with no wrapping added
    // around it.
    tile.setAlias(QStringLiteral("Lab 2"));
    QCOMPARE(tile.alias_val->toolTip(), QStringLiteral("Lab 2"));
}

void tst_SettingsTiles::pictures()
{
    QTemporaryDir dir;
    const QString portrait = portraitPicture(dir);

    ProfileInfoWnd profile;
    profile.setImgPath(portrait);
    // The profile picture fills its area without keeping its ratio: 40 by 100 scaled to a height
    // of 63 would otherwise be only about 25 wide.
    QCOMPARE(profile.img_path->pixmap().size(), QSize(110, 63));

    PrinterTypeInfoWnd type;
    type.setImgPath(portrait);
    const QSize shown = type.img_path->pixmap().size();
    QCOMPARE(shown.height(), 71);
    // Here the ratio is kept: 71 * 40 / 100 is 28 in whole numbers, and one pixel of slack allows
    // for rounding.
    QVERIFY2(qAbs(shown.width() - 71 * 40 / 100) <= 1, qPrintable(QString::number(shown.width())));

    ModelTypeWnd indication;
    indication.setImgPath(QStringLiteral(":/image/ScantoModel.png"));
    QVERIFY(!indication.img_path->pixmap().isNull());
    // Only upper bounds are checked, since the width and height depend on the ratio of the
    // built-in picture.
    QVERIFY(indication.img_path->pixmap().width() <= 106);
    QVERIFY(indication.img_path->pixmap().height() <= 71);

    ProfileInfoWnd material;
    // The material name goes into the same label that otherwise carries the picture, so a long
    // name has to wrap there.
    material.setMaterial(QStringLiteral("A very long material name that wraps"));
    QCOMPARE(material.img_path->text(), QStringLiteral("A very long material name that wraps"));
    QVERIFY(material.img_path->wordWrap());
}

// Covers both kinds of path, a resource and a file on disk: a failed load must leave the label
// with a null pixmap.
void tst_SettingsTiles::missingPictureGivesNothing()
{
    PrinterTypeInfoWnd type;
    type.setImgPath(QStringLiteral(":/image/no-such-picture.png"));
    QVERIFY(type.img_path->pixmap().isNull());
    ProfileInfoWnd profile;
    profile.setImgPath(QDir::tempPath() + QStringLiteral("/no-such-logo.png"));
    QVERIFY(profile.img_path->pixmap().isNull());
}

void tst_SettingsTiles::linkIconFollowsTheLastState()
{
    PrinterInfoWnd tile;
    // A new tile shows neither icon until a state is first set.
    QVERIFY(tile.wifi_state->pixmap().isNull());
    tile.setIsConnectState(true);
    const QImage yes = tile.wifi_state->pixmap().toImage();
    tile.setIsConnectState(false);
    const QImage no = tile.wifi_state->pixmap().toImage();
    QVERIFY(!yes.isNull());
    QVERIFY(!no.isNull());
    QVERIFY(yes != no);
    // QImage equality also compares the pixel format, so the file's image is converted to the
    // label's format first.
    QCOMPARE(no, QImage(QStringLiteral(":/image/wifi_link_no.png")).convertToFormat(no.format()));
    QCOMPARE(tile.wifi_state->size(), QSize(20, 20));
}

void tst_SettingsTiles::addTileEmitsZeroOnEveryClick()
{
    PrinterAddButton tile;
    // The spy has to be connected before the first click, or that signal would go uncounted.
    QSignalSpy spy(&tile, &PrinterAddButton::editPrinterFinished);
    QTest::mouseClick(tile.pushButton_add, Qt::LeftButton);
    QTest::mouseClick(tile.pushButton_add, Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), 0);
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
}

TREL_TEST_WIDGETS_MAIN(tst_SettingsTiles)
#include "tst_settingstiles.moc"
