#pragma once

#include "printer/TrelPrinterProperty.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TrelPrinterPropertyManager;

// The first n UTF-16 code units of text and "...", or text itself when it is
// no longer than n; never cuts a surrogate pair apart (the cut moves before it).
QString shortenTileText(const QString &text, int n);

// The picture to load for a profile's stored logo: the file of that name in the settings
// folder's "profile" folder, else the built-in one of that name; empty without a name. Only
// the stored value's file name counts, so a logo never points outside the logo folders.
QString profileLogoPath(const QString &storedLogo);

// One printer type: picture and name.
class PrinterTypeInfoWnd : public QWidget
{
    Q_OBJECT
public:
    explicit PrinterTypeInfoWnd(QWidget *parent = nullptr);

    void setImgPath(QString path);
    void setName(QString name);
    void setSelectedIcon(QString path);

    QString m_name;
    QLabel *img_path = nullptr;
    QLabel *name = nullptr;
    QLabel *selected_icon = nullptr;
};

// One indication: picture and name (shortened to 15).
class ModelTypeWnd : public QWidget
{
    Q_OBJECT
public:
    explicit ModelTypeWnd(QWidget *parent = nullptr);

    void setImgPath(QString path);
    void setName(QString name);
    void setTitle(QString title);

    QLabel *img_path = nullptr;
    QLabel *name = nullptr;
};

// One network printer: alias, serial, address and link icon. The texts come
// from the network and are shown as plain text.
class PrinterInfoWnd : public QWidget
{
    Q_OBJECT
public:
    explicit PrinterInfoWnd(QWidget *parent = nullptr);

    void setAlias(QString alias);
    void setSN(QString sn);
    void setIp(QString ip);
    void setIsConnectState(bool linked);
    bool isConnectState() const { return m_linked; }

    QLabel *alias_val = nullptr;
    QLabel *sn_val = nullptr;
    QLabel *ip_val = nullptr;
    QLabel *wifi_state = nullptr;

private:
    bool m_linked = false;
};

// The last cell of the printer list.
class PrinterAddButton : public QWidget
{
    Q_OBJECT
public:
    explicit PrinterAddButton(QWidget *parent = nullptr);

    void setLoading(QString path);

    QPushButton *pushButton_add = nullptr;
    QLabel *loading = nullptr;

signals:
    void editPrinterFinished(int value);

private slots:
    void on_pushButton_add_clicked();
};

// One resin profile: logo or material, thickness title, application (shortened to 12).
class ProfileInfoWnd : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileInfoWnd(QWidget *parent = nullptr);

    void setImgPath(QString path);
    void setMaterial(QString material);
    void setTitle(QString title);
    void setApplication(QString application);

    QString m_printerType;
    QString m_printerSn;
    QString m_manufacturer;
    QString m_modelType;

    QLabel *img_path = nullptr;
    QLabel *title = nullptr;
    QLabel *Application = nullptr;

signals:
    void editProfileFinished(QString name);
    void showProfileFinished(QString name);
};

// One manufacturer: logo and its name in a field that renames it in place.
class ManufacturerInfoWnd : public QWidget
{
    Q_OBJECT
public:
    explicit ManufacturerInfoWnd(QWidget *parent = nullptr);

    void setImgPath(QString path);
    void setName(QString name);
    void retranslateText();
    void retranslateUi();

    QString m_name;
    QString m_oldName;
    QString m_newName;
    Company m_newCompany;
    QString m_printerType;
    QString m_printerSn;
    QString m_modelType;

    QLabel *img_path = nullptr;
    QLabel *title = nullptr;
    QLineEdit *lineEdit = nullptr;

signals:
    void editManufacturerFinished(QString name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_lineEdit_textEdited(const QString &text);
    void on_lineEdit_editingFinished();

private:
    TrelPrinterPropertyManager *m_propertyManager = nullptr;
    QString m_textWarning;
    QString m_textDuplicate;
    QString m_textOk;
    bool m_renaming = false;
};

// The last cell of the manufacturer list: adds "New Manufacturer" (numbered when taken).
class ManufacturerAddButton : public QWidget
{
    Q_OBJECT
public:
    explicit ManufacturerAddButton(QWidget *parent = nullptr);

    QString m_printerType;
    QString m_printerSn;
    QString m_modelType;

    QPushButton *pushButton_add = nullptr;

signals:
    void editManufacturerFinished(QString name);
    void editProfileFinished(QString name);

private slots:
    void on_pushButton_add_clicked();

private:
    TrelPrinterPropertyManager *m_propertyManager = nullptr;
};

// The last cell of the profile list: adds "New Profile" (numbered when taken)
// with the support values of the indication, and asks for the editor on it.
class ProfileAddButton : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileAddButton(QWidget *parent = nullptr);

    // The support values a new profile of the indication gets (exact names).
    static SupportsParameter supportsForIndication(const QString &indication);
    // True for the serials of the built-in virtual printers.
    static bool isVirtualPrinterSerial(const QString &sn);

    QString m_printerType;
    QString m_printerSn;
    QString m_manufacturer;
    QString m_modelType;
    TrelPrinterProperty m_printerProperty;

    QPushButton *pushButton_add = nullptr;

signals:
    void editProfileFinished(QString name);
    void showProfileFinished(QString name);

private slots:
    void on_pushButton_add_clicked();

private:
    TrelPrinterPropertyManager *m_propertyManager = nullptr;
};
