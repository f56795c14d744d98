#include "slice/SliceInfo.h"

void registerSliceInfoMetaType()
{
    qRegisterMetaType<SliceInfo>("SliceInfo");
}
