// The new-version dialog on its own: the form, which texts an announcement replaces,
// and which addresses its "Update" button hands to the browser.

#include "network/ui/upGradeInfo.h"

#include "TrelTestMain.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace {

class UpgradeInfoBrowser : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

const QString upgradeHeadline
    = QStringLiteral("A newer version is available. Would you like you update now?");

} // namespace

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

private:
    UpgradeInfoBrowser m_browser;
};

void tst_upgradeinfo::initTestCase()
{
    for (const char *scheme : {"https", "http", "file", "myapp"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_browser, "open");
}

void tst_upgradeinfo::cleanupTestCase()
{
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
    QVERIFY(dialog.form()->label_2->isHidden());
}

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
    QCOMPARE(dialog.version(), version);
}

void tst_upgradeinfo::updateOpensOnlyWebPages_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://example.com/a.dmg" << true;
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
    QCOMPARE(dialog.form()->OK->isVisible(), opens);
    if (!opens)
        QVERIFY(dialog.form()->textEdit->toPlainText().contains(url));
    QMetaObject::invokeMethod(&dialog, "on_OK_clicked");
    QCOMPARE(m_browser.opened, opens ? QList<QUrl>{QUrl(url)} : QList<QUrl>());
    QVERIFY(dialog.isVisible());
}

void tst_upgradeinfo::skipHides()
{
    m_browser.opened.clear();
    upGradeInfo dialog;
    dialog.setUpGradeInfo(QStringLiteral("https://example.com/a.dmg"), QString(), QString(),
                          QString());
    dialog.show();
    QTest::mouseClick(dialog.form()->pushButton_2, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(m_browser.opened.isEmpty());
}

TREL_TEST_WIDGETS_MAIN(tst_upgradeinfo)
#include "tst_upgradeinfo.moc"
