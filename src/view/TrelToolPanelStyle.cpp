/*
 * Holds the shared look and construction of the tool panels. setupTitledColumn and axisGrid create
 * the widgets and hand them back through reference parameters, parented to the panel.
 * showWithoutEcho is the way to display a value without triggering the handlers connected to the
 * field.
 */
#include "view/TrelToolPanelStyle.h"

#include "widgets/TrelThemeColors.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace TrelToolPanelStyle {

void setupField(QDoubleSpinBox *field, const QString &style)
{
    // With tracking on, typing 125 would emit valueChanged for 1, 12 and 125, each an edit of its
    // own.
    field->setKeyboardTracking(false);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setFixedSize(120, 30);
    field->setDecimals(2);
    field->setStyleSheet(style);
}

QString accentButtonStyle()
{
    // The states have equal specificity, so the later rule wins: pressed overrides checked and
    // hover.
    return QStringLiteral("QPushButton{background-color:" TREL_BRAND_COLOR
                          ";color:white;font:bold 16px "
                          "\"Calibri\";border-radius:2px;}"
                          "QPushButton:hover{background-color:" TREL_BRAND_HOVER_COLOR ";}"
                          "QPushButton:checked{background-color:" TREL_BRAND_PRESSED_COLOR ";}"
                          "QPushButton:pressed{background-color:rgb(55, 200, 255);}"
                          "QPushButton:disabled{background-color:gray;}");
}

QVBoxLayout *setupTitledColumn(QWidget *panel, QLabel *&title)
{
    // Installs the layout on the panel, which must not have one yet.
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    titleRow->setAlignment(Qt::AlignLeft);
    title = new QLabel(panel);
    title->setObjectName(QStringLiteral("title_label"));
    titleRow->addWidget(title);
    column->addLayout(titleRow);
    return column;
}

QGridLayout *axisGrid(QWidget *parent, QLabel *(&labels)[3], QDoubleSpinBox *(&fields)[3],
                      const QString &fieldStyle, bool named)
{
    // Has no parent until the caller adds it to a layout.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(10);
    const char *names[3] = {"X ", "Y ", "Z "};
    for (int axis = 0; axis < 3; ++axis) {
        labels[axis] = new QLabel(named ? QString::fromLatin1(names[axis]) : QString(), parent);
        fields[axis] = new QDoubleSpinBox(parent);
        fields[axis]->setSingleStep(1);
        // Sets two decimals, so a caller wanting others must change them afterwards.
        setupField(fields[axis], fieldStyle);
        grid->addWidget(labels[axis], axis, 0);
        grid->addWidget(fields[axis], axis, 1);
    }
    return grid;
}

void showWithoutEcho(QDoubleSpinBox *field, double value)
{
    // Restores the previous blocking state when the function returns.
    const QSignalBlocker blocker(field);
    field->setValue(value);
}

} // namespace TrelToolPanelStyle
