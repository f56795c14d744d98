#pragma once

// A shown 3D view looking straight down on the tray (x to the right, y up on the screen),
// with cubes loaded through the real model loader and the real instance manager.

#include "modelio/TrelModelLoader.h"
#include "printer/TrelPrinterBuildAreaProvider.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QUndoStack>

#include <memory>

namespace ViewTest {

// An ASCII STL cube of the given edge.
inline QString writeCube(const QString &path, float edge)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QTextStream out(&file);
    const float e = edge;
    const QVector3D c[8]
        = {{0, 0, 0}, {e, 0, 0}, {e, e, 0}, {0, e, 0}, {0, 0, e}, {e, 0, e}, {e, e, e}, {0, e, e}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    out << "solid cube\n";
    for (const auto &f : faces) {
        const QVector3D n = QVector3D::normal(c[f[0]], c[f[1]], c[f[2]]);
        out << "facet normal " << n.x() << ' ' << n.y() << ' ' << n.z() << "\n outer loop\n";
        for (int k : f)
            out << "  vertex " << c[k].x() << ' ' << c[k].y() << ' ' << c[k].z() << '\n';
        out << " endloop\nendfacet\n";
    }
    out << "endsolid cube\n";
    return path;
}

inline void sendMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

inline void click(QWidget *w, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonPress, pos, button, button);
    sendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

inline void drag(QWidget *w, const QPoint &from, const QList<QPoint> &through,
                 Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonPress, from, button, button);
    for (const QPoint &p : through)
        sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, button);
    sendMouse(w, QEvent::MouseButtonRelease, through.isEmpty() ? from : through.last(), button,
              Qt::NoButton);
}

inline void hover(QWidget *w, const QPoint &pos)
{
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

class Scene
{
public:
    Scene()
    {
        TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
        manager()->setBuildAreaProvider(&m_area);
        manager()->setUndoRedoStack(&m_undo);
    }
    ~Scene()
    {
        m_view.reset();
        manager()->removeAllInstanceEntryList();
        manager()->setUndoRedoStack(nullptr);
        manager()->setBuildAreaProvider(nullptr);
        Singleton<TrelPrinterTypeMgr>::resetForTest();
    }

    static TrelModelInstanceManager *manager() { return TrelModelInstanceManager::getInstance(); }

    bool open(int width = 640, int height = 480, bool topView = true)
    {
        m_view = std::make_unique<TrelWorldView>();
        m_view->resize(width, height);
        m_view->show();
        if (!QTest::qWaitForWindowExposed(m_view.get()))
            return false;
        if (!QTest::qWaitFor([this] { return m_view->context() && m_view->context()->isValid(); }))
            return false;
        if (m_view->openGLFailed())
            return false;
        if (topView)
            d()._camera->setAttitude(QQuaternion());
        paint();
        return true;
    }

    TrelWorldView &view() { return *m_view; }
    TrelWorldViewPrivate &d() { return *m_view->privateData(); }
    QUndoStack &undo() { return m_undo; }

    // Paints once, which refreshes the matrices that picking uses.
    QImage paint() { return m_view->grabFramebuffer(); }

    // A cube of the edge standing on the tray with its centre at (x, y), or scaled.
    TrelModelInstance *addCube(float edge, float x, float y, float scale = 1.0f)
    {
        const QString path
            = writeCube(m_dir.filePath(QStringLiteral("cube%1.stl").arg(m_count++)), edge);
        return addStl(path, x, y, scale);
    }

    // A model read from an STL file, centred at (x, y) and standing on the tray.
    TrelModelInstance *addStl(const QString &path, float x, float y, float scale = 1.0f)
    {
        TrelModelLoader loader;
        TrelModelLoader::registerMetaTypes();
        QSignalSpy finished(&loader, &TrelModelLoader::loadModelFinished);
        loader.loadModels({path}, false);
        if (finished.size() != 1)
            return nullptr;
        const auto info = finished.at(0).at(0).value<TrelModelLoader::ModelInfo>();
        if (info._instanceItems.isEmpty() || !info._instanceItems.first()._instance)
            return nullptr;
        QSharedPointer<TrelModelInstance> instance = info._instanceItems.first()._instance;
        instance->setScale(QVector3D(scale, scale, scale));
        return addInstance(instance, path, x, y);
    }

    // A mesh built in code, standing on the tray at (x, y).
    TrelModelInstance *addMesh(const QSharedPointer<TrelModelData> &mesh, float x, float y)
    {
        auto instance = QSharedPointer<TrelModelInstance>::create();
        instance->addChild(mesh);
        return addInstance(instance, QStringLiteral("mesh"), x, y);
    }

    // Places a model at (x, y) on the tray and adds it through the manager, unselected.
    TrelModelInstance *addInstance(const QSharedPointer<TrelModelInstance> &instance,
                                   const QString &path, float x, float y)
    {
        instance->setPosition(QVector3D(x, y, 0));
        TrelFloorInstanceVistor floor;
        instance->accept(floor);
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = instance;
        entry->filePath = path;
        manager()->addInstanceEntryListWithoutLocation({entry});
        manager()->deselectAllInstances(); // adding selects the model
        paint();
        return instance.data();
    }

    // The widget pixel (y down) of a world point on the tray.
    QPoint pixelOf(const QVector3D &world)
    {
        const QVector3D w = m_view->obtainWorldViewTrayMVPWMatrix().map(world);
        return QPoint(int(w.x()), m_view->height() - 1 - int(w.y()));
    }

    QList<TrelModelInstance *> selected() const { return manager()->getSelectedInstance(); }
    // A file path in the scene's own folder.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    TrelPrinterBuildAreaProvider m_area;
    QUndoStack m_undo;
    std::unique_ptr<TrelWorldView> m_view;
    int m_count = 0;
};

} // namespace ViewTest
