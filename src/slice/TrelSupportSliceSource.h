#pragma once

#include "slice/TrelSliceMeshItem.h"

class TrelSupportManager;

// The slicing job's view of the support manager: every attached support piece (the groups
// of the shown models and the pieces that stand on no model), in tray coordinates. The
// manager is not owned and must outlive the source.
class TrelSupportSliceSource : public TrelSliceSupportSource
{
public:
    explicit TrelSupportSliceSource(const TrelSupportManager *manager)
        : m_manager(manager)
    {}
    QList<TrelSliceMeshItem> sliceSupportItems(float zScale) const override;

private:
    const TrelSupportManager *m_manager;
};
