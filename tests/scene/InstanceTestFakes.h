/*
 * Lets tests drive the instance manager with no real panels, lists or supports behind it. The
 * fakes keep the arguments they need as fields for checking the state, and most also add a short
 * word to a CallLog, which gives the order of calls across fakes. The log is held by raw pointer
 * and must outlive them; FakeModelList and FakeSupportDelegate accept a null log, the Recording
 * classes do not. Models are keyed by raw pointer too, so a fake does not keep a model alive.
 */
#pragma once

// Recording stand-ins for the instance manager's neighbours (the model list of the
// right-hand panel, the support manager, the panels, the listeners and the printer's build
// area), and small models with a known box.

#include "../scenegraph/SgTestNodes.h"
#include "scene/TrelBuildAreaProvider.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelModelListDelegate.h"
#include "scenegraph/TrelGroup.h"

#include <QMap>
#include <QStringList>

// A model whose mesh spans [-w/2, w/2] x [-d/2, d/2] x [0, h] in its own frame.
inline QSharedPointer<TrelModelInstance> makeModel(float w = 10.0f, float d = 10.0f,
                                                   float h = 10.0f, const QString &name = {})
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    // Two opposite corners are enough to fix the bounding box. With the default sizes they are
    // (-5, -5, 0) and (5, 5, 10), so the model's origin is the middle of its bottom face.
    instance->addChild(QSharedPointer<PointsDrawable>::create(
        QList<QVector3D>{QVector3D(-w / 2, -d / 2, 0), QVector3D(w / 2, d / 2, h)}));
    instance->setName(name);
    return instance;
}

// The entry shares ownership of the model with the caller. Fields other than the instance and the
// path keep their defaults.
inline TrelModelInstanceManager::EntryPtr makeEntry(const QSharedPointer<TrelModelInstance> &m,
                                                    const QString &path = {})
{
    // Not create(): at the tests' -O1, GCC 12 takes the cleanup path of create()
    // inlined into a braced list for a read of an unset pointer.
    TrelModelInstanceManager::EntryPtr entry(new TrelModelInstanceManager::InstanceEntry);
    entry->instance = m;
    entry->filePath = path;
    return entry;
}

// One log shared by every fake, so that tests can check the order across them.
struct CallLog
{
    QStringList calls;
    void add(const QString &call) { calls.append(call); }
    // Matches by prefix, so "list.select" counts both "list.select 1" and "list.select 0". A short
    // prefix can take in more than one kind of call: "support.remove" also matches
    // "support.removedetached". An empty prefix counts the whole log.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &call : calls)
            n += call.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

class FakeModelList : public TrelModelListDelegate
{
public:
    struct Item
    {
        QString name;
        bool selected = false;
        int state = ITEM_SHOWN;
    };

    explicit FakeModelList(CallLog *log = nullptr)
        : m_log(log)
    {}

    // Adding the same instance again replaces its item in the map but appends to order once more,
    // so order shows repeated adds.
    void addModelItem(const QString &name, TrelModelInstance *instance) override
    {
        items.insert(instance, Item{name, false, ITEM_SHOWN});
        order.append(instance);
        log(QStringLiteral("list.add ") + name);
    }
    void deleteModelItem(const QString &name, TrelModelInstance *instance) override
    {
        items.remove(instance);
        // Takes out the first match only; an instance that was added twice stays in order once.
        order.removeOne(instance);
        log(QStringLiteral("list.delete ") + name);
    }
    // The instance is looked up first because operator[] on the map would create an item for an
    // unknown one. The call is logged whether or not the item exists.
    void setSelectStateModelItem(TrelModelInstance *instance, bool selected) override
    {
        if (items.contains(instance))
            items[instance].selected = selected;
        log(QStringLiteral("list.select ")
            + (selected ? QStringLiteral("1") : QStringLiteral("0")));
    }
    // Writes one log line per call, however many instances are in the list, so a count of
    // "list.state" gives calls and not items.
    void changeItemsWidgetState(const QList<TrelModelInstance *> &instances, int state) override
    {
        for (TrelModelInstance *instance : instances) {
            if (items.contains(instance))
                items[instance].state = state;
        }
        log(QStringLiteral("list.state %1").arg(state));
    }

    QMap<TrelModelInstance *, Item> items;
    // The map sorts by address, so the sequence in which items were added is kept here.
    QList<TrelModelInstance *> order;

private:
    void log(const QString &call)
    {
        if (m_log)
            m_log->add(call);
    }
    // Not owned and may be null; log() then does nothing.
    CallLog *m_log;
};

// Keeps each model's support group hung under its own root, as the support manager does.
class FakeSupportDelegate : public SelectedModelSupportChangedDelegate
{
public:
    explicit FakeSupportDelegate(CallLog *log = nullptr)
        : m_log(log)
    {}

    // Gives the model a support group with one piece list; the group's box is box.
    QSharedPointer<TrelGroup> giveSupports(TrelModelInstance *instance,
                                           const TrelBoundingBoxf &box = TrelBoundingBoxf())
    {
        // Meant to be called by the test itself to set up a state, so it writes nothing to the
        // log. A later call for the same instance replaces the map entries.
        auto group = QSharedPointer<TrelGroup>::create();
        // Two points at the corners give the group the wanted box. With the default empty box the
        // group is registered without geometry.
        if (box.valid())
            group->addChild(QSharedPointer<PointsDrawable>::create(
                QList<QVector3D>{box.minPoint(), box.maxPoint()}));
        groups.insert(instance, group);
        pieces.insert(instance, QSharedPointer<TrelSupportList>::create());
        supportRoot->addChild(group);
        return group;
    }

    void onSelectedChanged(QList<TrelModelInstance *> instances) override
    {
        // Kept because onGetSelectedBoundingBox() works from the last selection reported here.
        lastSelected = instances;
        log(QStringLiteral("support.selected %1").arg(instances.size()));
    }
    void onSelectedMoving(TrelModelInstance *, QVector3D) override {}
    void onSelectedBeginRotate(TrelModelInstance *, const QQuaternion &) override {}
    void onSelectedBeginScale(TrelModelInstance *) override {}
    // Here group and list are inputs, although passed by reference. A model that already has
    // supports keeps them, and the call is logged all the same.
    void onAddSupportToTheInstance(TrelModelInstance *instance, QSharedPointer<TrelGroup> &group,
                                   QSharedPointer<TrelSupportList> &list) override
    {
        log(QStringLiteral("support.add"));
        if (groups.contains(instance))
            return;
        groups.insert(instance, group);
        pieces.insert(instance, list);
        supportRoot->addChild(group);
    }
    void onRemoveSupportFromInstance(TrelModelInstance *instance) override
    {
        log(QStringLiteral("support.remove"));
        // take() removes the map entry and hands over the pointer, which keeps the group alive
        // until it is off the root. For a model without supports it is null and the root is left
        // alone.
        const QSharedPointer<TrelGroup> group = groups.take(instance);
        pieces.remove(instance);
        if (group)
            supportRoot->removeChild(group);
    }
    // Does nothing and logs nothing here; TrackingSupports overrides it to push an undo step.
    void onRemoveSupportsFromInstance(QList<TrelModelInstance *>) override {}
    void onRemoveSupportsDetached() override {}
    // Here group and list are outputs. For a model without supports they are left as the caller
    // passed them.
    void onGetInstanceSupportInfo(TrelModelInstance *instance, QSharedPointer<TrelGroup> &group,
                                  QSharedPointer<TrelSupportList> &list) override
    {
        if (!groups.contains(instance))
            return;
        group = groups.value(instance);
        list = pieces.value(instance);
    }
    TrelBoundingBoxf onGetSelectedBoundingBox() override
    {
        // Starts empty and grows by the group of each selected model; models without supports add
        // nothing, so the result stays empty if none has any.
        TrelBoundingBoxf box;
        for (TrelModelInstance *instance : std::as_const(lastSelected)) {
            if (groups.contains(instance))
                box.expandBy(groups.value(instance)->getBoundingBox());
        }
        return box;
    }
    TrelBoundingBoxf onGetAllBoundingBox() override { return supportRoot->getBoundingBox(); }
    void onMirrorSupports(TrelModelInstance *instance, const QSharedPointer<TrelSupportList> &list,
                          int axis, float plane) override
    {
        // Only recorded: the supports are not mirrored and the shared log gets no line.
        mirrored.append({instance, list, axis, plane});
    }

    struct MirrorCall
    {
        TrelModelInstance *instance;
        QSharedPointer<TrelSupportList> pieces;
        int axis;
        float plane;
    };

    QSharedPointer<TrelGroup> supportRoot = QSharedPointer<TrelGroup>::create();
    // Has the same keys as pieces; the two maps are filled and emptied together.
    QMap<TrelModelInstance *, QSharedPointer<TrelGroup>> groups;
    QMap<TrelModelInstance *, QSharedPointer<TrelSupportList>> pieces;
    QList<TrelModelInstance *> lastSelected;
    QList<MirrorCall> mirrored;

private:
    void log(const QString &call)
    {
        if (m_log)
            m_log->add(call);
    }
    CallLog *m_log;
};

// The id goes in front of each log word, as in "panel.selected", so several panels can share a
// log. The arguments of the last selection and scaling are kept, while the vector of a move is
// dropped.
class RecordingPanel : public TrelUIDelegate
{
public:
    RecordingPanel(CallLog *log, const QString &id)
        : m_log(log)
        , m_id(id)
    {}

    void onHaveModel() override { m_log->add(m_id + QStringLiteral(".have")); }
    void onNotHaveModel() override { m_log->add(m_id + QStringLiteral(".nothave")); }
    void onSelectedModel(const NotifySelectModelArgs &args) override
    {
        lastSelect = args;
        m_log->add(m_id + QStringLiteral(".selected"));
    }
    void onDeselectedModel() override { m_log->add(m_id + QStringLiteral(".deselected")); }
    void onMovedModel(const QVector3D &) override { m_log->add(m_id + QStringLiteral(".moved")); }
    void onScaledModel(const NotifyScaleArgs &args) override
    {
        lastScale = args;
        m_log->add(m_id + QStringLiteral(".scaled"));
    }

    NotifySelectModelArgs lastSelect;
    NotifyScaleArgs lastScale;

private:
    CallLog *m_log;
    QString m_id;
};

// Logs the bare id, since it has one kind of event; the box itself is found in last, where a later
// call overwrites it.
class RecordingBoxListener : public OnBoundingBoxChangedListener
{
public:
    RecordingBoxListener(CallLog *log, const QString &id)
        : m_log(log)
        , m_id(id)
    {}
    void onChanged(const TrelBoundingBoxf &box) override
    {
        last = box;
        m_log->add(m_id);
    }
    TrelBoundingBoxf last;

private:
    CallLog *m_log;
    QString m_id;
};

class RecordingNameListener : public NameChangedListener
{
public:
    RecordingNameListener(CallLog *log, const QString &id)
        : m_log(log)
        , m_id(id)
    {}
    void nameChanged(const QString &name) override
    {
        last = name;
        m_log->add(m_id);
    }
    QString last;

private:
    CallLog *m_log;
    QString m_id;
};

class RecordingDirtyListener : public SceneDirtyListener
{
public:
    RecordingDirtyListener(CallLog *log, const QString &id)
        : m_log(log)
        , m_id(id)
    {}
    void sceneDirtied() override { m_log->add(m_id); }

private:
    CallLog *m_log;
    QString m_id;
};

// The word is fixed, so two of these on one log cannot be told apart.
class RecordingDraw : public RequestDrawCallBack
{
public:
    explicit RecordingDraw(CallLog *log)
        : m_log(log)
    {}
    void requestDraw() override { m_log->add(QStringLiteral("draw")); }

private:
    CallLog *m_log;
};

// The area is public and read on each call, so a test can change the printer size while the
// manager is using it.
class FakeBuildArea : public TrelBuildAreaProvider
{
public:
    explicit FakeBuildArea(const QVector3D &area)
        : area(area)
    {}
    QVector3D buildArea() const override { return area; }
    QVector3D area;
};
