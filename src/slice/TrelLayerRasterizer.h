#pragma once

#include "scenegraph/TrelBigBuffer.h"
#include "slice/TrelPngEncoder.h"

#include <QList>
#include <QPolygonF>
#include <QTransform>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Rasterises one layer's polygons into an 8-bit grey image (white = exposed):
// vertices mapped to pixels and cut to whole pixel corners, filled with the
// non-zero rule, anti-aliased through a gamma table or thresholded at half
// coverage, then optionally stack-blurred. One object renders many layers and
// reuses its buffer; it is not shared between threads.
class TrelLayerRasterizer
{
public:
    struct Settings
    {
        int width = 0;        // image width in pixels (after a rotation swap)
        int height = 0;       // image height in pixels
        QTransform transform; // layer millimetres -> pixels
        bool mirror = false;  // x' = mirrorWidth - x, for printers that show the image mirrored
        int mirrorWidth = 0;
        bool antiAliasing = false;
        int greyLevel = 0; // 0 .. 8; brighter edge pixels for higher levels
        int blur = 0;      // stack-blur radius is blur / 2
        // Rows laid out as PNG scanlines, each behind a filter byte 0 (stride width + 1),
        // so that the encoder reads them in place.
        bool scanlines = false;
        // Thresholded and unblurred with scanlines: only the lit runs are found (litRuns()),
        // for an encoder that makes the rows from them; no image is painted and pixels()
        // stays empty. A screen per image thread, first written, cost the kernel the
        // clearing of all its pages.
        bool runsOnly = false;
    };

    explicit TrelLayerRasterizer(const Settings &settings);
    ~TrelLayerRasterizer();
    TrelLayerRasterizer(const TrelLayerRasterizer &) = delete;
    TrelLayerRasterizer &operator=(const TrelLayerRasterizer &) = delete;

    // Renders the layer into pixels() (zeroed first). The flag, when given, is polled
    // after each polygon: the polygons added so far are still rendered.
    void render(const QList<QPolygonF> &layer, const std::atomic_bool *cancelled = nullptr);

    // Rows of width bytes, or of a filter byte and width bytes with scanlines set; empty
    // when only the runs are found.
    const TrelBigBuffer<unsigned char> &pixels() const { return m_pixels; }
    // Only the lit runs are found (runsOnly, thresholded and unblurred, with scanlines).
    bool runsAlone() const { return m_settings.runsOnly && m_settings.scanlines && twoLevel(); }
    size_t stride() const { return size_t(m_settings.width) + (m_settings.scanlines ? 1 : 0); }
    // Every pixel is 0 or 255: thresholded, not blurred.
    bool twoLevel() const { return !m_settings.antiAliasing && m_settings.blur / 2 == 0; }
    int width() const { return m_settings.width; }
    int height() const { return m_settings.height; }

    // The Adler-32 of pixels() as PNG scanlines (every row with its filter byte), from the
    // spans that the last render() lit, without reading the image: for thresholded,
    // unblurred layers laid out as scanlines, whose lit pixels are all 255 and all others
    // 0; nothing otherwise.
    std::optional<uint32_t> scanlinesAdler32() const;

    // The pixels [x, end) of row y that the last render() lit, in rising rows and x, where
    // it knows them (thresholded or unblurred, and a vertex rendered); their pixels are 255
    // when thresholded.
    const std::vector<TrelPngEncoder::Run> &litRuns() const { return m_litSpans; }

    // The coverage-to-grey table of these settings (256 entries).
    std::vector<unsigned char> gammaTable() const;

    // Times of the last render(), in nanoseconds: filling and blurring.
    qint64 lastRasterNs() const { return m_lastRasterNs; }
    qint64 lastBlurNs() const { return m_lastBlurNs; }

private:
    struct Private;
    Settings m_settings;
    // Zero-filled by the kernel as it maps the pages, in huge pages: a screen's buffer
    // filled with zeros on each image thread first took thousands of page faults there.
    TrelBigBuffer<unsigned char> m_pixels;
    std::unique_ptr<Private> d;
    qint64 m_lastRasterNs = 0;
    qint64 m_lastBlurNs = 0;
    // The rows [first, end) that the last layer may have lit; all others are 0, so only
    // they are cleared for the next one (a whole screen cleared each layer was a third
    // of the filling's time).
    int m_litFirst = 0;
    int m_litEnd = 0;

public:
    // Pixels [x, end) of row y that the filling wrote.
    using Span = TrelPngEncoder::Run;

private:
    // Without a blur, the filling writes only the spans it renders: those of the last
    // layer, and no more, are cleared for the next one. A layer lights a few per cent of
    // a tray's rows, which were cleared in full.
    std::vector<Span> m_litSpans;
    // Thresholded and unblurred, the spans of the layer before while the next is rendered.
    std::vector<Span> m_previousSpans;
    bool m_spansKnown = false;
};
