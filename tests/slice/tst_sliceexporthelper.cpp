/*
 * Exercises the process-wide store in which layer images are deposited for export. SetImage
 * appends a buffer or an encoded QImage under a number or a name, sort puts the list in packing
 * order, and the packager takes entries from the front. The image grid is a separate map by number
 * with its own clear call. As the store is a singleton, both parts are emptied before each test.
 */
#include "TrelTestMain.h"
#include "slice/TrelSliceExportHelper.h"

#include <QThread>

#include <memory>
#include <vector>

class tst_SliceExportHelper : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void sortsNumericallyWithPreviewFirst();
    void encodesQImagesAsPng();
    void gridKeepsLastBufferPerNumber();
    void concurrentDepositsAreAllKept();
    void clearImagesForgetsAbandonedExport();
};

// Qt Test runs this before every test function. Without it, deposits of one test would add to the
// counts of the next.
void tst_SliceExportHelper::init()
{
    auto *store = TrelSliceExportHelper::GetInstance();
    store->ClearImages();
    store->ClearImageGrid();
}

void tst_SliceExportHelper::sortsNumericallyWithPreviewFirst()
{
    auto *store = TrelSliceExportHelper::GetInstance();
    QImage preview(4, 4, QImage::Format_RGB32);
    preview.fill(Qt::red);
    // Deposited out of order, and with a 10, which sorts before 2 when compared as text. Each
    // buffer holds its own number, so data that came apart from its name would be noticed.
    for (int n : {3, 10, 1, 9, 2})
        store->SetImage(n, std::vector<unsigned char>{static_cast<unsigned char>(n)});
    store->SetImage(QStringLiteral("preview.png"), preview);

    auto &images = store->_exportData._allImageData;
    QCOMPARE(images.size(), 6);
    // The list is held by reference, so the sorted order is seen through it.
    store->_exportData.sort();
    QStringList names;
    for (const auto &image : images)
        names << image.name;
    QCOMPARE(names, QStringList({"preview.png", "1", "2", "3", "9", "10"}));
    QCOMPARE(images.at(5).data, std::vector<unsigned char>{10});

    // The packager drains from the front.
    while (!images.isEmpty())
        images.takeAt(0);
    QVERIFY(store->_exportData._allImageData.isEmpty());
}

void tst_SliceExportHelper::encodesQImagesAsPng()
{
    auto *store = TrelSliceExportHelper::GetInstance();
    QImage layer(8, 6, QImage::Format_Grayscale8);
    layer.fill(200);
    store->SetImage(7, layer);
    QImage nothing;
    // A null image still takes its place in the list, with empty data.
    store->SetImage(8, nothing);

    const auto &images = store->_exportData._allImageData;
    QCOMPARE(images.size(), 2);
    QCOMPARE(images.at(0).name, QStringLiteral("7"));
    const auto &png = images.at(0).data;
    QImage decoded = QImage::fromData(png.data(), int(png.size()), "PNG");
    QCOMPARE(decoded.size(), QSize(8, 6));
    // PNG is lossless, so the grey value must come back exactly.
    QCOMPARE(qGray(decoded.pixel(3, 3)), 200);
    QVERIFY(images.at(1).data.empty());
}

void tst_SliceExportHelper::gridKeepsLastBufferPerNumber()
{
    auto *store = TrelSliceExportHelper::GetInstance();
    store->SetImageGrid(4, {1, 2, 3});
    // A second deposit under number 4 replaces the first, leaving two keys in the map.
    store->SetImageGrid(4, {9});
    store->SetImageGrid(5, {7});
    QCOMPARE(store->imageGrid().size(), 2);
    QCOMPARE(store->imageGrid().value(4), std::vector<unsigned char>{9});
    store->ClearImageGrid();
    QVERIFY(store->imageGrid().isEmpty());
}

void tst_SliceExportHelper::concurrentDepositsAreAllKept()
{
    auto *store = TrelSliceExportHelper::GetInstance();
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 5; ++t) {
        threads.emplace_back(QThread::create([store, t] {
            // Thread t covers t * 200 + 1 to (t + 1) * 200, so 1 to 200 for the first and 801 to
            // 1000 for the last. The ranges do not overlap, which makes 1000 entries in total.
            for (int n = t * 200 + 1; n <= (t + 1) * 200; ++n)
                store->SetImage(n, std::vector<unsigned char>(16, static_cast<unsigned char>(n)));
        }));
        threads.back()->start();
    }
    // The list is read directly below, so every depositing thread must have ended first.
    for (auto &thread : threads)
        QVERIFY(thread->wait(30000));

    QCOMPARE(store->_exportData._allImageData.size(), 1000);
    store->_exportData.sort();
    // After sorting, index n - 1 must hold number n; one lost or doubled entry would shift those
    // behind it.
    for (int n = 1; n <= 1000; ++n)
        QCOMPARE(store->_exportData._allImageData.at(n - 1).name, QString::number(n));
}

void tst_SliceExportHelper::clearImagesForgetsAbandonedExport()
{
    auto *store = TrelSliceExportHelper::GetInstance();
    store->SetImage(1, std::vector<unsigned char>{1});
    store->ClearImages();
    QVERIFY(store->_exportData._allImageData.isEmpty());
}

TREL_TEST_GUI_MAIN(tst_SliceExportHelper)
#include "tst_sliceexporthelper.moc"
