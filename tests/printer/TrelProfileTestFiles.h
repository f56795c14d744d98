#pragma once

// Files, fixtures and records shared by the profile editing tests.

#include "TrelPrinterTestFiles.h"

#include "printer/TrelPrinterPropertyManager.h"

#include <sys/stat.h>

namespace ProfileTest {

using PrinterTest::childCount;
using PrinterTest::downloadedFile;
using PrinterTest::fixture;
using PrinterTest::names;
using PrinterTest::nth;
using PrinterTest::readAll;
using PrinterTest::userFile;
using PrinterTest::writeFile;

// The file as it is now: its bytes, and its inode, which every save through a
// temporary file and a rename replaces.
struct FileState
{
    QByteArray bytes;
    ino_t inode = 0;

    static FileState of(const QString &path)
    {
        FileState state;
        state.bytes = readAll(path);
        struct stat info
        {
        };
        if (::stat(QFile::encodeName(path).constData(), &info) == 0)
            state.inode = info.st_ino;
        return state;
    }
    bool operator==(const FileState &other) const
    {
        return bytes == other.bytes && inode == other.inode;
    }
};

// A fresh settings folder with a store whose start-up has run, then the fixture
// as the user file (start-up would add the built-in Devices the fixture lacks).
inline void installUserFile(std::unique_ptr<TrelPrinterPropertyManager> &store,
                            const QString &fixture = QStringLiteral("profile_edits.xml"))
{
    PrinterTest::resetSettingsDir();
    store.reset(new TrelPrinterPropertyManager);
    PrinterTest::installFixture(fixture, userFile());
}

inline QDomElement root()
{
    return PrinterTest::rootOf(userFile());
}

// Manufacturer n of printer "sn-a" of the KOVA Device, as the file holds it now.
inline QDomElement maker(int n)
{
    return nth(nth(root().firstChildElement(), 0, QStringLiteral("Printer")), n);
}

inline QDomElement profileList(int makerIndex)
{
    return maker(makerIndex).firstChildElement(QStringLiteral("Profiles"));
}

inline TrelPrinterProperty labA()
{
    TrelPrinterProperty p;
    p.printerType.type = QStringLiteral("KOVA");
    p.sn = QStringLiteral("sn-a");
    p.ip = QStringLiteral("10.0.0.2");
    p.alias = QStringLiteral("Lab A");
    return p;
}

// A profile with a value in every slice field.
inline Profile sampleProfile(const QString &name = QStringLiteral("N"))
{
    Profile p;
    p.name = name;
    p.material = QStringLiteral("Resin M");
    p.application = QStringLiteral("");
    p.modelType = QStringLiteral("Scan to Model,Orthodontic Model");
    p.logoPath = QStringLiteral("logo.png");
    p.version = QStringLiteral("3");
    SliceParameter &s = p.slice;
    s.thickness = 0.1;
    s.bottom_layers = 7;
    s.transition_layers = 5;
    s.exposure = 1200;
    s.exposure_bottom = 9000;
    s.cooldown = 500;
    s.cooldown_bottom = 600;
    s.cooldown_point = 2;
    s.speed = 1500.0f;
    s.speed_bottom = 200.0f;
    s.height = 8.0f;
    s.height_bottom = 15.0f;
    s.anti_aliasing_level = 1;
    s.anti_aliasing_grey_level = 4;
    s.blur = 0;
    s.check_blur = 0;
    s.shrink_in = 0.0;
    s.shrink_out = -0.02;
    s.shrink_in_bottom = 0.25;
    s.shrink_out_bottom = 0.3;
    s.offset_x = 1.003f;
    s.offset_y = 1.003f;
    s.offset_z = 1.006f;
    s.led_power = 100;
    return p;
}

// The sample profile under a name, with a model type when one is given.
inline Profile named(const QString &name, const QString &modelType = QString())
{
    Profile p = sampleProfile(name);
    if (!modelType.isNull())
        p.modelType = modelType;
    return p;
}

} // namespace ProfileTest
