/*
 * Declares small value holders, one for each kind of OpenGL state, which share one interface for
 * identifying, applying and default-cloning themselves. Setters only store values; OpenGL sees
 * them when apply() runs, so a change made after that waits for the next apply(). Kind and member
 * together form the key: most kinds use member 0 and so have a single key, while clip planes and
 * hints derive the member from their own data. Values are stored as given, without range checks.
 */
#pragma once

// The fixed-function attribute kinds of a state set. Each kind's cloneType() gives the
// default that the render traversal applies where no entry of its key is in force.

#include "scenegraph/TrelStateAttribute.h"

#include <QVector4D>
#include <qopengl.h>

// Keeps one rasterisation mode for each side of a polygon, both filled by default.
class PolygonMode : public TrelStateAttribute
{
public:
    enum Face { FRONT_AND_BACK = 0, FRONT = 1, BACK = 2 };
    enum Mode : GLenum { POINT = GL_POINT, LINE = GL_LINE, FILL = GL_FILL };

    PolygonMode() = default;
    PolygonMode(Face face, Mode mode) { setMode(face, mode); }

    // FRONT_AND_BACK writes both modes; the other two leave the opposite side alone.
    void setMode(Face face, Mode mode);
    // FRONT_AND_BACK reports the front mode only. After setMode(BACK, LINE) on a default object it
    // still gives FILL, so ask for each side when they may differ.
    Mode getMode(Face face) const { return face == BACK ? m_modeBack : m_modeFront; }

    TrelStateAttribute *cloneType() const override { return new PolygonMode; }
    Type getType() const override { return POLYGONMODE; }
    void apply(TrelState &state) const override;

private:
    Mode m_modeFront = FILL;
    Mode m_modeBack = FILL;
};

// Shifts the depth of polygon fragments, typically to keep coplanar surfaces from flickering. The
// factor scales with the polygon's depth slope and the units add a constant step; the default 0
// and 0 shifts nothing.
class PolygonOffset : public TrelStateAttribute
{
public:
    PolygonOffset() = default;
    PolygonOffset(float factor, float units)
        : m_factor(factor)
        , m_units(units)
    {}

    void setFactor(float factor) { m_factor = factor; }
    float getFactor() const { return m_factor; }
    void setUnits(float units) { m_units = units; }
    float getUnits() const { return m_units; }

    TrelStateAttribute *cloneType() const override { return new PolygonOffset; }
    Type getType() const override { return POLYGONOFFSET; }
    void apply(TrelState &state) const override;

private:
    float m_factor = 0.0f;
    float m_units = 0.0f;
};

// Selects which side is discarded while face culling is enabled. FRONT_AND_BACK discards all
// polygons but still lets points and lines through.
class CullFace : public TrelStateAttribute
{
public:
    enum Mode : GLenum { FRONT = GL_FRONT, BACK = GL_BACK, FRONT_AND_BACK = GL_FRONT_AND_BACK };

    CullFace() = default;
    explicit CullFace(Mode mode)
        : m_mode(mode)
    {}

    void setMode(Mode mode) { m_mode = mode; }
    Mode getMode() const { return m_mode; }

    TrelStateAttribute *cloneType() const override { return new CullFace; }
    Type getType() const override { return CULLFACE; }
    void apply(TrelState &state) const override;

private:
    Mode m_mode = BACK;
};

// The size is in pixels and must be above zero, or OpenGL rejects the call and keeps the previous
// size.
class PointSize : public TrelStateAttribute
{
public:
    // The default argument also makes this the default constructor, which cloneType() relies on;
    // explicit keeps a bare float from turning into an attribute.
    explicit PointSize(float size = 1.0f)
        : m_size(size)
    {}

    void setSize(float size) { m_size = size; }
    float getSize() const { return m_size; }

    TrelStateAttribute *cloneType() const override { return new PointSize; }
    Type getType() const override { return POINTSIZE; }
    void apply(TrelState &state) const override;

private:
    float m_size;
};

// As with the point size, OpenGL rejects a width of zero or less and keeps the previous one.
class LineWidth : public TrelStateAttribute
{
public:
    explicit LineWidth(float width = 1.0f)
        : m_width(width)
    {}

    void setWidth(float width) { m_width = width; }
    float getWidth() const { return m_width; }

    TrelStateAttribute *cloneType() const override { return new LineWidth; }
    Type getType() const override { return LINEWIDTH; }
    void apply(TrelState &state) const override;

private:
    float m_width;
};

// Dash pattern for lines: 16 bits read from the lowest up, each repeated factor times. Pattern
// 0x00FF with factor 2 draws 16 pixels and then skips 16.
class LineStipple : public TrelStateAttribute
{
public:
    LineStipple() = default;
    LineStipple(int factor, unsigned short pattern)
        : m_factor(factor)
        , m_pattern(pattern)
    {}

    void setFactor(int factor) { m_factor = factor; }
    int getFactor() const { return m_factor; }
    void setPattern(unsigned short pattern) { m_pattern = pattern; }
    unsigned short getPattern() const { return m_pattern; }

    TrelStateAttribute *cloneType() const override { return new LineStipple; }
    Type getType() const override { return LINESTIPPLE; }
    void apply(TrelState &state) const override;

private:
    int m_factor = 1;
    // All bits set gives an unbroken line.
    unsigned short m_pattern = 0xFFFF;
};

// Holds the blend factors for colour and alpha separately, though the short setters and getters
// treat them as one pair.
class BlendFunc : public TrelStateAttribute
{
public:
    BlendFunc() = default;
    BlendFunc(GLenum source, GLenum destination) { setFunction(source, destination); }
    BlendFunc(GLenum sourceRGB, GLenum destinationRGB, GLenum sourceAlpha, GLenum destinationAlpha)
    {
        setFunction(sourceRGB, destinationRGB, sourceAlpha, destinationAlpha);
    }

    // Copies the colour factors to alpha too, so separate alpha factors set earlier are lost.
    void setFunction(GLenum source, GLenum destination)
    {
        setFunction(source, destination, source, destination);
    }
    void setFunction(GLenum sourceRGB, GLenum destinationRGB, GLenum sourceAlpha,
                     GLenum destinationAlpha)
    {
        m_sourceRGB = sourceRGB;
        m_destinationRGB = destinationRGB;
        m_sourceAlpha = sourceAlpha;
        m_destinationAlpha = destinationAlpha;
    }
    // Overwrites both source factors; call setSourceAlpha() afterwards, not before, to keep a
    // different alpha factor.
    void setSource(GLenum source) { m_sourceRGB = m_sourceAlpha = source; }
    void setDestination(GLenum destination) { m_destinationRGB = m_destinationAlpha = destination; }
    void setSourceRGB(GLenum source) { m_sourceRGB = source; }
    void setSourceAlpha(GLenum source) { m_sourceAlpha = source; }
    void setDestinationRGB(GLenum destination) { m_destinationRGB = destination; }
    void setDestinationAlpha(GLenum destination) { m_destinationAlpha = destination; }
    // Reads the RGB factor only. After setSourceAlpha(GL_ONE) on a default object this still
    // returns GL_SRC_ALPHA.
    GLenum getSource() const { return m_sourceRGB; }
    GLenum getDestination() const { return m_destinationRGB; }
    GLenum getSourceRGB() const { return m_sourceRGB; }
    GLenum getSourceAlpha() const { return m_sourceAlpha; }
    GLenum getDestinationRGB() const { return m_destinationRGB; }
    GLenum getDestinationAlpha() const { return m_destinationAlpha; }

    TrelStateAttribute *cloneType() const override { return new BlendFunc; }
    Type getType() const override { return BLENDFUNC; }
    // Sends the RGB pair only; the alpha pair is stored for callers that read it.
    void apply(TrelState &state) const override;

private:
    // Ordinary transparency: a source alpha of 0.25 gives 0.25 of the new colour plus 0.75 of the
    // old. OpenGL's own initial factors are GL_ONE and GL_ZERO, so applying a default object does
    // change the state.
    GLenum m_sourceRGB = GL_SRC_ALPHA;
    GLenum m_destinationRGB = GL_ONE_MINUS_SRC_ALPHA;
    GLenum m_sourceAlpha = GL_SRC_ALPHA;
    GLenum m_destinationAlpha = GL_ONE_MINUS_SRC_ALPHA;
};

// Stencil test, stencil updates and write mask in one attribute, applied together and to front and
// back faces alike.
class TrelStencil : public TrelStateAttribute
{
public:
    TrelStencil() = default;

    // The mask is applied to both reference and stored value before they are compared. With
    // GL_EQUAL, reference 3 and mask 0x0F, a stored 0x13 passes, as 0x13 & 0x0F is 3.
    void setFunction(GLenum function, int reference, unsigned mask)
    {
        m_function = function;
        m_reference = reference;
        m_functionMask = mask;
    }
    // Changes the comparison alone; reference and mask keep their values.
    void setFunction(GLenum function) { m_function = function; }
    GLenum getFunction() const { return m_function; }
    void setFunctionRef(int reference) { m_reference = reference; }
    int getFunctionRef() const { return m_reference; }
    void setFunctionMask(unsigned mask) { m_functionMask = mask; }
    unsigned getFunctionMask() const { return m_functionMask; }

    // The three cases are: stencil test fails, stencil passes but depth fails, and both pass. A
    // disabled depth test counts as passing.
    void setOperation(GLenum stencilFail, GLenum depthFail, GLenum pass)
    {
        m_stencilFail = stencilFail;
        m_depthFail = depthFail;
        m_pass = pass;
    }
    void setStencilFailOperation(GLenum operation) { m_stencilFail = operation; }
    GLenum getStencilFailOperation() const { return m_stencilFail; }
    void setDepthFailOperation(GLenum operation) { m_depthFail = operation; }
    GLenum getDepthFailOperation() const { return m_depthFail; }
    void setPassOperation(GLenum operation) { m_pass = operation; }
    GLenum getPassOperation() const { return m_pass; }

    // Limits which bits can be written, by glClear as well; it is separate from the mask used in
    // the comparison.
    void setWriteMask(unsigned mask) { m_writeMask = mask; }
    unsigned getWriteMask() const { return m_writeMask; }

    TrelStateAttribute *cloneType() const override { return new TrelStencil; }
    Type getType() const override { return STENCIL; }
    void apply(TrelState &state) const override;

private:
    // The defaults let every fragment pass and keep the stored values, matching OpenGL's initial
    // state.
    GLenum m_function = GL_ALWAYS;
    int m_reference = 0;
    unsigned m_functionMask = 0xFFFFFFFFu;
    GLenum m_stencilFail = GL_KEEP;
    GLenum m_depthFail = GL_KEEP;
    GLenum m_pass = GL_KEEP;
    unsigned m_writeMask = 0xFFFFFFFFu;
};

// Depth comparison, depth range and write switch together, so applying one object replaces all
// three.
class Depth : public TrelStateAttribute
{
public:
    enum Function : GLenum {
        NEVER = GL_NEVER,
        LESS = GL_LESS,
        EQUAL = GL_EQUAL,
        LEQUAL = GL_LEQUAL,
        GREATER = GL_GREATER,
        NOTEQUAL = GL_NOTEQUAL,
        GEQUAL = GL_GEQUAL,
        ALWAYS = GL_ALWAYS,
    };

    // The default arguments equal OpenGL's initial depth state, and cloneType() uses them to
    // produce the default.
    explicit Depth(Function function = LESS, double zNear = 0.0, double zFar = 1.0,
                   bool writeMask = true)
        : m_function(function)
        , m_zNear(zNear)
        , m_zFar(zFar)
        , m_writeMask(writeMask)
    {}

    void setFunction(Function function) { m_function = function; }
    Function getFunction() const { return m_function; }
    // OpenGL clamps both to 0 to 1. The near value may exceed the far one, which reverses the
    // depth direction.
    void setRange(double zNear, double zFar)
    {
        m_zNear = zNear;
        m_zFar = zFar;
    }
    double getZNear() const { return m_zNear; }
    double getZFar() const { return m_zFar; }
    // Depth writes also need the depth test enabled; with the test off nothing is written, even
    // when this is true.
    void setWriteMask(bool mask) { m_writeMask = mask; }
    bool getWriteMask() const { return m_writeMask; }

    TrelStateAttribute *cloneType() const override { return new Depth; }
    Type getType() const override { return DEPTH; }
    void apply(TrelState &state) const override;

private:
    Function m_function;
    double m_zNear;
    double m_zFar;
    bool m_writeMask;
};

// Member is the plane number, so several planes live side by side in one set. Enabling a
// plane is a mode.
class ClipPlane : public TrelStateAttribute
{
public:
    ClipPlane() = default;
    ClipPlane(unsigned number, const QVector4D &plane)
        : m_plane(plane)
        , m_number(number)
    {}

    void setClipPlane(const QVector4D &plane) { m_plane = plane; }
    QVector4D getClipPlane() const { return m_plane; }
    // The number is part of the key, so changing it also changes what getTypeMemberPair() returns.
    void setClipPlaneNum(unsigned number) { m_number = number; }
    unsigned getClipPlaneNum() const { return m_number; }

    // Keeps the number so that the default has the same key as this plane. The all-zero plane
    // gives every point the distance 0, which counts as inside, so it clips nothing.
    TrelStateAttribute *cloneType() const override { return new ClipPlane(m_number, QVector4D()); }
    Type getType() const override { return CLIPPLANE; }
    unsigned getMember() const override { return m_number; }
    void apply(TrelState &state) const override;

private:
    QVector4D m_plane;
    unsigned m_number = 0;
};

// Member is the target; nothing is sent while target or mode is zero.
class Hint : public TrelStateAttribute
{
public:
    Hint() = default;
    Hint(GLenum target, GLenum mode)
        : m_target(target)
        , m_mode(mode)
    {}

    // Changes the key as well, since the target is the member.
    void setTarget(GLenum target) { m_target = target; }
    GLenum getTarget() const { return m_target; }
    void setMode(GLenum mode) { m_mode = mode; }
    GLenum getMode() const { return m_mode; }

    // Keeps the target, without which the default would have another key and apply() would send
    // nothing.
    TrelStateAttribute *cloneType() const override { return new Hint(m_target, GL_DONT_CARE); }
    Type getType() const override { return HINT; }
    unsigned getMember() const override { return m_target; }
    void apply(TrelState &state) const override;

private:
    // A default-constructed hint stays silent until a target is set, as its mode is already
    // non-zero.
    GLenum m_target = 0;
    GLenum m_mode = GL_DONT_CARE;
};
