#pragma once

#include "printer/Profile.h"

#include <QString>
#include <QWidget>

// What the Settings page and the right-hand panel drive of the profile editor
// ("Profile Settings"): the opener fills the print-target members, calls
// updateContents and shows the dialog; the editor announces every write.
class TrelProfileEditor : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~TrelProfileEditor() override = default;

    virtual void updateContents() = 0;
    virtual void retranslateUi() = 0;

    QString m_printerType;
    QString m_modelType;
    QString m_printerSn;
    QString m_company;
    QString m_profileName;
    QString m_curComboxProfileLogoPath;

signals:
    void sig_SaveProfile(Profile profile);
    void editProfileFinished(QString name);
    void editProfileFinishedNew(QString name);
};

// What the openers drive of the manufacturer editor ("Manufacturer Settings").
class TrelCompanyEditor : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~TrelCompanyEditor() override = default;

    virtual void updateContents() = 0;
    virtual void retranslateUi() = 0;

    QString m_printerType;
    QString m_sn;
    QString m_company;

signals:
    void editProfileFinishedNew(QString name);
};
