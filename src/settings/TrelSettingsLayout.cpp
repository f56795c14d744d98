#include "settings/TrelSettingsLayout.h"

#include "widgets/TrelThemeColors.h"

namespace {

struct LanguageRow
{
    int padding;
    const char *background;
    int importX; // for the wide class, the offset left of the screen's right edge
    int importWidth;
};

LanguageRow tableA(const QString &language)
{
    if (language == QLatin1String("german"))
        return {25, "" TREL_HEADER_COLOR "", 890, 120};
    if (language == QLatin1String("japan"))
        return {35, "" TREL_PANEL_COLOR "", 850, 160};
    if (language == QLatin1String("turkish"))
        return {35, "" TREL_PANEL_COLOR "", 890, 125};
    return {6, "" TREL_HEADER_COLOR "", 890, 120};
}

LanguageRow tableB(const QString &language)
{
    if (language == QLatin1String("german"))
        return {25, "" TREL_HEADER_COLOR "", 540, 120};
    if (language == QLatin1String("japan"))
        return {35, "" TREL_PANEL_COLOR "", 580, 160};
    if (language == QLatin1String("turkish") || language == QLatin1String("french"))
        return {35, "" TREL_PANEL_COLOR "", 550, 130};
    return {6, "" TREL_HEADER_COLOR "", 540, 120};
}

} // namespace

TrelSettingsPageGeometry settingsPageGeometry(int sizeClass, int w, int h, const QString &language)
{
    TrelSettingsPageGeometry g;
    if (sizeClass == 1) {
        const LanguageRow row = tableA(language);
        g.search = QRect(890, 0, 120, 34);
        g.import = QRect(row.importX, 0, row.importWidth, 34);
        g.importRestyled = true;
        g.importPaddingLeft = row.padding;
        g.importStateBackground = QLatin1String(row.background);
        g.page = QSize(1030, 570);
    } else if (w > 1440) {
        const LanguageRow row = tableB(language);
        g.search = QRect(w - 540, 0, 120, 34);
        g.import = QRect(w - row.importX, 0, row.importWidth, 34);
        g.importRestyled = true;
        g.importPaddingLeft = row.padding;
        g.importStateBackground = QLatin1String(row.background);
        g.page = QSize(w - 400, h - 160);
    } else {
        g.search = QRect(890, 0, 120, 34);
        g.import = g.search;
        g.page = QSize(1030, h >= 1050 ? 900 : (h >= 900 ? 750 : 570));
    }
    g.width = g.page.width();
    return g;
}

QString settingsImportStyle(const TrelSettingsPageGeometry &g)
{
    return QStringLiteral(
               "QPushButton{background-image:url(:/image/import.png);background-repeat:no-repeat;"
               "background-color:" TREL_HEADER_COLOR
               ";padding-left:%1px;color:#9399A8;font:bold 16px "
               "\"Calibri\";"
               "text-align:center;border:none;}"
               "QPushButton:hover{background-image:url(:/image/import_hover.png);color:#4D4D4D;"
               "background-color:%2;}"
               "QPushButton:pressed{background-image:url(:/image/"
               "import_pressed.png);color:" TREL_BRAND_COLOR ";"
               "background-color:%2;}"
               "QPushButton:disabled{background-image:url(:/image/"
               "import_pressed.png);color:" TREL_BRAND_COLOR ";"
               "background-color:%2;}")
        .arg(g.importPaddingLeft)
        .arg(g.importStateBackground);
}

TrelSettingsListHeights settingsListHeights(int sizeClass, int w, int manufacturers, int profiles,
                                            int printers)
{
    TrelSettingsListHeights hgt;
    if (sizeClass == 1 || w <= 1440) {
        hgt.tilesPerRow = 8;
        hgt.printersPerRow = 3;
    } else if (w >= 1600 && w <= 1680) {
        hgt.tilesPerRow = 9;
        hgt.printersPerRow = 3;
    } else if (w <= 2500) {
        hgt.tilesPerRow = 12;
        hgt.printersPerRow = 4;
    } else {
        hgt.tilesPerRow = 17;
        hgt.printersPerRow = 5;
    }
    const int rM = manufacturers / hgt.tilesPerRow;
    const int rP = profiles / hgt.tilesPerRow;
    const int rR = printers / hgt.printersPerRow;
    hgt.tallScreen = w > 2500;
    hgt.contents = (hgt.tallScreen ? 870 : 990) + 130 * (rM + rP + rR);
    hgt.printerBlock = 130 * rR + 173;
    hgt.printerList = 130 * rR + 130;
    hgt.manufacturerBlock = 130 * rM + 173;
    hgt.manufacturerList = 130 * rM + 130;
    hgt.profileBlock = 130 * rP + 173;
    hgt.profileList = 130 * rP + 130;
    return hgt;
}
