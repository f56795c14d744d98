#pragma once

#include <QString>
#include <QWidget>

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
