#pragma once

#include <QString>
#include <QStringView>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>

// Number texts of project files. The writer's forms are printf's in the C locale, whatever
// the user's locale: "%g" (general, 6 significant digits), "%.Nf" (fixed) and plain
// decimals. The reader's forms are lenient: anything that is not a finite number reads
// as 0, as older files and hand edits expect.
namespace TrelProjectFormat {

// A tag or attribute name of the project file as the XML stream calls take it.
inline QLatin1String tag(const char *name)
{
    return QLatin1String(name);
}

// "%g": 0.5, 1e-05, 250.
inline QString general(double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return QString::fromLatin1(text, int(end.ptr - text));
}

// "%.Nf": 12.500000 for 6 decimals.
inline QString fixed(double value, int decimals)
{
    // Large enough for the widest double with the decimals asked for.
    char text[std::numeric_limits<double>::max_exponent10 + 40];
    const auto end
        = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (end.ec != std::errc())
        return general(value);
    return QString::fromLatin1(text, int(end.ptr - text));
}

inline QString integer(long long value)
{
    return QString::number(value);
}

namespace Internal {

// The text as plain ASCII in buffer, blanks around it dropped; false when it does not fit
// or holds anything else, for the slower general parse to decide.
template<std::size_t N>
bool toAscii(QStringView text, char (&buffer)[N], std::size_t &length)
{
    text = text.trimmed();
    if (text.size() >= qsizetype(N))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c > 0x7f || c == u'+')
            return false;
        buffer[i] = char(c);
    }
    length = std::size_t(text.size());
    return length > 0;
}

template<typename T>
bool fromChars(QStringView text, T &value)
{
    char buffer[64];
    std::size_t length = 0;
    if (!toAscii(text, buffer, length))
        return false;
    const auto [end, ec] = std::from_chars(buffer, buffer + length, value);
    return ec == std::errc() && end == buffer + length;
}

} // namespace Internal

// A finite float; ok false (and 0) for anything else, "nan" and "inf" included.
inline float toFloat(QStringView text, bool *ok = nullptr)
{
    float value = 0.0f;
    bool parsed = Internal::fromChars(text, value);
    if (!parsed)
        value = text.trimmed().toFloat(&parsed);
    const bool good = parsed && std::isfinite(value);
    if (ok)
        *ok = good;
    return good ? value : 0.0f;
}

inline double toDouble(QStringView text, bool *ok = nullptr)
{
    double value = 0.0;
    bool parsed = Internal::fromChars(text, value);
    if (!parsed)
        value = text.trimmed().toDouble(&parsed);
    const bool good = parsed && std::isfinite(value);
    if (ok)
        *ok = good;
    return good ? value : 0.0;
}

// A decimal that fits 32 bits; 0 otherwise.
inline int toInt(QStringView text, bool *ok = nullptr)
{
    int value = 0;
    bool parsed = Internal::fromChars(text, value);
    if (!parsed)
        value = text.trimmed().toInt(&parsed, 10);
    if (ok)
        *ok = parsed;
    return parsed ? value : 0;
}

inline unsigned int toUInt(QStringView text, bool *ok = nullptr)
{
    unsigned int value = 0;
    bool parsed = Internal::fromChars(text, value);
    if (!parsed && !text.trimmed().startsWith(u'-'))
        value = text.trimmed().toUInt(&parsed, 10);
    if (ok)
        *ok = parsed;
    return parsed ? value : 0u;
}

} // namespace TrelProjectFormat
