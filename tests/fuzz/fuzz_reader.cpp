// libFuzzer target of one reader (TREL_FUZZ_READER, its place in allReaders).
// Run: fuzz_<reader> -max_total_time=600 <corpus dir> tests/fuzz/seeds/<reader>

#include "TrelReaderHarness.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {
QTemporaryDir *workDir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // The readers' diagnostics would cost most of the time of a run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    workDir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TrelReaderHarness::read(TrelReaderHarness::allReaders[TREL_FUZZ_READER], bytes,
                            workDir->path());
    return 0;
}
