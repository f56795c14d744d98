/*
 * Loads cutter shapes, draws them as previews, and gathers their triangles in world coordinates.
 * The cutter record keeps its shapes in a list and hangs the current one under a single transform,
 * so placing the cutter moves whichever shape is attached. Geometry leaves by two routes: the
 * record passes a caller's matrix to its current shape, while the collecting visitor walks a scene
 * and takes the matrix from the transform above each indicator. Both end in the same helper, which
 * maps the vertices.
 */
#include "meshtools/TrelBoolModel.h"

#include "meshtools/TrelMeshtoolsLog.h"
#include "modelio/TrelModelLoader.h"
#include "render/TrelRenderSceneVistor.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelStateAttribute.h"
#include "scenegraph/TrelStateAttributes.h"
#include "scenegraph/TrelStateSet.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QVector4D>

namespace {

void appendWorld(const TrelModelData *mesh, const QMatrix4x4 &matrix, QList<QVector3D> &vertices,
                 QList<unsigned int> &indices)
{
    // A cutter whose file could not be read has a null mesh and adds nothing to the lists.
    if (!mesh)
        return;
    if (const QList<QVector3D> *own = mesh->getVertexArray()) {
        vertices.reserve(vertices.size() + own->size());
        for (const QVector3D &v : *own)
            vertices << matrix.map(v);
    }
    if (const QList<unsigned int> *own = mesh->getIndexArray())
        indices << *own;
}

} // namespace

// Turns any exception from the loader into a warning and a null pointer. The constructors below
// store that result unchecked, which is why the draw methods test m_mesh before using it.
QSharedPointer<TrelModelData> TrelCutterResources::read(const QString &path)
{
    TrelModelLoader loader;
    try {
        return loader.GetModelFromFile(path);
    } catch (...) {
        qWarning().noquote() << "The cutter mesh" << path << "cannot be read";
        return {};
    }
}

// ---- previews ---------------------------------------------------------------------

TrelBoolModel::TrelBoolModel(QString path)
    : m_mesh(TrelCutterResources::read(path))
{}

TrelBoolModel::~TrelBoolModel() = default;

void TrelBoolModel::GetWorldWithMatrix(QMatrix4x4 &matrix, QList<QVector3D> &vertices,
                                       QList<unsigned int> &indices)
{
    appendWorld(m_mesh.data(), matrix, vertices, indices);
}

void TrelBoolModel::draw(TrelRenderInfo &renderInfo)
{
    if (!m_visible)
        return;
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    TrelRenderSceneVistor *pass = renderInfo.getRenderVistor();
    const auto stateSet = QSharedPointer<TrelStateSet>::create();
    // Remembers whether a state set really gets pushed, so that the pop at the end matches it.
    // Blend mode without a render visitor pushes nothing and must pop nothing.
    const bool pushed = m_blendMode && pass;
    if (m_blendMode) {
        stateSet->setMode(GL_BLEND, TrelStateAttribute::ON);
        // Blending by the colour's own alpha: half of what lies behind shows through.
        stateSet->setAttribute(QSharedPointer<BlendFunc>::create(GLenum(GL_SRC_ALPHA),
                                                                 GLenum(GL_ONE_MINUS_SRC_ALPHA)));
        if (pass) {
            pass->pushStateSet(stateSet);
            // Pushing alone is not relied on: the state is applied here, before the colour is set
            // and the mesh drawn.
            pass->applyState();
        }
    }
    // After the pass's own state, which may carry a colour of the model above.
    if (program)
        program->setUniformValue("color", m_blendMode ? QVector4D(0, 0, 0, 0.5f)
                                                      : QVector4D(0.3f, 0.3f, 0.3f, 0.5f));
    // A missing mesh skips only the drawing; control must still reach the pop below, or the blend
    // state would stay on the stack for later nodes.
    if (m_mesh)
        m_mesh->draw(renderInfo);
    if (pushed)
        pass->popStateSet();
}

TrelHexahedronIndicator::TrelHexahedronIndicator(QString &path)
    : m_mesh(TrelCutterResources::read(path))
{}

TrelHexahedronIndicator::~TrelHexahedronIndicator() = default;

void TrelHexahedronIndicator::accept(TrelNodeVistor &visitor)
{
    // The collecting visitor is the one pass that knows this class.
    if (auto *collect = dynamic_cast<TrelBoolOperationModelVisitor *>(&visitor)) {
        // The mask is checked here because apply() is called directly. A masked indicator is
        // skipped entirely, since the return below keeps it from reaching the base accept().
        if (collect->validNodeMask(*this))
            collect->apply(*this);
        return;
    }
    TrelDrawable::accept(visitor);
}

void TrelHexahedronIndicator::GetWorldWithMatrix(QMatrix4x4 &matrix, QList<QVector3D> &vertices,
                                                 QList<unsigned int> &indices)
{
    appendWorld(m_mesh.data(), matrix, vertices, indices);
}

void TrelHexahedronIndicator::draw(TrelRenderInfo &renderInfo)
{
    if (m_visible && m_mesh)
        m_mesh->draw(renderInfo);
}

// ---- the collecting visitor -------------------------------------------------------

TrelBoolOperationModelVisitor::TrelBoolOperationModelVisitor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , vertices(QSharedPointer<QList<QVector3D>>::create())
    , indices(QSharedPointer<QList<unsigned int>>::create())
{}

TrelBoolOperationModelVisitor::~TrelBoolOperationModelVisitor() = default;

// Position-attitude transforms supply the matrix for the indicators beneath them; other transforms
// go to the base class's handling.
void TrelBoolOperationModelVisitor::apply(TrelTransform &node)
{
    if (auto *placed = dynamic_cast<TrelPositionAttitudeTransfrom *>(&node)) {
        QMatrix4x4 own;
        placed->computeLocalToWorldMatrix(own);
        // Must be set before the traversal, because apply() for an indicator reads
        // collectingMatrix when the walk reaches it. The new matrix replaces the previous one and
        // is not multiplied onto it.
        collectingMatrix = own;
        traverseByMode(node);
        return;
    }
    TrelNodeVistor::apply(node);
}

void TrelBoolOperationModelVisitor::apply(TrelHexahedronIndicator &indicator)
{
    appendWorld(indicator.getModelDataPointer().data(), collectingMatrix, *vertices, *indices);
}

// ---- the cutter record ------------------------------------------------------------

TrelBoolOperaionDataStruct::TrelBoolOperaionDataStruct()
{
    // Slots 3 to 19 stay null, so code that looks up a shape tests the pointer first. Slots 0, 1
    // and 2 hold cylinder, cube and hexahedron, the same numbering getModelByIndex() uses.
    shapeList.resize(20);
    shapeList[1] = QSharedPointer<TrelBoolModel>::create(TrelCutterResources::cube);
    shapeList[2] = QSharedPointer<TrelBoolModel>::create(TrelCutterResources::hexahedron);
    shapeList[0] = QSharedPointer<TrelBoolModel>::create(TrelCutterResources::cylinder);
    cutterTransform = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    // Only one shape at a time is a child of the transform; SetCurrentModel() exchanges it.
    cutterTransform->addChild(shapeList[0]);
}

TrelBoolOperaionDataStruct::~TrelBoolOperaionDataStruct() = default;

void TrelBoolOperaionDataStruct::SetTransformPosition(QVector3D &position)
{
    cutterTransform->setPosition(position);
}

void TrelBoolOperaionDataStruct::SetTransformAttitude(QQuaternion &attitude)
{
    cutterTransform->setAttitude(attitude);
}

void TrelBoolOperaionDataStruct::SetTransformScale(QVector3D &scale)
{
    cutterTransform->setScale(scale);
}

void TrelBoolOperaionDataStruct::GetCurrentModelMatrix(QMatrix4x4 &matrix)
{
    QMatrix4x4 local;
    cutterTransform->computeLocalToWorldMatrix(local);
    // The cutter's placement goes on the right, so a vertex is first placed by the cutter's
    // transform and then by the matrix the caller passed in.
    matrix = matrix * local;
}

// Uses matrix as given and does not add the cutter's own placement. A caller that wants the placed
// cutter must first put it into the matrix, as GetCurrentModelMatrix() does.
void TrelBoolOperaionDataStruct::GetCurrentModelWorldData(QMatrix4x4 &matrix,
                                                          QList<QVector3D> &vertices,
                                                          QList<unsigned int> &indices)
{
    // value() yields a null pointer for an index outside the list, so a bad index leaves both
    // lists unchanged.
    if (const QSharedPointer<TrelBoolModel> &current = shapeList.value(currentShape))
        current->GetWorldWithMatrix(matrix, vertices, indices);
}

bool TrelBoolOperaionDataStruct::getCurrentModelVisible()
{
    const QSharedPointer<TrelBoolModel> current = shapeList.value(currentShape);
    return current && current->getVisible();
}

void TrelBoolOperaionDataStruct::SetCurrentModelVisible(bool visible)
{
    if (const QSharedPointer<TrelBoolModel> current = shapeList.value(currentShape)) {
        current->setVisible(visible);
        // Blend mode is switched off on hiding as well as showing, so a caller that wants the
        // see-through look must set it again afterwards.
        current->setBlendMode(false);
    }
}

void TrelBoolOperaionDataStruct::SetCurrentModel(int index)
{
    // Reselecting the current shape returns early, so it is neither hidden nor detached.
    if (index > 2 || index < 0 || index == currentShape)
        return;
    qCDebug(lcTrelMeshtools) << "i = " << index << "current model = " << currentShape;
    const QSharedPointer<TrelBoolModel> current = shapeList.value(currentShape);
    if (current) {
        // The outgoing shape is hidden as well as detached, and attaching it again later does not
        // show it: its visible flag has to be set anew.
        current->setVisible(false);
        cutterTransform->removeChild(current);
    }
    if (const QSharedPointer<TrelBoolModel> &next = shapeList.value(index))
        cutterTransform->addChild(next);
    // Updated last, because the lookup of the outgoing shape above still needs the old index.
    currentShape = index;
}

// Reads the file anew on each call instead of handing out the preview's mesh. Index 0 and any
// unknown index give the cylinder, and the result is null if reading fails.
QSharedPointer<TrelModelData> TrelBoolOperaionDataStruct::getModelByIndex(int index)
{
    // The shape comes by value: a bar drilled on the helper's thread must not read the index
    // the panel may be changing meanwhile.
    switch (index) {
    case 1:
        return TrelCutterResources::read(TrelCutterResources::cube);
    case 2:
        return TrelCutterResources::read(TrelCutterResources::hexahedron);
    default:
        return TrelCutterResources::read(TrelCutterResources::cylinder);
    }
}

void TrelBoolOperaionDataStruct::placeAt(const QVector3D &p, const QVector3D &n, float size,
                                         float depth)
{
    // The cutter is lengthened by surfaceClearance so that it can stick out of the surface instead
    // of ending level with it.
    cutterScale = QVector3D(size, size, depth + surfaceClearance);
    // Distance from p back along n to the cutter's centre. With depth 10 and a clearance of 2, the
    // length is 12 and the offset 12 / 2 - 2 = 4. A shape of unit height centred on its origin
    // then reaches from 10 below p to 2 above it.
    centreOffset = (depth + surfaceClearance) / 2 - surfaceClearance;
    QVector3D position = p - centreOffset * n;
    // Turns the shape's z axis, the one scaled by the depth, onto n. The offset above is
    // multiplied by n directly, so n must have unit length for the depth to come out right.
    QQuaternion attitude = QQuaternion::rotationTo(QVector3D(0, 0, 1), n);
    QVector3D scale = cutterScale;
    SetTransformPosition(position);
    SetTransformAttitude(attitude);
    SetTransformScale(scale);
}
