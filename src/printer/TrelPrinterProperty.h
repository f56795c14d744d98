#pragma once

#include "printer/Profile.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector3D>

// A manufacturer under a printer ("Company" element).
struct Company
{
    QString name;
    QString is_del;    // "0" or empty: live; anything else: deleted
    QString modelType; // "ModelType": comma-separated indication names
};

// One indication (dental model type) of a printer type.
struct ModelType
{
    QString name;
    QString title;
    QString path; // image file name
    int workFlowType = 0;
};

// One printer of one printer type, by value.
class TrelPrinterProperty
{
public:
    // The printer model ("Device" element).
    struct PrinterType
    {
        QString type;
        int width = 0;           // LCD mask pixels
        int height = 0;          // LCD mask pixels
        int z = 0;               // build height, mm
        float pixel_size = 0.0f; // micrometres
        bool rotation = false;
    };

    // Build volume in millimetres: pixels x pixel pitch in X and Y, and z.
    QVector3D computeBuildArea() const;

    PrinterType printerType;
    QString alias = QStringLiteral("");
    QString sn = QStringLiteral("");
    QString manufacturer; // null unless a filtered read matched a manufacturer
    QString ip = QStringLiteral("");
    QList<Profile> profiles;
    QList<Company> companies;
    QList<ModelType> modelTypes;
};

Q_DECLARE_METATYPE(TrelPrinterProperty)
Q_DECLARE_METATYPE(Company)
Q_DECLARE_METATYPE(ModelType)

// Registers the records for queued signals under their plain names.
void registerPrinterMetaTypes();
