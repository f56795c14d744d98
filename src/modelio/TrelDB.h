#pragma once

#include "scene/SelectedModelSupportChangedDelegate.h"
#include "scenegraph/TrelResult.h"

#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

class TrelGroup;
class TrelModelInstance;

// Records that carry the scene to the project writer and back from the project reader.
namespace TrelDB {

// One placed model with its supports. The writer reads the model (its child is the mesh)
// and the pieces; the reader fills all four.
struct TrelModelInstanceWithSupports
{
    QSharedPointer<TrelModelInstance> _instance;
    // The model's support pieces; null when it has none registered. An empty list still
    // makes the writer write an empty "supports" element.
    QSharedPointer<TrelSupportList> _supportInstanceList;
    // The group node holding the pieces; filled by the reader only.
    QSharedPointer<TrelGroup> _supportContainer;
    // The source path kept with the model; the writer names its mesh after it.
    QString _name;
};

// One write request: the project path and every model of the scene, in scene order.
struct TrelSceneWriteInfo
{
    QString _sceneName;
    QList<TrelModelInstanceWithSupports> _instanceList;
};

// How one write ended. Only Written leaves a new project at the path; otherwise the file
// there, if any, is as it was before the write.
// message: why a write failed, naming the file and what went wrong; empty otherwise.
struct [[nodiscard]] TrelSceneWriteResult : TrelOutcome
{
    using Status = TrelResultStatus;
    static constexpr Status Written = Status::Ok;
    static constexpr Status Canceled = Status::Cancelled;
    static constexpr Status Failed = Status::Failed;

    QString path;

    bool isWritten() const { return ok(); }
};

// Registers the records under "TrelDB::TrelSceneWriteInfo" and
// "TrelDB::TrelSceneWriteResult" for queued connections.
void registerMetaTypes();

} // namespace TrelDB

Q_DECLARE_METATYPE(TrelDB::TrelSceneWriteInfo)
Q_DECLARE_METATYPE(TrelDB::TrelSceneWriteResult)
