/*
 * Keeps the record of the signed-in account and judges the account service's JSON replies. A
 * sign-in posts the credentials, and the reply runs through the one shared parser, which fills the
 * record only when the success code and the required fields are there; the record then tells
 * listeners by signal. Replies can also arrive through the notifier's delegates, and a whole
 * account as a text message. The parser keeps the message of its last reply, so it must be fetched
 * before another reply is parsed. Nothing here is locked against use from several threads.
 */
#include "network/TrelAccount.h"

#include "network/TrelAccountService.h"
#include "network/TrelNetworkLog.h"
#include "scene/TrelConstants.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace TrelAccount {

// Created on first use and never deleted, so delegates can still unregister while the program
// shuts down.
HttpOper *HttpOper::getInstance()
{
    static HttpOper *instance = new HttpOper;
    return instance;
}

void HttpOper::registerHttpDelegate(HttpDelegate *delegate)
{
    m_delegates.append(delegate);
}

void HttpOper::unRegisterHttpDelegate(HttpDelegate *delegate)
{
    m_delegates.removeOne(delegate);
}

void HttpOper::NotifyDelegate(HttpOper::OperType type, const QByteArray &data, QNetworkReply *)
{
    // A delegate unregistered during this walk is still called from the copy, so it must stay
    // alive until the walk ends.
    const QList<HttpDelegate *> delegates = m_delegates;
    for (HttpDelegate *delegate : delegates)
        delegate->httpRequireResult(type, data);
}

User *User::getInstance()
{
    // An id of -1 stands for nobody signed in; Logout() returns to it.
    static User *instance = new User(-1, QString(), QString(), QString(), QString());
    return instance;
}

User::User(int customer_id, const QString &email, const QString &firstname, const QString &lastname,
           const QString &token)
    : m_customer_id(customer_id)
    , m_email(email)
    , m_firstname(firstname)
    , m_lastname(lastname)
    , m_token(token)
{
    // Every record, not just the process-wide one, hears the notifier from its construction on.
    HttpOper::getInstance()->registerHttpDelegate(this);
}

User::~User()
{
    // The notifier holds plain pointers, so the record has to leave the list before it is gone.
    HttpOper::getInstance()->unRegisterHttpDelegate(this);
}

void User::initParam()
{
    HttpOper::getInstance()->registerHttpDelegate(this);
}

void User::registerDelegate(UserDelegate *delegate)
{
    m_delegates.append(delegate);
}

void User::unRegisterDelegate(UserDelegate *delegate)
{
    m_delegates.removeOne(delegate);
}

// Signals only rejections. An accepted sign-in shows in the record alone, and an accepted creation
// changes nothing here, as it signs nobody in.
void User::httpRequireResult(HttpOper::OperType type, const QByteArray &data)
{
    if (type == HttpOper::CreateUser) {
        if (!JsonParse::getInstance()->parseCreateUser(data))
            emit sig_UserState(UserState::CreateRejected);
    } else if (type == HttpOper::UserLogin) {
        if (!JsonParse::getInstance()->parseUserLogin(data, *this))
            emit sig_UserState(UserState::LoginRejected);
    }
}

bool User::isLogSuccessful(const QByteArray &reply, QString &msg)
{
    const bool accepted = JsonParse::getInstance()->parseUserLogin(reply, *this);
    // Fetched before the signal, because a slot that parses another reply would overwrite the
    // parser's message.
    msg = JsonParse::getInstance()->getMsg();
    emit sig_logIsSuccess(accepted);
    return accepted;
}

// Tells listeners in two steps: the message goes out while the record is still filled, the
// delegates are called once its account fields are cleared.
void User::Logout()
{
    QJsonObject message;
    // State "0" with an empty user_msg is the sign-out form; receiveUserMsg acts only on state
    // "1".
    message.insert(QStringLiteral("state"), QStringLiteral("0"));
    message.insert(QStringLiteral("user_msg"), QJsonObject());
    emit sendUserMsg(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));

    // Nothing of the account outlives its sign-out: a later session starts clean.
    m_customer_id = -1;
    m_email.clear();
    m_firstname.clear();
    m_lastname.clear();
    m_token.clear();
    m_userPicture.clear();

    // Walks a copy, so a delegate may unregister itself while it is called.
    const QList<UserDelegate *> delegates = m_delegates;
    for (UserDelegate *delegate : delegates)
        delegate->onUserLogout();
}

// Takes over an account from a message with state "1". All checks come before the first
// assignment, so a refused message leaves the record as it was and emits nothing.
void User::receiveUserMsg(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toLocal8Bit(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    const QJsonObject object = document.object();
    bool numeric = false;
    // The state must be a JSON string: a number 1 reads as an empty string here and the message is
    // ignored.
    if (object.value(QStringLiteral("state")).toString().toInt(&numeric) != 1 || !numeric)
        return;
    const QJsonObject user = object.value(QStringLiteral("user_msg")).toObject();
    // An id that is no number is no account: taking it as 0 would sign in as nobody.
    const int id = user.value(QStringLiteral("customer_Id")).toString().toInt(&numeric);
    if (!numeric)
        return;
    m_customer_id = id;
    // Absent fields become empty strings, so nothing of the former account is left in them.
    m_email = user.value(QStringLiteral("email")).toString();
    m_firstname = user.value(QStringLiteral("firstName")).toString();
    m_lastname = user.value(QStringLiteral("lastName")).toString();
    m_token = user.value(QStringLiteral("token")).toString();
    m_userPicture = user.value(QStringLiteral("userIcon")).toString();
    emit sig_logIsSuccess(true);
}

// Waits in post() until the reply or the time limit. Unlike isLogSuccessful it emits no signal, so
// callers look at the record afterwards.
void User::autoLogin(const QString &email, const QString &password)
{
    const QUrl url = serviceUrl(QLatin1String(Trel::WebPath::Login));
    if (!addressRefusal(url).isEmpty())
        return;
    QNetworkAccessManager manager;
    const Exchange exchange
        = post(manager, url, QByteArrayLiteral("application/x-www-form-urlencoded"),
               formBody(email, password));
    if (exchange.outcome == Exchange::Answered)
        JsonParse::getInstance()->parseUserLogin(exchange.body, *this);
}

JsonParse::JsonParse()
{
    m_parseError.offset = -1;
    m_parseError.error = QJsonParseError::NoError;
}

JsonParse *JsonParse::getInstance()
{
    static JsonParse *instance = new JsonParse;
    return instance;
}

// Sets object and m_msg for every reply, but code only when the reply is JSON. On a parse failure
// object is empty and m_msg holds the parser's error instead of the service's text.
bool JsonParse::readCommon(const QByteArray &reply, QJsonObject &object, int &code)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply, &m_parseError);
    object = document.object();
    m_msg.clear();
    if (m_parseError.error != QJsonParseError::NoError) {
        m_msg = QCoreApplication::translate("QObject", "Unable to parse the response: %1")
                    .arg(m_parseError.errorString());
        return false;
    }
    m_msg = object.value(QStringLiteral("msg")).toString();
    const QJsonValue value = object.value(QStringLiteral("code"));
    // Only a JSON number counts: a code sent as the string "100000" becomes 0 and is therefore no
    // success. Valid JSON that is no object ends up at 0 in the same way.
    code = value.isDouble() ? value.toInt() : 0;
    return true;
}

bool JsonParse::parseCreateUser(const QByteArray &reply)
{
    return hasSuccess(reply);
}

bool JsonParse::hasSuccess(const QByteArray &reply)
{
    QJsonObject object;
    int code = 0;
    // The failure codes are not zero either: only the success code is success.
    return readCommon(reply, object, code) && code == SuccessCode;
}

bool JsonParse::parseUserLogin(const QByteArray &reply)
{
    return parseUserLogin(reply, *User::getInstance());
}

// Reads all fields before touching the record, so a rejected reply changes nothing. A success code
// alone is not enough: an empty email, first name or last name rejects the reply too, while token
// and picture may be empty.
bool JsonParse::parseUserLogin(const QByteArray &reply, User &user)
{
    QJsonObject object;
    int code = 0;
    if (!readCommon(reply, object, code) || code != SuccessCode)
        return false;
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    const int id = data.value(QStringLiteral("customer_id")).toInt();
    const QString email = data.value(QStringLiteral("email")).toString();
    const QString firstname = data.value(QStringLiteral("firstname")).toString();
    const QString lastname = data.value(QStringLiteral("lastname")).toString();
    const QString token = data.value(QStringLiteral("token")).toString();
    const QString picture = data.value(QStringLiteral("pic_path")).toString();
    if (email.isEmpty() || firstname.isEmpty() || lastname.isEmpty())
        return false;
    // For the account already on record only the token is renewed; a changed name, email or
    // picture in the reply is not taken over.
    if (id != user.customer_id()) {
        user.setCustomer_id(id);
        user.setEmail(email);
        user.setFirstname(firstname);
        user.setLastname(lastname);
        user.setToken(token);
        user.setUserPicture(picture);
    } else {
        // A fresh sign-in's token replaces the older, perhaps expired one.
        user.setToken(token);
    }
    return true;
}

// Uses its own error variable, so getMsg() and parseError() keep describing the last common reply.
// True only says that the reply was JSON: without an access_token the token comes back empty. If
// parsing fails, token is left alone.
bool JsonParse::parseToken(const QByteArray &reply, QString &token)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    token = document.object().value(QStringLiteral("access_token")).toString();
    return true;
}

// With the sign-in texts, msg("003000", "003005") gives the mismatch text, while an unknown
// "999999" falls back to the text of "003000".
QString HttpReturnMsg::msg(const QString &fallbackCode, const QString &resultCode)
{
    if (!resultCode.isEmpty() && m_texts.contains(resultCode))
        return m_texts.value(resultCode);
    return m_texts[fallbackCode];
}

// Keys are six-character strings with leading zeros, so a code made from the number 3005 must be
// padded to "003005" to be found.
HttpCustomLoginMsg::HttpCustomLoginMsg()
{
    m_texts.insert(QStringLiteral("100000"), QStringLiteral("Login successful."));
    m_texts.insert(QStringLiteral("003000"), QStringLiteral("Login failed. Please login again."));
    m_texts.insert(QStringLiteral("003005"),
                   QStringLiteral("The username and password do not match. Please login again."));
    m_texts.insert(QStringLiteral("003006"),
                   QStringLiteral("Your account doesn't exist. Please sign up first."));
}

HttpCustomCreateMsg::HttpCustomCreateMsg()
{
    m_texts.insert(
        QStringLiteral("100000"),
        QStringLiteral("Registration is successful, welcome to join the TREL community."));
    m_texts.insert(QStringLiteral("003001"),
                   QStringLiteral("Registration failed.Please re-register."));
    m_texts.insert(QStringLiteral("003007"),
                   QStringLiteral("Your account already exist. Please login directly."));
    m_texts.insert(QStringLiteral("003008"),
                   QStringLiteral("Please enter a password with at least 8 characters."));
    m_texts.insert(QStringLiteral("003009"),
                   QStringLiteral("Minimum of different classes of characters in password is 3. "
                                  "Classes of characters: Lower Case, Upper Case, Digits, Special "
                                  "Characters."));
    m_texts.insert(QStringLiteral("003010"), QStringLiteral("Incorrect verification code."));
    m_texts.insert(QStringLiteral("003011"), QStringLiteral("Get your verification code first."));
}

// Blocks in post(), which keeps handling events meanwhile, so windows can close before it returns.
// Empty input sends nothing and leaves the record alone.
SignInOutcome signIn(QNetworkAccessManager &manager, const QString &email, const QString &password,
                     const std::function<bool()> &stillWanted)
{
    if (email.isEmpty() || password.isEmpty())
        return SignInOutcome::EmptyInput;
    const Exchange exchange
        = post(manager, serviceUrl(QLatin1String(Trel::WebPath::Login)),
               QByteArrayLiteral("application/json"), signInBody(email, password));
    // Asked before the reply is parsed, since parsing would already change the record and signal
    // the listeners.
    if (stillWanted && !stillWanted())
        return SignInOutcome::Abandoned;
    switch (exchange.outcome) {
    case Exchange::NotSent:
    case Exchange::ConnectionFailed:
    case Exchange::TimedOut:
        qCDebug(lcTrelNetwork).noquote() << "ERROR--->" << exchange.errorString;
        return SignInOutcome::ConnectionFailed;
    // An oversized reply did come from a server, so it is not reported as a failed connection.
    case Exchange::TooLarge:
    case Exchange::Answered:
        break;
    }
    QString message;
    // The order matters: an answer that does not qualify is never parsed, so it emits no
    // sig_logIsSuccess either.
    if (exchange.isAnswer() && User::getInstance()->isLogSuccessful(exchange.body, message))
        return SignInOutcome::Accepted;
    qCDebug(lcTrelNetwork).noquote() << "ERROR--->" << exchange.errorString;
    return SignInOutcome::Rejected;
}

HttpTempReturnMsg::HttpTempReturnMsg()
{
    m_texts.insert(QStringLiteral("100000"), QStringLiteral("Success."));
    m_texts.insert(QStringLiteral("002000"),
                   QStringLiteral("Account login timed out. Please login again."));
    m_texts.insert(QStringLiteral("002001"), QStringLiteral("Shopping cart is empty."));
}

} // namespace TrelAccount

#include "moc_TrelAccount.cpp"
