#pragma once

#include <QString>
#include <QStringList>

// The user's machine names from "MachineList.xml" in the settings folder; one instance
// for the process (Singleton<TrelMachineListManager>).
class TrelMachineListManager
{
public:
    // Reads the file into the list; true when it existed and was read. A missing file is
    // created empty; an unreadable one is set aside as "MachineList-Copy.xml" first.
    bool parseMachines();
    QStringList getMachines() const { return m_machines; }
    // Changes neither the list nor the file.
    bool updateMachines(const QStringList &names);

    static QString filePath();

private:
    QStringList m_machines;
};
