/*
 * Reads an AMF document, either plain XML or the first entry of a zip archive, into one vertex
 * list and one index list. The work has two phases: the XML walk collects objects and
 * constellations by id in m_models, then the models that placedDirectly() picks are sized by
 * expandedSize() and written by parseModel(). References are resolved only in the second phase, so
 * a constellation can name an object that comes later in the text. The parse methods share the one
 * reader m_xml and leave it further on in the text, so the order of calls follows the document.
 * Wrong input ends the read by an exception, which internalReadFile() passes on after dropping the
 * partial result.
 */
#include "modelio/TrelAMFImporter.h"

#include "modelio/TrelModelioLog.h"
#include "modelio/TrelXmlMeshSupport.h"
#include "modelio/TrelZipPackage.h"
#include "scene/TrelConstants.h"

#include <QDebug>
#include <QIODevice>

#include <algorithm>
#include <set>

using namespace TrelXmlMesh;

namespace {

// AMF's unit words are the system's unit names.
constexpr const char *amfUnits[] = {Trel::Unit::Millimeter, Trel::Unit::Inch, Trel::Unit::Feet,
                                    Trel::Unit::Meter, Trel::Unit::Micron};

} // namespace

TrelAMFImporter::TrelAMFImporter() = default;

TrelAMFImporter::~TrelAMFImporter() = default;

bool TrelAMFImporter::canRead(const QString &path) const
{
    return hasSuffix(path, QStringLiteral("amf"));
}

void TrelAMFImporter::internalReadFile(QIODevice &device, TrelImportedMesh &mesh)
{
    // State of an earlier read goes first. After a throw m_chain can still hold the constellations
    // entered and m_sizes the sizes of that document's ids; the catch block leaves both to be
    // cleared here, and a stale size would be taken for a model of the same id.
    m_vertexBase = 0;
    m_sizes.clear();
    m_parsed = {};
    m_models.clear();
    m_chain.clear();
    try {
        loadAMF(device, mesh);
    } catch (...) {
        m_xml.clear();
        m_models.clear();
        m_outVertices.reset();
        m_outIndices.reset();
        throw;
    }
    // The reader still refers to the device or archive entry it was given; clearing it drops that
    // reference.
    m_xml.clear();
    m_models.clear();
    m_sizes.clear();
}

void TrelAMFImporter::loadAMF(QIODevice &device, TrelImportedMesh &mesh)
{
    // For an archive this is the packed size, so the budget is later measured against the bytes of
    // the file itself and not against the unpacked text.
    m_fileBytes = device.size();
    // The content decides and not the file name, since both forms are read from the same kind of
    // path.
    if (!TrelZipPackage::hasZipSignature(device)) {
        qCDebug(lcTrelModelio) << "not a zip file";
        parseAMFFile(device, device.size(), nullptr, mesh);
        return;
    }
    qCDebug(lcTrelModelio) << "is a zip file!";
    TrelZipPackage package(device);
    if (!package.open())
        fail(QStringLiteral("  cannot be opened: ") + package.errorString() + QLatin1Char('.'));
    QIODevice *entry = package.openFirstEntry();
    if (!entry)
        fail(QStringLiteral("  cannot be opened: ") + package.errorString() + QLatin1Char('.'));
    parseAMFFile(*entry, package.entrySize(), &package, mesh);
}

void TrelAMFImporter::parseAMFFile(QIODevice &text, qint64 textSize, TrelZipPackage *package,
                                   TrelImportedMesh &mesh)
{
    m_xml.clear();
    m_xml.setDevice(&text);
    beginProgress(textSize);

    while (readToEndElement(TrelAMFTag::DOCUMENT)) {
        const QStringView name = m_xml.name();
        if (name == TrelAMFTag::OBJECT) {
            Model model = parseObject();
            m_models.emplace(model.id, std::move(model)); // the first of an id stays
        } else if (name == TrelAMFTag::CONSTELLATION) {
            Model model = parseConstellation();
            // Objects and constellations share one id space: a constellation whose id an earlier
            // object has taken is dropped too.
            m_models.emplace(model.id, std::move(model));
        } else if (name == TrelAMFTag::DOCUMENT) {
            parseUnit(mesh);
        }
    }
    // The archive is asked before the XML reader: an entry that breaks off also leaves malformed
    // XML behind, and the archive's error is the cause worth reporting.
    if (package && !package->entryError().isEmpty())
        fail(QStringLiteral("  cannot be read: ") + package->entryError() + QLatin1Char('.'));
    if (m_xml.hasError())
        fail(QStringLiteral("  format is wrong: it is no well-formed XML at %1: %2.")
                 .arg(place(m_xml), errorText(m_xml)));

    // The pointers lead into m_models, which must not change until the last parseModel() call is
    // done.
    const std::vector<const Model *> roots = placedDirectly();
    // Counted before anything is copied, so that a file over the budget costs nothing.
    TrelReadBudget::MeshSize produced;
    for (const Model *model : roots)
        produced += expandedSize(*model);
    const QString over = TrelReadBudget::overBudget(produced, m_fileBytes);
    if (!over.isEmpty())
        fail(over);
    m_outVertices = QSharedPointer<QList<QVector3D>>::create();
    m_outIndices = QSharedPointer<QList<unsigned int>>::create();
    for (const Model *model : roots)
        parseModel(*model, QMatrix4x4());
    // The mesh gets the lists only when they are complete, so a throw before this point leaves its
    // vertices and indices as they were. The members then let go, and the importer keeps no share
    // in the result.
    mesh.vertices = m_outVertices;
    mesh.indices = m_outIndices;
    m_outVertices.reset();
    m_outIndices.reset();
}

void TrelAMFImporter::failAt(const QString &what)
{
    fail(QStringLiteral("  format is wrong at %1: ").arg(place(m_xml)) + what + QLatin1Char('.'));
}

void TrelAMFImporter::parseUnit(TrelImportedMesh &mesh)
{
    // The unit below is a view into these attributes, so they are held in a local for as long as
    // the view is used.
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const QStringView unit = attributes.value(TrelAMFTag::UNIT).trimmed();
    if (unit.isEmpty())
        return;
    // Letter case does not matter, and what is stored is the system's spelling, not the file's. A
    // missing or blank unit has already returned and leaves mesh.unit untouched.
    for (const char *name : amfUnits) {
        if (unit.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            mesh.unit = QString::fromLatin1(name);
            return;
        }
    }
    failAt(QStringLiteral("unit %1 is no AMF unit").arg(quotedText(unit)));
}

TrelAMFImporter::Model TrelAMFImporter::parseObject()
{
    Model model;
    model.id = parseId(m_xml.attributes().value(TrelAMFTag::ID));
    model.object = QSharedPointer<Object>::create();
    while (readToEndElement(TrelAMFTag::OBJECT)) {
        if (m_xml.name() == TrelAMFTag::MESH)
            model.object->meshes.push_back(parseMesh());
    }
    return model;
}

TrelAMFImporter::Mesh TrelAMFImporter::parseMesh()
{
    Mesh mesh;
    // Taken before the walk, because afterwards the reader stands at the end of the mesh.
    const qint64 line = m_xml.lineNumber();
    // A volume met before the vertices gets the count -1, which turns off the range check in
    // parseTriangle(). The check after the walk makes up for it, and also covers a second vertices
    // element, which replaces the list that earlier volumes were checked against.
    while (readToEndElement(TrelAMFTag::MESH)) {
        const QStringView name = m_xml.name();
        if (name == TrelAMFTag::VERTICES)
            mesh.vertices = parseVertices();
        else if (name == TrelAMFTag::VOLUME)
            mesh.volumes.push_back(parseVolume(mesh.vertices ? mesh.vertices->size() : -1));
    }
    // Volumes read before their vertices are checked here.
    const qsizetype vertexCount = mesh.vertices ? mesh.vertices->size() : 0;
    for (size_t v = 0; v < mesh.volumes.size(); ++v) {
        const QList<unsigned int> &triangles = *mesh.volumes[v];
        // k is a position in the flat index list, with three entries to a triangle: k = 7 is the
        // second corner of triangle 2, counted from 0. In a mesh without vertices the count is 0,
        // so the first index there is gets reported.
        const qsizetype k = firstIndexBeyond(triangles, vertexCount);
        if (k >= 0)
            fail(
                QStringLiteral("  format is wrong: triangle %1 of volume %2 of the mesh at line %3 "
                               "names vertex %4, but the mesh has %5 vertices.")
                    .arg(k / 3)
                    .arg(v)
                    .arg(line)
                    .arg(triangles[k])
                    .arg(vertexCount));
    }
    return mesh;
}

QSharedPointer<QList<QVector3D>> TrelAMFImporter::parseVertices()
{
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    readEach(TrelAMFTag::VERTICES, TrelAMFTag::VERTEX, 1, 0, "task is canceled",
             [&] { vertices->append(parseVertex()); });
    return vertices;
}

QVector3D TrelAMFImporter::parseVertex()
{
    const qint64 line = m_xml.lineNumber();
    // Returns at the first coordinates element with the reader still inside the vertex; what
    // follows in that vertex is left to the caller's walk.
    while (readToEndElement(TrelAMFTag::VERTEX)) {
        if (m_xml.name() == TrelAMFTag::COORDINATES)
            return parseCoordinates();
    }
    if (m_xml.hasError())
        return QVector3D(); // reported by the caller once the walk has ended
    fail(QStringLiteral("  format is wrong: the vertex at line %1 has no coordinates.").arg(line));
}

QVector3D TrelAMFImporter::parseCoordinates()
{
    float xyz[3] = {0.0f, 0.0f, 0.0f}; // a missing coordinate is 0
    while (readToEndElement(TrelAMFTag::COORDINATES)) {
        const QStringView name = m_xml.name();
        if (name == TrelAMFTag::X)
            xyz[0] = parseNumber();
        else if (name == TrelAMFTag::Y)
            xyz[1] = parseNumber();
        else if (name == TrelAMFTag::Z)
            xyz[2] = parseNumber();
    }
    return QVector3D(xyz[0], xyz[1], xyz[2]);
}

// The decimal sign is a point whatever the locale, as QString::toFloat() uses the C locale. The
// element is consumed up to its end tag, so the caller's walk goes on with the next sibling.
float TrelAMFImporter::parseNumber()
{
    // Not a number: 0.
    return m_xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toFloat();
}

QSharedPointer<QList<unsigned int>> TrelAMFImporter::parseVolume(qsizetype vertexCount)
{
    auto triangles = QSharedPointer<QList<unsigned int>>::create();
    readEach(TrelAMFTag::VOLUME, TrelAMFTag::TRIANGLE, 0, 3, "task is canceled",
             [&] { parseTriangle(*triangles, vertexCount); });
    return triangles;
}

void TrelAMFImporter::parseTriangle(QList<unsigned int> &triangles, qsizetype vertexCount)
{
    const qint64 line = m_xml.lineNumber();
    // Optional, so that a missing corner can be told from index 0. Corners may come in any order
    // and are appended as v1, v2, v3, which keeps the winding; a repeated corner takes the last
    // value.
    std::optional<quint32> corner[3];
    while (readToEndElement(TrelAMFTag::TRIANGLE)) {
        const QStringView name = m_xml.name();
        const int k = name == TrelAMFTag::V1   ? 0
                      : name == TrelAMFTag::V2 ? 1
                      : name == TrelAMFTag::V3 ? 2
                                               : -1;
        if (k < 0)
            continue;
        const QString text = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
        corner[k] = parseIndex(text);
        if (!corner[k])
            failAt(QStringLiteral("triangle corner \"v%1\" is %2, which is no vertex index")
                       .arg(k + 1)
                       .arg(quotedText(text)));
        // With 8 vertices, 7 is the last index accepted. A negative count means the vertices are
        // not known yet, and parseMesh() checks later.
        if (vertexCount >= 0 && qsizetype(*corner[k]) >= vertexCount)
            failAt(QStringLiteral("a triangle names vertex %1, but its mesh has %2 vertices")
                       .arg(*corner[k])
                       .arg(vertexCount));
    }
    if (m_xml.hasError())
        return; // reported by the caller once the walk has ended
    for (int k = 0; k < 3; ++k) {
        if (!corner[k])
            fail(QStringLiteral("  format is wrong: the triangle at line %1 has no \"v%2\".")
                     .arg(line)
                     .arg(k + 1));
        triangles.append(*corner[k]);
    }
}

TrelAMFImporter::Model TrelAMFImporter::parseConstellation()
{
    Model model;
    model.id = parseId(m_xml.attributes().value(TrelAMFTag::ID));
    model.constellation = QSharedPointer<Constellation>::create();
    while (readToEndElement(TrelAMFTag::CONSTELLATION)) {
        if (m_xml.name() == TrelAMFTag::INSTANCE)
            model.constellation->instances.push_back(parseInstance());
    }
    return model;
}

TrelAMFImporter::Instance TrelAMFImporter::parseInstance()
{
    Instance instance;
    instance.objectId = parseId(m_xml.attributes().value(TrelAMFTag::OBJECT_ID));
    float delta[3] = {0.0f, 0.0f, 0.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    while (readToEndElement(TrelAMFTag::INSTANCE)) {
        const QStringView name = m_xml.name();
        if (name == TrelAMFTag::DELTAX)
            delta[0] = parseNumber();
        else if (name == TrelAMFTag::DELTAY)
            delta[1] = parseNumber();
        else if (name == TrelAMFTag::DELTAZ)
            delta[2] = parseNumber();
        else if (name == TrelAMFTag::RX)
            rotation[0] = parseNumber();
        else if (name == TrelAMFTag::RY)
            rotation[1] = parseNumber();
        else if (name == TrelAMFTag::RZ)
            rotation[2] = parseNumber();
    }
    // p -> T Rz Ry Rx p: turned about x first, moved last.
    instance.transform.translate(delta[0], delta[1], delta[2]);
    // QMatrix4x4 multiplies each step on the right and takes degrees, so the last call acts on a
    // point first. With rx = 90 and deltax = 10, (0, 1, 0) turns to (0, 0, 1) and then moves to
    // (10, 0, 1).
    instance.transform.rotate(rotation[2], 0.0f, 0.0f, 1.0f);
    instance.transform.rotate(rotation[1], 0.0f, 1.0f, 0.0f);
    instance.transform.rotate(rotation[0], 1.0f, 0.0f, 0.0f);
    return instance;
}

// The models written at their own place: those no constellation places, as the
// format means; an object a constellation places is written only where its
// instances put it. When every model is placed by another (constellations in
// a cycle), all are written, and the cycle is reported on the way.
std::vector<const TrelAMFImporter::Model *> TrelAMFImporter::placedDirectly() const
{
    std::set<quint32> placed;
    for (const auto &entry : m_models) {
        if (!entry.second.constellation)
            continue;
        for (const Instance &instance : entry.second.constellation->instances) {
            // A constellation that places itself does not count as placed, so it can stay a root
            // and enterConstellation() gets to report it.
            if (instance.objectId != entry.first)
                placed.insert(instance.objectId);
        }
    }
    // With objects 1 and 2 and a constellation 3 that places 1, the roots are 2 and 3; object 1 is
    // reached through 3.
    std::vector<const Model *> roots;
    for (const auto &entry : m_models) {
        if (!placed.count(entry.first))
            roots.push_back(&entry.second);
    }
    // A document without models comes here too; the list then stays empty and the mesh gets two
    // empty lists.
    if (roots.empty()) {
        for (const auto &entry : m_models)
            roots.push_back(&entry.second);
    }
    return roots;
}

// Guards the recursion of expandedSize() and parseModel(). Each successful call must be matched by
// one m_chain.pop_back() after the instances, or a second, legitimate placement of the same
// constellation would look like a cycle.
void TrelAMFImporter::enterConstellation(quint32 id)
{
    enterNested(id, "  format is wrong: constellation %1 places itself.",
                "  format is wrong: its constellations are nested more than %1 levels deep.");
}

// Each model is counted once, so constellations that place each other many
// times over cost time in the number of instances, not of placements.
TrelReadBudget::MeshSize TrelAMFImporter::expandedSize(const Model &model)
{
    const auto known = m_sizes.find(model.id);
    if (known != m_sizes.end())
        return known->second;
    // The fields are triangles, vertices and placements; the 1 stands for this model itself, so
    // even empty constellations add to the total. One that places an object of 12 triangles and 8
    // vertices twice comes to {24, 16, 3}.
    TrelReadBudget::MeshSize size{0, 0, 1};
    if (model.object) {
        for (const Mesh &mesh : model.object->meshes) {
            for (const auto &volume : mesh.volumes)
                size += {volume->size() / 3, 0, 0};
            size += {0, mesh.vertices ? mesh.vertices->size() : 0, 0};
        }
    }
    if (model.constellation) {
        enterConstellation(model.id);
        for (const Instance &instance : model.constellation->instances) {
            const auto found = m_models.find(instance.objectId);
            if (found != m_models.end())
                size += expandedSize(found->second);
        }
        m_chain.pop_back();
    }
    // Stored only once the instances are summed: a model still being sized is not found in
    // m_sizes, so a cycle runs into enterConstellation() instead of an unfinished size.
    m_sizes.emplace(model.id, size);
    return size;
}

void TrelAMFImporter::parseModel(const Model &model, const QMatrix4x4 &matrix)
{
    if (isCancelRequested())
        throwCanceled("task is canceled");

    if (model.object) {
        for (const Mesh &mesh : model.object->meshes) {
            if (mesh.vertices)
                appendPlaced(*m_outVertices, *mesh.vertices, matrix);
            // Indices are local to their mesh, and m_vertexBase is still the vertex count from
            // before this mesh was appended. After a mesh of 8 vertices, the triangle 0 1 2 of the
            // next one becomes 8 9 10.
            for (const auto &volume : mesh.volumes)
                appendShifted(*m_outIndices, *volume, m_vertexBase);
            // Moved on only after all volumes, since they share the vertices of their mesh.
            m_vertexBase = quint32(m_outVertices->size());
        }
    }
    if (!model.constellation)
        return;
    // Checked again although expandedSize() has done so: a size already known is returned there
    // without entering, so the full nesting depth may first show here.
    enterConstellation(model.id);
    // The instance's own transform acts first and the outer matrix after it: a shift of 1 inside a
    // constellation that is itself shifted by 10 ends at 11.
    for (const Instance &instance : model.constellation->instances) {
        const auto found = m_models.find(instance.objectId);
        if (found != m_models.end()) // an instance of nothing places nothing
            parseModel(found->second, matrix * instance.transform);
    }
    m_chain.pop_back();
}
