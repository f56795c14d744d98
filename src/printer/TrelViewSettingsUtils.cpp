/*
 * Chooses camera and pan constants by comparing the series string with the known series, keeping
 * no state between calls.
 */
#include "printer/TrelViewSettingsUtils.h"

#include "printer/TrelPrinterSeries.h"

float TrelViewSettingsUtils::getCamOringin(const QString &series)
{
    // The constants are ints, so both arms are cast to the returned float: "8.9" gives 1000.0f and
    // "5.5" gives 780.0f.
    return series == TrelPrinterSeries::SIZE_8_9 ? float(TrelViewSetting::VIEW_INIT_SIZE_8_9)
                                                 : float(TrelViewSetting::VIEW_INIT_SIZE_5_5);
}

float TrelViewSettingsUtils::getBannerMaxDist(const QString &series)
{
    return series == TrelPrinterSeries::SIZE_8_9
               ? float(TrelViewSetting::BANNER_THRESHOLD_SIZE_8_9)
               : float(TrelViewSetting::BANNER_THRESHOLD_SIZE_5_5);
}

void TrelViewSettingsUtils::getPanIntevalAndMargin(const QString &series, float &interval,
                                                   float &marginX, float &marginY)
{
    interval = TrelViewSetting::PAN_INTERVAL;
    // A series that matches neither branch, such as "5.50", leaves both margins as passed in, so
    // callers must initialise them.
    if (series == TrelPrinterSeries::SIZE_8_9) {
        marginX = TrelViewSetting::PAN_MARGINX_SIZE_8_9;
        marginY = TrelViewSetting::PAN_MARGINY_SIZE_8_9;
    } else if (series == TrelPrinterSeries::SIZE_5_5) {
        marginX = TrelViewSetting::PAN_MARGINX_SIZE_5_5;
        marginY = TrelViewSetting::PAN_MARGINY_SIZE_5_5;
    }
}
