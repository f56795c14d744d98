/*
 * Runs one export from the G-code text to the committed package. startExport builds the text
 * sections, starts the image threads and opens the output; layerStored signals then drive
 * streamLayers, and the last completedThread makes startPackage call generateSlice. That closes
 * the streamed file through finishStream or, when no stream was opened, writes everything through
 * writePackage. The workers and this thread share the image store, the cancel flag and the layer
 * queue; m_generation tells signals of the current export from late ones. The endings by success,
 * failure or cancel meet in endExport, which empties the store and frees the process-wide slot.
 */
#include "slice/TrelExportSlice.h"

#include "scene/TrelConstants.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelDirectory.h"
#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelProgressHandler.h"
#include "slice/TrelGcodeWriter.h"
#include "slice/TrelJobXml.h"
#include "slice/TrelSliceExportHelper.h"
#include "slice/TrelSlicePackage.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QIODevice>
#include <QLoggingCategory>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcExportSlice, "trel.slice.export", QtWarningMsg)

namespace {

// All exports share the one image store, so only one may run at a time.
std::atomic_bool s_exportRunning{false};

// A short write counts as failed just like the -1 of an error, so callers need a single test. For
// size 0 a write that returns 0 passes.
bool writeAll(QIODevice &device, const char *data, qint64 size)
{
    return device.write(data, size) == size;
}

void showWriteError(const QString &path, const QString &reason)
{
    TrelMessageRequest request;
    request.kind = TrelMessageRequest::Error;
    request.title = QStringLiteral("Error");
    request.text = QStringLiteral("An error occurred while writing the file:") + path;
    request.informativeText = reason;
    TrelDialogs::message(request);
}

} // namespace

TrelExportSlice::TrelExportSlice(QObject *parent)
    : QObject(parent)
    , m_cancelled(std::make_shared<std::atomic_bool>(false))
    , m_times(std::make_shared<TrelImageStageTimes>())
{
    retranslateText();
}

// The flush thread uses this object and the file's handle, so it is joined before any member goes.
// The flag is raised before the waits so that workers can stop early; quit then ends the thread's
// event loop.
TrelExportSlice::~TrelExportSlice()
{
    waitForSync();
    m_cancelled->store(true);
    for (const std::unique_ptr<QThread> &thread : m_threads) {
        thread->requestInterruption();
        thread->quit();
        thread->wait();
    }
    // Done after the threads have ended, so that no worker can deposit another image behind the
    // clearing. An idle object leaves the store alone, as it may be serving another exporter.
    if (m_state != Idle)
        TrelSliceExportHelper::GetInstance()->ClearImages();
    // Without this test, destroying an exporter that never got the slot would free it under the
    // one that holds it.
    if (m_ownsExportSlot)
        s_exportRunning = false;
}

void TrelExportSlice::retranslateText()
{
    m_caption = tr("Saving slice");
}

void TrelExportSlice::finishedThread() {}

void TrelExportSlice::waitForThreads()
{
    for (const std::unique_ptr<QThread> &thread : m_threads)
        thread->wait();
}

int TrelExportSlice::workerCount(int layers)
{
    // With 8 threads, 10 layers give 1 worker, 11 layers give 8; with 16 threads, 11 layers give
    // 11, so no worker starts without a layer to take. An empty job still gets one worker, whose
    // end signal is needed to reach startPackage.
    return layers < SingleWorkerLimit ? 1 : std::min(layers, TrelParallel::threadCount());
}

void TrelExportSlice::startExport(const QString &saveFile)
{
    bool expected = false;
    // The state is tested first, so a busy object does not touch the shared flag. The refusal does
    // not go through failExport: its endExport would drop the stream and the images of the export
    // that is running.
    if (m_state != Idle || !s_exportRunning.compare_exchange_strong(expected, true)) {
        m_error = tr("Another slice package is being saved.");
        TrelMessageRequest request;
        request.kind = TrelMessageRequest::Error;
        request.title = QStringLiteral("Error");
        request.text = m_error;
        TrelDialogs::message(request);
        emit exportFailed();
        return;
    }
    m_ownsExportSlot = true;
    // Threads of the previous export may still be winding down after their last signal.
    waitForThreads();

    m_SavePath = saveFile;
    qCDebug(lcExportSlice) << "m_SavePath = " << m_SavePath;
    m_completedWorkers = 0;
    // A new flag instead of a reset one: workers hold the flag by shared pointer, so clearing the
    // old one would revive a cancelled worker that still looks at it.
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    m_times = std::make_shared<TrelImageStageTimes>();
    m_imageErrors.clear();
    m_error.clear();
    m_lastWriteNs = 0;
    m_lastCommitNs = 0;
    // Whatever an earlier export left behind must not reach this package.
    TrelSliceExportHelper::GetInstance()->ClearImages();

    // The folder is only named for the preview request; nothing is written there.
    const QString workFolder
        = CROSS_OS_GetDirectoryFromLocationTag(QLatin1String(Trel::LocationTag::Create))
          + QStringLiteral("/tmp")
          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));

    m_progress = std::make_unique<TrelDefaltProgressHandler>();
    m_progress->info = m_caption;
    m_progress->stage = 1;
    m_progress->stageCount = 1;
    m_progress->updateProgress(0.01f);

    // saveGcode reports a cancel by throwing WorkStatus, other failures by returning false. Both
    // text sections must exist before beginStream, which writes their sizes into the header ahead
    // of the first image.
    try {
        qCDebug(lcExportSlice) << "save gcode";
        QString unusedPath;
        if (!saveGcode(m_sliceInfo, m_printer, m_profile, unusedPath)) {
            failExport(m_error);
            return;
        }
        m_progress->updateProgress(0.02f);

        qCDebug(lcExportSlice) << "save config, such as printer and profile";
        saveSliceInfo(m_sliceInfo, m_printer, m_profile, QString());
        m_progress->updateProgress(0.03f);

        qCDebug(lcExportSlice) << "save image" << m_printer.printerType.width;
        // Set before the workers start, because startPackage ignores the end of a worker in any
        // other state and the export would then not finish.
        m_state = Rendering;
        saveImages(workFolder, m_printer, m_profile, m_sliceInfo.layers, m_progress.get());
        // Drawn while the image threads run: the workers' end reaches this thread queued,
        // after the picture is stored, so the package still holds it.
        emit savePreviewImage(workFolder + QStringLiteral("/preview.png"));
        // Called after the preview request: a slot that stores the picture during the emit lets
        // the stream open now. If the picture comes later, m_stream stays null and generateSlice
        // writes the package at the end.
        beginStream();
    } catch (const WorkStatus &status) {
        if (status.code != WorkStatus::Cancelled) {
            failExport(tr("The export stopped with status %1.").arg(status.code));
            return;
        }
        m_progress->updateProgress(0.0f);
        endExport();
        emit exportSliceCanceled();
    }
}

// Leaves the finished section in m_gcodeSection and does not set path. Returns false with m_error
// set when the writer fails, and throws on a cancel, so a caller needs to handle both.
bool TrelExportSlice::saveGcode(SliceInfo info, TrelPrinterProperty printer, Profile profile,
                                QString &path)
{
    Q_UNUSED(printer)
    Q_UNUSED(path)
    const TrelGcodeWriter::Result result = TrelGcodeWriter::build(
        int(info.layers.size()), profile, m_printer.printerType.type, m_cancelled.get());
    if (result.cancelled())
        throw WorkStatus{WorkStatus::Cancelled};
    if (!result.ok()) {
        m_error = result.message;
        return false;
    }
    m_gcodeSection = TrelSlicePackage::textSection(TrelSlicePackage::GcodeToken, result.value,
                                                   TrelSlicePackage::GcodeKey);
    return true;
}

bool TrelExportSlice::saveSliceInfo(SliceInfo info, TrelPrinterProperty printer, Profile profile,
                                    QString check)
{
    Q_UNUSED(check)
    m_jobSection = TrelSlicePackage::textSection(TrelSlicePackage::JobToken,
                                                 TrelJobXml::build(info, printer, profile),
                                                 TrelSlicePackage::JobKey);
    return true;
}

// Gives each worker a thread of its own, hands it copies of the settings plus the shared queue and
// flag, and returns while rendering goes on. The slots that touch members have this object as
// context, so they run on its thread and the counters need no lock.
bool TrelExportSlice::saveImages(const QString &folder, TrelPrinterProperty printer,
                                 const Profile &profile, QList<QList<QPolygonF>> layers,
                                 TrelProgressHandler *handler)
{
    Q_UNUSED(folder)
    const int n = int(layers.size());
    m_workers = workerCount(n);
    const QString type = printer.printerType.type;
    const bool kovaD = type == QLatin1String("KOVA D");
    // The lambdas below keep this number by value. Once a later export has raised m_generation,
    // calls still queued from this one fail the comparison and do nothing.
    const quint64 generation = ++m_generation;
    // Shared by the workers of this export: the next layer to render.
    const auto queue = std::make_shared<std::atomic<int>>(0);
    m_storedLayers = 0;
    m_reportedFraction = 0.0f;
    // Threads are kept for later exports and the list only grows. After an 8-worker job a small
    // one uses the first thread and leaves the other seven unstarted.
    while (int(m_threads.size()) < m_workers)
        m_threads.push_back(std::make_unique<QThread>());

    for (int e = 0; e < m_workers; ++e) {
        // Created without a parent, since QObject refuses to move an object that has one to
        // another thread. The connection to QThread::finished below takes care of deleting it.
        auto *worker = new TrelImageSave;
        // Workers that share the queue tell progress by layerStored instead.
        worker->setSendProcess(false);
        worker->setRotation(printer.printerType.rotation);
        worker->setMatric(m_transform);
        if (kovaD)
            worker->setSize(5760, 3600);
        else
            worker->setSize(printer.printerType.width, printer.printerType.height);
        worker->setProfile(profile);
        worker->setLayersPolygon(layers);
        worker->setPrinterType(type);
        worker->setCancelFlag(m_cancelled);
        worker->setStageTimes(m_times);
        worker->setLayerQueue(queue);

        QThread &thread = *m_threads[size_t(e)];
        worker->moveToThread(&thread);
        connect(worker, &TrelImageSave::startgen, worker, &TrelImageSave::startGenImages);
        if (handler) {
            // handler points into m_progress, which the next startExport replaces, so the
            // generation has to be compared before the pointer is used.
            connect(worker, &TrelImageSave::layerStored, this, [this, generation, handler, n] {
                if (generation != m_generation)
                    return;
                // With 200 layers the first gives 0.005 and is passed over; the second gives 0.01
                // and reports 0.03 + 0.94 * 0.01 = 0.0394. The limit lies just under 0.01 so that
                // rounding does not swallow an exact one percent step. The last layer is not
                // reported, as packing follows it.
                const float f = float(double(++m_storedLayers) / double(n));
                if (f - m_reportedFraction > 0.00999f && m_storedLayers < n) {
                    handler->updateProgress(0.03f + 0.94f * f);
                    m_reportedFraction = f;
                }
            });
        }
        // m_stream is null when no preview was there at the start, and again once generateSlice
        // has taken the file over; the layers then stay in the store for writePackage or have been
        // dealt with by finishStream.
        connect(worker, &TrelImageSave::layerStored, this, [this, generation] {
            if (generation == m_generation && m_stream)
                streamLayers(*m_stream);
        });
        // Signals of an earlier, cancelled export may still be queued; they carry its generation.
        connect(worker, &TrelImageSave::completedThread, this, [this, generation] {
            if (generation == m_generation)
                startPackage();
        });
        connect(worker, &TrelImageSave::imageFailed, this,
                [this, generation](const QString &message) {
                    if (generation == m_generation)
                        onImageFailed(message);
                });
        // Direct, so that quit runs in the worker's thread. Queued, it would need this thread's
        // event loop, which stands still while cancel, startExport or the destructor waits for the
        // thread.
        connect(worker, &TrelImageSave::finishedThread, &thread, &QThread::quit,
                Qt::DirectConnection);
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        thread.start(QThread::InheritPriority);
        // The worker already belongs to the other thread, so this signal is queued and
        // startGenImages runs there. The workers are given the same range 0 to n; the shared queue
        // divides the layers among them.
        emit worker->startgen(0, n);
    }
    return true;
}

// Only collects the text. startPackage looks at the list after the last worker has reported, so
// one message can name several failures and no thread is still rendering when the export ends.
void TrelExportSlice::onImageFailed(const QString &message)
{
    m_imageErrors.append(message);
}

// Runs once per finished worker and goes on to the packing at the last one. The state test drops
// calls that come when nothing is being rendered, since this is also a public slot.
void TrelExportSlice::startPackage()
{
    if (m_state != Rendering)
        return;
    ++m_completedWorkers;
    if (m_completedWorkers < m_workers)
        return;
    // From here on isRunning() is false and cancel() no longer ends the export, but
    // s_exportRunning stays taken until endExport, so no other export can clear the store during
    // the packing.
    m_state = Idle;

    if (!m_imageErrors.isEmpty()) {
        failExport(tr("The layer images could not be made: %1")
                       .arg(m_imageErrors.join(QStringLiteral("; "))));
        return;
    }

    qCDebug(lcExportSlice) << "start package";
    // generateSlice has already set m_error and shown the message on failure. Going through
    // failExport here would show a second one.
    if (generateSlice(m_SavePath, m_progress.get())) {
        emit exportSuccessful(m_SavePath);
    } else {
        emit exportFailed();
        m_progress->info.clear();
    }
    m_progress->updateProgress(1.0f);
    endExport();
}

void TrelExportSlice::failExport(const QString &reason)
{
    m_error = reason;
    showWriteError(m_SavePath, reason);
    m_state = Idle;
    // The slot is still held while receivers run: one that calls startExport directly from this
    // signal is refused, as endExport frees it afterwards.
    emit exportFailed();
    if (m_progress) {
        m_progress->info.clear();
        m_progress->updateProgress(1.0f);
    }
    endExport();
}

// The flush thread works on the stream's file handle, so it is joined before the stream is
// destroyed. A second call finds nothing left to release, and m_ownsExportSlot keeps it from
// freeing a slot another exporter has taken since.
void TrelExportSlice::endExport()
{
    m_state = Idle;
    waitForSync();
    // Never committed, the partly written package goes; any earlier file stays.
    m_stream.reset();
    TrelSliceExportHelper::GetInstance()->ClearImages();
    if (m_ownsExportSlot) {
        m_ownsExportSlot = false;
        s_exportRunning = false;
    }
}

// Blocks until the image threads have ended, and only then clears the store. Before rendering
// starts the state is still Idle: there the flag alone acts, and saveGcode turns it into the
// WorkStatus exception that startExport catches.
void TrelExportSlice::cancel()
{
    m_cancelled->store(true);
    for (const std::unique_ptr<QThread> &thread : m_threads) {
        if (thread->isRunning()) {
            thread->requestInterruption();
            thread->quit();
            thread->wait();
        }
    }
    if (m_state == Rendering) {
        if (m_progress)
            m_progress->updateProgress(0.0f);
        endExport();
    }
}

// Takes the streamed file if there is one, else opens a new one and writes it in full. Both ways
// meet at the commit, which is reached only when the writing, the checks and the background flush
// have all succeeded.
bool TrelExportSlice::generateSlice(const QString &path, TrelProgressHandler *handler)
{
    QElapsedTimer timer;
    timer.start();
    QString detail;
    bool ok = true;
    // Joined first, so that the error of the last background flush is known when m_syncError is
    // read, and no thread uses the handle while the file is closed.
    waitForSync();
    // Only a package streamed while its layers were rendered has had flushes of its own.
    const int syncError = m_stream ? m_syncError.exchange(0) : 0;
    m_syncError = 0;
    // Moving the file out leaves m_stream null, so a layerStored call arriving later does not
    // write behind the trailer. On an early return the local pointer discards the uncommitted
    // file.
    std::unique_ptr<QSaveFile> file = std::move(m_stream);
    if (file) {
        if (!finishStream(*file)) {
            detail = m_error;
            file->cancelWriting();
            ok = false;
        }
    } else {
        file = std::make_unique<QSaveFile>(path);
        ok = file->open(QIODevice::WriteOnly);
        if (!ok) {
            detail = file->errorString();
        } else if (!writePackage(*file, handler)) {
            detail = m_error;
            file->cancelWriting();
            ok = false;
        }
    }
    m_lastWriteNs = timer.nsecsElapsed();
    if (ok && syncError != 0) {
        // Written while the layers were rendered, some of the package did not reach the disk.
        detail = tr("The package could not be written completely; the disk may be full (%1).")
                     .arg(QString::fromLocal8Bit(std::strerror(syncError)));
        file->cancelWriting();
        ok = false;
    }
    if (ok && !file->commit()) {
        detail = incompleteWrite(*file);
        ok = false;
    }
    // The timer runs on from the start, so the writing time is taken off: 50 ms in all with 30 ms
    // of writing leaves 20 ms for the commit.
    m_lastCommitNs = timer.nsecsElapsed() - m_lastWriteNs;

    if (!ok) {
        m_error = detail;
        showWriteError(path, detail);
        return false;
    }
    if (handler)
        handler->updateProgress(1.0f);
    emit compressFinished(path);
    return true;
}

// Writes the head of the package in file order: header, job, G-code, preview. Returns with
// m_stream null if the file cannot be opened or there is no preview yet, which sends the whole job
// to writePackage.
void TrelExportSlice::beginStream()
{
    using namespace TrelSlicePackage;
    waitForSync();
    m_stream.reset();
    m_streamedLayers = 0;
    m_syncedBytes = 0;
    m_syncError = 0;
    m_streamError.clear();
    auto file = std::make_unique<QSaveFile>(m_SavePath);
    // A target that cannot be opened is told by the packer at the end, as before.
    if (!file->open(QIODevice::WriteOnly))
        return;
    // The image threads deposit meanwhile: the store is only read through its lock.
    TrelSliceExportHelper *store = TrelSliceExportHelper::GetInstance();
    std::optional<std::vector<unsigned char>> preview;
    // Repeats until the store gives no more, so that surplus previews are drained as well. The
    // first one with data is kept.
    while (std::optional<std::vector<unsigned char>> taken
           = store->takeImage(QStringLiteral("preview.png"))) {
        if (taken->empty() || preview) {
            qCWarning(lcExportSlice) << "Preview picture left out of the package:"
                                     << (preview ? "a second one" : "no data");
            continue;
        }
        preview = std::move(taken);
    }
    if (!preview) {
        file->cancelWriting();
        return;
    }
    // The count goes out before the layers exist and is not rewritten: 120 layers plus the preview
    // give 121. finishStream therefore has to refuse a package that lacks a layer.
    const quint32 imageCount = quint32(m_sliceInfo.layers.size()) + 1;
    // The header takes the section lengths in units of two bytes, so a section of 4000 bytes is
    // entered as 2000.
    m_headerSection = TrelSlicePackage::headerSection(
        quint32(m_jobSection.size() / 2), quint32(m_gcodeSection.size() / 2), imageCount);
    const QByteArray record = imageRecordHeader(imageIdFromName(QStringLiteral("preview.png")),
                                                quint32(preview->size()));
    if (!writeAll(*file, m_headerSection.constData(), m_headerSection.size())
        || !writeAll(*file, m_jobSection.constData(), m_jobSection.size())
        || !writeAll(*file, m_gcodeSection.constData(), m_gcodeSection.size())
        || !writeAll(*file, record.constData(), record.size())
        || !writeAll(*file, reinterpret_cast<const char *>(preview->data()),
                     qint64(preview->size())))
        m_streamError = incompleteWrite(*file);
    // Kept even after a failed write. m_streamError then stops further layers, and finishStream
    // reports the failure when the package is closed.
    m_stream = std::move(file);
}

// Writes layers strictly in rising order and stops at the first gap. With 1, 2 and 4 in the store,
// 1 and 2 go out; when 3 arrives, the same call sends 3 and 4. The first failure ends the
// streaming for good, since a half-written record cannot be followed by another.
void TrelExportSlice::streamLayers(QSaveFile &file)
{
    using namespace TrelSlicePackage;
    if (!m_streamError.isEmpty())
        return;
    TrelSliceExportHelper *store = TrelSliceExportHelper::GetInstance();
    const int layerCount = int(m_sliceInfo.layers.size());
    bool wrote = false;
    while (m_streamedLayers < layerCount) {
        const int layer = m_streamedLayers + 1;
        std::optional<std::vector<unsigned char>> png = store->takeImage(QString::number(layer));
        if (!png)
            break;
        if (png->empty()) {
            m_streamError = tr("Layer %1 has no image data.").arg(layer);
            return;
        }
        const QByteArray record
            = imageRecordHeader(imageIdFromName(QString::number(layer)), quint32(png->size()));
        if (!writeAll(file, record.constData(), record.size())
            || !writeAll(file, reinterpret_cast<const char *>(png->data()), qint64(png->size()))) {
            m_streamError = incompleteWrite(file);
            return;
        }
        ++m_streamedLayers;
        wrote = true;
    }
#if defined(__linux__)
    // Handed to the kernel and its writing to disk started, not waited for.
    if (wrote && file.flush() && file.handle() >= 0) {
        // Needs the flush before it, as bytes still in QSaveFile's own buffer are unknown to the
        // kernel. A length of 0 means up to the end of the file.
        sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
        syncAhead(file);
    }
#else
    Q_UNUSED(wrote)
#endif
}

void TrelExportSlice::syncAhead(QSaveFile &file)
{
#if defined(__linux__)
    // A flush waits for the disk, not for a core; below a megabyte it would mostly wait
    // for the file system's journal.
    constexpr qint64 syncStep = qint64(1) << 20;
    const qint64 written = file.pos();
    // With the last flush started at 3 MiB, a position of 3.5 MiB does nothing and 4 MiB starts
    // the next one. While a flush runs the bytes just add up for a later call.
    if (m_syncRunning.load() || written - m_syncedBytes < syncStep)
        return;
    // A thread that has finished its work is still joinable, and assigning to a joinable
    // std::thread ends the program.
    if (m_syncThread.joinable())
        m_syncThread.join();
    m_syncedBytes = written;
    // Set before the thread exists. Set afterwards, it could overwrite the false of a flush that
    // was already done, and no further one would start.
    m_syncRunning = true;
    const int handle = file.handle();
    try {
        m_syncThread = std::thread([this, handle] {
            // errno belongs to the thread that made the call, so it is stored here and handed over
            // through the atomic.
            if (fdatasync(handle) != 0)
                m_syncError = errno;
            m_syncRunning = false;
        });
    } catch (const std::system_error &) {
        // Without a thread the flush at the close does it all, as before.
        m_syncRunning = false;
    }
#else
    Q_UNUSED(file)
#endif
}

void TrelExportSlice::waitForSync()
{
    if (m_syncThread.joinable())
        m_syncThread.join();
    m_syncRunning = false;
}

// Writes the layers still waiting, empties the store, and adds the trailer only if layers 1 to
// layerCount have all gone out. On false m_error is set and the caller discards the file.
bool TrelExportSlice::finishStream(QSaveFile &file)
{
    using namespace TrelSlicePackage;
    streamLayers(file);
    const int layerCount = int(m_sliceInfo.layers.size());
    // What is left in the store: later previews, and layers that waited for a missing one
    // below them; anything else is refused as writePackage refuses it.
    TrelSliceExportHelper *store = TrelSliceExportHelper::GetInstance();
    const QList<TrelExportDataStruct::trelImage> left
        = std::exchange(store->_exportData._allImageData, QList<TrelExportDataStruct::trelImage>());
    std::vector<bool> seen(size_t(layerCount) + 1, false);
    // Layers already written count as seen, so a second copy of one left in the store is refused
    // as a duplicate.
    for (int layer = 1; layer <= m_streamedLayers; ++layer)
        seen[size_t(layer)] = true;
    for (const TrelExportDataStruct::trelImage &image : left) {
        if (image.name == QLatin1String("preview.png")) {
            qCWarning(lcExportSlice) << "Preview picture left out of the package: a second one";
            continue;
        }
        if (!acceptLayerImage(image.name, !image.data.empty(), seen))
            return false;
    }
    if (!m_streamError.isEmpty()) {
        m_error = m_streamError;
        return false;
    }
    for (int layer = 1; layer <= layerCount; ++layer) {
        // A layer can be in the store and yet unwritten because one below it never came. With 1, 2
        // and 4 of four layers, two were streamed, and the loop stops at 3, the one really
        // missing.
        if (!seen[size_t(layer)] || layer > m_streamedLayers) {
            m_error = tr("The image of layer %1 is missing.").arg(layer);
            return false;
        }
    }
    const QByteArray trailer = tokenBytes(TrailerToken);
    if (!writeAll(file, trailer.constData(), trailer.size())) {
        m_error = incompleteWrite(file);
        return false;
    }
    return true;
}

QString TrelExportSlice::incompleteWrite(const QIODevice &device)
{
    return tr("The package could not be written completely; the disk may be full (%1).")
        .arg(device.errorString());
}

bool TrelExportSlice::acceptLayerImage(const QString &name, bool hasData, std::vector<bool> &seen)
{
    bool isNumber = false;
    const int layer = name.toInt(&isNumber);
    // seen has one entry more than there are layers, with index 0 unused. For 5 layers its size is
    // 6, so "0", "6", "x" and a second "3" are refused.
    if (!isNumber || layer < 1 || layer >= int(seen.size()) || seen[size_t(layer)]) {
        m_error = tr("The image store holds an unexpected image \"%1\".").arg(name);
        return false;
    }
    if (!hasData) {
        m_error = tr("Layer %1 has no image data.").arg(layer);
        return false;
    }
    seen[size_t(layer)] = true;
    return true;
}

// Checks the whole store before the first byte goes out, then takes the images from it one by one
// as they are written. After a run the store is used up, so a second call needs it filled again.
bool TrelExportSlice::writePackage(QIODevice &device, TrelProgressHandler *handler)
{
    using namespace TrelSlicePackage;
    TrelSliceExportHelper *store = TrelSliceExportHelper::GetInstance();
    QList<TrelExportDataStruct::trelImage> &images = store->_exportData._allImageData;

    // The store must hold each layer once, with data, and at most one preview.
    const int layerCount = int(m_sliceInfo.layers.size());
    std::vector<bool> seen(size_t(layerCount) + 1, false);
    bool hasPreview = false;
    for (int i = 0; i < images.size();) {
        const TrelExportDataStruct::trelImage &image = images.at(i);
        if (image.name == QLatin1String("preview.png")) {
            if (image.data.empty() || hasPreview) {
                qCWarning(lcExportSlice) << "Preview picture left out of the package:"
                                         << (hasPreview ? "a second one" : "no data");
                // The index stays where it is, because the next image moves into this place. The
                // reference image points into the list and must not be used after the removal.
                images.removeAt(i);
                continue;
            }
            hasPreview = true;
            ++i;
            continue;
        }
        if (!acceptLayerImage(image.name, !image.data.empty(), seen))
            return false;
        ++i;
    }
    for (int layer = 1; layer <= layerCount; ++layer) {
        if (!seen[size_t(layer)]) {
            m_error = tr("The image of layer %1 is missing.").arg(layer);
            return false;
        }
    }

    // Taken after the removals above, so it matches the records written below: the layers, plus
    // one if a preview was kept.
    const quint32 imageCount = quint32(images.size());
    m_headerSection = TrelSlicePackage::headerSection(
        quint32(m_jobSection.size() / 2), quint32(m_gcodeSection.size() / 2), imageCount);
    auto writeFailed = [this, &device] {
        m_error = incompleteWrite(device);
        return false;
    };
    if (!writeAll(device, m_headerSection.constData(), m_headerSection.size())
        || !writeAll(device, m_jobSection.constData(), m_jobSection.size())
        || !writeAll(device, m_gcodeSection.constData(), m_gcodeSection.size()))
        return writeFailed();

    // Several workers deposit images in whatever order they finish, so the list is put in order
    // before writing.
    store->_exportData.sort();
    qCDebug(lcExportSlice) << "_exportData._allImageData" << images.size();
    float lastReported = 0.0f;
    quint32 written = 0;
    while (!images.isEmpty()) {
        // Taken out of the list, so that each picture's memory is freed once its record is written
        // instead of at the end.
        const TrelExportDataStruct::trelImage image = images.takeAt(0);
        const quint32 id = imageIdFromName(image.name);
        const QByteArray record = imageRecordHeader(id, quint32(image.data.size()));
        if (!writeAll(device, record.constData(), record.size())
            || !writeAll(device, reinterpret_cast<const char *>(image.data.data()),
                         qint64(image.data.size())))
            return writeFailed();
        ++written;
        // Runs from 0.97 to 0.99. With 100 images the first reports 0.9702 and the 51st 0.9802;
        // generateSlice sets 1.0 after the commit.
        const float p = float(0.97 + 0.02 * written / imageCount);
        if (handler && p - lastReported > 0.0099f) {
            handler->updateProgress(p);
            lastReported = p;
        }
    }
    const QByteArray trailer = tokenBytes(TrailerToken);
    if (!writeAll(device, trailer.constData(), trailer.size()))
        return writeFailed();
    return true;
}

#include "moc_TrelExportSlice.cpp"
