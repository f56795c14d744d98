#include "widgets/TrelWidgetDialogProvider.h"

#include "widgets/TrelMessageBox.h"

#include <QFileDialog>
#include <QMessageBox>

QString TrelWidgetDialogProvider::getSaveFileName(QWidget *parent, const QString &caption,
                                                  const QString &dir, const QString &filter)
{
    // The callers ask about overwriting themselves.
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QStringList TrelWidgetDialogProvider::getOpenFileNames(QWidget *parent, const QString &caption,
                                                       const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString TrelWidgetDialogProvider::getExistingDirectory(QWidget *parent, const QString &caption,
                                                       const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

int TrelWidgetDialogProvider::message(const TrelMessageRequest &request)
{
    if (request.kind == TrelMessageRequest::PlainWarning) {
        QMessageBox::warning(request.parent, request.title, request.text);
        return TrelMessageYes;
    }
    return TrelMessageBox::run(request);
}
