/*
 * Supplies a fixed profile, a coarse printer and a simple stack of squares, and a helper that
 * turns the three into a package file. The helper runs the export to its end inside a local event
 * loop, so a test needs a running Qt application.
 */
#pragma once

#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"
#include "scenegraph/TrelProgressHandler.h"
#include "slice/SliceInfo.h"
#include "slice/TrelExportSlice.h"
#include "slice/TrelSliceExportHelper.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPolygonF>
#include <QSignalSpy>
#include <QTest>

inline Profile previewProfile()
{
    Profile p;
    p.name = QStringLiteral("Dental Model");
    // squareSlice uses the same 0.05 per layer for its print height, so change the two together.
    p.slice.thickness = 0.05;
    p.slice.bottom_layers = 1;
    p.slice.exposure = 2500;
    p.slice.exposure_bottom = 30000;
    p.slice.cooldown = 500;
    p.slice.cooldown_bottom = 1500;
    p.slice.speed = 1500.0f;
    p.slice.speed_bottom = 600.0f;
    p.slice.height = 6.0f;
    p.slice.height_bottom = 8.0f;
    p.slice.offset_x = 1.0f;
    p.slice.offset_y = 1.0f;
    p.slice.offset_z = 1.0f;
    p.slice.led_power = 100;
    return p;
}

// A printer of a built-in type with a small screen, so exports stay quick.
inline TrelPrinterProperty smallPrinter(const QString &type = QStringLiteral("KOVA"))
{
    TrelPrinterProperty printer;
    printer.alias = QStringLiteral("Bench");
    printer.printerType.type = type;
    // 96 by 60 pixels of 2000 micrometres make a tray of 192 by 120 mm.
    printer.printerType.width = 96;
    printer.printerType.height = 60;
    printer.printerType.z = 180;
    printer.printerType.pixel_size = 2000.0f;
    return printer;
}

// Squares growing by layer, centred on the tray, in millimetres.
inline SliceInfo squareSlice(int layers)
{
    SliceInfo info;
    info.layerCount = layers;
    info.printTime = 3725;
    info.volume = 1.25f;
    info.printHeight = float(layers) * 0.05f;
    // Counts from 1, since layer 0 would be a square of no size. Layer 3 has half side 12 and
    // measures 24 mm; layer 15, at 120 mm, fills the depth of smallPrinter and later ones reach
    // beyond it.
    for (int layer = 1; layer <= layers; ++layer) {
        const double half = 4.0 * layer;
        // One polygon per layer, closed by repeating its first corner.
        info.layers.append(
            {QPolygonF({QPointF(-half, -half), QPointF(half, -half), QPointF(half, half),
                        QPointF(-half, half), QPointF(-half, -half)})});
    }
    return info;
}

// Writes a slice package through the export; true once it reported success.
inline bool exportPackage(const QString &path, const SliceInfo &info, const Profile &profile,
                          const TrelPrinterProperty &printer)
{
    TrelExportSlice exporter;
    exporter.setSliceInfo(info);
    exporter.setPrinter(printer);
    exporter.setProfile(profile);
    // Points are scaled first and then moved, although the translation is written first. With
    // smallPrinter the scale is 0.5 pixel per mm, so the tray centre (0, 0) lands on pixel (48,
    // 30) and (4, 4) on (50, 32).
    exporter.setTransform(
        QTransform::fromTranslate(printer.printerType.width / 2.0, printer.printerType.height / 2.0)
            .scale(1000.0 / printer.printerType.pixel_size,
                   1000.0 / printer.printerType.pixel_size));
    // Answers the exporter's request for a preview by putting a plain image into the shared
    // helper.
    QObject::connect(&exporter, &TrelExportSlice::savePreviewImage, &exporter, [] {
        QImage preview(16, 12, QImage::Format_RGB32);
        preview.fill(Qt::darkCyan);
        TrelSliceExportHelper::GetInstance()->SetImage(QStringLiteral("preview.png"), preview);
    });
    // The spy is connected before the start so that an early success signal is not missed.
    QSignalSpy done(&exporter, &TrelExportSlice::exportSuccessful);
    exporter.startExport(path);
    // Keeps events running while it waits. An export that reports no success returns false only
    // after the full 20 seconds.
    return QTest::qWaitFor([&] { return done.size() == 1; }, 20000);
}
