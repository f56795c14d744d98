// The libraries' precompiled headers and Qt Test, for the test programs (TREL_USE_PCH).
#include "TrelPch.h"

#include <QSignalSpy>
#include <QTest>
