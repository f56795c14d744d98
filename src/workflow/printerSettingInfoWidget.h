#pragma once

#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

#include <QList>
#include <QString>

class QLabel;

// The printer summary over the 3D view: printer type, printer, indication and layer
// thickness under their headers.
class printerSettingInfoWidget : public TrelFrameWidget, public TrelUIDelegate
{
    Q_OBJECT
public:
    explicit printerSettingInfoWidget(QWidget *parent = nullptr);

    int getType() override { return 20; }
    void setmPrintSettingsInfo(const QList<QString> &texts);
    void setmPrintSettingsInfo();
    QList<QString> printSettingsInfo() const { return m_texts; }
    void retranslateUi();

private:
    QList<QString> m_texts;
    QList<QLabel *> m_headers;
    QList<QLabel *> m_values;
};
