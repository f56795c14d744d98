/*
 * A scanner's case file is read into a plain record by looking up known JSON keys, each tied to
 * one member. The remaining functions make the folder for scans or stand in for libraries that are
 * not loaded, so their callers get a fixed answer or no effect.
 */
#include "shell/TrelAlliedstar.h"

#include "scene/TrelDirectory.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

Alliedstar parseAlliedstar(const QString &path)
{
    Alliedstar record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return record;
    // Malformed JSON gives a null document and a top-level array has no object; both arrive here
    // as an empty object.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    if (object.isEmpty())
        return record;

    // Each row ties a JSON key to the member it fills, so a further text field needs only a member
    // and a row.
    const struct
    {
        const char *key;
        QString Alliedstar::*member;
    } texts[] = {
        {"caseUid", &Alliedstar::caseUid},
        {"userCode", &Alliedstar::userCode},
        {"appCode", &Alliedstar::appCode},
        {"toothSystem", &Alliedstar::toothSystem},
        {"language", &Alliedstar::language},
        {"caseName", &Alliedstar::caseName},
        {"parentVersion", &Alliedstar::parentVersion},
        {"patientName", &Alliedstar::patientName},
        {"parentWindowTitle", &Alliedstar::parentWindowTitle},
        {"parentWindowClassName", &Alliedstar::parentWindowClassName},
        {"parentWindowHandle", &Alliedstar::parentWindowHandle},
    };
    for (const auto &text : texts) {
        const QString key = QString::fromLatin1(text.key);
        // A value that is not a string, such as the number 12, becomes empty text.
        if (object.contains(key))
            record.*text.member = object.value(key).toString();
    }
    const QJsonValue pid = object.value(QLatin1String("parentPid"));
    // Only a JSON number counts: 4711 is kept, while "4711" in quotes gives 0.
    record.parentPid = pid.isDouble() ? pid.toInt() : 0;
    return record;
}

bool alliedstar3dModelToStl(QList<QString> &)
{
    const QString folder = CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("SETTING_DIR"))
                           + QStringLiteral("/stl/");
    // mkpath also succeeds when the folder already exists, so repeated calls are harmless.
    return QDir().mkpath(folder);
}

bool loadAlliedstarLib()
{
    return false;
}

void loadCorkLib() {}
