#pragma once

#include <QString>

// 3D-view constants keyed by printer series.
namespace TrelViewSetting {
inline constexpr int VIEW_INIT_SIZE_8_9 = 1000;
inline constexpr int VIEW_INIT_SIZE_5_5 = 780;
inline constexpr int BANNER_THRESHOLD_SIZE_8_9 = 1200;
inline constexpr int BANNER_THRESHOLD_SIZE_5_5 = 900;
inline constexpr float PAN_INTERVAL = 10.0f;
inline constexpr float PAN_MARGINX_SIZE_8_9 = 6.0f;
inline constexpr float PAN_MARGINX_SIZE_5_5 = 4.02f;
inline constexpr float PAN_MARGINY_SIZE_8_9 = 10.0f;
inline constexpr float PAN_MARGINY_SIZE_5_5 = 10.48f;
inline constexpr int VIEW_MAX = 3500;
inline constexpr int VIEW_MIN = 18;
inline constexpr float GAMMA_FACTOR = 2.0f;
} // namespace TrelViewSetting

// Camera and pan settings of a printer series ("8.9" or "5.5", compared exactly).
class TrelViewSettingsUtils
{
public:
    // Initial camera distance; a series other than "8.9" gets the "5.5" value.
    static float getCamOringin(const QString &series);
    // Banner threshold distance; a series other than "8.9" gets the "5.5" value.
    static float getBannerMaxDist(const QString &series);
    // Sets the interval always; the margins only for a known series.
    static void getPanIntevalAndMargin(const QString &series, float &interval, float &marginX,
                                       float &marginY);
};
