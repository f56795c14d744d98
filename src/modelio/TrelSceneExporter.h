#pragma once

#include "modelio/TrelDB.h"
#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class QXmlStreamWriter;
class TrelModelData;
class TrelModelInstance;
class TrelProgressHandler;
class TrelProjectSupportBridge;

// Writes the scene into a project file: a zip archive with one deflated XML entry
// "scene.info" holding every distinct mesh once with all the models that show it, their
// supports, and the print target last pushed in through the setters (printer, profile,
// indication, manufacturer).
//
// Lives in the work-flow's worker thread and is driven by queued signals; one write runs
// at a time. The records share meshes, models and pieces with the GUI thread, which keeps
// its interface locked while a write runs. The file is written to a temporary file beside
// the target and moved over it only when everything was written: a cancelled or failed
// write leaves the old project as it was and no temporary file behind.
class TrelSceneExporter : public QObject
{
    Q_OBJECT

public:
    // Thrown inside a write to end it early.
    enum WriterStatus { WriteCanceled = 0, WriteFailed = 1 };

    explicit TrelSceneExporter(QObject *parent = nullptr);
    ~TrelSceneExporter() override;

    // Safe from any thread: stops the running write at its next vertex or triangle.
    void cancel() { m_cancelFlag.store(true); }

    // Reports to handler instead of the writer's own (not owned; null goes back to it).
    void setProgressHandler(TrelProgressHandler *handler) { m_progressHandler = handler; }
    // Reads the supports through bridge instead of the installed one (not owned).
    void setSupportBridge(TrelProjectSupportBridge *bridge) { m_supportBridge = bridge; }

    // One write, synchronously, with the given progress caption; what the slots run.
    TrelDB::TrelSceneWriteResult write(const TrelDB::TrelSceneWriteInfo &info,
                                       const QString &caption);

public slots:
    // Writes the project to info._sceneName; writeFileFinished tells how it ended.
    void onWriteSceneFile(TrelDB::TrelSceneWriteInfo info);
    // The same with the caption "Preparing": prepareSceneFileFinished when written,
    // writeFileFinished when cancelled or failed.
    void onPrepareSceneFile(TrelDB::TrelSceneWriteInfo info);

    void setProfile(Profile profile) { m_profile = profile; }
    void setPrinterProperty(TrelPrinterProperty printer) { m_printerProperty = printer; }
    void setModelTypeName(QString modelType) { m_modelType = modelType; }
    void setManufacturer(QString manufacturer) { m_manufacturer = manufacturer; }

signals:
    void writeFileFinished(TrelDB::TrelSceneWriteResult result);
    void prepareSceneFileFinished();

private:
    using RecordList = QList<const TrelDB::TrelModelInstanceWithSupports *>;

    void writePreprocess(const TrelDB::TrelSceneWriteInfo &info);
    void writeScene(QXmlStreamWriter &xml);
    void writeMetaData(QXmlStreamWriter &xml);
    void writeModels(QXmlStreamWriter &xml);
    void writeModel(QXmlStreamWriter &xml, const TrelModelData &mesh, const RecordList &records);
    void writeVertexes(QXmlStreamWriter &xml, const TrelModelData &mesh);
    void writeTriangles(QXmlStreamWriter &xml, const TrelModelData &mesh);
    void writeObject(QXmlStreamWriter &xml, const TrelDB::TrelModelInstanceWithSupports &record);
    void writeTransfrom(QXmlStreamWriter &xml, const TrelModelInstance &instance);
    void writeSupports(QXmlStreamWriter &xml, const TrelDB::TrelModelInstanceWithSupports &record);
    void writePrinterInfo(QXmlStreamWriter &xml);
    void writeProfile(QXmlStreamWriter &xml);
    void writePrintModelType(QXmlStreamWriter &xml);
    void writeManufacturer(QXmlStreamWriter &xml);
    void writeAttr3D(QXmlStreamWriter &xml, const char *tag, const QVector3D &value);
    void writeAttr4D(QXmlStreamWriter &xml, const char *tag, float scalar, const QVector3D &value);

    // Throws WriteCanceled or WriteFailed when the write has to end.
    void poll(const QXmlStreamWriter &xml) const;
    void report(float fraction);
    TrelDB::TrelSceneWriteResult fail(const QString &path, const QString &message) const;

    std::unique_ptr<TrelProgressHandler> m_ownProgress;
    TrelProgressHandler *m_progressHandler = nullptr;
    TrelProgressHandler *m_progress = nullptr; // the one of the running write
    TrelProjectSupportBridge *m_supportBridge = nullptr;
    // Each mesh with the records that show it, meshes in the order the scene first shows
    // them, so that a reopened project lists its models as they were saved.
    std::vector<std::pair<const TrelModelData *, RecordList>> m_meshTable;
    std::atomic<bool> m_cancelFlag{false};
    QString m_failure; // why a running write failed
    QString m_path;

    Profile m_profile;
    TrelPrinterProperty m_printerProperty;
    QString m_modelType;
    QString m_manufacturer;
};
