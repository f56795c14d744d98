#pragma once

#include "network/TrelCredentialStore.h"

#include <QHash>

// A credential store in memory for the account tests; "available" false plays a
// desktop without a keyring.
class TrelMemoryCredentialStore : public TrelCredentialStore
{
public:
    Status read(const QString &key, QString &secret) override
    {
        if (!available)
            return Status::Unavailable;
        if (!entries.contains(key))
            return Status::Missing;
        secret = entries.value(key);
        return Status::Found;
    }
    bool write(const QString &key, const QString &secret) override
    {
        if (!available)
            return false;
        entries.insert(key, secret);
        return true;
    }
    bool remove(const QString &key) override
    {
        if (!available)
            return false;
        entries.remove(key);
        return true;
    }

    bool available = true;
    QHash<QString, QString> entries;
};

// Puts a store in place for one test and takes it away again.
struct TrelScopedCredentialStore
{
    explicit TrelScopedCredentialStore(TrelCredentialStore *store)
    {
        TrelCredentialStore::setInstance(store);
    }
    ~TrelScopedCredentialStore() { TrelCredentialStore::setInstance(nullptr); }
};
