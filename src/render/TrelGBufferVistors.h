#pragma once

#include "render/TrelRenderSceneVistor.h"

#include <QList>
#include <QMatrix4x4>
#include <QVector2D>

// The deferred-shading variants of the render pass, for the G-buffer fill, decal and
// G-buffer display shader pairs. They are used like the render pass (matrices, program and
// state pushed by the owner, then the tree accepts them).

// The G-buffer fill: a frame's reset keeps the model matrices the owner pushed.
class TrelRenderInstsGBuffVistor : public TrelRenderSceneVistor
{
public:
    TrelRenderInstsGBuffVistor();
    ~TrelRenderInstsGBuffVistor() override;

    void reset() override;
    // Recorded so that reset can keep them; call these through this class.
    void pushModelMatrix(const QMatrix4x4 &matrix);
    void popModelMatrix();

private:
    QList<QMatrix4x4> m_keptModelMatrices;
};

// Projects a decal onto the scene under it. For every drawable it takes four matrices off
// the model-view stack, top first: "invDecalVP", "projView", "decalVP", "invProjView"; so
// the owner pushes "invProjView" first and "invDecalVP" last for each drawable.
class TrelRenderDecalVistor : public TrelRenderSceneVistor
{
public:
    TrelRenderDecalVistor();
    ~TrelRenderDecalVistor() override;

    using TrelRenderSceneVistor::apply;
    void apply(TrelDrawable &node) override;

    void setAspectRatio(const QVector2D &ratio) { m_aspectRatio = ratio; }
    QVector2D getAspectRatio() const { return m_aspectRatio; }
    void setDecalSize(float size) { m_decalSize = size; }
    float getDecalSize() const { return m_decalSize; }

private:
    QMatrix4x4 takeModelView();

    QVector2D m_aspectRatio{1.0f, 1.0f};
    float m_decalSize = 0.0f;
    TrelRenderInfo m_info;
};

// Shows a G-buffer texture on the screen quad: the drawable's own state and program only.
class TrelRenderInstsUseGBuffVistor : public TrelRenderSceneVistor
{
public:
    TrelRenderInstsUseGBuffVistor();
    ~TrelRenderInstsUseGBuffVistor() override;

    using TrelRenderSceneVistor::apply;
    void apply(TrelDrawable &node) override;

private:
    TrelRenderInfo m_info;
};
