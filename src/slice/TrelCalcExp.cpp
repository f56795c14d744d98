/*
 * Evaluates an arithmetic text that ends in "=", using one stack for operators and one for
 * operands. calcExp() reads the text character by character, gathers digits into a buffer that
 * numberSplicing() converts, and lets priority() decide whether an operator is stacked, cancelled
 * against its partner or makes calculate() reduce the top. A "=" at the bottom of the operator
 * stack marks the end.
 */
#include "slice/TrelCalcExp.h"

#include <vector>

namespace {

int rank(char op)
{
    switch (op) {
    case '*':
    case '/':
        return 2;
    case '+':
    case '-':
        return 1;
    default:
        return 0;
    }
}

bool isDigitOrDot(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

} // namespace

bool TrelCalcExp::isOperator(char c)
{
    switch (c) {
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '=':
        return true;
    default:
        return false;
    }
}

// Compares the operator on the stack with the one being read: -1 stacks the new one, 0 drops a
// matched pair, 1 calculates the top first. Equal rank gives 1, which makes evaluation run left to
// right: 8-3-2 is 3 and 8/4*2 is 4.
int TrelCalcExp::priority(char top, char incoming)
{
    switch (incoming) {
    case '(':
        return -1;
    case ')':
        return top == '(' ? 0 : 1;
    case '*':
    case '/':
        return rank(top) == 2 ? 1 : -1;
    case '+':
    case '-':
        return (top == '(' || top == '=') ? -1 : 1;
    case '=':
        return (top == '(' || top == '=') ? 0 : 1;
    default:
        return -1;
    }
}

double TrelCalcExp::calculate(double left, int op, double right)
{
    switch (op) {
    case '+':
        return left + right;
    case '-':
        return left - right;
    case '*':
        return left * right;
    case '/':
        // Division by zero yields 0 and is not reported as an error; calcExp() can still set ok to
        // true.
        return right == 0.0 ? 0.0 : left / right;
    default:
        return 0.0;
    }
}

// "12.5" builds 1, then 12, then adds 5/10. Further dots are skipped, so "1.2.3" reads as 1.23,
// and a lone "." or a null text is 0.
double TrelCalcExp::numberSplicing(const char *text)
{
    double value = 0.0;
    double divisor = 1.0;
    bool fraction = false;
    for (const char *p = text; p && *p; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        if (*p < '0' || *p > '9')
            continue;
        const int digit = *p - '0';
        if (fraction) {
            divisor *= 10.0;
            value += digit / divisor;
        } else {
            value = value * 10.0 + digit;
        }
    }
    return value;
}

// Without the flag a failure cannot be told from an expression whose value is 0.
double TrelCalcExp::calcExp(const char *expression)
{
    return calcExp(expression, nullptr);
}

// For "2+3*4=" the "*" is stacked above the "+"; the "=" then reduces 3*4 to 12 and 2+12 to 14
// before it meets the bottom "=". The text must end in "=": reaching the terminating zero, a space
// or any other character returns 0 with ok false. A sign is not a number's part, so "-5=" fails
// for lack of a second operand.
double TrelCalcExp::calcExp(const char *expression, bool *ok)
{
    if (ok)
        *ok = false;
    if (!expression)
        return 0.0;

    std::vector<char> operators{'='};
    std::vector<double> operands;
    char number[MaxNumberLength + 1];
    int numberLength = 0;
    bool numberPending = false;

    const char *p = expression;
    for (;;) {
        const char c = *p;
        if (isOperator(c)) {
            // Any operator ends the number being read, which has to be on the operand stack before
            // a reduction can use it.
            if (numberPending) {
                number[numberLength] = '\0';
                operands.push_back(numberSplicing(number));
                numberLength = 0;
                numberPending = false;
            }
            // The only exit that can set ok to true; whatever follows this "=" is not read.
            if (c == '=' && operators.back() == '=') {
                // Malformed texts such as "=" or "()=" leave no operand; two values
                // without an operator between them ("(2)(3)=") leave more than one.
                if (operands.empty())
                    return 0.0;
                if (ok)
                    *ok = operands.size() == 1;
                return operands.back();
            }
            const char top = operators.back();
            switch (priority(top, c)) {
            case -1:
                operators.push_back(c);
                ++p;
                break;
            // A ")" has met its "(": both vanish and the value between them stays on the operand
            // stack.
            case 0:
                operators.pop_back();
                ++p;
                break;
            default:
                // An unbalanced ")" meets the bottom "=", or an operator lacks operands.
                if (top == '=' || top == '(' || operands.size() < 2)
                    return 0.0;
                // The right operand was pushed last and comes off first; swapping the two would
                // break "-" and "/".
                const double right = operands.back();
                operands.pop_back();
                const double left = operands.back();
                operands.pop_back();
                operators.pop_back();
                // p does not advance here, so the same operator is compared again with the new top
                // until it is stacked or matched.
                operands.push_back(calculate(left, top, right));
                break;
            }
            if (operators.empty())
                return 0.0;
        } else if (isDigitOrDot(c)) {
            // The buffer has one element more than this limit, reserved for the terminating zero;
            // a longer number fails the whole expression.
            if (numberLength >= MaxNumberLength)
                return 0.0;
            number[numberLength++] = c;
            numberPending = true;
            ++p;
        } else {
            return 0.0;
        }
    }
}

#include "moc_TrelCalcExp.cpp"
