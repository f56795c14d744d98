#pragma once

#include <QList>
#include <QMetaType>

// Columns of the data-driven tests that hold lists of numbers.
Q_DECLARE_METATYPE(QList<int>)
