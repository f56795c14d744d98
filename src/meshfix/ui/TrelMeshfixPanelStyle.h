#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

// The look the repair and trimming panels share: one column with a title, option
// rows and an accent button.
namespace TrelMeshfixPanelStyle {

// The form's column, named "verticalLayout" as the forms' own objects are.
QVBoxLayout *setupColumn(QWidget *form);
QString titleStyle(int fontPx);
QString optionStyle();
QString fieldStyle();
QString actionButtonStyle();

} // namespace TrelMeshfixPanelStyle
