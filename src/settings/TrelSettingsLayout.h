#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// The Settings page's sizes as pure functions of the size class, the primary
// screen (w x h) and the language, so that the tables are testable without a screen.
struct TrelSettingsPageGeometry
{
    QRect search;                  // the Search button
    QRect import;                  // both Import buttons
    bool importRestyled = false;   // false: the Import buttons keep their style
    int importPaddingLeft = 6;     // px, when restyled
    QString importStateBackground; // hovered, pressed and disabled background, when restyled
    QSize page;
    int width = 1030; // D, the width the blocks and lists follow
};

TrelSettingsPageGeometry settingsPageGeometry(int sizeClass, int screenWidth, int screenHeight,
                                              const QString &language);

// The Import buttons' style sheet for a restyled geometry.
QString settingsImportStyle(const TrelSettingsPageGeometry &geometry);

struct TrelSettingsListHeights
{
    int tilesPerRow = 8; // manufacturer and profile tiles
    int printersPerRow = 3;
    int contents = 990; // fixed height of the scrolled contents
    int printerBlock = 173, printerList = 130;
    int manufacturerBlock = 173, manufacturerList = 130;
    int profileBlock = 173, profileList = 130;
    bool tallScreen = false; // W > 2500: the indication block is 160 and its list 120 high
};

TrelSettingsListHeights settingsListHeights(int sizeClass, int screenWidth, int manufacturers,
                                            int profiles, int printers);
