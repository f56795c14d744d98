// The glyph solids of one keystroke of a ten-letter label, with a font object per letter
// as the label placement makes them: each with its own FreeType library and face
// (OwnFace), each with the thread's open face of the file (ThreadCache, the default),
// against the same solids from one object opened once. Run with the Latin font (DejaVu
// Sans) and the CJK collection (WenQuanYi Zen Hei, whose opening reads a larger file).
//
// Counters: triangles of the ten solids (the same in every form).

#include "labels/TrelFreeTypeFont.h"
#include "labels/TrelText3D.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

struct BenchFont
{
    const char *path;
    QString letters;
};

const BenchFont &benchFont(int which)
{
    static const BenchFont fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", QStringLiteral("DentalLab8")},
        {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
         QString::fromUtf8("\xe7\x89\x99\xe7\xa7\x91\xe6\xa8\xa1\xe5\x9e\x8b\xe6\xa0\x87"
                           "\xe7\xad\xbe\xe4\xb8\x8a\xe9\xa2\x8c\xe4\xb8\x8b\xe9\xa2\x8c")},
    };
    return fonts[which];
}

qsizetype letterSolid(TrelFreeTypeFont &font, QChar letter)
{
    TrelText3D text;
    text.setFont(&font);
    text.setCharacterDepth(1.5f);
    text.setMaximumHeight(3.0f);
    text.setText(QString(letter));
    text.computeGlyghRepresentation();
    return text.getGeometry().triangles.size();
}

void facePerLetter(benchmark::State &state, TrelFreeTypeFont::FaceReuse reuse)
{
    const BenchFont &font = benchFont(int(state.range(0)));
    qsizetype triangles = 0;
    for (auto _ : state) {
        triangles = 0;
        for (const QChar letter : font.letters) {
            TrelFreeTypeFont perLetter(reuse);
            if (!perLetter.getFont(QString::fromUtf8(font.path), 0)) {
                state.SkipWithError("font missing");
                return;
            }
            triangles += letterSolid(perLetter, letter);
        }
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = double(triangles);
}

void BM_OwnFacePerLetter(benchmark::State &state)
{
    facePerLetter(state, TrelFreeTypeFont::FaceReuse::OwnFace);
}

void BM_CachedFacePerLetter(benchmark::State &state)
{
    facePerLetter(state, TrelFreeTypeFont::FaceReuse::ThreadCache);
}

void BM_SharedFace(benchmark::State &state)
{
    const BenchFont &font = benchFont(int(state.range(0)));
    TrelFreeTypeFont shared;
    if (!shared.getFont(QString::fromUtf8(font.path), 0)) {
        state.SkipWithError("font missing");
        return;
    }
    qsizetype triangles = 0;
    for (auto _ : state) {
        triangles = 0;
        for (const QChar letter : font.letters)
            triangles += letterSolid(shared, letter);
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = double(triangles);
}

} // namespace

BENCHMARK(BM_OwnFacePerLetter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedFacePerLetter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedFace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
