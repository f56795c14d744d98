/*
 * Lets a test drive a modal message box from inside the blocking call that opens it. whenBoxShows
 * has to be armed before that call: its timer ticks in the box's own event loop and hands the
 * visible box to the action once. BoxProvider passes message requests on to the real provider and
 * counts them, while its file pickers return empty results.
 */
#pragma once

#include "scene/TrelDialogs.h"
#include "widgets/TrelMessageBox.h"
#include "widgets/TrelWidgetDialogProvider.h"

#include <QApplication>
#include <QTimer>

#include <functional>

namespace WidgetsTest {

// The application's provider, installed for the test's scope and counting the boxes.
class BoxProvider final : public TrelDialogProvider
{
public:
    BoxProvider()
        : m_previous(TrelDialogs::provider())
    {
        TrelDialogs::setProvider(this);
    }
    // Puts back whatever was installed before, so nested instances must end in reverse order.
    ~BoxProvider() override { TrelDialogs::setProvider(m_previous); }

    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QStringList getOpenFileNames(QWidget *, const QString &, const QString &,
                                 const QString &) override
    {
        return {};
    }
    QString getExistingDirectory(QWidget *, const QString &, const QString &) override
    {
        return {};
    }
    int message(const TrelMessageRequest &request) override
    {
        // Counted before the call, which blocks until the box is answered.
        ++shown;
        return m_application.message(request);
    }

    int shown = 0;

private:
    TrelWidgetDialogProvider m_application;
    TrelDialogProvider *m_previous;
};

// Calls `action` with the next box once it runs modally.
inline void whenBoxShows(std::function<void(TrelMessageBox *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto *box = qobject_cast<TrelMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped first, so that an event loop started by the action cannot run it a second time.
        timer->stop();
        timer->deleteLater();
        action(box);
    });
    timer->start();
}

} // namespace WidgetsTest
