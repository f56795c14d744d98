#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The one XML reading policy of every reader. A document nested deeper than
// maximumDepth is refused before it reaches a DOM: the DOM's parse time grows
// with the square of the depth, and writing such a tree back recurses once per
// level, so a small file could hang the start-up or overflow the stack. Real
// files of every format nest fewer than twenty levels.
namespace TrelXmlLimits {

inline constexpr int maximumDepth = 256;

struct Refusal
{
    qint64 line = 0;
    qint64 column = 0;
    QString message;
};

// Why the document must not be parsed, with the place; nothing when it may be,
// which includes a document that is not well-formed (its parser says why).
std::optional<Refusal> checkDepth(const QByteArray &bytes);

} // namespace TrelXmlLimits
