/*
 * Feeds expressions to TrelCalcExp as text and checks both the value and the success flag.
 * Well-formed text ends in "="; the malformed rows must report failure. numberSplicing, which
 * turns the text of one number into a double, is tested on its own.
 */
#include "TrelTestMain.h"

#include "slice/TrelCalcExp.h"

#include <QByteArray>

// Qt Test runs a slot once for each row of the _data slot named after it, so a new case is a new
// row.
class tst_CalcExp : public QObject
{
    Q_OBJECT
private slots:
    void evaluates_data();
    void evaluates();
    void malformedReadsNothingThatIsNotThere_data();
    void malformedReadsNothingThatIsNotThere();
    void numberSplicing_data();
    void numberSplicing();
};

void tst_CalcExp::evaluates_data()
{
    QTest::addColumn<QByteArray>("expression");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ok");

    // The product goes first: 1*0.100 is 0.1, and 15+0.1 gives 15.1.
    QTest::newRow("lift position of layer 1") << QByteArray("15+1*0.100=") << 15.1 << true;
    QTest::newRow("parentheses group") << QByteArray("2*(3+4)=") << 14.0 << true;
    QTest::newRow("parentheses first") << QByteArray("(2+3)*4=") << 20.0 << true;
    QTest::newRow("product binds stronger") << QByteArray("2+3*4=") << 14.0 << true;
    // Grouped from the right this would be 8-(2-1) = 7.
    QTest::newRow("left to right") << QByteArray("8-2-1=") << 5.0 << true;
    QTest::newRow("division") << QByteArray("10/4=") << 2.5 << true;
    // Division by zero is a defined result here, with the flag still true.
    QTest::newRow("division by zero gives 0") << QByteArray("7/0=") << 0.0 << true;
    QTest::newRow("single number") << QByteArray("3=") << 3.0 << true;
    QTest::newRow("leading zero fraction") << QByteArray("0.100=") << 0.1 << true;
    QTest::newRow("dot alone") << QByteArray(".=") << 0.0 << true;
    QTest::newRow("blank") << QByteArray("1 + 2=") << 0.0 << false;
    QTest::newRow("exponent") << QByteArray("1e+06+1=") << 0.0 << false;
    QTest::newRow("no end mark") << QByteArray("2*3") << 0.0 << false;
    // The longest number the tests accept; one digit more is refused in the malformed rows.
    QTest::newRow("31-digit number")
        << QByteArray("1000000000000000000000000000000=") << 1e30 << true;
}

void tst_CalcExp::evaluates()
{
    QFETCH(QByteArray, expression);
    QFETCH(double, value);
    QFETCH(bool, ok);
    // Starts as the opposite of the expected flag, so a call that leaves it untouched fails.
    bool readOk = !ok;
    QCOMPARE(TrelCalcExp::calcExp(expression.constData(), &readOk), value);
    QCOMPARE(readOk, ok);
    // The flag is optional, and leaving it out must not change the value.
    QCOMPARE(TrelCalcExp::calcExp(expression.constData()), value);
}

void tst_CalcExp::malformedReadsNothingThatIsNotThere_data()
{
    QTest::addColumn<QByteArray>("expression");
    QTest::newRow("leading minus") << QByteArray("-5+1=");
    QTest::newRow("leading product") << QByteArray("*3=");
    QTest::newRow("unbalanced close") << QByteArray("1)=");
    QTest::newRow("close meets bottom") << QByteArray(")=");
    QTest::newRow("empty parentheses") << QByteArray("()=");
    QTest::newRow("end mark only") << QByteArray("=");
    QTest::newRow("trailing operator") << QByteArray("1+=");
    QTest::newRow("open parenthesis left") << QByteArray("(2=");
    QTest::newRow("two values, no operator") << QByteArray("(2)(3)=");
    QTest::newRow("32-digit number") << QByteArray("10000000000000000000000000000000=");
    QTest::newRow("empty text") << QByteArray("");
}

void tst_CalcExp::malformedReadsNothingThatIsNotThere()
{
    QFETCH(QByteArray, expression);
    // Starts true, so the call itself has to report the failure.
    bool ok = true;
    const double value = TrelCalcExp::calcExp(expression.constData(), &ok);
    QVERIFY(!ok);
    // Two values side by side report the last, as the stacks hold it; all else is 0.
    if (expression != "(2)(3)=")
        QCOMPARE(value, 0.0);
}

void tst_CalcExp::numberSplicing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << QByteArray("12.34") << 12.34;
    // The digits after the second dot go on as decimals: 1, then 55 hundredths.
    QTest::newRow("second dot skipped") << QByteArray("1.5.5") << 1.55;
    QTest::newRow("leading dot") << QByteArray(".5") << 0.5;
    QTest::newRow("empty") << QByteArray("") << 0.0;
}

void tst_CalcExp::numberSplicing()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    // An absolute bound, because the digits are put together in floating point and 1.55 has no
    // exact binary form.
    QVERIFY(qAbs(TrelCalcExp::numberSplicing(text.constData()) - value) < 1e-12);
}

TREL_TEST_GUILESS_MAIN(tst_CalcExp)
#include "tst_calcexp.moc"
