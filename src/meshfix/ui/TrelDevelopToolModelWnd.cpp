#include "meshfix/ui/TrelDevelopToolModelWnd.h"

#include "meshfix/ui/TrelHalvoProgress.h"
#include "meshfix/ui/TrelMeshfixUiLog.h"
#include "modelio/TrelModelLoader.h"
#include "modelio/TrelSTLExport.h"
#include "scene/TrelModelInstanceManager.h"
#include "widgets/TrelThemeColors.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

const char *const kDevelopStyle
    = "QPushButton{background:" TREL_BRAND_COLOR
      ";color:white;font:bold 16px \"Calibri\";border-radius:2px;"
      "border:none;}"
      "QPushButton:hover{background:" TREL_BRAND_HOVER_COLOR ";}"
      "QPushButton:pressed{background:" TREL_BRAND_PRESSED_COLOR ";}"
      "QPushButton:disabled{color:" TREL_TEXT_COLOR ";background:#595959;}";

QPushButton *developButton(QWidget *form, const char *name, int width, int height)
{
    auto *button = new QPushButton(form);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(width, height);
    return button;
}

} // namespace

void Ui_DevelopTool::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("DevelopTool"));
    form->resize(275, 293);
    form->setStyleSheet(QLatin1String(kDevelopStyle));
    verticalLayout = new QVBoxLayout(form);
    gridLayout = new QGridLayout();
    repairBtn = developButton(form, "repairBtn", 91, 30);
    pushButton = developButton(form, "pushButton", 93, 28);
    pushButton_2 = developButton(form, "pushButton_2", 93, 28);
    pushButton_3 = developButton(form, "pushButton_3", 93, 28);
    gridLayout->addWidget(repairBtn, 0, 0);
    gridLayout->addWidget(pushButton, 0, 1);
    gridLayout->addWidget(pushButton_2, 1, 0);
    gridLayout->addWidget(pushButton_3, 1, 1);
    verticalLayout->addLayout(gridLayout);
    HalvoSoftware_ntn = developButton(form, "HalvoSoftware_ntn", 171, 28);
    verticalLayout->addWidget(HalvoSoftware_ntn, 0, Qt::AlignHCenter);
    checkBox = new QCheckBox(form);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setFixedSize(141, 19);
    verticalLayout->addWidget(checkBox, 0, Qt::AlignHCenter);
    retranslateUi(form);
}

void Ui_DevelopTool::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QCoreApplication::translate("DevelopTool", "Form"));
    repairBtn->setText(QCoreApplication::translate("DevelopTool", "Repair"));
    pushButton->setText(QCoreApplication::translate("DevelopTool", "Union"));
    pushButton_2->setText(QCoreApplication::translate("DevelopTool", "Diff"));
    pushButton_3->setText(QCoreApplication::translate("DevelopTool", "Intersection"));
    HalvoSoftware_ntn->setText(QCoreApplication::translate("DevelopTool", "HalvoSoftware"));
    checkBox->setText(QCoreApplication::translate("DevelopTool", "CheckBox"));
}

TrelDevelopToolModelWnd::TrelDevelopToolModelWnd(QWidget *parent)
    : TrelFrameWidget(parent)
    , m_ui(std::make_unique<Ui_DevelopTool>())
{
    m_ui->setupUi(this);
    connect(m_ui->repairBtn, &QPushButton::clicked, this,
            &TrelDevelopToolModelWnd::repairBtn_Clicked);
    connect(m_ui->pushButton, &QPushButton::clicked, this,
            &TrelDevelopToolModelWnd::unionBtn_Clicked);
    connect(m_ui->pushButton_2, &QPushButton::clicked, this,
            &TrelDevelopToolModelWnd::diffBtn_Clicked);
    connect(m_ui->pushButton_3, &QPushButton::clicked, this,
            &TrelDevelopToolModelWnd::intersectBtn_Clicked);
    connect(m_ui->HalvoSoftware_ntn, &QPushButton::clicked, this,
            &TrelDevelopToolModelWnd::halvoSoftware_Clicked);
    connect(this, &TrelDevelopToolModelWnd::sighalvoSoftware_Clicked2, this,
            &TrelDevelopToolModelWnd::halvoSoftware_Clicked2, Qt::DirectConnection);
    connect(m_exporter.get(), &TrelSTLExport::writeFileFinished, this,
            &TrelDevelopToolModelWnd::saveModelNum);
    connect(m_exporter.get(), &TrelSTLExport::writeFileFailed, this,
            &TrelDevelopToolModelWnd::onExportFailed);
    // Made before the work-flow's own connection, so the count is known when the scene
    // has taken the models.
    connect(m_loader.get(), &TrelModelLoader::loadModelFinished, this,
            [this](const TrelModelInfo &info, bool) {
                for (const auto &item : info._instanceItems)
                    if (item._loaded && item._instance)
                        ++m_loadedCount;
            });
}

TrelDevelopToolModelWnd::~TrelDevelopToolModelWnd() = default;

void TrelDevelopToolModelWnd::retranslateUi()
{
    m_ui->retranslateUi(this);
}

void TrelDevelopToolModelWnd::setOperationsEnabled(bool enabled)
{
    m_ui->repairBtn->setEnabled(enabled);
    m_ui->pushButton->setEnabled(enabled);
    m_ui->pushButton_2->setEnabled(enabled);
    m_ui->pushButton_3->setEnabled(enabled);
}

void TrelDevelopToolModelWnd::repairBtn_Clicked()
{
    setOperationsEnabled(false);
    emit sigRepairModels();
}

void TrelDevelopToolModelWnd::unionBtn_Clicked()
{
    emit sigUnionModel();
    setOperationsEnabled(false);
    hide();
}

void TrelDevelopToolModelWnd::diffBtn_Clicked()
{
    emit sigDiffModel();
    setOperationsEnabled(false);
    hide();
}

void TrelDevelopToolModelWnd::intersectBtn_Clicked()
{
    emit sigIntersectModel();
    setOperationsEnabled(false);
    hide();
}

void TrelDevelopToolModelWnd::compute_Finish()
{
    emit finishRepairModel(true);
    setOperationsEnabled(true);
    hide();
}

void TrelDevelopToolModelWnd::checkstateChange(int) {}

void TrelDevelopToolModelWnd::halvoSoftware_Clicked()
{
    // The exporter copies the selection as it starts; a second cycle would change it under
    // the running export.
    if (exportsRunning())
        return;
    m_savedCount = 0;
    m_exports.clear();
    TrelHalvoProgress progress(QCoreApplication::translate("DevelopTool", "load clean.bat......"),
                               false);
    progress.report(1);
    m_toolFolder = TrelHalvo::toolFolder();
    if (m_toolFolder.isEmpty()) {
        m_modelCount = 0;
        TrelHalvo::showError(this, QLatin1String(TrelHalvo::SetupMessage));
        return;
    }
    const TrelHalvo::RunOutcome clean
        = TrelHalvo::runBatch(m_toolFolder, QLatin1String(TrelHalvo::CleanBatch), 30000);
    if (!clean.started)
        TrelHalvo::showError(this, clean.message);
    progress.report(3);
    m_modelCount = startExports(m_toolFolder + QStringLiteral("stl/"));
    progress.report(4);
    progress.report(5);
}

void TrelDevelopToolModelWnd::saveModelNum()
{
    ++m_savedCount;
    if (m_savedCount == m_modelCount)
        emit sighalvoSoftware_Clicked2();
    else
        m_exports.next();
}

void TrelDevelopToolModelWnd::onExportFailed(const QString &message)
{
    // The cycle cannot reach its run step any more: say so rather than wait for ever.
    m_exports.clear();
    m_modelCount = -1;
    TrelHalvo::showError(this, message);
}

void TrelDevelopToolModelWnd::halvoSoftware_Clicked2()
{
    TrelHalvoProgress progress(QCoreApplication::translate("DevelopTool", "load run.bat......"),
                               true);
    progress.report(1);
    const QString out = m_toolFolder + QStringLiteral("stl/out/");
    // Results of an earlier run must not pass for this one's.
    if (!TrelHalvo::clearResults(out)) {
        TrelHalvo::showError(this, QStringLiteral("%1 could not be emptied").arg(out));
        progress.report(5);
        return;
    }
    const TrelHalvo::RunOutcome run
        = TrelHalvo::runBatch(m_toolFolder, QLatin1String(TrelHalvo::RunBatch), m_runTimeout);
    if (!run.ok()) {
        TrelHalvo::showError(this, run.message);
        progress.report(5);
        return;
    }
    qCDebug(lcTrelMeshfixUi) << "success";
    reloadhalvoSoftwareImportModel();
    progress.report(5);
}

void TrelDevelopToolModelWnd::reloadhalvoSoftwareImportModel()
{
    const QString out = m_toolFolder + QStringLiteral("stl/out/");
    const QStringList files = TrelHalvo::resultFiles(out);
    if (files.isEmpty()) {
        qInfo() << "path is non-existent...";
        TrelHalvo::showError(this, QStringLiteral("no result models in %1").arg(out));
        return;
    }
    for (const QString &file : files)
        qCDebug(lcTrelMeshfixUi) << file;
    TrelModelInstanceManager *scene = manager();
    QUndoStack *undo = scene->getUndoRedoStack();
    // Removal and the loaded models form one undo step.
    if (undo != nullptr)
        undo->beginMacro(QCoreApplication::translate("DevelopTool", "HalvoSoftware"));
    scene->removeinstanceList(scene->getAllInstances());
    m_loadedCount = 0;
    m_loader->loadModels(files, false);
    if (undo != nullptr)
        undo->endMacro();
    if (m_loadedCount == 0) {
        if (undo != nullptr)
            undo->undo();
        TrelHalvo::showError(this,
                             QStringLiteral("no result model of %1 could be loaded").arg(out));
    }
}

#include "moc_TrelDevelopToolModelWnd.cpp"
