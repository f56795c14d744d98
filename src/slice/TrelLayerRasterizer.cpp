#include "slice/TrelLayerRasterizer.h"
#include "scenegraph/TrelResult.h"

// GCC 12 reports a false use-after-free inside AGG's pod_vector when inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#include <agg_basics.h>
#include <agg_gamma_functions.h>
#include <agg_pixfmt_gray.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>
// Needs renderer_base declared first.
#include <agg_blur.h>
#pragma GCC diagnostic pop

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace agg {

// The rasteriser's sort of each row's cells by x, for the cells this file renders: AGG's
// own compares the cells through their pointers, a cache miss a comparison, and took a
// tenth of the export. Here each cell's x is read once, into a key that also holds its
// place, and the keys are sorted. The order of cells of equal x is of no account: the
// sweep adds up their areas and covers, integers, before it uses them.
template<>
void qsort_cells<cell_aa>(cell_aa **start, unsigned num)
{
    if (num < 2)
        return;
    constexpr unsigned local = 512;
    if (num > local) {
        std::sort(start, start + num,
                  [](const cell_aa *a, const cell_aa *b) { return a->x < b->x; });
        return;
    }
    uint64_t keys[local];
    cell_aa *cells[local];
    for (unsigned k = 0; k < num; ++k) {
        cells[k] = start[k];
        // The sign bit flipped, so that the unsigned keys keep the order of signed x.
        keys[k] = (uint64_t(uint32_t(start[k]->x) ^ 0x80000000u) << 32) | k;
    }
    std::sort(keys, keys + num);
    for (unsigned k = 0; k < num; ++k)
        start[k] = cells[uint32_t(keys[k])];
}

} // namespace agg

namespace {

// Far enough outside any screen, small enough that 24.8 fixed point stays in an int.
constexpr double kCoordinateLimit = 4.0e6;

double pixelCorner(double v)
{
    return std::clamp(std::trunc(v), -kCoordinateLimit, kCoordinateLimit);
}

// Hands each scanline on to the renderer, noting its spans (cut to the image, as the
// renderer cuts them) where spans is given.
template<typename Renderer>
struct SpanRecorder
{
    Renderer &renderer;
    std::vector<TrelLayerRasterizer::Span> *spans;
    int width;
    int height;

    void prepare() { renderer.prepare(); }
    template<typename Scanline>
    void render(const Scanline &scanline)
    {
        if (spans && scanline.y() >= 0 && scanline.y() < height) {
            unsigned count = scanline.num_spans();
            for (auto span = scanline.begin(); count > 0; --count, ++span) {
                const int x = std::max(0, int(span->x));
                const int end = std::min(width, int(span->x) + std::abs(int(span->len)));
                if (x < end)
                    spans->push_back({scanline.y(), x, end});
            }
        }
        renderer.render(scanline);
    }
};

// Stands in for the renderer where only the spans are wanted.
struct NoPixels
{
    void prepare() {}
    template<typename Scanline>
    void render(const Scanline &)
    {}
};

// Makes the pixels of the spans `now` 255 and those of the spans `before` outside them 0,
// row by row, writing only where the two differ: a layer lights nearly the pixels of the
// one below it, which cleared and filled again were each written twice. Both lists run
// in rising rows, each row's spans apart and in rising x.
void repaint(unsigned char *pixels, size_t stride,
             const std::vector<TrelLayerRasterizer::Span> &before,
             const std::vector<TrelLayerRasterizer::Span> &now)
{
    using Span = TrelLayerRasterizer::Span;
    constexpr int none = std::numeric_limits<int>::max();
    // The k-th edge of a row's spans: the starts at even k, the ends at odd k.
    const auto edge = [](const Span *spans, size_t k) {
        return k % 2 == 0 ? spans[k / 2].x : spans[k / 2].end;
    };
    size_t a = 0, b = 0;
    while (a < before.size() || b < now.size()) {
        const int y
            = std::min(a < before.size() ? before[a].y : none, b < now.size() ? now[b].y : none);
        size_t aEnd = a, bEnd = b;
        while (aEnd < before.size() && before[aEnd].y == y)
            ++aEnd;
        while (bEnd < now.size() && now[bEnd].y == y)
            ++bEnd;
        unsigned char *row = pixels + size_t(y) * stride;
        const Span *was = before.data() + a;
        const Span *is = now.data() + b;
        const size_t wasEdges = 2 * (aEnd - a), isEdges = 2 * (bEnd - b);
        size_t i = 0, j = 0;
        bool inWas = false, inIs = false;
        int x = 0;
        while (i < wasEdges || j < isEdges) {
            const int next
                = std::min(i < wasEdges ? edge(was, i) : none, j < isEdges ? edge(is, j) : none);
            if (inWas != inIs && next > x)
                std::memset(row + x, inIs ? 255 : 0, size_t(next - x));
            x = next;
            for (; i < wasEdges && edge(was, i) == next; ++i)
                inWas = i % 2 == 0;
            for (; j < isEdges && edge(is, j) == next; ++j)
                inIs = j % 2 == 0;
        }
        a = aEnd;
        b = bEnd;
    }
}

int clampedGreyLevel(int level)
{
    // Level 9 and above would give a gamma of 0 or less and light the background.
    return std::clamp(level, 0, 8);
}

} // namespace

struct TrelLayerRasterizer::Private
{
    agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_int> rasterizer;
    agg::scanline_p8 scanline;
};

TrelLayerRasterizer::TrelLayerRasterizer(const Settings &settings)
    : m_settings(settings)
    , d(std::make_unique<Private>())
{
    m_settings.width = std::max(0, m_settings.width);
    m_settings.height = std::max(0, m_settings.height);
    m_settings.greyLevel = clampedGreyLevel(m_settings.greyLevel);
    if (m_settings.antiAliasing)
        d->rasterizer.gamma(agg::gamma_power((9 - m_settings.greyLevel) / 10.0));
    else
        d->rasterizer.gamma(agg::gamma_threshold(0.5));
    d->rasterizer.filling_rule(agg::fill_non_zero);
    d->rasterizer.auto_close(true);
    if (!runsAlone())
        m_pixels = TrelBigBuffer<unsigned char>(stride() * size_t(m_settings.height));
}

TrelLayerRasterizer::~TrelLayerRasterizer() = default;

std::vector<unsigned char> TrelLayerRasterizer::gammaTable() const
{
    std::vector<unsigned char> table(256);
    for (unsigned c = 0; c < 256; ++c)
        table[c] = static_cast<unsigned char>(d->rasterizer.apply_gamma(c));
    return table;
}

std::optional<uint32_t> TrelLayerRasterizer::scanlinesAdler32() const
{
    if (!m_settings.scanlines || !twoLevel())
        return std::nullopt;
    // Over the N bytes d_j the sums are a = 1 + sum d_j and b = N + sum d_j (N - j), modulo
    // the base; a lit span adds 255 for each of its bytes. A layer without a vertex left
    // the spans unknown, and lit nothing.
    constexpr uint64_t base = 65521;
    const uint64_t total = uint64_t(stride()) * uint64_t(m_settings.height);
    // The spans' counts and weights are summed as they are and reduced once: a division a
    // span, three of them, cost more than the rest of the sum. A screen's weights stay far
    // below the bound, past which the sum is reduced on the way.
    constexpr uint64_t reduceAbove = uint64_t(1) << 62;
    uint64_t counts = 0;
    uint64_t weights = 0;
    if (m_spansKnown) {
        const uint64_t line = stride();
        for (const Span &span : m_litSpans) {
            const uint64_t first = uint64_t(span.y) * line + 1 + uint64_t(span.x);
            const uint64_t count = uint64_t(span.end - span.x);
            // The sum of N - j over the span's bytes.
            weights += count * (total - first) - (count - 1) * count / 2;
            counts += count;
            if (Q_UNLIKELY(weights > reduceAbove || counts > reduceAbove)) {
                weights %= base;
                counts %= base;
            }
        }
    }
    const uint64_t a = (1 + 255 * (counts % base)) % base;
    const uint64_t b = (total % base + 255 * (weights % base)) % base;
    return uint32_t(b << 16 | a);
}

void TrelLayerRasterizer::render(const QList<QPolygonF> &layer, const std::atomic_bool *cancelled)
{
    QElapsedTimer timer;
    timer.start();
    const int w = m_settings.width;
    const int h = m_settings.height;
    const size_t offset = m_settings.scanlines ? 1 : 0;
    // Thresholded and unblurred, the image is 255 on the last layer's spans and 0 elsewhere:
    // the spans are found first, and only the pixels in which the layers differ written.
    const bool repainted = twoLevel();
    if (repainted) {
        m_previousSpans.swap(m_litSpans);
    } else if (m_spansKnown) {
        for (const Span &span : m_litSpans)
            std::memset(m_pixels.data() + size_t(span.y) * stride() + offset + size_t(span.x), 0,
                        size_t(span.end - span.x));
    } else if (m_litFirst < m_litEnd) {
        std::memset(m_pixels.data() + size_t(m_litFirst) * stride(), 0,
                    size_t(m_litEnd - m_litFirst) * stride());
    }
    m_litFirst = m_litEnd = 0;
    m_litSpans.clear();
    m_spansKnown = false;
    m_lastBlurNs = 0;
    if (w == 0 || h == 0) {
        m_lastRasterNs = timer.nsecsElapsed();
        return;
    }

    // With scanlines, row y starts behind its filter byte, which the clipped renderer and
    // the blur never reach: it stays 0.
    // Without pixels (only the runs found) nothing is drawn into the buffer.
    unsigned char *const origin = m_pixels.size() > 0 ? m_pixels.data() + offset : nullptr;
    agg::rendering_buffer buffer(origin, unsigned(w), unsigned(h), int(stride()));
    agg::pixfmt_gray8 pixf(buffer);
    agg::renderer_base<agg::pixfmt_gray8> base(pixf);

    auto &ras = d->rasterizer;
    ras.reset();
    // Clipping to the image keeps far-away geometry from filling cell memory.
    ras.clip_box(0, 0, w, h);
    const QTransform &t = m_settings.transform;
    const double mirrorWidth = m_settings.mirrorWidth;
    bool anyVertex = false;
    for (const QPolygonF &polygon : layer) {
        bool first = true;
        for (const QPointF &p : polygon) {
            QPointF q = t.map(p);
            if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
                continue;
            if (m_settings.mirror)
                q.setX(mirrorWidth - q.x());
            const double x = pixelCorner(q.x());
            const double y = pixelCorner(q.y());
            if (first) {
                ras.move_to_d(x, y);
                first = false;
            } else {
                ras.line_to_d(x, y);
            }
            anyVertex = true;
        }
        if (trelCancelRequested(cancelled))
            break;
    }
    if (anyVertex) {
        ras.close_polygon();
        const bool blurred = m_settings.blur >= 1 && m_settings.blur / 2 > 0;
        if (m_settings.antiAliasing) {
            agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_gray8>> renderer(base);
            renderer.color(agg::gray8(255, 255));
            SpanRecorder<decltype(renderer)> recorder{renderer, blurred ? nullptr : &m_litSpans, w,
                                                      h};
            agg::render_scanlines(ras, d->scanline, recorder);
        } else if (repainted) {
            NoPixels none;
            SpanRecorder<NoPixels> recorder{none, &m_litSpans, w, h};
            agg::render_scanlines(ras, d->scanline, recorder);
        } else {
            agg::renderer_scanline_bin_solid<agg::renderer_base<agg::pixfmt_gray8>> renderer(base);
            renderer.color(agg::gray8(255, 255));
            SpanRecorder<decltype(renderer)> recorder{renderer, blurred ? nullptr : &m_litSpans, w,
                                                      h};
            agg::render_scanlines(ras, d->scanline, recorder);
        }
        m_spansKnown = !blurred;
        // The cells' rows, widened by the blur's reach; the whole image where the
        // rasteriser found no cell in the clip box (then nothing was lit anyway).
        const int reach = m_settings.blur >= 1 ? m_settings.blur / 2 + 1 : 0;
        if (ras.min_y() <= ras.max_y()) {
            m_litFirst = std::clamp(ras.min_y() - reach, 0, h);
            m_litEnd = std::clamp(ras.max_y() + 1 + reach, 0, h);
        } else {
            m_litFirst = 0;
            m_litEnd = h;
        }
    }
    if (repainted) {
        // Without a vertex the spans stay empty: what the last layer lit goes dark.
        if (!runsAlone())
            repaint(m_pixels.data() + offset, stride(), m_previousSpans, m_litSpans);
        m_spansKnown = true;
    }
    m_lastRasterNs = timer.nsecsElapsed();

    if (m_settings.blur >= 1) {
        const unsigned radius = unsigned(m_settings.blur / 2);
        if (radius > 0) {
            timer.restart();
            agg::stack_blur_gray8(pixf, radius, radius);
            m_lastBlurNs = timer.nsecsElapsed();
        }
    }
}
