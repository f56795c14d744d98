/*
 * Writes the printer program by filling text templates: placeholders in a template line give way
 * to the layer's values, then the arithmetic left in braces is worked out to plain numbers. build
 * first refuses an out-of-range profile, then cuts the layers into runs that may be written on
 * several threads, each into its own text. The runs share only values that stay constant meanwhile
 * and the cancel flag, so they need no lock. Their texts are joined between the start and end
 * lines once all runs have succeeded; a failed or cancelled build returns no program text.
 */
#include "slice/TrelGcodeWriter.h"

#include "printer/TrelProfileRanges.h"
#include "scene/TrelConstants.h"
#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelResult.h"
#include "slice/TrelCalcExp.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace TrelGcodeWriter {

namespace {

using namespace Trel::GCode;

// The bars only separate commands. emitTemplate ends each with ";" instead, so "G21|G90|" goes out
// as "G21;G90;", and the empty part after the last bar is skipped.
const QString kStartTemplate = QStringLiteral("G21|G90|M106 S0|G28 Z0|");
const QString kEndTemplate = QStringLiteral("M106 S0|G1 Z500 F10|M18|");
// The fewest layers a thread writes: fewer cost more in waking threads than in writing.
constexpr int kLayersPerRun = 32;

QString imageLine()
{
    return QStringLiteral("M6054 \"") + QLatin1String(LCD_LAYER_NUMBER) + QStringLiteral(".png\"");
}

// Written once, ahead of the regular lines of layer 1. It has no G0 line, so the first image is
// exposed before any lift.
QStringList bottomTemplate()
{
    return {imageLine(), QStringLiteral("G4 P") + QLatin1String(LCD_COOLDOWN),
            QStringLiteral("M106 S") + QLatin1String(LCD_POWER),
            QStringLiteral("G4 P") + QLatin1String(LCD_EXPOSURE), QStringLiteral("M106 S0")};
}

// The first G0 rises to the lift height above the layer, the second returns to the layer's own
// height. Both sums stay text until evaluateBraces has numbers: layer 3 with lift 5 and thickness
// 0.050 gives {5+3*0.050} and {3*0.050}, which become Z5.150 and Z0.150.
QStringList layerTemplate()
{
    return {imageLine(),
            QStringLiteral("G0 Z{") + QLatin1String(LCD_HEIGHT) + QLatin1Char('+')
                + QLatin1String(LCD_LAYER_NUMBER) + QLatin1Char('*') + QLatin1String(LCD_THICKNESS)
                + QStringLiteral("} F") + QLatin1String(LCD_SPEED),
            QStringLiteral("G0 Z{") + QLatin1String(LCD_LAYER_NUMBER) + QLatin1Char('*')
                + QLatin1String(LCD_THICKNESS) + QStringLiteral("} F") + QLatin1String(LCD_SPEED),
            QStringLiteral("G4 P") + QLatin1String(LCD_COOLDOWN),
            QStringLiteral("M106 S") + QLatin1String(LCD_POWER),
            QStringLiteral("G4 P") + QLatin1String(LCD_EXPOSURE),
            QStringLiteral("M106 S0")};
}

void emitTemplate(const QString &lines, QString &out)
{
    for (const QString &line : lines.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        out += line;
        out += QLatin1Char(';');
    }
}

// At least three decimals as before, but as many as the thickness needs (up to
// six), so that n x thickness does not build up the rounding of e.g. 0.0125.
QString thicknessText(float thickness)
{
    QString text = QString::number(double(thickness), 'f', 6);
    // The loop stops at three decimals, so 0.05 turns from "0.050000" into "0.050", while 0.0125
    // keeps its fourth digit as "0.0125".
    const int dot = text.indexOf(QLatin1Char('.'));
    while (text.size() > dot + 4 && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

// Replaces the brace expressions of one line by their values; false when one cannot be read.
bool evaluateBraces(QString &line, QString *badExpression)
{
    // Each pass resolves the first pair of braces, and the replaced text holds none, so the loop
    // ends when no pair is left.
    for (;;) {
        const int open = line.indexOf(QLatin1Char('{'));
        const int close = line.indexOf(QLatin1Char('}'));
        if (open < 0 || close < 0)
            return true;
        const QString inner = line.mid(open + 1, close - open - 1);
        const QString expression = inner + QLatin1Char('=');
        // Counts the added "=", so fewer than four characters between the braces are left
        // unevaluated. The layer templates stay above that: their shortest expression is like
        // "1*0.050".
        if (expression.size() < 5)
            return true;
        bool ok = false;
        // A closing brace ahead of the opening one skips the call and leaves ok false, so the line
        // is refused below.
        const double value
            = (open < close) ? TrelCalcExp::calcExp(expression.toLatin1().constData(), &ok) : 0.0;
        if (!ok || !std::isfinite(value)) {
            if (badExpression)
                *badExpression = inner;
            return false;
        }
        line.replace(QLatin1Char('{') + inner + QLatin1Char('}'), QString::number(value, 'f', 3));
    }
}

} // namespace

QString formatNumber(double value)
{
    QString text = QString::number(value, 'g', 6);
    if (!text.contains(QLatin1Char('e')))
        return text;
    // The short form turns to an exponent from 1e6 up and below 1e-4. Fixed notation replaces it:
    // 0.00001 comes as "1e-05", then "0.000010", and ends as "0.00001". The decimal point stops
    // the stripping, so 1000000 keeps its zeros, and a value that rounds to nothing ends as "0".
    text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

Result build(int layerCount, const Profile &profile, const QString &printerType,
             const std::atomic_bool *cancelled)
{
    const SliceParameter &p = profile.slice;
    // Whatever file the profile came from, the printer gets no value it cannot
    // carry out safely.
    const QList<TrelProfileRanges::Problem> problems = TrelProfileRanges::sliceProblems(p);
    if (!problems.isEmpty())
        return Result::failure(
            QStringLiteral("The profile cannot be sliced; values out of range:\n%1")
                .arg(TrelProfileRanges::describe(profile.name, problems).join(QLatin1Char('\n'))));
    const double T = p.thickness;
    // 64-bit: a hostile profile's layer counts, waits and power must not overflow.
    const qint64 B = p.bottom_layers;
    const qint64 R = p.transition_layers;
    const int E = p.exposure;
    const int Eb = p.exposure_bottom;
    const int C = p.cooldown;
    const int Cb = p.cooldown_bottom;
    float S = p.speed;
    float Sb = p.speed_bottom;
    const float H = p.height;
    const float Hb = p.height_bottom;
    const QString power = QString::number(3 * qint64(p.led_power));

    // A prefix test, so longer names such as "KOVA D" are slowed too.
    if (printerType.startsWith(QLatin1String("KOVA"))) {
        S = float(double(S) * 0.1);
        Sb = float(double(Sb) * 0.1);
    }
    const QStringList bottom = bottomTemplate();
    const QStringList layer = layerTemplate();
    const QString thickness = thicknessText(float(T));

    // Layers [first, last] (1-based) into out; false with message set when a layer's
    // expression cannot be evaluated, with cancelled set when the flag was seen.
    const auto emitLayers
        = [&](int first, int last, QString &out, QString &message, bool &wasCancelled) {
              for (int n = first; n <= last; ++n) {
                  if (n == 1) {
                      // Taken by value because the replacements change the line; the template
                      // lists are read by all runs and must stay as they are. This block uses the
                      // bottom values even when the profile has no bottom layers.
                      for (QString line : bottom) {
                          line.replace(QLatin1String(LCD_LAYER_NUMBER), QStringLiteral("1"));
                          line.replace(QLatin1String(LCD_EXPOSURE), formatNumber(float(Eb)));
                          line.replace(QLatin1String(LCD_COOLDOWN), formatNumber(float(Cb)));
                          line.replace(QLatin1String(LCD_POWER), power);
                          out += line;
                          out += QLatin1Char(';');
                      }
                  }

                  float height = 0.0f;
                  int cooldown = 0;
                  int exposure = 0;
                  float speed = 0.0f;
                  if (n <= B) {
                      height = Hb;
                      cooldown = Cb;
                      exposure = Eb;
                      speed = Sb;
                  } else if (n <= B + R) {
                      height = H;
                      // R is at least 1 in this branch, so the division holds. The ramp reaches
                      // the normal value on the last transition layer: with B = 3, R = 3, C = 1000
                      // and Cb = 4000, layers 4, 5 and 6 wait 3000, 2000 and 1000.
                      cooldown = int(std::trunc(C + (double(Cb) - C) / R * (B + R - n)));
                      // Divides by R + 1, unlike the cooldown, so the last transition layer is
                      // still one step above normal: with B = 3, R = 3, E = 2000 and Eb = 10000,
                      // layers 4, 5 and 6 get 8000, 6000 and 4000, and layer 7 gets 2000.
                      exposure = int(std::trunc(
                          float(E) + float(B + R + 1 - n) * float(double(Eb) - E) / float(R + 1)));
                      // Follows the cooldown's ramp and so equals S on the last transition layer.
                      speed = float(double(S) + double(Sb - S) / R * (B + R - n));
                  } else {
                      height = H;
                      cooldown = C;
                      exposure = E;
                      speed = S;
                  }
                  // A profile speed of 50 is written as F5, or as F0.5 for a "KOVA" type, whose
                  // speed was already divided above.
                  const double liftSpeed = double(speed) * 0.1;

                  for (QString line : layer) {
                      line.replace(QLatin1String(LCD_LAYER_NUMBER), QString::number(n));
                      line.replace(QLatin1String(LCD_THICKNESS), thickness);
                      line.replace(QLatin1String(LCD_EXPOSURE), QString::number(exposure));
                      line.replace(QLatin1String(LCD_COOLDOWN), QString::number(cooldown));
                      line.replace(QLatin1String(LCD_SPEED), formatNumber(liftSpeed));
                      line.replace(QLatin1String(LCD_HEIGHT), formatNumber(height));
                      line.replace(QLatin1String(LCD_POWER), power);
                      QString bad;
                      if (!evaluateBraces(line, &bad)) {
                          message = QStringLiteral("The G-code of layer %1 holds the expression "
                                                   "\"%2\", which cannot be evaluated.")
                                        .arg(n)
                                        .arg(bad);
                          return false;
                      }
                      // The block ahead of layer 1 has already named its image, so only the lines
                      // from the lift onwards are added.
                      if (n == 1 && line.contains(QLatin1String("M6054")))
                          continue;
                      out += line;
                      out += QLatin1Char(';');
                  }

                  if (trelCancelRequested(cancelled)) {
                      wasCancelled = true;
                      return false;
                  }
              }
              return true;
          };

    // Each layer's lines depend on its number alone, so runs of layers are written side by
    // side and joined in order; the first layer that fails is the lowest run's first.
    const int runs = std::clamp(layerCount / kLayersPerRun, 1, 4 * TrelParallel::threadCount());
    // Sized before the work starts: each run writes only to its own slot, and no slot moves while
    // threads hold references to it.
    std::vector<QString> texts(static_cast<size_t>(runs));
    std::vector<QString> messages(static_cast<size_t>(runs));
    // Plain bool arrays, because std::vector<bool> packs its flags into shared words, which
    // threads could not set independently. The trailing parentheses start all flags at false.
    std::unique_ptr<bool[]> stopped(new bool[size_t(runs)]());
    std::unique_ptr<bool[]> failed(new bool[size_t(runs)]());
    const auto runOne = [&](int r) {
        // Neighbouring runs meet without gap or overlap: 100 layers in 3 runs give 1 to 33, 34 to
        // 66 and 67 to 100. With no layers, last is 0 and the run stays empty.
        const int first = 1 + int(qint64(layerCount) * r / runs);
        const int last = int(qint64(layerCount) * (r + 1) / runs);
        failed[size_t(r)]
            = !emitLayers(first, last, texts[size_t(r)], messages[size_t(r)], stopped[size_t(r)]);
    };
    if (runs == 1)
        runOne(0);
    else
        TrelParallel::forEach(runs, runOne);

    Result result;
    for (int r = 0; r < runs; ++r) {
        // Tested before failed, because a cancelled run sets both flags.
        if (stopped[size_t(r)]) {
            result.status = TrelResultStatus::Cancelled;
            return result;
        }
        if (failed[size_t(r)]) {
            result.status = TrelResultStatus::Failed;
            result.message = messages[size_t(r)];
            return result;
        }
    }
    QString &out = result.value;
    qsizetype size = 0;
    for (const QString &text : texts)
        size += text.size();
    // The start and end lines take 47 characters with their semicolons, so the 64 spare ones cover
    // them without another allocation.
    out.reserve(size + 64);
    emitTemplate(kStartTemplate, out);
    for (QString &text : texts) {
        out += text;
        // Drops each run's text once it is copied, so the program is not held twice until the end.
        text = QString();
    }
    emitTemplate(kEndTemplate, out);
    result.status = TrelResultStatus::Ok;
    return result;
}

} // namespace TrelGcodeWriter
