// One keystroke of a ten-letter label in the text mode: the preview's letters taken out of
// the scene, built again from the font file (a font object and a glyph solid per letter)
// and put back, hidden, through the real instance manager.
//
// Counters: letters in the scene after the keystroke.

#include "labels/TrelFontProperty.h"
#include "labels/TrelText3dModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void BM_KeystrokeTenLetters(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    if (!dir.isValid() || !QDir(dir.path()).mkdir(QStringLiteral("fonts"))
        || !QFile::link(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                        dir.filePath(QStringLiteral("fonts/sans.ttf")))
        || !QDir::setCurrent(dir.path())) {
        state.SkipWithError("no font folder");
        return;
    }
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    TrelText3dModelInstance text;
    text.setModelInstanceManager(&manager);
    const TrelFontProperty property{QStringLiteral("sans.ttf"), QStringLiteral("DentalLab8"), 5, 2,
                                    2};
    for (auto _ : state) {
        text.setFontProperty(property);
        text.showFontInstance();
        text.isShowFont(false);
    }
    state.counters["letters"] = double(manager.getAllInstanceEntryList().size());
    QDir::setCurrent(previous);
}

} // namespace

BENCHMARK(BM_KeystrokeTenLetters)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
