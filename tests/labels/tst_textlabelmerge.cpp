/*
 * Merges a letter into a box on a worker thread and checks the order of the signals and the volume
 * of the resulting mesh. A test puts the box into a real instance manager, queues the font
 * property and the raised flag, then the click with its placement records, and pumps events until
 * the closing signal has come. The failure tests run the same path and expect the closing signals
 * without a merged model.
 */
#include "LabelsTestFonts.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "modelio/TrelModelLoader.h"

#include "labels/TrelText3dModelInstance.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <QSignalSpy>
#include <QThread>
#include <QUndoStack>
#include <QtTest>

namespace {

QSharedPointer<TrelModelInstance> mergeBox()
{
    QList<QVector3D> v;
    // The bits of i choose the corner: bit 0 sets x, bit 1 y, bit 2 z, so i = 5 is (10, -10, 20).
    // The side is 20, the volume 8000.
    for (int i = 0; i < 8; ++i)
        v.append(QVector3D(i & 1 ? 10 : -10, i & 2 ? 10 : -10, i & 4 ? 20 : 0));
    const QList<unsigned int> indices{0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                      2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(v));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    return instance;
}

// Signed volume of an instance's mesh in world coordinates.
double mergeVolume(TrelModelInstance &instance)
{
    const auto *mesh = dynamic_cast<const TrelModelData *>(instance.getChild(0).data());
    if (!mesh || !mesh->getVertexArray() || !mesh->getIndexArray())
        return 0;
    QMatrix4x4 world;
    instance.computeLocalToWorldMatrix(world);
    const auto &v = *mesh->getVertexArray();
    const auto &i = *mesh->getIndexArray();
    double volume = 0;
    // Each triangle spans a tetrahedron with the origin, worth a . (b x c) / 6 with its sign. Over
    // a closed mesh the parts outside the solid cancel, so the origin may lie anywhere; a triangle
    // wound the wrong way would change the sum.
    for (qsizetype k = 0; k + 2 < i.size(); k += 3) {
        const QVector3D a = world.map(v[i[k]]), b = world.map(v[i[k + 1]]),
                        c = world.map(v[i[k + 2]]);
        volume += QVector3D::dotProduct(a, QVector3D::crossProduct(b, c)) / 6.0;
    }
    return volume;
}

// Owns the worker thread and what the merge object needs. The manager is built from the container,
// so the container has to be declared first; the merge object is a plain pointer because its
// deletion belongs to its own thread.
struct MergeRig
{
    QSharedPointer<TrelGroup> container = QSharedPointer<TrelGroup>::create();
    TrelModelInstanceManager manager{container};
    QUndoStack stack;
    QThread thread;
    TrelText3dModelInstance *merge = new TrelText3dModelInstance;
    QStringList order;
    QList<TrelModelLoader::ModelInfo> merged;
    QList<QList<TrelModelInstance *>> replaced;

    explicit MergeRig(QObject *context)
    {
        // Queued calls copy their arguments through the meta-type system, so the types must be
        // known before the first one.
        TrelText3dModelInstance::registerMetaTypes();
        TrelModelDataToOffFormat::registerMetaTypes();
        manager.setUndoRedoStack(&stack);
        // QUndoStack accepts a limit only while it is empty, so this has to precede the first box.
        stack.setUndoLimit(TrelModelInstanceManager::UndoLimit);
        merge->setModelInstanceManager(&manager);
        merge->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, merge, &QObject::deleteLater);
        // With the context object living in the test's thread, signals emitted on the worker
        // arrive here as queued events. The lists are thus written and read by one thread and need
        // no lock, but they fill only while the test processes events.
        QObject::connect(merge, &TrelText3dModelInstance::setUIstate, context,
                         [this] { order << QStringLiteral("setUIstate"); });
        QObject::connect(merge, &TrelText3dModelInstance::BoolOperateModelReplacing, context,
                         [this](const TrelModelLoader::ModelInfo &info,
                                const QList<TrelModelInstance *> &models) {
                             order << QStringLiteral("merged");
                             merged << info;
                             replaced << models;
                         });
        QObject::connect(merge, &TrelText3dModelInstance::addTextFinsh, context,
                         [this](bool ok) { order << QStringLiteral("addTextFinsh %1").arg(ok); });
        QObject::connect(merge, &TrelText3dModelInstance::endUIset, context,
                         [this](bool ok) { order << QStringLiteral("endUIset %1").arg(ok); });
        QObject::connect(merge, &TrelText3dModelInstance::addlabelfailed, context,
                         [this] { order << QStringLiteral("addlabelfailed"); });
        thread.start();
    }
    ~MergeRig()
    {
        // Destroying a QThread that still runs is fatal, and the merge object holds a pointer to
        // the manager, so the thread has to end before the members go.
        thread.quit();
        thread.wait();
    }
    void send(const TrelFontProperty &property, bool raised)
    {
        // Both calls go into the worker's event queue, where events posted from this thread keep
        // their order; the font and the flag are therefore set before a later click() is handled.
        QMetaObject::invokeMethod(merge, "onChangeFontProperty", Qt::QueuedConnection,
                                  Q_ARG(TrelFontProperty, property));
        QMetaObject::invokeMethod(merge, "setBoolOperateType", Qt::QueuedConnection,
                                  Q_ARG(bool, raised));
    }
    // The generic arguments take the address of each value, and the values are themselves
    // pointers. Only the pointers travel in the queue, so the caller's list and model must live
    // until the worker has finished; the tests hold them as locals past mergeWaitForEnd().
    void click(QList<trelFontMatrixProperty> *placement, TrelModelInstance *model)
    {
        // By the registered names, as the central widget's queued connection carries them.
        QMetaObject::invokeMethod(merge, "onSelectModelForAddFont", Qt::QueuedConnection,
                                  QGenericArgument("QVector<trelFontMatrixProperty>*", &placement),
                                  QGenericArgument("TrelModelInstance *", &model));
    }
};

// Returns true once "endUIset 1" is noted. Events have to be processed in the loop, since the
// handlers run from them. A run that ends with another text waits out the 60 s and gives false.
bool mergeWaitForEnd(const MergeRig &rig)
{
    QElapsedTimer timer;
    timer.start();
    while (!rig.order.contains(QStringLiteral("endUIset 1")) && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return rig.order.contains(QStringLiteral("endUIset 1"));
}

} // namespace

class tst_TextLabelMerge : public QObject
{
    Q_OBJECT

private slots:
    void mergesTheLetter_data();
    void mergesTheLetter();
    void tooFewRecordsFail();
    void missingFontFails();
};

void tst_TextLabelMerge::mergesTheLetter_data()
{
    QTest::addColumn<bool>("raised");
    QTest::addColumn<int>("mirror");
    QTest::newRow("Sunken") << false << 0;
    QTest::newRow("Bulge") << true << 0;
    QTest::newRow("Sunken, mirrored") << false << 1;
    QTest::newRow("Bulge, mirrored") << true << 3;
}

void tst_TextLabelMerge::mergesTheLetter()
{
    QFETCH(bool, raised);
    QFETCH(int, mirror);
    LabelsTest::FontFolder fonts;
    QVERIFY(!fonts.add(LabelsTest::dejaVuSansFile(), QStringLiteral("sans.ttf")).isEmpty());
    MergeRig rig(this);
    auto box = mergeBox();
    box->setMirrorFlag(mirror);
    rig.manager.addInstanceEntry(box);
    // The 50 and the 2 go to makeLetter() again below, so that the test measures a letter made
    // with the same figures.
    const TrelFontProperty property{QStringLiteral("sans.ttf"), QStringLiteral("L"), 50, 20, 2};
    rig.send(property, raised);
    // The preview's placement: flat on the top face, the letter centred on it.
    auto letter = TrelText3dModelInstance::makeLetter(
        QStringLiteral("fonts/sans.ttf"), QStringLiteral("L"), 2, 50, QStringLiteral("letter"));
    const auto *glyph = dynamic_cast<const TrelModelData *>(letter->getChild(0).data());
    QVERIFY(glyph && !glyph->getVertexArray()->isEmpty());
    QVector3D lo = glyph->getVertexArray()->first(), hi = lo;
    for (const QVector3D &p : std::as_const(*glyph->getVertexArray())) {
        lo = QVector3D(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()), std::min(lo.z(), p.z()));
        hi = QVector3D(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()), std::max(hi.z(), p.z()));
    }
    // The longer side of the letter becomes 12 on the 20 mm top: a glyph 6 wide and 10 high gets
    // fit = 1.2.
    const float fit = 12.0f / std::max(hi.x() - lo.x(), hi.y() - lo.y());
    const QVector3D scale(fit, fit, 2);
    // Adding put the box on a free place of the tray.
    QMatrix4x4 boxWorld;
    box->computeLocalToWorldMatrix(boxWorld);
    const QVector3D top = boxWorld.map(QVector3D(0, 0, 20));
    // The scaled centre of the glyph is taken off the position: with x from 0 to 6, y from 0 to 10
    // and fit 1.2 the origin moves back by (3.6, 6).
    QList<trelFontMatrixProperty> placement{
        {top - QVector3D(fit * (lo.x() + hi.x()) / 2, fit * (lo.y() + hi.y()) / 2, 0),
         QQuaternion(), scale}};
    rig.click(&placement, box.data());
    QVERIFY(mergeWaitForEnd(rig));
    QCOMPARE(rig.order,
             (QStringList{QStringLiteral("setUIstate"), QStringLiteral("merged"),
                          QStringLiteral("addTextFinsh 1"), QStringLiteral("endUIset 1")}));
    QCOMPARE(rig.replaced.first(), QList<TrelModelInstance *>{box.data()});
    QCOMPARE(rig.merged.first()._instanceItems.size(), 1);
    TrelModelInstance &result = *rig.merged.first()._instanceItems.first()._instance;

    // The letter solid as the merge placed it: its whole depth lies inside the box.
    QVERIFY(hi.z() - lo.z() < 20.0f / 2);
    // The highest point of the letter ends level with the top face. The volume depends on the
    // scale alone, and abs() drops the sign that the winding gives it.
    letter->setPosition(placement[0].position - QVector3D(0, 0, hi.z() * scale.z()));
    letter->setScale(placement[0].scale);
    const double letterVolume = std::abs(mergeVolume(*letter));
    QVERIFY(letterVolume > 1);
    QMatrix4x4 resultWorld;
    result.computeLocalToWorldMatrix(resultWorld);
    float highest = -1e9f;
    const auto *mesh = dynamic_cast<const TrelModelData *>(result.getChild(0).data());
    for (const QVector3D &p : std::as_const(*mesh->getVertexArray()))
        highest = std::max(highest, resultWorld.map(p).z());
    // The plain box has 20 x 20 x 20 = 8000, so a raised letter gives a positive change and a
    // sunken one a negative.
    const double change = mergeVolume(result) - 8000.0;
    if (raised) {
        // Stands out by its depth less the 0.1 mm left inside, which the union takes into
        // the model.
        const double depth = double(hi.z() - lo.z()) * double(scale.z());
        QVERIFY(std::abs(highest - (top.z() + (hi.z() - lo.z()) * scale.z() - 0.1f)) < 1e-3f);
        // The cross-section is taken as the same at every depth, so the volume goes with the
        // depth: of a letter 4 deep, 3.9 / 4 = 97.5 % is added.
        const double outside = letterVolume * (depth - 0.1) / depth;
        QVERIFY2(std::abs(change - outside) < 0.01 * letterVolume,
                 qPrintable(QStringLiteral("added %1, letter %2").arg(change).arg(letterVolume)));
    } else {
        QVERIFY(std::abs(highest - top.z()) < 1e-3f);
        QVERIFY2(std::abs(change + letterVolume) < 0.01 * letterVolume,
                 qPrintable(QStringLiteral("lost %1, letter %2").arg(-change).arg(letterVolume)));
    }
}

void tst_TextLabelMerge::tooFewRecordsFail()
{
    LabelsTest::FontFolder fonts;
    QVERIFY(!fonts.add(LabelsTest::dejaVuSansFile(), QStringLiteral("sans.ttf")).isEmpty());
    MergeRig rig(this);
    auto box = mergeBox();
    rig.manager.addInstanceEntry(box);
    // Two letters meet one record: no merge is made, addlabelfailed takes the place of the merged
    // signal, and both closing signals still carry 1, which is what ends the wait.
    rig.send({QStringLiteral("sans.ttf"), QStringLiteral("AB"), 5, 2, 2}, true);
    QList<trelFontMatrixProperty> placement{
        {QVector3D(0, 0, 20), QQuaternion(), QVector3D(1, 1, 1)}};
    rig.click(&placement, box.data());
    QVERIFY(mergeWaitForEnd(rig));
    QCOMPARE(rig.order,
             (QStringList{QStringLiteral("setUIstate"), QStringLiteral("addlabelfailed"),
                          QStringLiteral("addTextFinsh 1"), QStringLiteral("endUIset 1")}));
    QVERIFY(rig.merged.isEmpty());
}

void tst_TextLabelMerge::missingFontFails()
{
    // Letters without geometry give the worker nothing to merge: the failure path, with
    // nothing loaded and the clicked model kept.
    LabelsTest::FontFolder fonts;
    MergeRig rig(this);
    auto box = mergeBox();
    rig.manager.addInstanceEntry(box);
    // No font was added to the folder, so the name finds nothing. One letter has one record here,
    // so the number of records cannot be what fails.
    rig.send({QStringLiteral("missing.ttf"), QStringLiteral("A"), 5, 2, 2}, false);
    QList<trelFontMatrixProperty> placement{
        {QVector3D(0, 0, 20), QQuaternion(), QVector3D(1, 1, 1)}};
    rig.click(&placement, box.data());
    QVERIFY(mergeWaitForEnd(rig));
    QCOMPARE(rig.order,
             (QStringList{QStringLiteral("setUIstate"), QStringLiteral("addlabelfailed"),
                          QStringLiteral("addTextFinsh 1"), QStringLiteral("endUIset 1")}));
    QVERIFY(rig.merged.isEmpty());
    QVERIFY(rig.manager.getEntryByInstance(box.data()));
}

TREL_TEST_GUILESS_MAIN(tst_TextLabelMerge)
#include "tst_textlabelmerge.moc"
