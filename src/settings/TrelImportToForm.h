#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class TrelPrinterPropertyManager;

// The Settings page's "Copy To" dialog: copies the page's current profile into
// the ticked indications of the same printer and manufacturer. A frameless
// top-level window the page makes once, hidden, and shows on every "Copy To".
class TrelImportToForm : public QWidget
{
    Q_OBJECT
public:
    explicit TrelImportToForm(QWidget *parent = nullptr);
    ~TrelImportToForm() override;

    void retranslateUi();

    // The box of each indication, in the order OK copies in; the names are the
    // indication names of the printer data, whatever the boxes read.
    struct Indication
    {
        const char *objectName;
        const char *name;
    };
    static const QList<Indication> &indications();
    QCheckBox *indicationBox(int index) const;
    QLabel *resultLabel() const { return m_result; }

    // The print target and the profile to copy, set by the opener.
    QString m_printerType;
    QString m_printerSn;
    QString m_modelType;
    QString m_manufacturer;
    QString m_profileName;

public slots:
    void on_btn_save_clicked();
    void on_btn_close_clicked();
    void on_Scan_to_Model_stateChanged(int);
    void on_Orthodontic_Model_stateChanged(int);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void retranslateText();

    TrelPrinterPropertyManager *m_propertyManager = nullptr;
    QString m_infoTitle;
    QString m_successText;
    QString m_okText;
    bool m_pressed = false;
    QPoint m_dragOffset;

    QLabel *m_title = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_result = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_save = nullptr;
    QList<QCheckBox *> m_boxes;
};
