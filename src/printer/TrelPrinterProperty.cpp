/*
 * Derives a printer's build volume from its pixel counts and pixel pitch, and registers the
 * printer records with Qt's meta-type system.
 */
#include "printer/TrelPrinterProperty.h"

QVector3D TrelPrinterProperty::computeBuildArea() const
{
    // Widened to double first so that e.g. 3890 x 34.4 um gives 133.816, not a float-rounded
    // product.
    const double pitchMm = double(printerType.pixel_size) / 1000.0;
    return QVector3D(float(printerType.width * pitchMm), float(printerType.height * pitchMm),
                     float(printerType.z));
}

void registerPrinterMetaTypes()
{
    // Has to run before a queued connection carries one of these types, or Qt cannot copy the
    // argument into the event.
    qRegisterMetaType<Profile>("Profile");
    qRegisterMetaType<TrelPrinterProperty>("TrelPrinterProperty");
    qRegisterMetaType<Company>("Company");
    qRegisterMetaType<ModelType>("ModelType");
    qRegisterMetaType<SupportsParameter>("SupportsParameter");
    qRegisterMetaType<QList<TrelPrinterProperty>>("QList<TrelPrinterProperty>");
}
