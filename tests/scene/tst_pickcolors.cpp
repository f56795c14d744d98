#include "TrelTestMain.h"

#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelGeneratePickColorFunctor.h"
#include "scenegraph/TrelParallel.h"

#include <QList>
#include <QVector3D>
#include <QVector4D>

#include <memory>
#include <vector>

namespace {

// A mesh of `triangles` triangles over three points: the pick colours follow from the
// count alone.
std::unique_ptr<TrelModelData> meshOf(qsizetype triangles)
{
    auto mesh = std::make_unique<TrelModelData>();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(
        QList<QVector3D>{QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0)}));
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    indices->reserve(3 * triangles);
    for (qsizetype k = 0; k < triangles; ++k)
        *indices << 0u << 1u << 2u;
    mesh->setIndiceArray(indices);
    return mesh;
}

// The first corner whose colour is not its triangle's, or -1.
qsizetype firstWrongColor(TrelModelData &mesh, qsizetype triangles)
{
    const QList<QVector4D> *colors = mesh.getColorArray();
    if (!colors || colors->size() != 3 * triangles)
        return 0;
    for (qsizetype c = 0; c < colors->size(); ++c) {
        if (colors->at(c) != trelPickColor(quint32(c / 3)))
            return c;
    }
    return -1;
}

} // namespace

class tst_PickColors : public QObject
{
    Q_OBJECT

private slots:
    // Meshes made one after another, all still held: each has the colours of its own count,
    // whether it is shorter than those before it or longer, past all room held for them.
    void everyMeshHasItsOwnCount_data()
    {
        QTest::addColumn<QList<qsizetype>>("counts");
        QTest::newRow("growing") << QList<qsizetype>{4, 40000, 100000};
        QTest::newRow("shrinking") << QList<qsizetype>{150000, 12, 60000};
        QTest::newRow("far past twice the largest") << QList<qsizetype>{10, 1000, 700000, 3};
        QTest::newRow("one triangle and none") << QList<qsizetype>{1, 0, 2};
    }

    void everyMeshHasItsOwnCount()
    {
        QFETCH(QList<qsizetype>, counts);
        std::vector<std::unique_ptr<TrelModelData>> meshes;
        for (const qsizetype count : counts) {
            meshes.push_back(meshOf(count));
            TrelMeshPreparation::colors(*meshes.back());
        }
        for (size_t m = 0; m < meshes.size(); ++m)
            QCOMPARE(firstWrongColor(*meshes[m], counts.at(qsizetype(m))), qsizetype(-1));
    }

    // A colour written into one mesh's list is that mesh's alone: not the other meshes', nor
    // those made after it.
    void writingOneListLeavesTheOthers()
    {
        auto first = meshOf(5000);
        auto second = meshOf(3000);
        TrelMeshPreparation::colors(*first);
        TrelMeshPreparation::colors(*second);
        const QVector4D marked(1, 0, 1, 1);
        (*first->getColorArray())[6] = marked;
        first->getColorArray()->data()[0] = marked;
        QCOMPARE(first->getColorArray()->at(6), marked);
        QCOMPARE(first->getColorArray()->at(0), marked);
        QCOMPARE(firstWrongColor(*second, 3000), qsizetype(-1));
        auto third = meshOf(8000);
        TrelMeshPreparation::colors(*third);
        QCOMPARE(firstWrongColor(*third, 8000), qsizetype(-1));
        // Refilled in place, the written list has its colours again.
        TrelMeshPreparation::rebuildArraysInPlace(*first);
        QCOMPARE(firstWrongColor(*first, 5000), qsizetype(-1));
    }

    // The shared table goes with the last mesh that holds it, not before.
    void tableGoesWithTheLastMesh()
    {
        auto longer = meshOf(20000);
        auto shorter = meshOf(700);
        TrelMeshPreparation::colors(*longer);
        TrelMeshPreparation::colors(*shorter);
        QVERIFY(TrelMeshPreparation::sharedPickColorCorners() >= 3 * 20000);
        longer.reset();
        QVERIFY(TrelMeshPreparation::sharedPickColorCorners() >= 3 * 20000);
        QCOMPARE(firstWrongColor(*shorter, 700), qsizetype(-1));
        shorter.reset();
        QCOMPARE(TrelMeshPreparation::sharedPickColorCorners(), qsizetype(0));
        // And comes back for the next.
        auto next = meshOf(300);
        TrelMeshPreparation::colors(*next);
        QCOMPARE(firstWrongColor(*next, 300), qsizetype(-1));
    }

    // Loads side by side ask for their colours at once, the longer ones while the table
    // grows for them.
    void meshesMadeSideBySide()
    {
        const QList<qsizetype> counts{90000, 120000, 2000, 250000, 7, 180000, 600000, 33000};
        std::vector<std::unique_ptr<TrelModelData>> meshes;
        for (const qsizetype count : counts)
            meshes.push_back(meshOf(count));
        TrelParallel::forEach(int(meshes.size()),
                              [&](int m) { TrelMeshPreparation::colors(*meshes[size_t(m)]); });
        for (size_t m = 0; m < meshes.size(); ++m)
            QCOMPARE(firstWrongColor(*meshes[m], counts.at(qsizetype(m))), qsizetype(-1));
    }
};

TREL_TEST_GUILESS_MAIN(tst_PickColors)
#include "tst_pickcolors.moc"
