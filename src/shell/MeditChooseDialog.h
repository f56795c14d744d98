#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QAbstractButton;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;

// Asks which of several scanned models to open, and whether to keep their original
// coordinates. It opens nothing itself.
class MeditChooseDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MeditChooseDialog(QWidget *parent = nullptr);
    ~MeditChooseDialog() override;

    void setModelPath(const QList<QString> &paths);
    void addModelItemList();

    QList<QString> chosenPaths() const { return m_chosen; }
    bool keepOriginalCoordinates() const { return m_keepCoordinates; }
    QListWidget *listWidget() const { return m_list; }
    QCheckBox *keepBox() const { return m_keep; }
    QDialogButtonBox *buttonBox() const { return m_buttons; }

    // The file name a row shows: after the last "\" when there is one, else after the last "/".
    static QString rowText(const QString &path);

public slots:
    void checkBoxStateChanged(int state);

private slots:
    void on_buttonBox_clicked(QAbstractButton *button);
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    QListWidget *m_list = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QLabel *m_label = nullptr;
    QCheckBox *m_keep = nullptr;
    QList<QString> m_paths;
    QList<QString> m_chosen;
    QList<QCheckBox *> m_rows;
    bool m_keepCoordinates = false;
};
