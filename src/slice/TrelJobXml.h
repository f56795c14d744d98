#pragma once

#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"
#include "slice/SliceInfo.h"

#include <QString>

// The job description of a slice package: <Print> with the printer's <Device>,
// the <Profile> with its <Slice> values, and the <Job> figures, on one line.
namespace TrelJobXml {

QString build(const SliceInfo &info, const TrelPrinterProperty &printer, const Profile &profile);

} // namespace TrelJobXml
