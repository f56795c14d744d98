#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The small language dialog: five languages as radio buttons. It applies a choice at
// once through its signals and stays open; its close button hides it.
class softWareSet : public QDialog
{
    Q_OBJECT
public:
    explicit softWareSet(QWidget *parent = nullptr);
    ~softWareSet() override;

    // Checks the button of a language name or locale code; anything else checks nothing.
    void setLanguageCheck(const QString &language);
    // The checked button's object name; empty when none is checked.
    QString checkedLanguage() const;

public slots:
    void onSetTrayType(int type);

signals:
    void sig_english();
    void sig_chiness();
    void sig_spanish();
    void sig_german();
    void sig_russian();
    void sig_miniPlatForm(bool mini);

private slots:
    void on_english_clicked();
    void on_chiness_clicked();
    void on_Spanish_clicked();
    void on_German_clicked();
    void on_Russian_clicked();
    void on_checkBox_stateChanged(int state);
    void on_close_btn_clicked();
    void on_confirm_btn_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslateUi();

    QLabel *m_title = nullptr;
    QPushButton *m_close = nullptr;
    QLabel *m_languageLabel = nullptr;
    QRadioButton *m_english = nullptr;
    QRadioButton *m_chinese = nullptr;
    QRadioButton *m_spanish = nullptr;
    QRadioButton *m_german = nullptr;
    QRadioButton *m_russian = nullptr;
    QLabel *m_miniLabel = nullptr;
    QCheckBox *m_mini = nullptr;
    QButtonGroup *m_group = nullptr;
};
