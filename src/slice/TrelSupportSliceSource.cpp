/*
 * Gathers the support meshes for a slicing job, first group by group and then the detached pieces,
 * as items that carry their own tray matrix and the job's Z scale.
 */
#include "slice/TrelSupportSliceSource.h"

#include "support/TrelSupportData.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportManager.h"

namespace {

// A null list adds nothing, which lets the caller pass the result of a failed map look-up.
void appendPieces(const QSharedPointer<TrelSupportList> &pieces, float zScale,
                  QList<TrelSliceMeshItem> &items)
{
    if (!pieces)
        return;
    for (const QSharedPointer<TrelSupportInstance> &piece : std::as_const(*pieces)) {
        // Null pieces and pieces without triangles are skipped here, before the mesh arrays are
        // dereferenced below.
        const QSharedPointer<TrelSupportData> mesh = piece ? piece->meshChild() : nullptr;
        if (!mesh || mesh->isEmpty())
            continue;
        QMatrix4x4 toTray;
        piece->computeLocalToWorldMatrix(toTray);
        items.append(TrelSliceMeshItem::fromTriangles(*mesh->getVertexArray(),
                                                      *mesh->getIndexArray(), toTray, zScale));
    }
}

} // namespace

QList<TrelSliceMeshItem> TrelSupportSliceSource::sliceSupportItems(float zScale) const
{
    QList<TrelSliceMeshItem> items;
    if (!m_manager)
        return items;
    // Hidden models' groups are out of the scene and out of the manager's groups.
    const TrelSupportListMap pieces = m_manager->getAllSupports();
    const TrelSupportGroupMap groups = m_manager->getAllSupportGroups();
    // The groups decide which lists are taken: a list whose key has no group is left out.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        appendPieces(pieces.value(it.key()), zScale, items);
    appendPieces(m_manager->detachedSupports(), zScale, items);
    return items;
}
