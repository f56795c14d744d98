/*
 * Changes a model's attitude in one of two ways: calculateBottomPlane turns the most frequent face
 * direction down, and redirectedInstance adds a small random turn. The first counts normals per
 * rounded cell, then picks the largest count, polling m_cancel throughout. A cancel leaves through
 * an exception caught inside the method, and since the attitude is assigned last, the model is
 * then unchanged. Neither method moves the model, so its lowest point may end at another height.
 */
#include "arrange/TrelInstanceRedirection.h"

#include "arrange/TrelArrangeModel.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QRandomGenerator>

#include <cmath>

namespace {

qint64 cellOf(float component)
{
    // Rounds to the nearest cell, so 2.4 steps fall in cell 2 and 2.5 in cell 3.
    return qint64(std::llround(double(component) / TrelInstanceRedirection::kNormalStep));
}

QVector3D mapNormal(const QMatrix3x3 &matrix, const QVector3D &n)
{
    const float *m = matrix.constData(); // column-major
    return QVector3D(m[0] * n.x() + m[3] * n.y() + m[6] * n.z(),
                     m[1] * n.x() + m[4] * n.y() + m[7] * n.z(),
                     m[2] * n.x() + m[5] * n.y() + m[8] * n.z());
}

// Reports a fraction once it has grown by more than a hundredth since the last report.
class ThrottledProgress
{
public:
    explicit ThrottledProgress(TrelProgressHandler *handler)
        : m_handler(handler)
    {}
    void report(double fraction)
    {
        // Without a handler reporting does nothing.
        if (!m_handler || fraction - m_last <= 0.01)
            return;
        m_last = fraction;
        m_handler->updateProgress(float(fraction));
    }

private:
    TrelProgressHandler *m_handler;
    double m_last = 0.0;
};

} // namespace

TrelInstanceRedirection::NormalKey TrelInstanceRedirection::keyOf(const QVector3D &normal)
{
    return {cellOf(normal.z()), cellOf(normal.y()), cellOf(normal.x())};
}

TrelInstanceRedirection::NormalCounts
TrelInstanceRedirection::countNormals(const QList<QVector3D> &cornerNormals,
                                      const std::function<void(qsizetype)> &beforeEach)
{
    NormalCounts counts;
    for (qsizetype i = 0; i < cornerNormals.size(); i += 3) {
        // The callback may throw, which abandons the count.
        if (beforeEach)
            beforeEach(i);
        NormalCount &entry = counts[keyOf(cornerNormals[i])];
        // Keeps the first normal met in the cell, unrounded, so the later turn uses a real face
        // direction. One corner stands for its triangle, so triangles are counted and not their
        // area.
        if (entry.count++ == 0)
            entry.normal = cornerNormals[i];
    }
    return counts;
}

bool TrelInstanceRedirection::calculateBottomPlane(TrelArrangeModel &model,
                                                   TrelProgressHandler *handler, int k, int n)
{
    // Clears a cancel requested before the call; only one that arrives during the run takes
    // effect.
    m_cancel.store(false);
    const QList<QVector3D> *normals = model.mesh ? model.mesh->getNormalArray() : nullptr;
    if (!normals || normals->isEmpty() || n <= 0)
        return true;
    try {
        ThrottledProgress counting(handler);
        const double size = double(normals->size());
        const NormalCounts counts = countNormals(*normals, [&](qsizetype i) {
            if (m_cancel.load())
                throw Cancelled;
            // Counting fills the first half of this model's share and the choice below the second:
            // with k = 1 and n = 4 they cover 0.25 to 0.375 and 0.375 to 0.5.
            counting.report((double(i) / size * 0.5 + k) / n);
        });
        ThrottledProgress progress(handler);
        const double keys = double(counts.size());
        QVector3D chosen;
        int best = -1;
        int index = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it, ++index) {
            if (m_cancel.load())
                throw Cancelled;
            progress.report((index / keys * 0.5 + 0.5 + k) / n);
            // Strictly greater: among equal counts the first key in (z, y, x) order stays.
            if (it->count > best) {
                best = it->count;
                chosen = it->normal;
            }
        }
        // The normal matrix keeps the normal perpendicular to its face under uneven scaling. It
        // includes the present attitude, so the turn is multiplied in front of it.
        const QVector3D world = mapNormal(model.localToWorld().normalMatrix(), chosen);
        // The turn acts inside the mirror (the model's matrix is T F R S), so the face that
        // must end down is sought in the unmirrored frame; without a mirror this is the turn
        // of the world normal onto (0, 0, -1).
        QMatrix4x4 mirror;
        mirror.scale((model.mirrorFlag & 1) ? -1.0f : 1.0f, (model.mirrorFlag & 2) ? -1.0f : 1.0f,
                     (model.mirrorFlag & 4) ? -1.0f : 1.0f);
        // With mirrorFlag 4 the target becomes (0, 0, 1), which the mirror then sends down.
        const QQuaternion turn = QQuaternion::rotationTo(mirror.mapVector(world),
                                                         mirror.mapVector(QVector3D(0, 0, -1)));
        model.attitude = turn * model.attitude;
        return true;
    } catch (WorkStatus) {
        if (handler)
            handler->updateProgress(0.0f);
        return false;
    }
}

void TrelInstanceRedirection::redirectedInstance(TrelArrangeModel &model)
{
    QRandomGenerator *random = QRandomGenerator::global();
    const quint32 r1 = random->generate();
    const quint32 r2 = random->generate();
    const quint32 r3 = random->generate();
    const float aboutX = float(r1 % 10) + 5.0f;
    // The cast to int comes before the subtraction, which would wrap around in unsigned
    // arithmetic. The angles are whole degrees: 5 to 14 about X, -6 to -4 about Y and 10 to 19
    // about Z, so r1 = 23, r2 = 7, r3 = 40 give 8, -5 and 10.
    const float aboutY = float(int(r2 % 3) - 6);
    const float aboutZ = float(r3 % 10) + 10.0f;
    const QQuaternion qX = QQuaternion::fromAxisAndAngle(QVector3D(1, 0, 0), aboutX);
    const QQuaternion qY = QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), aboutY);
    const QQuaternion qZ = QQuaternion::fromAxisAndAngle(QVector3D(0, 0, 1), aboutZ);
    // Applied from the right: the old attitude, then X, Y and Z about the fixed axes.
    model.attitude = qZ * qY * qX * model.attitude;
}
