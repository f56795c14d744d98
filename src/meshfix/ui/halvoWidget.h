#pragma once

#include "meshfix/ui/TrelHalvoSteps.h"
#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

#include <memory>

class QPushButton;
class QVBoxLayout;
class TrelModelLoader;
class TrelModelInstanceManager;
class TrelSTLExport;
class TrelSupportMeshSource;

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
class halvoWidget : public TrelFrameWidget, public TrelUIDelegate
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
    TrelSTLExport *exporter() const { return m_exporter.get(); }
    TrelModelLoader *loader() const { return m_loader.get(); }

    // The scene and supports the steps read; the process-wide ones unless set.
    void setInstanceManager(TrelModelInstanceManager *manager) { m_manager = manager; }
    void setSupportSource(const TrelSupportMeshSource *supports);
    // How long the run step waits for run.bat (100,000 ms unless set).
    void setRunTimeout(int ms) { m_runTimeout = ms; }

public slots:
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();

private slots:
    void onExportWritten();
    void onExportFailed(const QString &message);

private:
    TrelModelInstanceManager *manager() const;

    std::unique_ptr<Ui_halvoWidget> m_ui;
    QString m_toolFolder;
    std::unique_ptr<TrelSTLExport> m_exporter;
    std::unique_ptr<TrelModelLoader> m_loader;
    TrelHalvo::ExportRun m_exports;
    int m_modelCount = 0;
    TrelModelInstanceManager *m_manager = nullptr;
    const TrelSupportMeshSource *m_supports = nullptr;
    bool m_supportsSet = false;
    int m_runTimeout = 100000;
};
