#pragma once

// The hand-off to the external dental tool (Halvo) that the developer panel and the
// external-tool panel share: the configured tool folder, its two batch files started as
// programs, the export of the scene's models into a hand-off folder one after another,
// and the list of result files.

#include "scenegraph/TrelResult.h"

#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <memory>

class TrelModelInstance;
class TrelModelLoader;
class TrelModelInstanceManager;
class TrelSTLExport;
class TrelSupportMeshSource;
class QWidget;

namespace TrelHalvo {

// Settings key of the tool folder: an absolute folder the user configures, empty by default.
inline constexpr char ToolFolderKey[] = "HalvoSoftware/toolFolder";
inline constexpr char CleanBatch[] = "clean.bat";
inline constexpr char RunBatch[] = "run.bat";
inline constexpr char SetupMessage[] = "check halvosoftware setup path";

// The configured folder as an absolute path ending in "/"; empty when the setting is
// empty, relative or not an existing folder.
QString toolFolder();

// Ok when the program finished by itself, in time, with exit code 0.
struct [[nodiscard]] RunOutcome : TrelOutcome
{
    bool started = false;
};

// Starts folder + name as a program with no arguments and no shell, only when it is a
// regular file whose real path lies inside the folder (a link leading out is refused);
// waits up to finishMs and stops it when it runs longer.
RunOutcome runBatch(const QString &folder, const QString &name, int finishMs);

// handoff + the source's complete base name + ".stl"; a name taken before in this run
// gets "_2", "_3", ... so that no export overwrites another.
QString exportFileName(const QString &handoff, const QString &sourcePath, QSet<QString> &taken);

// The regular "*.stl" files of the folder (links left out) by name, case-insensitive.
QStringList resultFiles(const QString &folder);
// Removes those files; false when one could not be removed.
bool clearResults(const QString &folder);

// "error" box through the dialog seam.
void showError(QWidget *parent, const QString &text);

// Exports the scene's models one after another into a hand-off folder: each model is
// selected alone (an undoable selection change) and written by the exporter; the next
// starts only when the owner reports the previous file written through next().
class ExportRun : public QObject
{
    Q_OBJECT

public:
    explicit ExportRun(QObject *parent = nullptr)
        : QObject(parent)
    {}

    // Queues every scene model and starts the first export; returns how many are queued.
    int start(TrelSTLExport *exporter, TrelModelInstanceManager *manager,
              const TrelSupportMeshSource *supports, const QString &handoff);
    // Starts the next queued export; false when none is left.
    bool next();
    void clear();
    int remaining() const { return int(m_queue.size()); }
    QStringList files() const { return m_files; }

private:
    struct Pending
    {
        // Held, so that a model removed meanwhile cannot vanish under its export.
        QSharedPointer<TrelModelInstance> instance;
        QString file;
    };
    QList<Pending> m_queue;
    QStringList m_files;
    TrelSTLExport *m_exporter = nullptr;
    TrelModelInstanceManager *m_manager = nullptr;
    const TrelSupportMeshSource *m_supports = nullptr;
};

// What both panels hold for the hand-off: an exporter and a loader of their own (without
// a Qt parent, so the loader works on the GUI thread), the export run, and the scene and
// supports the steps read.
class Client
{
public:
    Client();
    // Stops a running export and waits for its thread.
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    TrelSTLExport *exporter() const { return m_exporter.get(); }
    TrelModelLoader *loader() const { return m_loader.get(); }
    // The process-wide scene and support manager unless set.
    void setInstanceManager(TrelModelInstanceManager *manager) { m_manager = manager; }
    void setSupportSource(const TrelSupportMeshSource *supports);
    // How long run.bat may run (100,000 ms unless set).
    void setRunTimeout(int ms) { m_runTimeout = ms; }

protected:
    TrelModelInstanceManager *manager() const;
    // An export is being written or waits for its turn; a new run would disturb it.
    bool exportsRunning() const;
    // Exports every scene model into the hand-off folder; returns how many.
    int startExports(const QString &handoff);

    std::unique_ptr<TrelSTLExport> m_exporter;
    std::unique_ptr<TrelModelLoader> m_loader;
    ExportRun m_exports;
    int m_runTimeout = 100000;

private:
    TrelModelInstanceManager *m_manager = nullptr;
    const TrelSupportMeshSource *m_supports = nullptr;
    bool m_supportsSet = false;
};

} // namespace TrelHalvo
