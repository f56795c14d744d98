/*
 * Takes over as the dialog provider on construction and puts the earlier one back on destruction,
 * so nested instances must end in reverse order of creation. Each request is recorded first and
 * then answered from the front of its queue. An empty queue gives an empty name or list, or
 * TrelMessageClosed for a message.
 */
#include "TrelScriptedDialogs.h"

TrelScriptedDialogs::TrelScriptedDialogs()
    : m_previous(TrelDialogs::provider())
{
    TrelDialogs::setProvider(this);
}

TrelScriptedDialogs::~TrelScriptedDialogs()
{
    TrelDialogs::setProvider(m_previous);
}

QString TrelScriptedDialogs::getSaveFileName(QWidget *, const QString &caption, const QString &dir,
                                             const QString &filter)
{
    ++fileDialogCount;
    saveDialogs.append({caption, dir, filter});
    return saveFileNames.isEmpty() ? QString() : saveFileNames.dequeue();
}

QStringList TrelScriptedDialogs::getOpenFileNames(QWidget *, const QString &caption,
                                                  const QString &dir, const QString &filter)
{
    ++fileDialogCount;
    openDialogs.append({caption, dir, filter});
    return openFileNames.isEmpty() ? QStringList() : openFileNames.dequeue();
}

// The arguments are not kept: a directory request shows only in fileDialogCount.
QString TrelScriptedDialogs::getExistingDirectory(QWidget *, const QString &, const QString &)
{
    ++fileDialogCount;
    return directories.isEmpty() ? QString() : directories.dequeue();
}

int TrelScriptedDialogs::message(const TrelMessageRequest &request)
{
    messages.append(request);
    return messageAnswers.isEmpty() ? int(TrelMessageClosed) : messageAnswers.dequeue();
}
