#pragma once

#include <QString>
#include <QStringList>

// What one hand-off message asks for: the paths of later starts (or of the first start)
// joined with "?". A lone ".printRequest" is read as a print request, a lone ".json" is
// dropped, a list ending in the scanner keyword opens its models (through the chooser
// when there are several); everything else is a list of paths.
struct TrelHandOffPlan
{
    enum Kind {
        Ignored,       // the window has not started yet: nothing happens
        NoPrinterType, // no printer type is current: the user is told, nothing opens
        Paths,         // open paths (possibly none), after raising the window
        PrintRequest,  // read printRequest, then open what it names
        ChooseScans,   // let the user choose among scans, then open the chosen ones
    };

    Kind kind = Ignored;
    QStringList paths;
    QString printRequest;
    QStringList scans;
    bool keepCoordinates = false;

    static constexpr char scannerKeyword[] = "medit";

    static TrelHandOffPlan plan(const QString &message, int executeFlag, bool hasPrinterType);
};
