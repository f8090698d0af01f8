#pragma once

#include "libcore/video/interfaces/render/i_context.h"

#include <QAtomicInt>
#include <QString>

#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;

namespace core::gl {

class Functions;

// The OpenGL render context of one thread: a QOpenGLContext on a QOffscreenSurface, desktop OpenGL 3.3 with a
// fall-back to OpenGL ES 3.0, sharing objects with another context. Used by one thread at a time: the one it was
// moved to, or the one that made it before the move.
class OffscreenContext : public video::render::IContext
{
public:
    // Builds the context's back-end factory; the OpenGL render engine installs it. Without one, factory() is null.
    using FactoryMaker = std::function<std::shared_ptr<video::render::IFactory>(OffscreenContext*)>;
    static void setFactoryMaker(FactoryMaker maker);

    // Makes no OpenGL object yet.
    explicit OffscreenContext(QString const& name);
    ~OffscreenContext() override;

    OffscreenContext(OffscreenContext const&) = delete;
    OffscreenContext& operator=(OffscreenContext const&) = delete;

    bool create(QOpenGLContext* share);
    bool create(OffscreenContext* share);
    bool createVersion(QOpenGLContext* share, int major, int minor, bool es);

    // False without a context, or when Qt cannot make it current.
    bool makeCurrent() override;
    void doneCurrent() override;
    bool isCurrent() const override;
    int adapterId() const override;
    // Moves the QOpenGLContext to the thread and registers this context for it; nothing without a context.
    void moveToThread(QThread* thread) override;
    bool isHealthy() const override;
    std::shared_ptr<video::render::IFactory> factory() const override;
    video::render::Type type() const override;

    QOpenGLContext* context() const;
    QOffscreenSurface* surface() const;
    // The context's table from the registry; null without a context.
    Functions* functions() const;
    // Whether the calling thread's registered context, this one and Qt's current context are the same.
    bool validate() const;
    QString name() const;
    void setName(QString const& name);

    // The steps of the destructor, in its order.
    void destroySurface();
    void destroyFunctions();
    void destroyContext();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::gl
