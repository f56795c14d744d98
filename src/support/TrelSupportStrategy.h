#pragma once

#include <QObject>

class QOffscreenSurface;
class QOpenGLContext;
class TrelModelInstance;
class TrelSupportFactory;

// Base of the generation strategies: the per-model steps a generation run calls, in this
// order of slots. All but the last do nothing here.
class TrelSupportStrategy : public QObject
{
    Q_OBJECT
public:
    explicit TrelSupportStrategy(QObject *parent = nullptr);
    ~TrelSupportStrategy() override;

    virtual void setCurrentModel(TrelModelInstance *instance);
    virtual void setOpenGLContext(QOpenGLContext *context);
    virtual void setOpenGLSurface(QOffscreenSurface *surface);
    virtual void generateLowestPoints();
    virtual void filterLowestPoints();
    // Never overridden, never called.
    virtual void generateHangLinePoints();
    virtual void generateFacePoints();
    // Builds the pieces of every chain node with factory; with withBase also the base.
    virtual void GenerateSupportsFromTreeData(TrelSupportFactory *factory, bool withBase) = 0;
};
