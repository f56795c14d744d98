// The central widget's account button: the sign-in window while nobody is signed
// in, the account dialog afterwards, and the sign-in window again after sign-out.

#include "../network/TrelMemoryCredentialStore.h"
#include "TrelLoopbackHttpServer.h"
#include "TrelTestMain.h"
#include "network/TrelAccount.h"
#include "network/TrelAccountService.h"
#include "network/ui/TrelLoginWindow.h"
#include "network/ui/TrelUserInfoDlg.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelConstants.h"
#include "workflow/TrelMainWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

// The body the loopback server sends for the login route. The test reads its values back later: 5
// as the customer id, the e-mail as it stands, and Xyz and Abc joined as the shown user name.
QByteArray seamSignedInReply()
{
    return QJsonDocument(QJsonObject{{"code", TrelAccount::SuccessCode},
                                     {"data", QJsonObject{{"customer_id", 5},
                                                          {"email", "a@b.c"},
                                                          {"firstname", "Abc"},
                                                          {"lastname", "Xyz"},
                                                          {"token", "tok"}}}})
        .toJson(QJsonDocument::Compact);
}

// Null when the parent has no line edit of that name. Both windows own a lineEdit_username, so the
// parent passed in decides which of them is meant.
QLineEdit *seamField(QWidget *parent, const char *name)
{
    return parent->findChild<QLineEdit *>(QLatin1String(name));
}

} // namespace

class tst_AccountSeam : public QObject
{
    Q_OBJECT
private slots:
    void signInAccountAndSignOut()
    {
        TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
        // Declared before the scoped object and the widget, so it is destroyed after both; the
        // scoped object is given its address.
        TrelMemoryCredentialStore store;
        TrelScopedCredentialStore scoped(&store);
        TrelLoopbackHttpServer server;
        server.route("/customer/login", HttpReply::ok(seamSignedInReply()));
        // Stored before the widget is built, so an address read from the settings from here on is
        // the loopback server's.
        QSettings().setValue(Trel::SettingsKey::AccountServiceAddress, server.url(""));

        auto widget = std::make_unique<TrelMainWidget>();
        widget->init();
        auto *login = widget->findChild<TrelLoginWindow *>();
        auto *account = widget->findChild<TrelUserInfoDlg *>();
        QVERIFY(login && account);
        QVERIFY(!login->isVisible() && !account->isVisible());
        auto *accountButton = widget->findChild<QPushButton *>("LeftToolLogin");
        QVERIFY(accountButton);
        QVERIFY(!accountButton->isVisibleTo(widget.get()));

        // click() asks for an enabled button, not a visible one, so it works although the button
        // is not shown in the widget.
        accountButton->click();
        QVERIFY(login->isVisible());
        seamField(login, "lineEdit_username")->setText("a@b.c");
        seamField(login, "lineEdit_password")->setText("pw");
        login->findChild<QCheckBox *>("checkBox")->setChecked(true);
        QTest::keyClick(login, Qt::Key_Return);
        // Nothing is waited for here, so the reply has to be handled and the window closed before
        // the key event returns.
        QVERIFY(!login->isVisible());
        QCOMPARE(TrelAccount::User::getInstance()->customer_id(), 5);

        // A language change while the dialog is hidden shows the captions until it opens.
        widget->retranslateUi(QStringLiteral("ALL"));
        QCOMPARE(seamField(account, "lineEdit_username")->text(), "UserName:");
        accountButton->click();
        QVERIFY(account->isVisible());
        QVERIFY(!login->isVisible());
        QCOMPARE(account->windowTitle(), "User Account");
        // The last name comes first, with no space between: Xyz and Abc give XyzAbc. Opening the
        // dialog replaced the caption checked above with this value.
        QCOMPARE(seamField(account, "lineEdit_username")->text(), "XyzAbc");
        QCOMPARE(seamField(account, "lineEdit_email")->text(), "a@b.c");

        QTest::mouseClick(account->findChild<QPushButton *>("bt_logout"), Qt::LeftButton);
        QVERIFY(!account->isVisible());
        // -1 is the customer id while nobody is signed in.
        QCOMPARE(TrelAccount::User::getInstance()->customer_id(), -1);
        accountButton->click();
        QVERIFY(login->isVisible());
        QCOMPARE(seamField(login, "lineEdit_username")->text(), "a@b.c");
        QCOMPARE(seamField(login, "lineEdit_password")->text(), "pw");
        // Only the sign-in reached the server; signing out and opening the window again sent it
        // nothing.
        QCOMPARE(server.received.size(), 1);
    }
};

TREL_TEST_WIDGETS_MAIN(tst_AccountSeam)
#include "tst_accountseam_gl.moc"
