#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector3D>

// The rules of opening files and of checking loaded models, apart from the widget that
// asks the questions: which reader a path goes to, what one request opens, which drags
// are taken, which resin profiles a print request names, and the unit and size checks.
namespace TrelOpenRules {

enum class FileClass { Project, SlicePackage, Slc, PrintRequest, Model };

// By the text after the last dot, in any letter case; no suffix is a model.
FileClass classify(const QString &path);

// What one open request does; the first rule that matches wins and the paths of the
// other classes are dropped without a word.
struct OpenDecision
{
    enum Action {
        Nothing,         // nothing to open (only print requests, say)
        MultipleSlc,     // warn, open nothing
        OpenSlc,         // paths: the one SLC file
        MultipleTslr,    // warn, open nothing
        OpenPackage,     // paths: the one slice package
        MultipleProject, // a project with models, or two projects: warn, open nothing
        OpenProject,     // paths: the one project
        OpenModels,      // paths: every model file, in order
    };
    Action action = Nothing;
    QStringList paths;
};
OpenDecision decideOpen(const QStringList &paths);

// A drag is taken only when every path is a model file of a dropped kind.
bool acceptsDrop(const QStringList &localPaths);

// The offered profiles a print request's resins name: every profile whose name starts
// with an entry (any letter case; entries blank after trimming are skipped, the others
// are compared untrimmed). lastMaterial is the last entry looked at, for the notice
// shown when nothing matched.
struct ResinMatch
{
    QStringList profiles;
    QString lastMaterial;
};
ResinMatch matchResins(const QStringList &profileNames, const QStringList &materials);

// The tray in inches, from the stored device figures: pixel size in micrometres, the
// two resolutions in pixels and the height in millimetres; x and y in whole millimetres.
QVector3D trayInInches(float pixelSize, int resolutionX, int resolutionY, int resolutionZ);
// A model in millimetres that would fit on the tray if its numbers were inches.
bool looksLikeInches(const QVector3D &extent, const QString &unit, const QVector3D &trayInches);

// Whether a model of the extent is larger than the build volume. Never for a volume or
// an extent that is not a positive finite size: there is nothing sound to shrink to.
bool exceedsBuildVolume(const QVector3D &extent, const QVector3D &volume);
// The factor that brings the model to 90 % of the volume along its tightest axis (on
// equal ratios z before y before x); 1 where exceedsBuildVolume is false.
float shrinkFactor(const QVector3D &extent, const QVector3D &volume);

// A project path as saved: ".tprj" added where the name lacks it (any letter case).
QString withProjectSuffix(const QString &path);

} // namespace TrelOpenRules
