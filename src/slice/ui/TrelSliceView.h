#pragma once

#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"
#include "slice/SliceInfo.h"
#include "slice/TrelSlicePreview.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QPoint>
#include <QSharedPointer>
#include <QThread>
#include <QTransform>
#include <QVector3D>
#include <QWidget>

#include <memory>

class QFile;
class QLabel;
class TrelDefaltProgressHandler;
class TrelModelInstance;
class TrelParseTcode;
class TrelReadSLC;
class TrelSlice2DView;
class TrelSlice3DViewer;
class TrelSupportInstance;
class Ui_TrelSliceView;

// The slice preview page: shown in place of the 3D view after slicing or after opening a
// slice package (".tslr") or an SLC file. One layer at a time in the 2D view, optionally
// the stacked layers in the 3D viewer, a layer slider, the information panel, the printer,
// the task name and SAVE, SEND and BACK. Saving, sending and leaving are the work-flow
// controller's: the page only emits signals.
//
// It owns the two reader threads, started in the constructor and quit and waited for on
// destruction: one for slice packages, one for SLC files. Reads start by queued signals and
// end in queued finished, failed or cancelled signals. GUI thread only.
class TrelSliceView : public QWidget
{
    Q_OBJECT
public:
    using SupportMap
        = QMap<TrelModelInstance *, QSharedPointer<QList<QSharedPointer<TrelSupportInstance>>>>;

    explicit TrelSliceView(QWidget *parent = nullptr);
    ~TrelSliceView() override;

    // The printer type's first built-in record: build area and the pixel-to-tray transform.
    void updateViewByPrinterType();
    // Opens the file read-only for the layer display, closing an earlier one.
    void setSliceFileName(const QString &path);
    void setSliceThickness(float thickness) { m_sliceThickness = thickness; }
    TrelPrinterProperty getTcodePrinterProperty() const { return m_packagePrinter; }
    void setSliceInstances(const QList<QSharedPointer<TrelModelInstance>> &instances);
    void setSliceSupports(const SupportMap &supports);
    // Stores the profile and converts the loaded SLC file into a slice package with it.
    void setProfile(const Profile &profile);
    // Fills the information panel and proposes the task name.
    void setShowProfileInfo(const Profile &profile);
    void on_comboBox_printerList_currentTextChanged(const QString &) {}
    void cancel();
    void reset();
    void retranslateUi();
    void retranslateText();

    // Layer display.
    void setSliceInfo(const SliceInfo &info);
    void setReviewLayerMode(ReviewLayerMode mode);
    void vectorOrRasterCreate3DLayer();
    // The layer picture whose record starts at offset in the opened package; null when
    // anything fails.
    QImage getImage(qint64 offset);
    QPainterPath parsePainterPath2(const QByteArray &records, int scale) const;

    ReviewLayerMode getReviewLayerMode() const { return m_reviewMode; }
    // 1 an SLC file, 2 a slice package, 0 a scene sliced here.
    int getLoadedFileKind() const { return m_loadedFileKind; }
    const SliceInfo &getSliceResult() const { return m_sliceResult; }
    float getSliceThickness() const { return m_sliceThickness; }
    QTransform getPixelTransform() const { return m_pixelTransform; }
    QVector3D getBuildArea() const { return m_buildArea; }
    QString getSliceFilePath() const { return m_sliceFilePath; }
    bool hasOpenSliceFile() const { return m_sliceFile != nullptr; }
    int getLayerImageCount() const { return m_layerImageCount; }
    const QMap<int, qint64> &getLayerOffsets() const { return m_layerOffsets; }
    const QList<unsigned int> &getLayerOrder() const { return m_layerOrder; }
    Profile getProfile() const { return m_profile; }
    TrelPrinterProperty getCurrentPrinter() const { return m_currentPrinter; }

    TrelSlice3DViewer *viewer3D() const { return m_viewer3D; }
    TrelSlice2DView *view2D() const { return m_view2D; }
    QLabel *layerNumberLabel() const { return m_layerNumberLabel; }
    Ui_TrelSliceView *form() const { return m_ui.get(); }
    TrelParseTcode *packageReader() const { return m_packageReader; }
    TrelReadSLC *slcReader() const { return m_slcReader; }

public slots:
    void onSetCurrentPrinter(const TrelPrinterProperty &printer);
    void onSetCurrentPrinterList(const QList<TrelPrinterProperty> &pinterlist);
    void setCurrentPrinterCombox();
    void onSetProfile(const Profile &profile);
    void updateInfo(const QString &name, float thickness, ReviewLayerMode mode);
    void changeDetailOrGeneral(bool detail);
    void showLayerInfo();
    void hideLayerInfo();
    void hideLayNumLabel();

    void onSliceWorkFinished(const SliceInfo &info);
    void showLayer(int layerIndex);
    void modifyLayerInfoPos(int y, float z, int layer);

    void loadSliceSuccessful(const QString &path);
    void loadTcodeFailed(const QString &code);
    void loadTcodeCanceled();
    void loadSlcSuccessful();
    void loadSlcFailed();
    void loadSlcCanceled();
    void updateLoadSLCProgressBar(float fraction);

private slots:
    void on_checkBox_show3D_clicked(bool checked);
    void on_lineEdit_taskname_editingFinished();
    void on_sliceSaveBtn_clicked();
    void on_sliceSendBtn_clicked();
    void on_backMainViewBtn_clicked();
    void on_pushButton_clicked();

signals:
    void loadSlice(const QString &path);
    void loadSLC(const QString &path);
    void savePreviewImage(const QString &path);
    void loadSLCFinished(float thickness, float layerCount);
    void loadTcodeFinished(const SliceInfo &info);
    void loadSliceFinished(const Profile &profile);
    void exportSuccessful(const QString &path);
    void saveSlice();
    void sendSlice();
    void backToWorldWiew();
    void sig_changePrinter(const TrelPrinterProperty &printer);
    void sig_sendTaskName(const QString &name);
    void sig_changeToSetting();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showTaskName(const QString &name);
    void closeSliceFile();
    void setSliderRange(int minimum, int maximum);
    void endLoadProgress(bool completed);
    void showPictureLayer(int k, float h);
    void showContourLayer(int k, float h);
    bool isKovaMirrorType() const;

    std::unique_ptr<Ui_TrelSliceView> m_ui;
    TrelSlice3DViewer *m_viewer3D = nullptr;
    TrelSlice2DView *m_view2D = nullptr;
    QLabel *m_layerNumberLabel = nullptr;
    QThread m_packageThread;
    QThread m_slcThread;
    TrelParseTcode *m_packageReader = nullptr;
    TrelReadSLC *m_slcReader = nullptr;
    std::unique_ptr<TrelDefaltProgressHandler> m_loadProgress;

    QString m_loadingSliceText;
    QString m_loadingSlcText;
    QString m_warningTitle;
    QString m_noProfileText;
    QString m_okText;
    TrelProfileInfoLabels m_labels;

    SliceInfo m_sliceResult;
    float m_sliceThickness = 0.1f;
    TrelPrinterProperty m_packagePrinter;
    Profile m_profile;
    QList<TrelPrinterProperty> m_printerList;
    TrelPrinterProperty m_currentPrinter;
    ReviewLayerMode m_reviewMode = ReviewSlicedScene;
    QVector3D m_buildArea;
    QTransform m_pixelTransform;
    int m_redrawMode = 0;
    QString m_sliceFilePath;
    std::unique_ptr<QFile> m_sliceFile;
    // Layer number -> file offset of its image record; 64-bit so packages past 2 GiB work.
    QMap<int, qint64> m_layerOffsets;
    QList<unsigned int> m_layerOrder;
    QList<QImage> m_layerImages;
    int m_layerImageCount = 0;
    int m_loadedFileKind = 0;
    bool m_dragging = false;
    QPoint m_dragStart;
    int m_dragZoneLimit = 0;
};
