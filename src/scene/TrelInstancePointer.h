#pragma once

#include <QMetaType>

class TrelModelInstance;

// Instances travel through queued signals by identity only. A header whose signals carry
// the pointer includes this one instead of the class, and every unit sees one declaration.
Q_DECLARE_OPAQUE_POINTER(TrelModelInstance *)
Q_DECLARE_METATYPE(TrelModelInstance *)
