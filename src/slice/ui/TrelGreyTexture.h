#pragma once

#include "scenegraph/Texture2D.h"

#include <QImage>

#include <memory>

class QOpenGLTexture;

// A layer picture as a one-channel texture: a quarter of what an RGBA upload takes, which
// matters for the thousands of pictures of a stacked package. Sampled nearest and clamped;
// the red channel reads the grey value, as the slice-layer program expects.
class TrelGreyTexture : public Texture2D
{
public:
    explicit TrelGreyTexture(const QImage &image);
    ~TrelGreyTexture() override;

    TrelStateAttribute *cloneType() const override { return new TrelGreyTexture(QImage()); }
    void apply(TrelState &state) const override;

    // Valid once the texture has been drawn in a context.
    bool isUploaded() const { return m_texture != nullptr; }
    int uploadedFormat() const;

private:
    mutable std::unique_ptr<QOpenGLTexture> m_texture;
};
