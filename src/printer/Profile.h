#pragma once

#include <QMetaType>
#include <QString>

// One set of support-generation parameters (a profile's "Supports" element,
// or one indication's entry in the support-parameter file). Texts start null:
// the profile exchange import tells a null head type from an empty one.
struct SupportsParameter
{
    float _LiftHeight = 0.0f;     // mm, "lift_height"
    float _Spacing = 0.0f;        // mm, "spacing"
    float _Diameter = 0.0f;       // mm, "diameter"
    float _HeadLength = 0.0f;     // mm, "head_length"
    float _TouchPointSize = 0.0f; // mm, "touchpoint_size"
    QString _Pattern;             // "pattern"
    QString _Shape;               // "shape"
    QString _HeadType;            // "head_type"
    QString _BaseType;            // "base_type": "Full", "Linear" or "Point"
    float _BaseThickness = 0.0f;  // mm, "BaseThickness"
    int _Connectior = 0;          // "Connectior"
    int _Internal = 0;            // "Internal"
};

// The print values of a profile ("Slice" element); members are named after
// their XML attributes.
struct SliceParameter
{
    double thickness = 0.0; // mm
    int bottom_layers = 0;
    int transition_layers = 0; // 0 to 50
    int exposure = 0;          // ms
    int exposure_bottom = 0;   // ms
    int cooldown = 0;          // ms
    int cooldown_bottom = 0;   // ms
    int cooldown_point = 0;
    float speed = 0.0f;        // mm/min
    float speed_bottom = 0.0f; // mm/min
    float height = 0.0f;       // mm
    float height_bottom = 0.0f;
    int anti_aliasing_level = 0;
    int anti_aliasing_grey_level = 0;
    int blur = 0;
    int check_blur = 0;     // 0 or 1
    double shrink_in = 0.0; // mm, -3 to 3
    double shrink_out = 0.0;
    double shrink_in_bottom = 0.0;
    double shrink_out_bottom = 0.0;
    float offset_x = 0.0f; // scale factors near 1
    float offset_y = 0.0f;
    float offset_z = 0.0f;
    int led_power = 0; // percent
};

// Resin values ("Resin" element).
struct ResinParameter
{
    float density = 0.0f;
    float price = 0.0f;
    QString currency;
};

// One resin print profile, a plain value.
struct Profile
{
    QString name;
    QString material;    // "Material"
    QString application; // "Application"
    QString modelType;   // "ModelType": comma-separated indication names
    QString logoPath;    // file name only, in the settings "profile" folder
    QString version;
    SliceParameter slice;
    ResinParameter resin;
    SupportsParameter supports;
    bool visiable = false;
    bool visiable_new = false;
};

Q_DECLARE_METATYPE(Profile)
Q_DECLARE_METATYPE(SupportsParameter)
