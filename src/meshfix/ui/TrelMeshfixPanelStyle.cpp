/*
 * Supplies the shared column layout and the style sheet strings the panels put on their widgets.
 * The functions keep no state; the colours come from the theme macros, joined into the literals at
 * compile time, so those macros must stay plain string literals.
 */
#include "meshfix/ui/TrelMeshfixPanelStyle.h"

#include "widgets/TrelThemeColors.h"

#include <QVBoxLayout>
#include <QWidget>

namespace TrelMeshfixPanelStyle {

QVBoxLayout *setupColumn(QWidget *form)
{
    // Passing the form installs the layout and gives the form ownership. Qt accepts one layout per
    // widget, so call this once per form.
    auto *column = new QVBoxLayout(form);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(30, 20, 30, 20);
    column->setSpacing(12);
    return column;
}

QString titleStyle(int fontPx)
{
    return QStringLiteral("font: bold %1px; color: " TREL_BRAND_COLOR
                          "; background-color: " TREL_PANEL_COLOR ";")
        .arg(fontPx);
}

QString optionStyle()
{
    return QStringLiteral("background-color: " TREL_PANEL_COLOR "; color: #FFFFFF;");
}

QString fieldStyle()
{
    return QStringLiteral("color: " TREL_TEXT_COLOR "; background-color: #1a1a1a; border: none;");
}

QString actionButtonStyle()
{
    // The order of the rules matters: a pressed button is usually hovered too, and of equally
    // specific rules the later one wins.
    return QStringLiteral("QPushButton { background-color: " TREL_BRAND_COLOR
                          "; color: white; font: bold 16px \"Calibri\"; "
                          "border-radius: 2px; border: none; }"
                          "QPushButton:hover { background-color: " TREL_BRAND_HOVER_COLOR "; }"
                          "QPushButton:pressed { background-color: " TREL_BRAND_PRESSED_COLOR "; }"
                          "QPushButton:disabled { color: " TREL_TEXT_COLOR
                          "; background-color: #595959; }");
}

} // namespace TrelMeshfixPanelStyle
