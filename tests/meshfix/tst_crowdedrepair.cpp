#include "CrowdedMeshes.h"
#include "TrelTestMain.h"

#include "meshfix/TrelHalfEdgeRepair.h"
#include "meshlib/TrelSoupRepair.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"

#include <QElapsedTimer>
#include <QTest>

#include <sys/resource.h>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

// Both repairs on closed meshes whose crossing search grows with the square of their
// triangles: many small tetrahedra on one spot, and a star of long spikes. Each ends within
// seconds and a bounded memory, throws nothing, leaves the mesh marked with the reason, and
// answers a cancel within a second.

namespace CrowdedRepairFixtures {

QSharedPointer<TrelModelData> crowded(const QString &kind, int count)
{
    const auto mesh = kind == QLatin1String("tetrahedra") ? CrowdedMeshes::tetrahedraCluster(count)
                                                          : CrowdedMeshes::spikeBallOf(count);
    TrelMeshPreparation::rebuildArrays(*mesh);
    return mesh;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// What a repair left: whether it finished, and what it says is left.
struct Ended
{
    bool ok = false;
    bool cancelled = false;
    QString unchecked;
    QString error;
};

Ended halfEdge(TrelModelData &mesh, const std::atomic<bool> *cancel)
{
    TrelHalfEdgeRepair repair;
    const TrelHalfEdgeRepair::Outcome outcome = repair.run(mesh, nullptr, cancel);
    return {outcome.ok(), outcome.cancelled(), outcome.left.unchecked, outcome.message};
}

Ended soup(TrelModelData &mesh, const std::atomic<bool> *cancel)
{
    TrelSoupRepairOptions options;
    options.cancel = cancel;
    options.welded = true;
    const TrelSoupRepairResult result = trelRepairSoup(mesh, options);
    return {result.ok(), result.cancelled(), result.left.unchecked, result.message};
}

using Repair = std::function<Ended(TrelModelData &, const std::atomic<bool> *)>;

Repair repairNamed(const QString &name)
{
    return name == QLatin1String("half-edge") ? Repair(halfEdge) : Repair(soup);
}

} // namespace CrowdedRepairFixtures

using namespace CrowdedRepairFixtures;

class tst_CrowdedRepair : public QObject
{
    Q_OBJECT

private slots:
    void endsWithinBoundsMarked_data();
    void endsWithinBoundsMarked();
    void cancelIsAnsweredWithinASecond_data();
    void cancelIsAnsweredWithinASecond();
};

static void rows()
{
    QTest::addColumn<QString>("repair");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    for (const char *repair : {"half-edge", "soup"}) {
        for (const int count : {1000, 10000, 20000})
            QTest::addRow("%s, %d tetrahedra on one spot", repair, count)
                << QString::fromLatin1(repair) << QStringLiteral("tetrahedra") << count;
        for (const int count : {10000, 40000, 100000})
            QTest::addRow("%s, spike ball of %d triangles", repair, count)
                << QString::fromLatin1(repair) << QStringLiteral("spikes") << count;
    }
}

void tst_CrowdedRepair::endsWithinBoundsMarked_data()
{
    rows();
}

void tst_CrowdedRepair::endsWithinBoundsMarked()
{
    QFETCH(QString, repair);
    QFETCH(QString, kind);
    QFETCH(int, count);
    const auto mesh = crowded(kind, count);
    const double peakBefore = peakMegabytes();
    QElapsedTimer clock;
    clock.start();
    Ended ended;
    try {
        ended = repairNamed(repair)(*mesh, nullptr);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(peakMegabytes() - peakBefore < 2048);
    QVERIFY2(ended.ok, qPrintable(ended.error));
    // The tetrahedra cross everywhere: the search stops at its bound and says so, which
    // keeps the model marked. (The spike ball is free of crossings; the search near the
    // changes of a closed mesh has nothing to look at.)
    if (kind == QLatin1String("tetrahedra"))
        QVERIFY(!ended.unchecked.isEmpty());
}

void tst_CrowdedRepair::cancelIsAnsweredWithinASecond_data()
{
    rows();
}

void tst_CrowdedRepair::cancelIsAnsweredWithinASecond()
{
    QFETCH(QString, repair);
    QFETCH(QString, kind);
    QFETCH(int, count);
    const auto mesh = crowded(kind, count);
    std::atomic<bool> cancel{false};
    QElapsedTimer sinceCancel;
    std::atomic<qint64> answeredAfter{-1};
    Ended ended;
    std::thread job([&] {
        ended = repairNamed(repair)(*mesh, &cancel);
        answeredAfter = sinceCancel.isValid() ? sinceCancel.elapsed() : 0;
    });
    QTest::qSleep(150);
    sinceCancel.start();
    cancel = true;
    job.join();
    QVERIFY2(answeredAfter.load() < 1000, qPrintable(QString::number(answeredAfter.load())));
    QVERIFY(ended.cancelled || ended.ok);
}

TREL_TEST_GUILESS_MAIN(tst_CrowdedRepair)
#include "tst_crowdedrepair.moc"
