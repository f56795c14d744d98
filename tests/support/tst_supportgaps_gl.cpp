#include "SupportGenTestMeshes.h"
#include "SupportWorkerHarness.h"
#include "TrelGLFixture.h"
#include "TrelTestMain.h"
#include "support/TrelCreateSupportStrategy.h"
#include "support/TrelSupportTreeData.h"

#include <QOpenGLContext>

#include <map>

namespace {

using GapNode = TrelSupportTreeData;
using GapReason = TrelCreateSupportStrategy::Unsupported;
using GapCounts = std::map<int, int>;

// A plate hanging 5 mm above the tray, with the defect of a defective scan or CAD export.
QSharedPointer<TrelModelData> gapFixture(const QString &defect)
{
    auto plate = SupportGenTest::box({0, 0, 5}, {20, 20, 7});
    if (defect == "facet written twice") {
        QList<unsigned int> i = *plate->getIndexArray();
        i += QList<unsigned int>{0, 2, 1};
        return SceneTestMeshes::makeMesh(*plate->getVertexArray(), i);
    }
    if (defect == "inner shell")
        return SupportGenTest::concat({plate, SupportGenTest::box({5, 5, 5.5f}, {15, 15, 6.5f})});
    // A plate above a block on the tray whose top faces are turned inside out.
    auto block = SupportGenTest::box({0, 0, 0}, {20, 20, 3});
    QList<unsigned int> i = *block->getIndexArray();
    std::swap(i[7], i[8]);
    std::swap(i[10], i[11]);
    return SupportGenTest::concat({SupportGenTest::box({0, 0, 10}, {20, 20, 12}),
                                   SceneTestMeshes::makeMesh(*block->getVertexArray(), i)});
}

// The touch node's chain reaches the tray or stands on the model.
bool carried(const QSharedPointer<GapNode> &touch)
{
    QSharedPointer<GapNode> node = touch;
    for (int guard = 0; node && guard < 64; ++guard) {
        if (node->type == GapNode::SUPPORT_FOOT || node->type == GapNode::SUPPORT_INTERNAL_TOUCH)
            return true;
        node = node->nextNode.toStrongRef();
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(GapCounts)

class tst_SupportGaps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everySampledPointSupportedOrReported_data();
    void everySampledPointSupportedOrReported();

private:
    TrelGLFixture m_view;
    QThread m_thread;
    std::unique_ptr<TrelCreateSupports> m_worker;
};

void tst_SupportGaps::initTestCase()
{
    QVERIFY2(m_view.create(), "no OpenGL: run under xvfb-run");
    m_thread.start();
}

void tst_SupportGaps::cleanupTestCase()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.release(), &QObject::deleteLater);
    m_thread.quit();
    m_thread.wait();
    m_view.destroy();
    TrelSupportParam::Instance()->setInternalSupport(false);
}

void tst_SupportGaps::everySampledPointSupportedOrReported_data()
{
    QTest::addColumn<QString>("defect");
    QTest::addColumn<GapCounts>("reported");
    QTest::newRow("facet written twice") << "facet written twice" << GapCounts{};
    // The inner shell's underside is sampled, but a support there would stand in the model.
    QTest::newRow("inner shell") << "inner shell" << GapCounts{{int(GapReason::StartsInside), 4}};
    // The plate's bodies come down onto faces seen from behind and are dropped; the block's
    // underside stands on the tray.
    QTest::newRow("faces inside out below")
        << "faces inside out below"
        << GapCounts{{int(GapReason::OnTheTray), 16}, {int(GapReason::WayDownInside), 16}};
}

void tst_SupportGaps::everySampledPointSupportedOrReported()
{
    QFETCH(QString, defect);
    QFETCH(GapCounts, reported);
    TrelSupportParam::Instance()->setSupportStyle(TrelSupportParam::SUPPORT_SINGLE, false);
    TrelSupportParam::Instance()->setHasConn(false);
    TrelSupportParam::Instance()->setInternalSupport(true);
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.release(), &QObject::deleteLater);
    m_worker = std::make_unique<TrelCreateSupports>();
    m_worker->moveToThread(&m_thread);
    m_worker->setContext(TrelCreateSupports::shareContext(m_view.context(), &m_thread));
    m_worker->setOffscreenSurface(TrelCreateSupports::makeSurface(m_view.context()->format()));
    TrelCreateSupportStrategy *strategy = nullptr;
    m_worker->setStrategyMaker([&strategy] {
        auto made = std::make_unique<TrelCreateSupportStrategy>();
        strategy = made.get();
        return made;
    });
    Recorder recorder(*m_worker);
    recorder.models.append(SupportGenTest::instanceOf(gapFixture(defect)));
    m_worker->setInstances(recorder.models);
    QMetaObject::invokeMethod(m_worker.get(), &TrelCreateSupports::createSupport,
                              Qt::QueuedConnection);
    QVERIFY(QTest::qWaitFor([&] { return recorder.ended; }, 60000));
    QVERIFY(strategy);
    QVERIFY(!strategy->touchPoints().isEmpty());

    GapCounts counts;
    for (const auto &u : strategy->unsupportedPoints())
        ++counts[int(u.reason)];
    QCOMPARE(counts, reported);
    // Each sampled point is carried by one chain or reported, never both, never neither: a
    // facet written twice gets one support per point, not two.
    for (const auto &p : strategy->touchPoints()) {
        int supported = 0, listed = 0;
        for (const auto &node : strategy->treeDataList())
            supported += node->type == GapNode::SUPPORT_TOUCH
                         && node->startPoint == p->getTouchPoint() && carried(node);
        for (const auto &u : strategy->unsupportedPoints())
            listed += u.point == p->getTouchPoint();
        QVERIFY2(supported + listed == 1,
                 qPrintable(QStringLiteral("(%1, %2, %3): %4 chains, %5 reports")
                                .arg(p->getTouchPoint().x())
                                .arg(p->getTouchPoint().y())
                                .arg(p->getTouchPoint().z())
                                .arg(supported)
                                .arg(listed)));
    }
}

TREL_TEST_GUI_MAIN(tst_SupportGaps)
#include "tst_supportgaps_gl.moc"
