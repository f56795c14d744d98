#pragma once

#include <QDialog>
#include <QUrl>

#include <memory>

class QLabel;
class QPushButton;
class QTextEdit;
class QWidget;

// The form of the new-version dialog.
class Ui_upGradeInfo
{
public:
    QWidget *widget = nullptr;
    QLabel *title_label = nullptr;
    QLabel *label = nullptr;
    QTextEdit *textEdit = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QPushButton *OK = nullptr;
    QLabel *label_2 = nullptr;

    void setupUi(QDialog *dialog);
};

// Announces a newer version: its title, version line and release notes, with "Update"
// opening the download page and "Skip" hiding the dialog.
class upGradeInfo : public QDialog
{
    Q_OBJECT
public:
    explicit upGradeInfo(QWidget *parent = nullptr);
    ~upGradeInfo() override;

    // The longest title and version line shown, and the most of the notes, in characters.
    static constexpr int MaximumTitleLength = 200;
    static constexpr int MaximumNotesLength = 64 * 1024;
    // Follows notes that were cut.
    static constexpr char RestOnReleasePage[]
        = "... The rest of the release notes is on the release page.";

    void setUpGradeInfo(const QString &url, const QString &title, const QString &version,
                        const QString &msg);
    void retranslateUI() {}

    const Ui_upGradeInfo *form() const { return m_ui.get(); }
    QString url() const { return m_url; }
    QString version() const { return m_version; }

private slots:
    void on_OK_clicked();
    void on_pushButton_2_clicked();

private:
    static QString boundedText(const QString &text, int maximum);

    std::unique_ptr<Ui_upGradeInfo> m_ui;
    QString m_url;
    QString m_version;
};
