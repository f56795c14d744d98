#pragma once

#include <QList>
#include <QString>

struct SliceParameter;
class QDomElement;

// The values a profile may carry to a printer, in the units the user printer
// file stores (ms, mm, mm/min, per cent). Every road from outside (exchange
// files, the downloaded printer file) and slicing hold a profile to them, so
// that no negative exposure, endless wait, zero feed rate or overflowing LED
// power ends up in a slice package. The editor's fields lie inside them.
namespace TrelProfileRanges {

// Rise heights are held to the build height; this one stands in where the
// printer is not known.
inline constexpr double DefaultBuildHeight = 300.0;
// The slowest motor speed a profile may ask for, mm/min.
inline constexpr double MinimumSpeed = 1.0;

struct Range
{
    const char *attribute; // the "Slice" attribute
    double minimum;
    double maximum;
    bool minimumExcluded; // "above 0" rather than "0 or more"
    bool heightBound;     // the maximum is the build height
};

// The range of a "Slice" attribute; null for one without a range.
const Range *rangeOf(const QString &attribute);

// One value out of its range, for the user: the field and the value as read.
struct Problem
{
    QString field;
    QString value;
    QString allowed; // e.g. "0 to 600000"
};

// Whether value lies in the range of attribute (true for attributes without one).
bool inRange(const QString &attribute, double value, double buildHeight = DefaultBuildHeight);

// Every value of the profile's slice values that lies outside its range. A
// scale factor of exactly 0 stands for 1, as every writer of the user file
// stores it, and is not a problem.
QList<Problem> sliceProblems(const SliceParameter &values, double buildHeight = DefaultBuildHeight);

// As sliceProblems(), but a speed of exactly 0 stands for a missing one, as in
// the user's own files; slicing refuses it. What a profile may hold to be stored:
// the one check of the editor's Save, of a profile added and of every profile
// of an imported or downloaded file.
QList<Problem> storedProblems(const SliceParameter &values,
                              double buildHeight = DefaultBuildHeight);

// "0 to 600000", "1 to 10000" for the attribute; empty for one without a range.
QString allowedText(const QString &attribute, double buildHeight = DefaultBuildHeight);

// Every number of a "Slice" element's attributes outside its range; attributes
// that are missing, empty or not numbers are left to the number checks, and
// those the readers bring into range themselves (transition layers, blur,
// shrinks) are left to them. A speed of exactly 0 stands for a missing one here;
// sliceProblems() refuses it.
QList<Problem> elementProblems(const QDomElement &slice, double buildHeight = DefaultBuildHeight);

// "profile \"name\": field value (allowed from to to)" lines, one per problem.
QStringList describe(const QString &profileName, const QList<Problem> &problems);

} // namespace TrelProfileRanges
