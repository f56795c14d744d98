#pragma once

#include "labels/TrelTextGeometry.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector3D>

class TrelFreeTypeFont;

// A string set on one baseline: a glyph solid per UTF-16 code unit, the pen moved by
// each glyph's horizontal advance, all merged into one mesh. No kerning, no line
// breaking; depth and the maximum sizes are carried for the caller and not used here.
class TrelText3D
{
public:
    using Geometry = TrelTextGeometry;

    struct PlacedGlyph
    {
        QSharedPointer<Geometry> geometry;
        QVector3D position;
    };
    using Line = QList<PlacedGlyph>;

    float getCharacterDepth() const { return m_characterDepth; }
    void setCharacterDepth(float depth) { m_characterDepth = depth; }
    float getMaximumWidth() const { return m_maximumWidth; }
    void setMaximumWidth(float width) { m_maximumWidth = width; }
    float getMaximumHeight() const { return m_maximumHeight; }
    void setMaximumHeight(float height) { m_maximumHeight = height; }
    // Not owned.
    TrelFreeTypeFont *getFont() const { return m_font; }
    void setFont(TrelFreeTypeFont *font) { m_font = font; }
    QString getText() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    Geometry getGeometry() const { return m_geometry; }
    const QList<Line> &lines() const { return m_lines; }

    // Without a font nothing happens.
    void computeGlyghRepresentation();

private:
    QList<Line> m_lines;
    float m_characterDepth = 1.0f;
    float m_maximumWidth = 0.0f;
    float m_maximumHeight = 0.0f;
    TrelFreeTypeFont *m_font = nullptr;
    QString m_text;
    Geometry m_geometry;
};
