#pragma once

#include <QMatrix4x4>
#include <QtGlobal>

#include <memory>

class TrelModelInstance;
class TrelProbeMesh;

// The culled copy of the last clicked model that the click rays and strut renders draw,
// with what it was made from. It outlives the clicks, so that only the first click on a
// model pays for the copy; it is remade when the model, its place or its triangles differ.
class TrelSupportClickProbe
{
public:
    TrelSupportClickProbe();
    ~TrelSupportClickProbe();
    TrelSupportClickProbe(const TrelSupportClickProbe &) = delete;
    TrelSupportClickProbe &operator=(const TrelSupportClickProbe &) = delete;

    // The copy for the model's mesh as it is now; null for a model without a mesh.
    TrelProbeMesh *meshOf(TrelModelInstance *instance);

    // While one click runs its rays and strut renders all see the same model: the copy is
    // checked once for the click, not once per render.
    void beginClick(TrelModelInstance *instance);
    void endClick() { m_checked = false; }

private:
    std::unique_ptr<TrelProbeMesh> m_mesh;
    const TrelModelInstance *m_instance = nullptr;
    QMatrix4x4 m_world;
    quint64 m_digest = 0;
    bool m_checked = false;
};
