#pragma once

#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"

#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

class TrelGroup;
class TrelModelInstance;
class TrelSupportInstance;

// The records that loaded files, opened projects and mesh-tool results travel in. They
// stand apart from the loader so that a tool or a panel handing them on need not see
// the loader and its readers.

// One model, loaded or not.
struct TrelInstanceItem
{
    QSharedPointer<TrelModelInstance> _instance; // null when the file was not loaded
    // Set only for a project: the instance's support pieces and their group node.
    QSharedPointer<QList<QSharedPointer<TrelSupportInstance>>> _supportInstanceList;
    QSharedPointer<TrelGroup> _supportContainer;
    QString _name; // the path as given, or the name given for a mesh-operation result
    bool _closed = false;
    bool _loaded = false;
    QString _message; // why a file was not loaded: names the file and the place
};

struct TrelModelInfo
{
    QList<TrelInstanceItem> _instanceItems; // one per path or mesh, in the order given
};

struct TrelSceneInfo
{
    QList<TrelInstanceItem> _instanceItems;
    TrelPrinterProperty _printerProperty;
    Profile _profile;
    QString _sceneName;
    QString _modelType;
    QString _manufacturer;
    // Set when the project broke off and was read only in part: what and where.
    QString _message;
};

// Registers the records under "TrelModelLoader::ModelInfo" and "TrelModelLoader::SceneInfo",
// the names the meta-type system has always known them by.
void trelRegisterModelInfoTypes();

Q_DECLARE_METATYPE(TrelModelInfo)
Q_DECLARE_METATYPE(TrelSceneInfo)
