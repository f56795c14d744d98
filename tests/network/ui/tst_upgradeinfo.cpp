// The new-version dialog on its own: the form, which texts an announcement replaces,
// and which addresses its "Update" button hands to the browser.

#include "network/ui/upGradeInfo.h"

#include "TrelTestMain.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Takes the browser's place: QDesktopServices calls open() for the schemes registered in
// initTestCase(), and each address is appended in the order it arrives, so a test can compare the
// list and nothing is launched.
class UpgradeInfoBrowser : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// Expected in two places, before an announcement and after one with an empty version. QCOMPARE
// takes it character by character, so it has to change together with the dialog's own text.
const QString upgradeHeadline
    = QStringLiteral("A newer version is available. Would you like you update now?");

} // namespace

// Each test builds its own dialog, so texts from one announcement cannot reach the next. Only
// m_browser is shared, and the tests that check it clear it first.
class tst_upgradeinfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void form();
    void announcement_data();
    void announcement();
    void updateOpensOnlyWebPages_data();
    void updateOpensOnlyWebPages();
    void skipHides();
    void serverTextsArePlain_data();
    void serverTextsArePlain();
    void longTextsAreCut_data();
    void longTextsAreCut();

private:
    // Registered with QDesktopServices as a plain pointer, so it has to stay alive until
    // cleanupTestCase() has removed the handlers.
    UpgradeInfoBrowser m_browser;
};

void tst_upgradeinfo::initTestCase()
{
    // The schemes that must not open are registered too. If the dialog let "file" or "myapp"
    // through, the address would land in the list and fail the comparison instead of starting a
    // program. The slot is looked up by its name, "open".
    for (const char *scheme : {"https", "http", "file", "myapp"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_browser, "open");
}

void tst_upgradeinfo::cleanupTestCase()
{
    // Keep this list equal to the one in initTestCase(), or a scheme left out would still point at
    // m_browser after the test object is gone.
    for (const char *scheme : {"https", "http", "file", "myapp"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void tst_upgradeinfo::form()
{
    upGradeInfo dialog;
    QCOMPARE(dialog.size(), QSize(552, 479));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.form()->title_label->text(), QStringLiteral("New Version Available"));
    QCOMPARE(dialog.form()->label->text(), upgradeHeadline);
    QCOMPARE(dialog.form()->pushButton_2->text(), QStringLiteral("Skip"));
    QCOMPARE(dialog.form()->OK->text(), QStringLiteral("Update"));
    // isVisible() would be false for every child of a dialog not yet shown. isHidden() is true for
    // a child only when it was hidden on purpose.
    QVERIFY(dialog.form()->label_2->isHidden());
}

// An empty title and an empty version fall back separately: in "no title" the default title stands
// above the announced "2.6.0", in "no version" the announced title stands above the default
// headline.
void tst_upgradeinfo::announcement_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("shownHeadline");
    QTest::newRow("both") << "Trel 2.6"
                          << "2.6.0 is ready"
                          << "Trel 2.6"
                          << "2.6.0 is ready";
    QTest::newRow("no title") << ""
                              << "2.6.0"
                              << "New Version Available"
                              << "2.6.0";
    QTest::newRow("no version") << "Trel 2.6"
                                << ""
                                << "Trel 2.6" << upgradeHeadline;
}

void tst_upgradeinfo::announcement()
{
    QFETCH(QString, title);
    QFETCH(QString, version);
    QFETCH(QString, shownTitle);
    QFETCH(QString, shownHeadline);
    upGradeInfo dialog;
    dialog.setUpGradeInfo(QStringLiteral("https://example.com/a.dmg"), title, version,
                          QStringLiteral("fixes"));
    QCOMPARE(dialog.form()->title_label->text(), shownTitle);
    QCOMPARE(dialog.form()->label->text(), shownHeadline);
    QCOMPARE(dialog.form()->textEdit->toPlainText(), QStringLiteral("fixes"));
    QVERIFY(!dialog.form()->textEdit->isEnabled());
    QCOMPARE(dialog.url(), QStringLiteral("https://example.com/a.dmg"));
    // The getter returns what was announced, not what is shown: in the "no version" row it is
    // empty while the label holds upgradeHeadline.
    QCOMPARE(dialog.version(), version);
}

void tst_upgradeinfo::updateOpensOnlyWebPages_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://example.com/a.dmg" << true;
    // Plain http is refused just like a local file; https is the one scheme expected to open.
    QTest::newRow("http") << "http://example.com/a.dmg" << false;
    QTest::newRow("file") << "file:///bin/sh" << false;
    QTest::newRow("custom scheme") << "myapp://x" << false;
    QTest::newRow("local path") << "/usr/bin/xterm" << false;
}

void tst_upgradeinfo::updateOpensOnlyWebPages()
{
    QFETCH(QString, url);
    QFETCH(bool, opens);
    m_browser.opened.clear();
    upGradeInfo dialog;
    dialog.setUpGradeInfo(url, QString(), QString(), QStringLiteral("notes"));
    dialog.show();
    // This says something only because the dialog is shown first; before show() the button would
    // count as invisible in every row.
    QCOMPARE(dialog.form()->OK->isVisible(), opens);
    // A refused address is not dropped silently: it has to appear in the notes, where the user can
    // still read it.
    if (!opens)
        QVERIFY(dialog.form()->textEdit->toPlainText().contains(url));
    // The slot is invoked by name because a hidden button cannot be clicked. That also shows that
    // the slot itself refuses the address and does not rely on the button being hidden.
    QMetaObject::invokeMethod(&dialog, "on_OK_clicked");
    QCOMPARE(m_browser.opened, opens ? QList<QUrl>{QUrl(url)} : QList<QUrl>());
    // "Update" leaves the dialog open whether or not the address was opened; closing it is left to
    // "Skip".
    QVERIFY(dialog.isVisible());
}

void tst_upgradeinfo::skipHides()
{
    m_browser.opened.clear();
    upGradeInfo dialog;
    // The address is one that "Update" would open, so an empty list afterwards shows that "Skip"
    // opens nothing, not that there was nothing to open.
    dialog.setUpGradeInfo(QStringLiteral("https://example.com/a.dmg"), QString(), QString(),
                          QString());
    dialog.show();
    QTest::mouseClick(dialog.form()->pushButton_2, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(m_browser.opened.isEmpty());
}

void tst_upgradeinfo::serverTextsArePlain_data()
{
    // Markup that, read as rich text, would load a device, a local file or an address.
    QTest::addColumn<QString>("markup");
    QTest::newRow("endless device") << "<img src=/dev/zero>";
    QTest::newRow("local file") << "<img src=\"file:///etc/passwd\"><b>bold</b>";
    QTest::newRow("remote image") << "<img src=\"https://127.0.0.1:1/x.png\">";
    QTest::newRow("link") << "<a href=\"file:///bin/sh\">run</a>";
}

// The same markup goes in as title, version and notes, so each row checks both labels and the text
// field.
void tst_upgradeinfo::serverTextsArePlain()
{
    QFETCH(QString, markup);
    m_browser.opened.clear();
    upGradeInfo dialog;
    dialog.setUpGradeInfo(QStringLiteral("https://example.com/a.dmg"), markup, markup, markup);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // text() returns the raw string in either format, so it cannot show how the label is drawn.
    // The format has to be checked as well: with Qt's default, AutoText, a string with tags may be
    // taken for rich text.
    QCOMPARE(dialog.form()->title_label->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.form()->title_label->text(), markup);
    QCOMPARE(dialog.form()->label->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.form()->label->text(), markup);
    // The notes hold the markup as characters: no image, no link, nothing formatted.
    QCOMPARE(dialog.form()->textEdit->toPlainText(), markup);
    // toHtml() writes a literal "<" as "&lt;", so "<img" can appear in it only if the notes were
    // parsed into a real image. The same holds for "<a " and links.
    QVERIFY(!dialog.form()->textEdit->toHtml().contains(QLatin1String("<img")));
    QVERIFY(!dialog.form()->textEdit->toHtml().contains(QLatin1String("<a ")));
    QVERIFY(m_browser.opened.isEmpty());
}

// Three shapes that strain text layout differently: 921,600 characters with no place to break,
// 942,080 characters in short words (4 x 230 x 1024), and 184,320 separate lines.
void tst_upgradeinfo::longTextsAreCut_data()
{
    QTest::addColumn<QString>("notes");
    QTest::newRow("900 KB of one word") << QString(900 * 1024, QLatin1Char('w'));
    QTest::newRow("900 KB of words") << QStringLiteral("fix ").repeated(230 * 1024);
    QTest::newRow("lines") << QStringLiteral("line\n").repeated(180 * 1024);
}

void tst_upgradeinfo::longTextsAreCut()
{
    QFETCH(QString, notes);
    const QString title(5000, QLatin1Char('T'));
    QElapsedTimer clock;
    // Started before the constructor, so building the dialog, cutting the texts and laying them
    // out all count towards the limit.
    clock.start();
    upGradeInfo dialog;
    dialog.setUpGradeInfo(QStringLiteral("https://example.com/a.dmg"), title, title, notes);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // QTextEdit lays out long documents bit by bit. Asking for the size forces the rest of the
    // layout now, so its cost falls inside the measured time.
    dialog.form()->textEdit->document()->size();
    // The dialog is up well before the user would think the program hangs.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    // Both labels end at exactly the limit, with nothing added after the cut; the 5000 characters
    // given must stay above it for this to test anything.
    QCOMPARE(dialog.form()->title_label->text().size(), upGradeInfo::MaximumTitleLength);
    QCOMPARE(dialog.form()->label->text().size(), upGradeInfo::MaximumTitleLength);
    const QString shown = dialog.form()->textEdit->toPlainText();
    QVERIFY(shown.startsWith(notes.left(1000)));
    // The cut notes are followed by the RestOnReleasePage text, and the 200 characters of slack
    // leave room for it.
    QVERIFY(shown.size() < upGradeInfo::MaximumNotesLength + 200);
    QVERIFY(shown.endsWith(QLatin1String(upGradeInfo::RestOnReleasePage)));
}

// The moc file included below holds the meta-object code of the Q_OBJECT classes declared in this
// source; without it the test does not link.
TREL_TEST_WIDGETS_MAIN(tst_upgradeinfo)
#include "tst_upgradeinfo.moc"
