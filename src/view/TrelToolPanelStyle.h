#pragma once

#include <QString>

class QDoubleSpinBox;
class QWidget;

// The look the position, rotation and size panels share. The fonts the styles name are
// not installed everywhere; Qt falls back to the default sans font.
namespace TrelToolPanelStyle {

// Committed on Enter, focus loss, arrows or wheel; left-aligned; 120 x 30.
void setupField(QDoubleSpinBox *field, const QString &style);
QString accentButtonStyle();
// Sets the value with the field's signals held, so a shown value is never an edit.
void showWithoutEcho(QDoubleSpinBox *field, double value);

} // namespace TrelToolPanelStyle
