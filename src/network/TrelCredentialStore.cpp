/*
 * Remembers one login across runs, with the flag and e-mail going to QSettings and the password to
 * whichever store instance() returns at that moment. The keychain store turns each asynchronous
 * job into a blocking call: the job is built on the stack, runJob waits for it, and only then is
 * its error read. Failures come back as a Status or a bool, and rememberedLogin uses the Status to
 * decide where the password comes from.
 */
#include "network/TrelCredentialStore.h"

#include "scene/TrelConstants.h"

#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Returns a reference to the pointer itself, so setInstance can assign through the call and
// instance() sees the new value.
TrelCredentialStore *&injectedStore()
{
    static TrelCredentialStore *store = nullptr;
    return store;
}

// Runs job to its end or until timeoutMs; false when it did not finish in time.
bool runJob(QKeychain::Job &job, int timeoutMs)
{
    bool finished = false;
    QEventLoop loop;
    // With the loop as context object the connection ends with it, so a job that finishes after
    // the timeout cannot write to the dead local.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // The jobs are stack objects of the callers, so they must not delete themselves when they
    // finish.
    job.setAutoDelete(false);
    job.start();
    // start() may already have emitted finished. quit() has no effect on a loop that is not
    // running yet, so exec() would then sit until the timer fires.
    if (!finished)
        loop.exec();
    return finished;
}

} // namespace

TrelCredentialStore *TrelCredentialStore::instance()
{
    if (injectedStore())
        return injectedStore();
    static TrelKeychainCredentialStore platform{QLatin1String(Trel::ApplicationName)};
    return &platform;
}

void TrelCredentialStore::setInstance(TrelCredentialStore *store)
{
    injectedStore() = store;
}

TrelKeychainCredentialStore::TrelKeychainCredentialStore(const QString &service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
{}

// secret is assigned only on Found. A timeout counts as Unavailable, not Missing, so a slow
// keyring is not taken for an empty one.
TrelCredentialStore::Status TrelKeychainCredentialStore::read(const QString &key, QString &secret)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(key);
    if (!runJob(job, m_timeoutMs))
        return Status::Unavailable;
    if (job.error() == QKeychain::EntryNotFound)
        return Status::Missing;
    if (job.error() != QKeychain::NoError)
        return Status::Unavailable;
    secret = job.textData();
    return Status::Found;
}

bool TrelKeychainCredentialStore::write(const QString &key, const QString &secret)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job, m_timeoutMs) && job.error() == QKeychain::NoError;
}

bool TrelKeychainCredentialStore::remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(key);
    // An entry that was never there counts as removed, so removing twice succeeds.
    return runJob(job, m_timeoutMs)
           && (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound);
}

namespace TrelAccount {

void rememberCredentials(bool remember, const QString &email, const QString &password)
{
    QSettings settings;
    settings.setValue(QLatin1String(RememberKey), remember);
    TrelCredentialStore *store = TrelCredentialStore::instance();
    if (remember) {
        settings.setValue(QLatin1String(UserNameKey), email);
        store->write(QLatin1String(PasswordEntry), password);
    } else {
        settings.setValue(QLatin1String(UserNameKey), QString());
        store->remove(QLatin1String(PasswordEntry));
    }
    // Both branches empty the old entry. Left in place, rememberedLogin would fall back on it
    // whenever the store gives no password.
    settings.setValue(QLatin1String(LegacyPasswordKey), QString());
}

bool rememberedLogin(RememberedLogin &login)
{
    QSettings settings;
    if (!settings.value(QLatin1String(RememberKey), false).toBool())
        return false;
    login.email = settings.value(QLatin1String(UserNameKey)).toString();
    login.password.clear();

    TrelCredentialStore *store = TrelCredentialStore::instance();
    const TrelCredentialStore::Status status
        = store->read(QLatin1String(PasswordEntry), login.password);
    const QString legacy = settings.value(QLatin1String(LegacyPasswordKey)).toString();
    if (!legacy.isEmpty()) {
        if (status != TrelCredentialStore::Status::Found) {
            // The suffix is cut by length: 34 characters leave the first 6. Text shorter than 28
            // gives an empty password, where a negative length would make left() return the whole
            // text.
            login.password = legacy.left(qMax(0, legacy.size() - LegacyPasswordSuffixLength));
            // Missing means the store answered and has no entry, so the old password can move in.
            // An Unavailable store is not asked again.
            if (status == TrelCredentialStore::Status::Missing)
                store->write(QLatin1String(PasswordEntry), login.password);
        }
        // A password in clear goes, whether or not a store took it over.
        settings.setValue(QLatin1String(LegacyPasswordKey), QString());
    }
    return true;
}

} // namespace TrelAccount
