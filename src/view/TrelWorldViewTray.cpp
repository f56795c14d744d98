/*
 * Turns a build size, two margins and a line interval into one vertex list and draws ranges of it
 * with different state sets. The setters only store values; build() then fills the list section by
 * section, centres it in X and Y and marks it for upload, which draw() does before drawing.
 * Separately, the last bounds of the models are kept and compared with the build size, and the
 * resulting flags choose which walls draw() adds.
 */
#include "view/TrelWorldViewTray.h"

#include "render/TrelRenderSceneVistor.h"
#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelStateAttributes.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QVector4D>

namespace {

// Positions in m_stateSets: the constructor must append its sets in exactly this order, since
// draw() picks them by these values.
enum StateSetIndex {
    LineSet,
    ThickLineSet,
    BottomPlaneSet,
    NormalPlaneSet,
    CubeLineSet,
    LittleTraySet
};

QSharedPointer<TrelStateSet> colouredSet(const QVector4D &colour)
{
    auto set = QSharedPointer<TrelStateSet>::create();
    set->addUniform(QSharedPointer<Uniform>::create(QStringLiteral("color"), colour));
    return set;
}

QSharedPointer<TrelStateSet> lineSet(float width, const QVector4D &colour)
{
    auto set = colouredSet(colour);
    set->setAttribute(QSharedPointer<LineWidth>::create(width));
    return set;
}

// Moves filled surfaces slightly back in depth, so that lines in the same plane, such as the grid
// on the plate, are not hidden in patches by the fill.
void addPolygonOffsetFill(TrelStateSet &set)
{
    set.setMode(GL_POLYGON_OFFSET_FILL, TrelStateAttribute::ON);
    set.setAttribute(QSharedPointer<PolygonOffset>::create(1.0f, 1.0f));
}

void addSegment(QList<QVector3D> &list, float x0, float y0, float x1, float y1)
{
    list.append(QVector3D(x0, y0, 0.0f));
    list.append(QVector3D(x1, y1, 0.0f));
}

} // namespace

TrelWorldViewTray::TrelWorldViewTray()
{
    m_stateSets.append(lineSet(1.0f, QVector4D(0.302f, 0.302f, 0.302f, 1.0f)));
    m_stateSets.append(lineSet(1.5f, QVector4D(0.302f, 0.302f, 0.302f, 1.0f)));
    auto bottom = colouredSet(QVector4D(0.153f, 0.161f, 0.192f, 1.0f));
    // The plate's corners run counter-clockwise seen from above, so with OpenGL's default front
    // face a camera below does not see the plate.
    bottom->setMode(GL_CULL_FACE, TrelStateAttribute::ON);
    bottom->setAttribute(QSharedPointer<CullFace>::create(CullFace::BACK));
    addPolygonOffsetFill(*bottom);
    m_stateSets.append(bottom);
    auto walls = colouredSet(QVector4D(0.72f, 0.72f, 0.72f, 0.4f));
    walls->setMode(GL_BLEND, TrelStateAttribute::ON);
    walls->setAttribute(QSharedPointer<BlendFunc>::create(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), 0);
    addPolygonOffsetFill(*walls);
    m_stateSets.append(walls);
    m_stateSets.append(lineSet(1.0f, QVector4D(0.61f, 0.81f, 0.9f, 1.0f)));
    m_stateSets.append(lineSet(1.5f, QVector4D(0.72f, 0.72f, 0.72f, 1.0f)));
}

TrelWorldViewTray::~TrelWorldViewTray()
{
    if (m_vertexBuffer.isCreated() && QOpenGLContext::currentContext())
        m_vertexBuffer.destroy();
}

// Unset values are -1 and fail here. The interval must also be above zero because build() steps
// its grid loops by it, and a zero step would never end.
bool TrelWorldViewTray::canBuild() const
{
    return m_interval > 0 && m_marginX > 0 && m_marginY > 0 && m_buildArea.x() > 0
           && m_buildArea.y() > 0 && m_buildArea.z() > 0;
}

void TrelWorldViewTray::build()
{
    if (!canBuild())
        return;
    const float W = m_buildArea.x(), D = m_buildArea.y(), H = m_buildArea.z();
    const float mx = m_marginX, my = m_marginY, I = m_interval;
    QList<QVector3D> &v = m_vertices;
    v.clear();

    // Each start is the list size at that moment and sectionCount() subtracts it from the next
    // start, so parts must be appended in the order of the Section enum. Here 8 vertices make the
    // uprights and 8 the top edges, so GridLines starts at 16; the bottom edges come from the
    // grid's outline.
    m_sections[CubeLines] = int(v.size());
    const QVector3D corners[4] = {{0, 0, 0}, {W, 0, 0}, {W, D, 0}, {0, D, 0}};
    for (const QVector3D &c : corners) {
        v.append(c);
        v.append(c + QVector3D(0, 0, H));
    }
    for (int k = 0; k < 4; ++k) {
        v.append(corners[k] + QVector3D(0, 0, H));
        v.append(corners[(k + 1) % 4] + QVector3D(0, 0, H));
    }

    m_sections[GridLines] = int(v.size());
    addSegment(v, 0, 0, W, 0);
    addSegment(v, W, 0, W, D);
    addSegment(v, W, D, 0, D);
    addSegment(v, 0, D, 0, 0);
    // Grid lines step outwards from the middle and stop short of the margin frame; the middle
    // lines belong to the thick section. With W = 200, mx = 10 and I = 20 this loop gives 120,
    // 140, 160 and 180, the next one 80, 60, 40 and 20.
    for (float x = W / 2 + I; x < W - mx; x += I)
        addSegment(v, x, my, x, D - my);
    for (float x = W / 2 - I; x > mx; x -= I)
        addSegment(v, x, my, x, D - my);
    for (float y = D / 2 + I; y < D - my; y += I)
        addSegment(v, mx, y, W - mx, y);
    for (float y = D / 2 - I; y > my; y -= I)
        addSegment(v, mx, y, W - mx, y);

    m_sections[ThickLines] = int(v.size());
    addSegment(v, mx, my, W - mx, my);
    addSegment(v, W - mx, my, W - mx, D - my);
    addSegment(v, W - mx, D - my, mx, D - my);
    addSegment(v, mx, D - my, mx, my);
    addSegment(v, W / 2, my, W / 2, D - my);
    addSegment(v, mx, D / 2, W - mx, D / 2);

    m_sections[LittleTrayLines] = int(v.size());
    // The small outline is 70 by 60 whatever the build size: with W = D = 200 it spans 65 to 135
    // in X and 70 to 130 in Y.
    const float lx0 = W / 2 - 35, lx1 = W / 2 + 35, ly0 = D / 2 - 30, ly1 = D / 2 + 30;
    addSegment(v, lx0, ly0, lx1, ly0);
    addSegment(v, lx1, ly0, lx1, ly1);
    addSegment(v, lx1, ly1, lx0, ly1);
    addSegment(v, lx0, ly1, lx0, ly0);

    m_sections[BottomPlane] = int(v.size());
    v << QVector3D(0, 0, 0) << QVector3D(W, 0, 0) << QVector3D(W, D, 0) << QVector3D(0, D, 0);

    m_sections[PlusXWall] = int(v.size());
    v << QVector3D(W, 0, 0) << QVector3D(W, D, 0) << QVector3D(W, D, H) << QVector3D(W, 0, H);
    m_sections[MinusXWall] = int(v.size());
    v << QVector3D(0, 0, 0) << QVector3D(0, D, 0) << QVector3D(0, D, H) << QVector3D(0, 0, H);
    m_sections[PlusYWall] = int(v.size());
    v << QVector3D(0, D, 0) << QVector3D(W, D, 0) << QVector3D(W, D, H) << QVector3D(0, D, H);
    m_sections[MinusYWall] = int(v.size());
    v << QVector3D(0, 0, 0) << QVector3D(W, 0, 0) << QVector3D(W, 0, H) << QVector3D(0, 0, H);
    m_sections[TopWall] = int(v.size());
    v << QVector3D(0, 0, H) << QVector3D(W, 0, H) << QVector3D(W, D, H) << QVector3D(0, D, H);
    // The extra entry closes the last range, so that sectionCount() also works for TopWall.
    m_sections[SectionEnd] = int(v.size());

    // Coordinates so far start at a corner; the shift puts the origin in the middle of the plate
    // and leaves Z from 0 to H. computeCrossedSides() relies on this when it tests against half
    // the width and depth.
    const QVector3D centre(-W / 2, -D / 2, 0);
    for (QVector3D &p : v)
        p += centre;
    m_rebuilt = true;
    computeCrossedSides();
}

void TrelWorldViewTray::checkCollisionWithModels(const TrelBoundingBoxf &box)
{
    m_modelsBounds = box;
    computeCrossedSides();
}

void TrelWorldViewTray::computeCrossedSides()
{
    resetFenceCollision();
    if (!m_modelsBounds.valid() || m_buildArea.x() <= 0)
        return;
    const float hw = m_buildArea.x() / 2, hd = m_buildArea.y() / 2;
    m_crossed[MinusX] = m_modelsBounds.xMin() < -hw;
    m_crossed[PlusX] = m_modelsBounds.xMax() > hw;
    m_crossed[MinusY] = m_modelsBounds.yMin() < -hd;
    m_crossed[PlusY] = m_modelsBounds.yMax() > hd;
    m_crossed[Top] = m_modelsBounds.zMax() > m_buildArea.z();
}

void TrelWorldViewTray::resetFenceCollision()
{
    for (bool &side : m_crossed)
        side = false;
}

// Back to the unset state: canBuild() fails until the setters run again, and equal starts make
// each section empty. The bounds of the models are kept, so the next build() tests them again.
void TrelWorldViewTray::reset()
{
    m_interval = -1.0f;
    m_marginX = -1.0f;
    m_marginY = -1.0f;
    m_buildArea = QVector3D(-1, -1, -1);
    m_vertices.clear();
    for (int &start : m_sections)
        start = 0;
    m_rebuilt = true;
}

void TrelWorldViewTray::drawSection(TrelRenderInfo &info, int stateSet, Section section,
                                    unsigned primitive)
{
    const int count = sectionCount(section);
    if (count <= 0)
        return;
    TrelRenderSceneVistor *pass = info.getRenderVistor();
    // The push is matched by the pop below, so that one section's state does not leak into the
    // next. Without a render visitor the section is drawn with whatever state is current.
    if (pass) {
        pass->pushStateSet(m_stateSets[stateSet]);
        pass->applyState();
    }
    glDrawArrays(GLenum(primitive), sectionStart(section), count);
    if (pass)
        pass->popStateSet();
}

void TrelWorldViewTray::draw(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    if (!program || !QOpenGLContext::currentContext())
        return;
    if (!m_glReady) {
        initializeOpenGLFunctions();
        m_glReady = true;
    }
    if (m_rebuilt) {
        // The mark is cleared only after a successful upload, so a failed one is tried again on
        // the next draw.
        if (!TrelDrawableBuffers::upload(m_vertexBuffer, m_vertices.constData(),
                                         int(m_vertices.size() * sizeof(QVector3D))))
            return;
        m_rebuilt = false;
    }
    if (m_vertices.isEmpty())
        return;
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", m_vertexBuffer, 3, enabled);
    drawSection(renderInfo, CubeLineSet, CubeLines, GL_LINES);
    drawSection(renderInfo, LineSet, GridLines, GL_LINES);
    drawSection(renderInfo, ThickLineSet, ThickLines, GL_LINES);
    if (m_showLittleTray)
        drawSection(renderInfo, LittleTraySet, LittleTrayLines, GL_LINES);
    drawSection(renderInfo, BottomPlaneSet, BottomPlane, GL_QUADS);
    // Parallel arrays: walls[k] is the quad for the flag sides[k]. The walls come last because
    // blending mixes them with what is already in the frame.
    const Section walls[] = {PlusXWall, MinusXWall, PlusYWall, MinusYWall, TopWall};
    const Side sides[] = {PlusX, MinusX, PlusY, MinusY, Top};
    bool anyWall = false;
    for (bool side : m_crossed)
        anyWall = anyWall || side;
    if (anyWall) {
        TrelRenderSceneVistor *pass = renderInfo.getRenderVistor();
        if (pass) {
            pass->pushStateSet(m_stateSets[NormalPlaneSet]);
            pass->applyState();
        }
        for (int k = 0; k < 5; ++k) {
            if (m_crossed[sides[k]])
                glDrawArrays(GL_QUADS, sectionStart(walls[k]), sectionCount(walls[k]));
        }
        if (pass)
            pass->popStateSet();
    }
    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}
