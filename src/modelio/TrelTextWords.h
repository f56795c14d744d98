#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

// Helpers shared by the text mesh readers (OBJ, ASCII STL).
namespace TrelTextWords {

// A text read in large blocks, for a reader that takes it a line or a word at a time:
// the bytes from m_begin to m_end of m_buffer are read and not yet taken.
class Blocks
{
public:
    explicit Blocks(QIODevice &device)
        : m_device(device)
        , m_buffer(blockBytes, Qt::Uninitialized)
    {}

    // Bytes of the text taken so far.
    qint64 position() const { return m_base + m_begin; }
    bool hasReadError() const { return m_readError; }

protected:
    static constexpr qsizetype blockBytes = 1 << 20;

    // Moves the bytes not yet taken to the front and reads more after them; a buffer full
    // of them (a line longer than a block) grows to make room. False at the end of the
    // text or on a read error.
    bool refill()
    {
        if (m_eof)
            return false;
        const qsizetype kept = m_end - m_begin;
        if (kept == m_buffer.size())
            m_buffer.resize(m_buffer.size() * 2);
        char *data = m_buffer.data();
        if (m_begin > 0 && kept > 0)
            std::memmove(data, data + m_begin, size_t(kept));
        m_base += m_begin;
        m_begin = 0;
        m_end = kept;
        const qint64 got = m_device.read(data + m_end, m_buffer.size() - m_end);
        if (got <= 0) {
            m_eof = true;
            m_readError = got < 0;
            return false;
        }
        m_end += qsizetype(got);
        return true;
    }

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    qint64 m_base = 0;
    bool m_eof = false;
    bool m_readError = false;
};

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
