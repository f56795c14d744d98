/*
 * Opens a font file through FreeType and turns one character at a time into points, index contours
 * and metrics. getFont finds or opens a face and has to succeed before getGlyph3D, which loads the
 * character into the face's slot and lets FreeType walk its outline. Four callbacks forward the
 * moves, lines and curves of that walk to a Char3DInfo, which flattens the curves and collects the
 * contours. Objects that share take the library and faces from one thread_local store; the others
 * open and release their own.
 */
#include "labels/TrelFreeTypeFont.h"

#include "labels/TrelLabelsLog.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>

namespace {

constexpr float kOutlineScale = 0.015625f; // 1/64: 26.6 fixed point to outline units

QVector2D toVector(const FT_Vector *v)
{
    return QVector2D(float(v->x), float(v->y));
}

// user is the Char3DInfo that getGlyph3D hands to FT_Outline_Decompose, which passes the pointer
// through untouched.
Char3DInfo *infoOf(void *user)
{
    return static_cast<Char3DInfo *>(user);
}

// FreeType stops the walk at the first callback that returns a nonzero value, so these four return
// 0 to go on.
int moveTo(const FT_Vector *to, void *user)
{
    infoOf(user)->moveTo(toVector(to));
    return 0;
}

int lineTo(const FT_Vector *to, void *user)
{
    infoOf(user)->lineTo(toVector(to));
    return 0;
}

int conicTo(const FT_Vector *control, const FT_Vector *to, void *user)
{
    infoOf(user)->conicTo(toVector(control), toVector(to));
    return 0;
}

int cubicTo(const FT_Vector *control1, const FT_Vector *control2, const FT_Vector *to, void *user)
{
    infoOf(user)->cubicTo(toVector(control1), toVector(control2), toVector(to));
    return 0;
}

// The library and open faces of one thread. Faces of a file that changed stay open
// until the thread ends, since objects made before the change may still read them.
struct ThreadFaces
{
    // One opened face, found again by path and face index; modified and size hold the file's state
    // around its opening and tell whether the face still matches it.
    struct Entry
    {
        QString path;
        unsigned faceIndex = 0;
        QDateTime modified;
        qint64 size = 0;
        FT_Face face = nullptr;
        bool stale = false;
    };

    ThreadFaces()
    {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    ~ThreadFaces()
    {
        // Closes the faces in entries as well, so they need no release of their own.
        if (library)
            FT_Done_FreeType(library);
    }
    ThreadFaces(const ThreadFaces &) = delete;
    ThreadFaces &operator=(const ThreadFaces &) = delete;

    FT_Library library = nullptr;
    QList<Entry> entries;
};

ThreadFaces &threadFaces()
{
    thread_local ThreadFaces faces;
    return faces;
}

bool samePoint(const QVector3D &a, const QVector3D &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}

} // namespace

Char3DInfo::Char3DInfo()
    : vertices(QSharedPointer<QList<QVector3D>>::create())
{}

// Stores a point in outline units while lastPoint and lastZ keep it unscaled, because the curve
// formulas work in the incoming units: x = 96 is stored as 1.5 and remembered as 96.
void Char3DInfo::addVertex(const QVector3D &point)
{
    lastPoint = QVector2D(point.x(), point.y());
    lastZ = point.z();
    const QVector3D scaled = point * kOutlineScale;
    // Consecutive duplicates are dropped only inside a contour: a contour that starts
    // where the one before it ended still needs its own start point.
    if (currentContour && !currentContour->isEmpty() && !vertices->isEmpty()
        && samePoint(vertices->constLast(), scaled))
        return;
    if (!currentContour)
        currentContour = QSharedPointer<QList<unsigned>>::create();
    // Back at the start: the first index is repeated instead of storing a second vertex at the
    // same place. A square thus has 4 vertices and the indices 0 1 2 3 0.
    if (!currentContour->isEmpty()
        && samePoint(vertices->at(currentContour->constFirst()), scaled)) {
        currentContour->append(currentContour->constFirst());
        return;
    }
    currentContour->append(unsigned(vertices->size()));
    vertices->append(scaled);
}

void Char3DInfo::finishContour()
{
    if (currentContour && currentContour->size() > 1)
        contours.append(currentContour);
    currentContour.reset();
}

void Char3DInfo::moveTo(const QVector2D &to)
{
    finishContour();
    addVertex(QVector3D(to.x(), to.y(), 0.0f));
}

void Char3DInfo::lineTo(const QVector2D &to)
{
    addVertex(QVector3D(to.x(), to.y(), 0.0f));
}

void Char3DInfo::conicTo(const QVector2D &control, const QVector2D &to)
{
    if (steps < 0)
        return;
    // Copied first, because addVertex overwrites lastPoint inside the loop. The point for k = 0 is
    // the start itself and is normally dropped as a duplicate.
    const double x0 = lastPoint.x(), y0 = lastPoint.y(), z0 = lastZ;
    const double step = 1.0 / double(steps);
    double t = 0.0;
    for (int k = 0; k <= steps; ++k, t += step) {
        const double u = 1.0 - t;
        const double a = u * u, b = 2.0 * t * u, c = t * t;
        const double sum = a + b + c;
        addVertex(QVector3D(float((x0 * a + control.x() * b + to.x() * c) / sum),
                            float((y0 * a + control.y() * b + to.y() * c) / sum),
                            float(z0 * a / sum)));
    }
}

// Rewrites the Bezier curve as a polynomial in t for each axis: x values 0, 1, 2, 3 for start,
// controls and end give cx = 3, bx = 0 and ax = 0, so x = 3t.
void Char3DInfo::cubicTo(const QVector2D &control1, const QVector2D &control2, const QVector2D &to)
{
    if (steps < 0)
        return;
    const double px = lastPoint.x(), py = lastPoint.y();
    const double cx = 3.0 * (double(control1.x()) - px);
    const double cy = 3.0 * (double(control1.y()) - py);
    const double bx = 3.0 * (double(control2.x()) - double(control1.x())) - cx;
    const double by = 3.0 * (double(control2.y()) - double(control1.y())) - cy;
    const double ax = double(to.x()) - px - cx - bx;
    const double ay = double(to.y()) - py - cy - by;
    const double step = 1.0 / double(steps);
    double t = 0.0;
    for (int k = 0; k <= steps; ++k, t += step) {
        const double t2 = t * t, t3 = t2 * t;
        addVertex(QVector3D(float(ax * t3 + bx * t2 + cx * t + px),
                            float(ay * t3 + by * t2 + cy * t + py), 0.0f));
    }
}

TrelFreeTypeFont::TrelFreeTypeFont(FaceReuse reuse)
    : m_reuse(reuse)
{
    if (m_reuse == FaceReuse::ThreadCache) {
        m_library = threadFaces().library;
    } else {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) == 0)
            m_library = library;
    }
    if (!m_library)
        qCDebug(lcTrelLabels) << "init library is failed!";
}

TrelFreeTypeFont::~TrelFreeTypeFont()
{
    // Releasing the library closes every face opened from it.
    if (m_reuse == FaceReuse::OwnFace && m_library)
        FT_Done_FreeType(m_library);
}

bool TrelFreeTypeFont::getFont(const QString &path, unsigned faceIndex)
{
    if (m_reuse == FaceReuse::OwnFace) {
        if (m_face)
            FT_Done_Face(m_face);
        // Cleared before opening, so that a failed open leaves no pointer to the closed face.
        m_face = nullptr;
        const bool opened = getFace(path, faceIndex, m_face);
        if (!opened)
            qCDebug(lcTrelLabels) << "getFace failed...";
        return opened;
    }

    m_face = nullptr;
    const QFileInfo file(path);
    const QString key = file.absoluteFilePath();
    // Read before the face is opened: a file replaced in between then differs at the next call and
    // is opened anew.
    const QDateTime modified = file.lastModified();
    const qint64 size = file.size();
    ThreadFaces &faces = threadFaces();
    for (ThreadFaces::Entry &entry : faces.entries) {
        if (entry.stale || entry.path != key || entry.faceIndex != faceIndex)
            continue;
        // A deleted file does not match, so its face is marked stale instead of being served
        // again.
        if (file.exists() && entry.modified == modified && entry.size == size) {
            m_face = entry.face;
            return true;
        }
        entry.stale = true;
    }
    FT_Face face = nullptr;
    if (!getFace(path, faceIndex, face)) {
        qCDebug(lcTrelLabels) << "getFace failed...";
        return false;
    }
    faces.entries.append({key, faceIndex, modified, size, face, false});
    m_face = face;
    return true;
}

bool TrelFreeTypeFont::getFace(const QString &path, unsigned faceIndex, FT_FaceRec_ *&face)
{
    FT_Face opened = nullptr;
    const FT_Error error
        = FT_New_Face(m_library, path.toUtf8().constData(), FT_Long(faceIndex), &opened);
    if (error != 0) {
        if (error == FT_Err_Unknown_File_Format)
            qCDebug(lcTrelLabels) << "font format is unsupported";
        else
            qCDebug(lcTrelLabels) << "other error...";
        return false;
    }
    face = opened;
    FT_Set_Pixel_Sizes(face, 16, 16);
    return true;
}

TrelGlyph3D TrelFreeTypeFont::getGlyph3D(unsigned charCode)
{
    // Unhinted, since hinting would pull the outline towards the coarse 16 pixel grid. A character
    // the font lacks loads its missing-glyph shape and counts as a success.
    const FT_Error loadError = FT_Load_Char(m_face, FT_ULong(charCode), FT_LOAD_NO_HINTING);
    if (loadError != 0) {
        qCDebug(lcTrelLabels) << "loadchar error: " << loadError;
        return {};
    }
    // The slot belongs to the face and the next load overwrites it, so what is needed is copied
    // into the glyph below.
    const FT_GlyphSlot slot = m_face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        qCDebug(lcTrelLabels) << "not a vector font";
        return {};
    }

    Char3DInfo info;
    FT_Outline_Funcs funcs;
    funcs.move_to = &moveTo;
    funcs.line_to = &lineTo;
    funcs.conic_to = &conicTo;
    funcs.cubic_to = &cubicTo;
    funcs.shift = 0;
    funcs.delta = 0;
    if (FT_Outline_Decompose(&slot->outline, &funcs, &info) != 0) {
        qCDebug(lcTrelLabels) << "get outline failed....";
        return {};
    }
    // Contours are finished by the next moveTo, and the last one has none after it.
    info.finishContour();

    QList<QList<unsigned>> contours;
    contours.reserve(info.contours.size());
    for (const auto &contour : std::as_const(info.contours))
        contours.append(*contour);

    const FT_Glyph_Metrics &metrics = slot->metrics;
    TrelGlyph3D glyph;
    glyph.setRawVertexArray(*info.vertices);
    glyph.setRawPrimitiveSet(contours);
    glyph.setWidth(float(metrics.width) * kOutlineScale);
    glyph.setHeight(float(metrics.height) * kOutlineScale);
    // FreeType measures this bearing to the top edge; less the height it gives the bottom one. A
    // top of 640 and a height of 768 make -128, or -2 units.
    glyph.setHorizontalBearing(
        QVector2D(float(metrics.horiBearingX) * kOutlineScale,
                  float(metrics.horiBearingY - metrics.height) * kOutlineScale));
    glyph.setHorizontalAdvance(float(metrics.horiAdvance) * kOutlineScale);
    glyph.setVerticalBearing(
        QVector2D(float(metrics.vertBearingX) * kOutlineScale,
                  float(metrics.vertBearingY - metrics.height) * kOutlineScale));
    glyph.setVerticalAdvance(float(metrics.vertAdvance) * kOutlineScale);
    return glyph;
}
