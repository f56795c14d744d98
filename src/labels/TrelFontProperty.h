#pragma once

#include <QMetaType>
#include <QString>

// The text label settings as the label panel sends them, registered as
// "TrelFontProperty" so that they travel through queued signals to the label
// placement's thread. Headless, since the placement and the merge read it too.
struct TrelFontProperty
{
    // The font file name without folder: lower-case family, style suffix, ".ttf".
    QString fontFile;
    QString text;
    float size = 0.0f;
    float thickness = 0.0f; // millimetres
    float depth = 0.0f;     // millimetres

    // Registers the record under its name; safe to call more than once.
    static void registerMetaType();
};

Q_DECLARE_METATYPE(TrelFontProperty)
