#pragma once

#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"
#include "slice/SliceInfo.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QThread>
#include <QTransform>
#include <QWidget>

class QListWidgetItem;
class TrelCompanyEditForm;
class TrelDNSServiceDiscovery;
class TrelDownloadTool;
class TrelExportSlice;
class TrelModelInstance;
class TrelPrinterNet;
class TrelProfileEditForm;
class TrelSendLocalSlices;
class Ui_RightTools;

// The panel on the right of the 3D view. Only its model list is shown; the printer and
// profile areas and the Slice, Save, Send and Back buttons are built and kept hidden, and
// their combo boxes still hold the current printer type, printer, manufacturer and
// profile that the panel's operations read. The Settings page hands it the current
// printer and profile; the slice preview's Save, Send and Back reach its slots.
//
// Sources: construction, set-up and texts (RightToolsSetup.cpp), printers and profiles
// (RightToolsPrinters.cpp), slice results, saving and sending (RightToolsResults.cpp),
// the model list (RightToolsModelList.cpp).
class RightTools : public QWidget
{
    Q_OBJECT
    Q_MOC_INCLUDE("scene/TrelModelInstance.h")

public:
    explicit RightTools(QWidget *parent = nullptr);
    ~RightTools() override;

    void init();
    void retranslateText();

    bool getUpdatPrinterInfoFinished() const { return mUpdatPrinterInfoFinished; }
    void setUpdatPrinterInfoFinished(bool finished) { mUpdatPrinterInfoFinished = finished; }
    void setProfile(Profile profile);
    void setProfileInfo(Profile profile);
    void setTcodeTaskInfo(SliceInfo info);
    void setSLCInfo(float thickness, float count);
    void getSaveSilceFileNameSuffix(QString &mode, QString &path);
    void updatePrinterListUIAndFile(bool restoreSelection);
    bool AddPrinter2comboBox_printers(QString token);
    QString getFtpHostName(QString address);
    void savePrinterRegistry();
    void sendSlice2Printer(const QString &address, const QString &path);
    void cancelExport();
    void addModelItem(QString name, TrelModelInstance *instance);
    void deleteModelItem(TrelModelInstance *instance);
    QList<TrelModelInstance *> getSelectItems() const;
    void setSelectStateModelItem();
    void changeItemWidgetState();
    void refresh_NeedRetopo();

    const Profile &currentProfile() const { return mCurrentProfile; }
    const TrelPrinterProperty &currentPrinterProperty() const { return mCurrentPrinterProperty; }
    const QTransform &imageTransform() const { return mImageTransform; }
    const SliceInfo &sliceInfo() const { return mSliceInfo; }
    int currentLoadedFileMode() const { return mCurrentLoadedFileMode; }
    void setCurrentLoadedFileModeValue(int mode) { mCurrentLoadedFileMode = mode; }

public slots:
    void retranslateUi(QString partial, QString language);
    void onMainWidgetSizeChanged(int height);
    void setSlicingBtnEnabled(bool enabled);
    void setSaveSliceBtnEnabled(bool enabled);
    void setSendSliceBtnEnabled(bool enabled);
    void setReturnBtnEnabled(bool enabled);
    void setSaveSliceBtnVisible(bool visible);
    void setReturnBtnVisible(bool visible);
    void setSliceRltUI(bool visible);

    void onSetProfile(Profile profile);
    void onSetCurrentPrinterProperty(TrelPrinterProperty printer);
    void onSliceNameSave(QString name);
    void onSliceWorkFinished(SliceInfo info);
    void onSliceWorkFailed(int code);
    void onLoadSceneOrTcodeUpdateViewShowInfo(QString printerType, QString profileName,
                                              bool fromProject);
    void exportSliceSuccessful(QString path);
    void exportSliceFailed();
    void exportSliceCanceled();
    void saveSlice();
    void sendSliceSuccessful();
    void RecvFromMessage(int code, QString &title, QString &text);
    void ftpHandleTimeout() {}

    void onSearchPrinters();
    void finishedSearch();
    void updatePrinterList();
    void on_printer_currentTextSet(QString &text);
    void deletePrinterBySN(QString serialNumber);
    void RecvPrinterFtpFileName(QString) {}
    void RefreshFtpFileList() {}
    void RecvRefreshPrinterList();
    void update_comboBox_profile(QString) {}
    void updateProfiles(QString profileName);
    void updateProfilesInit(QString profileName);
    void updateCompanys(int);

    void on_pushButton_saveSlice_clicked();
    void on_pushButton_send_slice_clicked();
    void on_pushButton_return_clicked();
    void on_pushButton_slice_clicked();
    void on_pushButton_editmachine_clicked();
    void on_comboBox_company_currentTextChanged(QString text);
    void on_comboBox_printers_currentTextChanged(QString) {}

    void procInstancesCopy();
    void procInstancesMirror_x();
    void procInstancesMirror_y();
    void procInstancesMirror_z();
    void procItemClicked(QListWidgetItem *item);
    void procSelectionChanged();
    void procStateChanged(QListWidgetItem *item, int state);

signals:
    void slicingModel(Profile profile);
    void updateProfile(Profile profile);
    void saveSLCAsTcode(Profile profile);
    void updatePrinterProperty(TrelPrinterProperty printer);
    void updateUI_beforeSlicing();
    void updateUI_afterSlicing(bool ok);
    void updateUI_beforeExportSlice();
    void updateUI_afterExportSlice();
    void updateUI_back();
    void sliceFileNameChanged(QString name);
    void savePreviewImage(QString path);
    void startExportSlice(QString path);
    void opereteModelInstances(QList<TrelModelInstance *> instances, int code);
    void selectOrNotSelectModelItem(QList<TrelModelInstance *> instances, int code);
    void slicingBtnEnabled(bool enabled);
    void saveSliceBtnEnabled(bool enabled);
    void sendSliceBtnEnabled(bool enabled);
    void returnBtnEnabled(bool enabled);
    void saveSliceBtnVisible(bool visible);
    void returnBtnVisible(bool visible);
    void sliceRLTVisible(bool visible);
    void updateUIAfterSendSlice();
    void sigSetDefaultOperateMode(int mode);
    void startSearchDNS();
    void updateThickness(float thickness);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TrelProfileEditForm *mProfileEditForm = nullptr;
    TrelCompanyEditForm *mCompanyEditForm = nullptr;
    TrelPrinterNet *mPrinterNet = nullptr;
    Ui_RightTools *ui = nullptr;
    QList<TrelPrinterProperty> mUserPrinterList;
    TrelPrinterProperty mCurrentPrinterProperty;
    QList<Profile> mProfileList;
    QList<Company> mCompanyList;
    Profile mCurrentProfile;
    SliceInfo mSliceInfo;
    QTransform mImageTransform;
    int mCurrentLoadedFileMode = 3;
    TrelExportSlice *mExportSlice = nullptr;
    QMap<TrelModelInstance *, QListWidgetItem *> mModelItemMap;
    bool mRightButtonPressed = false;
    bool mUpdatPrinterInfoFinished = false;
    QThread mDNSThread;
    TrelDNSServiceDiscovery *mDNSServiceDiscovery = nullptr;
    TrelSendLocalSlices *mSendLocalSlices = nullptr;
    QString mHostIP;
    int mFtpPort = 21;
    QString mSliceFilePath;
    bool mSendAfterExport = false;
    float mSLCThickness = 0.0f;
    TrelDownloadTool *mDownloadTool = nullptr;
    QString mSliceName;
};
