#pragma once

#include "scenegraph/PrimitiveFunctor.h"
#include "scenegraph/TrelProgressHandler.h"
#include "scenegraph/TrelResult.h"

#include <atomic>
#include <type_traits>

// Walkers that cut a primitive set into triangles and call their functor base T
// once per triangle, directly (no virtual call per triangle).
//
// A functor may offer prefetchTriangle() taking what its call operator takes:
// on GL_TRIANGLES walks it is called for the triangle `lookahead` steps ahead,
// so that hashed look-ups can start their memory loads early. It is a hint
// only and must not change the functor's results.
//
// All fields are public: the owner points the functor's outputs, the progress
// handler, the stages and the cancel flag, and may reuse a walker after resetting
// its functor. Where T has a member of the same name as a walker field (say
// `vertices`), reach T's as walker.T::vertices.

namespace TrelTriangleWalk {

inline bool isTriangleMode(unsigned mode)
{
    return mode >= 4 && mode <= 9;
}

constexpr int lookahead = 8;

template<typename T, typename = void>
struct HasPrefetch : std::false_type
{
};
template<typename T>
struct HasPrefetch<T, std::void_t<decltype(&T::prefetchTriangle)>> : std::true_type
{
};

struct NoAhead
{
};

// One walk: steps of one triangle (one quad for GL_QUADS and GL_QUAD_STRIP).
// Each step first reports progress every (count / 30 + 1)-th time, then tests
// the cancel flag, then hands on its triangles.
template<typename Status>
class Stepper
{
public:
    // A walk without stages (stageCount 0 or less) has no fraction to report.
    Stepper(TrelProgressHandler *handler, int stageCount, int stageIndex,
            const std::atomic<bool> &cancel, int count)
        : m_handler(stageCount > 0 ? handler : nullptr)
        , m_stageCount(float(stageCount))
        , m_stageBase(stageCount > 0 ? float(stageIndex - 1) / float(stageCount) : 0.0f)
        , m_count(count)
        , m_interval(count / 30)
        , m_cancel(cancel)
    {}

    void step(int position)
    {
        if (m_handler && ++m_steps > m_interval) {
            m_handler->updateProgress(m_stageBase
                                      + (float(position) / float(m_count)) / m_stageCount);
            m_steps = 0;
        }
        trelThrowIfCancelled(&m_cancel, Status::Canceled);
    }

private:
    TrelProgressHandler *m_handler;
    float m_stageCount;
    float m_stageBase;
    int m_count;
    int m_interval;
    int m_steps = 0;
    const std::atomic<bool> &m_cancel;
};

// Cuts elements element(0) ... element(count - 1) into triangles in the order of
// the OpenGL modes 4 to 9; other modes and short runs yield nothing.
template<typename Stepper, typename Element, typename HandOn, typename Ahead>
void cut(unsigned mode, int count, Stepper &stepper, Element element, HandOn handOn, Ahead ahead)
{
    switch (mode) {
    case 4: // GL_TRIANGLES; a trailing group of one or two is ignored
        for (int i = 2; i < count; i += 3) {
            if constexpr (!std::is_same_v<Ahead, NoAhead>) {
                if (i + 3 * lookahead < count)
                    ahead(element(i - 2 + 3 * lookahead), element(i - 1 + 3 * lookahead),
                          element(i + 3 * lookahead));
            }
            stepper.step(i - 2);
            handOn(element(i - 2), element(i - 1), element(i));
        }
        break;
    case 5: // GL_TRIANGLE_STRIP, every odd triangle turned to keep the winding
        for (int i = 2; i < count; ++i) {
            stepper.step(i);
            if (i % 2 == 0)
                handOn(element(i - 2), element(i - 1), element(i));
            else
                handOn(element(i - 2), element(i), element(i - 1));
        }
        break;
    case 6: // GL_TRIANGLE_FAN
    case 9: // GL_POLYGON
        for (int i = 2; i < count; ++i) {
            stepper.step(i);
            handOn(element(0), element(i - 1), element(i));
        }
        break;
    case 7: // GL_QUADS; a trailing incomplete group is ignored
        for (int i = 3; i < count; i += 4) {
            stepper.step(i);
            handOn(element(i - 3), element(i - 2), element(i - 1));
            handOn(element(i - 3), element(i - 1), element(i));
        }
        break;
    case 8: // GL_QUAD_STRIP
        for (int i = 3; i < count; i += 2) {
            stepper.step(i);
            handOn(element(i - 3), element(i - 2), element(i - 1));
            handOn(element(i - 2), element(i), element(i - 1));
        }
        break;
    default:
        break;
    }
}

} // namespace TrelTriangleWalk

// The vertex walker: hands T the three corner positions of every triangle.
template<class T>
class TriangleFunctor : public PrimitiveFunctor, public T
{
public:
    void setVertexArray(unsigned count, const QVector3D *vertexArray) override
    {
        vertexCount = count;
        vertices = vertexArray;
    }

    void drawArrays(unsigned mode, int first, int count) override
    {
        if (!vertices || vertexCount == 0 || !TrelTriangleWalk::isTriangleMode(mode) || count <= 0)
            return;
        walk(mode, count, [first](int k) { return unsigned(first) + unsigned(k); });
    }

    void drawElements(unsigned mode, int count, const unsigned *indices) override
    {
        if (count <= 0 || !indices || !vertices || vertexCount == 0
            || !TrelTriangleWalk::isTriangleMode(mode))
            return;
        walk(mode, count, [indices](int k) { return indices[k]; });
    }

    unsigned vertexCount = 0;
    const QVector3D *vertices = nullptr;
    TrelProgressHandler *progressHandler = nullptr;
    int stageCount = 1;
    int stageIndex = 1;
    std::atomic<bool> cancelRequested{false};

private:
    template<typename Element>
    void walk(unsigned mode, int count, Element element)
    {
        TrelTriangleWalk::Stepper<PrimitiveFunctor> stepper(progressHandler, stageCount, stageIndex,
                                                            cancelRequested, count);
        const auto inRange = [this](unsigned a, unsigned b, unsigned c) {
            return a < vertexCount && b < vertexCount && c < vertexCount;
        };
        const auto handOn = [this, inRange](unsigned a, unsigned b, unsigned c) {
            // An element out of range would read past the array; such a triangle is not handed on.
            if (inRange(a, b, c))
                T::operator()(vertices[a], vertices[b], vertices[c]);
        };
        if constexpr (TrelTriangleWalk::HasPrefetch<T>::value) {
            TrelTriangleWalk::cut(mode, count, stepper, element, handOn,
                                  [this, inRange](unsigned a, unsigned b, unsigned c) {
                                      if (inRange(a, b, c))
                                          T::prefetchTriangle(vertices[a], vertices[b],
                                                              vertices[c]);
                                  });
        } else {
            TrelTriangleWalk::cut(mode, count, stepper, element, handOn,
                                  TrelTriangleWalk::NoAhead());
        }
    }
};

// The index walker: hands T the three vertex indices of every triangle.
template<class T>
class TriangleIndexFunctor : public PrimitiveIndexFunctor, public T
{
public:
    void setVertexArray(unsigned, const QVector3D *) override {}

    void drawArrays(unsigned mode, int first, int count) override
    {
        if (!TrelTriangleWalk::isTriangleMode(mode) || count <= 0)
            return;
        walk(mode, count, [first](int k) { return unsigned(first) + unsigned(k); });
    }

    void drawElements(unsigned mode, int count, const unsigned *indices) override
    {
        if (count <= 0 || !indices || !TrelTriangleWalk::isTriangleMode(mode))
            return;
        walk(mode, count, [indices](int k) { return indices[k]; });
    }

    TrelProgressHandler *progressHandler = nullptr;
    int stageCount = 1;
    int stageIndex = 1;
    std::atomic<bool> cancelRequested{false};

private:
    template<typename Element>
    void walk(unsigned mode, int count, Element element)
    {
        TrelTriangleWalk::Stepper<PrimitiveIndexFunctor> stepper(
            progressHandler, stageCount, stageIndex, cancelRequested, count);
        const auto handOn = [this](unsigned a, unsigned b, unsigned c) { T::operator()(a, b, c); };
        if constexpr (TrelTriangleWalk::HasPrefetch<T>::value) {
            TrelTriangleWalk::cut(
                mode, count, stepper, element, handOn,
                [this](unsigned a, unsigned b, unsigned c) { T::prefetchTriangle(a, b, c); });
        } else {
            TrelTriangleWalk::cut(mode, count, stepper, element, handOn,
                                  TrelTriangleWalk::NoAhead());
        }
    }
};
