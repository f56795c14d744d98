#pragma once

#include <QString>

// The platform's protected store of secrets, behind a small interface so that the
// account windows can be tested without a keyring. There is no clear-text fallback:
// without a store a secret is simply not kept.
class TrelCredentialStore
{
public:
    enum class Status { Found, Missing, Unavailable };

    virtual ~TrelCredentialStore() = default;
    virtual Status read(const QString &key, QString &secret) = 0;
    virtual bool write(const QString &key, const QString &secret) = 0;
    virtual bool remove(const QString &key) = 0;

    // The store in use: the platform's unless a test put its own in place.
    static TrelCredentialStore *instance();
    // Not owned; null restores the platform's store.
    static void setInstance(TrelCredentialStore *store);
};

// The desktop's keyring through qtkeychain (the Secret Service on Linux). Each call
// waits for its job in a local event loop, at most timeoutMs.
class TrelKeychainCredentialStore : public TrelCredentialStore
{
public:
    explicit TrelKeychainCredentialStore(const QString &service, int timeoutMs = 5000);
    Status read(const QString &key, QString &secret) override;
    bool write(const QString &key, const QString &secret) override;
    bool remove(const QString &key) override;

private:
    QString m_service;
    int m_timeoutMs;
};

// The remember-me of the account windows: the flag and the e-mail in the settings
// group "USERINFO", the password only in the credential store.
namespace TrelAccount {

inline constexpr char RememberKey[] = "USERINFO/isRemeber";
inline constexpr char UserNameKey[] = "USERINFO/username";
// Where older versions kept the password in clear, followed by 28 characters.
inline constexpr char LegacyPasswordKey[] = "USERINFO/userpassword";
inline constexpr int LegacyPasswordSuffixLength = 28;
inline constexpr char PasswordEntry[] = "account-password";

void rememberCredentials(bool remember, const QString &email, const QString &password);

struct RememberedLogin
{
    QString email;
    QString password;
};
// False when remember-me is off. Moves an older clear-text password into the store
// and empties it in the settings, with a store or without one.
bool rememberedLogin(RememberedLogin &login);

} // namespace TrelAccount
