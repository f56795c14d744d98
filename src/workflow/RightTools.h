#pragma once

#include "network/TrelPrinterSearch.h"
#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"
#include "scene/TrelInstancePointer.h"
#include "scene/TrelModelListDelegate.h"
#include "slice/SliceInfo.h"
#include "slice/TrelSlicePreview.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTransform>
#include <QVector3D>
#include <QWidget>

#include <memory>

class QListWidgetItem;
class QMenu;
class TrelCompanyEditForm;
class TrelDNSServiceDiscovery;
class TrelDnsSdBackend;
class TrelDownloadTool;
class TrelExportSlice;
class TrelModelInstanceManager;
class TrelModelInstance;
class TrelPrinterNet;
class TrelProfileEditForm;
class TrelSendLocalSlices;
class Ui_RightTools;
struct RightToolsResultLabels;

// The panel on the right of the 3D view. Only its model list is shown; the printer and
// profile areas and the Slice, Save, Send and Back buttons are built and kept hidden, and
// their combo boxes still hold the current printer type, printer, manufacturer and
// profile that the panel's operations read. The Settings page hands it the current
// printer and profile; the slice preview's Save, Send and Back reach its slots.
//
// Sources: the form (RightToolsForm.cpp), construction and destruction (RightTools.cpp),
// set-up and texts (RightToolsSetup.cpp), printers and profiles (RightToolsPrinters.cpp),
// slice results (RightToolsResults.cpp), slicing, saving and sending (RightToolsSave.cpp),
// the model list (RightToolsModelList.cpp).
class RightTools : public QWidget, public TrelModelListDelegate
{
    Q_OBJECT
    Q_MOC_INCLUDE("scene/TrelModelInstance.h")

public:
    explicit RightTools(QWidget *parent = nullptr);
    ~RightTools() override;

    void init();
    void retranslateText();
    Ui_RightTools *form() const { return ui; }

    // The profile editor is owned by the panel and made on its first use: its form is the
    // costliest part of the panel and its button stays hidden. The manufacturer editor
    // comes from the settings page's editor library; the panel takes it over and connects
    // its finished signal. The edit buttons stay hidden either way.
    TrelCompanyEditForm *companyEditor() const { return mCompanyEditForm; }
    TrelProfileEditForm *profileEditor();
    TrelPrinterNet *printerNet() const { return mPrinterNet; }
    TrelExportSlice *exportSlice() const { return mExportSlice; }
    TrelSendLocalSlices *sendLocalSlices() const { return mSendLocalSlices; }
    TrelDNSServiceDiscovery *dnsServiceDiscovery() const;
    TrelPrinterSearch *printerSearch() const { return mPrinterSearch.get(); }
    TrelDownloadTool *downloadTool() const { return mDownloadTool; }
    // Searches with another DNS-SD client from now on; the system's by default.
    void setDiscoveryBackend(std::unique_ptr<TrelDnsSdBackend> backend);
    // Port of the identity probe of found printers (21).
    void setFtpPort(int port) { mFtpPort = port; }
    // Whether an export or an upload runs; a further save or send is refused then.
    bool isExportOrUploadRunning() const;
    const QString &sliceFilePath() const { return mSliceFilePath; }
    bool sendAfterExport() const { return mSendAfterExport; }
    const QString &sliceName() const { return mSliceName; }
    // Save without a dialog, into the settings folder; nothing connects to it.
    void on_pushButton_saveSlice();
    // Makes text the printers box's current text (the printers dialog's choice).
    void on_printer_currentTextSet(QString &text);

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
    // Serial number of a printers-box entry's data: its second "_" field when it
    // has at least three, else empty.
    static QString serialOfPrinterEntry(const QString &token);
    void cancelExport();

    // The model list, told by the instance manager.
    void addModelItem(const QString &name, TrelModelInstance *instance) override;
    void deleteModelItem(const QString &name, TrelModelInstance *instance) override;
    void setSelectStateModelItem(TrelModelInstance *instance, bool selected) override;
    void changeItemsWidgetState(const QList<TrelModelInstance *> &instances, int state) override;
    void addModelItems(const QList<QString> &names, const QList<TrelModelInstance *> &instances);
    void deleteModelItems(const QList<QString> &names, const QList<TrelModelInstance *> &instances);
    void setSelectStateModelItems(const QList<TrelModelInstance *> &instances, bool selected);
    void changeItemWidgetState(TrelModelInstance *instance, int state);
    void clearAllItems();
    // Collects the instances of the selected rows, in the list's order of selection.
    QList<TrelModelInstance *> getSelectItems();
    void modelOperateMenu(QMenu *menu, bool enabled, bool withRepair);
    QListWidgetItem *modelItem(TrelModelInstance *instance) const
    {
        return mModelItemMap.value(instance);
    }
    int modelItemCount() const { return int(mModelItemMap.size()); }

    void setCurrentLoadedFileMode(ReviewLayerMode mode) { mCurrentLoadedFileMode = mode; }
    ReviewLayerMode getCurrentLoadedFileMode() const
    {
        return ReviewLayerMode(mCurrentLoadedFileMode);
    }
    int currentLoadedFileMode() const { return mCurrentLoadedFileMode; }
    void setModelListEnable(bool enabled);
    QString resultText() const;

    // False while the current printer's pixel size gives no usable layer transform;
    // no package can be drawn then.
    bool hasImageTransform() const { return mImageTransformSet; }
    void addPrinterWithPrinterInfo(QString description, QString address);
    const QList<TrelPrinterProperty> &printers() const { return mPrinters; }
    const QList<Profile> &profiles() const { return mProfileList; }
    const Company &currentCompany() const { return mCurrentCompany; }
    void setCompanies(const QList<Company> &companies) { mCompanyList = companies; }
    QString _ToSpecialEncoding(QString text);
    QString _FromSpecialEncoding(QString text);
    // Like the profiles header; no button of the form has this name, so it is no slot.
    void on_pushButton_company_clicked(bool checked);

    const Profile &currentProfile() const { return mCurrentProfile; }
    const TrelPrinterProperty &currentPrinterProperty() const { return mCurrentPrinterProperty; }
    const QTransform &imageTransform() const { return mImageTransform; }
    const SliceInfo &sliceInfo() const { return mSliceInfo; }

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
    void finishedSearch(const QList<TrelFoundPrinter> &found);
    void updatePrinterList();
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
    void on_comboBox_deviceType_activated(int) {}
    void on_pushButton_profiles_clicked(bool checked);
    void on_pushButton_printers_clicked(bool checked);
    void on_pushButton_modellist_clicked(bool) {}
    // The handlers of the profile and manufacturer edit buttons.
    void openProfileEditor();
    void openCompanyEditor();

    void refresh_NeedRetopo(QList<TrelModelInstance *> instances);
    void setUIListWidgetCurrentRow(int row);
    void procCheckBoxRightButtonPress();
    void procInstancesCopy();
    void procInstancesDelete();
    void procInstancesMirror_x();
    void procInstancesMirror_y();
    void procInstancesMirror_z();
    void procInstancesToPlatform();
    void procInstancesCentered();
    void procInstancesRepair();
    void procInstancesAllToPlatform(TrelModelInstance *instance);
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
    void updateInfo_afterSlicing(QString printerType, float thickness, ReviewLayerMode mode);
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

    // A warning of the panel's own, over its parent widget.
    void showPanelWarning(const QString &text);
    // Warns and is true while the current printer gives no layer transform.
    bool refuseWithoutImageTransform();
    // The captions of the result texts in the current language.
    RightToolsResultLabels resultLabels() const;

private slots:
    void on_comboBox_profile_currentTextChanged(QString name);

private:
    // Shows a message of the upload thread: the printers dialog's messages and the
    // upload's share RecvFromMessage, but only the upload's success deletes its package.
    void onUploadMessage(int code, const QString &title, const QString &text);
    // The user's printers of the shown type that are not built-in printers.
    void refreshUserPrinterList();
    // Connects the discovery worker, moves it to its thread and starts that.
    void startDiscovery(TrelDNSServiceDiscovery *discovery);
    void startPrinterSearch();
    // Fills the profile box with the visible profiles of the list.
    void refillProfileBox(bool restore);
    void releaseAfterExport();
    bool refuseWhileBusy(const char *what) const;
    // The question for an opened SLC file whose layers differ from the profile's.
    bool checkSlcThickness();
    bool warnWithoutLayers();
    // Asks once more before a result with an empty layer goes to the printer.
    bool confirmSendWithEmptyLayer();
    bool confirmOverwrite(const QString &path);
    // Hands the writer the profile, printer, result and transform, then the path.
    void startPackageExport(const QString &path);

    TrelProfileEditForm *mProfileEditForm = nullptr;
    TrelCompanyEditForm *mCompanyEditForm = nullptr;
    TrelPrinterNet *mPrinterNet = nullptr;
    QString mStrNoSliceAt;
    QString mStrPrintMayFail;
    QString mStrOK;
    QString mStrWarning;
    QString mStrNoSpace;
    QString mStrSliceNotFound;
    QString mStrSaveSlice;
    // "Estimated Time:" to "Image Blur:", in the order of the result display.
    QStringList mResultCaptions;
    QString mStrNoPrinter;
    QString mStrSliceFirst;
    QString mStrConfirm;
    QString mStrSlcThickness;
    QString mStrSave;
    QString mStrCancel;
    Ui_RightTools *ui = nullptr;
    QList<TrelPrinterProperty> mUserPrinterList;
    TrelPrinterProperty mCurrentPrinterProperty;
    QList<Profile> mProfileList;
    QList<Company> mCompanyList;
    Profile mCurrentProfile;
    SliceInfo mSliceInfo;
    QTransform mImageTransform;
    int mCurrentLoadedFileMode = ReviewSlicedScene;
    bool mImageTransformSet = false;
    TrelExportSlice *mExportSlice = nullptr;
    QMap<TrelModelInstance *, QListWidgetItem *> mModelItemMap;
    QList<TrelModelInstance *> mSelectedInstances;
    bool mRightButtonPressed = false;
    bool mUpdatPrinterInfoFinished = false;
    // Browse, resolve and probe on the search's own thread.
    std::unique_ptr<TrelPrinterSearch> mPrinterSearch;
    TrelSendLocalSlices *mSendLocalSlices = nullptr;
    QString mHostIP;
    int mFtpPort = 21;
    QString mSliceFilePath;
    bool mSendAfterExport = false;
    float mSLCThickness = 0.0f;
    TrelDownloadTool *mDownloadTool = nullptr;
    QString mSliceName;
    // The printers of the printer box, in entry order.
    QList<TrelPrinterProperty> mPrinters;
    Company mCurrentCompany;
    // The package written for sending and being uploaded; only it is ever deleted.
    QString mSendPackagePath;
    bool mExportPending = false;
    // From a slicing request of the Slice button to its job's end: a second press starts
    // no second job.
    bool mSliceRequested = false;
    // The models the press set down for its job, with their places: a cancelled job puts
    // them back, so that the scene is as the user left it. (The selection of every model is
    // a step of its own on the undo stack.)
    QList<QPair<TrelModelInstance *, QVector3D>> mSetDownForSlice;
    void restoreSceneAfterCancelledSlice();
    // Names the models wholly or partly off the plate and asks whether to slice all the
    // same; true when none is off or the user says so.
    bool confirmModelsOffPlate(const TrelModelInstanceManager &instances);
    // A save the user chose the place of: its success is confirmed with the path.
    bool mConfirmSave = false;
    bool mUploading = false;
};
