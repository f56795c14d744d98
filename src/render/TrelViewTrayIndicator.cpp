/*
 * Draws two painted text labels flat in the z = 0 plane, scaled by the camera distance. The label
 * textures are made once in the constructor, while build() recomputes the corners from the stored
 * build area and distance and marks them as changed. The next draw() that gets past its checks
 * uploads them and draws both labels with one program, switching only the texture state set
 * between them. New values given to the setters therefore show only after another build().
 */
#include "render/TrelViewTrayIndicator.h"

#include "render/TrelRenderSceneVistor.h"
#include "scenegraph/Texture2D.h"
#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelStateSet.h"

#include <QFont>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QPainter>

TrelViewTrayIndicator::TrelViewTrayIndicator()
    : m_xIndicatorStateSet(labelStateSet(QStringLiteral("X")))
    , m_columnIndicatorStateSet(labelStateSet(QStringLiteral("FRONT")))
{}

TrelViewTrayIndicator::~TrelViewTrayIndicator() = default;

QImage TrelViewTrayIndicator::labelImage(const QString &text)
{
    QImage image(400, 100, QImage::Format_RGBA8888);
    image.fill(QColor(39, 41, 49));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Calibri"), 55));
    painter.drawText(image.rect(), Qt::AlignTop | Qt::AlignHCenter, text);
    // Painting ends here so that no painter is still active on the image when it is handed out.
    painter.end();
    return image;
}

QSharedPointer<TrelStateSet> TrelViewTrayIndicator::labelStateSet(const QString &text)
{
    auto texture = QSharedPointer<Texture2D>::create(labelImage(text));
    texture->setMagnificationFilter(QOpenGLTexture::Linear);
    // Mip levels and anisotropic filtering keep the text legible when the label is small on screen
    // or seen at a slant.
    texture->setMinificationFilter(QOpenGLTexture::LinearMipMapLinear);
    texture->setWrapMode(QOpenGLTexture::DirectionS, QOpenGLTexture::Repeat);
    texture->setWrapMode(QOpenGLTexture::DirectionT, QOpenGLTexture::Repeat);
    texture->setMaximumAnisotropy(16.0f);
    auto stateSet = QSharedPointer<TrelStateSet>::create();
    stateSet->setTextureAttribute(0, texture);
    return stateSet;
}

// For a 200 x 100 build area and camdist 500, "FRONT" spans x -30 to 30 at the edge y = 50 and -24
// to 24 at y = 70; the "X" triangle has its base at x = 100, y -30 to 30, and its tip at (115, 0).
// A camdist of 0 gives triangles without area.
void TrelViewTrayIndicator::labelGeometry(const QVector3D &buildArea, float camdist,
                                          QList<QVector3D> &vertices, QList<QVector2D> &texCoords)
{
    const double c = camdist;
    const auto f = [c](double k) { return float(k * c); };
    const float halfW = buildArea.x() / 2.0f;
    const float halfD = buildArea.y() / 2.0f;
    // The outer edge of the trapezoid is 0.048 / 0.06 = 0.8 times as wide as the inner one, so u
    // runs only from 0.1 to 0.9 there; this keeps the letters from being squeezed. Entries here
    // pair by index with texCoords, so both lists must change together.
    vertices = {
        {-f(0.048), halfD + f(0.04), 0},
        {f(0.06), halfD, 0},
        {f(0.048), halfD + f(0.04), 0},
        {-f(0.048), halfD + f(0.04), 0},
        {-f(0.06), halfD, 0},
        {f(0.06), halfD, 0},
        {halfW, f(0.06), 0},
        {halfW + f(0.03), 0, 0},
        {halfW, -f(0.06), 0},
    };
    // Each label is read by someone looking at the tray from beyond its edge: +x lies to the
    // left of a reader at the front (+y), and textures are uploaded bottom row first, so v runs
    // up the text. Laid the other way, "FRONT" reads upside down from the front.
    texCoords = {
        {0.9f, 0}, {0, 1}, {0.1f, 0}, {0.9f, 0}, {1, 1}, {0, 1}, {1, 1}, {0.5f, 0}, {0, 1},
    };
}

void TrelViewTrayIndicator::build()
{
    labelGeometry(m_buildArea, m_camdist, m_vertices, m_texCoordArray);
    // The upload waits for draw(), so building needs no current OpenGL context.
    m_verticesChanged = true;
}

void TrelViewTrayIndicator::draw(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!m_visible || !program || !context || m_vertices.size() < 9)
        return;
    if (m_verticesChanged) {
        if (!TrelDrawableBuffers::upload(m_vertexBuffer, m_vertices.constData(),
                                         int(m_vertices.size() * sizeof(QVector3D)))
            || !TrelDrawableBuffers::upload(m_texCoordBuffer, m_texCoordArray.constData(),
                                            int(m_texCoordArray.size() * sizeof(QVector2D))))
            return;
        // Cleared only once both uploads have succeeded; after a failure the next draw() tries
        // both again.
        m_verticesChanged = false;
    }
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", m_vertexBuffer, 3, enabled);
    TrelDrawableBuffers::bindAttribute(*program, "a_texcoord", m_texCoordBuffer, 2, enabled);

    TrelRenderSceneVistor *pass = renderInfo.getRenderVistor();
    // The state set must be applied before the draw call for its texture to take effect, and
    // popped afterwards so that the second label does not stack on the first. Without a pass the
    // triangles are drawn with whatever texture is already bound.
    const auto drawLabel = [&](const QSharedPointer<TrelStateSet> &stateSet, int first, int count) {
        if (pass) {
            pass->pushStateSet(stateSet);
            pass->applyState();
        }
        context->functions()->glDrawArrays(GL_TRIANGLES, first, count);
        if (pass)
            pass->popStateSet();
    };
    drawLabel(m_columnIndicatorStateSet, 0, 6);
    drawLabel(m_xIndicatorStateSet, 6, 3);
    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}
