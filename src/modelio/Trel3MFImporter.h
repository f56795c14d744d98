#pragma once

#include "modelio/TrelReadBudget.h"
#include "modelio/TrelXmlMeshImporter.h"

#include <QLatin1String>
#include <QList>
#include <QMatrix4x4>
#include <QSharedPointer>
#include <QString>
#include <QStringView>
#include <QVector3D>

#include <map>
#include <optional>
#include <vector>

class TrelZipPackage;

// Names of the 3MF package and of its model part; elements and attributes are compared
// by local name, case-sensitively.
namespace Trel3MFTag {
inline constexpr QLatin1String MODEL("model");
inline constexpr QLatin1String UNIT("unit");
inline constexpr QLatin1String RESOURCES("resources");
inline constexpr QLatin1String OBJECT("object");
inline constexpr QLatin1String ID("id");
inline constexpr QLatin1String TYPE("type");
inline constexpr QLatin1String MESH("mesh");
inline constexpr QLatin1String VERTICES("vertices");
inline constexpr QLatin1String VERTEX("vertex");
inline constexpr QLatin1String X("x");
inline constexpr QLatin1String Y("y");
inline constexpr QLatin1String Z("z");
inline constexpr QLatin1String TRIANGLES("triangles");
inline constexpr QLatin1String TRIANGLE("triangle");
inline constexpr QLatin1String V1("v1");
inline constexpr QLatin1String V2("v2");
inline constexpr QLatin1String V3("v3");
inline constexpr QLatin1String COMPONENTS("components");
inline constexpr QLatin1String COMPONENT("component");
inline constexpr QLatin1String OBJECTID("objectid");
inline constexpr QLatin1String TRANSFORM("transform");
inline constexpr QLatin1String BUILD("build");
inline constexpr QLatin1String ITEM("item");
} // namespace Trel3MFTag

inline constexpr char ROOT_RELATIONSHIPS_ARCHIVE[] = "_rels/.rels";
inline constexpr char PACKAGE_START_PART_RELATIONSHIP_TYPE[]
    = "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel";

// Reader of 3MF packages. The model part is found through the package relationships;
// its objects (meshes and components) and build items become one mesh: every build item
// places its object, components first and the item's transform last, so an object used
// twice is in the mesh twice. Metadata, materials, colours and extensions are passed over.
//
// The model's unit is kept when it is one of the system's (a "foot" is "feet");
// "centimeter" coordinates are scaled to millimetres; without a unit the file is in
// millimetres, as 3MF prescribes.
class Trel3MFImporter : public TrelXmlMeshImporter
{
public:
    struct Mesh
    {
        QSharedPointer<QList<QVector3D>> vertices;
        QSharedPointer<QList<unsigned int>> triangles; // indices local to this mesh
    };

    struct Component
    {
        quint32 objectId = 0;
        QMatrix4x4 transform;
    };

    struct Object
    {
        quint32 id = 0;
        std::vector<Component> components;
        std::vector<Mesh> meshes;
    };

    Trel3MFImporter();
    ~Trel3MFImporter() override;

    bool canRead(const QString &path) const override;

    // The twelve values of a transform attribute (m00 m01 m02 m10 ... m32, split at single
    // blanks, an empty part counting 0) as a matrix of column vectors. Nothing when the
    // text has fewer than twelve parts; parts beyond twelve are not used.
    static std::optional<QMatrix4x4> parseTransform(QStringView text);

protected:
    void internalReadFile(QIODevice &device, TrelImportedMesh &mesh) override;

private:
    QString getModelFile(TrelZipPackage &package);
    QString parseRelationships(TrelZipPackage &package, QIODevice &entry);
    void load3MF(TrelZipPackage &package, const QString &modelPart, TrelImportedMesh &mesh);
    void parseModelUnit(TrelImportedMesh &mesh);
    void parseObject();
    void parseMesh(Object &object);
    QSharedPointer<QList<QVector3D>> parseVertices();
    QVector3D parseVertex();
    QSharedPointer<QList<unsigned int>> parseTriangles(qsizetype vertexCount);
    void parseTriangle(QList<unsigned int> &triangles, qsizetype vertexCount);
    void parseComponents(Object &object);
    Component parseComponent();
    void parseBuild();
    void parseItem();
    QMatrix4x4 readTransform();
    void checkPartPath();
    void loadObject(quint32 id, const QMatrix4x4 &matrix);
    TrelReadBudget::MeshSize expandedSize(quint32 id);
    void enterObject(quint32 id);
    [[noreturn]] void failAt(const QString &what) override;

    QString m_modelPart;
    qint64 m_modelPartSize = 0;
    quint32 m_vertexBase = 0;
    std::map<quint32, Object> m_objects;
    QSharedPointer<QList<QVector3D>> m_outVertices;
    QSharedPointer<QList<unsigned int>> m_outIndices;
    std::map<quint32, TrelReadBudget::MeshSize> m_sizes; // per object, placements included
    qint64 m_fileBytes = 0;                              // of the archive, for the budget
    TrelReadBudget::MeshSize m_produced;                 // build items as they will be written
    float m_unitScale = 1.0f;
};
