#pragma once

#include "printer/TrelPrinterProperty.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The widgets of "Manufacturer Settings", children of the dialog.
struct Ui_TrelCompanyEditForm
{
    QWidget *widget = nullptr;
    QLabel *CompanySettings = nullptr;
    QPushButton *btn_close = nullptr;
    QListWidget *listWidget_companys = nullptr;
    QPushButton *btn_new = nullptr;
    QPushButton *btn_remove = nullptr;
    QPushButton *btn_import = nullptr;

    void setupUi(QWidget *dialog);
    void retranslateUi(QWidget *dialog);
};

// "Manufacturer Settings": a frameless dialog that lists the manufacturers of
// one user printer and adds, renames, deletes and imports them straight in the
// user printer file. Each owner makes one, parentless and hidden, sets the
// three members, calls updateContents and shows it; Close only hides it. The
// list is rebuilt from the store after every write, so it never shows a name
// the file does not hold. GUI thread only.
class TrelCompanyEditForm : public QWidget
{
    Q_OBJECT
public:
    explicit TrelCompanyEditForm(QWidget *parent = nullptr);
    ~TrelCompanyEditForm() override;

    void updateContents();
    void retranslateUi();

    Ui_TrelCompanyEditForm *form() const { return ui.get(); }

    QString m_printerType;
    QString m_sn;
    QString m_company;
    QList<Company> m_companys;

signals:
    void editCompanyFinished(int row);
    void editProfileFinishedNew(QString name);

public slots:
    void updateCurrentCompany();
    void initCompanyItem();

    void on_btn_new_clicked();
    void on_btn_import_clicked();
    void on_btn_close_clicked();
    void on_listWidget_companys_itemDoubleClicked(QListWidgetItem *item);
    void onItemClickedSlot(QListWidgetItem *item);
    void editFinishSlot();

    // The manufacturer list has none of the profile widgets these are named
    // after; they exist so that both editors answer the same calls.
    void on_checkBox_aa_toggled(bool) {}
    void on_checkBox_blur_toggled(bool) {}
    void on_checkBox_aa_clicked() {}
    void on_btn_save_clicked() {}
    void on_btn_cancel_clicked() {}
    void setProfileEnabled(bool) {}
    void on_btn_ShowHide_clicked(bool) {}
    void on_anti_aliasing_grey_level_currentIndexChanged(int) {}
    void on_topHeight_valueChanged(double) {}
    void on_bottomHeight_valueChanged(double) {}
    void on_topSpeed_valueChanged(int) {}
    void on_bottomSpeed_valueChanged(int) {}
    void on_topCoolDownTime_valueChanged(double) {}
    void on_bottomCoolDownTime_valueChanged(double) {}
    void on_topExposureTime_valueChanged(double) {}
    void on_bottomExposureTime_valueChanged(double) {}
    void on_bottomLayers_valueChanged(int) {}
    void on_thickness_valueChanged(double) {}
    void on_blur_currentIndexChanged(int) {}
    void on_offsetX_valueChanged(double) {}
    void on_offsetY_valueChanged(double) {}
    void on_shrink_out_valueChanged(double) {}
    void on_transition_layers_valueChanged(int) {}
    void on_lightPower_valueChanged(int) {}

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct Texts;

    void retranslateText();
    void deleteTarget();
    // Rebuilds the items from m_companys; selects `selected` and binds Delete
    // to the item named `target`, each when the list holds it.
    void rebuildList(const QString &selected, const QString &target);
    void warn(const QString &text);
    QString storeReason(const QString &errorBefore) const;
    static bool nameIsValid(const QString &name);
    QListWidgetItem *itemNamed(const QString &name) const;

    std::unique_ptr<Ui_TrelCompanyEditForm> ui;
    std::unique_ptr<Texts> m_texts;
    QString m_oldName;
    QListWidgetItem *m_renameItem = nullptr;
    QListWidgetItem *m_deleteTarget = nullptr;
    bool m_pressed = false;
    QPoint m_dragOffset;
};
