#include "support/TrelSupportClickProbe.h"

#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "support/TrelProbeMesh.h"

#include <cstring>

namespace {

// FNV-style over 64-bit words, then the tail: what the click's probe copy was made from.
quint64 hashBytes(quint64 h, const void *data, size_t bytes)
{
    const auto *p = static_cast<const unsigned char *>(data);
    size_t k = 0;
    for (; k + 8 <= bytes; k += 8) {
        quint64 word;
        std::memcpy(&word, p + k, 8);
        h = (h ^ word) * 0x100000001b3ull;
    }
    for (; k < bytes; ++k)
        h = (h ^ p[k]) * 0x100000001b3ull;
    return h;
}

quint64 meshDigest(const TrelModelData &mesh)
{
    quint64 h = 0xcbf29ce484222325ull;
    if (const QList<QVector3D> *v = mesh.getVertexArray())
        h = hashBytes(h ^ quint64(v->size()), v->constData(),
                      size_t(v->size()) * sizeof(QVector3D));
    if (const QList<unsigned int> *ix = mesh.getIndexArray())
        h = hashBytes(h ^ quint64(ix->size()), ix->constData(),
                      size_t(ix->size()) * sizeof(unsigned int));
    return h;
}

} // namespace

TrelSupportClickProbe::TrelSupportClickProbe() = default;

TrelSupportClickProbe::~TrelSupportClickProbe() = default;

TrelProbeMesh *TrelSupportClickProbe::meshOf(TrelModelInstance *instance)
{
    if (m_checked && m_mesh && m_instance == instance)
        return m_mesh.get();
    TrelGetModelDataVisitor find;
    if (instance)
        instance->accept(find);
    TrelModelData *mesh = find.modelData();
    if (!mesh) {
        m_mesh.reset();
        m_instance = nullptr;
        return nullptr;
    }
    QMatrix4x4 world;
    instance->computeLocalToWorldMatrix(world);
    // The tools may edit a mesh in place, so its triangles themselves are compared, not
    // only the objects; hashing them costs a fraction of one ray render.
    const quint64 digest = meshDigest(*mesh);
    if (!m_mesh || m_instance != instance || m_world != world || m_digest != digest) {
        m_mesh = std::make_unique<TrelProbeMesh>(*mesh, world);
        m_instance = instance;
        m_world = world;
        m_digest = digest;
    }
    return m_mesh.get();
}

void TrelSupportClickProbe::beginClick(TrelModelInstance *instance)
{
    meshOf(instance);
    m_checked = true;
}
