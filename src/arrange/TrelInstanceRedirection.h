#pragma once

#include <QMap>
#include <QVector3D>

#include <atomic>
#include <functional>
#include <tuple>

class TrelProgressHandler;
struct TrelArrangeModel;

// Auto-orientation of one model copy: its most frequent face direction (counted in
// triangles, not area) is turned to look straight down, then a small random tilt is added.
// cancel() may come from any thread; the count polls it once per triangle and per key.
class TrelInstanceRedirection
{
public:
    // Thrown inside the count to unwind a cancel.
    enum WorkStatus { Cancelled = 2 };

    // Normals fall into cells of this size per component, so that two normals share a key
    // exactly when they share a cell: an exact key order, whatever the order of counting.
    static constexpr double kNormalStep = 1e-5;
    // (z, y, x) cell indices: the keys order by z, then y, then x.
    using NormalKey = std::tuple<qint64, qint64, qint64>;
    struct NormalCount
    {
        QVector3D normal; // the first normal that fell into the cell
        int count = 0;
    };
    using NormalCounts = QMap<NormalKey, NormalCount>;

    static NormalKey keyOf(const QVector3D &normal);
    // One count per triangle, by the normal of its first corner (entries 0, 3, 6, ... of
    // the per-corner array); beforeEach sees each entry's index first and may throw.
    static NormalCounts countNormals(const QList<QVector3D> &cornerNormals,
                                     const std::function<void(qsizetype)> &beforeEach = {});

    void cancel() { m_cancel.store(true); }

    // Turns the copy so that its most frequent normal points to (0, 0, -1). k and n are the
    // model's index in the run and the run's size, for progress. False when cancelled (the
    // attitude is then unchanged). A mesh without normals keeps its attitude.
    bool calculateBottomPlane(TrelArrangeModel &model, TrelProgressHandler *handler, int k, int n);
    // Adds the random tilt: 5..14 degrees about x, -6..-4 about y, 10..19 about z.
    static void redirectedInstance(TrelArrangeModel &model);

private:
    std::atomic<bool> m_cancel{false};
};
