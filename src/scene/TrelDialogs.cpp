/*
 * Sends every dialog request to one replaceable provider. Each free function asks provider() anew,
 * so a provider installed or removed between two calls takes effect at the next one. While none is
 * installed, a built-in fallback logs a warning and answers at once without opening a window.
 */
#include "TrelDialogs.h"

#include <QDebug>

namespace {

// Its answers are the ones callers already treat as a refusal: an empty path makes
// CROSS_OS_GetSaveFileName return early, and TrelMessageClosed is not Yes, so an existing file is
// not replaced.
class CancellingProvider final : public TrelDialogProvider
{
public:
    QString getSaveFileName(QWidget *, const QString &caption, const QString &,
                            const QString &) override
    {
        qWarning() << "No dialog provider installed; save dialog cancelled:" << caption;
        return {};
    }
    QStringList getOpenFileNames(QWidget *, const QString &caption, const QString &,
                                 const QString &) override
    {
        qWarning() << "No dialog provider installed; open dialog cancelled:" << caption;
        return {};
    }
    QString getExistingDirectory(QWidget *, const QString &caption, const QString &) override
    {
        qWarning() << "No dialog provider installed; folder dialog cancelled:" << caption;
        return {};
    }
    int message(const TrelMessageRequest &request) override
    {
        qWarning() << "No dialog provider installed; message closed:" << request.text;
        return TrelMessageClosed;
    }
};

CancellingProvider s_cancelling;
// Not owned, so whoever installs a provider must keep it alive until another or null is set.
TrelDialogProvider *s_provider = nullptr;

} // namespace

namespace TrelDialogs {

TrelDialogProvider *provider()
{
    return s_provider ? s_provider : &s_cancelling;
}

void setProvider(TrelDialogProvider *provider)
{
    s_provider = provider;
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter)
{
    return provider()->getSaveFileName(parent, caption, dir, filter);
}

QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                             const QString &filter)
{
    return provider()->getOpenFileNames(parent, caption, dir, filter);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return provider()->getExistingDirectory(parent, caption, dir);
}

int message(const TrelMessageRequest &request)
{
    return provider()->message(request);
}

} // namespace TrelDialogs
