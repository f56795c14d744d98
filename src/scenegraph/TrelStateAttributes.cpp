/*
 * Sends each attribute's stored values to OpenGL's current context, ignoring the traversal passed
 * in. Nothing here enables a capability such as blending or culling, so the values take effect
 * only where that is switched on elsewhere.
 */
#include "scenegraph/TrelStateAttributes.h"

void PolygonMode::setMode(Face face, Mode mode)
{
    switch (face) {
    case FRONT:
        m_modeFront = mode;
        break;
    case BACK:
        m_modeBack = mode;
        break;
    default:
        m_modeFront = mode;
        m_modeBack = mode;
        break;
    }
}

void PolygonMode::apply(TrelState &) const
{
    // Front and back go separately because their modes may differ.
    glPolygonMode(GL_FRONT, m_modeFront);
    glPolygonMode(GL_BACK, m_modeBack);
}

void PolygonOffset::apply(TrelState &) const
{
    glPolygonOffset(m_factor, m_units);
}

void CullFace::apply(TrelState &) const
{
    glCullFace(m_mode);
}

void PointSize::apply(TrelState &) const
{
    glPointSize(m_size);
}

void LineWidth::apply(TrelState &) const
{
    glLineWidth(m_width);
}

void LineStipple::apply(TrelState &) const
{
    glLineStipple(m_factor, m_pattern);
}

void BlendFunc::apply(TrelState &) const
{
    glBlendFunc(m_sourceRGB, m_destinationRGB);
}

void TrelStencil::apply(TrelState &) const
{
    glStencilFunc(m_function, m_reference, m_functionMask);
    glStencilOp(m_stencilFail, m_depthFail, m_pass);
    glStencilMask(m_writeMask);
}

void Depth::apply(TrelState &) const
{
    glDepthFunc(m_function);
    // A false mask also stops glClear from clearing the depth buffer.
    glDepthMask(m_writeMask ? GL_TRUE : GL_FALSE);
    glDepthRange(m_zNear, m_zFar);
}

void ClipPlane::apply(TrelState &) const
{
    const GLdouble plane[4] = {m_plane.x(), m_plane.y(), m_plane.z(), m_plane.w()};
    // OpenGL transforms the plane by the modelview matrix current at this call, so that matrix
    // must be loaded first.
    glClipPlane(GL_CLIP_PLANE0 + m_number, plane);
}

void Hint::apply(TrelState &) const
{
    if (m_target != 0 && m_mode != 0)
        glHint(m_target, m_mode);
}
