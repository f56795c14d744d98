#pragma once

#include <QMetaType>

class TrelModelInstance;

// Instances travel through queued signals by identity only; the workers of this library
// share the one declaration.
Q_DECLARE_OPAQUE_POINTER(TrelModelInstance *)
Q_DECLARE_METATYPE(TrelModelInstance *)
