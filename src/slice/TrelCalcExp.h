#pragma once

#include <QObject>

// Evaluates the small arithmetic texts the G-code writer leaves between braces
// (for example "15+1*0.100="): numbers, + - * /, parentheses and "=" as the end
// mark, with two stacks and operator precedence. Stateless; every operation is static.
class TrelCalcExp : public QObject
{
    Q_OBJECT
public:
    // The value of a zero-terminated text ending in "="; 0 when the text holds a
    // character that is not allowed, lacks the final "=" or is malformed.
    static double calcExp(const char *expression);
    // As above; *ok tells whether the text was read in full and well formed, so
    // that a caller can tell a real 0 from an unreadable expression.
    static double calcExp(const char *expression, bool *ok);

    static bool isOperator(char c);
    // -1: push the incoming operator, 0: remove the top (a matching pair), 1: reduce the top first.
    static int priority(char top, char incoming);
    static double calculate(double left, int op, double right);
    // Digits with an optional "."; further dots are skipped; 0 for the empty text.
    static double numberSplicing(const char *text);

    // Longest number text that is read (one more character rejects the expression).
    static constexpr int MaxNumberLength = 31;
};
