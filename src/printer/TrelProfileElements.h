#pragma once

#include "printer/Profile.h"

#include <QDomElement>
#include <QList>
#include <QString>

class QDomDocument;

// The "Slice" and "Supports" elements as the profile editors write them, and the
// names of the profiles in one list.
namespace TrelProfileElements {

enum class NumberForm {
    Fixed,    // three decimals: "0.100", "8.000"
    Shortest, // the shortest text that reads back: "0.1", "8"
};

// What the upserts of a loaded project do with the bottom shrinks and the scale
// factors; values that are not finite always take the constant.
enum class ValueRules {
    Plain,
    Zero,  // 0 gives "0" (shrinks) or "1" (scale factors)
    Range, // shrinks within -1..1 and scale factors within 0.001..1.1, else "0" or "1"
};

// The file keeps the blur as the kernel size that slicing and the profile editor
// use (0, 3 or 5); the levels 1 and 2 of the exchange files become 3 and 5.
int storedBlur(int blur);

struct SliceText
{
    QString name;
    QString value;
};
// The 24 slice attributes of values, in the order the copies carry them.
QList<SliceText> sliceTexts(const SliceParameter &values, NumberForm form, ValueRules rules);

// Sets all 24 attributes (create or replace).
void writeSlice(QDomElement &slice, const SliceParameter &values, NumberForm form, ValueRules rules,
                bool &changed);

// The profile's first "Slice" child; a new one is appended when there is none.
QDomElement sliceOf(QDomDocument &doc, QDomElement &profile, bool &changed);

enum class SupportsForm {
    Added,  // a profile added: fixed connections, internal and base thickness
    Copied, // copied or overwritten: the record's connections and internal
};
void writeSupports(QDomElement &supports, const SupportsParameter &values, SupportsForm form,
                   bool &changed);

// Whether a child element of list other than except has the "name".
bool listHoldsName(const QDomElement &list, const QString &name,
                   const QDomElement &except = QDomElement());
// The proposal, or the first name free in list by the underscore rule.
QString freeNameInList(const QDomElement &list, const QString &proposal,
                       const QDomElement &except = QDomElement());

} // namespace TrelProfileElements
