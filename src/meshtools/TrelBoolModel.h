#pragma once

#include "scenegraph/TrelDrawable.h"
#include "scenegraph/TrelNodeVistor.h"

#include <QList>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QQuaternion>
#include <QSharedPointer>
#include <QString>
#include <QVector3D>

class TrelModelData;
class TrelPositionAttitudeTransfrom;

// The cutters' unit meshes and the cut-plane square in the resources (written by
// tools/gen_cutter_meshes.py). Read, each spans -0.5 to 0.5 along its own z.
namespace TrelCutterResources {
inline constexpr const char *cylinder = ":/Resources/Cylinder.stl";
inline constexpr const char *cube = ":/Resources/1cmCube.STL";
inline constexpr const char *hexahedron = ":/Resources/Hexahedron.stl";
inline constexpr const char *cutPlane = ":/Resources/qiefen_plane.STL";
// The mesh of a resource centred by the loader; null when no reader accepts it.
QSharedPointer<TrelModelData> read(const QString &path);
} // namespace TrelCutterResources

// One cutter preview: a resource mesh drawn grey, or, in blend mode, as a half-transparent
// dark surface. Hidden until shown.
class TrelBoolModel : public TrelDrawable, protected QOpenGLFunctions
{
public:
    explicit TrelBoolModel(QString path);
    ~TrelBoolModel() override;

    void setVisible(bool visible) { m_visible = visible; }
    bool getVisible() const { return m_visible; }
    void setBlendMode(bool blend) { m_blendMode = blend; }
    bool getBlendMode() const { return m_blendMode; }
    QSharedPointer<TrelModelData> getModelDataPointer() const { return m_mesh; }

    // Appends matrix x v for every vertex and the mesh's indices unshifted: callers pass
    // empty lists.
    void GetWorldWithMatrix(QMatrix4x4 &matrix, QList<QVector3D> &vertices,
                            QList<unsigned int> &indices);

    void draw(TrelRenderInfo &renderInfo) override;

private:
    QSharedPointer<TrelModelData> m_mesh;
    bool m_visible = false;
    bool m_blendMode = false;
};

// A resource mesh drawn in whatever state is current; nothing in the program makes one.
// The collecting visitor below meets it through its accept.
class TrelHexahedronIndicator : public TrelDrawable, protected QOpenGLFunctions
{
public:
    explicit TrelHexahedronIndicator(QString &path);
    ~TrelHexahedronIndicator() override;

    void accept(TrelNodeVistor &visitor) override;
    void setVisible(bool visible) { m_visible = visible; }
    QSharedPointer<TrelModelData> getModelDataPointer() const { return m_mesh; }
    void GetWorldWithMatrix(QMatrix4x4 &matrix, QList<QVector3D> &vertices,
                            QList<unsigned int> &indices);

    void draw(TrelRenderInfo &renderInfo) override;

private:
    QSharedPointer<TrelModelData> m_mesh;
    bool m_visible = false;
};

// Collects the indicators' geometry below a transform, mapped by that transform's own
// matrix (its parents not included). Nothing in the program makes one.
class TrelBoolOperationModelVisitor : public TrelNodeVistor
{
public:
    TrelBoolOperationModelVisitor();
    ~TrelBoolOperationModelVisitor() override;

    void apply(TrelTransform &node) override;
    void apply(TrelHexahedronIndicator &indicator);

    QMatrix4x4 collectingMatrix;
    QSharedPointer<QList<QVector3D>> vertices;
    QSharedPointer<QList<unsigned int>> indices;
};

// The drilling tool's cutter: the three shape previews, the transform that carries the
// current one, and the hole's parameters. The placement keeps
// scale = (size, size, depth + clearance) and offset = scale.z / 2 - clearance.
class TrelBoolOperaionDataStruct
{
public:
    TrelBoolOperaionDataStruct();
    ~TrelBoolOperaionDataStruct();

    void SetTransformPosition(QVector3D &position);
    void SetTransformAttitude(QQuaternion &attitude);
    void SetTransformScale(QVector3D &scale);
    // matrix x the cutter transform's local matrix.
    void GetCurrentModelMatrix(QMatrix4x4 &matrix);
    void GetCurrentModelWorldData(QMatrix4x4 &matrix, QList<QVector3D> &vertices,
                                  QList<unsigned int> &indices);
    bool getCurrentModelVisible();
    // Shows or hides the current preview, always in the plain grey style.
    void SetCurrentModelVisible(bool visible);
    // 0 cylinder, 1 cube, 2 hexahedron; other values and the current one are ignored.
    void SetCurrentModel(int index);
    // A fresh mesh of the given shape (0 cylinder, 1 cube, 2 hexahedron, others the
    // cylinder); callers pass the shape they read once.
    static QSharedPointer<TrelModelData> getModelByIndex(int index);
    // Places the cutter at the picked point p along the unit normal n for a hole of size
    // and depth: it runs from depth below p to the clearance above it.
    void placeAt(const QVector3D &p, const QVector3D &n, float size, float depth);

    QList<QSharedPointer<TrelBoolModel>> shapeList;
    QSharedPointer<TrelPositionAttitudeTransfrom> cutterTransform;
    QVector3D cutterScale{1, 1, 1};
    float centreOffset = 0;
    float surfaceClearance = 0.5f;
    bool keepParts = false;
    int currentShape = 0;
};
