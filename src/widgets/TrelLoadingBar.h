#pragma once

#include <QDialog>

class QHBoxLayout;
class QProgressBar;
class QPushButton;

// A small modal progress dialog: a bar and a Cancel button in one row, the description
// of the work in the title. Cancel only rejects the dialog.
class TrelLoadingBar : public QDialog
{
    Q_OBJECT
public:
    explicit TrelLoadingBar(QWidget *parent = nullptr);
    TrelLoadingBar(int minimum, int maximum, bool unused, QWidget *parent = nullptr);

    void SetupConnections();

    QHBoxLayout *horizontalLayout = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *pushButton = nullptr;

public slots:
    void setMax(int max);
    void setMin(int min);
    void setValue(int val);
    // Counts beyond int (packages of several GiB) are scaled down together.
    void setProgress(qlonglong fraction, qlonglong total);
    void setDescription(const QString &str);
    void useCancelButton(bool use);
    int GetValue();

private:
    void SetupUI(bool unused);
};
