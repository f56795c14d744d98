/*
 * Checks the support parameter object through its public setters, getters and delegate calls. Each
 * test apart from the singleton one builds its own TrelSupportParam, so no value set in one test
 * reaches the next. The table-driven tests get their rows from the slot with the same name plus
 * _data, which Qt Test runs first. Two kinds of bad input are told apart: guarded setters drop it
 * silently, while the spacing and the head rate fall back to a usable default. Notification is
 * measured by delegates that count their calls.
 */
#include "TrelTestMain.h"

#include "support/TrelSupportParam.h"

#include <functional>

namespace {

// Counts notifications only; the callback carries no argument, so a test has to read the new value
// back from the parameter object itself.
class CountingParamDelegate : public TrelSupportParam::TrelSupportParamDelegate
{
public:
    void supportParamValueChanged() override { ++calls; }
    int calls = 0;
};

using Setter = std::function<void(TrelSupportParam &, bool notify)>;
using Getter = std::function<float(const TrelSupportParam &)>;

} // namespace

// Makes the two std::function types usable as test table columns, which addColumn and QFETCH need.
// The macro must stand at global scope, so it cannot move into the anonymous namespace above.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

class tst_SupportParam : public QObject
{
    Q_OBJECT
private slots:
    void freshObjectHoldsDefaults();
    void nameLists();
    void guardedSetters_data();
    void guardedSetters();
    void zeroValuesOfMissingIndicationDoNotReachGeneration_data();
    void zeroValuesOfMissingIndicationDoNotReachGeneration();
    void touchHeadRateFromTextAndNumber();
    void setByName_data();
    void setByName();
    void delegatesToldOncePerRegistration();
    void printAllWritesEveryValue();
    void instanceIsOneObject();
};

void tst_SupportParam::freshObjectHoldsDefaults()
{
    TrelSupportParam param;
    QCOMPARE(param.supportPointSpace(), 4.8f);
    QCOMPARE(param.supportTouchPointRadius(), 0.5f);
    QCOMPARE(param.supportHeadLength(), 1.8f);
    QCOMPARE(param.supportBodyRadius(), 1.0f);
    // QCOMPARE compares floats with a relative tolerance, so 4.8f may differ by a rounding error,
    // but an expected 0.0f matches nothing except zero.
    QCOMPARE(param.tiltAngle(), 0.0f);
    QCOMPARE(param.footHeight(), 1.0f);
    QCOMPARE(param.currentTouchHeadRate(), 1.0f);
    QCOMPARE(param.needAddSupportAngle(), 0.5f);
    QCOMPARE(param.supportStyle(), TrelSupportParam::SUPPORT_SINGLE);
    QCOMPARE(param.supportShape(), TrelSupportParam::SHAPE_OCTAGON);
    QCOMPARE(param.baseStyle(), TrelSupportParam::BASE_LINEAR);
    QCOMPARE(param.touchPointStyle(), TrelSupportParam::TOUCH_POINT_STYLE_DEFAULT);
    QCOMPARE(param.editModeStyle(), TrelSupportParam::EDIT_NORMAL);
    // Only the sign is checked here; the exact default of 4 is pinned by the text expected in
    // printAllWritesEveryValue.
    QVERIFY(param.modelLiftHeight() > 0.0f);
    QVERIFY(param.hasConn());
    QVERIFY(!param.generateLittleSupport());
    QVERIFY(!param.internalSupport());

    // The record from values() has to agree with the single getters, as callers may read the
    // parameters either way.
    const TrelSupportParam::Values values = param.values();
    QCOMPARE(values.supportPointSpace, 4.8f);
    QCOMPARE(values.baseStyle, TrelSupportParam::BASE_LINEAR);
}

void tst_SupportParam::nameLists()
{
    TrelSupportParam param;
    QCOMPARE(param.trayStyleStringList(), QStringList({"Point", "Linear", "Full"}));
    // A style that exists in the enum but is missing from the name list yields an empty string,
    // not a neighbour's name.
    QCOMPARE(param.trayStyleString(TrelSupportParam::BASE_TRIANGULAR), QString());
    QCOMPARE(param.trayStyleString(TrelSupportParam::BASE_FULL), QString("Full"));
    QCOMPARE(param.supportStyleStringList(), QStringList({"Single"}));
    QCOMPARE(param.supportStyleString(TrelSupportParam::SUPPORT_TREE), QString());
    QVERIFY(param.touchPointStyleStringList().isEmpty());
    QCOMPARE(param.modelStyleMap().values(), QStringList({"Normal", "Advanced"}));

    // The expected message must be announced before the call that prints it. The test fails if the
    // message does not come, so this also pins the exact debug text, including how QDebug writes a
    // list.
    QTest::ignoreMessage(QtDebugMsg, "_supportShapeNameMap.values(): QList(\"Octagon\")");
    QCOMPARE(param.supportShapeNames(), QStringList({"Octagon"}));

    const QMap<QString, QString> rates = param.supportTouchHeadTouchRate();
    // The keys are the texts that setCurrentTouchHeadRate parses, and the values are labels for
    // display: "0.7" is the key and "70%" its label.
    QCOMPARE(rates.keys(), QStringList({"0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}));
    QCOMPARE(rates.value("0.7"), QString("70%"));

    // A shape without a name gets an empty one, once.
    QCOMPARE(param.currentSupportShapeText(), QString("Octagon"));
    param.setSupportShape(TrelSupportParam::SHAPE_PLUS);
    QCOMPARE(param.currentSupportShapeText(), QString());
    // The unnamed shape now has an entry of its own, and its empty name is printed ahead of
    // "Octagon". Reading the text again must not add a third one.
    QTest::ignoreMessage(QtDebugMsg, "_supportShapeNameMap.values(): QList(\"\", \"Octagon\")");
    QCOMPARE(param.supportShapeNames().size(), 2);
}

void tst_SupportParam::guardedSetters_data()
{
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("stored");
    QTest::addColumn<bool>("told");

    const Getter body = [](const TrelSupportParam &p) { return p.supportBodyRadius(); };
    const Getter touch = [](const TrelSupportParam &p) { return p.supportTouchPointRadius(); };
    const Getter head = [](const TrelSupportParam &p) { return p.supportHeadLength(); };
    // The value is captured by copy because the row runs after this function has returned, when
    // the parameter v no longer exists.
    const auto setBody = [](float v) {
        return Setter([v](TrelSupportParam &p, bool n) { p.setSupportBodyRadius(v, n); });
    };
    const auto setTouch = [](float v) {
        return Setter([v](TrelSupportParam &p, bool n) { p.setSupportTouchPointRadius(v, n); });
    };
    const auto setHead = [](float v) {
        return Setter([v](TrelSupportParam &p, bool n) { p.setSupportHeadLength(v, n); });
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();

    QTest::newRow("body radius -0.1 ignored") << setBody(-0.1f) << body << -0.1f << 1.0f << false;
    // Zero is the lower edge of the accepted range: it is stored and reported, while -0.1 leaves
    // the default 1.0 in place and tells nobody.
    QTest::newRow("body radius 0 stored") << setBody(0.0f) << body << 0.0f << 0.0f << true;
    QTest::newRow("body radius 0.75") << setBody(0.75f) << body << 0.75f << 0.75f << true;
    // NaN needs its own row because every ordered comparison with it is false: a guard written as
    // "v < 0" would let it through, while "v >= 0" rejects it.
    QTest::newRow("body radius NaN ignored") << setBody(nan) << body << nan << 1.0f << false;
    QTest::newRow("touch radius -1 ignored") << setTouch(-1.0f) << touch << -1.0f << 0.5f << false;
    QTest::newRow("touch radius 0 stored") << setTouch(0.0f) << touch << 0.0f << 0.0f << true;
    QTest::newRow("head length -2 ignored") << setHead(-2.0f) << head << -2.0f << 1.8f << false;
    QTest::newRow("head length 3") << setHead(3.0f) << head << 3.0f << 3.0f << true;
}

void tst_SupportParam::guardedSetters()
{
    QFETCH(Setter, setter);
    QFETCH(Getter, getter);
    QFETCH(float, stored);
    QFETCH(bool, told);

    TrelSupportParam param;
    // Two delegates show that a change is passed to each one registered, not just to the first or
    // the last.
    CountingParamDelegate first;
    CountingParamDelegate second;
    param.registerParamDelegate(&first);
    param.registerParamDelegate(&second);

    setter(param, true);
    QCOMPARE(getter(param), stored);
    QCOMPARE(first.calls, told ? 1 : 0);
    QCOMPARE(second.calls, told ? 1 : 0);

    // Without the flag nobody is told, whatever is stored.
    setter(param, false);
    // The count is still that of the first call: 1 for an accepted value, 0 for an ignored one.
    QCOMPARE(first.calls, told ? 1 : 0);
}

void tst_SupportParam::zeroValuesOfMissingIndicationDoNotReachGeneration_data()
{
    QTest::addColumn<float>("spacing");
    QTest::addColumn<float>("stored");
    QTest::newRow("zero") << 0.0f << 4.8f;
    QTest::newRow("negative") << -3.0f << 4.8f;
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 4.8f;
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << 4.8f;
    QTest::newRow("5.5 kept") << 5.5f << 5.5f;
}

// A panel refresh for an indication without stored values copies a record of zeros and an
// empty head type: the sampling spacing and the head rate must stay usable.
void tst_SupportParam::zeroValuesOfMissingIndicationDoNotReachGeneration()
{
    QFETCH(float, spacing);
    QFETCH(float, stored);
    TrelSupportParam param;
    // Moves the spacing away from its default first. A bad value must then give 4.8, which proves
    // a return to the default; if the setter merely ignored the input, 3.0 would remain.
    param.setSupportPointSpace(3.0f, false);
    param.setSupportPointSpace(spacing, false);
    QCOMPARE(param.supportPointSpace(), stored);
    QCOMPARE(param.values().supportPointSpace, stored);

    // An empty text parses to 0 as a number, and a head rate of 0 is not accepted, so 1.0 is
    // expected.
    param.setCurrentTouchHeadRate(QString(), false);
    QCOMPARE(param.currentTouchHeadRate(), 1.0f);
}

void tst_SupportParam::touchHeadRateFromTextAndNumber()
{
    TrelSupportParam param;
    CountingParamDelegate delegate;
    param.registerParamDelegate(&delegate);
    param.setCurrentTouchHeadRate(QStringLiteral("0.7"), true);
    QCOMPARE(param.currentTouchHeadRate(), 0.7f);
    param.setSupportTouchHeadTouchRate(0.6f, true);
    QCOMPARE(param.currentTouchHeadRate(), 0.6f);
    // Text and number setters each notify once, so two calls are expected after both.
    QCOMPARE(delegate.calls, 2);

    // The rate is 0.6 at this point, so reading 1.0 shows that unparsable text resets the rate and
    // does not keep the old one. The percent sign is what spoils it: the setter takes keys such as
    // "0.8", not labels.
    param.setCurrentTouchHeadRate(QStringLiteral("80%"), false);
    QCOMPARE(param.currentTouchHeadRate(), 1.0f);
    param.setCurrentTouchHeadRate(QStringLiteral("0"), false);
    QCOMPARE(param.currentTouchHeadRate(), 1.0f);
}

void tst_SupportParam::setByName_data()
{
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<int>("baseStyle");
    QTest::addColumn<int>("calls");
    QTest::newRow("Point") << "Point" << int(TrelSupportParam::BASE_POINT) << 1;
    QTest::newRow("Full") << "Full" << int(TrelSupportParam::BASE_FULL) << 1;
    // BASE_TRIANGULAR is an enum value without a listed name, so the lookup fails: the style stays
    // at the default BASE_LINEAR and no delegate is called.
    QTest::newRow("Triangular is in no list")
        << "Triangular" << int(TrelSupportParam::BASE_LINEAR) << 0;
    QTest::newRow("case matters") << "full" << int(TrelSupportParam::BASE_LINEAR) << 0;
}

void tst_SupportParam::setByName()
{
    QFETCH(QString, baseName);
    QFETCH(int, baseStyle);
    QFETCH(int, calls);
    TrelSupportParam param;
    CountingParamDelegate delegate;
    param.registerParamDelegate(&delegate);
    param.setBaseStyle(baseName, true);
    QCOMPARE(int(param.baseStyle()), baseStyle);
    QCOMPARE(delegate.calls, calls);

    // Starts from another style, as "Single" is the default and setting it on a fresh object would
    // prove nothing.
    param.setSupportStyle(TrelSupportParam::SUPPORT_TREE, false);
    param.setSupportStyle(QStringLiteral("Single"), false);
    QCOMPARE(param.supportStyle(), TrelSupportParam::SUPPORT_SINGLE);
    param.setEditModeStyle(QStringLiteral("Advanced"));
    QCOMPARE(param.editModeStyle(), TrelSupportParam::EDIT_ADVANCED);
    // An unknown name keeps the current mode, here EDIT_ADVANCED, and does not return to
    // EDIT_NORMAL.
    param.setEditModeStyle(QStringLiteral("Expert"));
    QCOMPARE(param.editModeStyle(), TrelSupportParam::EDIT_ADVANCED);
    // The list of touch point names is empty, so no text can match. The notify flag is set on
    // purpose: the count must not move even so.
    param.setTouchPointStyle(QStringLiteral("Round"), true);
    QCOMPARE(param.touchPointStyle(), TrelSupportParam::TOUCH_POINT_STYLE_DEFAULT);
    QCOMPARE(delegate.calls, calls);
}

void tst_SupportParam::delegatesToldOncePerRegistration()
{
    TrelSupportParam param;
    CountingParamDelegate twice;
    CountingParamDelegate once;
    param.registerParamDelegate(&twice);
    param.registerParamDelegate(&once);
    // Registering the same delegate again is not filtered out; it adds a second entry and
    // therefore a second call for each change.
    param.registerParamDelegate(&twice);

    param.setFootHeight(2.0f, true);
    QCOMPARE(param.footHeight(), 2.0f);
    QCOMPARE(twice.calls, 2);
    QCOMPARE(once.calls, 1);

    // Removes one of the two registrations. The next change raises the count from 2 to 3, where
    // removing both would leave it at 2.
    param.unRegisterParamDelegate(&twice);
    param.setTiltAngle(5.0f, true);
    QCOMPARE(twice.calls, 3);
    QCOMPARE(once.calls, 2);

    CountingParamDelegate stranger;
    // Removing a delegate that was never registered must be harmless and leave the others alone.
    param.unRegisterParamDelegate(&stranger);
    param.clearRegisterParamDelegate();
    param.setSupportPointSpace(5.0f, true);
    QCOMPARE(twice.calls, 3);
    QCOMPARE(once.calls, 2);
}

void tst_SupportParam::printAllWritesEveryValue()
{
    TrelSupportParam param;
    const char *const lines[] = {
        "_modelLiftHeight: 4",
        "_needAddSupportAngle: 0.5",
        "_currentTouchHeadRate: 1",
        "_supportPointSpace: 4.8",
        "_supportTouchPointRadius: 0.5",
        "_supportHeadLength: 1.8",
        "_supportBodyRadius: 1",
        "_tiltAngle: 0",
        "_footHeight: 1",
        "_hasConn: true",
        "_generateLittleSupport: false",
        "_internalSupport: false",
    };
    // There is no explicit comparison in this test: it fails when an announced line is not
    // printed. A changed default or label therefore has to be changed in the list above too.
    for (const char *line : lines)
        QTest::ignoreMessage(QtDebugMsg, line);
    param.printAll();
}

void tst_SupportParam::instanceIsOneObject()
{
    // Only the address is compared. The shared object is neither changed nor deleted here, since
    // it outlives this test.
    TrelSupportParam *first = TrelSupportParam::Instance();
    QVERIFY(first);
    QCOMPARE(TrelSupportParam::Instance(), first);
}

// The moc include that follows is required because the Q_OBJECT class is defined in a .cpp file.
TREL_TEST_GUILESS_MAIN(tst_SupportParam)
#include "tst_supportparam.moc"
