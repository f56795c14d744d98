#pragma once

#include <QList>
#include <QString>

// The case record that intra-oral scanner software can write beside its scans (a JSON
// object). Nothing opens such files yet: the hand-off takes the scanner's model paths
// directly, and no scanner library is loaded.
struct Alliedstar
{
    QString caseUid;
    QString userCode;
    QString appCode;
    QString toothSystem;
    QString language;
    QString caseName;
    QString parentVersion;
    QString patientName;
    QString parentWindowTitle;
    QString parentWindowClassName;
    QString parentWindowHandle;
    int parentPid = 0;
};

// The record of a case file; every member empty (pid 0) when the file cannot be opened or
// is not JSON, and a missing key leaves its member empty.
Alliedstar parseAlliedstar(const QString &path);
// Makes sure the scans' folder "stl" exists in the settings folder; converts nothing and
// leaves the paths as they are. False when the folder cannot be made.
bool alliedstar3dModelToStl(QList<QString> &paths);
// No scanner library is loaded: always false.
bool loadAlliedstarLib();
// No boolean library is loaded at run time: does nothing.
void loadCorkLib();
