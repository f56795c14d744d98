#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <QString>
#include <QTimer>

class QPushButton;

// The cancel button of the application's one progress bar; null before the central
// widget makes it.
extern QPushButton *probar_btn;

// The main window's one progress display: a slim painted bar with a caption, visible
// exactly while its value is neither 0 nor 100, with a separate cancel button. Jobs
// reach it through probar_wid (scenegraph/TrelProgressHandler.h).
class TrelProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit TrelProgressBar(QWidget *parent = nullptr);

    // The cancel button shown beside the bar (not owned); its click cancels the jobs.
    void setCancelButton(QPushButton *button);
    QPushButton *cancelButton() const { return m_cancelButton; }
    QString caption() const { return m_caption; }
    bool closeButtonShown() const { return m_showButton; }

public slots:
    void setInfo(const QString &caption, int value);
    void setCloseBtnshow(bool show);
    // Hides the bar, then asks for every running job to be cancelled.
    void calcelJob();

signals:
    void sig_cancelJob();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr qint64 kRepaintInterval = 200;

    QString m_caption;
    // Since the bar was last painted; a value held back until the interval is over.
    QElapsedTimer m_lastPaint;
    QTimer m_pendingPaint;
    bool m_showButton = true;
    QPushButton *m_cancelButton = nullptr;
};
