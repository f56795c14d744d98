#pragma once

#include "scenegraph/TrelStateAttribute.h"

#include <QImage>
#include <QOpenGLTexture>
#include <QSharedPointer>

// A 2D texture uploaded on its first apply (flipped vertically, with mipmaps). To show a
// new image, set a new Texture2D in place of the old one; later filter or wrap changes
// reach the texture object at the next apply.
class Texture2D : public TrelStateAttribute
{
public:
    Texture2D();
    explicit Texture2D(const QImage &image);
    ~Texture2D() override;

    void setImage(const QImage &image);
    QImage getImage() const { return m_image; }

    void setMinificationFilter(QOpenGLTexture::Filter filter);
    QOpenGLTexture::Filter getMinificationFilter() const { return m_minificationFilter; }
    void setMagnificationFilter(QOpenGLTexture::Filter filter);
    QOpenGLTexture::Filter getMagnificationFilter() const { return m_magnificationFilter; }
    // Only directions S and T are kept; another direction changes nothing.
    void setWrapMode(QOpenGLTexture::CoordinateDirection direction, QOpenGLTexture::WrapMode mode);
    QOpenGLTexture::WrapMode getWrapMode(QOpenGLTexture::CoordinateDirection direction) const;
    void setMaximumAnisotropy(float anisotropy);
    float getMaximumAnisotropy() const { return m_maximumAnisotropy; }

    bool isParametersDirty() const { return m_parametersDirty; }
    QSharedPointer<QOpenGLTexture> getTexture() const { return m_texture; }

    TrelStateAttribute *cloneType() const override { return new Texture2D; }
    Type getType() const override { return TEXTURE; }
    void apply(TrelState &state) const override;
    void applyTexParameters() const;

private:
    QOpenGLTexture::Filter m_minificationFilter = QOpenGLTexture::Linear;
    QOpenGLTexture::Filter m_magnificationFilter = QOpenGLTexture::Linear;
    QOpenGLTexture::WrapMode m_wrapS = QOpenGLTexture::Repeat;
    QOpenGLTexture::WrapMode m_wrapT = QOpenGLTexture::Repeat;
    float m_maximumAnisotropy = 1.0f;
    QImage m_image;
    // Upload bookkeeping, the only state an apply changes.
    mutable QSharedPointer<QOpenGLTexture> m_texture;
    mutable bool m_parametersDirty = true;
};
