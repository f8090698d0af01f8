#pragma once

#include <QObject>

class QOpenGLContext;

namespace core::gl {
class Functions;
}

namespace core::video::opengl {

// The video thread's OpenGL context as the face-modification code reaches it: set while the video thread runs,
// read by code running on that thread.
class VideoThreadGlContext : public QObject
{
public:
    static VideoThreadGlContext* instance();
    static void initializeInstance(QOpenGLContext* context);
    static void deinitializeInstance();

    VideoThreadGlContext();
    ~VideoThreadGlContext() override;

    // Nothing when already initialised.
    void initialize(QOpenGLContext* context);
    void deinitialize();
    bool isInitialized() const;
    // Only after initialisation.
    core::gl::Functions* funcs() const;

private:
    struct Impl;
    Impl* d = nullptr;
};

} // namespace core::video::opengl
