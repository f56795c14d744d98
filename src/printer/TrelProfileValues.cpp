// Slice values of stored profiles: saving an edited profile, writing a loaded
// project's profile, and comparing a profile with the stored one.

#include "printer/TrelPrinterEntries.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterLog.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileCheck.h"
#include "printer/TrelProfileElements.h"
#include "scene/TrelConstants.h"

#include <QDebug>
#include <QDomDocument>

#include <cmath>

using namespace TrelPrinterEntries;
using namespace TrelProfileElements;

namespace {

using TrelPrinterEntries::tag;

// The bound is absolute and strict, not scaled to the size of the values: a difference of
// 0.0000005 passes and one of 0.00001 does not. A NaN difference fails the comparison, so it
// counts as a real difference.
bool withinTolerance(float difference)
{
    return std::fabs(double(difference)) < 1e-6;
}

// The values an edited profile brings to a Slice that lacks them; any other
// missing value stays missing.
bool addedWhenMissing(const QString &name)
{
    using namespace ProfileTag;
    // Only asked about attributes the Slice lacks; those it has are updated without this test. A
    // Slice without a bottom shrink value gains one on the next save, while one without a speed
    // stays without it.
    return name == QLatin1String(PROFILE_SLICE_SHRINK_IN_BOTTOM)
           || name == QLatin1String(PROFILE_SLICE_SHRINK_OUT_BOTTOM)
           || name == QLatin1String(PROFILE_SLICE_OFFSET_Z);
}

// Tells upsertProfile where the profile goes and which of its two modes applies. With a printer
// record, a missing Printer is created and a new entry gets the indication as its model type.
// Without one, a missing Printer is a failure and a new entry takes its descriptive attributes
// from the profile.
struct Upsert
{
    QString type;
    QString sn;
    // Not owned: it points at the caller's record, which has to outlive the upsert.
    const TrelPrinterProperty *printerRecord = nullptr; // creates a missing Printer
    ValueRules rules = ValueRules::Zero;
    bool builtIn = false; // the profile's name is one of the maker's for the type
};

// The loaded project's profile under the manufacturer and indication; ok when
// the document changed.
TrelOutcome upsertProfile(QDomDocument &doc, const Upsert &where, const Profile &profile,
                          const QString &company, const QString &indication)
{
    using namespace PrinterTag;
    using namespace ProfileTag;
    // The Device is a precondition and is not created here, so an unknown type ends the call
    // before the document is touched.
    QDomElement device = deviceByType(doc.documentElement(), where.type);
    if (device.isNull()) {
        qCDebug(lcTrelPrinter) << "update failed!!! because the printer is not found!";
        return TrelOutcome::failure(QStringLiteral("no printer type %1 is stored").arg(where.type));
    }
    // Set by each step that creates or alters something, and it alone decides between success and
    // nothingToChange at the end. A new step that edits the document has to set it too, or the
    // caller will not save the edit.
    bool changed = false;
    QDomElement printer = printerBySn(device, where.sn);
    if (printer.isNull()) {
        if (!where.printerRecord)
            return noPrinter(where.type, where.sn);
        // The new Printer carries the address, serial number and alias of the record. Its
        // manufacturer and profile list are then created by the same steps that serve a stored
        // printer.
        printer = doc.createElement(tag(PRINTER));
        printer.setAttribute(tag(PRINTER_IP), where.printerRecord->ip);
        printer.setAttribute(tag(PRINTER_SN), where.printerRecord->sn);
        printer.setAttribute(tag(PRINTER_ALIAS), where.printerRecord->alias);
        device.appendChild(printer);
        changed = true;
    }

    // The search goes from narrow to wide: first a manufacturer with this name and indication,
    // then one with the name alone, and only then is a new one made.
    QDomElement maker = companyByNameAndIndication(printer, company, indication);
    if (maker.isNull()) {
        maker = childByName(printer, company);
        if (!maker.isNull()) {
            // One manufacturer per name: it takes on the indication instead of
            // being entered a second time.
            const QString list = maker.attribute(tag(COMPANY_MODELTYPE));
            // A manufacturer listed for "A" that gets a profile for "B" ends up with "A,B"; one
            // with an empty list gets just "B", without a leading comma.
            maker.setAttribute(tag(COMPANY_MODELTYPE),
                               list.isEmpty() ? indication : list + QLatin1Char(',') + indication);
        } else {
            maker = newCompanyElement(doc, company, indication);
            printer.appendChild(maker);
        }
        changed = true;
    }
    // Looked up by tag, so other children of the manufacturer are not mistaken for the list. One
    // without a list gets it here, because both the search by name and a new entry need a parent.
    QDomElement list = maker.firstChildElement(tag(PROFILES));
    if (list.isNull()) {
        list = doc.createElement(tag(PROFILES));
        maker.appendChild(list);
        changed = true;
    }

    QDomElement stored = childByName(list, profile.name);
    // Only an existing entry under a built-in name is refused; if the name is not in the list yet,
    // the profile is created. Manufacturer or list may already have been added to the document by
    // now, but upsertUserProfile does not save after a failure, so those additions are dropped
    // with it.
    if (!stored.isNull() && where.builtIn)
        return builtInRefusal(profile.name);
    // The name, logo, material and visibility are written for a new entry only. For a stored
    // profile this function goes on to the Slice and leaves those attributes as they are.
    if (stored.isNull()) {
        stored = doc.createElement(tag(PROFILE));
        stored.setAttribute(tag(PROFILE_NAME), profile.name);
        if (where.printerRecord) {
            stored.setAttribute(tag(PROFILE_MODELTYPE), indication);
        } else {
            // Only the result of logoFileName is stored, not the path as the profile holds it.
            stored.setAttribute(tag(PROFILE_LOGOPATH), logoFileName(profile.logoPath));
            stored.setAttribute(tag(PROFILE_APPLICATION), profile.application);
            stored.setAttribute(tag(PROFILE_MATERIAL), profile.material);
            stored.setAttribute(tag(PROFILE_MODELTYPE), profile.modelType);
        }
        stored.setAttribute(tag(PROFILE_VISIABLE), QStringLiteral("1"));
        list.appendChild(stored);
        changed = true;
    }
    // The Slice itself, not whatever child comes first.
    QDomElement slice = sliceOf(doc, stored, changed);
    // The flag is passed on through sliceOf and writeSlice, so a stored profile whose Slice they
    // leave alone ends in nothingToChange and causes no save.
    writeSlice(slice, profile.slice, NumberForm::Fixed, where.rules, changed);
    return changed ? TrelOutcome::success() : nothingToChange();
}

} // namespace

// Finds the entry by storedName and gives it profile.name, so one call covers both an edit and a
// rename. The result is the name really stored, which can differ from the requested one when that
// is taken; callers must go on with the returned name. All refusals come before the first edit,
// and the file is written only if something changed.
TrelResult<QString> TrelPrinterPropertyManager::updateProfileInUserProperty(
    const QString &printerType, const QString &sn, const QString &storedName,
    const Profile &profile, const QString &company)
{
    using namespace ProfileTag;
    if (profile.name.isEmpty()) {
        qCDebug(lcTrelPrinter) << "update failed!!! because the profile name is empty!";
        return TrelResult<QString>::failure(QStringLiteral("the profile has no name"));
    }
    // What an import of the profile's own export would refuse is not stored either.
    if (const QStringList refused = TrelProfileCheck::refusals(profile); !refused.isEmpty())
        return TrelResult<QString>::failure(refused.join(QLatin1Char('\n')));
    QDomDocument doc;
    // A failed outcome has no name to offer, so the failures of the helper calls pass through
    // noName to fit this method's return type.
    if (const TrelOutcome read = readUserFile(doc); !read)
        return noName(read);
    const QDomElement device = deviceByType(doc.documentElement(), printerType);
    if (device.isNull()) {
        qCDebug(lcTrelPrinter) << "update failed!!! because the printer is not found!";
        return noName(noPrinter(printerType, sn));
    }
    // The printer lookup is not tested by itself; the null test on the manufacturer below stands
    // for both steps.
    const QDomElement maker = childByName(printerBySn(device, sn), company);
    if (maker.isNull()) {
        qCDebug(lcTrelPrinter) << "update failed!!! because the printers " << company
                               << " is not found!";
        return noName(noManufacturer(company));
    }
    // The first child element is taken as the list whatever its tag, whereas upsertProfile looks
    // for the "Profiles" tag.
    const QDomElement list = maker.firstChildElement();
    QDomElement stored = childByName(list, storedName);
    if (stored.isNull())
        return noName(noProfile(storedName));
    // A built-in profile is the maker's: it is not changed, and a profile saved
    // under its name is raised like one under any taken name.
    if (isBuiltInProfile(printerType, storedName))
        return noName(builtInRefusal(storedName));

    // The profile keeps the name it is given (Save gives the material-thickness
    // name, a rename the typed one), raised when another profile holds it.
    const QString name
        = TrelPrinterEntries::freeUnderscoreName(profile.name, [&](const QString &n) {
              // Passing the edited entry lets it keep its own name. In a list of "A" and "B",
              // saving "A" as "A" leaves the name alone, while saving it as "B" leads to a raised
              // name. Built-in names of the type count as taken even when the list does not hold
              // them.
              return listHoldsName(list, n, stored) || isBuiltInProfile(printerType, n);
          });
    bool changed = false;
    setAttributeIfDifferent(stored, tag(PROFILE_NAME), name, changed);
    // Material and application are refreshed only where the entry already has the attribute; an
    // entry stored without them does not gain them through an edit.
    if (stored.hasAttribute(tag(PROFILE_MATERIAL)))
        setAttributeIfDifferent(stored, tag(PROFILE_MATERIAL), profile.material, changed);
    if (stored.hasAttribute(tag(PROFILE_APPLICATION)))
        setAttributeIfDifferent(stored, tag(PROFILE_APPLICATION), profile.application, changed);

    // Formatted once before the loop, so that every Slice of the profile receives identical texts.
    const QList<SliceText> texts = sliceTexts(profile.slice, NumberForm::Fixed, ValueRules::Plain);
    bool sliceFound = false;
    // A stored profile may hold more than one Slice, and all of them are brought to the same
    // values.
    for (QDomElement slice = stored.firstChildElement(tag(PROFILE_SLICE)); !slice.isNull();
         slice = slice.nextSiblingElement(tag(PROFILE_SLICE))) {
        sliceFound = true;
        for (const SliceText &text : texts) {
            // An attribute that exists is overwritten if its text differs; a missing one is added
            // only for the names addedWhenMissing accepts. The attribute set of a stored Slice
            // therefore stays nearly as it was.
            if (slice.hasAttribute(text.name) || addedWhenMissing(text.name))
                setAttributeIfDifferent(slice, text.name, text.value, changed);
        }
    }
    qCDebug(lcTrelPrinter) << "PROFILE_SLICE_THICKNESS:" << fixedNumber(profile.slice.thickness);
    if (!sliceFound) {
        // With no Slice at all there is no attribute set to respect, so a new one is written
        // through writeSlice without the filter used above.
        QDomElement slice = sliceOf(doc, stored, changed);
        writeSlice(slice, profile.slice, NumberForm::Fixed, ValueRules::Plain, changed);
    }
    // An edit that changes nothing is a success here and returns the name without touching the
    // file; upsertProfile reports the same case as nothingToChange.
    if (changed) {
        if (const TrelOutcome saved = saveUserFile(doc); !saved)
            return noName(saved);
    }
    qCDebug(lcTrelPrinter) << "update profile:" << name << " in printer:" << printerType
                           << " successfully";
    return TrelResult<QString>::success(name);
}

// The record is taken by value and its address goes into the target. The pointer stays valid
// because the upsert finishes before this method returns. Giving the record allows a missing
// printer to be created, and the false flag selects ValueRules::Zero.
TrelOutcome TrelPrinterPropertyManager::updateProfileUserProperty(TrelPrinterProperty property,
                                                                  const Profile &profile,
                                                                  const QString &company,
                                                                  const QString &indication)
{
    return upsertUserProfile({property.printerType.type, property.sn, &property, false}, profile,
                             company, indication);
}

TrelOutcome TrelPrinterPropertyManager::updateProfileUserProperty_v2(const QString &printerType,
                                                                     const QString &sn,
                                                                     const Profile &profile,
                                                                     const QString &company,
                                                                     const QString &indication)
{
    // isNull is narrower than isEmpty: a default-constructed QString is turned away here, while an
    // empty but non-null one goes on to the lookup in the file.
    if (printerType.isNull() || sn.isNull())
        return noPrinter(printerType, sn);
    // Without a record the printer must already be stored, and a new entry takes logo,
    // application, material and model type from the profile. The true flag selects
    // ValueRules::Range.
    return upsertUserProfile({printerType, sn, nullptr, true}, profile, company, indication);
}

// Common read, edit and save for both public variants. The edit works on a local document, so a
// failure in upsertProfile leaves the file exactly as it was.
TrelOutcome TrelPrinterPropertyManager::upsertUserProfile(const UpsertTarget &target,
                                                          const Profile &profile,
                                                          const QString &company,
                                                          const QString &indication)
{
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return read;
    // Whether the name is built in is decided for the target's type, not for the manufacturer the
    // profile is stored under.
    const Upsert where{target.type, target.sn, target.printerRecord,
                       target.ranged ? ValueRules::Range : ValueRules::Zero,
                       isBuiltInProfile(target.type, profile.name)};
    // Success here also means that the document changed, which is why the save below needs no test
    // of its own.
    if (const TrelOutcome changed = upsertProfile(doc, where, profile, company, indication);
        !changed)
        return changed;
    const TrelOutcome saved = saveUserFile(doc);
    if (saved)
        qCDebug(lcTrelPrinter) << "update profile:" << profile.name << " in company:" << company
                               << " successfully";
    return saved;
}

// Reads only, and changes nothing in the file. An unknown profile is a successful answer, Absent;
// failure is kept for an unreadable file or an unknown printer.
TrelResult<TrelStoredMatch>
TrelPrinterPropertyManager::compareProfileInUserProperty(const QString &printerType,
                                                         const QString &sn, const Profile &profile)
{
    using namespace ProfileTag;
    using Match = TrelResult<TrelStoredMatch>;
    QDomDocument doc;
    if (const TrelOutcome read = readUserFile(doc); !read)
        return Match::failure(read.message);
    const QDomElement printer = printerBySn(deviceByType(doc.documentElement(), printerType), sn);
    if (printer.isNull())
        return Match::failure(QStringLiteral("no printer %1 of type %2 in the user printer file")
                                  .arg(sn, printerType));

    // A printer's own list (first layout), then its manufacturers' lists.
    QDomElement stored = childByName(printer.firstChildElement(tag(PROFILES)), profile.name);
    // The loop stops at the first hit, so if two manufacturers hold a profile of this name, the
    // one that comes first in the file is compared. It does not run at all when the printer's own
    // list had the profile.
    for (QDomElement maker = printer.firstChildElement(); stored.isNull() && !maker.isNull();
         maker = maker.nextSiblingElement()) {
        // A "Profiles" child of the printer is the list already searched above, not a
        // manufacturer.
        if (maker.tagName() != QLatin1String(PROFILES))
            stored = childByName(maker.firstChildElement(tag(PROFILES)), profile.name);
    }
    if (stored.isNull())
        return Match::success(TrelStoredMatch::Absent);

    const SliceParameter &v = profile.slice;
    // The first child that differs settles the answer. Children other than Slice and Resin, such
    // as the support parameters, have no influence on it.
    for (QDomElement child = stored.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        qCDebug(lcTrelPrinter) << "compare profile element" << child.tagName();
        // A missing attribute arrives as empty text, so it is the reading helpers that decide
        // which value it is compared as.
        const auto text = [&](const char *name) { return child.attribute(tag(name)); };
        const auto integer = [&](const char *name) { return readInteger(text(name)); };
        const auto number = [&](const char *name) { return readNumber(text(name)); };
        if (child.tagName() == QLatin1String(PROFILE_SLICE)) {
            // Thickness is read as a double and held against the same bound of 1e-6: a stored 0.05
            // against 0.1 leaves a difference of 0.05 and makes the profiles differ.
            const double thickness = v.thickness - readDouble(text(PROFILE_SLICE_THICKNESS));
            // Layer counts, anti-aliasing levels, blur settings and LED power are whole numbers
            // and must match exactly. Times, speeds, heights and shrink values go through
            // withinTolerance, because a value written as text and read back need not return bit
            // for bit.
            const bool same
                = thickness > -1e-6 && thickness < 1e-6
                  && v.transition_layers == integer(PROFILE_SLICE_TRANSITION_LAYERS)
                  && v.bottom_layers == integer(PROFILE_SLICE_BOTTOMLAYERS)
                  && withinTolerance(float(v.exposure) - float(integer(PROFILE_SLICE_EXPOSURE)))
                  && withinTolerance(float(v.cooldown) - float(integer(PROFILE_SLICE_COOLDOWN)))
                  && withinTolerance(v.speed - number(PROFILE_SLICE_SPEED))
                  && withinTolerance(v.height - number(PROFILE_SLICE_HEIGHT))
                  && withinTolerance(float(v.exposure_bottom)
                                     - number(PROFILE_SLICE_EXPOSURE_BOTTOM))
                  && withinTolerance(float(v.cooldown_bottom)
                                     - number(PROFILE_SLICE_COOLDOWN_BOTTOM))
                  && withinTolerance(v.speed_bottom - number(PROFILE_SLICE_SPEED_BOTTOM))
                  && withinTolerance(v.height_bottom - number(PROFILE_SLICE_HEIGHT_BOTTOM))
                  && v.anti_aliasing_level == integer(PROFILE_SLICE_ANTI_ALIASING_LEVEL)
                  && v.anti_aliasing_grey_level == integer(PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL)
                  && v.blur == integer(PROFILE_SLICE_BLUR)
                  && v.check_blur == integer(PROFILE_SLICE_CHECK_BLUR)
                  && withinTolerance(float(v.shrink_in)
                                     - float(readDouble(text(PROFILE_SLICE_SHRINK_IN))))
                  && withinTolerance(float(v.shrink_out)
                                     - float(readDouble(text(PROFILE_SLICE_SHRINK_OUT))))
                  && v.offset_x == number(PROFILE_SLICE_OFFSET_X)
                  && v.offset_y == number(PROFILE_SLICE_OFFSET_Y)
                  && v.offset_z == number(PROFILE_SLICE_OFFSET_Z)
                  && v.led_power == integer(PROFILE_SLICE_LEDPOWER);
            if (!same)
                return Match::success(TrelStoredMatch::Different);
        } else if (child.tagName() == QLatin1String(PROFILE_RESIN)
                   && !profile.resin.currency.isEmpty()) {
            // Reached only if the given profile names a currency. Without one its resin data count
            // as not filled in, and stored density and price cannot make the profiles differ.
            if (!withinTolerance(profile.resin.density - number(PROFILE_RESIN_DENSITY))
                || !withinTolerance(profile.resin.price - number(PROFILE_RESIN_PRICE))
                || profile.resin.currency != text(PROFILE_RESIN_CURRENCY))
                return Match::success(TrelStoredMatch::Different);
        }
    }
    return Match::success(TrelStoredMatch::Same);
}
