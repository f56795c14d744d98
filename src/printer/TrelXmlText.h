#pragma once

#include <QString>
#include <QValidator>

// Texts that go into the printer files. XML 1.0 cannot hold most control
// characters, U+FFFE and U+FFFF or a lone surrogate: one such character in a
// name makes the whole user printer file unreadable at the next start.
namespace TrelXmlText {

// Index of the first character XML 1.0 cannot hold, -1 when there is none.
qsizetype firstUnwritable(const QString &text);
// Index of the first character a typed name or text should not carry: the
// unwritable ones, every other control character and every non-character.
// -1 when there is none.
qsizetype firstRefused(const QString &text);
// "U+0001" for the character at index (a surrogate pair as one code point).
QString codePointAt(const QString &text, qsizetype index);

} // namespace TrelXmlText

// For the line edits whose text is stored in the printer files: refuses input
// that holds a character TrelXmlText::firstRefused() finds.
class TrelXmlTextValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};
