// The sign-in window, the account dialog and the older sign-in dialog against a
// local account service.

#include "network/TrelAccount.h"
#include "network/TrelAccountService.h"
#include "network/TrelCredentialStore.h"
#include "network/ui/TrelLoginWin.h"
#include "network/ui/TrelLoginWindow.h"
#include "network/ui/TrelUserInfoDlg.h"
#include "scene/TrelConstants.h"

#include "../TrelMemoryCredentialStore.h"
#include "TrelLoopbackHttpServer.h"
#include "TrelTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QParallelAnimationGroup>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using TrelAccount::User;

namespace {

// Takes the place of the browser. QDesktopServices calls the handler by its name as a string, so
// open has to stay a slot with a single QUrl parameter.
class AccountUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// Builds the answer to an accepted sign-in. The tests compare the signed-in user with the id and
// token given here, so a change to these values must be carried over to them.
QByteArray signedInReply(int id = 11)
{
    return QJsonDocument(QJsonObject{{"code", TrelAccount::SuccessCode},
                                     {"msg", "ok"},
                                     {"data", QJsonObject{{"customer_id", id},
                                                          {"email", "a@b.c"},
                                                          {"firstname", "Abc"},
                                                          {"lastname", "Xyz"},
                                                          {"token", "tok"}}}})
        .toJson(QJsonDocument::Compact);
}

// Tells whether the widget painted more than one flat colour. Every third pixel in both directions
// is compared with the top left one, and the first difference is enough. The null check comes
// first because an empty image has no pixel to read.
bool hasPicture(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// Looks through all descendants for the object name and type. A missing child ends the whole test
// program through qFatal, so callers may use the result without a null check. Renaming a widget in
// the window therefore breaks these tests.
template<typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// A hidden label counts as no error, even if it still holds text. isVisibleTo() asks whether the
// label would show along with its window, so the answer does not depend on the window being on
// screen.
QString errorText(TrelLoginWindow &window)
{
    QLabel *label = child<QLabel>(&window, "error_label");
    return label->isVisibleTo(&window) ? label->text() : QString();
}

// Sets the values directly, without key events, and submits nothing. Each test then chooses its
// own way to sign in, by key or by button.
void fill(TrelLoginWindow &window, const QString &email, const QString &password, bool remember)
{
    child<QLineEdit>(&window, "lineEdit_username")->setText(email);
    child<QLineEdit>(&window, "lineEdit_password")->setText(password);
    child<QCheckBox>(&window, "checkBox")->setChecked(remember);
}

// The message handler is a plain function pointer and cannot carry any state, so what it catches
// is kept in file-level lists.
QList<QtMsgType> g_accountMessageTypes;
QStringList g_accountMessages;
// While installed, this replaces the normal output: messages are stored and not printed.
void catchAccountMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    g_accountMessageTypes.append(type);
    g_accountMessages.append(text);
}

} // namespace

class TestAccountWindows : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test and every data row. Settings, the credential store and the User
    // singleton all outlive a single test, so each is brought back to a known signed-out state
    // here.
    void init()
    {
        QSettings().clear();
        m_store.entries.clear();
        m_store.available = true;
        // The memory store is installed before Logout() and before any window exists, so whatever
        // they do with stored passwords goes to this store.
        TrelCredentialStore::setInstance(&m_store);
        TrelAccount::setWaitMs(2000);
        User::getInstance()->Logout();
        QVERIFY(m_server.isListening());
        m_server.clear();
        m_server.route("/customer/login", HttpReply::ok(signedInReply()));
        // These have to be written after the settings were cleared above. Tests that need another
        // address, or none, overwrite or remove them before they create their window.
        QSettings().setValue(Trel::SettingsKey::AccountServiceAddress, m_server.url(""));
        QSettings().setValue(Trel::SettingsKey::WebHostAddress, "https://web.example");
        QDesktopServices::setUrlHandler("https", &m_urls, "open");
        QDesktopServices::setUrlHandler("http", &m_urls, "open");
        m_urls.opened.clear();
    }
    // Qt Test calls this after a failed test too, so neither the store pointer nor the URL
    // handlers keep pointing at members of this object.
    void cleanup()
    {
        TrelCredentialStore::setInstance(nullptr);
        TrelAccount::setWaitMs(0);
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
        User::getInstance()->Logout();
    }

    void signInWindowForm()
    {
        TrelLoginWindow window;
        QCOMPARE(window.size(), QSize(367, 274));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window.windowModality(), Qt::ApplicationModal);
        for (const char *name :
             {"widget", "title_label", "pushButton_close", "lineEdit_username", "lineEdit_password",
              "error_label", "checkBox", "label_2", "pushButton_forgotPassword",
              "pushButton_signUp", "pushButton_signIn"})
            QVERIFY2(window.findChild<QWidget *>(QLatin1String(name)), name);
        QCOMPARE(child<QLineEdit>(&window, "lineEdit_password")->echoMode(), QLineEdit::Password);
        // The leading spaces are part of the button text and count in the comparison.
        QCOMPARE(child<QPushButton>(&window, "pushButton_forgotPassword")->text(),
                 "          Forgot Password");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(errorText(window).isEmpty());
        QVERIFY(hasPicture(&window));
    }

    void acceptedSignIn_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("remembered") << true;
        QTest::newRow("not remembered") << false;
    }
    void acceptedSignIn()
    {
        QFETCH(bool, remember);
        // An entry from before lets the second row prove a removal: signing in without the tick
        // must delete the old password, not merely refrain from saving a new one.
        m_store.entries.insert(TrelAccount::PasswordEntry, "earlier");
        TrelLoginWindow window;
        QSignalSpy signedIn(&window, &TrelLoginWindow::loginInSuccessfully);
        window.show();
        fill(window, "a@b.c", "pw", remember);
        // The sign-in is finished by the time keyClick returns, so the checks below need no wait.
        // This uses the keypad Enter key; other tests use Return.
        QTest::keyClick(child<QLineEdit>(&window, "lineEdit_password"), Qt::Key_Enter);

        QCOMPARE(m_server.received.size(), 1);
        const HttpRequest &request = m_server.received.first();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.path, "/customer/login");
        QCOMPARE(request.body, R"({"email":"YUBiLmM=","password":"cHc="})");
        QCOMPARE(request.header("content-type"), "application/json");
        QVERIFY(request.header("authorization").isEmpty());

        QCOMPARE(signedIn.size(), 1);
        QVERIFY(!window.isVisible());
        QCOMPARE(User::getInstance()->customer_id(), 11);
        QCOMPARE(User::getInstance()->token(), "tok");
        QVERIFY(User::getInstance()->password().isEmpty());
        QSettings settings;
        // The key is spelled this way in the stored settings. Correcting the spelling on one side
        // only would lose the choice the user saved.
        QCOMPARE(settings.value("USERINFO/isRemeber").toBool(), remember);
        QCOMPARE(settings.value("USERINFO/username").toString(), remember ? "a@b.c" : "");
        QCOMPARE(settings.value("USERINFO/userpassword").toString(), "");
        // Every setting is searched, not just the known keys, so a password or token written under
        // some new key is noticed as well. The key is printed on failure.
        for (const QString &key : settings.allKeys())
            QVERIFY2(!settings.value(key).toString().contains("pw")
                         && !settings.value(key).toString().contains("tok"),
                     qPrintable(key));
        QCOMPARE(m_store.entries.contains(TrelAccount::PasswordEntry), remember);
        if (remember)
            QCOMPARE(m_store.entries.value(TrelAccount::PasswordEntry), "pw");
    }

    // Settings in the older form hold the password with 28 extra characters behind it. Here 34
    // characters are stored and the field must show the first 6. Opening the window also moves the
    // password into the credential store and empties the setting.
    void legacyPasswordIsMoved()
    {
        QSettings settings;
        // The old values must be in place before the window is created, since nothing later in the
        // test asks it to load them.
        settings.setValue("USERINFO/isRemeber", true);
        settings.setValue("USERINFO/username", "old@b.c");
        settings.setValue("USERINFO/userpassword", QString("legacy" + QString(28, 'q')));
        TrelLoginWindow window;
        window.show();
        QCOMPARE(child<QLineEdit>(&window, "lineEdit_username")->text(), "old@b.c");
        QCOMPARE(child<QLineEdit>(&window, "lineEdit_password")->text(), "legacy");
        QCOMPARE(child<QLineEdit>(&window, "lineEdit_username")->placeholderText(), "Email");
        QVERIFY(child<QCheckBox>(&window, "checkBox")->isChecked());
        QCOMPARE(settings.value("USERINFO/userpassword").toString(), "");
        QCOMPARE(m_store.entries.value(TrelAccount::PasswordEntry), "legacy");
    }

    void refusedSignIn_data()
    {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("shown");
        const QString rejected = QStringLiteral("Invalid email or password.");
        const QString noServer
            = QStringLiteral("Failed to connect to server.Please try again later.");
        HttpReply slow = HttpReply::ok(signedInReply());
        // The answer is held for 600 ms while the test waits only 200 ms, so the window gives up
        // first and the answer comes in afterwards.
        slow.stallAfter = 0;
        slow.resumeAfterMs = 600;
        HttpReply failed = HttpReply::ok(signedInReply());
        // The body is a complete accepted sign-in and only the status is wrong, so this row fails
        // if the window looks at the JSON alone.
        failed.status = 500;
        failed.reason = "Internal Server Error";
        // One byte over the limit is the smallest reply that has to be refused.
        HttpReply big = HttpReply::ok(QByteArray(TrelAccount::MaximumReplySize + 1, ' '));
        // The rows separate two kinds of failure: no answer in time is reported as a connection
        // problem, while an answer that cannot be used is reported as a rejected sign-in. The
        // empty password is caught before any request, hence the count of 0.
        QTest::newRow("slow server") << slow << "pw" << 1 << noServer;
        QTest::newRow("html page")
            << HttpReply::ok("<html><body>error</body></html>") << "pw" << 1 << rejected;
        QTest::newRow("status 500 with json") << failed << "pw" << 1 << rejected;
        QTest::newRow("over 1 MiB") << big << "pw" << 1 << rejected;
        QTest::newRow("empty password")
            << HttpReply::ok(signedInReply()) << "" << 0 << "Please enter email or password.";
    }
    void refusedSignIn()
    {
        QFETCH(HttpReply, reply);
        m_server.route("/customer/login", reply);
        // Replaces the 2000 ms from init(), which would be long enough for the slow answer to
        // arrive and be accepted.
        TrelAccount::setWaitMs(200);
        TrelLoginWindow window;
        QSignalSpy signedIn(&window, &TrelLoginWindow::loginInSuccessfully);
        window.show();
        QFETCH(QString, password);
        fill(window, "a@b.c", password, true);
        QTest::mouseClick(child<QPushButton>(&window, "pushButton_signIn"), Qt::LeftButton);
        QFETCH(QString, shown);
        QCOMPARE(errorText(window), shown);
        QFETCH(int, requests);
        QCOMPARE(m_server.received.size(), requests);
        QVERIFY(window.isVisible());
        // After a refusal the window stays open with the typed address and an enabled button, so
        // the user can try again at once.
        QCOMPARE(child<QLineEdit>(&window, "lineEdit_username")->text(), "a@b.c");
        QCOMPARE(User::getInstance()->customer_id(), -1);
        QVERIFY(child<QPushButton>(&window, "pushButton_signIn")->isEnabled());
        // A late answer finds nobody listening.
        QTest::qWait(reply.resumeAfterMs > 0 ? reply.resumeAfterMs + 200 : 0);
        // The slow row has waited 800 ms by now, past the 600 ms at which its answer is released.
        // The user must still be signed out, and nothing may be stored although the remember box
        // was ticked.
        QCOMPARE(User::getInstance()->customer_id(), -1);
        QCOMPARE(signedIn.size(), 0);
        QVERIFY(m_store.entries.isEmpty());
    }

    // With both addresses gone, the sign-in must report a connection problem without contacting
    // the test server, and the sign-up button must not open a page built from an empty host.
    void noServiceSendsNothing()
    {
        QSettings().remove(Trel::SettingsKey::AccountServiceAddress);
        QSettings().remove(Trel::SettingsKey::WebHostAddress);
        TrelLoginWindow window;
        window.show();
        fill(window, "a@b.c", "pw", false);
        QTest::mouseClick(child<QPushButton>(&window, "pushButton_signIn"), Qt::LeftButton);
        QCOMPARE(errorText(window), "Failed to connect to server.Please try again later.");
        QCOMPARE(m_server.received.size(), 0);
        QTest::mouseClick(child<QPushButton>(&window, "pushButton_signUp"), Qt::LeftButton);
        QVERIFY(m_urls.opened.isEmpty());
    }

    void remoteHttpIsRefused()
    {
        // A plain HTTP address outside this machine, taken from a range reserved for
        // documentation. The user sees the same text as for a missing service.
        QSettings().setValue(Trel::SettingsKey::AccountServiceAddress, "http://192.0.2.1:9");
        TrelLoginWindow window;
        window.show();
        fill(window, "a@b.c", "pw", false);
        QTest::mouseClick(child<QPushButton>(&window, "pushButton_signIn"), Qt::LeftButton);
        QCOMPARE(errorText(window), "Failed to connect to server.Please try again later.");
    }

    void enterWhileWaiting()
    {
        HttpReply slow = HttpReply::ok(signedInReply());
        slow.stallAfter = 0;
        slow.resumeAfterMs = 300;
        m_server.route("/customer/login", slow);
        TrelLoginWindow window;
        QSignalSpy signedIn(&window, &TrelLoginWindow::loginInSuccessfully);
        window.show();
        fill(window, "a@b.c", "pw", false);
        bool waitingSeen = false;
        // The timer has to be armed before the key press, because that call returns only when the
        // sign-in is over. It fires at 100 ms, inside the 300 ms delay, while the window processes
        // events during its wait.
        QTimer::singleShot(100, &window, [&] {
            waitingSeen = window.isWaiting()
                          && !child<QPushButton>(&window, "pushButton_signIn")->isEnabled();
            QTest::keyClick(&window, Qt::Key_Return);
        });
        QTest::keyClick(&window, Qt::Key_Return);
        // Checked out here because QVERIFY inside the lambda would leave only the lambda and let
        // the test run on. The counts below then show that the second Return started no second
        // request.
        QVERIFY(waitingSeen);
        QCOMPARE(m_server.received.size(), 1);
        QCOMPARE(signedIn.size(), 1);
    }

    // Closing the window gives up the sign-in. The request has already gone out, but its answer
    // must not sign anybody in, send the signal or store the password, even with the remember box
    // ticked.
    void closedWhileWaiting()
    {
        HttpReply slow = HttpReply::ok(signedInReply());
        slow.stallAfter = 0;
        slow.resumeAfterMs = 300;
        m_server.route("/customer/login", slow);
        TrelLoginWindow window;
        QSignalSpy signedIn(&window, &TrelLoginWindow::loginInSuccessfully);
        window.show();
        fill(window, "a@b.c", "pw", true);
        // The click comes at 100 ms, well before the answer at 300 ms, so the window is closed in
        // the middle of the wait.
        QTimer::singleShot(100, &window, [&] {
            QTest::mouseClick(child<QPushButton>(&window, "pushButton_close"), Qt::LeftButton);
        });
        QTest::keyClick(&window, Qt::Key_Return);
        QVERIFY(!window.isVisible());
        QCOMPARE(m_server.received.size(), 1);
        QCOMPARE(User::getInstance()->customer_id(), -1);
        QCOMPARE(signedIn.size(), 0);
        QVERIFY(m_store.entries.isEmpty());
        // The button must be usable again, since a closed window can be shown once more.
        QVERIFY(child<QPushButton>(&window, "pushButton_signIn")->isEnabled());
    }

    void keysAndClosing()
    {
        TrelLoginWindow window;
        window.show();
        fill(window, "typed@b.c", "pw", false);
        // Escape would close an ordinary QDialog, but this window has to ignore it. A letter key
        // must not start a sign-in either.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        QTest::keyClick(&window, Qt::Key_A);
        QCOMPARE(m_server.received.size(), 0);
        QTest::mouseClick(child<QPushButton>(&window, "pushButton_close"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        window.show();
        // Closing only hides the window, so the typed address is still there when it is shown
        // again.
        QCOMPARE(child<QLineEdit>(&window, "lineEdit_username")->text(), "typed@b.c");

        QTest::mouseClick(child<QPushButton>(&window, "pushButton_signUp"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&window, "pushButton_forgotPassword"), Qt::LeftButton);
        // The paths are appended to the web host address set in init(), and the list keeps the
        // order of the clicks.
        QCOMPARE(m_urls.opened,
                 QList<QUrl>({QUrl("https://web.example/customer/account/create/"),
                              QUrl("https://web.example/customer/account/forgotpassword/")}));
    }

    void dragMovesWindow()
    {
        TrelLoginWindow window;
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The position is read only after the window is on screen, because the window system may
        // place it elsewhere than asked. Just the distance moved is compared.
        const QPoint start = window.pos();
        QLabel *title = child<QLabel>(&window, "title_label");
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(5, 5));
        // The event is built by hand to state that the left button is still held during the move.
        // From the press at (5, 5) to (25, 35) the pointer travels 20 right and 30 down, and the
        // window must follow by exactly that much.
        QMouseEvent move(QEvent::MouseMove, QPointF(25, 35), title->mapToGlobal(QPointF(25, 35)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(title, &move);
        QCOMPARE(window.pos(), start + QPoint(20, 30));
    }

    void accountDialog()
    {
        User *user = User::getInstance();
        // The user is filled in directly, so this test needs no sign-in and no server answer.
        user->setCustomer_id(3);
        user->setFirstname("Abc");
        user->setLastname("Xyz");
        user->setEmail("a@b.c");
        TrelUserInfoDlg dialog;
        QCOMPARE(dialog.size(), QSize(366, 311));
        QCOMPARE(dialog.windowTitle(), "User Account");
        QLineEdit *name = child<QLineEdit>(&dialog, "lineEdit_username");
        QLineEdit *email = child<QLineEdit>(&dialog, "lineEdit_email");
        QVERIFY(!name->isEnabled());
        dialog.getUserInfo();
        dialog.show();
        // The last name comes first and no space is put between the names: Xyz and Abc give
        // XyzAbc.
        QCOMPARE(name->text(), "XyzAbc");
        QCOMPARE(email->text(), "a@b.c");
        QVERIFY(hasPicture(&dialog));

        QTest::mouseClick(child<QPushButton>(&dialog, "bt_changepassword"), Qt::LeftButton);
        QCOMPARE(m_urls.opened, QList<QUrl>({QUrl("https://web.example/customer/account/edit/")}));
        // Changing the password only opens the web page; the dialog stays open and the user stays
        // signed in.
        QVERIFY(dialog.isVisible());
        QCOMPARE(user->customer_id(), 3);

        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        // Translating the dialog again writes the captions over the user's data in both fields, so
        // getUserInfo() has to be called afterwards to bring the data back.
        dialog.retranslateUi();
        QCOMPARE(name->text(), "UserName:");
        QCOMPARE(email->text(), "Email:");
        QCOMPARE(child<QLabel>(&dialog, "title_label")->text(), "User Account");
        dialog.getUserInfo();
        dialog.show();
        QCOMPARE(name->text(), "XyzAbc");

        // The spy is created after the user was filled in, so it counts only what the logout
        // button sends. An id of -1 means that nobody is signed in.
        QSignalSpy signedOut(user, &User::sendUserMsg);
        QTest::mouseClick(child<QPushButton>(&dialog, "bt_logout"), Qt::LeftButton);
        QCOMPARE(signedOut.size(), 1);
        QCOMPARE(user->customer_id(), -1);
        QVERIFY(!dialog.isVisible());

        dialog.show();
        QTest::mouseClick(child<QPushButton>(&dialog, "pushButton"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    void olderDialogSizes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSize>("size");
        // The dialog picks its size from the locale name passed to the constructor, so the test
        // does not depend on the language of the machine.
        QTest::newRow("spanish") << "es_ES" << QSize(360, 400);
        QTest::newRow("english") << "en_US" << QSize(340, 313);
    }
    void olderDialogSizes()
    {
        QFETCH(QString, locale);
        TrelLoginWin dialog(nullptr, locale);
        QVERIFY(!dialog.isVisible());
        QFETCH(QSize, size);
        QCOMPARE(dialog.size(), size);
        QVERIFY(dialog.animation());
        // The animation must already run after construction, before the dialog is first shown.
        QCOMPARE(dialog.animation()->state(), QAbstractAnimation::Running);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The close button keeps its distance from the right edge: at x = 325 in the 360 wide
        // dialog and x = 305 in the 340 wide one.
        QCOMPARE(child<QPushButton>(&dialog, "m_pBtnAboutusClose")->pos(),
                 QPoint(dialog.width() - 35, 15));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QVERIFY(hasPicture(&dialog));
    }

    // The older dialog has to send the same request body and save the password in the same store
    // entry as the newer window, so the two stay interchangeable for the service and for
    // remembered users.
    void olderDialogSignsIn()
    {
        TrelLoginWin dialog(nullptr, "en_US");
        dialog.show();
        child<QLineEdit>(&dialog, "name_edit")->setText("a@b.c");
        child<QLineEdit>(&dialog, "password_edit")->setText("pw");
        child<QCheckBox>(&dialog, "remeber_me")->setChecked(true);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(m_server.received.size(), 1);
        QCOMPARE(m_server.received.first().body, R"({"email":"YUBiLmM=","password":"cHc="})");
        QVERIFY(!dialog.isVisible());
        QCOMPARE(User::getInstance()->customer_id(), 11);
        QCOMPARE(m_store.entries.value(TrelAccount::PasswordEntry), "pw");
    }

    void invalidSymbols_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("colon") << "a:b" << true;
        QTest::newRow("bar") << "a|b" << true;
        // The literal is three characters long, with a single backslash in the middle.
        QTest::newRow("backslash") << "a\\b" << true;
        QTest::newRow("plain") << "abc123" << false;
    }
    void invalidSymbols()
    {
        QFETCH(QString, text);
        QFETCH(bool, invalid);
        QCOMPARE(TrelLoginWin::isContainsInvalidSymbol(text), invalid);
    }

    void signUpSubmissions()
    {
        QSettings().setValue(Trel::SettingsKey::AccountCreationAddress, m_server.url(""));
        QSettings().setValue(Trel::SettingsKey::AccountCreationPhrase, "agreed-phrase");
        TrelRegisterWin page;
        const QList<QLineEdit *> fields = page.findChildren<QLineEdit *>();
        QCOMPARE(fields.size(), 4);
        // Each field gets a text made from its own placeholder, so a placeholder Email yields
        // email-x. The body checks below then reveal a field that was sent under the wrong key.
        for (QLineEdit *field : fields)
            field->setText(field->placeholderText().toLower() + "-x");
        g_accountMessages.clear();
        // The handler is in place only around the two submissions and is removed before the
        // comparisons, so failure reports from Qt Test are printed as usual.
        const QtMessageHandler previous = qInstallMessageHandler(catchAccountMessage);
        page.submit_clicked();
        page.submit_clicked();
        qInstallMessageHandler(previous);
        QCOMPARE(m_server.received.size(), 2);
        for (const HttpRequest &request : std::as_const(m_server.received)) {
            // The server records only the path and query, so a host is put in front to let QUrl
            // parse them.
            const QUrl url("http://127.0.0.1" + request.path);
            QCOMPARE(url.path(), "/customer/create");
            const QUrlQuery query(url);
            bool numeric = false;
            const int salt = query.queryItemValue("salt").toInt(&numeric);
            // toInt() gives 0 for missing or broken text, and 0 is also a valid salt. The flag
            // tells the two apart.
            QVERIFY(numeric && salt >= 0 && salt <= 999);
            // The token is the SHA-1 of the phrase followed directly by the salt in decimal, in
            // hex. With a salt of 7 the hashed text is agreed-phrase7, without padding or
            // separator.
            QCOMPARE(
                query.queryItemValue("token").toLatin1(),
                QCryptographicHash::hash(QByteArray("agreed-phrase" + QByteArray::number(salt)),
                                         QCryptographicHash::Sha1)
                    .toHex());
            QCOMPARE(request.header("content-type"), "application/json");
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            QCOMPARE(body.value("email").toString(), "email-x");
            QCOMPARE(body.value("firstname").toString(), "firstname-x");
            QCOMPARE(body.value("lastname").toString(), "lastname-x");
            QCOMPARE(body.value("password").toString(), "password-x");
        }
        // The 404 page is no JSON: nothing logged, nothing shown.
        QVERIFY2(g_accountMessages.isEmpty(), qPrintable(g_accountMessages.join('|')));
        for (const QString &line : std::as_const(g_accountMessages))
            QVERIFY(!line.contains("agreed-phrase") && !line.contains("password-x"));
    }

private:
    // One server, store and URL catcher serve all tests of this class, so whatever a test leaves
    // in them has to be reset in init().
    TrelLoopbackHttpServer m_server;
    TrelMemoryCredentialStore m_store;
    AccountUrlCatcher m_urls;
};

TREL_TEST_WIDGETS_MAIN(TestAccountWindows)
#include "tst_accountwindows.moc"
