#pragma once

#include <QByteArray>
#include <QJsonParseError>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class QJsonObject;
class QNetworkAccessManager;
class QNetworkReply;

// The signed-in account and the parsing of the account service's replies. The
// names are the service's own vocabulary and generic, hence the namespace.
namespace TrelAccount {

// The one code by which every reply of the account service reports success.
inline constexpr int SuccessCode = 100000;

class HttpOper : public QObject
{
    Q_OBJECT
public:
    enum OperType { CreateUser = 1, UserLogin = 2 };

    class HttpDelegate
    {
    public:
        virtual void httpRequireResult(HttpOper::OperType type, const QByteArray &data) = 0;
        virtual ~HttpDelegate() = default;
    };

    static HttpOper *getInstance();

    // Duplicates are kept: a pointer registered twice is called twice.
    void registerHttpDelegate(HttpDelegate *delegate);
    // Removes the first entry equal to delegate.
    void unRegisterHttpDelegate(HttpDelegate *delegate);
    // Walks a copy taken at the start, so a delegate may (un)register while called.
    void NotifyDelegate(HttpOper::OperType type, const QByteArray &data, QNetworkReply *reply);

    int delegateCount() const { return int(m_delegates.size()); }

private:
    HttpOper() = default;
    QList<HttpDelegate *> m_delegates;
};

enum class UserState { LoginRejected = 1, CreateRejected = 3 };

class User : public QObject, public HttpOper::HttpDelegate
{
    Q_OBJECT
public:
    class UserDelegate
    {
    public:
        virtual void onUserLogin() {}
        virtual void onUserLogout() = 0;
        virtual ~UserDelegate() = default;
    };

    static User *getInstance();

    User(int customer_id, const QString &email, const QString &firstname, const QString &lastname,
         const QString &token);
    ~User() override;

    void initParam();

    int customer_id() const { return m_customer_id; }
    void setCustomer_id(int id) { m_customer_id = id; }
    QString email() const { return m_email; }
    void setEmail(const QString &email) { m_email = email; }
    // Never filled: the password lives in the credential store only.
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    QString firstname() const { return m_firstname; }
    void setFirstname(const QString &name) { m_firstname = name; }
    QString lastname() const { return m_lastname; }
    void setLastname(const QString &name) { m_lastname = name; }
    QString token() const { return m_token; }
    void setToken(const QString &token) { m_token = token; }
    QString getUserPicture() const { return m_userPicture; }
    void setUserPicture(const QString &picture) { m_userPicture = picture; }

    void registerDelegate(UserDelegate *delegate);
    void unRegisterDelegate(UserDelegate *delegate);

    void httpRequireResult(HttpOper::OperType type, const QByteArray &data) override;

    // Parses a sign-in reply, fills the record when it is accepted; msg gets the
    // parser's message.
    bool isLogSuccessful(const QByteArray &reply, QString &msg);

    void Logout();

    // A blocking form sign-in to the account service; the outcome only shows in the
    // record. Returns without sending when no acceptable service address is set.
    void autoLogin(const QString &email, const QString &password);

signals:
    void sig_UserState(TrelAccount::UserState state);
    void sig_logIsSuccess(bool success);
    void sendUserMsg(const QString &text);

public slots:
    void receiveUserMsg(const QString &text);

private:
    int m_customer_id = -1;
    QString m_email;
    QString m_password;
    QString m_firstname;
    QString m_lastname;
    QString m_token;
    QString m_userPicture;
    QList<UserDelegate *> m_delegates;
};

class JsonParse : public QObject
{
    Q_OBJECT
public:
    static JsonParse *getInstance();

    QString getMsg() const { return m_msg; }
    void setMsg(const QString &msg) { m_msg = msg; }
    QJsonParseError parseError() const { return m_parseError; }

    bool parseUserLogin(const QByteArray &reply);
    bool parseCreateUser(const QByteArray &reply);
    bool hasSuccess(const QByteArray &reply);
    bool parseToken(const QByteArray &reply, QString &token);

    // Parses into the record given (the process-wide one for the calls above).
    bool parseUserLogin(const QByteArray &reply, User &user);

private:
    JsonParse();
    // The common start; returns the code, or nothing when the reply did not parse.
    bool readCommon(const QByteArray &reply, QJsonObject &object, int &code);

    QJsonParseError m_parseError;
    QString m_msg;
};

class HttpReturnMsg : public QObject
{
    Q_OBJECT
public:
    // The text of resultCode, else of fallbackCode; an unknown fallbackCode gains an
    // empty entry.
    virtual QString msg(const QString &fallbackCode, const QString &resultCode);
    bool contains(const QString &code) const { return m_texts.contains(code); }
    int size() const { return int(m_texts.size()); }

protected:
    QMap<QString, QString> m_texts;
};

class HttpCustomLoginMsg : public HttpReturnMsg
{
    Q_OBJECT
public:
    HttpCustomLoginMsg();
};

class HttpCustomCreateMsg : public HttpReturnMsg
{
    Q_OBJECT
public:
    HttpCustomCreateMsg();
};

class HttpTempReturnMsg : public HttpReturnMsg
{
    Q_OBJECT
public:
    HttpTempReturnMsg();
};

// The sign-in both account windows send: the JSON post to the account service and
// the record's judgement of the reply. A reply that is no 2xx answer is rejected
// unread; "ERROR--->" with the network's error text goes to the debug output.
// A reply that comes when stillWanted() says no (its window was closed meanwhile) is
// dropped unread and leaves the record as it was.
enum class SignInOutcome { Accepted, EmptyInput, ConnectionFailed, Rejected, Abandoned };
SignInOutcome signIn(QNetworkAccessManager &manager, const QString &email, const QString &password,
                     const std::function<bool()> &stillWanted = std::function<bool()>());

} // namespace TrelAccount
