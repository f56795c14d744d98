/*
 * Sets a text glyph by glyph along a pen that advances in x, then joins the placed solids into one
 * indexed mesh. Each run rebuilds lines and mesh from nothing.
 */
#include "labels/TrelText3D.h"

#include "labels/TrelFreeTypeFont.h"

void TrelText3D::computeGlyghRepresentation()
{
    if (!m_font)
        return;
    m_lines = {Line()};
    float pen = 0.0f;
    for (const QChar unit : std::as_const(m_text)) {
        const TrelGlyph3D glyph = m_font->getGlyph3D(unit.unicode());
        m_lines.last().append({QSharedPointer<Geometry>::create(glyph.getGlyghGeometry()),
                               QVector3D(pen, 0.0f, 0.0f)});
        pen += glyph.getHorizontalAdvance();
    }

    m_geometry = Geometry();
    for (const Line &line : std::as_const(m_lines)) {
        for (const PlacedGlyph &placed : line) {
            // A glyph's triangles count from its own first vertex, so they move up by the vertices
            // already merged: after 40 vertices, index 3 becomes 43.
            const unsigned base = unsigned(m_geometry.vertices.size());
            for (const QVector3D &vertex : std::as_const(placed.geometry->vertices))
                m_geometry.vertices.append(vertex + placed.position);
            for (const auto &triangle : std::as_const(placed.geometry->triangles))
                m_geometry.triangles.append(
                    {triangle[0] + base, triangle[1] + base, triangle[2] + base});
        }
    }
}
