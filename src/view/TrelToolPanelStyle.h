#pragma once

#include <QString>

class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// The look the position, rotation and size panels share. The fonts the styles name are
// not installed everywhere; Qt falls back to the default sans font.
namespace TrelToolPanelStyle {

// Committed on Enter, focus loss, arrows or wheel; left-aligned; 120 x 30.
void setupField(QDoubleSpinBox *field, const QString &style);
QString accentButtonStyle();
// The panel's column with the title row on top: 40 px margins, 10 px spacing.
QVBoxLayout *setupTitledColumn(QWidget *panel, QLabel *&title);
// A row per axis: the axis' label, then its field set up as setupField does.
QGridLayout *axisGrid(QWidget *parent, QLabel *(&labels)[3], QDoubleSpinBox *(&fields)[3],
                      const QString &fieldStyle, bool named = true);
// Sets the value with the field's signals held, so a shown value is never an edit.
void showWithoutEcho(QDoubleSpinBox *field, double value);

} // namespace TrelToolPanelStyle
