#pragma once

#include "meshfix/ui/TrelHalvoSteps.h"
#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

#include <memory>

class QPushButton;
class QVBoxLayout;

class Ui_halvoWidget
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QPushButton *pushButton_3 = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The external-tool panel: "halvo clean.bat" runs the tool's clean.bat and then exports
// every model of the scene into the tool's "output/" folder, one after another;
// "halvo run.bat" runs run.bat. The results are not loaded back here. Nothing is started
// while the tool folder setting is empty or not a folder.
class halvoWidget : public TrelFrameWidget, public TrelUIDelegate, public TrelHalvo::Client
{
    Q_OBJECT

public:
    explicit halvoWidget(QWidget *parent = nullptr);
    ~halvoWidget() override;

    int getType() override { return 18; }
    void retranslateUi();

    const Ui_halvoWidget &form() const { return *m_ui; }
    QString toolFolder() const { return m_toolFolder; }
    int modelCount() const { return m_modelCount; }

public slots:
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();

private slots:
    void onExportWritten();
    void onExportFailed(const QString &message);

private:
    std::unique_ptr<Ui_halvoWidget> m_ui;
    QString m_toolFolder;
    int m_modelCount = 0;
};
