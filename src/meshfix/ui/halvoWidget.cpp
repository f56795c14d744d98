/*
 * Builds a two-button form and ties each button to a handler that starts one of the external
 * tool's batch files and reports progress on the way. Both handlers read the tool folder anew and
 * stop with a message when it is empty. The first one then begins the model exports; the
 * exporter's finished signal moves the export queue on, and its failed signal clears the queue and
 * shows the message. Exporter and queue are inherited members.
 */
#include "meshfix/ui/halvoWidget.h"

#include "meshfix/ui/TrelHalvoProgress.h"
#include "meshfix/ui/TrelMeshfixUiLog.h"
#include "modelio/TrelModelLoader.h"
#include "modelio/TrelSTLExport.h"
#include "scene/TrelModelInstanceManager.h"
#include "widgets/TrelThemeColors.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The adjacent literals, colour macros included, join into one string at compile time. Where
// several states apply, the later rule wins, so a pressed button under the mouse shows the pressed
// colour and not the hover one.
const char *const kHalvoStyle
    = "QPushButton{background:" TREL_BRAND_COLOR
      ";color:white;font:bold 16px \"Calibri\";border-radius:2px;"
      "border:none;}"
      "QPushButton:hover{background:" TREL_BRAND_HOVER_COLOR ";}"
      "QPushButton:checked{background:" TREL_BRAND_PRESSED_COLOR ";color:" TREL_TEXT_COLOR ";}"
      "QPushButton:pressed{background:rgb(55,200,255);color:#595959;}"
      "QPushButton:disabled{background:gray;}";

} // namespace

void Ui_halvoWidget::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("halvoWidget"));
    form->resize(271, 224);
    form->setStyleSheet(QLatin1String(kHalvoStyle));
    // Passing the form as parent installs the layout on it and leaves deletion of layout and
    // buttons to the form; the raw members only refer to them.
    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    pushButton_2 = new QPushButton(form);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->setFixedSize(171, 31);
    verticalLayout->addWidget(pushButton_2, 0, Qt::AlignHCenter);
    pushButton_3 = new QPushButton(form);
    pushButton_3->setObjectName(QStringLiteral("pushButton_3"));
    pushButton_3->setFixedSize(171, 31);
    verticalLayout->addWidget(pushButton_3, 0, Qt::AlignHCenter);
    // Comes last because it writes to both buttons, which must exist by then.
    retranslateUi(form);
}

void Ui_halvoWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QCoreApplication::translate("halvoWidget", "Form"));
    pushButton_2->setText(QCoreApplication::translate("halvoWidget", "halvo clean.bat"));
    pushButton_3->setText(QCoreApplication::translate("halvoWidget", "halvo run.bat"));
}

halvoWidget::halvoWidget(QWidget *parent)
    : TrelFrameWidget(parent)
    , m_ui(std::make_unique<Ui_halvoWidget>())
    , m_toolFolder(TrelHalvo::toolFolder())
{
    m_ui->setupUi(this);
    qCDebug(lcTrelMeshfixUi) << m_toolFolder;
    // setupUi makes no connectSlotsByName call, so these connections are the only ones. Adding
    // that call would match the slot names as well and run each handler twice per click.
    connect(m_ui->pushButton_2, &QPushButton::clicked, this, &halvoWidget::on_pushButton_2_clicked);
    connect(m_ui->pushButton_3, &QPushButton::clicked, this, &halvoWidget::on_pushButton_3_clicked);
    connect(m_exporter.get(), &TrelSTLExport::writeFileFinished, this,
            &halvoWidget::onExportWritten);
    connect(m_exporter.get(), &TrelSTLExport::writeFileFailed, this, &halvoWidget::onExportFailed);
}

halvoWidget::~halvoWidget() = default;

void halvoWidget::retranslateUi()
{
    m_ui->retranslateUi(this);
}

void halvoWidget::on_pushButton_2_clicked()
{
    // Leaves before clean.bat could be started again while earlier exports are still being
    // written.
    if (exportsRunning())
        return;
    TrelHalvoProgress progress(QCoreApplication::translate("halvoWidget", "load clean.bat......"),
                               false);
    progress.report(1);
    // The folder is read again, so a setting changed meanwhile counts.
    m_toolFolder = TrelHalvo::toolFolder();
    if (m_toolFolder.isEmpty()) {
        TrelHalvo::showError(this, QLatin1String(TrelHalvo::SetupMessage));
        return;
    }
    progress.report(2);
    const TrelHalvo::RunOutcome clean
        = TrelHalvo::runBatch(m_toolFolder, QLatin1String(TrelHalvo::CleanBatch), 30000);
    // Only a failure to start is reported here, and the exports follow either way.
    if (!clean.started) {
        qCDebug(lcTrelMeshfixUi) << clean.message;
        TrelHalvo::showError(this, clean.message);
    }
    progress.report(3);
    // No separator is inserted, so the folder string has to end with one: "tool/" becomes
    // "tool/output/".
    m_modelCount = startExports(m_toolFolder + QStringLiteral("output/"));
    qCDebug(lcTrelMeshfixUi) << m_modelCount;
    progress.report(4);
    progress.report(5);
}

void halvoWidget::on_pushButton_3_clicked()
{
    TrelHalvoProgress progress(QCoreApplication::translate("halvoWidget", "load run.bat......"),
                               true);
    progress.report(1);
    m_toolFolder = TrelHalvo::toolFolder();
    if (m_toolFolder.isEmpty()) {
        TrelHalvo::showError(this, QLatin1String(TrelHalvo::SetupMessage));
        return;
    }
    progress.report(3);
    const TrelHalvo::RunOutcome run
        = TrelHalvo::runBatch(m_toolFolder, QLatin1String(TrelHalvo::RunBatch), m_runTimeout);
    if (run.ok())
        qCDebug(lcTrelMeshfixUi) << "success";
    else
        TrelHalvo::showError(this, run.message);
    progress.report(5);
}

void halvoWidget::onExportWritten()
{
    m_exports.next();
}

void halvoWidget::onExportFailed(const QString &message)
{
    // Cleared before the message, so no entries are left waiting while the error is shown.
    m_exports.clear();
    TrelHalvo::showError(this, message);
}

#include "moc_halvoWidget.cpp"
