/*
 * Turns a label's text into letter solids, lays them on a model as a preview, and merges a second
 * set of letters into the model by a boolean. setFontProperty comes first; showFontInstance then
 * builds the preview and sets letterCount, which the curve and placement methods read.
 * calcIntersectCurve or calcIntersectCurve2 reduces curve samples to one anchor per letter,
 * setTextPos and setTextNormal apply the anchors, and getFontPosAttiScale collects the resulting
 * placement. onSelectModelForAddFont takes such records, builds the merge letters and runs the
 * boolean, whose outcome leaves as signals.
 */
#include "labels/TrelText3dModelInstance.h"

#include "labels/TrelFreeTypeFont.h"
#include "labels/TrelLabelsLog.h"
#include "labels/TrelText3D.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelConstants.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QDebug>
#include <QVector2D>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Compares neighbours exactly, without a tolerance. A list of none or one counts as equal.
bool allEqual(const QList<QVector3D> &list)
{
    for (qsizetype i = 1; i < list.size(); ++i)
        if (list.at(i) != list.at(i - 1))
            return false;
    return true;
}

// A tenth of the label value, used as a scale factor: size 20 gives 2, so an em of 16 outline
// units becomes 32 wide.
float scaled(float value)
{
    return float(double(value) * 0.1);
}

} // namespace

TrelText3dModelInstance::TrelText3dModelInstance(QObject *parent)
    : QObject(parent)
    , meshWorker(new TrelModelDataToOffFormat)
{
    // From here on Qt's parent ownership deletes the worker together with this object.
    meshWorker->setParent(this);
}

TrelText3dModelInstance::~TrelText3dModelInstance() = default;

void TrelText3dModelInstance::endSceneCalls()
{
    meshWorker->endSceneCalls();
}

// Queued connections look argument types up by name, so the pointer and list types are registered
// under the very spellings given here.
void TrelText3dModelInstance::registerMetaTypes()
{
    TrelFontProperty::registerMetaType();
    qRegisterMetaType<QList<trelFontMatrixProperty> *>("QVector<trelFontMatrixProperty>*");
    qRegisterMetaType<TrelModelInstance *>("TrelModelInstance *");
    qRegisterMetaType<QList<TrelModelInstance *>>("QList<TrelModelInstance*>");
}

// Only stores the settings; the scene and letterCount keep describing the former preview until
// showFontInstance runs. The text is split by UTF-16 unit, the same way TrelText3D steps through
// it, so a character outside the basic plane becomes two letters.
void TrelText3dModelInstance::setFontProperty(const TrelFontProperty &property)
{
    fontPath = QStringLiteral("fonts/") + property.fontFile.toLower();
    depth = property.depth;
    size = property.size;
    thickness = property.thickness;
    text = property.text;
    letters.clear();
    for (const QChar unit : std::as_const(text))
        letters.append(QString(unit));
}

void TrelText3dModelInstance::onChangeFontProperty(const TrelFontProperty &property)
{
    setFontProperty(property);
}

// Builds one letter as a mesh inside an instance of its own. A font that cannot be opened or a
// blank such as a space still yields an instance, with an empty mesh, so that letters, instances
// and placement records keep matching by index.
QSharedPointer<TrelModelInstance> TrelText3dModelInstance::makeLetter(const QString &fontPath,
                                                                      const QString &letter,
                                                                      float depth, float size,
                                                                      const QString &name)
{
    TrelFreeTypeFont font;
    TrelText3D::Geometry geometry;
    // The middle of a capital's height in the same font, shared by every letter.
    std::optional<float> lineMiddle;
    if (font.getFont(fontPath, 0)) {
        const auto shape = [&](const QString &text) {
            TrelText3D text3d;
            text3d.setFont(&font);
            text3d.setCharacterDepth(depth);
            text3d.setMaximumHeight(size);
            text3d.setText(text);
            text3d.computeGlyghRepresentation();
            return text3d.getGeometry();
        };
        geometry = shape(letter);
        // The capital is shaped with the same font object as the letter, so both heights are in
        // the same outline units. When it has no vertices, lineMiddle stays unset and the letter
        // remains centred on its own height.
        const TrelText3D::Geometry capital = shape(QStringLiteral("H"));
        if (!capital.vertices.isEmpty()) {
            const auto [lo, hi] = std::minmax_element(
                capital.vertices.begin(), capital.vertices.end(),
                [](const QVector3D &a, const QVector3D &b) { return a.y() < b.y(); });
            lineMiddle = (lo->y() + hi->y()) / 2;
        }
    } else {
        qCDebug(lcTrelLabels).noquote() << "Label font not found:" << fontPath;
    }

    auto mesh = QSharedPointer<TrelModelData>::create();
    auto vertices = QSharedPointer<QList<QVector3D>>::create(geometry.vertices);
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    indices->reserve(geometry.triangles.size() * 3);
    for (const auto &triangle : std::as_const(geometry.triangles))
        indices->append({triangle[0], triangle[1], triangle[2]});
    mesh->setVertexArray(vertices);
    mesh->setIndiceArray(indices);
    // One entry per index, so three for each triangle.
    mesh->setPickedFaceArray(
        QSharedPointer<QList<QVector2D>>::create(indices->size(), QVector2D(0.0f, 0.0f)));
    // Each letter is centred on its own box across and through, but raised by the same
    // amount as every other letter of the font: centred on its own height, a '1' or a 'g'
    // would leave the text's baseline.
    mesh->correctVertexArray();
    // geometry still holds the uncentred heights. With H from 0 to 12 the middle is 6; a g from -3
    // to 7 has its middle at 2 and is shifted by -4. Its baseline then lies at -6 after centring
    // and shift, just where that of the H lies.
    if (lineMiddle && !geometry.vertices.isEmpty()) {
        const auto [lo, hi] = std::minmax_element(
            geometry.vertices.begin(), geometry.vertices.end(),
            [](const QVector3D &a, const QVector3D &b) { return a.y() < b.y(); });
        const float shift = (lo->y() + hi->y()) / 2 - *lineMiddle;
        for (QVector3D &v : *vertices)
            v.setY(v.y() + shift);
        mesh->dirtyBound();
    }
    mesh->setOverlapTriangle(QSharedPointer<QMultiMap<unsigned int, unsigned int>>::create());
    TrelMeshPreparation::normals(*mesh);
    TrelMeshPreparation::colors(*mesh);
    TrelMeshPreparation::topology(*mesh);
    TrelMeshPreparation::faces(*mesh);
    mesh->setValueUnit(QStringLiteral("millimeter"));
    mesh->genBoundBox();

    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setValueUnit(mesh->getValueUnit());
    instance->setNodeMask(1);
    instance->setName(name);
    return instance;
}

// Rebuilds the preview from the stored settings: old letters leave the scene, new ones are made
// and scaled, and letterCount is brought up to date. Without an instance manager the letters are
// still built and can be measured and placed.
void TrelText3dModelInstance::showFontInstance()
{
    // The preview enters and leaves the scene without undo steps: typing and hovering must
    // not push the user's own edits off the short undo stack.
    if (instanceManager) {
        // Old letters are found by instance name in the whole scene, not through previewEntries,
        // so letters this object no longer lists are removed too.
        TrelModelInstanceManager::EntryList labels;
        for (const auto &entry : instanceManager->getAllInstanceEntryList()) {
            const QString &name = entry->instance->getName();
            if (name == QLatin1String(Trel::NodeName::Letter)
                || name == QLatin1String(Trel::NodeName::FontModel))
                labels.append(entry);
        }
        instanceManager->removeInstanceEntryList2(labels);
    }
    previewEntries.clear();
    previewLetters.clear();
    // With letterCount at 0 both curve methods return false, so an empty text gets no anchors.
    if (letters.isEmpty()) {
        letterCount = 0;
        return;
    }
    // The preview takes its z scale from thickness. A glyph solid is 2 units deep, so a thickness
    // of 5 gives a scale of 0.5 and a letter 1 unit deep.
    const QVector3D scale(scaled(size), scaled(size), scaled(thickness));
    for (const QString &letter : std::as_const(letters)) {
        auto instance
            = makeLetter(fontPath, letter, depth, size, QLatin1String(Trel::NodeName::FontModel));
        instance->setScale(scale);
        auto entry = QSharedPointer<TrelModelInstanceManager::InstanceEntry>::create();
        entry->instance = instance;
        // The entry's path and the instance's name differ. The sweep at the start of this method
        // goes by the instance name, so that is the one that has to stay recognisable.
        entry->filePath = QLatin1String(Trel::NodeName::Letter);
        previewLetters.append(instance);
        previewEntries.append(entry);
    }
    letterCount = int(letters.size());
    if (instanceManager)
        instanceManager->internalAddInstanceList(previewEntries);
}

// Sets the visibility rather than asking for it. Hidden letters stay in the scene and in the
// lists, so showing them again needs no rebuild.
void TrelText3dModelInstance::isShowFont(bool show)
{
    shown = show;
    for (const auto &letter : std::as_const(previewLetters))
        letter->setNodeMask(show ? 1 : 0);
}

// Takes the preview out of the scene and forgets it. letterCount is left as it was, which is why
// the placement loops also check the size of previewLetters.
void TrelText3dModelInstance::deleteFont()
{
    if (instanceManager && !previewEntries.isEmpty())
        instanceManager->removeInstanceEntryList2(previewEntries);
    previewEntries.clear();
    previewLetters.clear();
}

// The flag decides twice in the merge: how far each letter is pushed along its normal, and whether
// the boolean is a union or a difference.
void TrelText3dModelInstance::setBoolOperateType(bool raisedText)
{
    raised = raisedText;
}

// The extent along the letter's own x axis times its x scale, whatever its attitude: x from -3 to
// 3 at scale 2 gives 12. A letter without vertices, such as a space, has width 0.
float TrelText3dModelInstance::letterWidth(const TrelModelInstance &letter)
{
    if (letter.getNumChildren() == 0)
        return 0.0f;
    const auto *mesh = dynamic_cast<const TrelModelData *>(letter.getChild(0).data());
    if (!mesh || !mesh->getVertexArray() || mesh->getVertexArray()->isEmpty())
        return 0.0f;
    float lo = mesh->getVertexArray()->first().x();
    float hi = lo;
    for (const QVector3D &v : std::as_const(*mesh->getVertexArray())) {
        lo = std::min(lo, v.x());
        hi = std::max(hi, v.x());
    }
    return (hi - lo) * std::abs(letter.getScale().x());
}

// The lowest and highest z of the unscaled solid, back first: a solid 2 deep and centred on its
// origin gives (-1, 1). Without vertices both are 0.
QVector2D TrelText3dModelInstance::letterCaps(const TrelModelInstance &letter)
{
    const auto *mesh = letter.getNumChildren() > 0
                           ? dynamic_cast<const TrelModelData *>(letter.getChild(0).data())
                           : nullptr;
    if (!mesh || !mesh->getVertexArray() || mesh->getVertexArray()->isEmpty())
        return QVector2D();
    float back = mesh->getVertexArray()->first().z();
    float front = back;
    for (const QVector3D &v : std::as_const(*mesh->getVertexArray())) {
        back = std::min(back, v.z());
        front = std::max(front, v.z());
    }
    return QVector2D(back, front);
}

// The distance between the centres of letters k - 1 and k when their boxes just touch: widths 4
// and 6 give 5. For k = 0 it is the full width of the first letter, and outside the list it is 0.
float TrelText3dModelInstance::meanWidth(int k) const
{
    if (k <= 0 || k >= previewLetters.size())
        return k == 0 && !previewLetters.isEmpty() ? letterWidth(*previewLetters.first()) : 0.0f;
    return (letterWidth(*previewLetters.at(k - 1)) + letterWidth(*previewLetters.at(k))) / 2.0f;
}

void TrelText3dModelInstance::resetAttitude(int i)
{
    if (i >= 0 && i < previewLetters.size())
        previewLetters.at(i)->setAttitude(QQuaternion());
}

// Both lists are input and output. On success they hold the first two input points, then one
// anchor per letter from index 2 on; on failure they are left unchanged. Equal normals mean a flat
// face and a straight line of letters, differing ones a walk along the samples.
bool TrelText3dModelInstance::calcIntersectCurve(QList<QVector3D> &points,
                                                 QList<QVector3D> &normals)
{
    for (int i = 0; i < previewLetters.size(); ++i)
        resetAttitude(i);
    if (normals.size() >= 2 && !allEqual(normals))
        return interpolationVertAndNorm(points, normals);
    return panInterpolationVertAndNorm(points, normals);
}

// Needs only the first two points and normals: the line starts at the first and runs towards the
// second. Every letter gets the first normal.
bool TrelText3dModelInstance::panInterpolationVertAndNorm(QList<QVector3D> &points,
                                                          QList<QVector3D> &normals)
{
    if (points.size() < 2 || normals.size() < 2 || letterCount <= 0)
        return false;
    const QVector3D p0 = points.at(0);
    const QVector3D p1 = points.at(1);
    QList<QVector3D> P{p0, p1};
    QList<QVector3D> N{normals.at(0), normals.at(1)};
    const QVector3D u = (p1 - p0).normalized();
    const float c = std::cos(std::acos(std::clamp(u.x(), -1.0f, 1.0f)));
    // The first letter sits on the start point itself, which makes this the third element, index
    // 2.
    P.append(p0);
    N.append(normals.at(0));
    // A line whose x step is too small to divide by is stepped like the one of equal x.
    const bool alongY = std::abs(c) <= 1e-6f;
    for (int i = 1; i < letterCount; ++i) {
        resetAttitude(i);
        resetAttitude(i - 1);
        // Centres stand 1.3 mean widths apart. The step is reduced to its x part here and y and z
        // follow by slope: with direction (0.6, 0.8, 0) and a mean of 10, 13 becomes 7.8 in x and
        // 10.4 in y, again 13 along the line.
        float w = 1.3f * meanWidth(i);
        if (!alongY)
            w *= std::abs(c);
        const QVector3D L = P.last();
        QVector3D anchor;
        // No slope can be formed without an x difference, so only y moves, towards the second
        // point.
        if (alongY) {
            anchor = QVector3D(L.x(), p1.y() > p0.y() ? L.y() + w : L.y() - w, L.z());
        } else {
            const float ky = (p1.y() - p0.y()) / (p1.x() - p0.x());
            const float kz = (p1.z() - p0.z()) / (p1.x() - p0.x());
            const float sign = p0.x() > p1.x() ? -1.0f : 1.0f;
            const float z = p0.z() == p1.z() ? L.z() : L.z() + sign * w * kz;
            anchor = QVector3D(L.x() + sign * w, L.y() + sign * ky * w, z);
        }
        P.append(anchor);
        N.append(normals.at(0));
    }
    points = P;
    normals = N;
    return true;
}

// Walks the samples from index 3 on and sets an anchor whenever the next letter has enough room.
// If the samples run out before every letter has its anchor, the result is false and the caller's
// lists stay as they were.
bool TrelText3dModelInstance::interpolationVertAndNorm(QList<QVector3D> &points,
                                                       QList<QVector3D> &normals)
{
    if (points.size() < 3 || normals.size() < points.size() || letterCount <= 0)
        return false;
    QList<QVector3D> P{points.at(0), points.at(1), points.at(0)};
    QList<QVector3D> N{normals.at(0), normals.at(1), normals.at(0)};
    qsizetype h = 3;
    while (true) {
        // The number of anchors set so far and also the index of the next letter, since P starts
        // with two points that are not anchors.
        const int k = int(P.size()) - 2;
        if (k >= letterCount) {
            points = P;
            normals = N;
            return true;
        }
        if (h >= points.size())
            return false;
        const float mean = meanWidth(k);
        const float step = 1.3f * mean;
        const QVector3D L = P.last();
        const QVector3D target = points.at(h);
        const float d = float(std::sqrt(double(QVector3D::dotProduct(target - L, target - L))));
        // Three cases, here for a mean width of 10: a sample nearer than 13 is skipped, one from
        // 13 to below 17 becomes the anchor itself, and from 17 on an anchor is cut 13 along the
        // way to it.
        if (d < step) {
            ++h;
        } else if (d < 1.7f * mean) {
            if (target != L) {
                P.append(target);
                N.append(normals.at(h));
            }
            ++h;
        } else {
            const float S = (L - target).length();
            QVector3D anchor = L;
            if (S > 0.0f) {
                // The cut moves x and y in proportion and keeps the z of the last anchor. With
                // equal x the whole proportional move is in y.
                if (L.x() == target.x()) {
                    const float dy = std::abs(target.y() - L.y()) * (step / S);
                    anchor.setY(target.y() > L.y() ? L.y() + dy : L.y() - dy);
                } else {
                    const float t = step / S;
                    anchor.setX(L.x() + t * (target.x() - L.x()));
                    anchor.setY(L.y() + t * (target.y() - L.y()));
                }
            }
            if (anchor != L) {
                P.append(anchor);
                // An anchor between samples takes the normal of the sample ahead.
                N.append(normals.at(h));
            }
            // A zero or degenerate step cannot get nearer; move on instead of looping.
            if (anchor == L || (target - anchor).length() <= step)
                ++h;
        }
    }
}

// Sets the letters closer than calcIntersectCurve, and on a curve takes anchors from the samples
// alone without cutting new ones. Past the first check the lists are overwritten even when the
// result is false, so they may then hold fewer anchors than letters.
bool TrelText3dModelInstance::calcIntersectCurve2(QList<QVector3D> &points,
                                                  QList<QVector3D> &normals)
{
    if (letterCount <= 0 || points.size() < 2 || normals.size() < 2)
        return false;
    QList<QVector3D> P{points.at(0), points.at(1)};
    QList<QVector3D> N{normals.at(0), normals.at(1)};
    const QVector3D p0 = points.at(0);
    const QVector3D p1 = points.at(1);
    // Only x and y of the first two normals decide whether the line is laid straight.
    if (std::abs(normals.at(1).x() - normals.at(0).x()) < 1e-6f
        && std::abs(normals.at(1).y() - normals.at(0).y()) < 1e-6f) {
        const QVector3D u = (p1 - p0).normalized();
        const bool alongY = std::abs(u.x()) <= 1e-6f;
        P.append(p0);
        N.append(normals.at(0));
        for (int i = 1; i < letterCount; ++i) {
            // One mean width without a gap factor, so neighbouring boxes touch. It is split into
            // x, y and z by slope as in panInterpolationVertAndNorm.
            float w = meanWidth(i);
            if (!alongY)
                w *= std::abs(u.x());
            const QVector3D L = P.last();
            QVector3D anchor;
            if (alongY) {
                anchor = QVector3D(L.x(), p1.y() > p0.y() ? L.y() + w : L.y() - w, L.z());
            } else {
                const float ky = (p1.y() - p0.y()) / (p1.x() - p0.x());
                const float kz = (p1.z() - p0.z()) / (p1.x() - p0.x());
                const float sign = p0.x() > p1.x() ? -1.0f : 1.0f;
                const float z = p0.z() == p1.z() ? L.z() : L.z() + sign * w * kz;
                anchor = QVector3D(L.x() + sign * w, L.y() + sign * ky * w, z);
            }
            P.append(anchor);
            N.append(normals.at(0));
        }
    } else {
        P.append(p0);
        N.append(normals.at(0));
        // The text advances by x alone: a sample that falls back in x, or keeps the same x, is
        // passed over.
        const bool decreasing = p0.x() > p1.x();
        for (qsizetype h = 2; h < points.size() && h < normals.size(); ++h) {
            if (P.size() >= letterCount + 2)
                break;
            const int k = int(P.size()) - 2;
            const float w = letterCount == 1 ? 0.0f : 1.1f * meanWidth(k);
            const QVector3D L = P.last();
            const QVector3D q = points.at(h);
            const bool further = decreasing ? q.x() < L.x() : q.x() > L.x();
            const float d = (q - L).length();
            // For a mean width of 10 the sample has to lie more than 11 and less than 16.5 from
            // the last anchor; others are skipped and the walk goes on.
            if (further && w < d && d < 1.5f * w) {
                P.append(q);
                N.append(normals.at(h));
            }
        }
    }
    // The straight branch reaches this size by construction; the curved one may run out of samples
    // first.
    const bool found = P.size() == letterCount + 2;
    points = P;
    normals = N;
    return found;
}

// Expects the list layout of the curve methods, two leading normals and then one per letter, and
// does nothing when the list is shorter. direction is the way the text runs.
void TrelText3dModelInstance::setTextNormal(const QList<QVector3D> &normals,
                                            const QVector3D &direction)
{
    if (normals.size() < letterCount + 2)
        return;
    if (allEqual(normals)) {
        const QVector3D d = direction.normalized();
        // acos yields only 0 to 180 degrees, so the sign comes from y: a direction of (0, 1, 0)
        // turns the text by about 90 degrees and (0, -1, 0) by about -90.
        float angle = std::acos(std::clamp(d.x(), -1.0f, 1.0f));
        angle = float(double(angle) * 180.0 / 3.14);
        if (!(direction.y() > 0.0f))
            angle = -angle;
        const QQuaternion axis = QQuaternion::fromAxisAndAngle(normals.at(0), angle);
        for (int i = 0; i < letterCount && i < previewLetters.size(); ++i) {
            QQuaternion q = QQuaternion::rotationTo(QVector3D(0, 0, 1), normals.at(i));
            // The right factor acts first: the letter's front is turned to the normal, then the
            // letter is spun about that normal into the text's direction.
            q = axis * q;
            previewLetters.at(i)->setAttitude(q);
        }
        return;
    }
    // Stands a letter up: its y axis comes to point along the world's z, and its front faces (0,
    // -1, 0), the direction the turn towards the normal starts from.
    const QQuaternion upright = QQuaternion::fromAxisAndAngle(1.0f, 0.0f, 0.0f, 90.0f);
    for (int i = 0; i < letterCount && i < previewLetters.size(); ++i) {
        const QVector3D n = normals.at(i + 2);
        QVector3D hn(n.x(), n.y(), 0.0f);
        QQuaternion q = upright;
        // A normal pointing straight up or down has no level part, so there is no heading to turn
        // the letter to.
        if (hn.lengthSquared() <= 1e-12f) {
            // A level face in the upright case: local z along n, local x along the text.
            QVector3D x = QVector3D(direction.x(), direction.y(), 0.0f).normalized();
            if (x.lengthSquared() <= 1e-12f)
                x = QVector3D(1, 0, 0);
            const QVector3D z = n.normalized();
            // z is vertical here and x is level, so their cross product completes a right-handed
            // set of axes.
            const QVector3D y = QVector3D::crossProduct(z, x);
            q = QQuaternion::fromAxes(x, y, z);
        } else {
            // First a turn to the normal's compass heading, then a tilt up or down to the normal
            // itself; in this order the letter stays upright on a slanted wall.
            q = QQuaternion::rotationTo(QVector3D(0, -1, 0), hn) * q;
            q = QQuaternion::rotationTo(hn, n) * q;
        }
        previewLetters.at(i)->setAttitude(q);
    }
}

// Anchors start at index 2, after the two leading points. A list too short for the letters moves
// none of them.
void TrelText3dModelInstance::setTextPos(const QList<QVector3D> &points)
{
    if (points.size() < letterCount + 2)
        return;
    for (int i = 0; i < letterCount && i < previewLetters.size(); ++i)
        previewLetters.at(i)->setPosition(points.at(i + 2));
}

// The pointers are borrowed: the preview keeps ownership, and showFontInstance or deleteFont may
// end the letters' life. The letters are made visible on the way.
QList<TrelModelInstance *> TrelText3dModelInstance::getFontmodledata()
{
    QList<TrelModelInstance *> result;
    for (const auto &letter : std::as_const(previewLetters)) {
        letter->setNodeMask(1);
        result.append(letter.data());
    }
    return result;
}

// Returns a pointer to a member that the next call refills, so the receiver must copy the records
// and not delete the list.
QList<trelFontMatrixProperty> *TrelText3dModelInstance::getFontPosAttiScale()
{
    placements.clear();
    for (const auto &letter : std::as_const(previewLetters))
        placements.append({letter->getPosition(), letter->getAttitude(), letter->getScale()});
    return &placements;
}

// --- the merge ---------------------------------------------------------------------------

void TrelText3dModelInstance::makeFontInstance()
{
    mergeLetters.clear();
    const QVector3D scale(scaled(size), scaled(size), scaled(depth));
    for (const QString &letter : std::as_const(letters)) {
        auto instance
            = makeLetter(fontPath, letter, depth, size, QLatin1String(Trel::NodeName::Letter));
        instance->setScale(scale);
        // Position and scale are provisional; onSelectModelForAddFont replaces both with values
        // from the placement records.
        instance->setPosition(QVector3D(0, 0, 100));
        mergeLetters.append(instance);
    }
}

// Builds fresh letters for the merge and poses each by the record of the same index, so the stored
// text has to be the one that the records were taken from.
void TrelText3dModelInstance::onSelectModelForAddFont(QList<trelFontMatrixProperty> *placement,
                                                      TrelModelInstance *model)
{
    // The records belong to the preview object: read them before anything else.
    const QList<trelFontMatrixProperty> records
        = placement ? *placement : QList<trelFontMatrixProperty>();
    if (!instanceManager || instanceManager->getAllInstanceEntryList().isEmpty())
        return;
    targetModel = model;
    makeFontInstance();
    // Fewer records than letters would leave some unplaced, so the label counts as failed. Surplus
    // records are ignored.
    if (!targetModel || records.size() < mergeLetters.size() || mergeLetters.isEmpty()) {
        emit setUIstate();
        emit addlabelfailed();
        emit addTextFinsh(true);
        emit endUIset(true);
        return;
    }
    for (qsizetype i = 0; i < mergeLetters.size(); ++i) {
        TrelModelInstance &letter = *mergeLetters.at(i);
        const trelFontMatrixProperty &record = records.at(i);
        letter.setAttitude(record.attitude);
        // The solid is centred on its origin, so without a shift half of it would stand
        // out of the surface: raised letters go out until only 0.1 mm of their back stays
        // inside, so that the union joins them to the model. Engraved ones go in to their
        // depth and reach 0.1 mm out of the surface: a front cap on the surface lies in a
        // flat wall's plane or touches a bent one along a line, and the cut leaves slivers
        // that cross the wall there.
        const QVector3D out = record.attitude.rotatedVector(QVector3D(0, 0, 1)).normalized();
        const QVector2D solid = letterCaps(letter);
        const QVector2D caps = solid * record.scale.z();
        QVector3D scale = record.scale;
        // With a z scale of 0.5 and caps at -1 and 1, the scaled back lies at -0.5. The shift is
        // 0.4, which leaves the back at -0.1 and the front at 0.9.
        float shift = -caps.x() - 0.1f;
        const float deep = caps.y() - caps.x();
        if (!raised && deep > 0) {
            // In the same example the depth is 1 and the z scale grows to 0.55. The shift becomes
            // -0.45, with the front at 0.1 and the back at -1. A letter without depth skips this,
            // which also avoids dividing by 0.
            scale.setZ(record.scale.z() * (deep + 0.1f) / deep);
            // The front cap at +0.1 mm; the back stays where the depth puts it.
            shift = 0.1f - solid.y() * scale.z();
        }
        const QVector3D position = record.position + out * shift;
        letter.setPosition(position);
        letter.setScale(scale);
        letter.setNodeMask(1);
    }
    addText3dToModle();
}

// Keeps the boolean's result for addText3dToModle, which decides afterwards whether to pass it on.
void TrelText3dModelInstance::onLoaderFinished(const TrelModelInfo &modelInfo, bool keepOriCoord)
{
    Q_UNUSED(keepOriCoord)
    mergedInfo = modelInfo;
}

// Runs the boolean on the placed letters and reports how it ended. Success and failure both close
// with addTextFinsh and endUIset, matching the setUIstate sent at the start.
void TrelText3dModelInstance::addText3dToModle()
{
    if (!targetModel)
        return;
    emit setUIstate();
    QList<TrelModelInstance *> list;
    for (const auto &letter : std::as_const(mergeLetters)) {
        letter->setNodeMask(1);
        list.append(letter.data());
    }
    meshWorker->setModelInstanceManager(instanceManager);
    // mergedInfo is read right after the boolean returns, so this callback has to have run by
    // then.
    const auto placed = [this](const TrelModelInfo &info) { onLoaderFinished(info, true); };
    // Emptied first, or the result of an earlier label could make a run without a mesh look
    // successful.
    mergedInfo = {};
    bool ok = false;
    try {
        ok = raised ? meshWorker->boolUnionOfObject(targetModel, list, placed)
                    : meshWorker->boolDiffOfObject_cork(targetModel, list, placed);
    } catch (...) {
        // An exception becomes an ordinary failure, so the closing signals below are still sent.
        ok = false;
    }
    // A boolean that reports success but hands on no mesh is a failure too: the clicked
    // model must stay.
    ok = ok && !mergedInfo._instanceItems.isEmpty();
    if (ok) {
        // The merged model and the removal of the clicked one travel together, so that a
        // single undo takes the label back.
        emit BoolOperateModelReplacing(mergedInfo, {targetModel});
        emit addTextFinsh(true);
        emit endUIset(true);
    } else {
        // The particular reason, when there is one, goes out before the general failure signal.
        const QString reason = meshWorker->instanceBooleanFailure();
        if (!reason.isEmpty())
            emit labelFailedBecause(reason);
        emit addlabelfailed();
        emit addTextFinsh(true);
        emit endUIset(true);
    }
}

#include "moc_TrelText3dModelInstance.cpp"
