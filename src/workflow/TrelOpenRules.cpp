/*
 * Answers questions about paths, names and sizes from the values passed in, keeping no state and
 * opening no file. The path rules rest on classify: decideOpen sorts a request with it and
 * withProjectSuffix tests a name with it. The size rules rest on exceedsBuildVolume, which
 * shrinkFactor asks before it divides.
 */
#include "workflow/TrelOpenRules.h"

#include <QFileInfo>

#include <cmath>

namespace TrelOpenRules {

namespace {

bool positiveSize(float value)
{
    // Infinity would pass the comparison alone, so finiteness is tested too.
    return std::isfinite(value) && value > 0.0f;
}

bool positiveSize(const QVector3D &size)
{
    return positiveSize(size.x()) && positiveSize(size.y()) && positiveSize(size.z());
}

} // namespace

FileClass classify(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("tprj"), Qt::CaseInsensitive) == 0)
        return FileClass::Project;
    if (suffix.compare(QLatin1String("tslr"), Qt::CaseInsensitive) == 0)
        return FileClass::SlicePackage;
    if (suffix.compare(QLatin1String("slc"), Qt::CaseInsensitive) == 0)
        return FileClass::Slc;
    if (suffix.compare(QLatin1String("printRequest"), Qt::CaseInsensitive) == 0)
        return FileClass::PrintRequest;
    // Unknown suffixes land here as well, so Model does not mean that a reader exists for the
    // file.
    return FileClass::Model;
}

OpenDecision decideOpen(const QStringList &paths)
{
    QStringList projects, packages, slcs, models;
    for (const QString &path : paths) {
        switch (classify(path)) {
        case FileClass::Project:
            projects << path;
            break;
        case FileClass::SlicePackage:
            packages << path;
            break;
        case FileClass::Slc:
            slcs << path;
            break;
        case FileClass::Model:
            models << path;
            break;
        case FileClass::PrintRequest:
            break;
        }
    }
    OpenDecision decision;
    // The order of the tests is the precedence. One SLC file with two packages and a model gives
    // OpenSlc, and the rest is dropped; the conflicts leave paths empty.
    if (slcs.size() > 1) {
        decision.action = OpenDecision::MultipleSlc;
    } else if (slcs.size() == 1) {
        decision = {OpenDecision::OpenSlc, slcs};
    } else if (packages.size() > 1) {
        decision.action = OpenDecision::MultipleTslr;
    } else if (packages.size() == 1) {
        decision = {OpenDecision::OpenPackage, packages};
    } else if (projects.size() > 1 || (!projects.isEmpty() && !models.isEmpty())) {
        decision.action = OpenDecision::MultipleProject;
    } else if (projects.size() == 1) {
        decision = {OpenDecision::OpenProject, projects};
    } else if (!models.isEmpty()) {
        decision = {OpenDecision::OpenModels, models};
    }
    return decision;
}

bool acceptsDrop(const QStringList &localPaths)
{
    // An empty list would otherwise pass the loop below and be accepted.
    if (localPaths.isEmpty())
        return false;
    static const QStringList dropped{QStringLiteral("stl"), QStringLiteral("trel"),
                                     QStringLiteral("obj"), QStringLiteral("amf"),
                                     QStringLiteral("3mf")};
    for (const QString &path : localPaths)
        if (path.isEmpty() || !dropped.contains(QFileInfo(path).suffix().toLower()))
            return false;
    return true;
}

ResinMatch matchResins(const QStringList &profileNames, const QStringList &materials)
{
    ResinMatch match;
    for (const QString &name : profileNames) {
        for (const QString &material : materials) {
            // Every name starts with an empty string, so an empty entry would match all profiles.
            if (material.trimmed().isEmpty())
                continue;
            // Set before the comparison, so it holds the matching entry too. With the profiles
            // "Clear V2" and "Gray" and the entries "clear" and "Tough", it ends as "Tough",
            // looked at for "Gray".
            match.lastMaterial = material;
            if (name.startsWith(material, Qt::CaseInsensitive)) {
                match.profiles << name;
                // One match is enough; going on could list the same profile twice.
                break;
            }
        }
    }
    return match;
}

QVector3D trayInInches(float pixelSize, int resolutionX, int resolutionY, int resolutionZ)
{
    // Each product in single precision, then to whole millimetres in double.
    const float productX = float(resolutionX) * pixelSize;
    const float productY = float(resolutionY) * pixelSize;
    // For 3840 pixels of 47.25 micrometres the product is 181440, so 181.44 is cut to 181 mm and
    // gives about 7.126 inches.
    const double x = std::trunc(double(productX) * 0.001) / 25.4;
    const double y = std::trunc(double(productY) * 0.001) / 25.4;
    const double z = resolutionZ / 25.4;
    return QVector3D(float(x), float(y), float(z));
}

bool looksLikeInches(const QVector3D &extent, const QString &unit, const QVector3D &trayInches)
{
    return unit == QLatin1String("millimeter") && extent.x() <= trayInches.x()
           && extent.y() <= trayInches.y() && extent.z() <= trayInches.z();
}

bool exceedsBuildVolume(const QVector3D &extent, const QVector3D &volume)
{
    if (!positiveSize(volume) || !positiveSize(extent))
        return false;
    // Strictly larger: a model that fills the volume exactly is not too large.
    return extent.x() > volume.x() || extent.y() > volume.y() || extent.z() > volume.z();
}

float shrinkFactor(const QVector3D &extent, const QVector3D &volume)
{
    // Past this point all sizes are finite and above zero, so the divisions hold.
    if (!exceedsBuildVolume(extent, volume))
        return 1.0f;
    const float rx = extent.x() / volume.x();
    const float ry = extent.y() / volume.y();
    const float rz = extent.z() / volume.z();
    int axis = 2;
    float ratio = rz;
    if (ry > ratio) {
        axis = 1;
        ratio = ry;
    }
    if (rx > ratio)
        axis = 0;
    // An extent of 200, 100, 300 in a volume of 100, 100, 200 has the ratios 2, 1 and 1.5. The x
    // axis decides: 0.9 * 100 / 200 = 0.45, which brings the model to 90, 45, 135.
    return 0.9f * volume[axis] / extent[axis];
}

QString withProjectSuffix(const QString &path)
{
    if (path.isEmpty() || classify(path) == FileClass::Project)
        return path;
    // Added, not exchanged: "case.stl" becomes "case.stl.tprj".
    return path + QStringLiteral(".tprj");
}

} // namespace TrelOpenRules
