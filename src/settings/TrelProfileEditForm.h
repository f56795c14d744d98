#pragma once

#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"
#include "printer/TrelProfileExchange.h"
#include "scenegraph/TrelResult.h"

#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QListWidgetItem;
class Ui_TrelProfileEditForm;

// "Profile Settings": a frameless dialog that shows the slice values of one
// resin profile of a print target, locks a built-in profile, tracks changes and
// marks every value that differs from the same-named profile of the downloaded
// printer file. Each owner (the Settings page, the right-hand panel) makes one,
// parentless and hidden, fills the print-target members, calls updateContents
// and shows it; closing only hides it. GUI thread only.
class TrelProfileEditForm : public QWidget
{
    Q_OBJECT
public:
    explicit TrelProfileEditForm(QWidget *parent = nullptr);
    ~TrelProfileEditForm() override;

    // Speed ranges for m_printerType, the type's first built-in printer, then
    // the profile list of the target with m_profileName shown.
    void updateContents();
    void retranslateUi();
    void setProfileEnabled(bool enabled);

    void showProfilePara(QListWidgetItem *item);
    bool profileParaIsChanged();
    void hideDiffIcon();
    void showProfileParaDiff();
    static float Get1fromfloat(const float &value);
    // The milliseconds Save stores for a time in seconds: single precision,
    // rounded on its second decimal, then cut (2.5 s is 2500, 0.0004 s is 0).
    static int secondsToStoredMs(double seconds);

    Ui_TrelProfileEditForm *form() const { return ui.get(); }
    // The 17 translated message texts, in the order retranslateText fills them.
    QStringList messageTexts() const;

    // The print target, set by the opener before updateContents.
    QString m_printerType;
    QString m_modelType;
    QString m_printerSn;
    QString m_company;
    QString m_profileName;
    QString m_curComboxProfileLogoPath;

    TrelPrinterProperty m_printerProperty;
    Profile curProfile;
    Profile newProfile;
    Profile serverProfile;
    Profile defaultProfile;
    QList<Profile> m_profileList;
    QList<Profile> m_serverProfiles;

signals:
    void editProfileFinished(QString name);
    void editProfileFinishedNew(QString name);
    void editCompanyFinished(QString name);
    void sig_SaveProfile(Profile profile);

public slots:
    void updateCurrentProfiles();
    void initProfileItem();

private slots:
    void editFinishSlot();
    void onItemClickedSlot(QListWidgetItem *item);
    void on_listWidget_profiles_itemDoubleClicked(QListWidgetItem *item);
    void on_btn_new_clicked();
    void on_btn_import_clicked();
    void on_btn_export_clicked();
    void on_btn_ShowHide_clicked(bool checked);
    void on_btn_close_clicked();
    void on_btn_save_clicked();
    void on_profile_name_editingFinished();
    void on_logoPath_clicked();
    void on_Material_cursorPositionChanged(int oldPos, int newPos);
    void on_Application_cursorPositionChanged(int oldPos, int newPos);

    void on_checkBox_aa_toggled(bool checked);
    void on_checkBox_aa_clicked();
    void on_checkBox_blur_toggled(bool checked);
    void on_anti_aliasing_grey_level_currentIndexChanged(int index);
    void on_blur_currentIndexChanged(int index);

    void on_thickness_valueChanged(double value);
    void on_topExposureTime_valueChanged(double value);
    void on_bottomExposureTime_valueChanged(double value);
    void on_topCoolDownTime_valueChanged(double value);
    void on_bottomCoolDownTime_valueChanged(double value);
    void on_topHeight_valueChanged(double value);
    void on_bottomHeight_valueChanged(double value);
    void on_shrink_valueChanged(double value);
    void on_shrink_out_valueChanged(double value);
    void on_shrink_bottom_valueChanged(double value);
    void on_shrink_out_bottom_valueChanged(double value);
    void on_offsetX_valueChanged(double value);
    void on_offsetY_valueChanged(double value);
    void on_offsetZ_valueChanged(double value);
    void on_topSpeed_valueChanged(int value);
    void on_bottomSpeed_valueChanged(int value);
    void on_bottomLayers_valueChanged(int value);
    void on_transition_layers_valueChanged(int value);
    void on_lightPower_valueChanged(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct Texts;

    void initWidget();
    // Returns the widgets to the stored values of the shown profile; no button
    // of the form bears its name, so Close runs it.
    void on_btn_cancel_clicked();
    void retranslateText();
    void enableSaveUnlessBuiltIn();
    void markAgainst(const Profile &reference, const SliceParameter &shown, bool translated);
    void restoreRanges();
    void showLogo();
    // The save question before the shown profile is left; writes on "Save".
    void askToSaveChanges();
    // Shows the store's reason for a write it refused or could not make: the file
    // problem it noted since errorBefore, or the one the result gives.
    void warnStoreRefused(const QString &errorBefore);
    void warnRefused(const TrelOutcome &refused);
    void warn(const QString &text);

    // The list actions.
    void deleteBoundItem();
    // Rebuilds the items from m_profileList and shows the profile of the name
    // without the save question; null when no item bears it.
    QListWidgetItem *rebuildList(const QString &shown, bool makeCurrent);
    // Renames the stored profile; false, after the warning, when the store refuses
    // the name (empty, or held by another profile of the manufacturer) or fails.
    bool renameStoredProfile(const QString &oldName, const QString &newName);
    void renameItems(const QString &oldName, const QString &newName);
    // The Device for a printer type the user file lacks, as New and Import need.
    void ensureUserDevice();
    void importProfiles(QList<Profile> profiles, const TrelImportResult &read);
    void importManufacturer(const QString &path, const QString &mode);
    void noteSkipped(const TrelImportResult &read);

    // The writes of the list actions, each with the store's reason on failure.
    TrelResult<QString> storeAddProfile(const TrelPrinterProperty &record, const Profile &profile);
    TrelOutcome storeDeleteProfile(const QString &name);
    TrelOutcome storeRenameProfile(const QString &oldName, const QString &newName);
    TrelOutcome storeVisibility(const QString &name, bool visible);
    TrelOutcome storeExport(const QString &path, const Profile &profile);

    std::unique_ptr<Ui_TrelProfileEditForm> ui;
    std::unique_ptr<Texts> m_texts;
    QIcon m_shownIcon;
    QIcon m_hiddenIcon;
    int m_speedMin = 10;
    int m_speedMax = 150;
    bool m_listRebuilt = false;
    QListWidgetItem *m_renameItem = nullptr;
    // The item Delete acts on: the one last clicked, forgotten when it leaves the list.
    QListWidgetItem *m_deleteItem = nullptr;
    bool m_pressed = false;
    QPoint m_dragOffset;
};
