#include "network/TrelMachineListManager.h"

#include "printer/TrelPrinterEntries.h"
#include "scene/TrelConstants.h"
#include "scene/TrelDirectory.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>

namespace {

bool writeEmptyMachineList(const QString &path)
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    document.appendChild(document.createElement(QStringLiteral("Machines")));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(document.toByteArray(4));
    return file.commit();
}

} // namespace

QString TrelMachineListManager::filePath()
{
    return CROSS_OS_GetDirectoryFromLocationTag(QLatin1String(Trel::LocationTag::Setting))
           + QStringLiteral("/MachineList.xml");
}

bool TrelMachineListManager::parseMachines()
{
    m_machines.clear();
    const QString path = filePath();
    if (!QFileInfo::exists(path)) {
        writeEmptyMachineList(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    if (!document.setContent(&file)) {
        file.close();
        // The user's file is kept beside the fresh one rather than overwritten.
        const QString aside = TrelPrinterEntries::freeCopyPath(path);
        if (!QFile::rename(path, aside)) {
            qWarning() << "MachineList.xml is unreadable and could not be set aside";
            return false;
        }
        writeEmptyMachineList(path);
        return false;
    }
    const QDomElement root = document.documentElement();
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("Machine"))
            m_machines.append(child.attribute(QStringLiteral("name")));
    }
    return true;
}

bool TrelMachineListManager::updateMachines(const QStringList &)
{
    return true;
}
