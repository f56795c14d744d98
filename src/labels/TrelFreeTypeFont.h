#pragma once

#include "labels/TrelGlyph3D.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector2D>
#include <QVector3D>

// FreeType's handle types, named without its headers, which stay in the source.
struct FT_LibraryRec_;
struct FT_FaceRec_;

// The state of one outline decomposition: points arrive in FreeType's 26.6 units and
// are stored in outline units (divided by 64) with z as passed; curves are cut into
// `steps` straight segments.
class Char3DInfo
{
public:
    Char3DInfo();

    void addVertex(const QVector3D &point);
    void moveTo(const QVector2D &to);
    void lineTo(const QVector2D &to);
    void conicTo(const QVector2D &control, const QVector2D &to);
    void cubicTo(const QVector2D &control1, const QVector2D &control2, const QVector2D &to);
    // The contour being built becomes a finished one when it holds more than one index.
    void finishContour();

    QSharedPointer<QList<unsigned>> currentContour;
    QSharedPointer<QList<QVector3D>> vertices;
    QList<QSharedPointer<QList<unsigned>>> contours;
    QVector2D lastPoint;
    float lastZ = 0.0f;
    int steps = 10;
};

// One font file turned into glyph outlines. Failures are debug lines and empty results,
// never exceptions. An object serves one thread at a time, the thread that made it.
//
// Opening a FreeType library and face costs more than the glyph solids of a letter, and
// labels make a font object per letter. So by default the objects of one thread share
// that thread's library and one open face per font file (reopened when the file
// changes); objects on different threads share nothing. OwnFace gives an object its own
// library and face, released with it.
class TrelFreeTypeFont
{
public:
    enum class FaceReuse { ThreadCache, OwnFace };

    explicit TrelFreeTypeFont(FaceReuse reuse = FaceReuse::ThreadCache);
    ~TrelFreeTypeFont();
    TrelFreeTypeFont(const TrelFreeTypeFont &) = delete;
    TrelFreeTypeFont &operator=(const TrelFreeTypeFont &) = delete;

    bool getFont(const QString &path, unsigned faceIndex);
    // Opens a new face of the font's library at 16 x 16 pixels; the caller owns it.
    bool getFace(const QString &path, unsigned faceIndex, FT_FaceRec_ *&face);
    // The character's outline and metrics, or the empty glyph.
    TrelGlyph3D getGlyph3D(unsigned charCode);

    bool hasFace() const { return m_face != nullptr; }

private:
    FaceReuse m_reuse;
    FT_LibraryRec_ *m_library = nullptr;
    FT_FaceRec_ *m_face = nullptr;
};
