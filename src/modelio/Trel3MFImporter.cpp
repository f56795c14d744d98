/*
 * Turns a 3MF package into one flat triangle mesh. The root relationships entry names the model
 * part, which is then streamed as XML: objects are stored by id as they are read, and each build
 * item is expanded at once into the output lists. An item therefore sees only the objects read
 * before it. Expansion first sums an item's size against a budget, then walks the same component
 * tree to copy the geometry, with m_chain holding the ids that are open in either walk. The unit
 * scale is applied last, to the finished vertices.
 */
#include "modelio/Trel3MFImporter.h"

#include "modelio/TrelXmlMeshSupport.h"
#include "modelio/TrelZipPackage.h"
#include "scene/TrelConstants.h"

#include <QDebug>
#include <QIODevice>

#include <algorithm>

using namespace TrelXmlMesh;

namespace {

// Maps a unit name in the file to a system unit name, with a factor where the two differ in size:
// 2.5 centimetres are stored as 25 millimetres.
struct UnitRule
{
    QLatin1String name3mf;
    const char *systemName;
    float scale; // to the system unit
};

// The 3MF units and the system's unit names; centimetres have no system name.
constexpr UnitRule unitRules[] = {
    {QLatin1String("micron"), Trel::Unit::Micron, 1.0f},
    {QLatin1String("millimeter"), Trel::Unit::Millimeter, 1.0f},
    {QLatin1String("centimeter"), Trel::Unit::Millimeter, 10.0f},
    {QLatin1String("inch"), Trel::Unit::Inch, 1.0f},
    {QLatin1String("foot"), Trel::Unit::Feet, 1.0f},
    {QLatin1String("meter"), Trel::Unit::Meter, 1.0f},
};

} // namespace

Trel3MFImporter::Trel3MFImporter() = default;

Trel3MFImporter::~Trel3MFImporter() = default;

bool Trel3MFImporter::canRead(const QString &path) const
{
    return hasSuffix(path, QStringLiteral("3mf"));
}

// Splits the text at blanks and returns no matrix for fewer than twelve values; values after the
// twelfth are ignored. The last three are the shift: "1 0 0 0 1 0 0 0 1 5 6 7" moves a point by
// (5, 6, 7).
std::optional<QMatrix4x4> Trel3MFImporter::parseTransform(QStringView text)
{
    float v[12] = {};
    int count = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype blank = text.indexOf(u' ', start);
        const QStringView part = text.mid(start, blank < 0 ? text.size() - start : blank - start);
        if (count < 12)
            v[count] = part.toFloat(); // not a number: 0
        ++count;
        if (blank < 0)
            break;
        start = blank + 1;
    }
    if (count < 12)
        return std::nullopt;
    // Rows (a d g j), (b e h k), (c f i l): 3MF's row-vector rule for column vectors.
    return QMatrix4x4(v[0], v[3], v[6], v[9], v[1], v[4], v[7], v[10], v[2], v[5], v[8], v[11],
                      0.0f, 0.0f, 0.0f, 1.0f);
}

void Trel3MFImporter::internalReadFile(QIODevice &device, TrelImportedMesh &mesh)
{
    // One importer serves several reads, so whatever an earlier read left behind is dropped first.
    m_vertexBase = 0;
    m_sizes.clear();
    m_parsed = {};
    m_produced = {};
    m_fileBytes = device.size();
    m_unitScale = 1.0f;
    // A throw during expansion skips the pop_back calls, so ids of a failed read can still be in
    // the chain. Left there, they would look like ancestors of the next file's objects.
    m_chain.clear();
    m_outVertices.reset();
    m_outIndices.reset();
    TrelZipPackage package(device);
    try {
        if (!package.open())
            fail(QStringLiteral("  cannot be opened by QuaZip::mdUnzip: ") + package.errorString()
                 + QLatin1Char('.'));
        const QString modelPart = getModelFile(package);
        load3MF(package, modelPart, mesh);
    } catch (...) {
        // m_xml is a member and outlives the local package, so it lets go of the entry before the
        // package is destroyed. The lists are freed here too, so that a failed read does not hold
        // its geometry until the next one.
        m_xml.clear();
        m_objects.clear();
        m_outVertices.reset();
        m_outIndices.reset();
        throw;
    }
    m_xml.clear();
    m_objects.clear();
    m_sizes.clear();
}

QString Trel3MFImporter::getModelFile(TrelZipPackage &package)
{
    const QString relsName = QString::fromLatin1(ROOT_RELATIONSHIPS_ARCHIVE);
    if (!package.entryNames().contains(relsName))
        fail(QStringLiteral("  cannot be opened: the package has no \"%1\" entry, so its model "
                            "part cannot be found.")
                 .arg(relsName));
    QIODevice *rels = package.openEntry(relsName);
    if (!rels)
        fail(QStringLiteral("  cannot be opened: ") + package.errorString() + QLatin1Char('.'));
    QString target = parseRelationships(package, *rels);
    if (target.isEmpty())
        fail(QStringLiteral("  cannot be opened: \"%1\" names no 3D model part.").arg(relsName));
    // Targets are written from the package root, as in "/3D/3dmodel.model", while the entry names
    // carry no leading slash.
    if (target.startsWith(QLatin1Char('/')))
        target.remove(0, 1);
    return target;
}

// Returns the target of the first relationship of the start part type and leaves the rest of the
// entry unread. An empty result means that none was found; getModelFile turns it into a failure.
QString Trel3MFImporter::parseRelationships(TrelZipPackage &package, QIODevice &entry)
{
    QXmlStreamReader xml(&entry);
    const QString startPartType = QString::fromLatin1(PACKAGE_START_PART_RELATIONSHIP_TYPE);
    const QLatin1String relsName(ROOT_RELATIONSHIPS_ARCHIVE);
    bool inside = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Tested on every token, so a declaration is refused before any element after it is used.
        if (declaresEntities(xml))
            fail(QStringLiteral("  format is wrong: \"%1\" declares XML entities at %2, which are "
                                "not accepted.")
                     .arg(relsName, place(xml)));
        if (token == QXmlStreamReader::StartElement) {
            // Elements are passed over until the Relationships root; from then on any element is
            // judged by its Type attribute alone.
            if (!inside) {
                inside = xml.name() == QLatin1String("Relationships");
                continue;
            }
            const QXmlStreamAttributes attributes = xml.attributes();
            if (attributes.value(QLatin1String("Type")) == startPartType)
                return attributes.value(QLatin1String("Target")).toString();
        } else if (token == QXmlStreamReader::EndElement && inside
                   && xml.name() == QLatin1String("Relationships")) {
            return {};
        }
    }
    // A failed entry read can also surface as broken XML, so the package's own error is reported
    // first.
    if (!package.entryError().isEmpty())
        fail(QStringLiteral("  cannot be read: ") + package.entryError() + QLatin1Char('.'));
    if (xml.hasError())
        fail(QStringLiteral("  format is wrong: \"%1\" is no well-formed XML at %2: %3.")
                 .arg(relsName, place(xml), errorText(xml)));
    return {};
}

void Trel3MFImporter::load3MF(TrelZipPackage &package, const QString &modelPart,
                              TrelImportedMesh &mesh)
{
    // Part names of a package are case-insensitive; the exact name is tried first.
    QIODevice *entry = package.openEntry(modelPart, true);
    if (!entry)
        fail(QStringLiteral("  cannot be opened: its model part %1 cannot be read: ")
                 .arg(quotedText(modelPart))
             + package.errorString() + QLatin1Char('.'));
    // The name found in the package may differ in case from the one asked for; messages and
    // checkPartPath use the found one.
    m_modelPart = package.entryName();
    m_modelPartSize = package.entrySize();
    beginProgress(m_modelPartSize);
    m_xml.clear();
    m_xml.setDevice(entry);

    bool hasBuild = false;
    while (readToEndElement(Trel3MFTag::MODEL)) {
        const QStringView name = m_xml.name();
        if (name == Trel3MFTag::MODEL) {
            parseModelUnit(mesh);
        } else if (name == Trel3MFTag::RESOURCES) {
            while (readToEndElement(Trel3MFTag::RESOURCES)) {
                if (m_xml.name() == Trel3MFTag::OBJECT)
                    parseObject();
            }
        } else if (name == Trel3MFTag::BUILD) {
            parseBuild();
            hasBuild = true;
        }
    }
    // The walk above also stops on an error, so the causes are tested afterwards. The missing
    // build comes last, since a part cut short would otherwise be reported as having none.
    if (!package.entryError().isEmpty())
        fail(QStringLiteral("  cannot be read: ") + package.entryError() + QLatin1Char('.'));
    if (m_xml.hasError())
        fail(QStringLiteral("  format is wrong: model part %1 is no well-formed XML at %2: %3.")
                 .arg(quotedText(m_modelPart), place(m_xml), errorText(m_xml)));
    // Only parseBuild creates the output lists, so this test also keeps the scaling below from
    // using a null list.
    if (!hasBuild)
        fail(QStringLiteral("  holds no triangles: model part %1 has no build element.")
                 .arg(quotedText(m_modelPart)));

    // Scaling after placement covers the shifts in the transforms too, which are in the file's
    // unit: a shift of 2 centimetres ends as 20 millimetres.
    if (m_unitScale != 1.0f) {
        for (QVector3D &v : *m_outVertices)
            v *= m_unitScale;
    }
    mesh.vertices = m_outVertices;
    mesh.indices = m_outIndices;
    m_outVertices.reset();
    m_outIndices.reset();
}

// Adds the XML reader's present position, so it suits errors found while the reader still stands
// at the faulty element.
void Trel3MFImporter::failAt(const QString &what)
{
    fail(QStringLiteral("  format is wrong in model part %1 at %2: ")
             .arg(quotedText(m_modelPart), place(m_xml))
         + what + QLatin1Char('.'));
}

void Trel3MFImporter::parseModelUnit(TrelImportedMesh &mesh)
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const QStringView unit = attributes.value(Trel3MFTag::UNIT).trimmed();
    if (unit.isEmpty())
        return; // 3MF's default, millimetres, which the frame has set
    // Case is ignored and outer blanks are trimmed, so " Inch" is accepted. An unknown unit fails
    // below, because the size of the model would be a guess.
    for (const UnitRule &rule : unitRules) {
        if (unit.compare(rule.name3mf, Qt::CaseInsensitive) == 0) {
            mesh.unit = QString::fromLatin1(rule.systemName);
            m_unitScale = rule.scale;
            return;
        }
    }
    failAt(QStringLiteral("unit %1 is no 3MF unit").arg(quotedText(unit)));
}

void Trel3MFImporter::parseObject()
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    // A missing type counts as a model. Objects of other types are not stored, so an item or
    // component that names one adds no geometry.
    const QStringView type = attributes.value(Trel3MFTag::TYPE);
    if (!type.isEmpty() && type != QLatin1String("model") && type != QLatin1String("support"))
        return; // its children are passed over by the caller's walk
    Object object;
    object.id = parseId(attributes.value(Trel3MFTag::ID));
    while (readToEndElement(Trel3MFTag::OBJECT)) {
        const QStringView name = m_xml.name();
        if (name == Trel3MFTag::MESH)
            parseMesh(object);
        else if (name == Trel3MFTag::COMPONENTS)
            parseComponents(object);
    }
    m_objects.emplace(object.id, std::move(object)); // the first of an id stays
}

void Trel3MFImporter::parseMesh(Object &object)
{
    Mesh mesh;
    // Kept from the start of the mesh, because the reader has moved past it when the late index
    // check below fails.
    const qint64 line = m_xml.lineNumber();
    while (readToEndElement(Trel3MFTag::MESH)) {
        const QStringView name = m_xml.name();
        // When the triangles come first, the count passed on is -1, which makes parseTriangle
        // leave the range check to the end of this method.
        if (name == Trel3MFTag::VERTICES)
            mesh.vertices = parseVertices();
        else if (name == Trel3MFTag::TRIANGLES)
            mesh.triangles = parseTriangles(mesh.vertices ? mesh.vertices->size() : -1);
    }
    // Triangles read before their vertices are checked here.
    const qsizetype vertexCount = mesh.vertices ? mesh.vertices->size() : 0;
    const qsizetype k = mesh.triangles ? firstIndexBeyond(*mesh.triangles, vertexCount) : -1;
    if (k >= 0)
        fail(QStringLiteral("  format is wrong in model part %1: triangle %2 of the mesh at "
                            "line %3 names vertex %4, but the mesh has %5 vertices.")
                 .arg(quotedText(m_modelPart))
                 .arg(k / 3)
                 .arg(line)
                 .arg((*mesh.triangles)[k])
                 .arg(vertexCount));
    // Either list may still be null here; expandedSize and loadObject test for that.
    object.meshes.push_back(std::move(mesh));
}

// A vertices element without children gives an empty list, not null. parseMesh can then pass a
// count of 0, so that any triangle fails at once, instead of -1 for vertices not read yet.
QSharedPointer<QList<QVector3D>> Trel3MFImporter::parseVertices()
{
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    readEach(Trel3MFTag::VERTICES, Trel3MFTag::VERTEX, 1, 0, "task is canceled...",
             [&] { vertices->append(parseVertex()); });
    return vertices;
}

QVector3D Trel3MFImporter::parseVertex()
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    float xyz[3];
    const QLatin1String names[3] = {Trel3MFTag::X, Trel3MFTag::Y, Trel3MFTag::Z};
    for (int k = 0; k < 3; ++k) {
        // The presence test tells a missing coordinate, which fails, from an unreadable one, which
        // becomes 0.
        if (!attributes.hasAttribute(names[k]))
            failAt(QStringLiteral("a vertex has no \"%1\" attribute").arg(names[k]));
        xyz[k] = attributes.value(names[k]).toFloat(); // not a number: 0
    }
    return QVector3D(xyz[0], xyz[1], xyz[2]);
}

QSharedPointer<QList<unsigned int>> Trel3MFImporter::parseTriangles(qsizetype vertexCount)
{
    auto triangles = QSharedPointer<QList<unsigned int>>::create();
    readEach(Trel3MFTag::TRIANGLES, Trel3MFTag::TRIANGLE, 0, 3, "task is canceled",
             [&] { parseTriangle(*triangles, vertexCount); });
    return triangles;
}

// Appends the corners in the order v1, v2, v3, which keeps the winding of the file. An absent and
// an empty attribute are treated alike.
void Trel3MFImporter::parseTriangle(QList<unsigned int> &triangles, qsizetype vertexCount)
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const QLatin1String names[3] = {Trel3MFTag::V1, Trel3MFTag::V2, Trel3MFTag::V3};
    for (const QLatin1String name : names) {
        const QStringView text = attributes.value(name);
        if (text.isEmpty())
            failAt(QStringLiteral("a triangle has no \"%1\" attribute").arg(name));
        const std::optional<quint32> index = parseIndex(text);
        if (!index)
            failAt(QStringLiteral("triangle corner \"%1\" is %2, which is no vertex index")
                       .arg(name, quotedText(text)));
        // A negative count means that the vertices are not known yet. With 8 vertices, index 7 is
        // the last one accepted.
        if (vertexCount >= 0 && qsizetype(*index) >= vertexCount)
            failAt(QStringLiteral("a triangle names vertex %1, but its mesh has %2 vertices")
                       .arg(*index)
                       .arg(vertexCount));
        triangles.append(*index);
    }
}

// Only records the references. Ids are looked up during the build, so a component may name an
// object that is defined further down.
void Trel3MFImporter::parseComponents(Object &object)
{
    while (readToEndElement(Trel3MFTag::COMPONENTS)) {
        if (m_xml.name() == Trel3MFTag::COMPONENT)
            object.components.push_back(parseComponent());
    }
}

Trel3MFImporter::Component Trel3MFImporter::parseComponent()
{
    checkPartPath();
    Component component;
    component.objectId = parseId(m_xml.attributes().value(Trel3MFTag::OBJECTID));
    component.transform = readTransform();
    return component;
}

void Trel3MFImporter::parseBuild()
{
    // Created even for a build without items, so load3MF has lists to hand over and checkResult
    // reports that there are no triangles.
    m_outVertices = QSharedPointer<QList<QVector3D>>::create();
    m_outIndices = QSharedPointer<QList<unsigned int>>::create();
    m_vertexBase = 0;
    while (readToEndElement(Trel3MFTag::BUILD)) {
        if (m_xml.name() == Trel3MFTag::ITEM)
            parseItem();
    }
}

void Trel3MFImporter::parseItem()
{
    checkPartPath();
    const quint32 id = parseId(m_xml.attributes().value(Trel3MFTag::OBJECTID));
    const QMatrix4x4 transform = readTransform();
    // Counted before anything is copied, so that an item over the budget costs nothing.
    m_produced += expandedSize(id);
    const QString over = TrelReadBudget::overBudget(m_produced, m_fileBytes);
    if (!over.isEmpty())
        fail(over);
    loadObject(id, transform);
}

// Opens an object for a walk and fails if it is already open or nested too deep. Each successful
// call is paired with a pop_back on m_chain once the object's components are done.
void Trel3MFImporter::enterObject(quint32 id)
{
    enterNested(id, "  format is wrong: object %1 contains itself through its components.",
                "  format is wrong: its components are nested more than %1 levels deep.");
}

// Each object is counted once, so objects that place each other many times over
// cost time in the number of components, not of placements.
TrelReadBudget::MeshSize Trel3MFImporter::expandedSize(quint32 id)
{
    // An object holding two components of the same id works out that component once and adds its
    // size twice.
    const auto known = m_sizes.find(id);
    if (known != m_sizes.end())
        return known->second;
    // The 1 counts the placement of this object. Meshes add 0 to that field and components bring
    // their own, so an object with two plain components gives 3.
    TrelReadBudget::MeshSize size{0, 0, 1};
    const auto found = m_objects.find(id);
    if (found == m_objects.end())
        return size;
    // Entered before the recursion, so a component that leads back to an open object fails instead
    // of recursing without end.
    enterObject(id);
    for (const Mesh &mesh : found->second.meshes)
        size += {mesh.triangles ? mesh.triangles->size() / 3 : 0,
                 mesh.vertices ? mesh.vertices->size() : 0, 0};
    for (const Component &component : found->second.components)
        size += expandedSize(component.objectId);
    m_chain.pop_back();
    // Stored only when the whole subtree is summed, so a partial size is never found in m_sizes.
    m_sizes.emplace(id, size);
    return size;
}

QMatrix4x4 Trel3MFImporter::readTransform()
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    // No attribute means the identity matrix; an attribute that is present but too short is an
    // error.
    if (!attributes.hasAttribute(Trel3MFTag::TRANSFORM))
        return QMatrix4x4();
    const QStringView text = attributes.value(Trel3MFTag::TRANSFORM);
    const std::optional<QMatrix4x4> matrix = parseTransform(text);
    if (!matrix)
        failAt(QStringLiteral("transform %1 has fewer than twelve values").arg(quotedText(text)));
    return *matrix;
}

// Objects of other model parts (the production extension's "path") are not read; using
// the local object of the same id instead would place the wrong geometry.
void Trel3MFImporter::checkPartPath()
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        // Only a "path" that carries a namespace counts as the extension's attribute; a plain one
        // is ignored.
        if (attribute.name() != QLatin1String("path") || attribute.namespaceUri().isEmpty())
            continue;
        QStringView path = attribute.value();
        // The leading slash is dropped to match the stored entry name. A path that names the part
        // being read is accepted, since its objects are the local ones.
        if (path.startsWith(u'/'))
            path = path.mid(1);
        if (path.compare(m_modelPart, Qt::CaseInsensitive) != 0)
            failAt(QStringLiteral("it places an object of model part %1 through the 3MF production "
                                  "extension, which this reader does not read")
                       .arg(quotedText(path)));
    }
}

void Trel3MFImporter::loadObject(quint32 id, const QMatrix4x4 &matrix)
{
    // Polled once per placed object, so a deep or wide component tree can be cancelled between
    // copies.
    if (isCancelRequested())
        throwCanceled("task is canceled");
    const auto found = m_objects.find(id);
    if (found == m_objects.end())
        return; // an unknown object is empty
    enterObject(id);

    const Object &object = found->second;
    // Each placement copies its vertices. The triangles are shifted by the vertex count from
    // before that copy, and the base moves on only afterwards: if the first mesh has 8 vertices,
    // index 0 of the second becomes 8.
    for (const Mesh &mesh : object.meshes) {
        if (mesh.vertices)
            appendPlaced(*m_outVertices, *mesh.vertices, matrix);
        if (mesh.triangles)
            appendShifted(*m_outIndices, *mesh.triangles, m_vertexBase);
        m_vertexBase = quint32(m_outVertices->size());
    }
    // The component's own transform acts first and the parent's after it, because the matrices
    // multiply column vectors.
    for (const Component &component : object.components)
        loadObject(component.objectId, matrix * component.transform);
    // Closing the object lets a sibling place it again; only an object inside itself is refused.
    m_chain.pop_back();
}
