#pragma once

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <charconv>
#include <system_error>

// Helpers shared by the text mesh readers (OBJ, ASCII STL).
namespace TrelTextWords {

// A word as a message may quote it: short, and printable whatever the file holds.
inline QString quoted(QByteArrayView word)
{
    QString text;
    const qsizetype shown = std::min<qsizetype>(word.size(), 32);
    for (qsizetype k = 0; k < shown; ++k) {
        const uchar c = uchar(word[k]);
        text.append(c >= 0x20 && c < 0x7F ? QChar(c) : QChar(u'?'));
    }
    if (shown < word.size())
        text.append(QStringLiteral("..."));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A word read as a float, a leading '+' allowed; `whole` is false where characters
// follow the number.
struct Number
{
    float value = 0.0f;
    std::errc error = std::errc();
    bool whole = false;
};

inline Number readNumber(QByteArrayView word)
{
    const char *begin = word.data();
    const char *end = begin + word.size();
    if (begin != end && *begin == '+')
        ++begin;
    Number number;
    const auto [stop, error] = std::from_chars(begin, end, number.value);
    number.error = error;
    number.whole = stop == end;
    return number;
}

} // namespace TrelTextWords
