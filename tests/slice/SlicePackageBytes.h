#pragma once

#include <QByteArray>

namespace SliceTest {

// A number as the package stores it: four bytes, most significant first.
inline QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (24 - 8 * i)) & 0xFF);
    return out;
}

} // namespace SliceTest
