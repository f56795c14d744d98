#include "widgets/TrelWidgetDialogProvider.h"

#include "widgets/TrelMessageBox.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

// Every file dialog looks alike and readable: made without a parent, it takes none of the
// dark panels' style sheets (black text on #1A1A1A, dark grey labels on dark), only the
// application's; modal to the application and centred over the caller's window instead.
QStringList runFileDialog(QWidget *parent, const QString &caption, const QString &dir,
                          const QString &filter, QFileDialog::AcceptMode accept,
                          QFileDialog::FileMode mode, QFileDialog::Options options = {})
{
    QFileDialog dialog(nullptr, caption, dir, filter);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    dialog.setOptions(options);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (parent && parent->window()) {
        const QWidget *window = parent->window();
        dialog.adjustSize();
        dialog.move(window->frameGeometry().center() - dialog.rect().center());
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

QString TrelWidgetDialogProvider::getSaveFileName(QWidget *parent, const QString &caption,
                                                  const QString &dir, const QString &filter)
{
    // The callers ask about overwriting themselves.
    return runFileDialog(parent, caption, dir, filter, QFileDialog::AcceptSave,
                         QFileDialog::AnyFile, QFileDialog::DontConfirmOverwrite)
        .value(0);
}

QStringList TrelWidgetDialogProvider::getOpenFileNames(QWidget *parent, const QString &caption,
                                                       const QString &dir, const QString &filter)
{
    return runFileDialog(parent, caption, dir, filter, QFileDialog::AcceptOpen,
                         QFileDialog::ExistingFiles);
}

QString TrelWidgetDialogProvider::getExistingDirectory(QWidget *parent, const QString &caption,
                                                       const QString &dir)
{
    return runFileDialog(parent, caption, dir, QString(), QFileDialog::AcceptOpen,
                         QFileDialog::Directory, QFileDialog::ShowDirsOnly)
        .value(0);
}

int TrelWidgetDialogProvider::message(const TrelMessageRequest &request)
{
    if (request.kind == TrelMessageRequest::PlainWarning) {
        QMessageBox::warning(request.parent, request.title, request.text);
        return TrelMessageYes;
    }
    return TrelMessageBox::run(request);
}
