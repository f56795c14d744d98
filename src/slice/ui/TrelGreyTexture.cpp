/*
 * Keeps a picture as 8-bit grey and uploads it on the first apply that finds a current context.
 * Later applies only bind the stored texture, so construction needs no context.
 */
#include "slice/ui/TrelGreyTexture.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPixelTransferOptions>
#include <QOpenGLTexture>

namespace {

// A null or already grey image is passed on without a conversion.
QImage greyOf(const QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_Grayscale8)
        return image;
    return image.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

TrelGreyTexture::TrelGreyTexture(const QImage &image)
    : Texture2D(greyOf(image))
{
    setMinificationFilter(QOpenGLTexture::Nearest);
    setMagnificationFilter(QOpenGLTexture::Nearest);
    setWrapMode(QOpenGLTexture::DirectionS, QOpenGLTexture::ClampToEdge);
    setWrapMode(QOpenGLTexture::DirectionT, QOpenGLTexture::ClampToEdge);
}

// Defined here because the unique_ptr needs the complete QOpenGLTexture, which the header only
// declares.
TrelGreyTexture::~TrelGreyTexture() = default;

int TrelGreyTexture::uploadedFormat() const
{
    return m_texture ? int(m_texture->format()) : 0;
}

void TrelGreyTexture::apply(TrelState &) const
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return;
    if (m_texture) {
        m_texture->bind();
        return;
    }
    const QImage image = getImage();
    // Unbinding keeps the previously bound texture from showing in place of a missing picture.
    // Nothing is stored, so the next apply looks at the image again.
    if (image.isNull()) {
        context->functions()->glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    // Rows bottom up, as OpenGL counts them.
    const QImage rows = image.mirrored();
    auto texture = std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D);
    texture->setFormat(QOpenGLTexture::LuminanceFormat);
    texture->setSize(rows.width(), rows.height());
    texture->setMipLevels(1);
    texture->allocateStorage(QOpenGLTexture::Luminance, QOpenGLTexture::UInt8);
    QOpenGLPixelTransferOptions options;
    options.setAlignment(1);
    // QImage pads its lines to 4 bytes. At one byte per pixel the line size is also the row length
    // in pixels: a width of 5 has lines of 8, and the 3 padding bytes are skipped.
    options.setRowLength(int(rows.bytesPerLine()));
    texture->setData(QOpenGLTexture::Luminance, QOpenGLTexture::UInt8, rows.constBits(), &options);
    texture->setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);
    texture->setWrapMode(QOpenGLTexture::ClampToEdge);
    texture->bind();
    m_texture = std::move(texture);
}
