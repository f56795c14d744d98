#pragma once

#include "modelio/TrelReadBudget.h"
#include "modelio/TrelXmlMeshImporter.h"

#include <QLatin1String>
#include <QList>
#include <QMatrix4x4>
#include <QSharedPointer>
#include <QVector3D>

#include <map>
#include <vector>

class TrelZipPackage;

// Element and attribute names of AMF, compared case-sensitively.
namespace TrelAMFTag {
inline constexpr QLatin1String DOCUMENT("amf");
inline constexpr QLatin1String OBJECT("object");
inline constexpr QLatin1String ID("id");
inline constexpr QLatin1String UNIT("unit");
inline constexpr QLatin1String MESH("mesh");
inline constexpr QLatin1String VERTICES("vertices");
inline constexpr QLatin1String VERTEX("vertex");
inline constexpr QLatin1String COORDINATES("coordinates");
inline constexpr QLatin1String X("x");
inline constexpr QLatin1String Y("y");
inline constexpr QLatin1String Z("z");
inline constexpr QLatin1String VOLUME("volume");
inline constexpr QLatin1String TRIANGLE("triangle");
inline constexpr QLatin1String V1("v1");
inline constexpr QLatin1String V2("v2");
inline constexpr QLatin1String V3("v3");
inline constexpr QLatin1String CONSTELLATION("constellation");
inline constexpr QLatin1String INSTANCE("instance");
inline constexpr QLatin1String OBJECT_ID("objectid");
inline constexpr QLatin1String DELTAX("deltax");
inline constexpr QLatin1String DELTAY("deltay");
inline constexpr QLatin1String DELTAZ("deltaz");
inline constexpr QLatin1String RX("rx");
inline constexpr QLatin1String RY("ry");
inline constexpr QLatin1String RZ("rz");
} // namespace TrelAMFTag

// Reader of AMF files, plain XML or a zip archive whose first entry is the XML. Objects
// and constellations go into one table by id (the first of an id stays); then every
// entry of the table, in ascending id order, is written into one mesh, constellations
// placing their instances (rotated about x, then y, then z, then moved). An object that a
// constellation places is thus written once at its own coordinates and once per instance.
// Materials, colours, textures, metadata and vertex normals are passed over.
class TrelAMFImporter : public TrelXmlMeshImporter
{
public:
    struct Mesh
    {
        QSharedPointer<QList<QVector3D>> vertices;
        std::vector<QSharedPointer<QList<unsigned int>>> volumes; // triples into vertices
    };

    struct Object
    {
        std::vector<Mesh> meshes;
    };

    struct Instance
    {
        quint32 objectId = 0;
        QMatrix4x4 transform;
    };

    struct Constellation
    {
        std::vector<Instance> instances;
    };

    // One entry of the table: an object or a constellation.
    struct Model
    {
        QSharedPointer<Constellation> constellation;
        QSharedPointer<Object> object;
        quint32 id = 0;
    };

    TrelAMFImporter();
    ~TrelAMFImporter() override;

    bool canRead(const QString &path) const override;

protected:
    void internalReadFile(QIODevice &device, TrelImportedMesh &mesh) override;

private:
    void loadAMF(QIODevice &device, TrelImportedMesh &mesh);
    void parseAMFFile(QIODevice &text, qint64 textSize, TrelZipPackage *package,
                      TrelImportedMesh &mesh);
    void parseUnit(TrelImportedMesh &mesh);
    Model parseObject();
    Mesh parseMesh();
    QSharedPointer<QList<QVector3D>> parseVertices();
    QVector3D parseVertex();
    QVector3D parseCoordinates();
    QSharedPointer<QList<unsigned int>> parseVolume(qsizetype vertexCount);
    void parseTriangle(QList<unsigned int> &triangles, qsizetype vertexCount);
    Model parseConstellation();
    Instance parseInstance();
    float parseNumber();
    void parseModel(const Model &model, const QMatrix4x4 &matrix);
    TrelReadBudget::MeshSize expandedSize(const Model &model);
    void enterConstellation(quint32 id);
    std::vector<const Model *> placedDirectly() const;
    [[noreturn]] void failAt(const QString &what) override;

    std::map<quint32, Model> m_models;
    quint32 m_vertexBase = 0;
    QSharedPointer<QList<QVector3D>> m_outVertices;
    QSharedPointer<QList<unsigned int>> m_outIndices;
    std::map<quint32, TrelReadBudget::MeshSize> m_sizes; // per model, placements included
    qint64 m_fileBytes = 0;                              // of the file as given, for the budget
};
