#pragma once

#include "scene/TrelDialogs.h"

// The dialog provider of the running application: Qt's file dialogs and the
// styled message box. Installed once by main; tests install a scripted provider.
class TrelWidgetDialogProvider final : public TrelDialogProvider
{
public:
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override;
    QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) override;
    QString getExistingDirectory(QWidget *parent, const QString &caption,
                                 const QString &dir) override;
    int message(const TrelMessageRequest &request) override;
};
