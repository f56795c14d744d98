/*
 * Maps a preset level and an indication to support dimensions, and maps a stored dimension back to
 * the level it marks. The functions keep no state, so the thresholds of the reverse direction must
 * be kept in step with the preset values.
 */
#include "support/ui/TrelSupportPresets.h"

#include <QStringList>

namespace TrelSupportPresets {

namespace {

// Models of whole arches, which take the thicker medium and sparser high presets.
bool isArchModel(const QString &indication)
{
    static const QStringList arches{QStringLiteral("Scan to Model"),
                                    QStringLiteral("Orthodontic Model"),
                                    QStringLiteral("Restorative Model"),
                                    QStringLiteral("Diagnostic Model"), QStringLiteral("Other")};
    return arches.contains(indication);
}

} // namespace

Strength strength(Level level, const QString &indication)
{
    switch (level) {
    case Low: {
        const bool fine = indication == QLatin1String("Surgical Guide")
                          || indication == QLatin1String("Splint");
        return {1.0f, 1.2f, fine ? 0.4f : 0.3f};
    }
    case Medium:
        return isArchModel(indication) ? Strength{1.5f, 1.5f, 0.8f} : Strength{1.2f, 1.44f, 0.6f};
    case High:
        break;
    }
    return {1.8f, 2.16f, 0.9f};
}

float density(Level level, const QString &indication)
{
    switch (level) {
    case Low:
        return 6.0f;
    case Medium:
        return 4.0f;
    case High:
        break;
    }
    return isArchModel(indication) ? 3.0f : 2.5f;
}

Level strengthOf(float diameter)
{
    // The bounds bracket the presets: 1.0 gives Low, both medium diameters 1.2 and 1.5 stay below
    // 1.6, and 1.8 gives High.
    if (diameter <= 1.0f)
        return Low;
    return diameter < 1.6f ? Medium : High;
}

Level densityOf(float spacing)
{
    if (spacing >= 6.0f)
        return Low;
    // The bound at 3.0 is exclusive because that is the High spacing of arch models; 4.0 gives
    // Medium.
    return (spacing > 3.0f && spacing < 5.0f) ? Medium : High;
}

} // namespace TrelSupportPresets
