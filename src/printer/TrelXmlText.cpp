#include "printer/TrelXmlText.h"

namespace TrelXmlText {

namespace {

// XML 1.0's Char production.
bool writable(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool nonCharacter(char32_t c)
{
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// The code point at index and how many UTF-16 units it takes; a lone
// surrogate gives itself, which writable() refuses.
char32_t codePoint(const QString &text, qsizetype index, qsizetype &units)
{
    const QChar c = text.at(index);
    units = 1;
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    }
    return c.unicode();
}

template<typename Refuse>
qsizetype firstWhere(const QString &text, Refuse refuse)
{
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size(); i += units) {
        if (refuse(codePoint(text, i, units)))
            return i;
    }
    return -1;
}

} // namespace

qsizetype firstUnwritable(const QString &text)
{
    return firstWhere(text, [](char32_t c) { return !writable(c); });
}

qsizetype firstRefused(const QString &text)
{
    return firstWhere(text, [](char32_t c) {
        // Tabs and line ends are writable but no name or one-line text holds them.
        return !writable(c) || c < 0x20 || (c >= 0x7F && c <= 0x9F) || nonCharacter(c);
    });
}

QString codePointAt(const QString &text, qsizetype index)
{
    if (index < 0 || index >= text.size())
        return QString();
    qsizetype units = 1;
    const char32_t c = codePoint(text, index, units);
    return QStringLiteral("U+")
           + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

} // namespace TrelXmlText

QValidator::State TrelXmlTextValidator::validate(QString &input, int &) const
{
    return TrelXmlText::firstRefused(input) < 0 ? Acceptable : Invalid;
}
