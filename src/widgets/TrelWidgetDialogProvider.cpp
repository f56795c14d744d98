#include "widgets/TrelWidgetDialogProvider.h"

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
    QMessageBox box(request.parent);
    switch (request.kind) {
    case TrelMessageRequest::Info:
    case TrelMessageRequest::Submit:
        box.setIcon(QMessageBox::Information);
        break;
    case TrelMessageRequest::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TrelMessageRequest::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case TrelMessageRequest::Choise:
        box.setIcon(QMessageBox::Question);
        break;
    }
    box.setWindowTitle(request.title);
    box.setText(request.text);
    box.setInformativeText(request.informativeText);
    QMessageBox::StandardButtons buttons;
    if (request.buttons & TrelMessageRequest::Ok)
        buttons |= QMessageBox::Ok;
    if (request.buttons & TrelMessageRequest::Yes)
        buttons |= QMessageBox::Yes;
    if (request.buttons & TrelMessageRequest::No)
        buttons |= QMessageBox::No;
    if (request.buttons & TrelMessageRequest::Cancel)
        buttons |= QMessageBox::Cancel;
    box.setStandardButtons(buttons);
    switch (request.defaultButton) {
    case TrelMessageRequest::Yes: box.setDefaultButton(QMessageBox::Yes); break;
    case TrelMessageRequest::No: box.setDefaultButton(QMessageBox::No); break;
    case TrelMessageRequest::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
    default: box.setDefaultButton(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
    case QMessageBox::Yes: return TrelMessageYes;
    case QMessageBox::No: return TrelMessageNo;
    case QMessageBox::Cancel: return TrelMessageCancel;
    default: return TrelMessageClosed;
    }
}
