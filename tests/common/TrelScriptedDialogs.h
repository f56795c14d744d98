#pragma once

#include "scene/TrelDialogs.h"

#include <QList>
#include <QQueue>

// A dialog provider that answers from queued replies and records what was
// asked. Installed for its lifetime; unanswered dialogs count as cancelled.
class TrelScriptedDialogs final : public TrelDialogProvider
{
public:
    TrelScriptedDialogs();
    ~TrelScriptedDialogs() override;

    QQueue<QString> saveFileNames;
    QQueue<QStringList> openFileNames;
    QQueue<QString> directories;
    QQueue<int> messageAnswers;

    QList<TrelMessageRequest> messages; // every message shown, in order
    struct FileDialog
    {
        QString caption;
        QString dir;
        QString filter;
    };
    QList<FileDialog> saveDialogs; // every save dialog asked for, in order
    QList<FileDialog> openDialogs; // every open dialog asked for, in order
    int fileDialogCount = 0;

    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override;
    QStringList getOpenFileNames(QWidget *, const QString &, const QString &,
                                 const QString &) override;
    QString getExistingDirectory(QWidget *, const QString &, const QString &) override;
    int message(const TrelMessageRequest &request) override;

private:
    TrelDialogProvider *m_previous;
};
