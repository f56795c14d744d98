/*
 * Turns G-code into one record per layer and a layer count. parseGcode wraps a whole string as a
 * single piece for parseGcodePieces, which feeds pieces to a GcodeScan; the scan joins commands
 * split between pieces and keeps light, wait, speed and height as state until an M6054 closes the
 * layer. finish has to follow the last piece, or a final command without ";" would be lost, and
 * layers is read after that.
 */
#include "slice/TrelParseTcode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// Truncation towards zero that stays defined for values no int can hold.
int truncated(float value)
{
    // 2147483648 is exactly representable as a float while the largest int is not, hence >= at the
    // top; -2147483648 itself still fits.
    if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f)
        return 0;
    return static_cast<int>(value);
}

// No command the reader knows is near this long; a longer one is none of them,
// and keeping it would let one command without ";" hold the whole section.
constexpr qsizetype longestCommand = 256;

QByteArray without(QByteArray word, char letter)
{
    word.removeIf([letter](char c) { return c == letter; });
    return word;
}

// The commands of a G-code text, fed in pieces, each handled once its ";" or the
// end of the text is seen.
class GcodeScan
{
public:
    using LayerInfo = TrelParseTcode::LayerInfo;

    // Holds a reference to the list, which must therefore outlive the scan.
    GcodeScan(QList<LayerInfo> &infos, std::function<void()> poll)
        : m_infos(infos)
        , m_poll(std::move(poll))
    {}

    // A command may span calls: "G4 P5" followed by "00;" is handled once, as "G4 P500".
    void feed(const char *data, qsizetype size)
    {
        while (size > 0) {
            const void *stop = std::memchr(data, ';', size_t(size));
            const qsizetype piece = stop ? static_cast<const char *>(stop) - data : size;
            keep(data, piece);
            if (!stop)
                return;
            command();
            data += piece + 1;
            size -= piece + 1;
        }
    }

    void finish() { command(); }
    // Layers the text drives: each but the first ends with its image command.
    qint64 layers() const { return m_anyCommand ? m_layerCommands + 1 : 0; }

private:
    void keep(const char *data, qsizetype size)
    {
        // Exactly 256 bytes still fit. Beyond that the command is flagged and its surplus dropped,
        // so memory stays bounded while the search for ";" goes on.
        const qsizetype room = longestCommand - m_command.size();
        if (size > room)
            m_overlong = true;
        m_command.append(data, std::min(size, std::max<qsizetype>(room, 0)));
    }

    void command()
    {
        m_poll();
        // Empty commands do not count, so a text of nothing but ";" has 0 layers.
        m_anyCommand = m_anyCommand || !m_command.isEmpty();
        if (!m_overlong)
            handle(m_command);
        m_command.clear();
        m_overlong = false;
    }

    void handle(const QByteArray &command)
    {
        if (command.startsWith("M106 S")) {
            const QList<QByteArray> parts = command.split(' ');
            if (parts.size() == 2)
                m_lightOff = without(parts.at(1), 'S').toInt() == 0;
        } else if (command.startsWith("G4")) {
            // The same command sets either wait; which one depends on the last M106, where "S0"
            // means light off.
            const QList<QByteArray> parts = command.split(' ');
            if (parts.size() == 2) {
                const float wait = without(parts.at(1), 'P').toFloat();
                if (m_lightOff)
                    m_lightOffWait = wait;
                else
                    m_exposureWait = wait;
            }
        } else if (command.startsWith("G0")) {
            const QList<QByteArray> parts = command.split(' ');
            if (parts.size() == 3) {
                const float z = without(parts.at(1), 'Z').toFloat();
                // A negative height means not yet seen. From the third move of a layer on, only
                // the second height is replaced.
                if (m_firstHeight < 0.0f)
                    m_firstHeight = z;
                else
                    m_secondHeight = z;
                m_speed = without(parts.at(2), 'F').toFloat();
            }
        } else if (command.startsWith("M6054")) {
            // Counted even when no record is added, so layers() can exceed the number of records.
            // Three of these commands give 4 layers.
            ++m_layerCommands;
            // With the previous layer at 0.25 and moves to 5.5 and 0.5, the lower height 0.5 gives
            // thickness 0.25 and lift distance 5, and 0.5 becomes the next layer's base.
            if (m_firstHeight > 0.0f && m_secondHeight > 0.0f) {
                const float lower = std::min(m_firstHeight, m_secondHeight);
                LayerInfo info;
                info.thickness = lower - m_previousZ;
                info.lightOffWait = m_lightOffWait * 0.001f;
                info.exposure = m_exposureWait * 0.001f;
                info.liftSpeed = truncated(m_speed);
                info.liftDistance = truncated(std::fabs(m_firstHeight - m_secondHeight));
                m_infos.append(info);
                m_previousZ = lower;
            }
            m_firstHeight = -1.0f;
            m_secondHeight = -1.0f;
        }
    }

    QList<LayerInfo> &m_infos;
    std::function<void()> m_poll;
    QByteArray m_command;
    bool m_overlong = false;
    qint64 m_layerCommands = 0;
    bool m_anyCommand = false;
    bool m_lightOff = false;
    float m_exposureWait = 0.0f;
    float m_lightOffWait = 0.0f;
    float m_speed = 0.0f;
    float m_previousZ = 0.0f;
    float m_firstHeight = -1.0f;
    float m_secondHeight = -1.0f;
};

} // namespace

// Polls the cancel flag before every command, so a cancel takes effect within one.
bool TrelParseTcode::parseGcode(const QString &gcode)
{
    // The flag makes the callback deliver the text once and then report the end.
    bool given = false;
    parseGcodePieces([&](QByteArray &piece) {
        if (given)
            return false;
        piece = gcode.toUtf8();
        given = true;
        return true;
    });
    return true;
}

void TrelParseTcode::parseGcodePieces(const std::function<bool(QByteArray &)> &next)
{
    auto infos = QSharedPointer<QList<LayerInfo>>::create();
    // The list is published before scanning. If a cancel throws, it holds the layers read so far
    // and m_gcodeLayers keeps its earlier value.
    m_layerInfos = infos;
    GcodeScan scan(*infos, [this] { throwIfCanceled(); });
    QByteArray piece;
    while (next(piece))
        scan.feed(piece.constData(), piece.size());
    scan.finish();
    m_gcodeLayers = scan.layers();
}
