/*
 * Turns the first entry of a project archive into a SceneInfo, pulled through one XML stream
 * reader. readScene clears the per-read state, opens the archive and starts readDocument, which
 * descends through the parse methods. Each of them loops over one element with readToEndElement,
 * so they share the cursor m_xml and must read an element's attributes before advancing it.
 * Vertices, triangles, models and support records are counted over the whole document and held
 * against budgets. Trouble in the descent is thrown as a LoaderStatus, which readScene turns into
 * a ReadResult. Mesh indices are checked last, before the scene is handed out.
 */
#include "modelio/TrelSceneImporter.h"

#include "modelio/TrelLoadingError.h"
#include "modelio/TrelModelLoader.h"
#include "modelio/TrelProjectFormat.h"
#include "modelio/TrelProjectSupports.h"
#include "modelio/TrelXmlMeshSupport.h"
#include "modelio/TrelZipPackage.h"
#include "scene/TrelConstants.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelProgressHandler.h"
#include "scenegraph/TrelResult.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QQuaternion>
#include <QStringList>
#include <QVector2D>

#include <algorithm>
#include <new>
#include <utility>

namespace {

using namespace TrelProjectFormat;
using Status = TrelModelLoader::LoaderStatus;

QMutex s_versionLock;
// Shared by every importer in the process, so it may only be touched with s_versionLock held. It
// holds the version from the project element read last, by whichever importer read it.
QString s_version;

} // namespace

TrelSceneImporter::TrelSceneImporter() = default;

TrelSceneImporter::~TrelSceneImporter() = default;

// Returns a copy made under the lock, so the caller's string does not change when another importer
// starts a project. The value is set as soon as a project's start tag is read, so it also changes
// when that read later fails or is cancelled.
QString TrelSceneImporter::trelFileFromAppVersion()
{
    QMutexLocker lock(&s_versionLock);
    return s_version;
}

bool TrelSceneImporter::compareVersion(const QString &version)
{
    if (version.isEmpty())
        return true;
    const QStringList given = version.split(QLatin1Char('.'));
    // The first 8 characters of VersionString are not part of the number, so a change to that
    // prefix has to change this offset too.
    const QStringList own = QString::fromLatin1(Trel::VersionString).mid(8).split(QLatin1Char('.'));
    // The bound keeps both at() calls inside their lists. A given version without a dot has size
    // 1, so the loop does not run and the answer is true.
    for (qsizetype i = 0; i < own.size() && i < given.size() - 1; ++i) {
        const int mine = own.at(i).toInt();
        const int theirs = given.at(i).toInt();
        if (mine > theirs)
            return true;
        if (mine < theirs)
            return false;
    }
    // All compared parts were equal, which counts as readable.
    return true;
}

TrelSceneImporter::ReadResult TrelSceneImporter::readScene(const QString &path)
{
    // The kind of file is tested before anything opens it, so such a path gets its own message
    // instead of the general one for a failed open.
    if (trelIsUnreadableKind(path)) {
        ReadResult result;
        result.message = trelLoadingError(path, trelNotRegularFileText());
        qCritical().noquote() << result.message;
        return result;
    }
    QFile file(path);
    if (!trelOpenRegularFile(file)) {
        ReadResult result;
        result.message
            = trelLoadingError(path, QStringLiteral("  cannot be opened by QuaZip::mdUnzip."));
        qCritical().noquote() << result.message;
        return result;
    }
    return readScene(file, path);
}

TrelSceneImporter::ReadResult TrelSceneImporter::readScene(QIODevice &device,
                                                           const QString &fileName)
{
    // An importer can be used for several reads, so everything one read gathers is reset here. A
    // counter left out would carry into the next file's budget, and a leftover m_seenPrinter would
    // put the previous file's printer into the new scene.
    m_fileName = fileName;
    m_lastFraction = 0.0f;
    m_scene = SceneInfo();
    m_meshSize = {};
    m_models = 0;
    m_supportRecords = 0;
    m_message.clear();
    m_warning.clear();
    m_seenProject = false;
    m_seenPrinter = false;
    m_printerIp.clear();
    m_printerSn.clear();
    m_printerAlias.clear();
    m_chains.beginObject();

    ReadResult result;
    // Common exit for failures. It takes the reader off the entry, because package is local to
    // this call while m_xml lives on and would otherwise keep a pointer to a destroyed device. The
    // cancelled and the successful exits do the same.
    const auto failed = [&](const QString &message) {
        result.status = ReadResult::Failed;
        result.message = message;
        qCritical().noquote() << message;
        m_xml.setDevice(nullptr);
        return result;
    };

    // An archive of no entry at all is only its closing record.
    if (device.seek(0) && device.peek(4) == QByteArrayLiteral("PK\x05\x06"))
        return failed(trelLoadingError(
            QString(), QStringLiteral(" get the first file in the archive file ") + fileName));
    TrelZipPackage package(device);
    if (!package.open())
        return failed(
            trelLoadingError(fileName, QStringLiteral("  cannot be opened by QuaZip::mdUnzip.")
                                           + QStringLiteral(" It is no project archive: ")
                                           + package.errorString() + QLatin1Char('.')));
    if (package.entryNames().isEmpty())
        return failed(trelLoadingError(
            QString(), QStringLiteral(" get the first file in the archive file ") + fileName));
    QIODevice *entry = package.openFirstEntry();
    if (!entry)
        return failed(trelLoadingError(
            package.entryName(), QStringLiteral("  cannot be opened. ") + package.errorString()
                                     + QStringLiteral(" (in ") + fileName + QStringLiteral(").")));
    // At least 1, because reportProgress divides by it.
    m_entrySize = std::max<qint64>(package.entrySize(), 1);
    m_xml.setDevice(entry);

    // The parse methods leave by exception from any depth. Whatever they had put into m_scene
    // stays there unused until the next read resets it.
    try {
        readDocument();
    } catch (const std::bad_alloc &) {
        return failed(
            trelLoadingError(fileName, QStringLiteral("  is too large for the memory available.")));
    } catch (Status status) {
        m_xml.setDevice(nullptr);
        // Cancelling is no error: the result carries no message and nothing is logged.
        if (status == TrelModelLoader::LoadCanceled) {
            result.status = ReadResult::Canceled;
            return result;
        }
        // Damaged data can look like a format error to the parser. When the entry itself reports
        // an error, that is the real cause and is reported in place of m_message.
        if (!package.entryError().isEmpty())
            return failed(trelLoadingError(fileName, QStringLiteral("  ") + package.entryError()
                                                         + QLatin1Char('.')));
        return failed(m_message);
    }

    // The entry's checksum is tested at its end: read what the document left, so that a
    // damaged entry is not taken for a document that merely breaks off.
    char rest[1 << 14];
    while (entry->read(rest, sizeof rest) > 0) {
    }
    const QString entryError = package.entryError();
    if (!entryError.isEmpty())
        return failed(
            trelLoadingError(fileName, QStringLiteral("  ") + entryError + QLatin1Char('.')));
    // Without a project element nothing usable was read, so this is a failure. The parser's error
    // is named if there is one, otherwise the missing element.
    if (!m_seenProject) {
        const QString why = m_xml.hasError()
                                ? TrelXmlMesh::errorText(m_xml) + QStringLiteral(" at ")
                                      + TrelXmlMesh::place(m_xml)
                                : QStringLiteral("it has no \"project\" element");
        return failed(trelLoadingError(fileName, QStringLiteral("  is not a project file: ") + why
                                                     + QLatin1Char('.')));
    }
    // From here on a broken document is only worth a warning: the loops ended at the break, and
    // what they had read up to there is kept in m_scene.
    if (m_xml.hasError()) {
        m_warning = trelLoadingError(
            fileName, QStringLiteral("  breaks off: ") + TrelXmlMesh::errorText(m_xml)
                          + QStringLiteral(" at ") + TrelXmlMesh::place(m_xml)
                          + QStringLiteral("; only what comes before it was read."));
        qWarning().noquote() << m_warning;
    }
    // Runs for a document that breaks off as well, since a triangle list may have been kept whose
    // vertices are incomplete.
    try {
        checkMeshes();
    } catch (Status) {
        return failed(m_message);
    }
    m_xml.setDevice(nullptr);

    // The printer's identity is merged only now, because parsePrinterProperty replaces the whole
    // _printerProperty. Done at once in parsePrinter, it would be lost whenever the device element
    // came second. If a printer element was seen, its three values win over those on the device
    // element, even when they are empty.
    if (m_seenPrinter) {
        m_scene._printerProperty.ip = m_printerIp;
        m_scene._printerProperty.sn = m_printerSn;
        m_scene._printerProperty.alias = m_printerAlias;
    }
    result.status = ReadResult::Read;
    result.warning = m_warning;
    result.scene = std::move(m_scene);
    // Brings the moved-from member back to a defined empty state.
    m_scene = SceneInfo();
    return result;
}

void TrelSceneImporter::readDocument()
{
    // The first call stops at the project start tag itself, later calls at the elements below it,
    // so one loop handles both. It ends at the project's end tag.
    const QLatin1String project = tag(SceneTag::PROJECT);
    while (readToEndElement(project)) {
        if (isElement(SceneTag::PROJECT)) {
            m_seenProject = true;
            QMutexLocker lock(&s_versionLock);
            s_version = attribute(SceneTag::APP_VERSION).toString();
        } else if (isElement(SceneTag::RESOURCE)) {
            parseResource();
        }
    }
}

// The one reading primitive: the next start element (true), or the end of the element
// named tag, the end of the document or a broken document (false).
bool TrelSceneImporter::readToEndElement(QLatin1String name)
{
    // Every parse loop passes through here, which is why progress and cancelling need no code of
    // their own in most of them. Since any start element is returned whatever its depth, a loop
    // that ignores an element goes on into that element's children. The callback throws through
    // failHere, so a document that declares entities is not read further.
    reportProgress();
    checkCancel();
    return TrelXmlMesh::readToEndElement(m_xml, name, [this] {
        failHere(QStringLiteral("declares entities, which no project file has"));
    });
}

bool TrelSceneImporter::isElement(const char *name) const
{
    return m_xml.name() == QLatin1String(name);
}

// The view points into the reader's data for the current start element. Callers convert it with
// toString or a number function before the next read.
QStringView TrelSceneImporter::attribute(const char *name) const
{
    return m_xml.attributes().value(QLatin1String(name));
}

// Moves the cursor to the end tag of the current element, so its attributes must have been read
// before. Text inside child elements is left out.
QString TrelSceneImporter::readText()
{
    return m_xml.readElementText(QXmlStreamReader::SkipChildElements);
}

// Does not return: it stores the message with the current place in the document and throws, so
// callers need no code for what follows a failure.
void TrelSceneImporter::failHere(const QString &what)
{
    m_message
        = trelLoadingError(m_fileName, QStringLiteral("  ") + what + QStringLiteral(" (")
                                           + TrelXmlMesh::place(m_xml) + QStringLiteral(")."));
    throw TrelModelLoader::LoadFailed;
}

// m_meshSize holds the totals of all meshes read so far, so many small meshes reach the limit just
// as one large mesh does.
void TrelSceneImporter::checkBudget()
{
    const QString over = TrelReadBudget::overBudget(m_meshSize);
    // The budget text is a finished sentence of its own. Outer blanks and its last character are
    // cut, because failHere adds the indent, the place and the closing full stop.
    if (!over.isEmpty())
        failHere(over.trimmed().chopped(1));
}

void TrelSceneImporter::checkCancel()
{
    trelThrowIfCancelled(m_cancelFlag, TrelModelLoader::LoadCanceled);
}

void TrelSceneImporter::reportProgress()
{
    if (!m_progressHandler)
        return;
    // The offset counts characters and the entry size need not match it exactly, so the fraction
    // is capped at 1.
    const float fraction
        = std::min(1.0f, float(double(m_xml.characterOffset()) / double(m_entrySize)));
    // Reports only after more than one percent of progress, which keeps the handler from being
    // called for every element. With an entry size of 200000 the first report comes once the
    // offset has passed 2000.
    if (fraction > m_lastFraction + 0.01f) {
        m_progressHandler->updateProgress(fraction);
        m_lastFraction = fraction;
    }
}

void TrelSceneImporter::parseResource()
{
    const QLatin1String resource = tag(SceneTag::RESOURCE);
    while (readToEndElement(resource)) {
        if (isElement(SceneTag::MODELS)) {
            const QLatin1String models = tag(SceneTag::MODELS);
            while (readToEndElement(models)) {
                if (isElement(SceneTag::MODEL))
                    parseModel();
            }
        } else if (isElement(PrinterTag::DEVICE)) {
            parsePrinterProperty();
        } else if (isElement(PrinterTag::PRINTER)) {
            parsePrinter();
        } else if (isElement(ProfileTag::PROFILE)) {
            parseProfile();
        } else if (isElement(PrinterTag::PRINT_MODEL_TYPE)) {
            m_scene._modelType = attribute(PrinterTag::TYPE_NAME).toString();
        } else if (isElement(PrinterTag::MANUFACTURER)) {
            m_scene._manufacturer = attribute(PrinterTag::TYPE_NAME).toString();
        }
    }
}

void TrelSceneImporter::parsePrinterProperty()
{
    TrelPrinterProperty printer;
    TrelPrinterProperty::PrinterType &type = printer.printerType;
    type.type = attribute(PrinterTag::DEVICE_TYPE).toString();
    type.width = toInt(attribute(PrinterTag::DEVICE_WIDTH));
    type.height = toInt(attribute(PrinterTag::DEVICE_HEIGHT));
    type.z = toInt(attribute(PrinterTag::DEVICE_Z));
    type.pixel_size = toFloat(attribute(PrinterTag::DEVICE_PIXEL_SIZE));
    // Only the exact lower-case word counts; anything else, or no attribute, gives false.
    type.rotation = attribute(PrinterTag::DEVICE_ROTATION) == QLatin1String("true");
    // Files of old versions kept the chosen printer on "Device".
    printer.ip = attribute(PrinterTag::PRINTER_IP).toString();
    printer.sn = attribute(PrinterTag::PRINTER_SN).toString();
    printer.alias = attribute(PrinterTag::PRINTER_ALIAS).toString();
    m_scene._printerProperty = printer;
}

// Keeps the values aside instead of writing them to m_scene; readScene merges them after the
// document, so the order of the device and printer elements does not matter.
void TrelSceneImporter::parsePrinter()
{
    m_seenPrinter = true;
    m_printerIp = attribute(PrinterTag::PRINTER_IP).toString();
    m_printerSn = attribute(PrinterTag::PRINTER_SN).toString();
    m_printerAlias = attribute(PrinterTag::PRINTER_ALIAS).toString();
}

void TrelSceneImporter::parseProfile()
{
    Profile profile;
    profile.name = attribute(ProfileTag::PROFILE_NAME).toString();
    profile.logoPath = attribute(ProfileTag::PROFILE_LOGOPATH).toString();
    profile.modelType = attribute(ProfileTag::PROFILE_MODELTYPE).toString();
    profile.application = attribute(ProfileTag::PROFILE_APPLICATION).toString();
    profile.material = attribute(ProfileTag::PROFILE_MATERIAL).toString();
    // A profile without this attribute is shown. Where it exists, 0 hides the profile and any
    // other number shows it.
    if (m_xml.attributes().hasAttribute(QLatin1String(ProfileTag::PROFILE_VISIABLE)))
        profile.visiable = toInt(attribute(ProfileTag::PROFILE_VISIABLE)) != 0;
    else
        profile.visiable = true;
    // The profile's own attributes had to be read above, since the first step of this loop moves
    // the cursor off its start tag.
    const QLatin1String element = tag(ProfileTag::PROFILE);
    while (readToEndElement(element)) {
        if (isElement(ProfileTag::PROFILE_SLICE))
            parseProfileSliceParameter(profile.slice);
        else if (isElement(ProfileTag::PROFILE_RESIN))
            parseProfileResinParameter(profile.resin);
    }
    m_scene._profile = profile;
}

void TrelSceneImporter::parseProfileSliceParameter(SliceParameter &s)
{
    const auto i = [this](const char *name) { return toInt(attribute(name)); };
    const auto f = [this](const char *name) { return toFloat(attribute(name)); };
    const auto d = [this](const char *name) { return toDouble(attribute(name)); };
    s.thickness = d(ProfileTag::PROFILE_SLICE_THICKNESS);
    s.bottom_layers = i(ProfileTag::PROFILE_SLICE_BOTTOMLAYERS);
    s.exposure = i(ProfileTag::PROFILE_SLICE_EXPOSURE);
    s.cooldown = i(ProfileTag::PROFILE_SLICE_COOLDOWN);
    s.speed = f(ProfileTag::PROFILE_SLICE_SPEED);

    const int checkBlur = i(ProfileTag::PROFILE_SLICE_CHECK_BLUR);
    const int blur = i(ProfileTag::PROFILE_SLICE_BLUR);
    // A switch other than 0 or 1 turns both values off; with a valid switch only the blur sizes 3
    // and 5 are kept. Switch 1 with blur 4 gives 1 and 0, switch 2 with blur 5 gives 0 and 0.
    if (checkBlur == 0 || checkBlur == 1) {
        s.check_blur = checkBlur;
        s.blur = (blur == 3 || blur == 5) ? blur : 0;
    } else {
        s.check_blur = 0;
        s.blur = 0;
    }

    const double shrinkIn = d(ProfileTag::PROFILE_SLICE_SHRINK_IN);
    const double shrinkOut = d(ProfileTag::PROFILE_SLICE_SHRINK_OUT);
    // The limits themselves are excluded, and NaN fails both comparisons, so it is out of range
    // too.
    const auto inRange = [](double v) { return v > -3.0 && v < 3.0; };
    // The pair is kept or dropped together: 0.1 in and 3.0 out sets both to 0.
    if (inRange(shrinkIn) && inRange(shrinkOut)) {
        s.shrink_in = shrinkIn;
        s.shrink_out = shrinkOut;
    } else {
        s.shrink_in = 0.0;
        s.shrink_out = 0.0;
    }
    s.shrink_in_bottom = d(ProfileTag::PROFILE_SLICE_SHRINK_IN_BOTTOM);
    s.shrink_out_bottom = d(ProfileTag::PROFILE_SLICE_SHRINK_OUT_BOTTOM);
    s.offset_x = f(ProfileTag::PROFILE_SLICE_OFFSET_X);
    s.offset_y = f(ProfileTag::PROFILE_SLICE_OFFSET_Y);
    s.offset_z = f(ProfileTag::PROFILE_SLICE_OFFSET_Z);
    const int transition = i(ProfileTag::PROFILE_SLICE_TRANSITION_LAYERS);
    // Values from 2 to 50 are kept, others become 18: 50 stays 50, while 1 and 51 both give 18.
    s.transition_layers = (transition >= 2 && transition <= 50) ? transition : 18;
    s.height = f(ProfileTag::PROFILE_SLICE_HEIGHT);
    s.exposure_bottom = i(ProfileTag::PROFILE_SLICE_EXPOSURE_BOTTOM);
    s.cooldown_bottom = i(ProfileTag::PROFILE_SLICE_COOLDOWN_BOTTOM);
    s.speed_bottom = f(ProfileTag::PROFILE_SLICE_SPEED_BOTTOM);
    s.height_bottom = f(ProfileTag::PROFILE_SLICE_HEIGHT_BOTTOM);
    s.led_power = i(ProfileTag::PROFILE_SLICE_LEDPOWER);
    s.anti_aliasing_level = i(ProfileTag::PROFILE_SLICE_ANTI_ALIASING_LEVEL);
    s.anti_aliasing_grey_level = i(ProfileTag::PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL);
}

void TrelSceneImporter::parseProfileResinParameter(ResinParameter &resin)
{
    resin.density = toFloat(attribute(ProfileTag::PROFILE_RESIN_DENSITY));
    resin.price = toFloat(attribute(ProfileTag::PROFILE_RESIN_PRICE));
    resin.currency = attribute(ProfileTag::PROFILE_RESIN_CURRENCY).toString();
}

void TrelSceneImporter::parseModel()
{
    ModelItem item;
    // One mesh object for the model, created up front so that the meshes and objects elements may
    // come in either order.
    item._modelData = QSharedPointer<TrelModelData>::create();
    item._name = attribute(SceneTag::FILE_NAME).toString();
    const QLatin1String model = tag(SceneTag::MODEL);
    while (readToEndElement(model)) {
        if (isElement(SceneTag::MESHES)) {
            const QLatin1String meshes = tag(SceneTag::MESHES);
            while (readToEndElement(meshes)) {
                if (isElement(SceneTag::MESH))
                    parseMesh(*item._modelData);
            }
        } else if (isElement(SceneTag::OBJECTS)) {
            item._instanceList = parseObjects();
        }
    }
    // Done after the loop, when the instance list is final. All instances of the model share the
    // same mesh object; the vertices are not copied per instance.
    for (const TrelDB::TrelModelInstanceWithSupports &record : std::as_const(item._instanceList))
        record._instance->addChild(item._modelData);
    m_scene._modelItems.append(item);
}

void TrelSceneImporter::parseMesh(TrelModelData &mesh)
{
    const QLatin1String element = tag(SceneTag::MESH);
    while (readToEndElement(element)) {
        if (isElement(SceneTag::VERTEXES))
            parseVertexes(mesh);
        else if (isElement(SceneTag::TRIANGLES))
            parseTriangles(mesh);
    }
}

void TrelSceneImporter::parseVertexes(TrelModelData &mesh)
{
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    // One zero entry per vertex, appended in the same step, so this array always has the length of
    // the vertex array.
    auto picked = QSharedPointer<QList<QVector2D>>::create();
    const QLatin1String element = tag(SceneTag::VERTEXES);
    while (readToEndElement(element)) {
        if (!isElement(SceneTag::VERTEX))
            continue;
        vertices->append(parseAttr3D());
        picked->append(QVector2D(0.0f, 0.0f));
        ++m_meshSize.vertices;
        // Checked after each vertex, so an oversized list is stopped at the limit and not after it
        // has filled the memory.
        checkBudget();
        checkCancel();
    }
    // Also reached when the document breaks off before the first vertex: the read then fails
    // instead of ending with a warning.
    if (vertices->isEmpty())
        failHere(QStringLiteral("format is wrong: a vertex list holds no vertex"));
    mesh.setVertexArray(vertices);
    mesh.setPickedFaceArray(picked);
}

void TrelSceneImporter::parseTriangles(TrelModelData &mesh)
{
    // A flat list with three entries per triangle: triangle 4 takes positions 12 to 14. Whether
    // the numbers name existing vertices is left to checkMeshes, because the vertex list need not
    // have been read yet.
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    const QLatin1String element = tag(SceneTag::TRIANGLES);
    while (readToEndElement(element)) {
        if (!isElement(SceneTag::TRIANGLE))
            continue;
        indices->append(toUInt(attribute(SceneTag::V1)));
        indices->append(toUInt(attribute(SceneTag::V2)));
        indices->append(toUInt(attribute(SceneTag::V3)));
        ++m_meshSize.triangles;
        checkBudget();
        checkCancel();
    }
    if (indices->isEmpty())
        failHere(QStringLiteral("format is wrong: a triangle list holds no triangle"));
    mesh.setIndiceArray(indices);
}

QList<TrelDB::TrelModelInstanceWithSupports> TrelSceneImporter::parseObjects()
{
    QList<TrelDB::TrelModelInstanceWithSupports> list;
    const QLatin1String element = tag(SceneTag::OBJECTS);
    while (readToEndElement(element)) {
        if (isElement(SceneTag::OBJECT))
            list.append(parseObject());
    }
    if (list.isEmpty())
        failHere(QStringLiteral("format is wrong: an object list holds no object"));
    return list;
}

TrelDB::TrelModelInstanceWithSupports TrelSceneImporter::parseObject()
{
    // Counts objects over the whole project, not per model, and before anything is created for the
    // one that goes over the limit.
    if (++m_models > TrelReadBudget::maximumModelsPerProject)
        failHere(QStringLiteral("would produce more than %1 models")
                     .arg(TrelReadBudget::maximumModelsPerProject));
    // Starts a fresh chain for this object. Records and foundations are then collected in m_chains
    // until finishObject, so without this call they could mix with those of the object before.
    m_chains.beginObject();
    TrelDB::TrelModelInstanceWithSupports record;
    record._instance = QSharedPointer<TrelModelInstance>::create();
    TrelModelInstance &instance = *record._instance;
    const QLatin1String element = tag(SceneTag::OBJECT);
    while (readToEndElement(element)) {
        if (isElement(SceneTag::TRANSFORM)) {
            parseTransform(instance);
        } else if (isElement(SceneTag::SUPPORTS)) {
            m_chains.beginSupports();
            const QLatin1String supports = tag(SceneTag::SUPPORTS);
            while (readToEndElement(supports)) {
                if (isElement(SceneTag::SUPPORT))
                    parseSupport();
            }
        } else if (isElement(SceneTag::FOUNDATION)) {
            parseBase();
        } else if (isElement(SceneTag::FONTS)) {
            // Skips the whole subtree. Merely ignoring the start tag would let the loop walk into
            // its children and take a matching name there for a part of this object.
            m_xml.skipCurrentElement();
        } else if (isElement(SceneTag::UNIT)) {
            instance.setValueUnit(readText());
        } else if (isElement(SceneTag::MIRROR)) {
            // The mirror flag appears either as the words TRUE and FALSE or as a number; the words
            // are matched in upper case only.
            const QString text = readText().trimmed();
            if (text == QLatin1String("TRUE"))
                instance.setMirrorFlag(1);
            else if (text == QLatin1String("FALSE"))
                instance.setMirrorFlag(0);
            else
                instance.setMirrorFlag(toInt(text));
        }
    }

    // Supports are built after the whole object has been read, so the instance already has its
    // transform wherever that element stood. It does not have its mesh yet: parseModel adds that
    // after all objects.
    const QList<TrelSupportChainNode> nodes = m_chains.finishObject();
    if (!nodes.isEmpty()) {
        // A bridge set on this importer goes before the installed one. With neither, the model is
        // kept without its supports and a warning is logged.
        TrelProjectSupportBridge *bridge
            = m_supportBridge ? m_supportBridge : TrelProjectSupportBridge::installed();
        if (bridge) {
            TrelProjectSupportBridge::Supports built
                = bridge->buildSupports(record._instance, nodes, m_cancelFlag);
            // The bridge gets the cancel flag and may come back early, so the flag is tested
            // before its result is used.
            checkCancel();
            // Pieces and group are set together or not at all, so a record without pieces has no
            // group from the bridge either.
            if (built.pieces && !built.pieces->isEmpty()) {
                record._supportInstanceList = built.pieces;
                record._supportContainer = built.group;
            }
        } else {
            qWarning().noquote() << trelLoadingError(
                m_fileName, QStringLiteral("  holds supports, which cannot be built here."));
        }
    }
    return record;
}

// Rotation and quaternion both set the attitude, so if a transform has both, the later one in the
// document holds.
void TrelSceneImporter::parseTransform(TrelModelInstance &instance)
{
    const QLatin1String element = tag(SceneTag::TRANSFORM);
    while (readToEndElement(element)) {
        bool numbers = false;
        if (isElement(SceneTag::TRANSLATION)) {
            const QVector3D position = parseAttr3D(&numbers);
            // One bad coordinate drops the whole position: "1", "abc", "3" gives the origin and
            // not a point with a single axis replaced.
            instance.setPosition(numbers ? position : QVector3D(0.0f, 0.0f, 0.0f));
        } else if (isElement(SceneTag::ROTATION)) {
            const QVector3D angles = parseAttr3D(&numbers);
            // The angles are in degrees about the x, y and z axes, as Qt defines them. Without
            // three numbers the result is no rotation, as with the default quaternion below.
            instance.setAttitude(numbers ? QQuaternion::fromEulerAngles(angles)
                                         : QQuaternion::fromEulerAngles(0.0f, 0.0f, 0.0f));
        } else if (isElement(SceneTag::QUATERNION)) {
            const QVector3D vector = parseAttr3D(&numbers);
            const float scalar = toFloat(attribute(SceneTag::W));
            instance.setAttitude(numbers ? QQuaternion(scalar, vector) : QQuaternion());
        } else if (isElement(SceneTag::SCALE)) {
            instance.setScale(parseAttr3D());
        }
    }
}

// Reads the x, y and z attributes of the current element. Callers that need to tell a real zero
// from an unreadable value pass allNumbers, which becomes true only if all three converted.
QVector3D TrelSceneImporter::parseAttr3D(bool *allNumbers) const
{
    bool x = false, y = false, z = false;
    const QVector3D value(toFloat(attribute(SceneTag::X), &x), toFloat(attribute(SceneTag::Y), &y),
                          toFloat(attribute(SceneTag::Z), &z));
    if (allNumbers)
        *allNumbers = x && y && z;
    return value;
}

int TrelSceneImporter::parseNumberText()
{
    return toInt(readText());
}

void TrelSceneImporter::parseSupport()
{
    // Counted over the whole project like the models, so many objects with few supports each also
    // reach the limit.
    if (++m_supportRecords > TrelReadBudget::maximumSupportRecordsPerProject)
        failHere(QStringLiteral("would produce more than %1 support records")
                     .arg(TrelReadBudget::maximumSupportRecordsPerProject));
    TrelSupportRecord record;
    const QLatin1String element = tag(SceneTag::SUPPORT);
    while (readToEndElement(element)) {
        if (isElement(SceneTag::TOP_POINT)) {
            record.topPoint = parseAttr3D();
        } else if (isElement(SceneTag::BOTTOM_POINT)) {
            record.bottomPoint = parseAttr3D();
        } else if (isElement(SceneTag::TOP_NORMAL)) {
            record.topNormal = parseAttr3D();
        } else if (isElement(SceneTag::BOTTOM_NORMAL)) {
            record.bottomNormal = parseAttr3D();
        } else if (isElement(SceneTag::LENGTH)) {
            record.lengthTop = toDouble(attribute(SceneTag::TOP));
            record.lengthBottom = toDouble(attribute(SceneTag::BOTTOM));
        } else if (isElement(SceneTag::PENETRATION)) {
            record.penetrationTop = toDouble(attribute(SceneTag::TOP));
        } else if (isElement(SceneTag::RADIUS)) {
            record.radiusTop = toDouble(attribute(SceneTag::TOP));
            record.radiusMid = toDouble(attribute(SceneTag::MID));
        } else if (isElement(SceneTag::ATTACH_SHAPE)) {
            // Passed on separately because an absent attribute and an empty one give the same
            // empty text.
            const bool hasMid = m_xml.attributes().hasAttribute(QLatin1String(SceneTag::MID));
            record.bodyShape
                = TrelSupportChainReader::bodyShapeOf(attribute(SceneTag::MID).toString(), hasMid);
            record.bottomWord = attribute(SceneTag::BOTTOM).toString();
            record.footShape = TrelSupportChainReader::footShapeOf(record.bottomWord);
        } else if (isElement(SceneTag::INDEX)) {
            // The index and type values below are element text, not attributes, so reading them
            // also moves the cursor to the element's end tag.
            record.index = parseNumberText();
        } else if (isElement(SceneTag::NEXT_INDEX)) {
            record.next = parseNumberText();
        } else if (isElement(SceneTag::TYPE)) {
            record.type = parseNumberText();
        } else if (isElement(SceneTag::HEADTYPE)) {
            record.headType = parseNumberText();
        } else if (isElement(SceneTag::CONNECTS)) {
            record.index1 = toInt(attribute(SceneTag::CONNECT_INDEX_1));
            record.index2 = toInt(attribute(SceneTag::CONNECT_INDEX_2));
        } else if (isElement(SceneTag::GROUNDED) || isElement(SceneTag::TITLEANGLE)) {
            // The text is read only to step past the element; the values are not used.
            readText();
        }
    }
    // Handed over once all child elements are in, since they may come in any order. Linking the
    // records is left to m_chains.
    m_chains.addRecord(record);
}

void TrelSceneImporter::parseBase()
{
    TrelSupportFoundation foundation;
    const QLatin1String element = tag(SceneTag::FOUNDATION);
    while (readToEndElement(element)) {
        if (isElement(SceneTag::FOUNDATION_DATA)) {
            foundation.points.append(QVector3D(toFloat(attribute(SceneTag::FOUNDATION_DATA_X)),
                                               toFloat(attribute(SceneTag::FOUNDATION_DATA_Y)),
                                               toFloat(attribute(SceneTag::FOUNDATION_DATA_Z))));
        } else if (isElement(SceneTag::FOUNDATION_INFO)) {
            // Tells a foundation whose info element was present from one that only lists points.
            foundation.hasInfo = true;
            foundation.baseKind = toInt(attribute(SceneTag::BASETYPE));
            foundation.thickness = toDouble(attribute(SceneTag::BASETHICKNESS));
            foundation.diameter = toDouble(attribute(SceneTag::BASEDIAMETER));
        }
    }
    m_chains.addFoundation(foundation);
}

// A mesh must not be drawn or prepared with a corner naming a vertex it does not have,
// and a model with nothing to show cannot enter the scene.
void TrelSceneImporter::checkMeshes()
{
    for (qsizetype m = 0; m < m_scene._modelItems.size(); ++m) {
        const ModelItem &item = m_scene._modelItems.at(m);
        const QList<QVector3D> *vertices = item._modelData->getVertexArray();
        const QList<unsigned int> *indices = item._modelData->getIndexArray();
        // A mesh without a vertex array counts as 0 vertices, so any triangle in it is rejected
        // below.
        const qsizetype vertexCount = vertices ? vertices->size() : 0;
        const QString model = QStringLiteral("model %1 (%2)").arg(m + 1).arg(item._name);
        // Only a model that is shown by an instance needs triangles. One without instances passes,
        // for example when the document broke off before its objects.
        if (!item._instanceList.isEmpty() && (!indices || indices->isEmpty())) {
            m_message = trelLoadingError(m_fileName, QStringLiteral("  format is wrong: ") + model
                                                         + QStringLiteral(" has no triangles."));
            throw TrelModelLoader::LoadFailed;
        }
        if (!indices)
            continue;
        // Finds the first index at or beyond the vertex count: with 8 vertices, 7 is valid and 8
        // is not.
        const auto bad = std::find_if(indices->cbegin(), indices->cend(),
                                      [&](unsigned int i) { return qsizetype(i) >= vertexCount; });
        if (bad != indices->cend()) {
            // The position in the flat list divided by 3 gives the triangle, counted from 0:
            // position 7 lies in triangle 2. The model number in the same message counts from 1.
            m_message = trelLoadingError(
                m_fileName,
                QStringLiteral("  format is wrong: triangle %1 of ")
                        .arg((bad - indices->cbegin()) / 3)
                    + model + QStringLiteral(" names vertex %1 of %2.").arg(*bad).arg(vertexCount));
            throw TrelModelLoader::LoadFailed;
        }
    }
}
