#pragma once

#include "meshfix/ui/TrelHalvoSteps.h"
#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

#include <memory>

class QCheckBox;
class QGridLayout;
class QPushButton;
class QVBoxLayout;

class Ui_DevelopTool
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QGridLayout *gridLayout = nullptr;
    QPushButton *repairBtn = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QPushButton *pushButton_3 = nullptr;
    QPushButton *HalvoSoftware_ntn = nullptr;
    QCheckBox *checkBox = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The developer panel: direct access to the repair of the selected models, the union,
// difference and intersection of models, and one button that hands the scene to the
// external dental tool and replaces it by the tool's results. It holds no mesh logic:
// the buttons emit signals the work-flow connects to the workers, and any completion
// (compute_Finish) re-enables the four operation buttons and closes the panel.
//
// The tool cycle: clean.bat, the models exported one after another into "stl/", then
// (when the last is written) run.bat after the old results of "stl/out/" are removed,
// and, only when run.bat ended by itself with code 0 and left results, the scene's models
// replaced by them in one undo step. Any failure shows an "error" box and keeps the scene.
class TrelDevelopToolModelWnd : public TrelFrameWidget,
                                public TrelUIDelegate,
                                public TrelHalvo::Client
{
    Q_OBJECT

public:
    explicit TrelDevelopToolModelWnd(QWidget *parent = nullptr);
    ~TrelDevelopToolModelWnd() override;

    int getType() override { return 21; }
    void retranslateUi();
    // The reload step: the results of "stl/out/" replace the scene's models.
    void reloadhalvoSoftwareImportModel();

    const Ui_DevelopTool &form() const { return *m_ui; }
    QString toolFolder() const { return m_toolFolder; }
    int savedCount() const { return m_savedCount; }
    int modelCount() const { return m_modelCount; }

signals:
    void sigIntersectModel();
    void sigDiffModel();
    void sigUnionModel();
    // Declared for the mesh-processing repair; the panel never sends it.
    void sigCGALRepairModel(double holeSize, int state);
    void finishRepairModel(bool done);
    void sigRepairModels();
    void sighalvoSoftware_Clicked2();

public slots:
    void repairBtn_Clicked();
    void unionBtn_Clicked();
    void intersectBtn_Clicked();
    void diffBtn_Clicked();
    void compute_Finish();
    void halvoSoftware_Clicked();
    void saveModelNum();
    void halvoSoftware_Clicked2();
    void checkstateChange(int state);

private slots:
    void onExportFailed(const QString &message);

private:
    void setOperationsEnabled(bool enabled);

    std::unique_ptr<Ui_DevelopTool> m_ui;
    QString m_toolFolder;
    int m_savedCount = 0;
    int m_modelCount = 0;
    int m_loadedCount = 0;
};
