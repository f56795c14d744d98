/*
 * Makes the label settings record known to Qt under its name.
 */
#include "labels/TrelFontProperty.h"

void TrelFontProperty::registerMetaType()
{
    qRegisterMetaType<TrelFontProperty>("TrelFontProperty");
}
