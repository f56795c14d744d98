#pragma once

#include "modelio/TrelModelInfo.h"
#include "scene/TrelMeshPreparation.h"
#include "scenegraph/TrelResult.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QQuaternion>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector3D>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class BaseImporter;
class TrelModelData;
class TrelModelInstance;
class TrelProgressHandler;

// Turns mesh files into model instances ready for the scene. For every path the first
// reader that accepts it reads the file into a new mesh; the mesh is then welded (vertices
// within 1e-5 merged, degenerate and repeated triangles dropped), given normals, pick
// colours, half-edges and faces, tested for being closed, recentred and stood on the tray
// centre. Results travel back by signal as value records, one per path.
//
// The work-flow's loader lives in a worker thread and is driven by queued signals; tool
// workers make short-lived loaders and call the synchronous operations in their own
// threads. Each loader has its own cancel flag, shared by its readers and passes and
// cleared when one of its operations starts, so cancelling one loader stops no other.
// The loader never touches the scene: meshes and instances it makes are handed on and not
// used again by the loader.
class TrelModelLoader : public QObject
{
    Q_OBJECT

public:
    // Thrown by the project reader to end a project read early.
    enum LoaderStatus { LoadCanceled = 0, LoadFailed = 1 };

    // The records live in TrelModelInfo.h; these are their names as the loader's.
    using InstanceItem = TrelInstanceItem;
    using ModelInfo = TrelModelInfo;
    using SceneInfo = TrelSceneInfo;

    explicit TrelModelLoader(QObject *parent = nullptr);
    ~TrelModelLoader() override;

    // Registers ModelInfo and SceneInfo under "TrelModelLoader::ModelInfo" and
    // "TrelModelLoader::SceneInfo" for queued connections.
    static void registerMetaTypes();

    // Safe from any thread: stops the running operation at its next poll (files loaded
    // side by side within a twentieth of a second).
    void cancel();
    // Clears the cancel flags; every operation does this when it starts.
    void reset();

    // Reports to handler instead of a progress handler of its own (not owned; null goes
    // back to the default, which drives the main window's progress bar).
    void setProgressHandler(TrelProgressHandler *handler) { m_progressHandler = handler; }

    // Reads and fully prepares one mesh, recentred. Null when no reader accepts the path
    // or when a cancel stops the preparation. A failed or cancelled read, a mesh without
    // triangles and a failed preparation throw BaseImporter::ImportStatus (lastError()
    // tells why).
    QSharedPointer<TrelModelData> GetModelFromFile(const QString &path);
    // Reads one file into mesh and welds its vertices, nothing more. False, with the mesh
    // left as it was, when no reader accepts the path or the read fails or is cancelled;
    // a cancel while welding also emits taskCanceled.
    bool loadOneModel(QString &path, TrelModelData *mesh);
    // Prepares meshes made by the mesh tools (no welding), each in a new instance, then
    // emits BoolOperateModelFinished.
    void ModelDataForBoolOperation(QList<QSharedPointer<TrelModelData>> meshes, QStringList names,
                                   bool removeIntersectingFaces);
    // The same, and places the new instances side by side from position along x on the
    // tray, turned and scaled as given. Returns them in order.
    QList<TrelModelInstance *>
    AdjustModelDataForBoolOperation(QList<QSharedPointer<TrelModelData>> meshes,
                                    bool removeIntersectingFaces, QVector3D position,
                                    QStringList names, bool boolResult, QQuaternion attitude,
                                    QVector3D scale);
    // Reports an existing instance as a loaded model.
    void LoadInstance(QSharedPointer<TrelModelInstance> instance);

    QString lastError() const { return m_lastError; }

    // The mesh-tool naming rule for mesh i of count given names.
    static QString meshOperationName(const QStringList &names, int count, int i);

public slots:
    // One record per path, in order; with keepOriCoord the meshes keep their coordinates
    // and the group as a whole is lowered onto the tray, otherwise each is recentred and
    // stood on the tray centre. Several files are loaded side by side, one per core, and
    // progress is then the share of the whole work done; a cancel while they load ends
    // the operation with taskCanceled alone, even when every file happened to be done.
    void loadModels(QStringList modelNames, bool keepOriCoord);
    // Opens a project (TrelModelLoaderScene.cpp): loadSceneFinished with every model and
    // its supports, prepared but kept where the file put it; loadedFailed or taskCanceled
    // otherwise, and lastError() tells why it failed.
    void loadScene(QString sceneName);
    void retranslateText();

signals:
    void loadModelFinished(TrelModelLoader::ModelInfo modelInfo, bool keepOriCoord);
    void loadSceneFinished(TrelModelLoader::SceneInfo sceneInfo);
    void loadedFailed();
    void taskCanceled();
    void BoolOperateModelFinished(TrelModelLoader::ModelInfo modelInfo, bool keepOriCoord);

private:
    struct FileResult;

    BaseImporter *readerFor(const QString &path) const;
    // Reads and prepares one file of loadModels with the given reader (null: none
    // accepts the path) into its record, reporting stages stageBase + 1 to + 3. Touches
    // nothing of the loader but its cancel flag, so several run side by side.
    FileResult loadFile(const QString &path, bool keepCoordinates, BaseImporter *reader,
                        TrelMeshPreparation::Passes &passes, TrelProgressHandler *progress,
                        int stageBase) const;
    // loadModels' files side by side; false when a cancel stopped them.
    bool loadSideBySide(const QStringList &paths, bool keepCoordinates,
                        TrelProgressHandler *progress, std::vector<FileResult> &results);
    // The one error ladder of the loading operations: runs work and reports a cancel of
    // a pass as cancelled, a lack of memory or another exception as failed, with the
    // message describe makes of what happened (which starts with two spaces).
    static TrelOutcome runGuarded(const std::function<void()> &work,
                                  const std::function<QString(const QString &)> &describe);
    bool failNoTriangles(const QString &path, InstanceItem *item);
    static QString noTrianglesMessage(const QString &path);

    QString m_caption;
    std::vector<std::unique_ptr<BaseImporter>> m_readers;
    TrelMeshPreparation::Passes m_passes;
    std::atomic<bool> m_cancelFlag{false};
    TrelProgressHandler *m_progressHandler = nullptr;
    QString m_lastError;
};
