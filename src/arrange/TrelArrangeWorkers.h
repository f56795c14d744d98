#pragma once

#include <QObject>
#include <QSharedPointer>

#include <functional>

class IRotateModifyObserver;
class QOffscreenSurface;
class QOpenGLContext;

// The dental arch arrangement engine, on the main worker thread; it renders off screen
// with a context that shares the 3D view's.
class TrelDentalArrangeEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setModel(IRotateModifyObserver *observer) = 0;
    virtual void setContext(QSharedPointer<QOpenGLContext> context) = 0;
    virtual void setOffscreenSurface(QSharedPointer<QOffscreenSurface> surface) = 0;
};

// Where the central widget gets its dental arrangement engine. Without a registered maker
// it gets none and leaves the dental arrangement out.
namespace TrelArrangeFactory {
using EngineMaker = std::function<TrelDentalArrangeEngine *()>;

void setEngineMaker(EngineMaker maker);
// A new object without parent, or null.
TrelDentalArrangeEngine *createEngine();
} // namespace TrelArrangeFactory
