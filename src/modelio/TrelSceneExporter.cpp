/*
 * Saves a scene as a single XML entry in a zip archive that replaces the target file only after
 * every step has succeeded. A slot calls write(), which groups the instances by mesh, opens file,
 * archive and entry, and then lets the write methods stream the XML through a block buffer into
 * the entry. Cancels and failures below write() travel as thrown WriterStatus values, and write()
 * alone turns them into a result. The mesh table, failure text, cancel flag and progress handler
 * are members shared by one run, so an object can do only one save at a time. Printer, profile,
 * model type and manufacturer also come from members and have to be set before the save starts.
 */
#include "modelio/TrelSceneExporter.h"

#include "modelio/TrelModelioLog.h"
#include "modelio/TrelProjectFormat.h"
#include "modelio/TrelProjectSupports.h"
#include "modelio/TrelSupportChainFormat.h"
#include "modelio/TrelZipPackage.h"
#include "scene/TrelConstants.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/TrelProgressHandler.h"
#include "scenegraph/TrelResult.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDebug>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using namespace TrelProjectFormat;

// The compression method number that the zip format uses for deflate.
constexpr int DeflateMethod = 8;
// Deflate's quickest setting: the archive comes out larger than at higher levels, but a mesh of
// millions of XML elements is packed sooner.
constexpr int FastestLevel = 1;

// Collects the XML in large blocks before it reaches the zip entry: the XML writer hands
// over a few bytes at a time. Counts what was written, so that a scene too large for the
// format is refused instead of written as an archive no reader can open.
class TrelEntryBuffer final : public QIODevice
{
public:
    // The target is only referenced, so it must outlive the buffer and be open already.
    // Destruction does not flush: whoever uses the buffer has to call flushAll() at the end or
    // lose the last block.
    explicit TrelEntryBuffer(QIODevice &target)
        : m_target(target)
        , m_block(std::make_unique<char[]>(BlockBytes))
    {
        // The XML writer needs an open device. Unbuffered keeps QIODevice from adding a buffer of
        // its own to the block held here.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Hands the filled part of the block to the target. A short write counts as a failure, and a
    // failure is permanent: later calls write nothing and return false. An empty block is no
    // error.
    bool flushAll()
    {
        if (!m_failed && m_used > 0) {
            if (m_target.write(m_block.get(), m_used) != m_used)
                m_failed = true;
            // Emptied after a failure too; the bytes are of no use then, as the archive is given
            // up.
            m_used = 0;
        }
        return !m_failed;
    }

    // Also true when the size limit was passed, so isTooLarge() has to be asked first to tell the
    // two apart.
    bool hasFailed() const { return m_failed; }
    bool isTooLarge() const { return m_tooLarge; }

protected:
    // The device is write-only, so a read reports an error.
    qint64 readData(char *, qint64) override { return -1; }

    // Takes all of the data or returns -1, never a part. With 1048570 bytes in the block and 10
    // coming in, 6 fill it to 1048576, the next turn of the loop flushes it, and the other 4 start
    // the new block.
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failed)
            return -1;
        // Counts uncompressed bytes, and counts them before copying, so the piece that would cross
        // the limit is refused whole.
        m_total += size;
        if (m_total > TrelZipPackage::maximumEntryBytes) {
            m_tooLarge = true;
            m_failed = true;
            return -1;
        }
        for (qint64 done = 0; done < size;) {
            // A full block is flushed only when more data follows, so a block filled exactly waits
            // for the next write or for flushAll().
            if (m_used == BlockBytes && !flushAll())
                return -1;
            const qint64 part = std::min(size - done, BlockBytes - m_used);
            std::memcpy(m_block.get() + m_used, data + done, size_t(part));
            m_used += part;
            done += part;
        }
        return size;
    }

private:
    // One mebibyte, 1048576 bytes.
    static constexpr qint64 BlockBytes = 1 << 20;

    QIODevice &m_target;
    std::unique_ptr<char[]> m_block;
    qint64 m_used = 0;
    // Bytes accepted since construction; unlike m_used it is not reset by a flush.
    qint64 m_total = 0;
    bool m_failed = false;
    bool m_tooLarge = false;
};

// A write of the file itself that failed: on a full disk the system's own words
// ("No space left on device", or a cancel of the save) do not say what to do.
QString writeFailure(const QSaveFile &file)
{
    return QStringLiteral(": the project could not be written completely; the disk may be full "
                          "(%1)")
        .arg(file.errorString());
}

// Why the XML could not be written. Asked before the save is cancelled, which
// replaces the file's error.
QString streamFailure(const QXmlStreamWriter &xml, const TrelEntryBuffer &buffer,
                      const QSaveFile &file)
{
    // The order of the tests matters. A refused write also puts the XML writer into its error
    // state, so asking xml first would report a full disk or an oversized scene as bad characters.
    if (buffer.isTooLarge())
        return QStringLiteral(" is too large: its scene exceeds %1 bytes")
            .arg(TrelZipPackage::maximumEntryBytes);
    if (buffer.hasFailed())
        return writeFailure(file);
    if (xml.hasError())
        return QStringLiteral(": a name or text of the scene holds characters that a project "
                              "file cannot keep");
    return writeFailure(file);
}

} // namespace

// The handler made here is the fallback for runs without one set from outside; write() picks
// between the two and replaces the caption.
TrelSceneExporter::TrelSceneExporter(QObject *parent)
    : QObject(parent)
    , m_ownProgress(std::make_unique<TrelDefaltProgressHandler>())
{
    m_ownProgress->info = tr("Saving");
}

// Defined here because deleting through the unique_ptr needs the complete type of the progress
// handler.
TrelSceneExporter::~TrelSceneExporter() = default;

// Reports each outcome, whether written, cancelled or failed, through the one signal; the status
// in the result tells them apart.
void TrelSceneExporter::onWriteSceneFile(TrelDB::TrelSceneWriteInfo info)
{
    emit writeFileFinished(write(info, tr("Saving")));
}

// Runs the same full save as onWriteSceneFile() under another caption. Only success has a signal
// of its own; a cancel or failure arrives as writeFileFinished, so a receiver has to listen to
// both.
void TrelSceneExporter::onPrepareSceneFile(TrelDB::TrelSceneWriteInfo info)
{
    const TrelDB::TrelSceneWriteResult result = write(info, tr("Preparing"));
    if (result.isWritten())
        emit prepareSceneFileFinished();
    else
        emit writeFileFinished(result);
}

// Logs the message and packs it into a result. It emits nothing and cleans up nothing: the calling
// code has done the one before and the slots do the other afterwards.
TrelDB::TrelSceneWriteResult TrelSceneExporter::fail(const QString &path,
                                                     const QString &message) const
{
    qCritical().noquote() << message;
    TrelDB::TrelSceneWriteResult result;
    result.status = TrelDB::TrelSceneWriteResult::Failed;
    result.path = path;
    result.message = message;
    return result;
}

TrelDB::TrelSceneWriteResult TrelSceneExporter::write(const TrelDB::TrelSceneWriteInfo &info,
                                                      const QString &caption)
{
    // State left by the previous run goes first: an old cancel would stop this save at its first
    // poll, and an old failure text would hide the new one.
    m_cancelFlag.store(false);
    m_failure.clear();
    m_path = info._sceneName;
    // Chosen once per run; report() and writeModels() use m_progress without a null test.
    m_progress = m_progressHandler ? m_progressHandler : m_ownProgress.get();
    m_progress->info = caption;
    const QString &path = info._sceneName;
    // Needed on every way out. The mesh table points into the instance list of info, which belongs
    // to the caller, so its rows must not outlive this call.
    const auto done = [this] {
        m_progress->stage = 0;
        m_progress->stageCount = 0;
        m_meshTable.clear();
    };

    writePreprocess(info);
    if (path.isEmpty()) {
        done();
        return fail(path, QStringLiteral("Could not create zip : the project has no file name"));
    }

    // The new project goes to a temporary file beside the target, which replaces the
    // target in one step once it is complete.
    QSaveFile file(path);
    // The early returns from here on need no cancelWriting(): a QSaveFile destroyed without
    // commit() drops its temporary file and leaves the target as it was.
    if (!file.open(QIODevice::WriteOnly)) {
        done();
        return fail(path, QStringLiteral("Could not create zip ") + path + QStringLiteral(": ")
                              + file.errorString());
    }
    QuaZip zip(&file);
    // QuaZip would otherwise close the device along with the archive, but a QSaveFile may be ended
    // only by commit() or cancelWriting(); calling close() on it aborts the program.
    zip.setAutoClose(false);
    if (!zip.open(QuaZip::mdCreate)) {
        done();
        return fail(path, QStringLiteral("Could not create zip ") + path
                              + QStringLiteral(" (zip error %1)").arg(zip.getZipError()));
    }
    // The entry is opened without a password (nullptr), and the 0 is the CRC argument, which
    // matters only for encryption.
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QLatin1String(SceneTag::ZIP_IN_FILE)),
                    nullptr, 0, DeflateMethod, FastestLevel)) {
        zip.close();
        done();
        return fail(path, QStringLiteral("Could not create zipInFile")
                              + QLatin1String(SceneTag::ZIP_IN_FILE));
    }

    // Data runs from xml through buffer, entry and zip to file. Each holds a reference to the
    // next, so the order of declaration also gives the right order of destruction.
    TrelEntryBuffer buffer(entry);
    QXmlStreamWriter xml(&buffer);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    try {
        writeScene(xml);
    } catch (WriterStatus status) {
        // A text already set, as by writeSupports(), names the cause more exactly and is kept. It
        // has to be settled before cancelWriting() below.
        if (status != WriteCanceled && m_failure.isEmpty())
            m_failure = streamFailure(xml, buffer, file);
        // Entry and archive are closed while the file can still take their last bytes; only then
        // is the temporary file given up. Errors here do not matter any more.
        entry.close();
        zip.close();
        file.cancelWriting();
        done();
        // A cancel is no failure: the result has no message and nothing is logged as critical.
        if (status == WriteCanceled) {
            TrelDB::TrelSceneWriteResult result;
            result.status = TrelDB::TrelSceneWriteResult::Canceled;
            result.path = path;
            return result;
        }
        return fail(path, QStringLiteral("Could not write ") + path + m_failure);
    }
    xml.writeEndDocument();

    // Every step has to succeed before the old project is replaced.
    QString failure;
    // The end of the XML is still in the block, so it must be flushed before the entry is closed.
    // After an XML error the flush is skipped, since the archive is dropped anyway.
    if (xml.hasError() || !buffer.flushAll())
        failure = streamFailure(xml, buffer, file);
    // Closing finishes the compressed data and can itself fail, so the error is read after the
    // close. The first failure found is the one reported.
    entry.close();
    if (failure.isEmpty() && entry.getZipError() != UNZ_OK)
        failure = writeFailure(file) + QStringLiteral(" (zip error %1)").arg(entry.getZipError());
    // Writes the archive's central directory, without which readers cannot find the entry; hence a
    // second test after the close.
    zip.close();
    if (failure.isEmpty() && zip.getZipError() != UNZ_OK)
        failure = writeFailure(file) + QStringLiteral(" (zip error %1)").arg(zip.getZipError());
    if (!failure.isEmpty()) {
        file.cancelWriting();
        done();
        return fail(path, QStringLiteral("Could not write ") + path + failure);
    }
    // Moves the temporary file over the target. Up to here the old project is untouched.
    if (!file.commit()) {
        done();
        return fail(path, QStringLiteral("Could not write ") + path + writeFailure(file));
    }
    done();
    TrelDB::TrelSceneWriteResult result;
    result.status = TrelDB::TrelSceneWriteResult::Written;
    result.path = path;
    return result;
}

// Groups the records by mesh so that a mesh used several times is written once. Instances a, b and
// c with meshes M, N and M give two rows: M with a and c, then N with b. Every row has at least
// one record, and every record in it a non-null instance; writeModel() and writeObject() rely on
// both.
void TrelSceneExporter::writePreprocess(const TrelDB::TrelSceneWriteInfo &info)
{
    m_meshTable.clear();
    // Maps a mesh to its row number, not to the row's address, so that it stays right while the
    // table grows.
    QHash<const TrelModelData *, size_t> rowOf;
    for (const TrelDB::TrelModelInstanceWithSupports &record : info._instanceList) {
        if (!record._instance)
            continue;
        TrelCollectModelVisitor collect;
        record._instance->accept(collect);
        const TrelModelData *mesh = collect.getModelData();
        if (!mesh) {
            qWarning().noquote() << "A model without mesh is not saved:" << record._name;
            continue;
        }
        auto row = rowOf.find(mesh);
        if (row == rowOf.end()) {
            // The size before emplace_back() is the number of the row about to be added, so these
            // two lines must keep their order.
            row = rowOf.insert(mesh, m_meshTable.size());
            m_meshTable.emplace_back(mesh, RecordList());
        }
        // Stores the address of the caller's record, not a copy.
        m_meshTable[*row].second.append(&record);
    }
}

// Called for each vertex and triangle, so a cancel takes effect within one element. The cancel is
// tested first and wins when both apply. A failed buffer write shows up here as an XML error.
void TrelSceneExporter::poll(const QXmlStreamWriter &xml) const
{
    trelThrowIfCancelled(&m_cancelFlag, WriteCanceled);
    if (xml.hasError())
        throw WriteFailed;
}

// Expects the share of the current stage, that is of one mesh, not of the whole save.
void TrelSceneExporter::report(float fraction)
{
    m_progress->updateProgress(std::clamp(fraction, 0.0f, 1.0f));
}

// Opens the two outer elements and fills them in a fixed order. Any of the calls may throw; the
// elements then stay open, which does no harm because write() discards the file.
void TrelSceneExporter::writeScene(QXmlStreamWriter &xml)
{
    xml.writeStartElement(tag(SceneTag::PROJECT));
    // Leaves out the first 8 characters of the version string; a string no longer than that gives
    // an empty attribute.
    xml.writeAttribute(tag(SceneTag::APP_VERSION), QString::fromLatin1(Trel::VersionString).mid(8));
    writeMetaData(xml);
    xml.writeStartElement(tag(SceneTag::RESOURCE));
    writeModels(xml);
    writePrinterInfo(xml);
    writeProfile(xml);
    writePrintModelType(xml);
    writeManufacturer(xml);
    xml.writeEndElement();
    xml.writeEndElement();
}

void TrelSceneExporter::writeMetaData(QXmlStreamWriter &xml)
{
    xml.writeEmptyElement(tag(SceneTag::META_DATA));
}

// Each row of the mesh table is one progress stage, numbered from 1. With an empty table the
// element is still written, without content, and no stage is set.
void TrelSceneExporter::writeModels(QXmlStreamWriter &xml)
{
    xml.writeStartElement(tag(SceneTag::MODELS));
    int stage = 1;
    for (const auto &[mesh, records] : m_meshTable) {
        m_progress->stage = stage++;
        m_progress->stageCount = int(m_meshTable.size());
        writeModel(xml, *mesh, records);
    }
    xml.writeEndElement();
}

// Writes the geometry once, then one object for each instance that uses it.
void TrelSceneExporter::writeModel(QXmlStreamWriter &xml, const TrelModelData &mesh,
                                   const RecordList &records)
{
    xml.writeStartElement(tag(SceneTag::MODEL));
    // The name of the first record stands for the whole group.
    xml.writeAttribute(tag(SceneTag::FILE_NAME), records.first()->_name);
    xml.writeStartElement(tag(SceneTag::MESHES));
    xml.writeStartElement(tag(SceneTag::MESH));
    writeVertexes(xml, mesh);
    writeTriangles(xml, mesh);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(tag(SceneTag::OBJECTS));
    for (const TrelDB::TrelModelInstanceWithSupports *record : records)
        writeObject(xml, *record);
    xml.writeEndElement();
    xml.writeEndElement();
}

// Covers the first half of the stage. Coordinates are the mesh's own, without any placement,
// because all instances of the mesh share them; writeTransfrom() adds each placement.
void TrelSceneExporter::writeVertexes(QXmlStreamWriter &xml, const TrelModelData &mesh)
{
    xml.writeStartElement(tag(SceneTag::VERTEXES));
    if (const QList<QVector3D> *vertices = mesh.getVertexArray()) {
        const qsizetype count = vertices->size();
        // Limits the reports to about 30 per mesh. For 3000 vertices step is 100, so the first
        // report comes at j = 100 with 100 / 3000 * 0.5, about 0.017. Below 30 vertices step is 0
        // and every vertex reports.
        const qsizetype step = count / 30;
        qsizetype counted = 0;
        for (qsizetype j = 0; j < count; ++j) {
            poll(xml);
            if (++counted > step) {
                report(float(double(j) / double(count) * 0.5));
                counted = 0;
            }
            const QVector3D &v = vertices->at(j);
            xml.writeStartElement(tag(SceneTag::VERTEX));
            xml.writeAttribute(tag(SceneTag::X), fixed(v.x(), 6));
            xml.writeAttribute(tag(SceneTag::Y), fixed(v.y(), 6));
            xml.writeAttribute(tag(SceneTag::Z), fixed(v.z(), 6));
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();
}

// Covers the second half of the stage. Indices are written as stored, counted from 0; they fit
// because writeVertexes() writes every vertex in list order.
void TrelSceneExporter::writeTriangles(QXmlStreamWriter &xml, const TrelModelData &mesh)
{
    xml.writeStartElement(tag(SceneTag::TRIANGLES));
    if (const QList<unsigned int> *indices = mesh.getIndexArray()) {
        const qsizetype count = indices->size();
        // Counted in triangles, whereas j counts indices: 9000 indices are 3000 triangles, step is
        // 100, and the first report comes at j = 300 with about 0.517.
        const qsizetype step = count / 3 / 30;
        qsizetype counted = 0;
        // The test on j + 2 keeps all three reads inside the list; one or two indices left over at
        // the end are not written.
        for (qsizetype j = 0; j + 2 < count; j += 3) {
            poll(xml);
            if (++counted > step) {
                report(float(0.5 + double(j) / double(count) * 0.5));
                counted = 0;
            }
            xml.writeStartElement(tag(SceneTag::TRIANGLE));
            xml.writeAttribute(tag(SceneTag::V1), QString::number(indices->at(j)));
            xml.writeAttribute(tag(SceneTag::V2), QString::number(indices->at(j + 1)));
            xml.writeAttribute(tag(SceneTag::V3), QString::number(indices->at(j + 2)));
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();
}

void TrelSceneExporter::writeObject(QXmlStreamWriter &xml,
                                    const TrelDB::TrelModelInstanceWithSupports &record)
{
    const TrelModelInstance &instance = *record._instance;
    xml.writeStartElement(tag(SceneTag::OBJECT));
    xml.writeTextElement(tag(SceneTag::UNIT), instance.getValueUnit());
    xml.writeTextElement(tag(SceneTag::MIRROR), integer(instance.getMirrorFlag()));
    writeTransfrom(xml, instance);
    // A null list writes no supports at all, while an empty list still goes to writeSupports(),
    // which then passes on empty chains.
    if (record._supportInstanceList)
        writeSupports(xml, record);
    xml.writeEndElement();
}

// The attitude is stored twice, as Euler angles in degrees and as a quaternion, both taken from
// the same value. Whoever changes one has to keep the other in step.
void TrelSceneExporter::writeTransfrom(QXmlStreamWriter &xml, const TrelModelInstance &instance)
{
    xml.writeStartElement(tag(SceneTag::TRANSFORM));
    writeAttr3D(xml, SceneTag::TRANSLATION, instance.getPosition());
    const QQuaternion attitude = instance.getAttitude();
    writeAttr3D(xml, SceneTag::ROTATION, attitude.toEulerAngles());
    writeAttr4D(xml, SceneTag::QUATERNION, attitude.scalar(), attitude.vector());
    writeAttr3D(xml, SceneTag::SCALE, instance.getScale());
    xml.writeEndElement();
}

// Turns the support instances of one record into chains and writes those. The bridge is asked for
// only when there are supports, so scenes without any can be saved with no bridge installed.
void TrelSceneExporter::writeSupports(QXmlStreamWriter &xml,
                                      const TrelDB::TrelModelInstanceWithSupports &record)
{
    TrelSupportChains chains;
    if (!record._supportInstanceList->isEmpty()) {
        // A bridge set on this object takes precedence over the installed one.
        TrelProjectSupportBridge *bridge
            = m_supportBridge ? m_supportBridge : TrelProjectSupportBridge::installed();
        if (!bridge) {
            // Writing the model without them would lose the supports without a word.
            m_failure = QStringLiteral(": the supports of ") + record._name
                        + QStringLiteral(" cannot be read for saving");
            // Caught in write(), which keeps the text set above and puts the path in front of it;
            // hence the leading colon.
            throw WriteFailed;
        }
        chains = bridge->chainsOf(*record._instance, *record._supportInstanceList);
    }
    // The chain writer is given only the XML stream, not the cancel flag, so the poll after it
    // picks up both a cancel and a write error.
    TrelSupportChainWriter(xml).writeSupports(chains);
    poll(xml);
}

// Writes two sibling elements, the device and the printer, from the property held by this object,
// not from the write info.
void TrelSceneExporter::writePrinterInfo(QXmlStreamWriter &xml)
{
    const TrelPrinterProperty::PrinterType &type = m_printerProperty.printerType;
    xml.writeStartElement(tag(PrinterTag::DEVICE));
    xml.writeAttribute(tag(PrinterTag::DEVICE_TYPE), type.type);
    xml.writeAttribute(tag(PrinterTag::DEVICE_WIDTH), integer(type.width));
    xml.writeAttribute(tag(PrinterTag::DEVICE_HEIGHT), integer(type.height));
    xml.writeAttribute(tag(PrinterTag::DEVICE_Z), integer(type.z));
    xml.writeAttribute(tag(PrinterTag::DEVICE_PIXEL_SIZE), fixed(type.pixel_size, 3));
    xml.writeEndElement();
    xml.writeStartElement(tag(PrinterTag::PRINTER));
    xml.writeAttribute(tag(PrinterTag::PRINTER_IP), m_printerProperty.ip);
    xml.writeAttribute(tag(PrinterTag::PRINTER_SN), m_printerProperty.sn);
    xml.writeAttribute(tag(PrinterTag::PRINTER_ALIAS), m_printerProperty.alias);
    xml.writeEndElement();
}

// Slice and resin are child elements of the profile. The XML writer accepts attributes only before
// an element's first child, so a new profile attribute belongs above the start of the slice
// element.
void TrelSceneExporter::writeProfile(QXmlStreamWriter &xml)
{
    const Profile &p = m_profile;
    const SliceParameter &s = p.slice;
    xml.writeStartElement(tag(ProfileTag::PROFILE));
    xml.writeAttribute(tag(ProfileTag::PROFILE_NAME), p.name);
    xml.writeAttribute(tag(ProfileTag::PROFILE_LOGOPATH), p.logoPath);
    xml.writeAttribute(tag(ProfileTag::PROFILE_MODELTYPE), p.modelType);
    xml.writeAttribute(tag(ProfileTag::PROFILE_APPLICATION), p.application);
    xml.writeAttribute(tag(ProfileTag::PROFILE_MATERIAL), p.material);
    xml.writeAttribute(tag(ProfileTag::PROFILE_VISIABLE),
                       p.visiable ? QStringLiteral("1") : QStringLiteral("0"));

    xml.writeStartElement(tag(ProfileTag::PROFILE_SLICE));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_THICKNESS), fixed(s.thickness, 3));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_BOTTOMLAYERS), integer(s.bottom_layers));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_EXPOSURE), integer(s.exposure));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_COOLDOWN), integer(s.cooldown));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_SPEED), general(s.speed));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_CHECK_BLUR), integer(s.check_blur));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_BLUR), integer(s.blur));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_SHRINK_IN), general(s.shrink_in));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_SHRINK_OUT), general(s.shrink_out));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_SHRINK_IN_BOTTOM),
                       general(s.shrink_in_bottom));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_SHRINK_OUT_BOTTOM),
                       general(s.shrink_out_bottom));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_OFFSET_X), general(s.offset_x));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_OFFSET_Y), general(s.offset_y));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_OFFSET_Z), general(s.offset_z));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_TRANSITION_LAYERS),
                       integer(s.transition_layers));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_HEIGHT), general(s.height));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_EXPOSURE_BOTTOM), integer(s.exposure_bottom));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_COOLDOWN_BOTTOM), integer(s.cooldown_bottom));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_SPEED_BOTTOM), general(s.speed_bottom));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_HEIGHT_BOTTOM), general(s.height_bottom));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_LEDPOWER), integer(s.led_power));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_ANTI_ALIASING_LEVEL),
                       integer(s.anti_aliasing_level));
    xml.writeAttribute(tag(ProfileTag::PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL),
                       integer(s.anti_aliasing_grey_level));
    xml.writeEndElement();

    // The slice element is closed by now, which makes this its sibling and not its child.
    xml.writeStartElement(tag(ProfileTag::PROFILE_RESIN));
    xml.writeAttribute(tag(ProfileTag::PROFILE_RESIN_DENSITY), fixed(p.resin.density, 3));
    xml.writeAttribute(tag(ProfileTag::PROFILE_RESIN_PRICE), fixed(p.resin.price, 3));
    xml.writeAttribute(tag(ProfileTag::PROFILE_RESIN_CURRENCY), p.resin.currency);
    xml.writeEndElement();
    xml.writeEndElement();
}

// Uses the same attribute name as writeManufacturer(); only the element tells the two values
// apart.
void TrelSceneExporter::writePrintModelType(QXmlStreamWriter &xml)
{
    qCDebug(lcTrelModelio).noquote() << "writeeeeeeeeeeeeeeee:" << m_modelType;
    xml.writeStartElement(tag(PrinterTag::PRINT_MODEL_TYPE));
    xml.writeAttribute(tag(PrinterTag::TYPE_NAME), m_modelType);
    xml.writeEndElement();
}

void TrelSceneExporter::writeManufacturer(QXmlStreamWriter &xml)
{
    qCDebug(lcTrelModelio).noquote() << "writeeeeeeeeeeeeeeee:" << m_manufacturer;
    xml.writeStartElement(tag(PrinterTag::MANUFACTURER));
    xml.writeAttribute(tag(PrinterTag::TYPE_NAME), m_manufacturer);
    xml.writeEndElement();
}

// Writes a vector as an element of the given name with one attribute per axis.
void TrelSceneExporter::writeAttr3D(QXmlStreamWriter &xml, const char *name, const QVector3D &value)
{
    xml.writeStartElement(tag(name));
    xml.writeAttribute(tag(SceneTag::X), general(value.x()));
    xml.writeAttribute(tag(SceneTag::Y), general(value.y()));
    xml.writeAttribute(tag(SceneTag::Z), general(value.z()));
    xml.writeEndElement();
}

// The scalar part goes in as W ahead of the vector part, matching the argument order of
// QQuaternion.
void TrelSceneExporter::writeAttr4D(QXmlStreamWriter &xml, const char *name, float scalar,
                                    const QVector3D &value)
{
    xml.writeStartElement(tag(name));
    xml.writeAttribute(tag(SceneTag::W), general(scalar));
    xml.writeAttribute(tag(SceneTag::X), general(value.x()));
    xml.writeAttribute(tag(SceneTag::Y), general(value.y()));
    xml.writeAttribute(tag(SceneTag::Z), general(value.z()));
    xml.writeEndElement();
}

// Makes both types known to Qt under their qualified names, so that queued connections can copy
// them between threads. It belongs before the first such connection is used.
void TrelDB::registerMetaTypes()
{
    qRegisterMetaType<TrelDB::TrelSceneWriteInfo>("TrelDB::TrelSceneWriteInfo");
    qRegisterMetaType<TrelDB::TrelSceneWriteResult>("TrelDB::TrelSceneWriteResult");
}

#include "moc_TrelSceneExporter.cpp"
