/*
 * Answers what kind of support a piece is and links the piece to its mesh. The kind predicates all
 * read the type through one lookup on the chain node, so they follow whatever node is set at that
 * moment. Attaching a mesh and destroying a piece both change the mesh's parent links and take the
 * same lock, while reading the mesh child takes none. Two geometry helpers supply a length and a
 * matching orientation.
 */
#include "support/TrelSupportInstance.h"

#include "scenegraph/TrelNodeVistor.h"
#include "support/TrelSupportData.h"

#include <QMutex>
#include <QMutexLocker>

#include <cmath>

namespace {

// Guards the parent lists of shared piece meshes (see the class comment).
QMutex &meshLinkLock()
{
    // One lock serves the whole process; it is created on first use. QMutex is not recursive by
    // default, so code running under it must not attach a mesh or destroy a piece.
    static QMutex lock;
    return lock;
}

} // namespace

TrelSupportInstance::TrelSupportInstance() = default;

TrelSupportInstance::~TrelSupportInstance()
{
    // Detached here, under the lock, rather than by the group's destructor.
    QMutexLocker locker(&meshLinkLock());
    removeAllChildren();
}

void TrelSupportInstance::accept(TrelNodeVistor &visitor)
{
    visitor.visit<TrelSupportInstance, TrelTransform>(*this);
}

int TrelSupportInstance::getSupportDataType() const
{
    return m_treeRelation ? int(m_treeRelation->type) : int(TrelSupportTreeData::SUPPORT_NONE);
}

bool TrelSupportInstance::isSupportTouch() const
{
    const int type = getSupportDataType();
    return type == TrelSupportTreeData::SUPPORT_TOUCH
           || type == TrelSupportTreeData::SUPPORT_INTERNAL_TOUCH;
}

bool TrelSupportInstance::isSupportBodyOrLittle() const
{
    const int type = getSupportDataType();
    return type == TrelSupportTreeData::SUPPORT_BODY || type == TrelSupportTreeData::SUPPORT_LITTLE;
}

bool TrelSupportInstance::isLittleSupport() const
{
    return getSupportDataType() == TrelSupportTreeData::SUPPORT_LITTLE;
}

bool TrelSupportInstance::isSupportBodyOrConn() const
{
    const int type = getSupportDataType();
    return type == TrelSupportTreeData::SUPPORT_BODY
           || type == TrelSupportTreeData::SUPPORT_CONNECTION;
}

bool TrelSupportInstance::isSupportUporDown() const
{
    // The predicates overlap: an internal touch point counts here and in isSupportTouch() as well.
    const int type = getSupportDataType();
    return type == TrelSupportTreeData::SUPPORT_FOOT
           || type == TrelSupportTreeData::SUPPORT_LOWER_JOINT
           || type == TrelSupportTreeData::SUPPORT_LOWER_HEAD
           || type == TrelSupportTreeData::SUPPORT_INTERNAL_TOUCH;
}

QSharedPointer<TrelSupportData> TrelSupportInstance::meshChild() const
{
    return getChild(0).dynamicCast<TrelSupportData>();
}

void TrelSupportInstance::setMeshChild(const QSharedPointer<TrelSupportData> &mesh)
{
    QMutexLocker locker(&meshLinkLock());
    // Removing and adding happen under one hold of the lock, so no other thread changes parent
    // links in between.
    removeAllChildren();
    if (mesh)
        addChild(mesh);
}

float TrelSupportInstance::distance(const QVector3D &a, const QVector3D &b)
{
    // Widened before subtracting, so neither the differences nor their squares lose float
    // precision. (1, 2, 3) to (4, 6, 3) gives sqrt(9 + 16 + 0) = 5.
    const double dx = double(a.x()) - double(b.x());
    const double dy = double(a.y()) - double(b.y());
    const double dz = double(a.z()) - double(b.z());
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

QQuaternion TrelSupportInstance::rotationOnto(const QVector3D &d, float length)
{
    // A zero vector has no direction to turn onto.
    if (!(length > 0.0f) || d.isNull())
        return QQuaternion();
    // Only directions matter, as rotationTo normalizes both vectors: d = (5, 0, 0) with length 5
    // gives a quarter turn about +Y.
    return QQuaternion::rotationTo(QVector3D(0.0f, 0.0f, length), d);
}
