#pragma once

#include <QObject>

class QOpenGLContext;

namespace core::video::effects::face_modifications {
class SharedGLBufferKeeper;
}

namespace core::gl {
class Functions;
}

namespace core::video::opengl {

// The video thread's OpenGL context as the face-modification code reaches it: set while the video thread runs,
// read by code running on that thread.
class ThreadContext : public QObject
{
public:
    static ThreadContext* instance();
    static void initializeInstance(QOpenGLContext* context);
    static void deinitializeInstance();

    ThreadContext();
    ~ThreadContext() override;

    // Nothing when already initialised.
    void initialize(QOpenGLContext* context);
    // Deletes the keeper (a context must then be current) and the record.
    void deinitialize();
    bool isInitialized() const;
    // Only after initialisation.
    core::gl::Functions* funcs() const;
    // Made on the first call; only after initialisation.
    effects::face_modifications::SharedGLBufferKeeper* sharedGLBuffers();

private:
    struct Impl;
    Impl* d = nullptr;
};

} // namespace core::video::opengl
