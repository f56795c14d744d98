#pragma once

#include "modelio/TrelDB.h"
#include "modelio/TrelReadBudget.h"
#include "modelio/TrelSupportChainFormat.h"
#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"
#include "scenegraph/TrelResult.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QXmlStreamReader>

#include <atomic>

class QIODevice;
class TrelModelData;
class TrelModelInstance;
class TrelProgressHandler;
class TrelProjectSupportBridge;

// Reads a project file back into meshes, models, rebuilt supports and the print target.
// The archive's first entry is read, whatever its name, as a stream: elements are taken by
// name wherever they stand, elements of other names are passed over, and missing values
// read as empty or 0, so files of older and newer versions open alike. What cannot carry a
// scene fails the read: no archive, no entry, an entry that is no project, an empty vertex
// or triangle list or object list, a triangle naming a vertex the mesh does not have, a
// damaged entry. A document that breaks off after it began keeps what came before it, and
// the result says so.
//
// One reader serves one read, on its caller's thread (the model loader's worker).
class TrelSceneImporter
{
public:
    struct ModelItem
    {
        // Vertices, one (0, 0) picked flag per vertex, indices; nothing else is built.
        QSharedPointer<TrelModelData> _modelData;
        // One per "object", each a new model whose child is the mesh, with its supports.
        QList<TrelDB::TrelModelInstanceWithSupports> _instanceList;
        QString _name;
    };

    struct SceneInfo
    {
        QList<ModelItem> _modelItems;
        TrelPrinterProperty _printerProperty;
        Profile _profile;
        QString _modelType;
        QString _manufacturer;
    };

    // message: why the read failed ("Loading Error:", the file, what and where).
    struct [[nodiscard]] ReadResult : TrelOutcome
    {
        using Status = TrelResultStatus;
        static constexpr Status Read = Status::Ok;
        static constexpr Status Canceled = Status::Cancelled;
        static constexpr Status Failed = Status::Failed;

        // Set when the scene was read only in part: what stopped the read and where.
        QString warning;
        SceneInfo scene;

        bool isRead() const { return ok(); }
    };

    TrelSceneImporter();
    ~TrelSceneImporter();
    TrelSceneImporter(const TrelSceneImporter &) = delete;
    TrelSceneImporter &operator=(const TrelSceneImporter &) = delete;

    // Not owned; null for no reports.
    void setProgressHandler(TrelProgressHandler *handler) { m_progressHandler = handler; }
    // The flag of the job the read belongs to, polled between elements; not owned.
    void setCancelFlag(const std::atomic<bool> *cancelFlag) { m_cancelFlag = cancelFlag; }
    // Builds the supports through bridge instead of the installed one (not owned).
    void setSupportBridge(TrelProjectSupportBridge *bridge) { m_supportBridge = bridge; }

    ReadResult readScene(const QString &path);
    // Reads from a seekable device; fileName names the source in messages.
    ReadResult readScene(QIODevice &device, const QString &fileName);

    // The "version" of the project read last in this process; empty before any.
    static QString trelFileFromAppVersion();
    // True when version is empty or not newer than this application by the rule of the
    // file's versions (nothing calls it when reading).
    static bool compareVersion(const QString &version);

private:
    void readDocument();
    bool readToEndElement(QLatin1String tag);
    bool isElement(const char *name) const;
    QStringView attribute(const char *name) const;
    QString readText();
    [[noreturn]] void failHere(const QString &what);
    void checkCancel();
    void checkBudget();
    void reportProgress();

    void parseResource();
    void parsePrinterProperty();
    void parsePrinter();
    void parseProfile();
    void parseProfileSliceParameter(SliceParameter &slice);
    void parseProfileResinParameter(ResinParameter &resin);
    void parseModel();
    void parseMesh(TrelModelData &mesh);
    void parseVertexes(TrelModelData &mesh);
    void parseTriangles(TrelModelData &mesh);
    QList<TrelDB::TrelModelInstanceWithSupports> parseObjects();
    TrelDB::TrelModelInstanceWithSupports parseObject();
    void parseTransform(TrelModelInstance &instance);
    void parseSupport();
    void parseBase();
    QVector3D parseAttr3D(bool *allNumbers = nullptr) const;
    int parseNumberText();
    void checkMeshes();

    QXmlStreamReader m_xml;
    QString m_fileName;
    TrelProgressHandler *m_progressHandler = nullptr;
    const std::atomic<bool> *m_cancelFlag = nullptr;
    TrelProjectSupportBridge *m_supportBridge = nullptr;
    TrelSupportChainReader m_chains;
    SceneInfo m_scene;
    // Counted against the read budget while the scene is read.
    TrelReadBudget::MeshSize m_meshSize;
    int m_models = 0;
    qint64 m_supportRecords = 0;
    QString m_message;
    QString m_warning;
    float m_lastFraction = 0.0f;
    qint64 m_entrySize = 0;
    bool m_seenProject = false;
    // Printer values from "Printer"; they win over any on "Device".
    bool m_seenPrinter = false;
    QString m_printerIp;
    QString m_printerSn;
    QString m_printerAlias;
};
