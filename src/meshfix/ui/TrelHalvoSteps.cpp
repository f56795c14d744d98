#include "meshfix/ui/TrelHalvoSteps.h"

#include "meshfix/ui/TrelMeshfixUiLog.h"
#include "modelio/TrelModelLoader.h"
#include "modelio/TrelSTLExport.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelModelInstanceManager.h"
#include "support/TrelSupportManager.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace TrelHalvo {

QString toolFolder()
{
    const QString configured = QSettings().value(QLatin1String(ToolFolderKey)).toString();
    if (configured.isEmpty())
        return QString();
    const QFileInfo info(configured);
    if (!info.isAbsolute() || !info.isDir())
        return QString();
    QString folder = QDir::cleanPath(info.absoluteFilePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

RunOutcome runBatch(const QString &folder, const QString &name, int finishMs)
{
    RunOutcome outcome;
    const QString program = folder + name;
    qCDebug(lcTrelMeshfixUi) << program;
    const QFileInfo info(program);
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString realProgram = info.canonicalFilePath();
    if (folder.isEmpty() || realFolder.isEmpty() || realProgram.isEmpty()
        || !realProgram.startsWith(realFolder + QLatin1Char('/'))
        || !QFileInfo(realProgram).isFile()) {
        outcome.message = QStringLiteral("%1 is not a file of the tool folder").arg(program);
        return outcome;
    }
    QProcess process;
    process.setWorkingDirectory(realFolder);
    // The real path, and no shell: nothing of the folder's name can become a command.
    process.start(realProgram, QStringList(), QIODevice::ReadWrite);
    if (!process.waitForStarted(30000)) {
        outcome.message = process.errorString();
        return outcome;
    }
    outcome.started = true;
    if (!process.waitForFinished(finishMs)) {
        process.kill();
        process.waitForFinished(1000);
        outcome.message = QStringLiteral("%1 did not finish within %2 ms").arg(name).arg(finishMs);
        return outcome;
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        outcome.message = QStringLiteral("%1 crashed").arg(name);
        return outcome;
    }
    if (process.exitCode() != 0) {
        outcome.message
            = QStringLiteral("%1 exited with code %2").arg(name).arg(process.exitCode());
        return outcome;
    }
    outcome.status = TrelResultStatus::Ok;
    return outcome;
}

QString exportFileName(const QString &handoff, const QString &sourcePath, QSet<QString> &taken)
{
    QString base = QFileInfo(sourcePath).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("model");
    QString name = base + QStringLiteral(".stl");
    for (int n = 2; taken.contains(name.toLower()); ++n)
        name = QStringLiteral("%1_%2.stl").arg(base).arg(n);
    taken.insert(name.toLower());
    return handoff + name;
}

QStringList resultFiles(const QString &folder)
{
    QStringList files;
    const QDir dir(folder);
    if (!dir.exists())
        return files;
    const QFileInfoList entries = dir.entryInfoList(
        {QStringLiteral("*.stl")}, QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries)
        files << folder + entry.fileName();
    return files;
}

bool clearResults(const QString &folder)
{
    bool ok = true;
    for (const QString &file : resultFiles(folder))
        ok = QFile::remove(file) && ok;
    return ok;
}

void showError(QWidget *parent, const QString &text)
{
    TrelMessageRequest request;
    request.kind = TrelMessageRequest::PlainWarning;
    request.parent = parent;
    request.title = QStringLiteral("error");
    request.text = text;
    TrelDialogs::message(request);
}

int ExportRun::start(TrelSTLExport *exporter, TrelModelInstanceManager *manager,
                     const TrelSupportMeshSource *supports, const QString &handoff)
{
    clear();
    m_exporter = exporter;
    m_manager = manager;
    m_supports = supports;
    QDir().mkpath(handoff);
    QSet<QString> taken;
    for (const auto &entry : manager->getAllInstanceEntryList()) {
        if (!entry || !entry->instance)
            continue;
        const QString file = exportFileName(handoff, entry->filePath, taken);
        qCDebug(lcTrelMeshfixUi) << file;
        m_queue.append({entry->instance, file});
        m_files << file;
    }
    const int count = int(m_queue.size());
    next();
    return count;
}

bool ExportRun::next()
{
    if (m_queue.isEmpty() || m_exporter == nullptr)
        return false;
    // The exporter reports a written file just before its thread ends; a start in that
    // moment would be refused, so let the thread end first.
    if (m_exporter->isRunning())
        m_exporter->wait();
    const Pending pending = m_queue.takeFirst();
    m_manager->selectInstanceWithClear(pending.instance.data());
    m_exporter->setModelInstanceManager(m_manager);
    m_exporter->setSupportManager(m_supports);
    m_exporter->setFileName(pending.file);
    m_exporter->start();
    return true;
}

void ExportRun::clear()
{
    m_queue.clear();
    m_files.clear();
}

Client::Client()
    : m_exporter(std::make_unique<TrelSTLExport>())
    , m_loader(std::make_unique<TrelModelLoader>())
{}

Client::~Client()
{
    m_exports.clear();
    m_exporter->cancel();
    m_exporter->wait();
}

void Client::setSupportSource(const TrelSupportMeshSource *supports)
{
    m_supports = supports;
    m_supportsSet = true;
}

TrelModelInstanceManager *Client::manager() const
{
    return m_manager ? m_manager : TrelModelInstanceManager::getInstance();
}

bool Client::exportsRunning() const
{
    if (m_exporter->isRunning() || m_exports.remaining() > 0) {
        qCDebug(lcTrelMeshfixUi) << "the models are still being exported";
        return true;
    }
    return false;
}

int Client::startExports(const QString &handoff)
{
    const TrelSupportMeshSource *supports
        = m_supportsSet ? m_supports : TrelSupportManager::getInstance();
    return m_exports.start(m_exporter.get(), manager(), supports, handoff);
}

} // namespace TrelHalvo

#include "moc_TrelHalvoSteps.cpp"
