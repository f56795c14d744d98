#include "view/TrelToolPanelStyle.h"

#include <QDoubleSpinBox>
#include <QSignalBlocker>

namespace TrelToolPanelStyle {

void setupField(QDoubleSpinBox *field, const QString &style)
{
    field->setKeyboardTracking(false);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setFixedSize(120, 30);
    field->setDecimals(2);
    field->setStyleSheet(style);
}

QString accentButtonStyle()
{
    return QStringLiteral(
        "QPushButton{background-color:#00A3E0;color:white;font:bold 16px \"Calibri\";border-radius:2px;}"
        "QPushButton:hover{background-color:#5CCEF9;}"
        "QPushButton:checked{background-color:#0096CF;}"
        "QPushButton:pressed{background-color:rgb(55, 200, 255);}"
        "QPushButton:disabled{background-color:gray;}");
}

void showWithoutEcho(QDoubleSpinBox *field, double value)
{
    const QSignalBlocker blocker(field);
    field->setValue(value);
}

} // namespace TrelToolPanelStyle
