#pragma once

// User and downloaded printer files of one KOVA printer with one manufacturer,
// written for the profile editor tests, and a fresh store that reads them.

#include "TrelSettingsTestSupport.h"

#include "settings/TrelProfileEditForm.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTest>

#include <memory>

namespace ProfileFiles {

using namespace SettingsTest;

inline const QString kType = QStringLiteral("KOVA");
inline const QString kSn = QStringLiteral("sn-a");
inline const QString kCompany = QStringLiteral("Trel");
inline const QString kIndication = QStringLiteral("Scan to Model");

// Slice values every widget shows exactly, within the form's ranges for KOVA.
inline const QList<QPair<QString, QString>> kPlainSlice = {
    {"thickness", "0.05"},
    {"bottom_layers", "3"},
    {"transition_layers", "7"},
    {"exposure", "2000"},
    {"exposure_bottom", "30000"},
    {"cooldown", "500"},
    {"cooldown_bottom", "1000"},
    {"cooldown_point", "1"},
    {"speed", "1200"},
    {"speed_bottom", "600"},
    {"height", "5"},
    {"height_bottom", "6"},
    {"anti_aliasing_level", "1"},
    {"anti_aliasing_grey_level", "2"},
    {"blur", "3"},
    {"check_blur", "1"},
    {"shrink_in", "0.1"},
    {"shrink_out", "0.2"},
    {"shrink_in_bottom", "0.3"},
    {"shrink_out_bottom", "0.4"},
    {"offset_x", "1"},
    {"offset_y", "1"},
    {"offset_z", "1"},
    {"led_power", "90"},
};

// One profile element: the plain values with "key=value" overrides (separated
// by spaces); the keys "visiable_new", "logoPath" and "ModelType" go on the
// profile itself.
inline QString profileXml(const QString &name, const QString &overrides = QString())
{
    QList<QPair<QString, QString>> slice = kPlainSlice;
    QString own = QStringLiteral(" ModelType=\"%1\"").arg(kIndication);
    QString ownLogo;
    for (const QString &pair : overrides.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("ModelType")) {
            own = QStringLiteral(" ModelType=\"%1\"").arg(QString(value).replace('_', ' '));
            continue;
        }
        if (key == QLatin1String("visiable_new") || key == QLatin1String("logoPath")) {
            ownLogo += QStringLiteral(" %1=\"%2\"").arg(key, value);
            continue;
        }
        bool found = false;
        for (auto &entry : slice) {
            if (entry.first == key) {
                entry.second = value;
                found = true;
            }
        }
        if (!found)
            slice.append({key, value});
    }
    QString attributes;
    for (const auto &entry : std::as_const(slice))
        attributes += QStringLiteral(" %1=\"%2\"").arg(entry.first, entry.second);
    return QStringLiteral("<Profile name=\"%1\" Material=\"%1 resin\" Application=\"\"%2%3>"
                          "<Slice%4/></Profile>\n")
        .arg(name, own, ownLogo, attributes);
}

// The profiles a rename is tried against: "Mine" and "Other" in the test
// indication, "Ortho" in another one only, "Multi" in several others.
inline QString renameTargets()
{
    return profileXml(QStringLiteral("Mine")) + profileXml(QStringLiteral("Other"))
           + profileXml(QStringLiteral("Ortho"), QStringLiteral("ModelType=Orthodontic_Model"))
           + profileXml(QStringLiteral("Multi"), QStringLiteral("ModelType=Splint,Other"));
}

inline QByteArray printerFile(const QString &version, const QString &profiles,
                              const QString &company = kCompany, const QString &type = kType)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<Devices sign=\"1\" version=\"%1\">\n"
                          "<Device type=\"%2\" width=\"3840\" height=\"2400\" z=\"180\" "
                          "pixel_size=\"50.000\" rotation=\"false\">\n"
                          "<Printer ip=\"10.0.0.2\" sn=\"%3\" alias=\"Lab A\">\n"
                          "<Company name=\"%4\" ModelType=\"Scan to Model,Orthodontic Model\">\n"
                          "<Profiles>\n%5</Profiles>\n</Company>\n</Printer>\n</Device>\n"
                          "</Devices>\n")
        .arg(version, type, kSn, company, profiles)
        .toUtf8();
}

inline QString downloadedFile()
{
    return settingsDir() + QStringLiteral("/PrinterConfigREVID_new_v2.xml");
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The user printer file and, unless serverProfiles is null, the downloaded one;
// then a new store that reads them.
inline void installFiles(const QString &userProfiles, const QString &serverProfiles = QString(),
                         const QString &serverCompany = kCompany)
{
    QSettings().clear();
    writeFile(userFile(), printerFile(QStringLiteral("9"), userProfiles));
    QFile::remove(downloadedFile());
    if (!serverProfiles.isNull())
        writeFile(downloadedFile(),
                  printerFile(QStringLiteral("10"), serverProfiles, serverCompany));
    Singleton<TrelPrinterPropertyManager>::resetForTest();
    Singleton<TrelPrinterTypeMgr>::resetForTest();
    Singleton<TrelPrinterPropertyManager>::getInstance();
}

// The editor (made on first use) opened for a profile of the test manufacturer,
// as an opener does it.
inline TrelProfileEditForm &openEditor(std::unique_ptr<TrelProfileEditForm> &editor,
                                       const QString &name, const QString &type = kType,
                                       const QString &sn = kSn,
                                       const QString &indication = kIndication)
{
    if (!editor)
        editor = std::make_unique<TrelProfileEditForm>();
    TrelProfileEditForm &e = *editor;
    e.m_profileName = name;
    e.m_printerType = type;
    e.m_printerSn = sn;
    e.m_modelType = indication;
    e.m_company = kCompany;
    store()->ReadServerProfiles(type, sn, kCompany);
    e.updateContents();
    return e;
}

} // namespace ProfileFiles
