#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The one seam for every modal dialog and message box. Library code asks the
// installed provider; the application installs the widget-based one and tests
// install a scripted one, so that no test ever blocks on a modal window.
struct TrelMessageRequest
{
    // PlainWarning: the platform's own warning box, for the few messages that use it.
    enum Kind { Info, Warning, Error, Choise, Submit, PlainWarning };
    enum Buttons { Ok = 0x1, Yes = 0x2, No = 0x4, Cancel = 0x8 };

    Kind kind = Info;
    QWidget *parent = nullptr;
    QString title;
    QString text;
    QString informativeText;
    int buttons = Ok;
    int defaultButton = Ok;
    // Settings key under which a "Don't show this again" choice is stored; empty for none.
    QString dontShowAgainKey;
    // Texts of the styled box's Yes, Cancel and No buttons (results 1, 2, 3); an empty text
    // hides its button. Where all three are empty the buttons flags above choose them.
    QString yesText;
    QString cancelText;
    QString noText;
    // Ends the box when destroyed: as Yes for a warning, as closed for every other kind.
    QWidget *watched = nullptr;
    // Shows the question's extra check box.
    bool showCheckBox = false;
};

// Answers of a message box, as the application's message box returns them.
enum TrelMessageResult {
    TrelMessageClosed = 0,
    TrelMessageYes = 1,
    TrelMessageCancel = 2,
    TrelMessageNo = 3
};

class TrelDialogProvider
{
public:
    virtual ~TrelDialogProvider() = default;

    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
        = 0;
    virtual QStringList getOpenFileNames(QWidget *parent, const QString &caption,
                                         const QString &dir, const QString &filter)
        = 0;
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption,
                                         const QString &dir)
        = 0;
    // Returns one of TrelMessageResult.
    virtual int message(const TrelMessageRequest &request) = 0;
};

namespace TrelDialogs {
// The provider in use. Without one installed every dialog answers as cancelled.
TrelDialogProvider *provider();
// Installs a provider (not owned); null restores the cancelling default.
void setProvider(TrelDialogProvider *provider);

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter);
QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                             const QString &filter);
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);
int message(const TrelMessageRequest &request);
} // namespace TrelDialogs
